#include "cli.h"

#include "consulta_sefaz.h"
#include "gerar.h"
#include "localizar.h"

#include "common/db/error.h"
#include "common/mensagem_erro.h"
#include "common/u_zepra.h"

#include <QCoreApplication>

#include <cstdlib>
#include <iostream>

namespace zepra::cli {
namespace {

void printUsage(std::ostream& out) {
    out << "uso: roteirizacao [--db CONNINFO] [--empresa N] [--de dd/mm/aaaa] [--ate dd/mm/aaaa]\n"
           "                  [--sim] OPERAÇÃO [opções]\n\n"
           "A conexão vem de --db ou das variáveis PG* de costume (PGHOST, PGPORT, PGDATABASE…).\n"
           "--sim responde Sim a todas as confirmações; sem ele o terminal pergunta, e uma\n"
           "execução sem terminal responde Não.\n\nOperações:\n";
    for (const auto& c : commands()) out << "  " << c.name << "  " << c.summary << "\n";
}

int sessao(Context& ctx) {
    if (!ctx.args.isEmpty()) throw UsageError("sessao não tem opções");
    const int empresa = EmpresaAtual(ctx.conn);
    std::cout << "servidor: " << DataHoraServidor(ctx.conn).toString("dd/MM/yyyy HH:mm:ss").toStdString()
              << "\nusuário: " << UsuarioBanco(ctx.conn).toStdString() << " ("
              << CodigoUsuarioBanco(ctx.conn) << ")\nempresa: " << empresa << " - "
              << NomeEmpresa(ctx.conn, empresa).toStdString() << "\n";
    return 0;
}

} // namespace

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

bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll("--" + name) > 0;
}

QDate parseDate(const QString& text, const QString& option) {
    QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw UsageError(("data inválida em --" + option + ": \"" + text + "\" (use dd/mm/aaaa)").toStdString());
    return d;
}

int requireEmpresa(Context& ctx) {
    return ctx.empresa ? *ctx.empresa : EmpresaAtual(ctx.conn);
}

const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"sessao", "mostra a hora do servidor, o usuário e a empresa da sessão", sessao},
        {"localizar", "lista a página --pagina pendentes|enviados|inconsistentes|roteirizados|"
                      "clientes do período (tabela, ou --csv)", localizar},
        {"consulta-sefaz", "consulta o cadastro de --cnpj na --uf pelo serviço NF-e da empresa "
                           "(--xml mostra a resposta)", consultaSefaz},
        {"gerar", "gera a remessa dos pedidos marcados: [--enviados] (--pedidos N,N,… | --todos)",
         gerar},
    };
    return list;
}

int run(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty() || takeFlag(args, "help") || takeFlag(args, "ajuda")) {
        printUsage(args.isEmpty() ? std::cerr : std::cout);
        return args.isEmpty() ? 2 : 0;
    }

    db::Connection conn;
    try {
        auto conninfo = takeOption(args, "db");
        auto empresaText = takeOption(args, "empresa");
        auto deText = takeOption(args, "de");
        auto ateText = takeOption(args, "ate");
        const bool sim = takeFlag(args, "sim");
        if (args.isEmpty() || args.front().startsWith("--"))
            throw UsageError("falta a operação");
        const QString name = args.takeFirst();
        const Command* cmd = nullptr;
        for (const auto& c : commands())
            if (QString::fromStdString(c.name) == name) cmd = &c;
        if (!cmd) throw UsageError(("operação desconhecida: " + name).toStdString());

        std::optional<int> empresa;
        if (empresaText) {
            bool ok = false;
            int e = empresaText->toInt(&ok);
            if (!ok || e <= 0) throw UsageError(("empresa inválida: " + *empresaText).toStdString());
            empresa = e;
        }
        std::optional<QDate> de, ate;
        if (deText) de = parseDate(*deText, "de");
        if (ateText) ate = parseDate(*ateText, "ate");

        conn = db::Connection::open(conninfo ? conninfo->toStdString() : std::string());
        conn.execute("SELECT zepra.set_nls_parameters()");
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:empresa)", {{"empresa", empresa.value_or(1)}});

        ConsoleInteraction ui(sim);
        Context ctx{conn, ui, empresa, de, ate, sim, args};
        return cmd->run(ctx);
    } catch (const UsageError& e) {
        std::cerr << "roteirizacao: " << e.what() << "\n\n";
        printUsage(std::cerr);
        return 2;
    } catch (const db::ConnectionError& e) {
        std::cerr << "Erro: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "Erro: "
                  << MensagemErroTraduzida(conn, QString::fromUtf8(e.what())).toStdString() << "\n";
        return 1;
    }
}

} // namespace zepra::cli
