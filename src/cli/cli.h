#pragma once
// Command-line front end: the same operations as the routing window, without a window.
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zepra::cli {

/// What every operation gets: the connection, the terminal and the common options.
struct Context {
    db::Connection& conn;
    ConsoleInteraction& ui;
    std::optional<int> empresa;  ///< --empresa
    std::optional<QDate> de;     ///< --de dd/mm/yyyy
    std::optional<QDate> ate;    ///< --ate dd/mm/yyyy
    bool sim = false;            ///< --sim
    QStringList args;            ///< what follows the operation name
};

/// Thrown for wrong usage; printed with the usage text, exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string name;
    std::string summary;
    std::function<int(Context&)> run;  ///< exit code
};

/// The operations known to this build.
const std::vector<Command>& commands();

/// Value of "--name value" or "--name=value" in args (removed from them), if present.
std::optional<QString> takeOption(QStringList& args, const QString& name);
/// Whether the flag "--name" is in args (removed from them).
bool takeFlag(QStringList& args, const QString& name);
/// Parses dd/mm/yyyy; throws UsageError naming the option otherwise.
QDate parseDate(const QString& text, const QString& option);
/// The company to work in: --empresa, else the session's current company.
int requireEmpresa(Context& ctx);

/// The main program, separated from main() for tests.
int run(int argc, char** argv);

} // namespace zepra::cli
