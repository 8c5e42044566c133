// Times "&Gerar" (question answered, records, CLAUSULA_IN, the writers, the status rows and
// the refreshed lists) for the Pathfind and the Roadnet remittance of N ticked pending orders
// of the generated database, beside psql exporting the same rows with \copy. Every run is
// rolled back, so the database keeps its pending orders and runs can be repeated.
//   bench_gerar [--db NAME] [--repeticoes R] [--layout Pathfind|Roadnet] [--pedidos N]
#include "bench_util.h"

#include "common/interaction.h"
#include "common/u_zepra.h"
#include "routing/geracao_remessa.h"
#include "routing/remittance/consultas_remessa.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <string>

using namespace zepra;
using routing::PaginaPedidos;
using routing::TF_IntegracaoPedidosRoteirizacao;
using routing::TGeracaoRemessa;

namespace {

// A remittance layout paired with the company whose orders feed it. The name is also what --layout
// is compared with, so it must match exactly, case included; pathfind only decides whether psql
// exports the products too.
struct Caso {
    const char* nome;
    int empresa;
    bool pathfind;
};

// Builds one psql command line with the company written in as a literal. The closing newline ends
// the \copy, so the results can be appended to one script.
std::string copia(const char* sql, int empresa, const QString& arquivo) {
    return "\\copy (" + bench::withLiterals(sql, {{"CODIGO_EMPRESA", empresa}}) + ") TO '" +
           arquivo.toStdString() + "'\n";
}

} // namespace

int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv,
                         "bench_gerar [--db NOME] [--repeticoes R] [--layout Pathfind|Roadnet] [--pedidos N]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_1000000_5");
    const int repeat = opcoes.inteiro("--repeticoes", 3);
    const std::string soLayout = opcoes.texto("--layout", "");
    const int soPedidos = opcoes.inteiro("--pedidos", 0);
    opcoes.confere();
    db::Connection conn = bench::abreBanco(dbname);
    const QDate hoje = DataHoraServidor(conn).date();
    QTemporaryDir temp;

    std::printf("Geração da remessa em %s, melhor de %d execuções (desfeitas)\n\n", dbname.c_str(), repeat);
    const std::vector<int> w = {9, 7, 9, 10, 9, 6, 16};
    bench::printRow({"layout", "pedidos", "arquivos", "nossa (s)", "psql (s)", "razão", "das quais listas (s)"}, w);
    // Each layout runs against its own company: 1 for Pathfind, 2 for Roadnet.
    for (const Caso& c : {Caso{"Pathfind", 1, true}, Caso{"Roadnet", 2, false}}) {
        if (!soLayout.empty() && soLayout != c.nome) continue;
        for (int n : {1000, 10000}) {
            // --pedidos picks one of the two sizes and adds none: 10000 skips the 1000 row, while
            // 5000 matches neither and leaves the table empty.
            if (soPedidos > 0 && n != soPedidos) continue;
            ScriptedInteraction ui;
            ui.defaultConfirm = true;
            size_t nArquivos = 0;
            std::vector<long long> marcados;
            double busca = 1e9;
            // One complete generation inside its own transaction, returning its seconds, or 0 when
            // medir is false. It also leaves marcados, nArquivos and busca behind for the psql
            // half and the printed row. A throw skips the ROLLBACK and ends the program through
            // main's handler.
            auto roda = [&](bool medir) -> double {
                conn.executeScript("BEGIN");
                const QString pasta = temp.filePath(QString::fromLatin1(c.nome) + QString::number(n));
                // ROLLBACK undoes the database but not the disk, so the files of the previous run
                // are removed here.
                QDir(pasta).removeRecursively();
                conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", c.empresa}});
                // The export path is changed inside the transaction, so the company's own setting
                // comes back with the ROLLBACK.
                conn.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :p"
                             " WHERE codigo_empresa = :e", {{"p", pasta}, {"e", c.empresa}});
                TF_IntegracaoPedidosRoteirizacao janela(conn, ui);
                janela.FormCreate();
                janela.FormShow();
                janela.SelecionaEmpresa(c.empresa);
                janela.estado.pgPedidos = PaginaPedidos::Pendentes;
                janela.estado.edtDataFinal = hoje;
                // Widens the period until the search finds n orders: 7, 14, 28 days and so on.
                // With too few orders the last try is 7168 days, the first value above 4000, and
                // the check below then stops the run.
                for (int dias = 7;; dias *= 2) {
                    janela.estado.edtDataInicial = hoje.addDays(-dias);
                    if (!janela.B_LocalizarClick()) throw std::runtime_error("busca recusada");
                    if (janela.Q_Pedidos.rowCount() >= static_cast<size_t>(n) || dias > 4000) break;
                }
                // Orders are ticked in the order the grid shows them, so it is the view, not just
                // the dataset, that must hold n rows.
                const auto& vista = janela.cxGridPendentesDBTV.view();
                if (vista.size() < static_cast<size_t>(n)) throw std::runtime_error("pedidos pendentes insuficientes");
                marcados.clear();
                // a copy: every tick changes the dataset, which would sort the view again
                const std::vector<size_t> linhas(vista.rows().begin(), vista.rows().begin() + n);
                for (size_t linha : linhas) {
                    janela.Q_Pedidos.setValue(linha, QStringLiteral("SELECIONADO"), 1);
                    marcados.push_back(janela.Q_Pedidos.value(linha, "SEQUENCIAL_PEDIDO").toLongLong());
                }
                TGeracaoRemessa geracao(janela);
                geracao.ConsultaSefaz = [](TF_IntegracaoPedidosRoteirizacao&) {};  // no registry here
                double s = 0;
                // A single execution per transaction: repeating the click here would start from
                // orders already generated. The repetitions come from calling roda again after its
                // ROLLBACK.
                if (medir) s = bench::bestOf(1, [&] { geracao.B_GerarClick(); });
                else geracao.B_GerarClick();
                const auto& r = geracao.Resultado();
                // A run that stopped early or took another number of orders would give a time that
                // cannot be compared, so it aborts the benchmark.
                if (r.interrompida || r.pedidosMarcados != n)
                    throw std::runtime_error("geração falhou: " + r.erro.toStdString());
                nArquivos = r.arquivos.size();
                // what the lists' refresh at the end of the generation costs: the same search again
                if (medir) busca = std::min(busca, bench::bestOf(1, [&] { janela.B_LocalizarClick(); }));
                // Comes after the timed refresh, so that search sees the state the generation
                // left.
                conn.executeScript("ROLLBACK");
                return s;
            };
            roda(false);  // warm the cache
            double nossa = 1e9;
            // Keeps the fastest run; with --repeticoes 3, times of 1.4, 1.2 and 1.3 s give 1.2.
            for (int i = 0; i < repeat; ++i) nossa = std::min(nossa, roda(true));

            // psql: the same list 1, then the writers' statements copied out
            std::string lista = "{";
            // Writes the ticked orders as a PostgreSQL array literal, such as {101,102}, so psql
            // gets the same orders as the last run.
            for (size_t i = 0; i < marcados.size(); ++i) lista += (i ? "," : "") + std::to_string(marcados[i]);
            lista += "}";
            const QString saida = temp.filePath("psql");
            std::string script = "INSERT INTO zepra.clausula_in (chave, numero) SELECT 1, unnest('" + lista +
                                 "'::bigint[]);\n";
            script += copia(remessa::sql::qryRemessaCliente, c.empresa, saida + "_cli");
            // The product export belongs to Pathfind alone; Roadnet is compared with three exports
            // instead of four.
            if (c.pathfind) script += copia(remessa::sql::qryRemessaProduto, c.empresa, saida + "_pro");
            script += copia(remessa::sql::qryRemessaPedido, c.empresa, saida + "_ped");
            script += copia(remessa::sql::qryRemessaItensPedidos, c.empresa, saida + "_itens");
            const double psql = bench::psqlSeconds(dbname, script, repeat);

            char a[32], b[32], d[32], e[32];
            std::snprintf(e, sizeof e, "%.3f", busca);
            std::snprintf(a, sizeof a, "%.3f", nossa);
            std::snprintf(b, sizeof b, "%.3f", psql);
            // Above 1 means slower than psql: 1.2 s against 0.4 s prints 3.00. The list time is a
            // minimum of its own and may come from another run than nossa.
            std::snprintf(d, sizeof d, "%.2f", nossa / psql);
            bench::printRow({c.nome, std::to_string(n), std::to_string(nArquivos), a, b, d, e}, w);
        }
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_gerar: %s\n", e.what());
    return 1;
}
