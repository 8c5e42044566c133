// The routing window on the demo data, as a user works it: opened for companies of every
// layout, searched page by page, ticked, filtered, printed, and the returns page's actions.
// Each test works inside a transaction that is rolled back; pictures go to <build>/telas.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"
#include "common/forms/executor_gravador.h"
#include "demo_teste.h"
#include "fakes/fake_ravex.h"
#include "monitoring/views/f_integracao_monitoramento_viagens.h"
#include "routing/geracao_remessa.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "routing/views/f_roteirizados_detalhes.h"
#include "routing/views/foco_grade.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QImage>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <numeric>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;
using views::GridWidget;

namespace {

const QString kSelecionado = QStringLiteral("SELECIONADO");

// Builds demo order numbers as company times 10000 plus profile: company 3 with profiles 11 and 12
// gives 30011 and 30012.
std::vector<long long> pedidosDoPerfil(int empresa, std::initializer_list<int> perfis) {
    std::vector<long long> out;
    for (int p : perfis) out.push_back(empresa * 10000LL + p);
    return out;
}

// Reads the colour from column 1, a text column. The model may answer with a brush or a colour, so
// both are handled. With no colour set, the result is an invalid QColor, which does not equal red.
QColor corDoTexto(GridWidget& grade, int linha) {
    const QVariant v = grade.model()->data(grade.model()->index(linha, 1), Qt::ForegroundRole);
    if (v.canConvert<QBrush>()) return v.value<QBrush>().color();
    return v.value<QColor>();
}

// Base of the window tests. Each test has its own connection with an open transaction, and the
// window works on that connection, so it sees the changes a test makes before opening it. Dialogs
// are answered by the executor and errors are collected in erros. A test that expects an error
// must clear erros, or TearDown fails it.
class JanelaDemo : public ::testing::Test {
protected:
    // The application object must exist before a widget is created. The demo loader keeps its own
    // flag, so the suites that share this base load the data once per program.
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
    }

    void SetUp() override {
        // The whole test runs inside this transaction, including its changes to tables and
        // parameters, and TearDown rolls it back. Nothing in a test may commit.
        conn.executeScript("BEGIN");
        forms::InstalaManipuladorExcecao(
            [this](QObject*, const QString& mensagem) { erros.push_back(mensagem); });
        // the user: Yes or No to a question from the queue (Yes when empty), OK otherwise
        executor.acao = [this](QDialog& d) -> int {
            // A box with a Yes button counts as a question and takes the next answer of the queue.
            // Other dialogs, including plain message boxes, go on to acaoJanela.
            if (auto* caixa = qobject_cast<QMessageBox*>(&d);
                caixa && caixa->standardButtons().testFlag(QMessageBox::Yes)) {
                const bool sim = respostas.empty() || respostas.front();
                // Each answer serves one question. Once the queue is empty further questions get
                // Yes, so a test that wants No more than once must queue it as often.
                if (!respostas.empty()) respostas.pop_front();
                return sim ? QMessageBox::Yes : QMessageBox::No;
            }
            if (acaoJanela) return acaoJanela(d);
            return QDialog::Accepted;
        };
    }

    // The window goes first, while its connection, transaction and error handler are still there,
    // so an error raised as it closes is still collected. Only then is the transaction rolled
    // back.
    void TearDown() override {
        janela.reset();
        test::Processa();
        forms::RemoveManipuladorExcecao();
        conn.executeScript("ROLLBACK");
        // front() on an empty list would be undefined, but gtest evaluates the streamed text only
        // when the check fails, and then there is at least one error.
        EXPECT_TRUE(erros.empty()) << erros.front().toStdString();
    }

    /// The window of a company as the host opens it (shown: its FormShow ran), at the size of
    /// a common screen.
    TF_IntegracaoPedidosRoteirizacao& abre(int empresa) {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        // The session's company is set just before this, because the window takes its company, and
        // with it the layout, from the session when it opens.
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn);
        janela->AbreArquivoExterno = [this](const QString& caminho) { abertos.push_back(caminho); };
        // The window starts maximized, so that state is dropped first for the fixed size to take
        // effect and the pictures to be comparable.
        janela->setWindowState(Qt::WindowNoState);
        janela->resize(1366, 740);
        janela->show();
        test::Processa();
        return *janela;
    }

    /// Activates an order page and presses "&Localizar".
    void localiza(QWidget* pagina) {
        // The search button works on the page in front, so the page has to be activated before the
        // click.
        janela->pgPedidos->setCurrentWidget(pagina);
        janela->B_Localizar->click();
        test::Processa();
    }

    /// Clicks a cell of a dataset row (a text column), as the user focuses a row.
    static void clicaLinha(GridWidget& grade, long linhaDataset) {
        // The dataset row and the row on screen differ once the grid is sorted or filtered. rowOf
        // translates, and a negative result means the row is not shown and cannot be clicked.
        const int linha = grade.model()->rowOf(static_cast<size_t>(linhaDataset));
        ASSERT_GE(linha, 0);
        // Column 0 can hold the check box, where a click would tick the row, so column 1 is used
        // when there is one.
        const int coluna = grade.model()->columnCount() > 1 ? 1 : 0;
        const QRect r = grade.table()->visualRect(grade.model()->index(linha, coluna));
        // visualRect answers in the coordinates of the viewport, so the click has to go to the
        // viewport and not to the table.
        QTest::mouseClick(grade.table()->viewport(), Qt::LeftButton, {}, r.center());
        test::Processa();
    }

    // Finds the first row whose field has the same text as the value, so an int matches a long
    // long. It gives -1 when there is none, which callers must check before using it as a row.
    static long linhaDoValor(const db::Dataset& d, const QString& campo, const QVariant& valor) {
        for (size_t r = 0; r < d.rowCount(); ++r)
            if (d.value(r, campo).toString() == valor.toString()) return static_cast<long>(r);
        return -1;
    }

    // The window derives its period from the server's date, so tests compare with that date and
    // not with the clock of the machine they run on.
    QDate hojeNoServidor() { return conn.queryValue("SELECT current_date").toDate(); }

    std::vector<QString> textos() const {
        std::vector<QString> out;
        for (const auto& e : executor.exibidas) out.push_back(e.texto);
        return out;
    }

    // Declared before the window, so it is destroyed after it: members go in reverse order and the
    // window uses this connection.
    db::Connection conn = test::connect();
    test::ExecutorGravador executor;
    // Answers to Yes/No questions, taken from the front; an empty queue means Yes.
    std::deque<bool> respostas;
    // Handles the dialogs that are not Yes/No questions. Left unset, they are accepted.
    std::function<int(QDialog&)> acaoJanela;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<QString> abertos;
    std::vector<QString> erros;
};

// ---- layouts ----------------------------------------------------------------------------------

struct CasoLayout {
    const char* nome;
    int empresa;
    const char* caption;
    bool retorno;        ///< B_ProcessarRetorno and "Roteirizados"
    bool cargaInicial;   ///< page "Carga Inicial"
    bool produtos, veiculos, clientes;  ///< its pages once it is entered
    const char* gerar;
    bool idRavex;        ///< vehicle column "ID Ravex"
};

class LayoutTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoLayout> {};

// Opens the window for one company and checks what the layout switches on and off before a search
// is made, then the pages of the initial load.
TEST_P(LayoutTeste, CaptionBotoesEPaginas) {
    const CasoLayout& c = GetParam();
    auto& j = abre(c.empresa);
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(j.B_ProcessarRetorno->isVisible(), c.retorno);
    EXPECT_EQ(j.pgPedidos->isTabVisible(j.pgPedidos->indexOf(j.tabPedidoRoteirizado)), c.retorno);
    EXPECT_EQ(j.pgPrincipal->isTabVisible(j.pgPrincipal->indexOf(j.tbCargaInicial)), c.cargaInicial);
    EXPECT_EQ(j.B_Gerar->text(), QString::fromUtf8(c.gerar));
    EXPECT_EQ(j.btnCargaVeiculos->text(),
              QString::fromUtf8(c.empresa == 4 ? "Enviar" : "Gerar Carga"));
    EXPECT_EQ(j.pgPrincipal->currentWidget(), j.tabPedidos);
    EXPECT_EQ(j.pgPedidos->currentWidget(), j.tabPedidoPendente);
    EXPECT_FALSE(j.pnlProgressBar->isVisible());

    // the session's company is the chosen one, shown as " 0N - NAME"
    ASSERT_GE(j.cmbEmpresa->currentIndex(), 0);
    EXPECT_EQ(j.cmbEmpresa->currentData().toInt(), c.empresa);
    EXPECT_TRUE(j.cmbEmpresa->currentText().startsWith(QStringLiteral(" %1 - ").arg(c.empresa, 2, 10, QLatin1Char('0'))))
        << j.cmbEmpresa->currentText().toStdString();

    // the period from the server's date, nothing searched yet
    const QDate hoje = hojeNoServidor();
    // The order period covers the last 30 days and the initial load the last 360, both ending on
    // the server's today.
    EXPECT_EQ(j.edtDataInicial->date(), hoje.addDays(-30));
    EXPECT_EQ(j.edtDataFinal->date(), hoje);
    EXPECT_EQ(j.edtDataInicial->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(j.cxDtInicialCargaDados->date(), hoje.addDays(-360));
    EXPECT_EQ(j.cxDtFinalCargaDados->date(), hoje);
    EXPECT_EQ(j.cxGridPendentes->model()->rowCount(), 0);

    if (c.cargaInicial) {
        j.pgPrincipal->setCurrentWidget(j.tbCargaInicial);
        test::Processa();
        // These inner tabs are checked only now, since they get their layout's state when the
        // initial load page is entered.
        EXPECT_EQ(j.pgCargaInicial->isTabVisible(j.pgCargaInicial->indexOf(j.tbProdutos)), c.produtos);
        EXPECT_EQ(j.pgCargaInicial->isTabVisible(j.pgCargaInicial->indexOf(j.tbVeiculos)), c.veiculos);
        EXPECT_EQ(j.pgCargaInicial->isTabVisible(j.pgCargaInicial->indexOf(j.tbCargaClientes)), c.clientes);
        // The inner page in front must itself be visible. Layout 4 hides products and clients, so
        // it has to land on vehicles.
        EXPECT_TRUE(j.pgCargaInicial->isTabVisible(j.pgCargaInicial->currentIndex()));
        if (c.veiculos) {
            j.pgCargaInicial->setCurrentWidget(j.tbVeiculos);
            test::Processa();
            EXPECT_GT(j.cxGridVeiculos->model()->rowCount(), 0);
            // columnOf is negative for a column the grid does not show, so the comparison turns it
            // into a yes or no.
            EXPECT_EQ(j.cxGridVeiculos->model()->columnOf(QStringLiteral("ID_INTEGRACAO_RAVEX")) >= 0, c.idRavex);
        }
        test::salvaTela(j, QStringLiteral("roteirizacao_%1_carga_inicial").arg(c.nome));
        // back on "Pedidos", "Pendentes" is the order page again
        j.pgPedidos->setCurrentWidget(j.tabPedidoEnviado);
        // The order page is moved to "Enviados" first; otherwise finding "Pendentes" in front
        // would prove nothing.
        j.pgPrincipal->setCurrentWidget(j.tabPedidos);
        test::Processa();
        EXPECT_EQ(j.pgPedidos->currentWidget(), j.tabPedidoPendente);
    }
}

// In the demo data companies 1 to 5 stand for the layout of the same number. Company 6 covers the
// general caption, without the returns page and the initial load.
INSTANTIATE_TEST_SUITE_P(
    Empresas, LayoutTeste,
    ::testing::Values(
        CasoLayout{"layout1", 1, "Integração Pedidos Roteirizador", false, false, false, false, false, "&Gerar", false},
        CasoLayout{"layout2", 2, "Integração Pedidos - Visilog", true, false, false, false, false, "&Gerar", false},
        CasoLayout{"layout3", 3, "Integração Pedidos Pathfind", true, true, true, true, true, "&Gerar", false},
        CasoLayout{"layout4", 4, "Integração Pedidos Ravex 2.0", true, true, false, true, false, "Enviar", true},
        CasoLayout{"layout5", 5, "Integração Pedidos Roadnet", true, true, true, false, true, "&Gerar", false},
        CasoLayout{"sem_parametros", 6, "Integração Roteirização", false, false, false, false, false, "&Gerar", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Builds the window itself because abre() clears the maximized state that is checked here.
TEST_F(JanelaDemo, AbreMaximizada) {
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
    TF_IntegracaoPedidosRoteirizacao j(conn);
    EXPECT_TRUE(j.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(j.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(j.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    // the module's routing window while it lives
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, &j.Nucleo());
    j.show();
    test::Processa();
    EXPECT_TRUE(j.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Integração Pedidos Roteirizador"));
}

// The module pointer is not owning, so it must become null with the window; otherwise later code
// would follow a pointer to a destroyed object.
TEST_F(JanelaDemo, ModuloSoltaAJanelaQuandoElaFecha) {
    abre(1);
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, &janela->Nucleo());
    janela.reset();
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, nullptr);
}

// ---- company switch and "&Gerar" -------------------------------------------------------------

/// Chooses a company in the combo as the user does.
void escolheEmpresa(TF_IntegracaoPedidosRoteirizacao& j, int empresa) {
    // Companies are found by the number kept as item data, since the visible text also carries the
    // name.
    const int indice = j.cmbEmpresa->findData(empresa);
    ASSERT_GE(indice, 0) << empresa;
    j.cmbEmpresa->setCurrentIndex(indice);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to get the window's reaction.
    emit j.cmbEmpresa->activated(indice);
    test::Processa();
}

/// Ticks an order's check box in a grid, as a click on it does.
void marca(GridWidget& grade, long long pedido) {
    // Looks the order up in the dataset and ticks it through the model, the way the grid's own
    // check box does. A failed ASSERT leaves only this helper, so the calling test goes on after
    // it.
    const db::Dataset& d = grade.grid()->dataset();
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong() == pedido) {
            views::GridTableModel* m = grade.model();
            const int linha = m->rowOf(r);
            // An order can be in the dataset and still be hidden by a filter, in which case it has
            // no box to tick.
            ASSERT_GE(linha, 0) << pedido;
            ASSERT_TRUE(m->setData(m->index(linha, m->columnOf(kSelecionado)), Qt::Checked, Qt::CheckStateRole));
            test::Processa();
            return;
        }
    FAIL() << "order " << pedido << " is not listed";
}

// One switch of company: which one the window opens with, which one is chosen, and what caption
// and generation are expected afterwards.
struct CasoTroca {
    const char* nome;
    int de, para;
    const char* caption;
    const char* gerar;
    bool arquivos;  ///< "&Gerar" writes files (else the Ravex hand-off answers)
};

// Runs the switch in a fresh window and transaction for each pair of companies.
class TrocaEmpresaTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoTroca> {};

TEST_P(TrocaEmpresaTeste, ListasVaziasECaptionEGeracaoDaEmpresaNova) {
    const CasoTroca& c = GetParam();
    QTemporaryDir pasta;
    // There is no WHERE here, so both the old and the new company write to this folder, and a file
    // found in it would show even if the old layout were used by mistake.
    conn.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :c", {{"c", pasta.path()}});
    auto& j = abre(c.de);
    localiza(j.tabPedidoPendente);
    // Rows and ticks are put in place on purpose, so the checks after the switch show that they
    // were dropped.
    j.b_SelecionarTodos->click();
    ASSERT_GT(j.cxGridPendentes->model()->rowCount(), 0);

    escolheEmpresa(j, c.para);
    EXPECT_EQ(j.Nucleo().estado.cmbEmpresa, c.para);
    // the other company's rows and ticks are gone: the user searches again
    EXPECT_EQ(j.cxGridPendentes->model()->rowCount(), 0);
    EXPECT_EQ(j.Nucleo().Q_Pedidos.rowCount(), 0u);
    EXPECT_EQ(j.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(j.B_Gerar->text(), QString::fromUtf8(c.gerar));
    // Company 1 is the one target here whose layout has no return processing, so it is left out of
    // the check.
    EXPECT_TRUE(j.B_ProcessarRetorno->isVisible() || c.para == 1);

    // "&Gerar" goes the new company's way
    localiza(j.tabPedidoPendente);
    marca(*j.cxGridPendentes, c.para * 10000LL + 5);  // a category without the SEFAZ check
    // the Ravex API of the demo on a port where nothing listens: the hand-off reaches the
    // platform's login, which fails and is logged
    conn.execute("UPDATE zepra_mat.integracao_api SET url = 'http://127.0.0.1:1' WHERE id_integracao_api = 3");
    // Counts the log entries of the Ravex API. Comparing before and after keeps entries already in
    // the data from counting as this hand-off.
    const auto chamadas = [&] {
        return conn.queryValue("SELECT count(*) FROM zepra_mat.integracao_log l JOIN zepra_mat.integracao_recurso r USING (id_integracao_recurso) WHERE r.id_integracao_api = 3").toInt();
    };
    const int antes = chamadas();
    respostas = {true};
    j.B_Gerar->click();
    test::Processa();
    const auto ditos = textos();
    const bool perguntou = std::find(ditos.begin(), ditos.end(),
                                     routing::TGeracaoRemessa::MsgConfirmaPendentes) != ditos.end();
    // The three checks describe two separate ways. With files there is a question, a written file
    // and no new log entry; with Ravex there is no such question, no file and at least one new
    // entry.
    EXPECT_EQ(perguntou, c.arquivos);
    EXPECT_EQ(chamadas() > antes, !c.arquivos);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).isEmpty(), !c.arquivos);
}

// Covers both directions between files and Ravex, plus a second target layout, so a caption or a
// mode left over from the old company would show.
INSTANTIATE_TEST_SUITE_P(
    Casos, TrocaEmpresaTeste,
    ::testing::Values(
        CasoTroca{"roteirizador_para_ravex", 1, 4, "Integração Pedidos Ravex 2.0", "Enviar", false},
        CasoTroca{"ravex_para_roteirizador", 4, 1, "Integração Pedidos Roteirizador", "&Gerar", true},
        CasoTroca{"ravex_para_pathfind", 4, 3, "Integração Pedidos Pathfind", "&Gerar", true}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(JanelaDemo, ErroDoGerarVaiParaAJanelaDeErro) {
    conn.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = '/nao/existe/zepra'"
                 " WHERE codigo_empresa = 1");
    auto& j = abre(1);  // Roteirizador: its text files need the folder to exist
    localiza(j.tabPedidoPendente);
    marca(*j.cxGridPendentes, 10005);
    respostas = {true};
    j.B_Gerar->click();
    test::Processa();
    // The failure must arrive once through the error handler. It is cleared below because TearDown
    // treats a remaining error as a failed test.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("/nao/existe/zepra"))) << erros[0].toStdString();
    erros.clear();
    // The progress panel must be hidden again although the generation stopped half way.
    EXPECT_FALSE(j.pnlProgressBar->isVisible());
    // No integration row may remain for the order, or it would count as sent although no file was
    // written.
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 10005")
                  .toInt(),
              0);
}

TEST_F(JanelaDemo, SobrescreverPlanilhaPerguntaComAviso) {
    QTemporaryDir pasta;
    conn.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :c WHERE codigo_empresa = 2",
                 {{"c", pasta.path()}});
    // the workbooks of the next two minutes already exist
    const QDateTime agora = DataHoraServidor(conn);
    // File names carry the time to the second, so a file is laid down for each of the next 120
    // seconds and both prefixes, 240 in all. The search and the click have to fall within those
    // two minutes.
    for (int s = 0; s < 120; ++s)
        for (const char* prefixo : {"CLI", "PED"}) {
            const QDateTime t = agora.addSecs(s);
            // At exactly midnight the name has the date alone. Otherwise the time follows: 5 March
            // 2024 at 14:30:07 gives CLI05032024_143007.xls.
            QFile f(pasta.filePath(QString::fromUtf8(prefixo) +
                                   (t.time() == QTime(0, 0) ? t.toString(QStringLiteral("ddMMyyyy"))
                                                            : t.toString(QStringLiteral("ddMMyyyy_HHmmss"))) +
                                   QStringLiteral(".xls")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        }
    auto& j = abre(2);
    localiza(j.tabPedidoPendente);
    marca(*j.cxGridPendentes, 20005);
    std::vector<std::pair<QMessageBox::Icon, QMessageBox::StandardButtons>> perguntas;
    acaoJanela = nullptr;
    // The usual answers are kept and wrapped, so icon and buttons can be read while the box exists
    // and the answer queue still works.
    auto anterior = executor.acao;
    executor.acao = [&](QDialog& d) {
        if (auto* caixa = qobject_cast<QMessageBox*>(&d))
            perguntas.emplace_back(caixa->icon(), caixa->standardButtons());
        return anterior(d);
    };
    respostas = {true, false, false};  // generate; keep the existing workbooks
    j.B_Gerar->click();
    test::Processa();
    const QString sobrescrever =
        QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
    // The first dialog confirms the generation and at least one more must ask about an existing
    // workbook.
    ASSERT_GE(executor.exibidas.size(), 2u);
    // An entry is added only for message boxes, so equal sizes mean that no other kind of dialog
    // appeared and the two lists can be compared by index.
    ASSERT_EQ(perguntas.size(), executor.exibidas.size());
    // Starts at 1 because entry 0 is the question that starts the generation, which has a question
    // icon and not a warning one.
    for (size_t i = 1; i < executor.exibidas.size(); ++i) {
        EXPECT_EQ(executor.exibidas[i].texto, sobrescrever);
        EXPECT_EQ(executor.exibidas[i].titulo, QStringLiteral("Aviso"));
        EXPECT_EQ(perguntas[i].first, QMessageBox::Warning);
        EXPECT_EQ(perguntas[i].second, QMessageBox::Yes | QMessageBox::No);
    }
    EXPECT_EQ(perguntas[0].first, QMessageBox::Question);
    // Refusing to overwrite must leave the order unsent, with no integration row for it.
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 20005")
                  .toInt(),
              0);
}

// ---- the lists on screen, with pictures ---------------------------------------------------------

struct CasoListas {
    const char* nome;
    int empresa;
    std::vector<long long> retornos;  ///< returns of the default period; empty: page hidden
};

// Gives each company its own window, so the pictures and the search results do not depend on
// another case.
class ListasTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoListas> {};

// Searches the order pages one after another in the same window and compares the rows on screen,
// in their order, with the demo orders of that page.
TEST_P(ListasTeste, CadaPaginaMostraSuaLista) {
    const CasoListas& c = GetParam();
    auto& j = abre(c.empresa);
    const QString prefixo = QStringLiteral("roteirizacao_%1_").arg(c.nome);
    test::salvaTela(j, prefixo + QStringLiteral("aberta"));

    struct Pagina {
        QWidget* pagina;
        GridWidget* grade;
        std::vector<long long> pedidos;
        const char* nome;
    };
    // The order's profile decides its page: 1 to 10 are pending, 11 and 12 inconsistent, 13 to 16
    // and 23 to 26 sent. For company 4 the inconsistent page must show 40011 and 40012.
    const std::vector<Pagina> paginas{
        {j.tabPedidoPendente, j.cxGridPendentes, pedidosDoPerfil(c.empresa, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "pendentes"},
        {j.tabPedidosInconsistente, j.cxGridInconsistentes, pedidosDoPerfil(c.empresa, {11, 12}), "inconsistentes"},
        {j.tabPedidoEnviado, j.cxGridEnviados, pedidosDoPerfil(c.empresa, {13, 14, 15, 16, 23, 24, 25, 26}), "enviados"},
    };
    for (const auto& p : paginas) {
        localiza(p.pagina);
        SCOPED_TRACE(p.nome);
        EXPECT_EQ(j.pgPedidos->currentWidget(), p.pagina);
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*p.grade, QStringLiteral("SEQUENCIAL_PEDIDO"))), p.pedidos);
        // the first row is focused, as the list's current record
        EXPECT_EQ(p.grade->currentDatasetRow(), 0);
        test::salvaTela(j, prefixo + QString::fromUtf8(p.nome));
    }

    // weights and volumes through the list's formats; cancelled and rejected orders in red
    GridWidget& enviados = *j.cxGridEnviados;
    const int peso = enviados.model()->columnOf(QStringLiteral("TOTAL_PESO"));
    ASSERT_GE(peso, 0);
    for (int r = 0; r < enviados.model()->rowCount(); ++r) {
        // r counts rows on screen, so it is translated before the dataset is read, while the model
        // is asked with r itself.
        const size_t linha = enviados.model()->datasetRow(r);
        const QString situacao = enviados.grid()->dataset().value(linha, QStringLiteral("SITUACAO")).toString();
        const bool vermelho = situacao == QLatin1String("C") || situacao == QLatin1String("R");
        // The comparison runs both ways: an order with another status drawn in red fails as well.
        EXPECT_EQ(corDoTexto(enviados, r) == QColor(Qt::red), vermelho) << linha;
        EXPECT_EQ(enviados.model()->data(enviados.model()->index(r, peso)).toString(),
                  enviados.grid()->displayText(linha, QStringLiteral("TOTAL_PESO")));
        // A comma in the text shows that the list's number format was applied and not the plain
        // conversion with a point.
        EXPECT_TRUE(enviados.model()->data(enviados.model()->index(r, peso)).toString().contains(u','));
    }

    // An empty list of expected returns also says that the layout hides the page, so the same
    // field drives this check.
    EXPECT_EQ(j.pgPedidos->isTabVisible(j.pgPedidos->indexOf(j.tabPedidoRoteirizado)), !c.retornos.empty());
    if (!c.retornos.empty()) {
        localiza(j.tabPedidoRoteirizado);
        EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*j.cxGridRota, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"))),
                  c.retornos);
        test::salvaTela(j, prefixo + QStringLiteral("roteirizados"));
    }
}

INSTANTIATE_TEST_SUITE_P(Empresas, ListasTeste,
                         ::testing::Values(CasoListas{"layout1", 1, {}}, CasoListas{"layout3", 3, {1, 2, 8}},
                                           CasoListas{"layout4", 4, {5}}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A search loads only the page in front. The order query must not even be opened, which isOpen
// shows more strictly than an empty grid would.
TEST_F(JanelaDemo, BuscaEmRoteirizadosSoAtualizaOsRetornos) {
    auto& j = abre(3);
    localiza(j.tabPedidoRoteirizado);
    EXPECT_EQ(j.cxGridRota->model()->rowCount(), 3);  // returns 1, 2 and 8
    EXPECT_EQ(j.cxGridPendentes->model()->rowCount(), 0);
    EXPECT_FALSE(j.Nucleo().Q_Pedidos.isOpen());
}

// ---- bad input -------------------------------------------------------------------------------------

struct CasoPeriodo {
    // The name becomes part of the test name; the two day counts are offsets from the server's
    // today, so -30 is thirty days ago.
    const char* nome;
    int inicioMenosHoje;  ///< days; 1000 leaves the edit empty
    int fimMenosHoje;
    // Points at the window's own message, so the case does not repeat the text.
    const QString* mensagem;
};

class PeriodoTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoPeriodo> {};

TEST_P(PeriodoTeste, AvisaENaoBusca) {
    const CasoPeriodo& c = GetParam();
    auto& j = abre(1);
    // A valid search comes first, so there is a list that the rejected search could wrongly clear.
    localiza(j.tabPedidoPendente);
    const auto antes = test::ValoresMostrados(*j.cxGridPendentes, QStringLiteral("SEQUENCIAL_PEDIDO"));
    const QDate hoje = hojeNoServidor();
    // an empty edit is its minimum date, shown blank
    auto poe = [](QDateEdit* e, const QDate& d, bool vazia) { e->setDate(vazia ? e->minimumDate() : d); };
    // The value 1000 is a marker and not an offset: it makes the helper set the minimum date,
    // which the edit shows as blank.
    poe(j.edtDataInicial, hoje.addDays(c.inicioMenosHoje), c.inicioMenosHoje == 1000);
    poe(j.edtDataFinal, hoje.addDays(c.fimMenosHoje), c.fimMenosHoje == 1000);
    j.B_Localizar->click();
    test::Processa();
    // One message and no more, even though both edits are checked.
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].texto, *c.mensagem);
    // The earlier rows must still be shown, so the period is checked before the old list is given
    // up.
    EXPECT_EQ(test::ValoresMostrados(*j.cxGridPendentes, QStringLiteral("SEQUENCIAL_PEDIDO")), antes);
    if (c.inicioMenosHoje == 1000) {
        EXPECT_EQ(j.edtDataInicial->text().trimmed(), QString());
    }
}

// The first case has both dates filled but in the wrong order: it starts yesterday and ends the
// day before. The other two leave one edit empty each.
INSTANTIATE_TEST_SUITE_P(
    Casos, PeriodoTeste,
    ::testing::Values(
        CasoPeriodo{"invertido", -1, -2, &routing::TF_IntegracaoPedidosRoteirizacao::MsgPeriodoInvertido},
        CasoPeriodo{"inicio_vazio", 1000, 0, &routing::TF_IntegracaoPedidosRoteirizacao::MsgPeriodoSemData},
        CasoPeriodo{"fim_vazio", -30, 1000, &routing::TF_IntegracaoPedidosRoteirizacao::MsgPeriodoSemData}),
    [](const auto& info) { return std::string(info.param.nome); });

// With the clients page in front the same search button runs the client query, and the queries of
// the orders and the returns stay closed.
TEST_F(JanelaDemo, BuscaNaCargaInicialSoListaOsClientes) {
    auto& j = abre(3);
    j.pgPrincipal->setCurrentWidget(j.tbCargaInicial);
    j.pgCargaInicial->setCurrentWidget(j.tbCargaClientes);
    test::Processa();
    j.B_Localizar->click();
    test::Processa();
    const db::Dataset& clientes = j.Nucleo().Q_CargaIinicialCliente;
    EXPECT_TRUE(clientes.isOpen());
    EXPECT_GT(clientes.rowCount(), 0u);
    EXPECT_EQ(static_cast<size_t>(j.cxGridCargaClientes->model()->rowCount()), clientes.rowCount());
    EXPECT_FALSE(j.Nucleo().Q_Pedidos.isOpen());
    EXPECT_FALSE(j.Nucleo().qryRetorno.isOpen());
    // The client query takes its start from the initial load's own date edit, 360 days back, and
    // not from the 30-day period of the orders.
    EXPECT_EQ(j.Nucleo().Q_CargaIinicialCliente.params().get("DATA_FATURAMENTO_INICIAL").toDate(),
              j.cxDtInicialCargaDados->date());
    test::salvaTela(j, QStringLiteral("roteirizacao_layout3_clientes"));
}

// ---- ticks ----------------------------------------------------------------------------------------

TEST_F(JanelaDemo, MarcarNaGradeMudaSoAMemoria) {
    auto& j = abre(1);
    localiza(j.tabPedidoPendente);
    GridWidget& g = *j.cxGridPendentes;
    const db::Dataset& d = j.Nucleo().Q_Pedidos;
    ASSERT_GT(g.model()->rowCount(), 2);
    const int marca = g.model()->columnOf(kSelecionado);
    // The ticks are expected in column 0; the click below and the checks of other tests rely on
    // it.
    ASSERT_EQ(marca, 0);

    // A real mouse click on the middle of the box is used here, so the path from the mouse to the
    // dataset is covered and not just the model.
    const QRect celula = g.table()->visualRect(g.model()->index(1, marca));
    QTest::mouseClick(g.table()->viewport(), Qt::LeftButton, {}, celula.center());
    test::Processa();

    // The click hit row 1 on screen. Its dataset row is looked up, because the loop below runs
    // over the dataset.
    const size_t marcada = g.model()->datasetRow(1);
    for (size_t r = 0; r < d.rowCount(); ++r)
        EXPECT_EQ(d.value(r, kSelecionado).toInt(), r == marcada ? 1 : 0) << r;
    EXPECT_EQ(g.model()->data(g.model()->index(1, marca), Qt::CheckStateRole).toInt(), Qt::Checked);
    // The tick marks the row as changed in memory, which does not mean that something was written.
    EXPECT_TRUE(d.isModified(marcada));

    // nothing went to the database: the next search starts unticked
    j.B_Localizar->click();
    test::Processa();
    // The search reads the rows again, so the tick is lost. This is what shows that it was never
    // stored.
    for (size_t r = 0; r < d.rowCount(); ++r) EXPECT_EQ(d.value(r, kSelecionado).toInt(), 0) << r;
    EXPECT_EQ(g.model()->data(g.model()->index(1, marca), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// "Select all" must leave hidden rows alone, because a ticked row is sent even when a filter hides
// it and the user would not see it go.
TEST_F(JanelaDemo, SelecionarTodosSoNasLinhasDoFiltro) {
    auto& j = abre(1);
    localiza(j.tabPedidoPendente);
    GridWidget& g = *j.cxGridPendentes;
    const db::Dataset& d = j.Nucleo().Q_Pedidos;
    const size_t total = d.rowCount();
    // The city of the first row is the filter, which ensures that at least one row stays on
    // screen.
    const QString cidade = d.value(0, QStringLiteral("CIDADE")).toString();
    g.setFilterText(QStringLiteral("CIDADE"), cidade);
    test::Processa();
    const int mostradas = g.model()->rowCount();
    ASSERT_GT(mostradas, 0);
    // If the filter hid nothing, ticking every row would look right and the test would prove
    // nothing.
    ASSERT_LT(static_cast<size_t>(mostradas), total) << "the filter must hide rows";

    j.b_SelecionarTodos->click();
    test::Processa();
    // The dataset rows on screen are noted now, because they are needed again after the filter is
    // gone.
    std::vector<size_t> visiveis;
    for (int r = 0; r < mostradas; ++r) visiveis.push_back(g.model()->datasetRow(r));
    for (size_t r = 0; r < total; ++r) {
        const bool visivel = std::find(visiveis.begin(), visiveis.end(), r) != visiveis.end();
        EXPECT_EQ(d.value(r, kSelecionado).toInt(), visivel ? 1 : 0) << r;
    }
    for (int r = 0; r < mostradas; ++r)
        EXPECT_EQ(g.model()->data(g.model()->index(r, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // the filter survived the refresh of the grid
    EXPECT_EQ(g.filterEdit(QStringLiteral("CIDADE"))->text(), cidade);
    EXPECT_EQ(g.model()->rowCount(), mostradas);
    test::salvaTela(j, QStringLiteral("roteirizacao_selecionar_todos_filtrado"));

    // without the filter, invert flips every row
    g.clearFilter();
    j.b_InverterSelecao->click();
    test::Processa();
    for (size_t r = 0; r < total; ++r) {
        const bool visivel = std::find(visiveis.begin(), visiveis.end(), r) != visiveis.end();
        // The expected values are the reverse of those above: rows ticked under the filter go to 0
        // and the ones that were hidden go to 1.
        EXPECT_EQ(d.value(r, kSelecionado).toInt(), visivel ? 0 : 1) << r;
    }
    j.b_DesmarcarTodos->click();
    test::Processa();
    for (size_t r = 0; r < total; ++r) EXPECT_EQ(d.value(r, kSelecionado).toInt(), 0) << r;
}

TEST_F(JanelaDemo, MarcarProdutosMostraOProgresso) {
    auto& j = abre(3);
    j.pgPrincipal->setCurrentWidget(j.tbCargaInicial);
    j.pgCargaInicial->setCurrentWidget(j.tbProdutos);
    test::Processa();
    const db::Dataset& produtos = j.Nucleo().qryProdutos;
    // More than one row is required, so that ticking just the current row could not pass.
    ASSERT_GT(produtos.rowCount(), 1u);

    std::vector<QString> rotulosVistos;
    // The panel is shown only while the click is being handled, so it cannot be seen afterwards.
    // The observer notes its text each time the window's core reports a change.
    const size_t id = j.Nucleo().Observa([&] {
        if (j.pnlProgressBar->isVisible()) rotulosVistos.push_back(j.cxLblProgressBar->text());
    });
    j.btnSelecionarTodosProdutos->click();
    test::Processa();
    // The observer refers to a local vector, so it has to be removed before the test ends.
    j.Nucleo().DeixaDeObservar(id);

    ASSERT_FALSE(rotulosVistos.empty());
    EXPECT_EQ(rotulosVistos.front(), QStringLiteral("Selecionando registros..."));
    EXPECT_FALSE(j.pnlProgressBar->isVisible());
    for (size_t r = 0; r < produtos.rowCount(); ++r) EXPECT_EQ(produtos.value(r, kSelecionado).toInt(), 1) << r;
    for (int r = 0; r < j.cxGridProdutos->model()->rowCount(); ++r)
        EXPECT_EQ(j.cxGridProdutos->model()->data(j.cxGridProdutos->model()->index(r, 0), Qt::CheckStateRole).toInt(),
                  Qt::Checked);
}

// ---- print, export, operations of later parts ----------------------------------------------------

TEST_F(JanelaDemo, ImprimirInconsistentesAbrePreviaNaoModal) {
    // The preview does not block, so the dialog executor never sees it. It has to be found as a
    // child of the window and closed by the test.
    auto& j = abre(1);
    localiza(j.tabPedidosInconsistente);
    ASSERT_GT(j.cxGridInconsistentes->model()->rowCount(), 0);
    j.SpeedButton3->click();
    test::Processa();
    EXPECT_TRUE(executor.exibidas.empty());  // nothing modal
    auto* previa = j.findChild<QPrintPreviewDialog*>(QStringLiteral("PrintGridInconsistentes"));
    ASSERT_NE(previa, nullptr);
    EXPECT_TRUE(previa->isVisible());
    EXPECT_FALSE(previa->isModal());
    previa->close();
}

// Company 6 has no inconsistent orders, so the click must end in the warning and no preview may be
// created.
TEST_F(JanelaDemo, ImprimirSemInconsistentesAvisa) {
    auto& j = abre(6);
    localiza(j.tabPedidosInconsistente);
    j.SpeedButton3->click();
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(executor.exibidas[0].texto,
              QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão"));
    EXPECT_EQ(j.findChild<QPrintPreviewDialog*>(), nullptr);
}

// Covers the export buttons of two pages. With nothing to export, not even the dialog for the file
// name may open.
TEST_F(JanelaDemo, ExportarListaVaziaNaoPerguntaNada) {
    auto& j = abre(6);
    localiza(j.tabPedidoPendente);
    j.btnExportaExcel->click();
    localiza(j.tabPedidoEnviado);
    j.SpeedButton1->click();
    EXPECT_TRUE(executor.exibidas.empty());
}

TEST_F(JanelaDemo, ExportarPendentesPedeOArquivo) {
    auto& j = abre(1);
    localiza(j.tabPedidoPendente);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("conferencia.xlsx"));
    // Plays the user in the file dialog, which is still open at this point, so the chosen file is
    // in place when it is accepted.
    acaoJanela = [&](QDialog& d) {
        if (auto* dialogo = qobject_cast<QFileDialog*>(&d)) {
            // Qt's own file dialog does not replace the text of its name box while that box has
            // the focus, so the focus is removed before selecting the file.
            if (QWidget* foco = dialogo->focusWidget()) foco->clearFocus();
            dialogo->selectFile(arquivo);
        }
        return QDialog::Accepted;
    };
    j.btnExportaExcel->click();
    // Two dialogs in this order: the choice of the file and the message that the export is done.
    ASSERT_EQ(executor.exibidas.size(), 2u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Exportar dados do grid"));
    EXPECT_EQ(executor.exibidas[1].texto, QStringLiteral("Exportação do grid concluída."));
    EXPECT_GT(QFile(arquivo).size(), 0);
}

// Under layout 4 the window's "Enviar" of the vehicles and "&Processar Retorno" hand over to
// the trip-monitoring window (against a fake Ravex), which shows its lines and stays up.
TEST_F(JanelaDemo, RavexPelaJanelaDeMonitoramento) {
    fakes::FakeRavex ravex;
    ravex.inicia(0);
    ravex.carregaDemo();
    // The address is only known once the fake server runs. The stored token is cleared too, so the
    // window cannot go on with one that belongs to another server.
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 3",
                 {{"url", QStringLiteral("http://127.0.0.1:%1").arg(ravex.porta())}});
    monitoring::views::RegistraJanelaMonitoramento();
    // Resets the static hook when the test ends, also when an ASSERT leaves early, so later tests
    // do not get the trip-monitoring window by surprise.
    struct Desfaz {
        ~Desfaz() { monitoring::TF_IntegracaoMonitoramentoViagens::ExecutaJanelaPadrao = nullptr; }
    } desfaz;
    std::vector<QString> paineis;  // what the trip-monitoring window showed, each time
    acaoJanela = [&](QDialog& d) {
        // The text is copied while the dialog is up, because the window may be gone after it is
        // accepted.
        if (auto* m = dynamic_cast<monitoring::views::TF_IntegracaoMonitoramentoViagens*>(&d))
            paineis.push_back(m->memoRetorno->toPlainText());
        return QDialog::Accepted;
    };
    auto& j = abre(4);

    j.pgPrincipal->setCurrentWidget(j.tbCargaInicial);
    test::Processa();
    j.pgCargaInicial->setCurrentWidget(j.tbVeiculos);
    test::Processa();
    auto& veiculos = j.Nucleo().qryVeiculos;
    for (int codigo : {2, 3}) {
        const long linha = linhaDoValor(veiculos, QStringLiteral("CODIGO"), codigo);
        ASSERT_GE(linha, 0) << codigo;
        // The ticks are set in the dataset directly, since this test is about the hand-over and
        // not about the grid.
        veiculos.setValue(static_cast<size_t>(linha), kSelecionado, 1);
    }
    EXPECT_EQ(j.btnCargaVeiculos->text(), QStringLiteral("Enviar"));
    j.btnCargaVeiculos->click();
    test::Processa();
    ASSERT_EQ(paineis.size(), 1u) << "one trip-monitoring window for the ticked vehicles";
    // The panel holds one line per event, so two vehicles must give two equal lines in the same
    // window.
    EXPECT_EQ(paineis[0].split(u'\n').count(QStringLiteral("Veículo enviado com sucesso...")), 2)
        << paineis[0].toStdString();
    EXPECT_EQ(ravex.requisicoes("enviarVeiculo").size(), 2u);
    // The identifier given by Ravex must have been stored with the vehicle, not just shown on the
    // panel.
    EXPECT_FALSE(conn.queryValue("SELECT id_integracao_ravex FROM zepra_fro.equipamento WHERE codigo_equipamento = 2")
                     .isNull());

    j.pgPrincipal->setCurrentWidget(j.tabPedidos);
    test::Processa();
    j.B_ProcessarRetorno->click();
    test::Processa();
    ASSERT_EQ(paineis.size(), 2u);
    EXPECT_TRUE(paineis[1].contains(QStringLiteral("Roteirização id: 7001 concluída..."))) << paineis[1].toStdString();
    // The fake server offers routes 7001 and 7002, and each must have become a manifest.
    EXPECT_EQ(conn.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex IN ('7001', '7002')")
                  .toInt(),
              2);
    // The window was opened once for the vehicles and once for the returns.
    EXPECT_EQ(executor.quantas(QStringLiteral("F_IntegracaoMonitoramentoViagens")), 2);
}

TEST_F(JanelaDemo, ErroDaBuscaVaiParaAJanelaDeErroEAListaFica) {
    auto& j = abre(1);
    localiza(j.tabPedidoPendente);
    const auto antes = test::ValoresMostrados(*j.cxGridPendentes, QStringLiteral("SEQUENCIAL_PEDIDO"));
    ASSERT_FALSE(antes.empty());
    // Renaming the table makes the next search fail on the server. The savepoint comes first,
    // because PostgreSQL refuses further commands after an error until the transaction is rolled
    // back to a point before it.
    conn.executeScript("SAVEPOINT quebra; ALTER TABLE zepra_ven.item_pedido RENAME TO item_pedido_fora");
    j.B_Localizar->click();
    test::Processa();
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("item_pedido"))) << erros[0].toStdString();
    erros.clear();
    // The rows on screen are the ones of the earlier search, so the failed query must not have
    // emptied the list first.
    EXPECT_EQ(test::ValoresMostrados(*j.cxGridPendentes, QStringLiteral("SEQUENCIAL_PEDIDO")), antes);
    // Gives the table its name back and makes the transaction usable again.
    conn.executeScript("ROLLBACK TO SAVEPOINT quebra");
}

// ---- returns page ---------------------------------------------------------------------------------

struct CasoDesfazer {
    // Describes one undo: the return to focus, the answer given and what has to follow.
    const char* nome;
    int empresa;
    long long retorno;
    bool resposta;
    std::vector<const char*> mensagens;  ///< after the question
    bool fica;                           ///< the return is still listed afterwards
};

// Each undo changes the data, so each case runs in a transaction of its own.
class DesfazerTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoDesfazer> {};

TEST_P(DesfazerTeste, Mensagens) {
    const CasoDesfazer& c = GetParam();
    auto& j = abre(c.empresa);
    localiza(j.tabPedidoRoteirizado);
    const db::Dataset& retornos = j.Nucleo().qryRetorno;
    const long linha = linhaDoValor(retornos, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), c.retorno);
    ASSERT_GE(linha, 0);
    clicaLinha(*j.cxGridRota, linha);
    // The undo acts on the focused return, so the test stops here if the click did not reach the
    // intended row.
    ASSERT_EQ(j.cxGridRota->currentDatasetRow(), linha);
    respostas = {c.resposta};

    j.btnExcluirRota->click();
    test::Processa();

    std::vector<QString> esperadas{QStringLiteral("Deseja desfazer a rota importada pelo sistema?")};
    for (const char* m : c.mensagens) esperadas.push_back(QString::fromUtf8(m));
    // The whole sequence is compared, so an extra, missing or misplaced message fails. After the
    // answer No only the question remains.
    EXPECT_EQ(textos(), esperadas);
    for (const auto& e : executor.exibidas) EXPECT_EQ(e.titulo, j.windowTitle());
    // The row is looked up again, because the list was reloaded and its position may have changed.
    const long depois = linhaDoValor(retornos, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), c.retorno);
    EXPECT_EQ(depois >= 0, c.fica);
    EXPECT_EQ(test::Inteiros(test::ValoresMostrados(*j.cxGridRota, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"))).size(),
              retornos.rowCount());
    // Applies to a refused undo only. After the answer No there is no outcome to show.
    if (c.fica && c.resposta) {
        // the reason stays in the list's column; the return is the focused row again
        EXPECT_EQ(j.cxGridRota->currentDatasetRow(), depois);
    }
}

// The demo returns cover the four ways out: undone, refused for a dispatched route, not permitted
// under Ravex with its two messages, and declined by the user.
INSTANTIATE_TEST_SUITE_P(
    Casos, DesfazerTeste,
    ::testing::Values(
        CasoDesfazer{"pathfind_desfeita", 3, 1, true, {"Processo desfazer rota concluído."}, false},
        CasoDesfazer{"pathfind_expedida_recusada", 3, 2, true,
                     {"A rota não pode ser desfeita, verifique o motivo no campo inconsistências."}, true},
        CasoDesfazer{"ravex_nao_permitido", 4, 5, true,
                     {"Processo desfazer rota Ravex não permitido.",
                      "A rota não pode ser desfeita, verifique o motivo no campo inconsistências."},
                     true},
        CasoDesfazer{"resposta_nao", 3, 1, false, {}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

// Company 1 hides the returns page, but click() also works on a button that is not visible. With
// no return loaded, the handler has to stop before it asks.
TEST_F(JanelaDemo, DesfazerSemRetornosNaoPerguntaNada) {
    auto& j = abre(1);
    localiza(j.tabPedidoPendente);
    ASSERT_EQ(j.Nucleo().qryRetorno.rowCount(), 0u);
    j.btnExcluirRota->click();
    EXPECT_TRUE(executor.exibidas.empty());
}

TEST_F(JanelaDemo, ArquivoDoRetornoAbreSoQuandoGuardado) {
    auto& j = abre(3);
    QTemporaryDir pasta;
    // The file is written into a folder of the test, which is removed when the test ends.
    j.Nucleo().PastaTemporaria = pasta.path();
    localiza(j.tabPedidoRoteirizado);
    const db::Dataset& retornos = j.Nucleo().qryRetorno;

    // return 2 has no stored file
    clicaLinha(*j.cxGridRota, linhaDoValor(retornos, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 2));
    EXPECT_FALSE(j.btnVisualizarArq->isEnabled());
    // return 1 has one
    const long linha = linhaDoValor(retornos, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 1);
    // Moving from a return without a file to one with a file must enable the button again.
    clicaLinha(*j.cxGridRota, linha);
    EXPECT_TRUE(j.btnVisualizarArq->isEnabled());
    test::salvaTela(j, QStringLiteral("roteirizacao_roteirizados_arquivo"));

    j.btnVisualizarArq->click();
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0], pasta.filePath(QStringLiteral("RETORNO_PATHFIND_DEMO.txt")));
    QFile f(abertos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file on disk is compared with the bytes held in the list, so a conversion of text or
    // line ends would fail.
    EXPECT_EQ(f.readAll(), retornos.value(static_cast<size_t>(linha), QStringLiteral("ARQUIVO")).toByteArray());
}

TEST_F(JanelaDemo, InconsistenciasNumPopup) {
    // The text has a line break and one very long line, so the checks cover keeping the lines as
    // well as the popup's width.
    conn.execute("UPDATE zepra_ven.retorno_roteirizador SET inconsistencias = :t WHERE id_retorno_roteirizador = 5",
                 {{"t", QStringLiteral("Rota 43: Veículo não cadastrado.\nRota 44: ") + QString(300, u'x')}});
    auto& j = abre(4);
    localiza(j.tabPedidoRoteirizado);
    const db::Dataset& retornos = j.Nucleo().qryRetorno;
    const long linha = linhaDoValor(retornos, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 5);
    ASSERT_GE(linha, 0);
    const QString texto = retornos.value(static_cast<size_t>(linha), QStringLiteral("INCONSISTENCIAS")).toString();
    ASSERT_FALSE(texto.isEmpty());
    GridWidget& g = *j.cxGridRota;
    const QModelIndex celula = g.model()->index(g.model()->rowOf(static_cast<size_t>(linha)),
                                                g.model()->columnOf(QStringLiteral("INCONSISTENCIAS")));
    // The signal is sent directly, so the cell need not be scrolled into view for this test.
    emit g.table()->doubleClicked(celula);
    test::Processa();
    auto* memo = j.findChild<QPlainTextEdit*>(QStringLiteral("memoInconsistencias"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->toPlainText(), texto);
    EXPECT_TRUE(memo->isReadOnly());
    // The width stays at 800 although one line is over 300 characters long.
    EXPECT_EQ(memo->window()->width(), 800);
    memo->window()->close();
}


// ---- what the user reads under the lists, the keyboard, disabled looks, files that won't open ----

/// A number as the module's format writes it ("1.234,50").
QString br(double v, int casas) {
    // The sign is set aside, so it does not count when the digits are grouped.
    QString s = QString::number(std::abs(v), 'f', casas);
    QString inteira = s.section(u'.', 0, 0), fracao = casas ? s.section(u'.', 1, 1) : QString();
    // Points go in from the right, every three digits. For 1234567 the loop inserts at 4 and then
    // at 1, giving "1.234.567"; for 123 it starts at 0 and inserts nothing.
    for (qsizetype i = inteira.size() - 3; i > 0; i -= 3) inteira.insert(i, u'.');
    return (v < 0 ? QStringLiteral("-") : QString()) + inteira + (casas ? u',' + fracao : QString());
}

/// The totals the line must show for some orders of a list, added up here from their rows.
QString totaisEsperados(const db::Dataset& d, const std::vector<long long>& pedidos) {
    double peso = 0, volumes = 0;
    // Money is added up in whole cents, so 150.75 counts as 15075 and the sum has no rounding
    // error of its own. Weights and volumes stay as doubles.
    long long centavos = 0;
    // Runs over the dataset and not over the grid, so rows hidden by a filter are included when
    // they are in the given list.
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (std::find(pedidos.begin(), pedidos.end(), d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong()) !=
            pedidos.end()) {
            peso += d.value(r, QStringLiteral("TOTAL_PESO")).toDouble();
            volumes += d.value(r, QStringLiteral("TOTAL_QTDE")).toDouble();
            centavos += std::llround(d.value(r, QStringLiteral("VALOR_TOTAL")).toDouble() * 100);
        }
    return QStringLiteral("peso %1 kg · %2 volumes · valor R$ %3")
        .arg(br(peso, 2), br(volumes, 0), br(centavos / 100.0, 2));
}

// Follows the line under the pending list through each way of changing ticks, and compares it with
// totals added up here from the rows.
TEST_F(JanelaDemo, ResumoSobAsListasSegueAsMarcas) {
    auto& j = abre(3);
    EXPECT_TRUE(j.lblResumoPendentes->text().isEmpty());  // nothing searched yet
    localiza(j.tabPedidoPendente);
    const db::Dataset& d = j.Nucleo().Q_Pedidos;
    const size_t n = d.rowCount();
    // Rows 0 and 2 are used below, so at least three are needed.
    ASSERT_GE(n, 3u);
    EXPECT_EQ(j.lblResumoPendentes->text(),
              QStringLiteral("%1 pedidos · 0 marcados: peso 0,00 kg · 0 volumes · valor R$ 0,00").arg(n));

    // each tick shows at once
    const long long a = d.value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    const long long b = d.value(2, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    marca(*j.cxGridPendentes, a);
    // With one tick the wording is singular, "1 marcado"; the other counts, zero included, use
    // "marcados".
    EXPECT_EQ(j.lblResumoPendentes->text(),
              QStringLiteral("%1 pedidos · 1 marcado: ").arg(n) + totaisEsperados(d, {a}));
    marca(*j.cxGridPendentes, b);
    EXPECT_EQ(j.lblResumoPendentes->text(),
              QStringLiteral("%1 pedidos · 2 marcados: ").arg(n) + totaisEsperados(d, {a, b}));
    test::salvaTela(j, QStringLiteral("roteirizacao_resumo_marcados"));

    // a filter shows how many rows are on screen; the ticked ones still count (they are sent)
    j.cxGridPendentes->setFilterText(QStringLiteral("SEQUENCIAL_PEDIDO"), QString::number(b));
    // The filter is the second order's number, so one row stays on screen while the first ticked
    // order is hidden and must still count.
    test::Processa();
    EXPECT_EQ(j.lblResumoPendentes->text(),
              QStringLiteral("%1 pedidos (1 na tela) · 2 marcados: ").arg(n) + totaisEsperados(d, {a, b}));
    j.cxGridPendentes->clearFilter();
    test::Processa();

    // the tick buttons too
    j.b_SelecionarTodos->click();
    test::Processa();
    std::vector<long long> todos;
    for (size_t r = 0; r < n; ++r) todos.push_back(d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong());
    // One arg call fills both %1 places, so the number of orders and the number of ticks are the
    // same n here.
    EXPECT_EQ(j.lblResumoPendentes->text(),
              QStringLiteral("%1 pedidos · %1 marcados: ").arg(n) + totaisEsperados(d, todos));
    j.b_DesmarcarTodos->click();
    test::Processa();
    EXPECT_TRUE(j.lblResumoPendentes->text().contains(QStringLiteral(" · 0 marcados: peso 0,00 kg")))
        << j.lblResumoPendentes->text().toStdString();
}

// The two other lists differ in what they total: the inconsistent page sums the whole list, the
// sent page sums the ticked orders.
TEST_F(JanelaDemo, ResumoDosInconsistentesEEnviados) {
    auto& j = abre(1);
    localiza(j.tabPedidosInconsistente);
    const db::Dataset& inc = j.Nucleo().Q_PedidosInconsistente;
    ASSERT_GT(inc.rowCount(), 0u);
    std::vector<long long> todos;
    for (size_t r = 0; r < inc.rowCount(); ++r)
        todos.push_back(inc.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong());
    // no ticks there: the totals are the whole list's
    EXPECT_EQ(j.lblResumoInconsistentes->text(),
              QStringLiteral("%1 %2: ").arg(inc.rowCount()).arg(inc.rowCount() == 1 ? "pedido" : "pedidos") +
                  totaisEsperados(inc, todos));

    localiza(j.tabPedidoEnviado);
    const db::Dataset& env = j.Nucleo().Q_PedidosEnviados;
    ASSERT_GT(env.rowCount(), 0u);
    const long long p = env.value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    marca(*j.cxGridEnviados, p);
    // Only the end of the line is compared, so the number of orders listed is not part of this
    // check.
    EXPECT_TRUE(j.lblResumoEnviados->text().endsWith(QStringLiteral(" · 1 marcado: ") + totaisEsperados(env, {p})))
        << j.lblResumoEnviados->text().toStdString();
}

struct CasoAtalho {
    const char* nome;
    const char* botao;   ///< object name
    const char* pagina;  ///< order page it lives on
    Qt::Key tecla;       ///< with Alt
};

class AtalhoTeste : public JanelaDemo, public ::testing::WithParamInterface<CasoAtalho> {};

// Presses Alt and a letter on the page where the button lives and expects exactly one click.
TEST_P(AtalhoTeste, BotaoComFocoEAlt) {
    const CasoAtalho& c = GetParam();
    auto& j = abre(3);
    auto* pagina = j.findChild<QWidget*>(QString::fromUtf8(c.pagina));
    ASSERT_NE(pagina, nullptr);
    localiza(pagina);
    auto* b = j.findChild<QPushButton*>(QString::fromUtf8(c.botao));
    ASSERT_NE(b, nullptr);
    // The click by shortcut does not depend on the focus, so whether Tab reaches the button is
    // checked separately.
    EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus) << "Tab reaches it";
    // The click also runs the button's real action, so dialogs it opens are cancelled to keep it
    // from writing or printing.
    acaoJanela = [](QDialog&) { return QDialog::Rejected; };  // a file dialog or a preview: cancelled
    respostas = {false};
    QSignalSpy cliques(b, &QAbstractButton::clicked);
    // the keys go to the active window, as the user's do
    j.activateWindow();
    QApplication::setActiveWindow(&j);
    // Without an active window the shortcut would go nowhere, and the failure would look like a
    // missing shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    QTest::keyClick(&j, c.tecla, Qt::AltModifier);
    // a shortcut presses the button as a click does, animated: the click comes a moment later
    if (cliques.isEmpty()) cliques.wait(5000);
    test::Processa();
    EXPECT_EQ(cliques.count(), 1) << b->text().toStdString();
    // A print preview is not modal, so cancelling dialogs does not close it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* previa = qobject_cast<QPrintPreviewDialog*>(w)) previa->close();
}

INSTANTIATE_TEST_SUITE_P(
    Botoes, AtalhoTeste,
    ::testing::Values(CasoAtalho{"selecionar_todos", "b_SelecionarTodos", "tabPedidoPendente", Qt::Key_T},
                      CasoAtalho{"desmarcar_todos", "b_DesmarcarTodos", "tabPedidoPendente", Qt::Key_D},
                      CasoAtalho{"inverter", "b_InverterSelecao", "tabPedidoPendente", Qt::Key_I},
                      CasoAtalho{"conferencia_excel", "btnExportaExcel", "tabPedidoPendente", Qt::Key_C},
                      CasoAtalho{"selecionar_enviados", "b_SelecionarTodosEnviados", "tabPedidoEnviado", Qt::Key_T},
                      CasoAtalho{"conferencia_enviados", "SpeedButton1", "tabPedidoEnviado", Qt::Key_C},
                      CasoAtalho{"imprimir", "SpeedButton3", "tabPedidosInconsistente", Qt::Key_I}),
    [](const auto& info) { return std::string(info.param.nome); });

/// Pixels of the button's text in the enabled navy (the icon on its left is left out).
int pixelsAzulMarinho(QToolButton& b) {
    const QImage img = b.grab().toImage();
    // Starts right of the icon with a small gap, because blue pixels of the icon would count as
    // text.
    const int inicio = b.iconSize().width() + 4;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = inicio; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Pure navy, with red and green at 0 and blue at 128, passes. A grey has three equal
            // parts and cannot, since blue needs at least 100 and red at most 40.
            if (c.blue() >= 100 && c.red() <= 40 && c.green() <= 40) ++n;
        }
    return n;
}

TEST_F(JanelaDemo, BotaoArquivoDesabilitadoApareceCinza) {
    auto& j = abre(3);
    localiza(j.tabPedidoRoteirizado);
    // return 2 has no stored file
    clicaLinha(*j.cxGridRota, linhaDoValor(j.Nucleo().qryRetorno, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 2));
    ASSERT_FALSE(j.btnVisualizarArq->isEnabled());
    EXPECT_EQ(pixelsAzulMarinho(*j.btnVisualizarArq), 0) << "a disabled button drawn in the enabled navy";
    // The count of zero above means something only if the same count finds navy on an enabled
    // button, so it is enabled here by hand.
    j.btnVisualizarArq->setEnabled(true);
    EXPECT_GT(pixelsAzulMarinho(*j.btnVisualizarArq), 0);
}

TEST_F(JanelaDemo, ArquivoQueNenhumProgramaAbreAvisa) {
    auto& j = abre(3);
    QTemporaryDir pasta;
    j.Nucleo().PastaTemporaria = pasta.path();
    std::vector<QUrl> pedidos;
    // Returning false stands for a system where no program takes the file. The address is kept to
    // check what was asked for.
    j.AbreUrl = [&](const QUrl& u) {
        pedidos.push_back(u);
        return false;
    };
    // abre() installed a recorder for opened files. It is replaced by the window's own way, which
    // ends in AbreUrl.
    j.AbreArquivoExterno = [&j](const QString& c) { j.AbreComProgramaDoSistema(c); };
    localiza(j.tabPedidoRoteirizado);
    clicaLinha(*j.cxGridRota, linhaDoValor(j.Nucleo().qryRetorno, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 1));
    ASSERT_TRUE(j.btnVisualizarArq->isEnabled());
    j.btnVisualizarArq->click();
    test::Processa();
    const QString arquivo = pasta.filePath(QStringLiteral("RETORNO_PATHFIND_DEMO.txt"));
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0], QUrl::fromLocalFile(arquivo));
    // The user gets one error box that names the file, so the written copy can still be found by
    // hand.
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Erro"));
    EXPECT_TRUE(executor.exibidas[0].texto.startsWith(QStringLiteral("Não foi possível abrir o arquivo \"%1\"").arg(arquivo)))
        << executor.exibidas[0].texto.toStdString();
}

TEST_F(JanelaDemo, ImpressaoComTituloEmpresaPeriodoEPaginas) {
    auto& j = abre(1);
    localiza(j.tabPedidosInconsistente);
    ASSERT_GT(j.cxGridInconsistentes->model()->rowCount(), 0);
    j.SpeedButton3->click();
    test::Processa();
    auto* previa = j.findChild<QPrintPreviewDialog*>(QStringLiteral("PrintGridInconsistentes"));
    ASSERT_NE(previa, nullptr);
    EXPECT_EQ(previa->windowTitle(), QStringLiteral("Visualizar Impressão"));
    // what heads the pages: the page, the company shown and the period searched
    const QDate de = j.Nucleo().estado.edtDataInicial, ate = j.Nucleo().estado.edtDataFinal;
    // The heading is asked for by grid view, and the view decides its title.
    const auto h = j.CabecalhoImpressao(j.Nucleo().cxGridInsocnsistentesDBTV);
    EXPECT_EQ(h.title, QStringLiteral("Pedidos Inconsistentes"));
    EXPECT_EQ(h.lines, (QStringList{QStringLiteral("Empresa: ") + j.cmbEmpresa->currentText().trimmed(),
                                    QStringLiteral("Período: %1 a %2")
                                        .arg(de.toString(QStringLiteral("dd/MM/yyyy")),
                                             ate.toString(QStringLiteral("dd/MM/yyyy")))}));
    EXPECT_TRUE(h.lines[0].contains(QStringLiteral("ZEPRA ALIMENTOS S.A."))) << h.lines[0].toStdString();
    // a period edited after the search is not the list's
    j.edtDataInicial->setDate(de.addDays(-5));
    // The period line must come from the search that filled the list. If it were read from the
    // edit, the start date would have moved by five days.
    EXPECT_EQ(j.CabecalhoImpressao(j.Nucleo().cxGridInsocnsistentesDBTV).lines[1], h.lines[1]);
    test::salvaTela(*previa, QStringLiteral("impressao_inconsistentes"));
    previa->close();
}

} // namespace

// ---- what the window remembers, and how it sits on the screen --------------------------------------

namespace {

// Sends the window's preferences to a file in a temporary folder, so a test neither reads nor
// changes the settings of whoever runs it.
class PreferenciasTeste : public JanelaDemo {
protected:
    void SetUp() override {
        JanelaDemo::SetUp();
        ASSERT_TRUE(pasta.isValid());
        // This must be set before a window is opened, as the window would otherwise look in its
        // usual place.
        TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias() = [this] { return arquivo(); };
    }
    void TearDown() override {
        // The window is destroyed here while the preferences still point at the temporary file;
        // only after that is the redirection removed.
        JanelaDemo::TearDown();
        TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias() = nullptr;
    }
    QString arquivo() const { return pasta.filePath(QStringLiteral("roteirizacao.ini")); }
    QTemporaryDir pasta;
};

// Changes company, period, page, sort order and a column width, closes the window, and expects a
// second window to come up the same way.
TEST_F(PreferenciasTeste, AJanelaVoltaComoOUsuarioADeixou) {
    auto& j = abre(1);
    escolheEmpresa(j, 3);
    const QDate fim = j.edtDataFinal->date();
    j.edtDataInicial->setDate(fim.addDays(-10));
    localiza(j.tabPedidoEnviado);
    GridWidget& g = *j.cxGridEnviados;
    const int cidade = g.model()->columnOf(QStringLiteral("CIDADE"));
    ASSERT_GE(cidade, 0);
    QHeaderView* h = g.table()->horizontalHeader();
    for (int vez = 0; vez < 2; ++vez)  // ascending, then descending
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(cidade) + h->sectionSize(cidade) / 2, h->height() / 2));
    // The second value of the pair says whether the order is ascending, so false after two clicks
    // means descending.
    ASSERT_EQ(g.grid()->sortOrder(), std::make_optional(std::make_pair(QStringLiteral("CIDADE"), false)));
    h->resizeSection(cidade, 177);
    // The window is left through its own exit button, the way a user leaves it, and destroyed only
    // afterwards.
    j.B_Sair->click();
    test::Processa();
    janela.reset();

    auto& k = abre(1);  // the session's company is still 1
    EXPECT_EQ(k.cmbEmpresa->currentData().toInt(), 3);
    EXPECT_EQ(k.windowTitle(), QStringLiteral("Integração Pedidos Pathfind"));
    // The start is compared with the end shown in the new window, so the check is about the length
    // of the period, ten days.
    EXPECT_EQ(k.edtDataInicial->date(), k.edtDataFinal->date().addDays(-10));
    EXPECT_EQ(k.pgPedidos->currentWidget(), k.tabPedidoEnviado);
    k.B_Localizar->click();
    test::Processa();
    GridWidget& e = *k.cxGridEnviados;
    // The sort order and the width must survive both the reopening and the search that fills the
    // grid.
    EXPECT_EQ(e.grid()->sortOrder(), std::make_optional(std::make_pair(QStringLiteral("CIDADE"), false)));
    EXPECT_EQ(e.table()->horizontalHeader()->sortIndicatorSection(), e.model()->columnOf(QStringLiteral("CIDADE")));
    EXPECT_EQ(e.table()->columnWidth(e.model()->columnOf(QStringLiteral("CIDADE"))), 177);
}

TEST_F(PreferenciasTeste, EmpresaQueOUsuarioNaoVeMaisNaoVoltaOPeriodoSim) {
    auto& j = abre(1);
    escolheEmpresa(j, 3);
    j.edtDataInicial->setDate(j.edtDataFinal->date().addDays(-10));
    j.B_Sair->click();
    test::Processa();
    janela.reset();
    QSettings ini(arquivo(), QSettings::IniFormat);
    // Takes the first group of the file, so the test does not need to know how the window names
    // it.
    ini.beginGroup(ini.childGroups().value(0));
    ini.setValue(QStringLiteral("empresa"), 99);  // no such company
    // Writes the change to disk now, because the next window reads the file through a settings
    // object of its own.
    ini.sync();
    auto& k = abre(1);
    // An unknown company falls back to the session's one, but that must not throw away the
    // remembered period.
    EXPECT_EQ(k.cmbEmpresa->currentData().toInt(), 1);
    EXPECT_EQ(k.edtDataInicial->date(), k.edtDataFinal->date().addDays(-10));
}

// The popup of a return's problems stays on the screen, though its column is at the right.
TEST_F(JanelaDemo, InconsistenciasCabemNaTela) {
    conn.execute("UPDATE zepra_ven.retorno_roteirizador SET inconsistencias = :t WHERE id_retorno_roteirizador = 5",
                 {{"t", QStringLiteral("Rota 43: Veículo não cadastrado.")}});
    auto& j = abre(4);
    const QRect tela = j.screen()->availableGeometry();
    // The window fills the screen, so a popup placed at the right-hand column without correction
    // would run past the edge.
    j.move(tela.topLeft());
    j.resize(tela.size());
    test::Processa();
    localiza(j.tabPedidoRoteirizado);
    GridWidget& g = *j.cxGridRota;
    const long linha = linhaDoValor(j.Nucleo().qryRetorno, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), 5);
    ASSERT_GE(linha, 0);
    const QModelIndex celula = g.model()->index(g.model()->rowOf(static_cast<size_t>(linha)),
                                                g.model()->columnOf(QStringLiteral("INCONSISTENCIAS")));
    // If the column were in the left half, the popup would fit anyway and the test would show
    // nothing.
    ASSERT_GT(g.table()->visualRect(celula).left(), g.table()->viewport()->width() / 2) << "a column at the right";
    emit g.table()->doubleClicked(celula);
    test::Processa();
    auto* memo = j.findChild<QPlainTextEdit*>(QStringLiteral("memoInconsistencias"));
    ASSERT_NE(memo, nullptr);
    // the offscreen platform shifts every window by its 2-pixel frame
    const QRect popup = memo->window()->frameGeometry();
    // The right and bottom edges get 4 pixels of tolerance for that shift, while the left and top
    // edges get none.
    EXPECT_TRUE(tela.adjusted(0, 0, 4, 4).contains(popup))
        << "janela " << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height() << " tela "
        << tela.width() << "x" << tela.height();
    memo->window()->close();
}

// A window opened over another and larger than the screen is shrunk to it, so its edges and
// buttons can be reached.
TEST(JanelaNaTela, JanelaMaiorQueATelaCabeNela) {
    // This test does not use the JanelaDemo fixture, so it has to create the application object
    // itself.
    test::garanteAplicacao();
    QWidget dona;
    forms::TF_Single_Form5 janela(&dona);
    const QRect tela = janela.screen()->availableGeometry();
    janela.resize(tela.width() + 220, tela.height() + 120);
    janela.show();
    test::Processa();
    // frameGeometry includes the title bar and borders, so it is the whole window that has to fit
    // and not just its contents.
    EXPECT_TRUE(tela.contains(janela.frameGeometry()))
        << janela.frameGeometry().width() << "x" << janela.frameGeometry().height() << " em " << tela.width() << "x"
        << tela.height();
    janela.close();
}

// Digits typed into the period replace the date, whatever part of it was clicked.
TEST_F(JanelaDemo, DigitarSobreADataDoPeriodoSubstituiEla) {
    auto& j = abre(1);
    QLineEdit* texto = j.edtDataInicial->findChild<QLineEdit*>();
    ASSERT_NE(texto, nullptr);
    // The click lands two thirds along the box, away from its start, because typing must not
    // depend on the part that was clicked.
    QTest::mouseClick(texto, Qt::LeftButton, {}, QPoint(texto->width() * 2 / 3, texto->height() / 2));
    // Eight digits without separators must read as day, month and year: 01112025 becomes 1
    // November 2025.
    QTest::keyClicks(j.edtDataInicial, QStringLiteral("01112025"));
    test::Processa();
    EXPECT_EQ(j.edtDataInicial->date(), QDate(2025, 11, 1)) << j.edtDataInicial->text().toStdString();
    // The window's state has to follow the edit, since the search takes its period from there.
    EXPECT_EQ(j.Nucleo().estado.edtDataInicial, QDate(2025, 11, 1));
}

} // namespace

namespace {

// Each filter box over its column, before and after a search that empties the list.
void esperaFiltrosSobreAsColunas(GridWidget& g, const char* quando) {
    test::Processa();
    QHeaderView* h = g.table()->horizontalHeader();
    // The header, the viewport and the filter boxes belong to different widgets, so positions are
    // converted to the grid's coordinates before they are compared.
    const int inicio = g.table()->viewport()->mapTo(&g, QPoint(0, 0)).x();
    const int fim = inicio + g.table()->viewport()->width();
    for (int c = 0; c < g.model()->columnCount(); ++c) {
        QLineEdit* e = g.filterEdit(g.model()->columnAt(c).field);
        // A column without a filter box has nothing to check.
        if (!e) continue;
        const int x = h->viewport()->mapTo(&g, QPoint(h->sectionViewportPosition(c), 0)).x();
        // Columns scrolled completely out of the viewport are skipped; partly visible ones are
        // still checked.
        if (x >= fim || x + h->sectionSize(c) <= inicio) continue;
        EXPECT_TRUE(e->isVisible()) << quando << " " << c;
        EXPECT_EQ(e->mapTo(&g, QPoint(0, 0)).x(), x) << quando << " " << c;
        // A box stops at the right edge of the viewport. A column 120 wide that begins 50 before
        // the edge gets a box 50 wide.
        EXPECT_EQ(e->width(), std::min(h->sectionSize(c), fim - x)) << quando << " " << c;
    }
}

TEST_F(JanelaDemo, FiltrosAlinhadosQuandoAListaEsvazia) {
    auto& j = abre(3);
    for (QWidget* pagina : {j.tabPedidoPendente, j.tabPedidoEnviado, j.tabPedidoRoteirizado}) {
        // The start is put back from the end date, because the round before left it in 2001.
        j.edtDataInicial->setDate(j.edtDataFinal->date().addDays(-30));
        localiza(pagina);
        GridWidget& g = pagina == j.tabPedidoPendente ? *j.cxGridPendentes
                        : pagina == j.tabPedidoEnviado ? *j.cxGridEnviados : *j.cxGridRota;
        ASSERT_GT(g.model()->rowCount(), 0) << pagina->objectName().toStdString();
        esperaFiltrosSobreAsColunas(g, "com linhas");
        test::salvaTela(j, QStringLiteral("filtros_cheia_%1").arg(pagina->objectName()));
        // The start moves first, so the period is not inverted while the dates change. The two
        // days in 2001 lie before the demo data and empty the list.
        j.edtDataInicial->setDate(QDate(2001, 1, 1));
        j.edtDataFinal->setDate(QDate(2001, 1, 2));
        localiza(pagina);
        ASSERT_EQ(g.model()->rowCount(), 0);
        esperaFiltrosSobreAsColunas(g, "vazia");
        test::salvaTela(j, QStringLiteral("filtros_vazia_%1").arg(pagina->objectName()));
        // Restores the end for the next page, whose start is computed from it.
        j.edtDataFinal->setDate(QDate::currentDate());
    }
}

} // namespace
