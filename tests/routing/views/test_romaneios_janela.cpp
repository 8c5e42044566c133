// The manifests in the windows, as a planner uses them on the demo data: the details of a
// return show each manifest's load coloured by its capacity, print its load sheet, draw its
// route on the "Mapa" page and export it; "Histórico" on the order rows of every page shows
// the order's timeline. Each test works inside a transaction that is rolled back.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/excecao.h"
#include "common/forms/executor_gravador.h"
#include "demo_teste.h"
#include "romaneios/views/f_historico_pedido.h"
#include "romaneios/views/mapa_widget.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "routing/views/f_roteirizados_detalhes.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace zepra;
using romaneios::views::TF_HistoricoPedido;
using routing::views::TF_IntegracaoPedidosRoteirizacao;
using routing::views::TF_RoteirizadosDetalhes;
using views::GridWidget;

namespace {

// Fixture for driving the real routing window. Every modal dialog a click opens is answered inside
// that click by executor.acao, which records what it saw in mensagens, historicos and
// etapasMostradas. A test therefore sets its answers (arquivos, respondeNao, acaoJanela) before
// the click and reads the records after it.
class JanelaRomaneios : public ::testing::Test {
protected:
    // Runs once per suite and outside the transaction of conn, so the demo rows stay for the next
    // test while each test's own changes are rolled back.
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
    }
    void SetUp() override {
        // The window is built on this same connection, so it sees the rows a test updates without
        // a commit, and the ROLLBACK in TearDown undoes them.
        conn.executeScript("BEGIN");
        // An exception from a slot is collected here and not lost in the event loop; TearDown
        // fails the test if there was one.
        forms::InstalaManipuladorExcecao([this](QObject*, const QString& m) { erros.push_back(m); });
        // the user: the file the step asks for, OK to messages, and whatever the test does
        executor.acao = [this](QDialog& d) -> int {
            if (auto* dialogo = qobject_cast<QFileDialog*>(&d)) {
                // No file queued means the user cancels the file dialog.
                if (arquivos.empty()) return QDialog::Rejected;
                // A visible QFileDialog does not write the selected name into its name field while
                // that field has the focus, so the focus is dropped before selectFile.
                if (QWidget* foco = dialogo->focusWidget()) foco->clearFocus();
                dialogo->selectFile(arquivos.front());
                arquivos.pop_front();
                return QDialog::Accepted;
            }
            if (auto* caixa = qobject_cast<QMessageBox*>(&d)) {
                mensagens.push_back(caixa->text());
                // A box without a Yes button is a plain message and gets Ok; a question is
                // answered by respondeNao.
                if (!caixa->standardButtons().testFlag(QMessageBox::Yes)) return QMessageBox::Ok;
                return respondeNao ? QMessageBox::No : QMessageBox::Yes;
            }
            if (auto* historico = qobject_cast<TF_HistoricoPedido*>(&d)) {
                historicos.push_back(historico->Historico());
                QStringList etapas;
                // Column 1 of the events table holds the stage name. The texts are copied now
                // because the dialog is about to close.
                for (int r = 0; r < historico->grdEventos->rowCount(); ++r)
                    etapas << historico->grdEventos->item(r, 1)->text();
                etapasMostradas.push_back(etapas);
                if (fotoHistorico) test::salvaTela(*historico, QStringLiteral("historico_pedido_%1").arg(historico->Historico().pedido));
                return QDialog::Accepted;
            }
            // Other windows go to the action the test installed; with none installed they are
            // simply accepted.
            return acaoJanela ? acaoJanela(d) : QDialog::Accepted;
        };
    }
    void TearDown() override {
        // The window goes first, while its connection and the exception handler still work. Events
        // left over are then processed, so a late error still reaches erros before the handler,
        // which captures this fixture, is removed.
        janela.reset();
        test::Processa();
        forms::RemoveManipuladorExcecao();
        conn.executeScript("ROLLBACK");
        // The streamed front() is evaluated only when the check fails, so it is not called on an
        // empty vector.
        EXPECT_TRUE(erros.empty()) << erros.front().toStdString();
    }

    // Sets the company on the session before the window is built, so the window starts under it.
    // The reference returned is valid until janela is reset or abre is called again.
    TF_IntegracaoPedidosRoteirizacao& abre(int empresa) {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn);
        // A maximized state is cleared so that the fixed size applies and the screen pictures have
        // the same dimensions.
        janela->setWindowState(Qt::WindowNoState);
        janela->resize(1366, 740);
        janela->show();
        test::Processa();
        return *janela;
    }
    // One search button serves the pages used here, so the page has to be current before the
    // click.
    void localiza(QWidget* pagina) {
        janela->pgPedidos->setCurrentWidget(pagina);
        janela->B_Localizar->click();
        test::Processa();
    }
    /// Clicks the row of a grid whose field holds the value, as the user focuses it.
    static void focaLinha(GridWidget& grade, const QString& campo, long long valor) {
        const db::Dataset& d = grade.grid()->dataset();
        for (size_t r = 0; r < d.rowCount(); ++r)
            if (d.value(r, campo).toLongLong() == valor) {
                // Dataset rows and shown rows are numbered apart, so the found row is translated
                // before its cell is located; a negative result means the row is not on view.
                const int linha = grade.model()->rowOf(r);
                ASSERT_GE(linha, 0);
                const QRect celula = grade.table()->visualRect(grade.model()->index(linha, grade.model()->columnCount() > 1 ? 1 : 0));
                QTest::mouseClick(grade.table()->viewport(), Qt::LeftButton, {}, celula.center());
                test::Processa();
                return;
            }
        FAIL() << campo.toStdString() << " " << valor << " não está na grade";
    }
    /// The details of a return of the company, with the test's actions while they are up.
    void abreDetalhes(int empresa, long long retorno, std::function<void(TF_RoteirizadosDetalhes&)> acao) {
        auto& j = abre(empresa);
        localiza(j.tabPedidoRoteirizado);
        focaLinha(*j.cxGridRota, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), retorno);
        bool viu = false;
        acaoJanela = [&](QDialog& d) {
            if (auto* detalhes = qobject_cast<TF_RoteirizadosDetalhes*>(&d)) {
                viu = true;
                detalhes->setWindowState(Qt::WindowNoState);
                detalhes->resize(1300, 640);
                test::Processa();
                acao(*detalhes);
            }
            return QDialog::Accepted;
        };
        j.btnDetalhesRota->click();
        test::Processa();
        // Without this, a details window that did not open would pass, since the action with the
        // checks would never have run.
        EXPECT_TRUE(viu);
        // The lambda refers to locals of this call, so it must not outlive it.
        acaoJanela = nullptr;
    }
    // The model may give the foreground as a brush or as a colour. With neither, the variant is
    // empty and an invalid QColor comes back, which the tests read as the grid's own text colour.
    static QColor corDoTexto(GridWidget& grade, int linha) {
        const QVariant v = grade.model()->data(grade.model()->index(linha, 0), Qt::ForegroundRole);
        return v.canConvert<QBrush>() ? v.value<QBrush>().color() : v.value<QColor>();
    }

    // Declared before janela so that it is destroyed after it: the window works on this
    // connection.
    db::Connection conn = test::connect();
    test::ExecutorGravador executor;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::function<int(QDialog&)> acaoJanela;
    // One entry is taken by each file dialog, in order.
    std::deque<QString> arquivos;
    // Texts of the message boxes in the order shown, questions included.
    std::vector<QString> mensagens;
    std::vector<romaneios::HistoricoPedido> historicos;
    // Filled together with historicos, so the same index in both is the same dialog.
    std::vector<QStringList> etapasMostradas;
    bool fotoHistorico = false;
    bool respondeNao = false;  ///< the answer to Yes/No questions
    std::vector<QString> erros;
};

struct CasoCor {
    const char* nome;
    double capacidade;
    QColor cor;         ///< invalid: the grid's own text colour
    const char* aviso;  ///< the line above the grids
};

// Makes GoogleTest print the case name in failures in place of the bytes of the struct.
void PrintTo(const CasoCor& c, std::ostream* os) { *os << c.nome; }

class CorDaCarga : public JanelaRomaneios, public ::testing::WithParamInterface<CasoCor> {};

// Changes only the capacity of vehicle 10 and checks that the usage, the row colour and the
// warning line agree on the same load of 514.724.
TEST_P(CorDaCarga, LinhaDoRomaneioPelaCapacidade) {
    const CasoCor& c = GetParam();
    conn.execute("UPDATE zepra_fro.equipamento SET capacidade_carga = :c WHERE codigo_equipamento = 10",
                 {{"c", c.capacidade}});
    abreDetalhes(3, 8, [&](TF_RoteirizadosDetalhes& d) {
        GridWidget& mestre = *d.cxGridRomaneios;
        ASSERT_EQ(test::Inteiros(test::ValoresMostrados(mestre, QStringLiteral("SEQUENCIAL_ROMANEIO"))),
                  (std::vector<long long>{35}));
        EXPECT_NEAR(test::ValoresMostrados(mestre, QStringLiteral("PESO_BRUTO"))[0].toDouble(), 514.724, 1e-6);
        // the larger of weight and cubic volume (1,00815 m³ of 2,8 m³)
        EXPECT_NEAR(test::ValoresMostrados(mestre, QStringLiteral("USO"))[0].toDouble(),
                    std::max(514.724 / c.capacidade, 1.00815 / 2.8) * 100, 1e-6);
        EXPECT_EQ(mestre.model()->columnOf(QStringLiteral("USO")) >= 0, true);
        const QColor cor = corDoTexto(mestre, 0);
        // For the unmarked case either no colour or plain black is accepted, as both look the same
        // to the user.
        if (c.cor.isValid()) EXPECT_EQ(cor, c.cor);
        else EXPECT_TRUE(!cor.isValid() || cor == QColor(Qt::black)) << cor.name().toStdString();
        EXPECT_EQ(d.lblCarga->text(), QString::fromUtf8(c.aviso));
    });
}

// Colour and status belong to each row: the overloaded manifest must not paint the other one, and
// the warning of one must not hide that the other fits.
TEST_F(JanelaRomaneios, CadaRomaneioComASuaCor) {
    // one order of return 8 moved to manifest 33 (van MNO4P56, 800 kg): two manifests, 33 within
    // its capacity, 35 still above its own
    conn.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = 33 WHERE sequencial_pedido = 30028");
    abreDetalhes(3, 8, [&](TF_RoteirizadosDetalhes& d) {
        GridWidget& mestre = *d.cxGridRomaneios;
        ASSERT_EQ(test::Inteiros(test::ValoresMostrados(mestre, QStringLiteral("SEQUENCIAL_ROMANEIO"))),
                  (std::vector<long long>{33, 35}));
        EXPECT_EQ(test::ValoresMostrados(mestre, QStringLiteral("SITUACAO_CARGA"))[0].toString(),
                  QStringLiteral("dentro da capacidade"));
        // Row 1 is manifest 35, which lost an order and is still red.
        EXPECT_EQ(corDoTexto(mestre, 1), QColor(200, 0, 0));
        const QColor primeira = corDoTexto(mestre, 0);
        EXPECT_TRUE(!primeira.isValid() || primeira == QColor(Qt::black)) << primeira.name().toStdString();
        // Focusing 33 makes the lower grid follow it, so only the moved order is expected there.
        focaLinha(mestre, QStringLiteral("SEQUENCIAL_ROMANEIO"), 33);
        // the details list the return's orders only
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*d.cxGridPedidos, QStringLiteral("SEQUENCIAL_PEDIDO"))),
                  (std::vector<long long>{30028}));
        d.resize(1900, 420);  // every load column in view
        test::Processa();
        test::salvaTela(d, QStringLiteral("roteirizados_detalhes_carga"));
    });
}

// One case per band: 450 gives 114.4 % and red, 530 gives 97.1 % and amber, 1500 gives 36.0 % with
// no colour and an empty warning. The name becomes part of the test name, so it may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Casos, CorDaCarga,
    ::testing::Values(CasoCor{"acima_da_capacidade", 450, QColor(200, 0, 0), "1 romaneio acima da capacidade do veículo"},
                      CasoCor{"perto_da_capacidade", 530, QColor(190, 110, 0),
                              "1 romaneio acima de 95 % da capacidade"},
                      CasoCor{"folgado", 1500, QColor(), ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// Walks one details window through its outputs for the focused manifest 35: load sheet, map, SVG
// file and the history of one order. The files are opened after the window has closed.
TEST_F(JanelaRomaneios, ImprimeMapeiaEExportaOFocado) {
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("romaneio35.pdf"));
    const QString svg = pasta.filePath(QStringLiteral("romaneio35"));  // the extension comes from the filter
    abreDetalhes(3, 8, [&](TF_RoteirizadosDetalhes& d) {
        // Queued before the click, because the file dialog is answered while click() is still
        // running.
        arquivos = {pdf};
        d.btnImprimirRomaneio->click();
        test::Processa();
        // Stops here if nothing was reported, since back() on an empty vector is undefined.
        ASSERT_FALSE(mensagens.empty());
        EXPECT_EQ(mensagens.back(), QStringLiteral("Folha de carga do romaneio 35 gravada em %1 (1 página).").arg(pdf));

        d.pgDetalhes->setCurrentWidget(d.tabMapa);
        test::Processa();
        // repaint() draws at once, so the drawing read below belongs to the data now in the map.
        d.mapa->repaint();
        ASSERT_TRUE(d.mapa->Dados().has_value());
        EXPECT_EQ(d.mapa->Dados()->romaneio, 35);
        const auto& desenho = d.mapa->UltimoDesenho();
        EXPECT_EQ(desenho.marcadores.size(), 3u);
        EXPECT_FALSE(desenho.semTracado);
        test::salvaTela(d, QStringLiteral("roteirizados_detalhes_mapa"));

        arquivos = {svg};
        d.btnExportarSvg->click();
        test::Processa();
        // The name was given without an extension, so the message must show the one that was
        // added.
        EXPECT_EQ(mensagens.back(), QStringLiteral("Mapa do romaneio 35 gravado em %1.svg.").arg(svg));

        // an order of the focused manifest: its history
        d.pgDetalhes->setCurrentWidget(d.tabPedidos);
        test::Processa();
        focaLinha(*d.cxGridPedidos, QStringLiteral("SEQUENCIAL_PEDIDO"), 30017);
        fotoHistorico = true;
        d.btnHistoricoPedido->click();
        test::Processa();
    });
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Checks the signature at the start of a PDF, so an empty or otherwise formatted file fails.
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    QFile s(svg + QStringLiteral(".svg"));
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_TRUE(s.readAll().contains("<svg"));
    ASSERT_EQ(etapasMostradas.size(), 1u);
    // Repeated stages are kept, each event in its own row: the order was routed, undone and routed
    // again, and the current situation closes the list.
    EXPECT_EQ(etapasMostradas[0],
              (QStringList{QStringLiteral("Emissão"), QStringLiteral("Remessa"), QStringLiteral("Roteirização"),
                           QStringLiteral("Desfeito"), QStringLiteral("Roteirização"), QStringLiteral("Monitoramento"),
                           QStringLiteral("Monitoramento"), QStringLiteral("Situação atual")}));
}

// Answers No to the overwrite question and checks that the old file keeps its content.
TEST_F(JanelaRomaneios, ArquivoExistenteSoComConfirmacao) {
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("ja_existe.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
    // Closing flushes the text to disk and lets the same QFile be opened again for reading below.
    f.close();
    respondeNao = true;
    abreDetalhes(3, 8, [&](TF_RoteirizadosDetalhes& d) {
        arquivos = {pdf};
        d.btnImprimirRomaneio->click();
        test::Processa();
    });
    // The whole list is compared, so a message that the sheet was written after the No would fail
    // the test.
    EXPECT_EQ(mensagens, (std::vector<QString>{QStringLiteral("Arquivo já existe. Deseja substituí-lo?")}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("antigo"));
}

// pagina, grade and botao are Qt object names looked up in the window, so renaming a widget there
// breaks the case. etapas lists the expected stages in display order.
struct CasoHistorico {
    const char* nome;
    int empresa;
    const char* pagina;
    const char* grade;
    const char* botao;
    long long pedido;
    std::vector<const char*> etapas;
};

void PrintTo(const CasoHistorico& c, std::ostream* os) { *os << c.nome; }

class HistoricoNasPaginas : public JanelaRomaneios, public ::testing::WithParamInterface<CasoHistorico> {};

// Presses the history button twice: before a search, when only a message may appear, and after
// focusing the order, when its history opens.
TEST_P(HistoricoNasPaginas, BotaoDaPagina) {
    const CasoHistorico& c = GetParam();
    auto& j = abre(c.empresa);
    auto* pagina = j.findChild<QWidget*>(QString::fromLatin1(c.pagina));
    auto* grade = j.findChild<GridWidget*>(QString::fromLatin1(c.grade));
    auto* botao = j.findChild<QPushButton*>(QString::fromLatin1(c.botao));
    // findChild returns null for a name that matches nothing, so the case stops before using the
    // pointers.
    ASSERT_TRUE(pagina && grade && botao);
    // before a search there is no row: the user is told to choose one
    j.pgPedidos->setCurrentWidget(pagina);
    test::Processa();
    botao->click();
    test::Processa();
    EXPECT_EQ(mensagens, (std::vector<QString>{QStringLiteral("Escolha um pedido para ver o seu histórico.")}));
    localiza(pagina);
    focaLinha(*grade, QStringLiteral("SEQUENCIAL_PEDIDO"), c.pedido);
    botao->click();
    test::Processa();
    // Exactly one dialog is expected: the first click, without a row, must not have opened a
    // history. It also guards the index 0 below.
    ASSERT_EQ(historicos.size(), 1u);
    EXPECT_EQ(historicos[0].pedido, c.pedido);
    QStringList esperado;
    for (const char* e : c.etapas) esperado << QString::fromUtf8(e);
    EXPECT_EQ(etapasMostradas[0], esperado);
}

// Each case reaches an order at a different point of its life, so the list grows from issue and
// current situation to shipment, then routing or an inconsistency.
INSTANTIATE_TEST_SUITE_P(
    Paginas, HistoricoNasPaginas,
    ::testing::Values(
        CasoHistorico{"pendentes", 3, "tabPedidoPendente", "cxGridPendentes", "btnHistoricoPendentes", 30001,
                      {"Emissão", "Situação atual"}},
        CasoHistorico{"inconsistentes", 3, "tabPedidosInconsistente", "cxGridInconsistentes",
                      "btnHistoricoInconsistentes", 30012, {"Emissão", "Situação atual"}},
        CasoHistorico{"enviados_e_roteirizado", 3, "tabPedidoEnviado", "cxGridEnviados", "btnHistoricoEnviados", 30024,
                      {"Emissão", "Remessa", "Roteirização", "Situação atual"}},
        CasoHistorico{"visilog_com_recusa", 2, "tabPedidoEnviado", "cxGridEnviados", "btnHistoricoEnviados", 20015,
                      {"Emissão", "Remessa", "Inconsistência", "Situação atual"}}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
