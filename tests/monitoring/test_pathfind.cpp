// Manifest operations on Pathfind against the fake Pathfind, on the demo's manifest 33 of
// company 3 (its order 30026 carries the route ROTA-DEMO-0033 and the point POI-30026):
// Envia, Resolve and Cancela walk the monitoring status, the checks before an operation
// refuse without a call, and a failed step leaves the status where the last good one put it
// so that the next run resumes from there.
#include "fixture_monitoramento.h"

#include "fakes/fake_pathfind.h"
#include "monitoring/campos_json.h"
#include "support/cli_teste.h"

#include <nlohmann/json.hpp>

#include <set>

namespace zepra::test {
namespace {

using fakes::FakePathfind;
using monitoring::TF_IntegracaoMonitoramentoViagens;

// The window under test, the database and the fake platform meet in this fixture. The fake keeps
// its own idea of which routes were released, apart from the status column of the manifest, so a
// test that sets one without the other gets a platform that disagrees with the database.
class Pathfind : public MonitoramentoTest {
protected:
    // One fake serves this suite and those of the derived classes. It is created on first use and
    // not deleted here, so scripts and recorded requests would pass from one test to the next
    // without the reset in SetUp.
    static inline FakePathfind* pathfind = nullptr;

    // GoogleTest calls this once per suite, and the derived suites inherit it, so the null check
    // keeps the later ones from starting a second fake. It hides the base's function of the same
    // name, which therefore has to be called by hand.
    static void SetUpTestSuite() {
        MonitoramentoTest::SetUpTestSuite();
        if (!pathfind) {
            pathfind = new FakePathfind();
            pathfind->inicia(0);
        }
    }

    // The order matters: Prepara writes through the base's connection and needs the port of the
    // running fake. The reset gives the test an empty request list, which the tests compare whole
    // or count from zero.
    void SetUp() override {
        MonitoramentoTest::SetUp();
        Prepara(conn);
        pathfind->reinicia();
    }

    /// Company 1's monitoring layout on Pathfind and its API at the fake, no token kept.
    static void Prepara(const db::Connection& c) {
        // The port is known only once the fake runs, so the address is written at run time.
        // Clearing the token makes the first operation log in, which is why the expected request
        // lists begin with Authenticate.
        c.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 1",
                  {{"url", QStringLiteral("http://127.0.0.1:%1").arg(pathfind->porta())}});
        // The row changed is company 1's, although the windows open for company 3: this one
        // parameter is enough to send company 3's manifest to Pathfind. CliPathfind has to put the
        // value back by hand.
        c.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'P' WHERE codigo_empresa = 1");
    }

    // A new window stands for a new run by the user: what it knows of earlier runs comes from the
    // database, not from fields left by another window. The fields are filled before FormShow, so
    // that the window opens with its company and manifest known.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Romaneio(double romaneio = 33, int empresa = 3) {
        auto j = std::make_unique<TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = empresa;
        j->vSequencialRomaneio = romaneio;
        // The limit has to stay under the 5000 ms delay of the CarregamentoLento case: at 3000 ms
        // the window gives up before the fake answers. A limit above 5000 would turn that case
        // into a success.
        j->TempoLimiteMs = 3000;
        j->FormShow();
        return j;
    }

    // A null status counts as 0, so a manifest that was not sent yet and one that was cancelled
    // read the same. The steps seen in these tests are 1 for loading confirmed, 2 for release
    // requested and 3 for released.
    int Status(int romaneio = 33) {
        return Valor("SELECT COALESCE(status_monitoramento, 0) FROM zepra_ven.romaneio WHERE sequencial_romaneio = :r",
                     {{"r", romaneio}})
            .toInt();
    }

    // This writes straight to manifest 33 without a call, so the fake learns nothing of it. A test
    // can start at a later step this way, but the platform will not know the route.
    void DefineStatus(int status) {
        conn.execute("UPDATE zepra_ven.romaneio SET status_monitoramento = :s WHERE sequencial_romaneio = 33",
                     {{"s", status}});
    }

    // A line matches when it contains the text anywhere, and an empty list gives false. Callers
    // pass the result of Linhas for one colour, so a check covers the colour and the wording
    // together: the right text in another colour fails.
    static bool Tem(const std::vector<QString>& linhas, const QString& texto) {
        for (const auto& l : linhas)
            if (l.contains(texto)) return true;
        return false;
    }
};

// One window takes the manifest through the whole cycle: Envia goes from 0 through 1 to 2 in a
// single click, Resolve finds the release done and sets 3, and Cancela reverts it and returns to
// 0, from where the manifest could be sent again.
TEST_F(Pathfind, EnviaResolveECancelaAndamOStatusEVoltamAZero) {
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(pathfind->recursos(),
              (std::vector<std::string>{"Authenticate", "confirmarCarregamento", "liberarViagem"}));
    const auto req = pathfind->requisicoes();
    // The assertion stops the test on a wrong count, because the lines below index the second and
    // third requests directly.
    ASSERT_EQ(req.size(), 3u);
    // The body is compared as text, so key order and the lack of spaces count. The route comes
    // from the order's monitoring id and the point from its poi; both sit in lists even for a
    // single order.
    EXPECT_EQ(req[1].corpo, R"([{"idRoute":"ROTA-DEMO-0033","pois":["POI-30026"]}])");
    EXPECT_EQ(req[2].caminho, "/api/v1/routes/ROTA-DEMO-0033/release");
    EXPECT_EQ(req[2].corpo, "{}");
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Highlight), QStringLiteral("Liberação de Viagem enviada")));

    j->btnCorrigeClick();
    EXPECT_EQ(Status(), 3) << Painel(*j);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Green), QStringLiteral("Processo de Liberação de Viagem Concluído")));

    // The answer has to be in place before the click, since the question is asked and answered
    // inside it.
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_EQ(Status(), 0) << Painel(*j);
    EXPECT_EQ(ui.questions.back(), QStringLiteral("Atenção! Confirma o cancelamento?!"));
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Green), QStringLiteral("Liberação de Viagem Cancelada")));
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(pathfind->logins(), 1) << "the token is reused by the window's later operations";

    // one row per call, the login's password masked, the manifest as the key
    const auto logs = Logs();
    std::vector<std::string> recursos, situacoes;
    for (const auto& l : logs) {
        recursos.push_back(l.recurso);
        situacoes.push_back(l.situacao);
        // The loop covers the rows of the other calls too, so a login body that reached a later
        // row unmasked would also be caught.
        EXPECT_EQ(l.envio.find("\"uuid\":\"demo\""), std::string::npos) << l.envio;
    }
    // The logged names are not those the fake records. The release sent by Envia is logged as
    // CONSULTARLIBERACAOVIAGEM and the query made by Resolve as CONSULTALIBERACAOVIAGEM, one
    // letter apart. The five rows are login, loading, release, query and reversal, in the order of
    // the calls.
    EXPECT_EQ(recursos, (std::vector<std::string>{"AUTHENTICATE", "CONFIRMARCARREGAMENTO", "CONSULTARLIBERACAOVIAGEM",
                                                  "CONSULTALIBERACAOVIAGEM", "REVERTERLIBERACAOVIAGEM"}));
    for (const auto& s : situacoes) EXPECT_EQ(s, "Integração Concluida");
    EXPECT_EQ(logs[1].identificador, "Confirmação de Careregamento Concluído INCLUSÃO");
    EXPECT_EQ(logs[1].chave, "33");
    // The release's row keeps the address instead of the body, which was just {}. The port differs
    // from run to run, so the expected text is built from the fake's own.
    EXPECT_EQ(logs[2].envio, "http://127.0.0.1:" + std::to_string(pathfind->porta()) +
                                 "/api/v1/routes/ROTA-DEMO-0033/release");
}

// A 200 does not by itself mean the release was taken: here the body's status decides against it.
// The loading was confirmed before that, so the status stops at 1 and a later run does not repeat
// the first step.
TEST_F(Pathfind, LiberacaoRespondidaCom200EhFalhaEOResolveRetoma) {
    // The scripted answer serves a single call. The second window's release further down succeeds
    // without a new script, and the test depends on that.
    pathfind->script("liberarViagem", {200, R"({"status":"REQUESTED"})"});
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_EQ(Status(), 1) << "the loading stays confirmed, the release is not";
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("Atenção! Falha na Liberação da Viagem - {\"status\":\"REQUESTED\"}")))
        << Painel(*j);
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().recurso, "CONSULTARLIBERACAOVIAGEM");
    EXPECT_EQ(logs.back().identificador, "Liberação de Viagem Pendente INCLUSÃO");
    EXPECT_EQ(logs.back().situacao, "Integração Pendente (Falha)");
    EXPECT_EQ(logs.back().resolve, 1);
    // Calling rfind with position 0 looks for the prefix at the start alone, so the comparison
    // with 0 means "starts with". The row of a failed release carries this prefix before the
    // address, while the row of a good one holds the bare address.
    EXPECT_EQ(logs.back().envio.rfind("Apenas url: http://127.0.0.1:", 0), 0u) << logs.back().envio;

    // Resolve at 1 asks the release again (resource liberarViagem) and reaches 2
    auto k = Romaneio();
    k->btnCorrigeClick();
    EXPECT_EQ(Status(), 2) << Painel(*k);
    EXPECT_EQ(pathfind->recursos().back(), "liberarViagem");
    // The same release call is logged under another name when Resolve makes it: LIBERARVIAGEM
    // here, CONSULTARLIBERACAOVIAGEM from Envia. Code that searches the log for releases has to
    // look for both.
    EXPECT_EQ(Logs().back().recurso, "LIBERARVIAGEM");
}

TEST_F(Pathfind, ConsultaPendenteDeixaEm2EAvisa) {
    // One pending answer is enough to show both outcomes: the first Resolve uses it up and stays
    // at 2, and the second gets the finished release and moves to 3.
    pathfind->defineConsultasPendentes(1);
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    j->btnCorrigeClick();
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Highlight), QStringLiteral("Processo de Liberação Viagem pendente no Pathfind")));
    // A pending release is a normal outcome, told in the highlight colour. Counting it as an error
    // would make a run look failed when the user just has to ask again later.
    EXPECT_FALSE(j->HouveErro());
    j->btnCorrigeClick();
    EXPECT_EQ(Status(), 3);
}

TEST_F(Pathfind, CancelaRespondidoComNaoNaoFazNada) {
    // Status 3 gets past the check that refuses a trip not yet released, so what stops the
    // cancellation is the answer No and nothing before it.
    DefineStatus(3);
    auto j = Romaneio();
    ui.confirmAnswers = {false};
    j->btnCancelaClick();
    EXPECT_EQ(Status(), 3);
    // Not even the login went out, so the question comes before any contact with the platform.
    EXPECT_TRUE(pathfind->requisicoes().empty());
    EXPECT_TRUE(Logs().empty());
    EXPECT_TRUE(j->memoRetorno().empty());
}

TEST_F(Pathfind, ReversaoRecusadaMostraELogaSemMudarOStatus) {
    DefineStatus(3);  // released here, but the platform never heard of the route
    auto j = Romaneio();
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_EQ(Status(), 3);
    // The reversal's red line carries the HTTP status and the answer's body, here a 409 from a
    // fake that holds no released route. The test stops at the opening brace, so the body's
    // wording is free to change.
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("statuscode: 409 error: {")));
    ASSERT_FALSE(Logs().empty());
    EXPECT_EQ(Logs().back().recurso, "REVERTERLIBERACAOVIAGEM");
    // A 4xx answer is filed as the client's failure and a 5xx as the server's, as the case table
    // below shows. Failures without such a code, such as a timeout or a refused 200, are filed as
    // plain Falha.
    EXPECT_EQ(Logs().back().situacao, "Integração Pendente (Cliente)");
}

// The cases fill this struct by position, so a new field belongs at the end or every case has to
// change. The resource is written as the fake spells it, not in the capitals of the log.
struct CasoFalhaPathfind {
    const char* nome;
    const char* recurso;
    // By position this is the HTTP status, the body and, where given, a delay in milliseconds
    // before the answer.
    FakePathfind::Resposta resposta;
    int statusFinal;
    const char* linha;
    const char* situacao;
};

class FalhaPathfind : public Pathfind, public ::testing::WithParamInterface<CasoFalhaPathfind> {};

// The test has three parts: a run that fails at the scripted step, a check that a loading with a
// lost answer is not sent again unasked, and a new run that must reach 2 from whichever status the
// failure left.
TEST_P(FalhaPathfind, StatusFicaNoUltimoPassoBomEONovoEnviaRetoma) {
    const auto& c = GetParam();
    pathfind->script(c.recurso, c.resposta);
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_EQ(Status(), c.statusFinal);
    EXPECT_TRUE(j->HouveErro());
    // The case texts are UTF-8 with accents, so they are converted explicitly before the
    // comparison. A part of the line is enough, because the timeout case gives only its beginning.
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QString::fromUtf8(c.linha))) << Painel(*j);
    ASSERT_FALSE(Logs().empty());
    EXPECT_EQ(Logs().back().situacao, c.situacao);

    // a loading whose answer was lost is not confirmed again blindly: Envia stops on it until
    // the user, having checked that Pathfind does not hold it, says to send it again
    std::set<long long> reenviar;
    // Cases that leave no stopped call skip this block, and the set of calls to send again stays
    // empty for them.
    if (const auto perdida = j->ChamadaParada()) {
        // The count is taken before the second window clicks Envia, so an equal count afterwards
        // proves that the stopped window sent nothing, not even a login.
        const size_t antes = pathfind->requisicoes().size();
        auto parado = Romaneio();
        parado->btn_EnviaClick();
        EXPECT_EQ(pathfind->requisicoes().size(), antes) << Painel(*parado);
        EXPECT_EQ(Status(), c.statusFinal);
        // The id of the stopped call is the user's permission to repeat that one call. It is
        // handed to the next window before its click; without it Envia would stop again as the
        // window above did.
        reenviar.insert(perdida->id);
    }

    // the next run goes on from where this one stopped
    auto k = Romaneio();
    k->vReenviarChamadas = reenviar;
    // The operation follows the status, since Resolve refuses a manifest at 0 and sends the user
    // to Envia. After Liberacao401 the status is 1, so Resolve asks for the release alone; the
    // other cases are at 0 and run Envia from the start. Both ways end at 2.
    if (Status() == 0)
        k->btn_EnviaClick();
    else
        k->btnCorrigeClick();
    EXPECT_EQ(Status(), 2) << Painel(*k);
}

// A failure at the login or the loading leaves 0 and a failure at the release leaves 1.
// LoginSemToken shows that a 200 login without a token is an error too. The last argument names
// the tests, so nome has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaPathfind,
    ::testing::Values(
        CasoFalhaPathfind{"Carregamento500", "confirmarCarregamento", {500, "erro interno"}, 0,
                          "Atenção! Falha na Confirmação do Carregamento de Pedidos - erro interno, verique no console de integração",
                          "Integração Pendente (Servidor)"},
        CasoFalhaPathfind{"CarregamentoLento", "confirmarCarregamento", {200, "{}", 5000}, 0,
                          "Atenção! Falha na Confirmação do Carregamento de Pedidos - ", "Integração Pendente (Falha)"},
        CasoFalhaPathfind{"Liberacao401", "liberarViagem", {401, R"({"message":"expirado"})"}, 1,
                          "Atenção! Falha na Liberação da Viagem - {\"message\":\"expirado\"}",
                          "Integração Pendente (Cliente)"},
        CasoFalhaPathfind{"LoginSemToken", "Authenticate", {200, R"({"expiresIn":7200})"}, 0,
                          "Erro ao executar {\"expiresIn\":7200}", "Integração Pendente (Falha)"}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoChecagem {
    const char* nome;
    const char* operacao;  ///< Envia, Resolve, Cancela
    int status;
    // The pointer must not be null, because the test reads its first character to tell whether
    // there is something to run. Use an empty string for a case without set-up.
    const char* sql;       ///< set-up (empty: none)
    double romaneio;
    const char* linha;
};

class ChecagemPathfind : public Pathfind, public ::testing::WithParamInterface<CasoChecagem> {};

// Whichever button is pressed, a refusal has to come before the login, leave the status alone and
// say why in the first red line. The changes made by the set-up statements are not undone here;
// they count on the fixture's surrounding transaction.
TEST_P(ChecagemPathfind, RecusaSemChamarNada) {
    const auto& c = GetParam();
    DefineStatus(c.status);
    if (*c.sql) conn.execute(c.sql);
    auto j = Romaneio(c.romaneio);
    // The Yes is ready so that a Cancela that slipped past its check would go on to call the
    // platform and fail the test, instead of stopping at the question.
    ui.confirmAnswers = {true};
    const std::string op = c.operacao;
    // Any name other than Envia or Resolve ends up as Cancela, so a misspelt operation in a case
    // would press that button without a warning.
    if (op == "Envia") j->btn_EnviaClick();
    else if (op == "Resolve") j->btnCorrigeClick();
    else j->btnCancelaClick();
    EXPECT_TRUE(pathfind->requisicoes().empty()) << "no login, no call";
    // This reads manifest 33 even in the RomaneioInexistente case, where the window was opened on
    // 999.
    EXPECT_EQ(Status(), c.status);
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_EQ(vermelhas.front(), QString::fromUtf8(c.linha)) << Painel(*j);
}

// The texts are compared whole, so spaces inside and at the end count. The status cases cover the
// wrong button for a step: Cancela at 1, Resolve at 0, Envia at 2 or 3. The others start at 0,
// where Envia would otherwise go ahead.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChecagemPathfind,
    ::testing::Values(
        CasoChecagem{"CancelaNaoLiberada", "Cancela", 1, "", 33, "Atenção viagem não liberada!"},
        CasoChecagem{"ResolveNaoEnviada", "Resolve", 0, "", 33, "Atenção, viagem não enviada, utilize o botão Envia"},
        CasoChecagem{"EnviaLiberada", "Envia", 3, "", 33, "Viagem Liberada"},
        CasoChecagem{"EnviaEmLiberacao", "Envia", 2, "", 33, "Viagem em Liberação, utilize a opção Resolve"},
        CasoChecagem{"PedidoSemRota", "Envia", 0,
                     "UPDATE zepra_ven.pedido SET rota_monitoramento_id = NULL WHERE sequencial_pedido = 30026", 33,
                     "Atenção, pedido 30026 não possui id de monitoramento informado "},
        CasoChecagem{"NenhumPoi", "Envia", 0,
                     "UPDATE zepra_ven.pedido SET rota_monitoramento_poi = NULL WHERE sequencial_pedido = 30026", 33,
                     "Atenção, pedido  não possui poi de monitoramento informado "},
        CasoChecagem{"SemApi", "Envia", 0, "UPDATE zepra_ven.parametros SET id_api_carga_pathfind = NULL", 33,
                     "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
                     "Parâmetros Comerciais, aba Sistema Monitoramento"},
        CasoChecagem{"RomaneioInexistente", "Envia", 0, "", 999,
                     "Atenção, romaneio 999 não encontrado na empresa 3. Verifique o número do romaneio."},
        CasoChecagem{"RomaneioCancelado", "Envia", 0,
                     "UPDATE zepra_ven.romaneio SET situacao = 'C' WHERE sequencial_romaneio = 33", 33,
                     "Atenção, romaneio 33 cancelado: nada é enviado ao sistema de monitoramento."}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the command line ----------------------------------------------------------------------------

using test::SaidaCli;

using test::RodaCli;

// The command opens its own connection: what it needs is committed and put back at the end.
class CliPathfind : public Pathfind {
protected:
    // The flag is cleared before the base's SetUp so that it already applies when that runs. With
    // a transaction held open by the fixture, the command's connection would see neither the
    // fake's address nor the layout.
    void SetUp() override {
        transacaoExterna = false;
        Pathfind::SetUp();
        DefineStatus(0);
    }
    // Nothing is rolled back for these tests, so status and layout are restored by hand. This
    // comes before the base's TearDown, while the connection is still there to use.
    void TearDown() override {
        DefineStatus(0);
        conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'X' WHERE codigo_empresa = 1");
        Pathfind::TearDown();
    }
};

// Four commands, each a run of its own, share nothing but the database. The exit code is 0 for
// success and 1 for an operation refused or not confirmed, and the window's lines arrive on the
// error stream. Without --sim the cancellation counts as not confirmed and the status stays at 3.
TEST_F(CliPathfind, EnviaResolveCancelaPelaLinhaDeComando) {
    const SaidaCli envia = RodaCli({"--empresa", "3", "monitoramento", "envia", "--romaneio", "33"});
    EXPECT_EQ(envia.codigo, 0) << envia.err;
    EXPECT_NE(envia.err.find("Carregamento de Pedidos confirmado"), std::string::npos) << envia.err;
    EXPECT_EQ(Status(), 2);
    const SaidaCli resolve = RodaCli({"--empresa", "3", "monitoramento", "resolve", "--romaneio", "33"});
    EXPECT_EQ(resolve.codigo, 0) << resolve.err;
    EXPECT_EQ(Status(), 3);
    const SaidaCli semSim = RodaCli({"--empresa", "3", "monitoramento", "cancela", "--romaneio", "33"});
    EXPECT_EQ(semSim.codigo, 1);
    EXPECT_NE(semSim.err.find("não confirmado"), std::string::npos) << semSim.err;
    EXPECT_EQ(Status(), 3);
    const SaidaCli cancela = RodaCli({"--empresa", "3", "--sim", "monitoramento", "cancela", "--romaneio", "33"});
    EXPECT_EQ(cancela.codigo, 0) << cancela.err;
    EXPECT_EQ(Status(), 0);
    // a check that fails is a red line and exit 1
    const SaidaCli denovo = RodaCli({"--empresa", "3", "monitoramento", "resolve", "--romaneio", "33"});
    EXPECT_EQ(denovo.codigo, 1);
    EXPECT_NE(denovo.err.find("Atenção, viagem não enviada, utilize o botão Envia"), std::string::npos) << denovo.err;
}

// Exit code 2 is kept for a command that is badly written, apart from the 1 of an operation that
// failed. The cases are a missing operation, a missing manifest, an unknown operation, a manifest
// that is not a number, and cancela-rota given a manifest where it needs --retorno.
TEST_F(CliPathfind, UsoErrado) {
    EXPECT_EQ(RodaCli({"--empresa", "3", "monitoramento"}).codigo, 2);
    EXPECT_EQ(RodaCli({"--empresa", "3", "monitoramento", "envia"}).codigo, 2);
    EXPECT_EQ(RodaCli({"--empresa", "3", "monitoramento", "reenvia", "--romaneio", "33"}).codigo, 2);
    EXPECT_EQ(RodaCli({"--empresa", "3", "monitoramento", "envia", "--romaneio", "x"}).codigo, 2);
    EXPECT_EQ(RodaCli({"--empresa", "3", "monitoramento", "cancela-rota", "--romaneio", "33"}).codigo, 2);
    // Help works without a company, ends with 0 and goes to the standard output, unlike the
    // messages of an operation.
    const SaidaCli ajuda = RodaCli({"monitoramento", "--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_NE(ajuda.out.find("cancela-rota --retorno N"), std::string::npos) << ajuda.out;
    EXPECT_TRUE(pathfind->requisicoes().empty());
}


// ---- route cancellation on Ravex (company 4's return 5 of the demo) -------------------------------

class CancelaRota : public MonitoramentoTest {
protected:
    // The return's number is set before the click that reads it. The window is handed back so that
    // the test can inspect its lines after the cancellation has run.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Cancela(double retorno, int empresa = 4) {
        auto j = Janela(empresa);
        j->vidRetornoRoteirizador = retorno;
        j->btnCancelaRotaClick();
        return j;
    }
};

// Two calls make one cancellation, first the route and then its orders, and the user sees a single
// green line for both.
TEST_F(CancelaRota, RotaEPedidosCanceladosELogados) {
    auto j = Cancela(5);
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Authenticate", "cancelarRota", "cancelarPedido"}));
    const auto req = ravex->requisicoes();
    ASSERT_EQ(req.size(), 3u);
    EXPECT_EQ(req[1].metodo, "PUT");
    EXPECT_EQ(req[1].caminho, "/api/v1/roteiros/5/cancelar");
    EXPECT_EQ(req[1].corpo, "{}");
    EXPECT_EQ(req[2].caminho, "/api/v1/roteiros/5/pedidos/cancelar");
    EXPECT_EQ(Linhas(*j, LogColor::Green), (std::vector<QString>{QStringLiteral("Roteirização Cancelada com sucesso...")}));
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 3u);
    // The rows stand in the opposite order to the calls: the route is called first but logged
    // last, once its orders are cancelled too. A CANCELARROTA row marked as concluded thus means
    // that both calls went through.
    EXPECT_EQ(logs[1].recurso, "CANCELARPEDIDO");
    EXPECT_EQ(logs[1].identificador, "Pedidos do roteiro 5 cancelados INCLUSÃO");
    EXPECT_EQ(logs[2].recurso, "CANCELARROTA");
    EXPECT_EQ(logs[2].identificador, "Roteiro 5 cancelado INCLUSÃO");
    EXPECT_EQ(logs[2].chave, "5");
    EXPECT_EQ(logs[2].situacao, "Integração Concluida");
}

struct CasoFalhaCancelaRota {
    const char* nome;
    const char* recurso;
    fakes::FakeRavex::Resposta resposta;
    // The full list of calls expected, login included, shows where the window stopped: a refused
    // route must not be followed by the call for its orders.
    std::vector<std::string> chamadas;
    const char* linha;
    const char* situacao;
};

class FalhaCancelaRota : public CancelaRota, public ::testing::WithParamInterface<CasoFalhaCancelaRota> {};

// Either call can fail, and the user gets the same kind of red line and the same pending
// identifier for both. The difference lies in the calls made and in the situation logged.
TEST_P(FalhaCancelaRota, LinhaVermelhaELogPendente) {
    const auto& c = GetParam();
    ravex->script(c.recurso, c.resposta);
    auto j = Cancela(5);
    EXPECT_TRUE(j->HouveErro());
    EXPECT_EQ(Chamadas(), c.chamadas);
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_EQ(vermelhas.front(), QString::fromUtf8(c.linha));
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().identificador, "Cancelamento da Roteirização Pendente INCLUSÃO");
    EXPECT_EQ(logs.back().situacao, c.situacao);
    // In the PedidosRecusados case the platform did accept the route's cancellation before it
    // refused the orders. Even then no concluded row may appear, or the half-done cancellation
    // would look finished.
    for (const auto& l : logs)
        EXPECT_FALSE(l.recurso == "CANCELARROTA" && l.situacao == "Integração Concluida")
            << "the route is not logged as cancelled";
}

// A 200 whose body says success false is a failure, filed as Falha because no HTTP error tells
// whose it is; the 500 is filed under Servidor. The answer's body is repeated in the red line, so
// the expected texts contain it whole.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaCancelaRota,
    ::testing::Values(
        CasoFalhaCancelaRota{"Rota500", "cancelarRota", {500, "erro", "text/plain", 0, 1},
                             {"Authenticate", "cancelarRota"},
                             "Atenção! Falha no Cancelamento da Roteirização - erro, verifique no console de integração",
                             "Integração Pendente (Servidor)"},
        CasoFalhaCancelaRota{"RotaRecusada", "cancelarRota",
                             {200, R"({"success":false,"data":"roteiro em execução"})", "application/json", 0, 1},
                             {"Authenticate", "cancelarRota"},
                             "Atenção! Falha no Cancelamento da Roteirização - {\"success\":false,\"data\":\"roteiro "
                             "em execução\"}, verifique no console de integração",
                             "Integração Pendente (Falha)"},
        CasoFalhaCancelaRota{"PedidosRecusados", "cancelarPedido",
                             {200, R"({"success":false,"data":"pedido faturado"})", "application/json", 0, 1},
                             {"Authenticate", "cancelarRota", "cancelarPedido"},
                             "Atenção! Falha no Cancelamento da Roteirização - {\"success\":false,\"data\":\"pedido "
                             "faturado\"}, verifique no console de integração",
                             "Integração Pendente (Falha)"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CancelaRota, RetornoDeOutraEmpresaNaoChamaNada) {
    auto j = Cancela(1);  // return 1 is company 3's
    EXPECT_TRUE(j->HouveErro());
    // The return's company is checked in the database before the login, so a wrong number cannot
    // cancel another company's route on the platform.
    EXPECT_TRUE(ravex->requisicoes().empty());
    EXPECT_EQ(Linhas(*j, LogColor::Red).front(),
              QStringLiteral("Atenção, retorno de roteirização 1 não encontrado na empresa 4."));
}

TEST_F(CancelaRota, PelaLinhaDeComando) {
    // the command's connection needs the fake's address committed
    conn.execute("COMMIT");
    // This runs between the COMMIT above and the BEGIN below, so the address is stored at once and
    // the command's own connection can read it. What is executed in this gap is not undone by a
    // later rollback.
    ApontaRavex(conn);
    const SaidaCli s = RodaCli({"--empresa", "4", "monitoramento", "cancela-rota", "--retorno", "5"});
    // The fixture's transaction was ended above, so a new one is opened in its place and the test
    // ends in the state it started from.
    conn.execute("BEGIN");
    EXPECT_EQ(s.codigo, 0) << s.err;
    EXPECT_NE(s.err.find("Roteirização Cancelada com sucesso..."), std::string::npos) << s.err;
    // Return 1 belongs to company 3, so the same command for company 4 is refused and ends with 1,
    // as in the window test above.
    const SaidaCli outra = RodaCli({"--empresa", "4", "monitoramento", "cancela-rota", "--retorno", "1"});
    EXPECT_EQ(outra.codigo, 1);
}

} // namespace
} // namespace zepra::test
