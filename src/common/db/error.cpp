/*
 * Picks the exception type from the SQLSTATE: exact codes and class prefixes are tested in turn,
 * and the first match throws with all four texts passed on.
 */
#include "error.h"

namespace zepra::db {

DbError::DbError(const std::string& message, std::string sqlstate, std::string detail,
                 std::string hint)
    : std::runtime_error(message), sqlstate_(std::move(sqlstate)), detail_(std::move(detail)),
      hint_(std::move(hint)) {}

void throwDbError(const std::string& message, const std::string& sqlstate,
                  const std::string& detail, const std::string& hint) {
    // rfind at position 0 is a prefix test, so 08006 matches; 57P01 means an administrator ended
    // the session.
    if (sqlstate.empty() || sqlstate.rfind("08", 0) == 0 || sqlstate == "57P01")
        throw ConnectionError(message, sqlstate, detail, hint);
    // The exact codes must precede the "23" prefix test, which would catch them too.
    if (sqlstate == "23505") throw UniqueViolation(message, sqlstate, detail, hint);
    if (sqlstate == "23503") throw ForeignKeyViolation(message, sqlstate, detail, hint);
    if (sqlstate.rfind("23", 0) == 0) throw ConstraintViolation(message, sqlstate, detail, hint);
    if (sqlstate == "42P01" || sqlstate == "42703" || sqlstate == "42883" || sqlstate == "3F000" ||
        sqlstate == "42704")
        throw UndefinedObject(message, sqlstate, detail, hint);
    throw DbError(message, sqlstate, detail, hint);
}

} // namespace zepra::db
