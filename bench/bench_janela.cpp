// The routing window's own process: the Qt window (offscreen unless a display is asked for)
// searches each order list for about 100,000 rows with "&Localizar", and the process's
// resident memory is read after each search (and its peak during the search).
//   bench_janela [--db NAME] [--empresa N] [--linhas N]
#include "bench_util.h"

#include "common/views/grid_widget.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QTabWidget>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;

int main(int argc, char** argv) try {
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // in the environment is kept, so a real display can still be used.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_janela [--db NOME] [--empresa N] [--linhas N]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_1000000_5");
    const int empresa = opcoes.inteiro("--empresa", 1);
    const double alvo = opcoes.numero("--linhas", 100'000);
    opcoes.confere();
    db::Connection conn = bench::abreBanco(dbname, empresa);
    const QDate hoje = conn.queryValue("SELECT current_date").toDate();

    TF_IntegracaoPedidosRoteirizacao janela(conn);
    // Clears any maximised state first, so that the fixed size below takes effect and runs draw
    // the same area.
    janela.setWindowState(Qt::WindowNoState);
    janela.resize(1366, 740);
    janela.show();
    // There is no exec() loop here, so pending events are handled by hand; the window is then laid
    // out before the first memory reading.
    QApplication::processEvents();
    std::printf("Janela de roteirização em %s (empresa %d), processo %s: memória residente %.0f MB\n\n",
                dbname.c_str(), empresa, QApplication::platformName().toUtf8().constData(),
                bench::residentMB());

    // Ties a tab to the dataset its search fills. The pointers refer to janela's members, so they
    // hold only while the window lives.
    struct Pagina {
        const char* nome;
        QWidget* aba;
        const db::Dataset* lista;
    };
    auto& n = janela.Nucleo();
    const Pagina paginas[] = {
        {"pendentes", janela.tabPedidoPendente, &n.Q_Pedidos},
        {"enviados", janela.tabPedidoEnviado, &n.Q_PedidosEnviados},
        {"inconsistentes", janela.tabPedidosInconsistente, &n.Q_PedidosInconsistente},
    };
    // Searches as a user would, through the widgets. Both dates count: 7 days run from six days
    // ago to today. Handling the events before returning puts the grid's pending updates inside
    // the timed call.
    auto busca = [&](const Pagina& p, int dias) {
        janela.pgPedidos->setCurrentWidget(p.aba);
        janela.edtDataInicial->setDate(hoje.addDays(-(dias - 1)));
        janela.edtDataFinal->setDate(hoje);
        janela.B_Localizar->click();
        QApplication::processEvents();
        return p.lista->rowCount();
    };

    const std::vector<int> w = {14, 4, 7, 9, 13, 11};
    bench::printRow({"lista", "dias", "linhas", "busca (s)", "memória (MB)", "pico (MB)"}, w);
    for (const Pagina& p : paginas) {
        // A one-week search gives the daily rate: 14,000 rows make 2,000 a day, so 100,000 rows
        // need 50 days. The floor of 1 avoids dividing by zero on an empty list.
        const double porDia = std::max<double>(1.0, busca(p, 7) / 7.0);
        const int dias = std::max(1, static_cast<int>(std::lround(alvo / porDia)));
        // A list too sparse to reach the target within about a year gets dashes instead of a
        // search.
        if (dias > 366) {
            bench::printRow({p.nome, "-", "-", "-", "-", "-"}, w);
            continue;
        }
        // Reset after the one-week search, so the peak belongs to the measured one. The same
        // window serves all three lists, so later rows include memory still held from earlier
        // ones.
        bench::resetPeakMemory();
        size_t linhas = 0;
        const double s = bench::bestOf(1, [&] { linhas = busca(p, dias); });
        char a[32], b[32], c[32];
        std::snprintf(a, sizeof a, "%.3f", s);
        std::snprintf(b, sizeof b, "%.0f", bench::residentMB());
        std::snprintf(c, sizeof c, "%.0f", bench::peakResidentMB());
        bench::printRow({p.nome, std::to_string(dias), std::to_string(linhas), a, b, c}, w);
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_janela: %s\n", e.what());
    return 1;
}
