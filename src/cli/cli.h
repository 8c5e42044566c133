#pragma once
// Command-line front end: the same operations as the routing window, without a window.
//
// Every operation is a Command: its name, a one-line summary, its synopsis and options, notes
// (default period, which date it filters…) and its exit codes. "roteirizacao OPERAÇÃO --help"
// prints that description without touching the database, so a new operation only fills in a
// Command (see comandoSessao() and its siblings) and adds it to commands().
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zepra::cli {

/// Exit codes shared by every operation; an operation may add its own from 3 on.
inline constexpr int kSaidaSucesso = 0;
inline constexpr int kSaidaFalha = 1;  ///< refused or failed; the reason is on stderr
inline constexpr int kSaidaUso = 2;    ///< wrong usage; the usage is on stderr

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

/// Thrown for wrong usage; printed with the operation's usage, exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Thrown when the operation is refused (unknown company, no permission…): the text is
/// printed as an error, exit code 1.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One option of an operation, as its help lists it.
struct Option {
    std::string form;         ///< "--pagina P", "--csv"
    std::string description;  ///< what it does, its default
};

/// One exit code of an operation and what it means for that operation.
struct ExitCode {
    int code;
    std::string meaning;
};

struct Command {
    std::string name;
    std::string summary;                 ///< one line in the general usage
    std::string synopsis;                ///< what follows the name: "--pagina P [--csv]"
    std::vector<Option> options;
    std::string notes;                   ///< default period, dates filtered, what is printed
    std::vector<ExitCode> exitCodes;     ///< every code the operation returns, in order
    std::function<int(Context&)> run;    ///< returns the exit code
};

/// The usual three codes with the operation's own words for success and failure.
std::vector<ExitCode> exitCodes(const std::string& success, const std::string& failure);

/// The operations known to this build.
const std::vector<Command>& commands();
/// The operation of that name, or null.
const Command* findCommand(const QString& name);
/// "roteirizacao OPERAÇÃO --help": synopsis, options, notes and exit codes.
void printCommandHelp(const Command& command, std::ostream& out);

/// Value of "--name value" or "--name=value" in args (removed from them), if present.
std::optional<QString> takeOption(QStringList& args, const QString& name);
/// Whether the flag "--name" is in args (removed from them).
bool takeFlag(QStringList& args, const QString& name);
/// Throws UsageError naming the first argument left over, if any.
void requireNoMoreArgs(const Context& ctx, const std::string& operation);
/// Parses dd/mm/yyyy; throws UsageError naming the option otherwise.
QDate parseDate(const QString& text, const QString& option);
/// The company to work in: --empresa, else the session's current company. Throws Refusal
/// when the company does not exist or the user may not work in it.
int requireEmpresa(Context& ctx);

/// Outside text (answers of peers, database values) made safe for a terminal: control
/// characters shown as escapes, see EscapaTextoTerminal.
std::string terminalText(const QString& text);
/// A message (ours, possibly quoting outside text) for a terminal: its line breaks kept and
/// indented, every other control character escaped.
std::string terminalMessage(const QString& text);

/// The main program, separated from main() for tests.
int run(int argc, char** argv);

} // namespace zepra::cli
