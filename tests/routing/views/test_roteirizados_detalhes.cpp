// "Pedidos Detalhes" opened from the returns page of the routing window on the demo data:
// modal, following the focused return, manifests above and the focused manifest's orders
// below, "ID Ravex" only under layout 4.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/excecao.h"
#include "common/forms/executor_gravador.h"
#include "demo_teste.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "routing/views/f_roteirizados_detalhes.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;
using routing::views::TF_RoteirizadosDetalhes;
using views::GridWidget;

namespace {

// One return of one company and what its details must show. Both lists are compared in order, so
// they also fix the sorting of the grids.
struct CasoDetalhes {
    const char* nome;
    int empresa;
    long long retorno;
    std::vector<long long> romaneios;
    // Orders of the first manifest, the one focused when the window opens.
    std::vector<long long> pedidosDoPrimeiro;
    // Whether the Ravex column must be present in both grids or absent from both.
    bool idRavex;
};

class DetalhesTeste : public ::testing::TestWithParam<CasoDetalhes> {
protected:
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
    }
    void SetUp() override {
        // The window shares this connection, so updates made by a test are visible to it and
        // vanish with the ROLLBACK.
        conn.executeScript("BEGIN");
        forms::InstalaManipuladorExcecao(
            [this](QObject*, const QString& mensagem) { erros.push_back(mensagem); });
    }
    void TearDown() override {
        // The window is destroyed while the handler is still installed and the transaction still
        // open, so errors raised on closing are also collected.
        janela.reset();
        forms::RemoveManipuladorExcecao();
        conn.executeScript("ROLLBACK");
        EXPECT_TRUE(erros.empty()) << erros.front().toStdString();
    }

    /// The routing window of the company on "Roteirizados", searched, with a return focused.
    TF_IntegracaoPedidosRoteirizacao& abreNoRetorno(int empresa, long long retorno) {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn);
        janela->setWindowState(Qt::WindowNoState);
        janela->resize(1366, 740);
        janela->show();
        test::Processa();
        janela->pgPedidos->setCurrentWidget(janela->tabPedidoRoteirizado);
        janela->B_Localizar->click();
        test::Processa();
        GridWidget& rota = *janela->cxGridRota;
        // Walks the shown rows and translates each to its dataset row to read the return number,
        // then clicks the row that matches.
        for (int r = 0; r < rota.model()->rowCount(); ++r)
            if (rota.grid()->dataset().value(rota.model()->datasetRow(r), QStringLiteral("ID_RETORNO_ROTEIRIZADOR"))
                    .toLongLong() == retorno) {
                const QRect celula = rota.table()->visualRect(rota.model()->index(r, 0));
                QTest::mouseClick(rota.table()->viewport(), Qt::LeftButton, {}, celula.center());
                test::Processa();
            }
        // Confirms that the click moved the window's own query to the return. It also reports a
        // return that was not in the grid, because then nothing was clicked.
        EXPECT_EQ(janela->Nucleo().qryRetorno.field(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toLongLong(), retorno);
        return *janela;
    }

    // Declared before janela, hence destroyed after it.
    db::Connection conn = test::connect();
    test::ExecutorGravador executor;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<QString> erros;
};

// Opens the details for each case and checks both grids, the Ravex column, the title and the
// ownership of the window.
TEST_P(DetalhesTeste, ManifestosEPedidosDoRetorno) {
    const CasoDetalhes& c = GetParam();
    auto& j = abreNoRetorno(c.empresa, c.retorno);

    bool viu = false;
    executor.acao = [&](QDialog& d) {
        auto* detalhes = qobject_cast<TF_RoteirizadosDetalhes*>(&d);
        EXPECT_NE(detalhes, nullptr);
        // A dialog of another type is turned away, and viu then stays false, so the test fails
        // without using a null pointer.
        if (!detalhes) return QDialog::Rejected;
        viu = true;
        EXPECT_EQ(detalhes->parent(), &j);  // owned by the routing window
        // Has to be checked before the state is cleared further down for the picture.
        EXPECT_TRUE(detalhes->windowState().testFlag(Qt::WindowMaximized));
        EXPECT_EQ(detalhes->edtRetorno->text(), QString::number(c.retorno));
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*detalhes->cxGridRomaneios, QStringLiteral("SEQUENCIAL_ROMANEIO"))),
                  c.romaneios);
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*detalhes->cxGridPedidos, QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  c.pedidosDoPrimeiro);
        // The first manifest starts focused; this is why the lower grid is compared with
        // pedidosDoPrimeiro.
        EXPECT_EQ(detalhes->cxGridRomaneios->currentDatasetRow(), 0);
        // columnOf gives a negative number for a missing column, so the comparison turns presence
        // into a bool to match idRavex.
        for (GridWidget* g : {detalhes->cxGridRomaneios, detalhes->cxGridPedidos})
            EXPECT_EQ(g->model()->columnOf(QStringLiteral("ID_INTEGRACAO_RAVEX")) >= 0, c.idRavex)
                << g->objectName().toStdString();
        detalhes->setWindowState(Qt::WindowNoState);
        detalhes->resize(1100, 500);
        test::Processa();
        test::salvaTela(*detalhes, QStringLiteral("roteirizados_detalhes_%1").arg(c.nome));
        return QDialog::Accepted;
    };
    j.btnDetalhesRota->click();
    test::Processa();
    EXPECT_TRUE(viu);
    // One dialog only: an extra message or window would make this count 2.
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_RoteirizadosDetalhes"));
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Pedidos Detalhes"));
    // the same window each time
    EXPECT_EQ(j.findChildren<TF_RoteirizadosDetalhes*>().size(), 1);
}

// Three companies, of which only the ravex case expects the extra column. In the first case 30025
// comes before 30024, so sorting by order number would fail.
INSTANTIATE_TEST_SUITE_P(
    Retornos, DetalhesTeste,
    ::testing::Values(CasoDetalhes{"pathfind", 3, 1, {31}, {30025, 30024}, false},  // loading order
                      CasoDetalhes{"ravex", 4, 5, {41}, {40024, 40025}, true},
                      CasoDetalhes{"roadnet", 5, 4, {51}, {50024, 50025}, false}),
    [](const auto& info) { return std::string(info.param.nome); });

// For tests that need the fixture but no case. TEST_F supplies no parameter, so GetParam() must
// not be called in them.
class DetalhesMestreTeste : public DetalhesTeste {};

// Checks that the lower grid follows a click in the upper one, using a return split over two
// manifests.
TEST_F(DetalhesMestreTeste, PedidosSeguemOManifestoFocado) {
    // an order moved to another manifest after the import is shown under its current one
    conn.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = 33 WHERE sequencial_pedido = 30025");
    auto& j = abreNoRetorno(3, 1);
    bool viu = false;
    executor.acao = [&](QDialog& d) {
        // The reference cast throws on any other dialog, so the test cannot go on with the wrong
        // window.
        auto& detalhes = dynamic_cast<TF_RoteirizadosDetalhes&>(d);
        viu = true;
        GridWidget& mestre = *detalhes.cxGridRomaneios;
        GridWidget& detalhe = *detalhes.cxGridPedidos;
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(mestre, QStringLiteral("SEQUENCIAL_ROMANEIO"))),
                  (std::vector<long long>{31, 33}));
        // With 31 focused only 30024 is left, as 30025 now belongs to 33.
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(detalhe, QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  (std::vector<long long>{30024}));
        // Row 1 is manifest 33; clicking it must replace the orders below with 30025.
        const QRect segundo = mestre.table()->visualRect(mestre.model()->index(1, 0));
        QTest::mouseClick(mestre.table()->viewport(), Qt::LeftButton, {}, segundo.center());
        test::Processa();
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(detalhe, QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  (std::vector<long long>{30025}));
        // a manifest without a vehicle shows empty plate, model and owner; 33 has one
        EXPECT_FALSE(test::ValoresMostrados(mestre, QStringLiteral("NUMERO_PLACA"))[1].toString().isEmpty());
        return QDialog::Accepted;
    };
    j.btnDetalhesRota->click();
    EXPECT_TRUE(viu);
}

// Values read as money, the departure date without the server's stamp time, and the orders
// in the order the truck is loaded.
TEST_F(DetalhesMestreTeste, ValoresDataEOrdemDeCarregamento) {
    // The loading order is the reverse of the order numbers: 30024 gets 2 and 30025 gets 1, so
    // 30025 must be listed first.
    conn.execute("UPDATE zepra_ven.pedido SET valor = 4994.17, ordem_carregamento = 2 WHERE sequencial_pedido = 30024");
    conn.execute("UPDATE zepra_ven.pedido SET valor = 12.5, ordem_carregamento = 1 WHERE sequencial_pedido = 30025");
    // The date carries the time 14:32:10 while hora_saida is null; the grid must show 18/12/2026
    // alone.
    conn.execute("UPDATE zepra_ven.romaneio SET data_saida = '2026-12-18 14:32:10', hora_saida = NULL"
                 " WHERE sequencial_romaneio = 31");
    auto& j = abreNoRetorno(3, 1);
    bool viu = false;
    executor.acao = [&](QDialog& d) {
        auto& detalhes = dynamic_cast<TF_RoteirizadosDetalhes&>(d);
        viu = true;
        GridWidget& mestre = *detalhes.cxGridRomaneios;
        GridWidget& detalhe = *detalhes.cxGridPedidos;
        // Reads a cell by field name through the model's display text, so the check does not
        // depend on the column positions.
        auto texto = [](GridWidget& g, int linha, const char* campo) {
            return g.model()->data(g.model()->index(linha, g.model()->columnOf(QString::fromLatin1(campo)))).toString();
        };
        EXPECT_EQ(texto(mestre, 0, "DATA_SAIDA"), "18/12/2026");
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(detalhe, QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  (std::vector<long long>{30025, 30024}));
        // Row 0 is 30025 because of its loading order, so 12.5 appears here with two decimals, and
        // 4994.17 in the next row with a dot for thousands.
        EXPECT_EQ(texto(detalhe, 0, "VALOR"), "12,50");
        EXPECT_EQ(texto(detalhe, 1, "VALOR"), "4.994,17");
        return QDialog::Accepted;
    };
    j.btnDetalhesRota->click();
    EXPECT_TRUE(viu);
}

// The details window is reused between openings, so it must load the return focused now and not
// keep the first one.
TEST_F(DetalhesMestreTeste, SegueORetornoFocadoACadaAbertura) {
    auto& j = abreNoRetorno(3, 1);
    std::vector<QString> retornos;
    executor.acao = [&](QDialog& d) {
        retornos.push_back(dynamic_cast<TF_RoteirizadosDetalhes&>(d).edtRetorno->text());
        return QDialog::Accepted;
    };
    j.btnDetalhesRota->click();
    GridWidget& rota = *j.cxGridRota;
    // Row 1 of the dataset is the second return; its place on screen is asked of the model and
    // must exist before the click.
    const int segunda = rota.model()->rowOf(1);
    ASSERT_GE(segunda, 0);
    QTest::mouseClick(rota.table()->viewport(), Qt::LeftButton, {},
                      rota.table()->visualRect(rota.model()->index(segunda, 0)).center());
    test::Processa();
    j.btnDetalhesRota->click();
    // One text per opening, in order: return 1 first, then return 2 after the focus moved.
    EXPECT_EQ(retornos, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("2")}));
}

} // namespace
