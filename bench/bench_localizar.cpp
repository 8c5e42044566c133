// Times the routing window's order-list searches (from the click to a filled dataset) on a
// generated database, beside psql running the same statement with the same values.
//   bench_localizar [--db NAME] [--empresa N] [--repeticoes R]
#include "bench_util.h"

#include "common/interaction.h"
#include "common/u_zepra.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <QCoreApplication>
#include <QDate>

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
};

const Lista kListas[] = {
    {"pendentes", PaginaPedidos::Pendentes, &TF_IntegracaoPedidosRoteirizacao::Q_Pedidos},
    {"enviados", PaginaPedidos::Enviados, &TF_IntegracaoPedidosRoteirizacao::Q_PedidosEnviados},
    {"inconsistentes", PaginaPedidos::Inconsistentes,
     &TF_IntegracaoPedidosRoteirizacao::Q_PedidosInconsistente},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::string dbname = "zepra_bench";
    int empresa = 1, repeat = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--db")) dbname = argv[i + 1];
        else if (!std::strcmp(argv[i], "--empresa")) empresa = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--repeticoes")) repeat = std::atoi(argv[i + 1]);
    }
    db::Connection conn = db::Connection::open("dbname=" + dbname);
    conn.execute("SELECT zepra.set_nls_parameters()");
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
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

    std::printf("Busca das listas de pedidos em %s (empresa %d), melhor de %d execuções\n\n",
                dbname.c_str(), empresa, repeat);
    const std::vector<int> w = {14, 6, 8, 11, 9, 6};
    bench::printRow({"lista", "dias", "linhas", "nossa (s)", "psql (s)", "razão"}, w);
    for (const auto& l : kListas) {
        // rows per day from a one-week search, then the period that gives each target
        const double porDia = std::max<double>(1.0, busca(l, 7) / 7.0);
        for (double alvo : {10'000.0, 100'000.0}) {
            const int dias = std::max(1, static_cast<int>(std::lround(alvo / porDia)));
            if (dias > 366) {
                bench::printRow({l.nome, "-", "-", "-", "-", "-"}, w);
                continue;
            }
            size_t linhas = 0;
            busca(l, dias);  // warm the cache
            const double nossa = bench::bestOf(repeat, [&] { linhas = busca(l, dias); });
            const db::Dataset& ds = janela.*l.dataset;
            const double psql = bench::psqlSeconds(dbname, bench::withLiterals(ds.sql(), ds.params()), repeat);
            char a[32], b[32], c[32];
            std::snprintf(a, sizeof a, "%.3f", nossa);
            std::snprintf(b, sizeof b, "%.3f", psql);
            std::snprintf(c, sizeof c, "%.2f", nossa / psql);
            bench::printRow({l.nome, std::to_string(dias), std::to_string(linhas), a, b, c}, w);
        }
    }
    return 0;
}
