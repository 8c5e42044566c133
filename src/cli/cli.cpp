/*
 * Turns a command line into one operation run against the database and an exit code. run() strips
 * the common options from the argument list, takes the first word left as the operation, answers
 * help, and only then connects, sets the session's company and calls the operation's function with
 * a Context. An operation takes its own options out of ctx.args with takeOption and takeFlag, so
 * that whatever remains is an error for requireNoMoreArgs to report. Exceptions end in run(),
 * which turns them into stderr text and a code.
 */
#include "cli.h"

#include "consulta_sefaz.h"
#include "gerar.h"
#include "localizar.h"
#include "monitoramento.h"
#include "retornos.h"
#include "romaneio.h"

#include "common/db/error.h"
#include "common/mensagem_erro.h"
#include "common/texto_terminal.h"
#include "common/u_zepra.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

namespace zepra::cli {
namespace {

constexpr char kOpcoesGerais[] =
    "roteirizacao [--db CONNINFO] [--empresa N] [--de dd/mm/aaaa] [--ate dd/mm/aaaa] [--sim]";

void printUsage(std::ostream& out) {
    out << "uso: " << kOpcoesGerais << "\n"
           "                  OPERAÇÃO [opções]\n"
           "     roteirizacao OPERAÇÃO --help   (opções, período e códigos de saída da operação)\n\n"
           "A conexão vem de --db ou das variáveis PG* de costume (PGHOST, PGPORT, PGDATABASE…).\n"
           "--empresa escolhe a empresa (padrão: a 1, que passa a ser a empresa da sessão).\n"
           "--sim responde Sim a todas as confirmações; sem ele o terminal pergunta, e uma\n"
           "execução sem terminal responde Não.\n\nOperações:\n";
    for (const auto& c : commands()) out << "  " << c.name << "  " << c.summary << "\n";
}

/// The usage line of one operation, after a usage error.
void printCommandUsage(const Command& c, std::ostream& out) {
    out << "uso: " << kOpcoesGerais << "\n       " << c.name
        << (c.synopsis.empty() ? "" : " ") << c.synopsis << "\n(roteirizacao " << c.name
        << " --help mostra as opções e os códigos de saída)\n";
}

// takeFlag and removeAll stand to the left of each ||, so they run even when a help flag was
// already found. Swapped, "--help -h sessao" would leave -h at the front, and run() would look it
// up as the operation.
bool pedeAjuda(QStringList& args) {
    bool ajuda = false;
    for (const char* f : {"help", "ajuda"}) ajuda = takeFlag(args, f) || ajuda;
    return args.removeAll(QStringLiteral("-h")) > 0 || ajuda;
}

// Output starts only after the arguments and the company pass, so a refusal leaves stdout empty.
int sessao(Context& ctx) {
    requireNoMoreArgs(ctx, "sessao");
    const int empresa = requireEmpresa(ctx);
    std::cout << "servidor: " << DataHoraServidor(ctx.conn).toString("dd/MM/yyyy HH:mm:ss").toStdString()
              << "\nusuário: " << terminalText(UsuarioBanco(ctx.conn)) << " ("
              << CodigoUsuarioBanco(ctx.conn) << ")\nempresa: " << empresa << " - "
              << terminalText(NomeEmpresa(ctx.conn, empresa)) << "\n";
    return kSaidaSucesso;
}

Command comandoSessao() {
    return {"sessao",
            "mostra a hora do servidor, o usuário e a empresa da sessão",
            "",
            {},
            "Confere a conexão: a hora do servidor, o usuário do banco e a empresa da sessão\n"
            "(--empresa, ou a 1), que precisa existir e ser permitida ao usuário.",
            exitCodes("a sessão foi mostrada",
                      "empresa inexistente ou sem permissão, ou falha do banco"),
            sessao};
}

} // namespace

std::vector<ExitCode> exitCodes(const std::string& success, const std::string& failure) {
    return {{kSaidaSucesso, success}, {kSaidaFalha, failure}, {kSaidaUso, "uso incorreto"}};
}

// The list is built on the first call and lives until the program ends, so the pointers
// findCommand() returns stay valid. Its order is the order of the general help.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        comandoSessao(),
        comandoLocalizar(),
        comandoConsultaSefaz(),
        comandoGerar(),
        comandoEnviarPedido(),
        comandoLogIntegracao(),
        comandoImportarRetorno(),
        comandoDesfazerRetorno(),
        comandoCargaInicial(),
        comandoMonitoramento(),
        comandoRomaneio(),
        comandoHistorico(),
    };
    return list;
}

const Command* findCommand(const QString& name) {
    for (const auto& c : commands())
        if (QString::fromStdString(c.name) == name) return &c;
    return nullptr;
}

void printCommandHelp(const Command& c, std::ostream& out) {
    out << "uso: " << kOpcoesGerais << "\n       " << c.name << (c.synopsis.empty() ? "" : " ")
        << c.synopsis << "\n\n"
        << c.summary << "\n";
    if (!c.options.empty()) {
        out << "\nOpções:\n";
        // The width is measured on QString, not on the UTF-8 bytes, so an accented letter does not
        // count twice. With "--cnpj CNPJ" (11) as the longest form, "--uf UF" (7) gets four spaces
        // of padding before the two that separate the columns.
        qsizetype largura = 0;
        for (const auto& o : c.options)
            largura = std::max(largura, QString::fromStdString(o.form).size());
        for (const auto& o : c.options)
            out << "  " << QString::fromStdString(o.form).leftJustified(largura).toStdString()
                << "  " << o.description << "\n";
    }
    if (!c.notes.empty()) out << "\n" << c.notes << "\n";
    out << "\nCódigos de saída:\n";
    for (const auto& e : c.exitCodes) out << "  " << e.code << "  " << e.meaning << "\n";
}

// Takes only the first occurrence; a repeated option stays in args. The flag must match whole or
// be followed by "=", so --de does not catch a longer name with the same beginning. The two-word
// form takes whatever comes next, even another option: in "--de --ate" the value is "--ate".
// "--db=" gives an empty string, not nullopt.
std::optional<QString> takeOption(QStringList& args, const QString& name) {
    const QString flag = "--" + name;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == flag) {
            if (i + 1 >= args.size()) throw UsageError(("falta o valor de " + flag).toStdString());
            QString v = args[i + 1];
            args.remove(i, 2);
            return v;
        }
        if (args[i].startsWith(flag + "=")) {
            QString v = args[i].mid(flag.size() + 1);
            args.removeAt(i);
            return v;
        }
    }
    return std::nullopt;
}

// Removes every repetition at once, unlike takeOption. "--sim=1" is no match and stays in args.
bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll("--" + name) > 0;
}

void requireNoMoreArgs(const Context& ctx, const std::string& operation) {
    if (!ctx.args.isEmpty())
        throw UsageError("opção desconhecida em " + operation + ": " + terminalText(ctx.args.front()));
}

QDate parseDate(const QString& text, const QString& option) {
    QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    // fromString gives an invalid date both for text in another format and for a day that does not
    // exist, such as 31/02/2024, so one test covers both.
    if (!d.isValid())
        throw UsageError("data inválida em --" + option.toStdString() + ": \"" + terminalText(text) +
                         "\" (use dd/mm/aaaa)");
    return d;
}

int requireEmpresa(Context& ctx) {
    const int empresa = ctx.empresa ? *ctx.empresa : EmpresaAtual(ctx.conn);
    const bool existe =
        ctx.conn.queryValue("SELECT COUNT(*) FROM ZEPRA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E",
                            {{"E", empresa}}).toLongLong() > 0;
    // Tested before the permission, so that an unknown company gets its own message rather than
    // one about permission.
    if (!existe)
        throw Refusal(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A empresa %1 não está cadastrada. "
                                     "Por favor verifique.").arg(empresa).toStdString());
    if (ctx.conn.queryValue("SELECT ZEPRA.PERMISSAO_EMPRESA(:E)", {{"E", empresa}}).toInt() != 1)
        throw Refusal(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O usuário não tem permissão para "
                                     "trabalhar na empresa %1. Por favor verifique.")
                          .arg(empresa).toStdString());
    return empresa;
}

std::string terminalText(const QString& text) { return EscapaTextoTerminal(text).toStdString(); }

std::string terminalMessage(const QString& text) {
    return EscapaTextoTerminal(text, QuebrasDeLinha::Mantem, QStringLiteral("  ")).toStdString();
}

int run(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    const Command* cmd = nullptr;
    // Declared outside the try because the last handler passes it to MensagemErroTraduzida.
    db::Connection conn;
    try {
        // Help flags and common options come out first, wherever they stand, which brings the
        // operation to the front: "--empresa 2 sessao --sim" leaves just "sessao". An error up to
        // here finds cmd still null and prints the general usage.
        const bool ajuda = pedeAjuda(args);
        auto conninfo = takeOption(args, "db");
        auto empresaText = takeOption(args, "empresa");
        auto deText = takeOption(args, "de");
        auto ateText = takeOption(args, "ate");
        const bool sim = takeFlag(args, "sim");
        // An operation's own options must follow its name: in "--xml consulta-sefaz" the front
        // begins with "--", so no operation is found.
        if (!args.isEmpty() && !args.front().startsWith("--")) {
            cmd = findCommand(args.front());
            if (!cmd) throw UsageError("operação desconhecida: " + terminalText(args.front()));
            args.removeFirst();
        }
        // Comes before the values are parsed, so "--empresa abc --help" still prints the help and
        // returns 0.
        if (ajuda) {
            if (cmd)
                printCommandHelp(*cmd, std::cout);
            else
                printUsage(std::cout);
            return kSaidaSucesso;
        }
        if (!cmd) {
            // A bare call gets just the usage; arguments without an operation also get the reason,
            // through the UsageError. Both return 2.
            if (argc <= 1) {
                printUsage(std::cerr);
                return kSaidaUso;
            }
            throw UsageError("falta a operação");
        }

        // toInt clears ok for text such as "2x" and for numbers beyond int; zero and negatives are
        // refused as well, all before connecting.
        std::optional<int> empresa;
        if (empresaText) {
            bool ok = false;
            int e = empresaText->toInt(&ok);
            if (!ok || e <= 0) throw UsageError("empresa inválida: " + terminalText(*empresaText));
            empresa = e;
        }
        std::optional<QDate> de, ate;
        if (deText) de = parseDate(*deText, "de");
        if (ateText) ate = parseDate(*ateText, "ate");

        conn = db::Connection::open(conninfo ? conninfo->toStdString() : std::string());
        conn.execute("SELECT zepra.set_nls_parameters()");
        // The session gets company 1 when --empresa is absent, while ctx.empresa stays empty and
        // requireEmpresa falls back to the session's company. This must therefore run before the
        // operation does.
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:empresa)", {{"empresa", empresa.value_or(1)}});

        ConsoleInteraction ui(sim);
        // The Context refers to conn and ui, which outlive the call below; args is a copy, already
        // without the operation name.
        Context ctx{conn, ui, empresa, de, ate, sim, args};
        return cmd->run(ctx);
    } catch (const UsageError& e) {
        // This handler must precede the std::exception one, which would also match a UsageError
        // and return 1 without the usage.
        std::cerr << "roteirizacao: " << terminalMessage(QString::fromUtf8(e.what())) << "\n\n";
        if (cmd)
            printCommandUsage(*cmd, std::cerr);
        else
            printUsage(std::cerr);
        return kSaidaUso;
    } catch (const Refusal& e) {
        std::cerr << "Erro: " << terminalMessage(QString::fromUtf8(e.what())) << "\n";
        return kSaidaFalha;
    } catch (const db::ConnectionError& e) {
        std::cerr << "Erro: " << terminalMessage(QString::fromUtf8(e.what())) << "\n";
        return kSaidaFalha;
    } catch (const std::exception& e) {
        std::cerr << "Erro: "
                  << terminalMessage(MensagemErroTraduzida(conn, QString::fromUtf8(e.what()))) << "\n";
        return kSaidaFalha;
    }
}

} // namespace zepra::cli
