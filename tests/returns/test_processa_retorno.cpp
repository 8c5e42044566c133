// "&Processar Retorno" of the routing window's core on the demo data: the question, the
// layout's branch, the file dialog, the import window shown only for inconsistencies, the
// return list reopened.
#include "demo_retornos.h"

#include "fakes/fake_ravex.h"
#include "returns/importacao_rotas.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace zepra;
using namespace zepra::retornos;
using routing::TF_IntegracaoPedidosRoteirizacao;
using test::RetornoDemo;

namespace {

// Drives the routing window's core without a screen: `ui` holds the scripted answers and records
// questions, messages, file dialogs and log lines, while the import window is replaced by a hook.
// A test calls Abre, scripts its answers, then clicks; answers set after the click would come too
// late.
class Despacho : public test::RetornoTest {
protected:
    // Null until Abre runs, so Retornos and direct uses of the window need Abre first.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<QString> janelasMostradas;  ///< caption and rows of every import window shown

    void SetUp() override {
        RetornoTest::SetUp();
        // The hook is static and captures this fixture, so it outlives the test unless TearDown
        // clears it. A hook left behind would call into a destroyed object.
        TImportacaoRotas::MostraJanelaPadrao = [this](TImportacaoRotas& j) {
            // Caption and row count are joined into one string, so a single comparison checks
            // both: four rows give "Importação Pathfind Inconsistências (4)".
            janelasMostradas.push_back(j.Caption + QStringLiteral(" (%1)").arg(j.qryInconsistencias.rowCount()));
        };
    }
    void TearDown() override {
        TImportacaoRotas::MostraJanelaPadrao = nullptr;
        // The window was built on `conn` and `ui`, so it goes before the base fixture tears down.
        janela.reset();
        RetornoTest::TearDown();
    }

    TF_IntegracaoPedidosRoteirizacao& Abre(int empresa) {
        // The company is set in the database session before the window exists, so whatever the
        // window reads while opening already belongs to that company. The company also picks the
        // layout branch a test exercises.
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        // Nothing raises the form events here, so they are called by hand, creation before
        // showing.
        janela->FormCreate();
        janela->FormShow();
        return *janela;
    }

    /// The returns listed by the window, by id.
    std::vector<long long> Retornos() const {
        std::vector<long long> out;
        for (size_t r = 0; r < janela->qryRetorno.rowCount(); ++r)
            out.push_back(janela->qryRetorno.value(r, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toLongLong());
        return out;
    }
};

TEST_F(Despacho, RespostaNaoNaoFazNada) {
    Abre(3);
    // A refused question must leave the question itself as the only trace: no dialog and no
    // message.
    ui.confirmAnswers = {false};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.questions, std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgConfirmaRetorno});
    EXPECT_EQ(ui.fileDialogs, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Despacho, Layout1TerminaEmSilencioSemTestarAEmpresa) {
    Abre(1);
    // The company is emptied on purpose. Under company 3 a missing company brings up a message, so
    // the silence expected here shows that this branch ends before that check.
    janela->estado.cmbEmpresa.reset();
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.fileDialogs, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Despacho, SemEmpresaPedeAEmpresa) {
    Abre(3);
    bool focada = false;
    janela->ganchos.FocaEmpresa = [&] { focada = true; };
    // Zero counts as no company chosen, even though the field does hold a value.
    janela->estado.cmbEmpresa = 0;
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgRetornoSemEmpresa});
    // The message alone is not enough: the focus hook must also have run, and no file dialog may
    // have opened.
    EXPECT_TRUE(focada);
    EXPECT_EQ(ui.fileDialogs, 0);
}

// ---- layout 4: the routes come from Ravex through the trip-monitoring window ----

struct CasoRavex {
    // Becomes the suffix of the test name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* nome;
    int status;            ///< scripted answer of obterRotas (0: the fake's own)
    const char* corpo;
    bool semRotas;         ///< the platform has no planned route
    int retornos;          ///< return records created
    const char* linha;     ///< a progress line that must be there
    // Colour of the expected line. It also decides whether red may appear at all: a case with
    // another colour fails on any red line.
    LogColor cor;
};

class DespachoRavex : public Despacho, public ::testing::WithParamInterface<CasoRavex> {
protected:
    // One server serves all the cases of the suite and stays up for the life of the process. The
    // null check in SetUpTestSuite keeps a repeated run from starting a second one.
    static inline fakes::FakeRavex* ravex = nullptr;
    static void SetUpTestSuite() {
        if (!ravex) {
            ravex = new fakes::FakeRavex();
            ravex->inicia(0);
        }
    }
    void SetUp() override {
        Despacho::SetUp();
        // The port is known only once the server runs, so the stored address is rewritten for each
        // case. The stored token is cleared here and the server's own are expired below, so no
        // login carries over from the previous case.
        conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 3",
                     {{"url", QStringLiteral("http://127.0.0.1:%1").arg(ravex->porta())}});
        ravex->limpaScripts();
        ravex->expiraTokens();
        // The demo routes are loaded again for each case because the case without routes replaces
        // them with an empty list.
        ravex->carregaDemo();
        // The request log is cleared last, so the count of obterRotas calls covers this case
        // alone.
        ravex->zeraRegistro();
    }
};

TEST_P(DespachoRavex, BuscaAsRotasPelaJanelaDeMonitoramento) {
    const CasoRavex& c = GetParam();
    // Scripts and route changes must follow SetUp, which wipes both, and precede the click that
    // consumes them.
    if (c.status) ravex->script("obterRotas", {c.status, c.corpo, "application/json", 0, 1});
    if (c.semRotas) ravex->defineRotas({});
    Abre(4);
    // The highest id before the click marks the border: records above it are taken as new.
    // COALESCE turns the NULL of an empty table into 0, so the later comparisons still work.
    const long long antes = Conta("SELECT COALESCE(MAX(id_retorno_roteirizador), 0) FROM zepra_ven.retorno_roteirizador");
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.fileDialogs, 0) << "no file under layout 4";
    EXPECT_TRUE(janelasMostradas.empty()) << "no import window";
    // Exactly one request is expected in every case, so a failed answer must not lead to a second
    // attempt.
    EXPECT_EQ(ravex->requisicoes("obterRotas").size(), 1u);
    bool achou = false, vermelha = false;
    for (const auto& l : ui.logs) {
        // Text and colour must match on the same line. Only the start is compared, because the
        // failure lines go on after the dash with details that the case does not fix.
        achou = achou || (l.text.startsWith(QString::fromUtf8(c.linha)) && l.color == c.cor);
        vermelha = vermelha || l.color == LogColor::Red;
    }
    EXPECT_TRUE(achou) << c.linha;
    // Works both ways: a failure must log red, and a success or an empty route list must log none.
    EXPECT_EQ(vermelha, c.cor == LogColor::Red);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador > :a"
                    " AND codigo_empresa = 4 AND nome_arquivo = 'Retorno Integração RAVEX'",
                    {{"a", antes}}),
              c.retornos);
    // each new return is listed: the lists were searched again
    const auto listados = Retornos();
    const auto novos = conn.query("SELECT id_retorno_roteirizador FROM zepra_ven.retorno_roteirizador"
                                  " WHERE id_retorno_roteirizador > :a", {{"a", antes}});
    // With no new return the loop has nothing to check, which is right for the cases that expect
    // zero.
    for (const auto& l : novos.rows)
        EXPECT_NE(std::find(listados.begin(), listados.end(), l[0].toLongLong()), listados.end());
}

// An empty route list is reported with the highlight colour, not as an error. An HTTP 200 whose
// body says success false is treated like the HTTP 500: same message start, red, and no return
// created.
INSTANTIATE_TEST_SUITE_P(
    Casos, DespachoRavex,
    ::testing::Values(
        CasoRavex{"rotas_planejadas", 0, "", false, 2, "Roteirização id: 7002 concluída...", LogColor::Green},
        CasoRavex{"sem_rotas", 0, "", true, 0, "Nenhuma Roteirização Disponível...", LogColor::Highlight},
        CasoRavex{"erro_do_servidor", 500, R"({"message":"erro"})", false, 0,
                  "Atenção! Falha na Atualização de Rotas - ", LogColor::Red},
        CasoRavex{"sucesso_falso", 200, R"({"success":false,"data":"sem permissão"})", false, 0,
                  "Atenção! Falha na Atualização de Rotas - ", LogColor::Red}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Despacho, RavexPoeOsPedidosNaOrdemDeCarregamento) {
    // This test is outside the parameterised suite, so it starts its own server, whose address
    // must be stored before the window opens.
    fakes::FakeRavex ravex;
    ravex.inicia(0);
    ravex.carregaDemo();
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 3",
                 {{"url", QStringLiteral("http://127.0.0.1:%1").arg(ravex.porta())}});
    Abre(4);
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    // route 7002: its manifest holds its orders in the platform's loading order; an order
    // without one keeps the previous order's
    const auto r = conn.query(
        "SELECT p.sequencial_pedido, rp.ordem_carregamento, ro.codigo_veiculo, ro.km_final"
        "  FROM zepra_ven.romaneio ro JOIN zepra_ven.pedido p ON p.sequencial_romaneio = ro.sequencial_romaneio"
        "  JOIN zepra_ven.retorno_roteirizador_pedido rp ON rp.id_retorno_roteirizador = ro.id_retorno_roteirizador"
        "   AND rp.sequencial_pedido = p.sequencial_pedido"
        " WHERE ro.id_integracao_ravex = '7002'"
        " ORDER BY rp.ordem_carregamento, rp.id_retorno_roteirizador_pedido");
    // Each entry is order number and loading position. Orders 40005 and 40007 share position 2, so
    // the query's second sort key, the row id, is what keeps this list in a fixed order.
    std::vector<std::string> pedidos;
    for (const auto& l : r.rows)
        pedidos.push_back(l[0].toString().toStdString() + ":" + l[1].toString().toStdString());
    EXPECT_EQ(pedidos, (std::vector<std::string>{"40004:1", "40005:2", "40007:2"}));
    // Stops the test here if the query found nothing, since the next lines index the first row.
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0][2].toInt(), 1) << "the vehicle of plate ABC1D23";
    EXPECT_DOUBLE_EQ(r.rows[0][3].toDouble(), 130.4);
    // Routes 7001 and 7002 together give five order rows, of which the list above accounts for
    // three.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM zepra_ven.retorno_roteirizador_pedido rp"
                    "  JOIN zepra_ven.romaneio ro ON ro.id_retorno_roteirizador = rp.id_retorno_roteirizador"
                    " WHERE ro.id_integracao_ravex IN ('7001', '7002')"),
              5);
}

TEST_F(Despacho, ArquivoCanceladoNaoImporta) {
    Abre(3);
    // Taken after the window opened, so changes made by opening it do not count as changes made by
    // the cancelled import.
    const std::string antes = Estado();
    // The question is answered but no file answer is scripted, which stands for a cancelled file
    // dialog.
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.fileDialogs, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Estado(), antes);
}

TEST_F(Despacho, PathfindImportadoReabreOsRetornosSemMostrarAJanela) {
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_empresa3.txt")};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    // The hook records each import window shown, so an empty list means that a clean import raised
    // none.
    EXPECT_TRUE(janelasMostradas.empty());
    const long long novo = Valor("SELECT max(id_retorno_roteirizador) FROM zepra_ven.retorno_roteirizador").toLongLong();
    const auto lista = Retornos();
    EXPECT_NE(std::find(lista.begin(), lista.end(), novo), lista.end());
    // the company's toll expense type went to the import
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa l JOIN zepra_ven.pedido p "
                    "ON p.sequencial_romaneio = l.sequencial_romaneio WHERE p.sequencial_pedido = 30014"),
              1);
}

TEST_F(Despacho, InconsistenciasMostramAJanela) {
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_inconsistente.txt")};
    janela->B_ProcessarRetornoClick();
    // Checks three things at once: one window only, the Pathfind caption, and four inconsistency
    // rows.
    EXPECT_EQ(janelasMostradas, std::vector<QString>{QStringLiteral("Importação Pathfind Inconsistências (4)")});
}

TEST_F(Despacho, TipoDeDespesaNuloNaoLancaPedagio) {
    // Changed before the window opens, so the null is in place whenever the parameters are read.
    conn.execute("UPDATE zepra_ven.parametros SET id_tipo_despesa_pedagio = NULL WHERE codigo_empresa = 3");
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_empresa3.txt")};
    janela->B_ProcessarRetornoClick();
    // The import must have succeeded before the zero below means anything: a failed import would
    // leave no expense either. With the type set, the same file gives one expense for this order's
    // manifest.
    ASSERT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa l JOIN zepra_ven.pedido p "
                    "ON p.sequencial_romaneio = l.sequencial_romaneio WHERE p.sequencial_pedido = 30014"),
              0);
}

struct CasoMonitoramento {
    const char* nome;
    int utiliza;
    const char* layoutIntegracao;
    // True when the file should be read in the monitoring layout; false when it is read as
    // standard and fails.
    bool leMonitoramento;
};

// Adds nothing to the fixture but the case parameter.
class DespachoMonitoramento : public Despacho, public ::testing::WithParamInterface<CasoMonitoramento> {};

TEST_P(DespachoMonitoramento, EscolheOLayoutDoArquivo) {
    // The parameters are written before Abre so that the window opens on the values of the case.
    conn.execute("UPDATE zepra_ven.parametros SET utiliza_monitoramento_viagem = :u, layout_integracao = :l "
                 "WHERE codigo_empresa = 3",
                 {{"u", GetParam().utiliza}, {"l", QString::fromLatin1(GetParam().layoutIntegracao)}});
    Abre(3);
    // a monitoring-layout line: read as standard, its order number (44-58) is blank
    const QString cab = QStringLiteral("HEADER ABC1D23          01") + QString(49, u' ') +
                        QStringLiteral("   10.00   0.00");
    // Fixed-width fields of 9, 25, 8, 4, 15, 9 and 15 characters, 85 in all. Order 30001 is
    // right-justified in the last 15, so changing one width shifts every field after it.
    const QString pedido = QStringLiteral("RC0000001") + QStringLiteral("ROTA-1").leftJustified(25) +
                           QStringLiteral("ABC1D23 ") + QStringLiteral(" 001") + QStringLiteral("1001").rightJustified(15) +
                           QString(9, u' ') + QStringLiteral("30001").rightJustified(15);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {Arquivo(QStringLiteral("mon.txt"), (cab + "\r\n" + pedido + "\r\n").toLatin1())};
    janela->B_ProcessarRetornoClick();
    if (GetParam().leMonitoramento) {
        EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
        // The route was padded to 25 characters in the file but is stored without the padding.
        EXPECT_EQ(Valor("SELECT rota_monitoramento_id FROM zepra_ven.pedido WHERE sequencial_pedido = 30001").toString(),
                  QStringLiteral("ROTA-1"));
    } else {
        const auto erros = ui.messagesOf(MessageKind::Error);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_TRUE(erros[0].startsWith(MsgFalhaImportacao + QStringLiteral("Linha 2"))) << erros[0].toStdString();
    }
}

// Both conditions are needed: monitoring switched on and layout "P". Each of the other two cases
// breaks just one of them.
INSTANTIATE_TEST_SUITE_P(Casos, DespachoMonitoramento,
                         ::testing::Values(CasoMonitoramento{"pathfind_monitorado", 1, "P", true},
                                           CasoMonitoramento{"outro_monitoramento", 1, "T", false},
                                           CasoMonitoramento{"sem_monitoramento", 0, "P", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Despacho, RoadnetImporta) {
    Abre(5);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_roadnet_empresa5.txt")};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    // All four orders must end up linked to a manifest; a partly applied file would give a lower
    // count.
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (50013, 50014, 50001, 50002) "
                    "AND sequencial_romaneio IS NOT NULL"),
              4);
}

} // namespace
