// The initial loads of the routing window's core on the demo data: the question, the ticks
// that reach CLAUSULA_IN, the refusals, the writer of the layout, one load per company.
#include "returns/demo_retornos.h"
#include "fakes/fake_ravex.h"
#include "routing/handoff_ravex.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include "common/trava_empresa.h"

#include <gtest/gtest.h>

#include <QDir>

#include <memory>

using namespace zepra;
using routing::PaginaCargaInicial;
using routing::PaginaPrincipal;
using routing::ResultadoCarga;
using routing::TF_IntegracaoPedidosRoteirizacao;

namespace {

// Drives the window object directly, without a screen: the test ticks rows in its datasets,
// scripts the answers in ui, calls the click method and then looks at the result, the messages,
// the CLAUSULA_IN lists and the export folder.
class CargaInicial : public test::RetornoTest {
protected:
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;

    void SetUp() override {
        RetornoTest::SetUp();
        // The export path is read from the database, so it is pointed at the test's own folder,
        // the one Arquivos() lists. The base SetUp has to run first, as conn and pasta are used
        // here.
        conn.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :p", {{"p", pasta.path()}});
    }
    void TearDown() override {
        // The window was built on conn and ui, so it goes before the base class takes its fixtures
        // down.
        janela.reset();
        RetornoTest::TearDown();
    }

    // Opens the window for one company and brings it to the wanted page. The company is set in the
    // database session before the window is built, and it also decides the layout: in these tests
    // 3 writes REMESSA_ files, 4 sends vehicles to Ravex and 5 writes fields ended by semicolons.
    // A second call destroys the previous window, so references returned earlier must not be used
    // after it.
    TF_IntegracaoPedidosRoteirizacao& Abre(int empresa, PaginaCargaInicial pagina) {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        janela->FormCreate();
        janela->FormShow();
        // Assigning to estado runs no handler, so each page change is followed by a call to its
        // own, main page first and then the page inside it.
        janela->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
        janela->pgPrincipalChange();
        janela->estado.pgCargaInicial = pagina;
        janela->pgCargaInicialChange();
        return *janela;
    }

    // Ticks every row with this value, in memory only, as a user would in the grid. Earlier ticks
    // stay, so calls add up; a value found on no row ticks nothing and raises no error.
    void Marca(db::Dataset& lista, const QString& campo, const QVariant& valor) {
        for (size_t r = 0; r < lista.rowCount(); ++r)
            if (lista.value(r, campo) == valor) lista.setValue(r, QStringLiteral("SELECIONADO"), 1);
    }

    // Reads one list of CLAUSULA_IN as text in ascending order. An empty list gives '' instead of
    // null, so it can be compared directly.
    QString Lista(int chave) {
        return Valor("SELECT coalesce(string_agg(numero::text, ',' ORDER BY numero), '') FROM zepra.clausula_in "
                     "WHERE chave = :c", {{"c", chave}}).toString();
    }
    QStringList Arquivos() { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }
};

// List 3 receives the families of the ticked rows and list 4 their groups. The pairs (1,2) and
// (3,1) give "1,3" and, sorted, "1,2". The rows are ticked by hand because Marca tests a single
// column.
TEST_F(CargaInicial, ProdutosMarcadosVaoParaAsListas3E4) {
    auto& j = Abre(3, PaginaCargaInicial::Produtos);
    // family 1 group 2 and family 3 group 1
    for (size_t r = 0; r < j.qryProdutos.rowCount(); ++r) {
        const int f = j.qryProdutos.value(r, QStringLiteral("CODIGO_FAMILIA")).toInt();
        const int g = j.qryProdutos.value(r, QStringLiteral("CODIGO_GRUPO")).toInt();
        if ((f == 1 && g == 2) || (f == 3 && g == 1)) j.qryProdutos.setValue(r, QStringLiteral("SELECIONADO"), 1);
    }
    // Put on a row other than the first, so that the check at the end can tell a restored position
    // from a reset one.
    j.qryProdutos.setCurrentRow(2);
    // The answer has to be in place before the click, which asks its question during the call.
    ui.confirmAnswers = {true};
    const ResultadoCarga r = j.btnCargaProdutosClick();
    EXPECT_EQ(r.situacao, ResultadoCarga::Situacao::Gravada);
    EXPECT_EQ(r.registros, 2);
    EXPECT_EQ(ui.questions, std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgPerguntaCargaProdutos});
    EXPECT_EQ(Lista(3), QStringLiteral("1,3"));
    EXPECT_EQ(Lista(4), QStringLiteral("1,2"));
    EXPECT_TRUE(QFileInfo(r.caminho).fileName().startsWith(QStringLiteral("REMESSA_PRODUTO-"))) << r.caminho.toStdString();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{QStringLiteral("Arquivo gerado com sucesso!")});
    EXPECT_EQ(j.qryProdutos.currentRow(), 2);  // back on the row it stood on
    EXPECT_FALSE(j.estado.pnlProgressBarVisible);
}

// An empty selection is refused with an error message even after a yes, and no file is left
// behind. The progress panel must be hidden again on this path too.
TEST_F(CargaInicial, NadaMarcadoERecusado) {
    auto& j = Abre(3, PaginaCargaInicial::Produtos);
    ui.confirmAnswers = {true};
    EXPECT_EQ(j.btnCargaProdutosClick().situacao, ResultadoCarga::Situacao::Recusada);
    EXPECT_EQ(ui.messagesOf(MessageKind::Error),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgSemRegistroCarga});
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_FALSE(j.estado.pnlProgressBarVisible);

    // This destroys the window j refers to, so from here on the test goes through janela.
    Abre(3, PaginaCargaInicial::Veiculos);
    ui.confirmAnswers = {true};
    EXPECT_EQ(janela->btnCargaVeiculosClick().situacao, ResultadoCarga::Situacao::Recusada);
    // ui still holds the error of the first half, so only the latest one is compared.
    EXPECT_EQ(ui.messagesOf(MessageKind::Error).back(), TF_IntegracaoPedidosRoteirizacao::MsgSemVeiculoCarga);
    EXPECT_TRUE(Arquivos().isEmpty());
}

// A no gives the same Recusada as an empty selection but without a message. A vehicle is ticked,
// so the answer alone can be the cause.
TEST_F(CargaInicial, RespostaNaoNaoGravaNada) {
    auto& j = Abre(3, PaginaCargaInicial::Veiculos);
    Marca(j.qryVeiculos, QStringLiteral("CODIGO"), 1);
    ui.confirmAnswers = {false};
    EXPECT_EQ(j.btnCargaVeiculosClick().situacao, ResultadoCarga::Situacao::Recusada);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Arquivos().isEmpty());
}

// Vehicles need a single list, number 2, which receives their codes.
TEST_F(CargaInicial, VeiculosMarcadosNaLista2) {
    auto& j = Abre(3, PaginaCargaInicial::Veiculos);
    Marca(j.qryVeiculos, QStringLiteral("CODIGO"), 3);
    Marca(j.qryVeiculos, QStringLiteral("CODIGO"), 8);
    ui.confirmAnswers = {true};
    const ResultadoCarga r = j.btnCargaVeiculosClick();
    EXPECT_EQ(r.situacao, ResultadoCarga::Situacao::Gravada);
    EXPECT_EQ(Lista(2), QStringLiteral("3,8"));
    EXPECT_TRUE(QFileInfo(r.caminho).fileName().startsWith(QStringLiteral("REMESSA_VEICULO-")));
}

// ---- layout 4: the ticked vehicles go to Ravex through the trip-monitoring window ----

struct CasoVeiculosRavex {
    const char* nome;
    int status;             ///< scripted answer of the first vehicle sent (0: none)
    const char* corpo;
    ResultadoCarga::Situacao situacao;
    int veiculosComId;      ///< of vehicles 2 and 3, how many carry a Ravex id afterwards
};

// CargaInicial is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class VeiculosRavex : public CargaInicial, public ::testing::WithParamInterface<CasoVeiculosRavex> {
protected:
    // One fake server serves all the cases of the suite and is created on first use. What a case
    // leaves in it would reach the next, hence the resets in SetUp.
    static inline fakes::FakeRavex* ravex = nullptr;
    static void SetUpTestSuite() {
        if (!ravex) {
            ravex = new fakes::FakeRavex();
            ravex->inicia(0);
        }
    }
    void SetUp() override {
        CargaInicial::SetUp();
        // The integration is pointed at the fake's own port, and its stored token is cleared so
        // that the send has to log in. Together with the resets below, this makes the login and
        // request counts belong to this case alone.
        conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 3",
                     {{"url", QStringLiteral("http://127.0.0.1:%1").arg(ravex->porta())}});
        ravex->limpaScripts();
        ravex->expiraTokens();
        ravex->carregaDemo();
        ravex->zeraRegistro();
    }
    // Null as long as the vehicle has no Ravex id.
    QVariant IdRavex(int veiculo) {
        return Valor("SELECT id_integracao_ravex FROM zepra_fro.equipamento WHERE codigo_equipamento = :c",
                     {{"c", veiculo}});
    }
};

// A failure on the first vehicle must not stop the second: both requests go out, and in the
// failing cases exactly one vehicle ends up with an id. One failure is enough to make the whole
// result Falhou.
TEST_P(VeiculosRavex, EnviarMandaOsMarcadosAoRavex) {
    const CasoVeiculosRavex& c = GetParam();
    // Scripted before the click. With status 0 nothing is scripted and the fake gives its normal
    // answer to both vehicles.
    if (c.status) ravex->script("enviarVeiculo", {c.status, c.corpo, "application/json", 0, 1});
    auto& j = Abre(4, PaginaCargaInicial::Veiculos);
    EXPECT_EQ(j.estado.btnCargaVeiculosCaption, QStringLiteral("Enviar"));
    Marca(j.qryVeiculos, QStringLiteral("CODIGO"), 2);
    Marca(j.qryVeiculos, QStringLiteral("CODIGO"), 3);
    ui.confirmAnswers = {true};
    const ResultadoCarga r = j.btnCargaVeiculosClick();
    EXPECT_EQ(r.situacao, c.situacao);
    // registros counts the vehicles ticked, not the ones accepted, so it is 2 in the failing cases
    // as well.
    EXPECT_EQ(r.registros, 2);
    EXPECT_TRUE(Arquivos().isEmpty()) << "no file under layout 4";
    // both vehicles were tried, one login for the two
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").size(), 2u);
    EXPECT_EQ(ravex->logins(), 1);
    // Counts ids without saying which vehicle has one: 2 when both were accepted, 1 when the first
    // was turned down.
    EXPECT_EQ(static_cast<int>(!IdRavex(2).isNull()) + static_cast<int>(!IdRavex(3).isNull()), c.veiculosComId);
    bool vermelha = false;
    for (const auto& l : ui.logs) vermelha = vermelha || l.color == LogColor::Red;
    // A red log line must appear exactly when the load failed; a successful send must not leave
    // one either.
    EXPECT_EQ(vermelha, c.situacao == ResultadoCarga::Situacao::Falhou);
    // the list was read again: ticks cleared, the new ids shown
    for (size_t l = 0; l < j.qryVeiculos.rowCount(); ++l)
        EXPECT_EQ(j.qryVeiculos.value(l, QStringLiteral("SELECIONADO")).toInt(), 0);
}

// HTTP 200 alone is no success: a body with "success" false and a body that is not JSON must both
// count as failures, just like a 500.
INSTANTIATE_TEST_SUITE_P(
    Casos, VeiculosRavex,
    ::testing::Values(
        CasoVeiculosRavex{"todos_enviados", 0, "", ResultadoCarga::Situacao::Enviada, 2},
        CasoVeiculosRavex{"recusado_pelo_ravex", 200, R"({"success":false,"data":"placa duplicada"})",
                          ResultadoCarga::Situacao::Falhou, 1},
        CasoVeiculosRavex{"erro_do_servidor", 500, R"({"message":"erro interno"})",
                          ResultadoCarga::Situacao::Falhou, 1},
        CasoVeiculosRavex{"resposta_que_nao_e_json", 200, "<html>proxy</html>", ResultadoCarga::Situacao::Falhou, 1}),
    [](const auto& i) { return std::string(i.param.nome); });

// The selection is checked before anything is opened, so neither a log line nor a file appears,
// although the answer was yes.
TEST_F(CargaInicial, VeiculosDoRavexNadaMarcadoNaoChamaNada) {
    auto& j = Abre(4, PaginaCargaInicial::Veiculos);
    ui.confirmAnswers = {true};
    EXPECT_EQ(j.btnCargaVeiculosClick().situacao, ResultadoCarga::Situacao::Recusada);
    EXPECT_EQ(ui.messagesOf(MessageKind::Error),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgSemVeiculoCarga});
    EXPECT_TRUE(ui.logs.empty()) << "the trip-monitoring window was not opened";
}

// Every field of this layout ends with a semicolon, the last one included, so the line closes with
// ";\r\n". The file is opened without text mode, which keeps the CR in what readLine returns.
TEST_F(CargaInicial, ProdutosDoRoadnetNoArquivoComPontoEVirgula) {
    auto& j = Abre(5, PaginaCargaInicial::Produtos);
    Marca(j.qryProdutos, QStringLiteral("CODIGO_GRUPO"), 1);
    ui.confirmAnswers = {true};
    const ResultadoCarga r = j.btnCargaProdutosClick();
    ASSERT_EQ(r.situacao, ResultadoCarga::Situacao::Gravada);
    QFile f(r.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray primeira = f.readLine();
    EXPECT_TRUE(primeira.endsWith(";\r\n")) << primeira.toStdString();
}

TEST_F(CargaInicial, ClientesDoUltimoPeriodoBuscadoELista) {
    auto& j = Abre(3, PaginaCargaInicial::Clientes);
    // A start date far back, so that the search finds clients; the ASSERT_GT below keeps the later
    // comparisons from passing on an empty list.
    j.estado.cxDtInicialCargaDados = QDate(2000, 1, 1);
    ASSERT_TRUE(j.LocalizaClientesCarga());
    const size_t clientes = j.Q_CargaIinicialCliente.rowCount();
    ASSERT_GT(clientes, 0u);
    // dates changed without a search: the file has the clients of the period searched
    j.estado.cxDtInicialCargaDados = j.estado.cxDtFinalCargaDados;
    // This load asks no question. It writes the rows already in the dataset, one line per client
    // with no heading, and only afterwards searches again with the dates now on screen.
    const ResultadoCarga r = j.SpeedButton2Click();
    ASSERT_EQ(r.situacao, ResultadoCarga::Situacao::Gravada);
    QFile f(r.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(static_cast<size_t>(f.readAll().count("\r\n")), clientes);
    EXPECT_TRUE(ui.questions.empty());
    // then the list follows the new dates
    EXPECT_LT(j.Q_CargaIinicialCliente.rowCount(), clientes);
}

TEST_F(CargaInicial, OutraCargaDaEmpresaEmAndamentoRecusa) {
    db::Connection outra = test::connect();
    // The lock belongs to one operation of one company and is held here through a second
    // connection, as another user's session would hold it.
    TravaEmpresa ocupada(outra, OperacaoExclusiva::CargaInicial, 3);
    const auto espera = TravaEmpresa::EsperaPadrao;
    // The waiting time is static and shared by the whole test program. It is cut to 200 ms so that
    // the refusal comes quickly, and put back right after the click, before an ASSERT could leave
    // the test early.
    TravaEmpresa::EsperaPadrao = std::chrono::milliseconds(200);
    auto& j = Abre(3, PaginaCargaInicial::Produtos);
    // With a row ticked and a yes scripted, only the lock is left as a reason to refuse.
    Marca(j.qryProdutos, QStringLiteral("CODIGO_GRUPO"), 1);
    ui.confirmAnswers = {true};
    const ResultadoCarga r = j.btnCargaProdutosClick();
    TravaEmpresa::EsperaPadrao = espera;
    EXPECT_EQ(r.situacao, ResultadoCarga::Situacao::Recusada);
    const auto avisos = ui.messagesOf(MessageKind::Warning);
    // Checked with ASSERT because the next line reads element 0. Being busy is reported as a
    // warning, not as an error like an empty selection.
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("carga inicial da empresa 3 já está em andamento")))
        << avisos[0].toStdString();
    EXPECT_TRUE(Arquivos().isEmpty());
}

} // namespace
