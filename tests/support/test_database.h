#pragma once
// Each test program works in a database of its own, cloned from the template the test
// command builds, and dropped when the program ends.
#include "common/db/connection.h"

#include <string>

namespace zepra::test {

/// Name of this program's database.
const std::string& databaseName();
/// conninfo of this program's database.
std::string conninfo();
/// A new connection of our own to this program's database, with the session settings the
/// module uses (formats, company 1).
db::Connection connect();

} // namespace zepra::test
