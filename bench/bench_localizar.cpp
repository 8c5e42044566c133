// Times the routing window's order-list searches (from the click to a filled dataset) on a
// generated database, beside psql running the same statement with the same values and psql
// running the hand-written "ideal" statement for the same rows (consultas_ideais.h), and
// reports this process's resident memory after each search.
// --planos prints, under each row, the main nodes of the plan PostgreSQL chose for our statement
// (estimated against actual rows).
//   bench_localizar [--db NAME] [--empresa N] [--repeticoes R] [--lista NOME] [--planos]
#include "bench_util.h"
#include "consultas_ideais.h"

#include "common/interaction.h"
#include "common/u_zepra.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

using namespace zepra;
using routing::PaginaPedidos;
using routing::TF_IntegracaoPedidosRoteirizacao;

namespace {

struct Lista {
    const char* nome;
    PaginaPedidos pagina;
    db::Dataset TF_IntegracaoPedidosRoteirizacao::*dataset;
    const char* ideal;
};

const Lista kListas[] = {
    {"pendentes", PaginaPedidos::Pendentes, &TF_IntegracaoPedidosRoteirizacao::Q_Pedidos,
     bench::ideal::pendentes},
    {"enviados", PaginaPedidos::Enviados, &TF_IntegracaoPedidosRoteirizacao::Q_PedidosEnviados,
     bench::ideal::enviados},
    {"inconsistentes", PaginaPedidos::Inconsistentes,
     &TF_IntegracaoPedidosRoteirizacao::Q_PedidosInconsistente, bench::ideal::inconsistentes},
};

std::string fixo(double v, int casas) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", casas, v);
    return b;
}

// The plan's nodes down to `profundidade` levels, each with its estimated and actual rows.
void imprimePlano(const db::Connection& conn, const db::Dataset& ds, int profundidade) {
    const db::QueryResult plano =
        conn.query("EXPLAIN (ANALYZE, TIMING OFF, SUMMARY OFF) " + ds.sql(), ds.params());
    static const QRegularExpression custo(QStringLiteral(R"(\(cost=[^ ]+ rows=(\d+) width=\d+\))"));
    bool primeira = true;
    for (const auto& linha : plano.rows) {
        QString t = linha.at(0).toString();
        const qsizetype seta = t.indexOf(QStringLiteral("->"));
        // nodes only (the first line and the "->" lines; conditions and filters left out),
        // each level indented by six
        if (!primeira && seta < 0) continue;
        const qsizetype nivel = primeira ? 0 : (seta + 4) / 6;
        primeira = false;
        if (nivel > profundidade) continue;
        t.replace(custo, QStringLiteral("(estimadas \\1)"));
        t.replace(QStringLiteral("(actual rows="), QStringLiteral("(reais "));
        std::printf("    %s\n", qPrintable(t));
    }
}

} // namespace

int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv,
                         "bench_localizar [--db NOME] [--empresa N] [--repeticoes R] "
                         "[--lista pendentes|enviados|inconsistentes] [--planos]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_1000000_5");
    const int empresa = opcoes.inteiro("--empresa", 1);
    const int repeat = opcoes.inteiro("--repeticoes", 3);
    const std::string so = opcoes.texto("--lista", "");  // only this list
    const bool planos = opcoes.sinal("--planos");
    opcoes.confere();
    db::Connection conn = bench::abreBanco(dbname, empresa);
    const QDate hoje = DataHoraServidor(conn).date();

    ScriptedInteraction ui;
    TF_IntegracaoPedidosRoteirizacao janela(conn, ui);
    janela.FormCreate();
    janela.FormShow();
    janela.estado.cmbEmpresa = empresa;

    auto busca = [&](const Lista& l, int dias) -> size_t {
        janela.estado.pgPedidos = l.pagina;
        janela.estado.edtDataInicial = hoje.addDays(-(dias - 1));
        janela.estado.edtDataFinal = hoje;
        if (!janela.B_LocalizarClick()) throw std::runtime_error("busca recusada");
        return (janela.*l.dataset).rowCount();
    };

    std::printf("Busca das listas de pedidos em %s (empresa %d), melhor de %d execuções;\n"
                "psql: a mesma instrução; ideal: psql com a instrução escrita à mão para as mesmas linhas;\n"
                "memória residente deste processo depois da busca (pico durante a busca)\n\n",
                dbname.c_str(), empresa, repeat);
    const std::vector<int> w = {14, 4, 7, 9, 8, 9, 11, 5, 13};
    bench::printRow({"lista", "dias", "linhas", "nossa (s)", "psql (s)", "ideal (s)", "nossa/ideal",
                     "igual", "memória (MB)"}, w);
    for (const auto& l : kListas) {
        if (!so.empty() && so != l.nome) continue;
        // rows per day from a one-week search, then the period that gives each target
        const double porDia = std::max<double>(1.0, busca(l, 7) / 7.0);
        for (double alvo : {10'000.0, 100'000.0}) {
            const int dias = std::max(1, static_cast<int>(std::lround(alvo / porDia)));
            if (dias > 366) {
                bench::printRow({l.nome, "-", "-", "-", "-", "-", "-", "-", "-"}, w);
                continue;
            }
            size_t linhas = 0;
            busca(l, dias);  // warm the cache
            double pico = 0, residente = 0;
            const double nossa = bench::bestOf(repeat, [&] {
                bench::resetPeakMemory();
                linhas = busca(l, dias);
                pico = bench::peakResidentMB();
                residente = bench::residentMB();
            });
            const db::Dataset& ds = janela.*l.dataset;
            const std::string mesma = bench::withLiterals(ds.sql(), ds.params());
            const std::string ideal = bench::withLiterals(l.ideal, ds.params());
            const double psql = bench::psqlSeconds(dbname, mesma, repeat);
            const double psqlIdeal = bench::psqlSeconds(dbname, ideal, repeat);
            const bool igual = bench::psqlSameOutput(dbname, mesma, ideal);
            bench::printRow({l.nome, std::to_string(dias), std::to_string(linhas), fixo(nossa, 3),
                             fixo(psql, 3), fixo(psqlIdeal, 3), fixo(nossa / psqlIdeal, 2),
                             igual ? "sim" : "NÃO", fixo(residente, 0) + " (" + fixo(pico, 0) + ")"},
                            w);
            if (planos) imprimePlano(conn, ds, 7);
        }
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_localizar: %s\n", e.what());
    return 1;
}
