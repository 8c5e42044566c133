// The login of each platform with its cached token: the 120-minute window after the
// "Authenticate" pointer (moved by hand here, never waited for), the failed login that must
// not extend it, the answers that carry no token, the secrets kept out of the log and the
// panel, Trafegus's basic credentials and Pathfind's JSON login.
#include "fixture_monitoramento.h"

#include <httplib.h>

#include <QDateTime>

#include <thread>

namespace zepra::test {
namespace {

using monitoring::TF_IntegracaoMonitoramentoViagens;

// Works on the Ravex rows: API 3 keeps the token and resource 301, its login, keeps the pointer.
// They sit in two tables, so a test can age one and leave the other alone. The base class rolls
// the transaction back, which undoes changed passwords and pointers before the next test.
class Autenticacao : public MonitoramentoTest {
protected:
    // Ages the login by writing its pointer as dd/MM/yyyy HH:mm:ss text, so 121 minutes becomes
    // now minus 7260 seconds. With no token given the stored one stays, which lets a test age a
    // token that a real login has just saved.
    void PonteiroLogin(int minutosAtras, const QString& token = {}) {
        conn.execute("UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao = :p WHERE id_integracao_recurso = 301",
                     {{"p", QDateTime::currentDateTime().addSecs(-60 * minutosAtras).toString("dd/MM/yyyy HH:mm:ss")}});
        if (!token.isEmpty())
            conn.execute("UPDATE zepra_mat.integracao_api SET token = :t WHERE id_integracao_api = 3", {{"t", token}});
    }
    // A NULL column reads as an empty string through toString, so isEmpty is the check for "no
    // token stored". The fixture sets the column to NULL before each test.
    QString TokenGuardado() {
        return Valor("SELECT token FROM zepra_mat.integracao_api WHERE id_integracao_api = 3").toString();
    }
    QString PonteiroGuardado() {
        return Valor("SELECT ponteiro_integracao FROM zepra_mat.integracao_recurso WHERE id_integracao_recurso = 301")
            .toString();
    }
};

// Three windows read the same stored token and pointer: the first logs in, the second comes at 119
// minutes and the third at 121. The login count of the fake tells reuse (still 1) from renewal
// (2).
TEST_F(Autenticacao, TokenReusadoAos119MinutosERenovadoAos121) {
    ASSERT_TRUE(Janela()->Autenticacao(QStringLiteral("Authenticate"), 3));
    ASSERT_EQ(ravex->logins(), 1);
    const QString primeiro = TokenGuardado();
    ASSERT_FALSE(primeiro.isEmpty());

    // One minute inside the limit. No token is passed, so the one issued by the login above stays
    // in the table and can be compared with what the new window picks up.
    PonteiroLogin(119);
    auto j = Janela();
    ASSERT_TRUE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_EQ(ravex->logins(), 1) << "the token of 119 minutes ago is still good";
    EXPECT_EQ(j->accessToken, primeiro);
    // and the platform takes it
    j->vCodigoEquipamento = 5;
    // Sending a vehicle shows that the reused token works on a real call and travels in the Bearer
    // header; the login count alone would not show that.
    j->btnEnviaCargaClick();
    EXPECT_FALSE(j->HouveErro());
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").at(0).cabecalhos["authorization"], "Bearer " + primeiro.toStdString());

    PonteiroLogin(121);
    auto k = Janela();
    ASSERT_TRUE(k->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_EQ(ravex->logins(), 2) << "after 120 minutes a new login is made";
    EXPECT_NE(k->accessToken, primeiro);
    EXPECT_EQ(TokenGuardado(), k->accessToken);
    // The pointer holds whole seconds and some time passes between the login and this check, so up
    // to 60 seconds either way is accepted. A pointer left at 121 minutes would be about 7260
    // seconds off.
    EXPECT_LE(std::abs(QDateTime::fromString(PonteiroGuardado(), "dd/MM/yyyy HH:mm:ss")
                           .secsTo(QDateTime::currentDateTime())),
              60)
        << "the login moved the pointer to the present time";
}

// If a refusal moved the pointer, the expired token would look fresh for another 120 minutes. That
// is why both the pointer and the token are compared with their values from before the call.
TEST_F(Autenticacao, LoginRecusadoNaoEstendeOTokenVencido) {
    PonteiroLogin(121, QStringLiteral("token-vencido-0001"));
    // Read back from the table, not computed a second time, because the clock moves on and the
    // comparison below is on the exact text.
    const QString ponteiro = PonteiroGuardado();
    conn.execute("UPDATE zepra_mat.integracao_api SET senha = 'senha-errada' WHERE id_integracao_api = 3");
    auto j = Janela();
    EXPECT_FALSE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_TRUE(j->vErro);
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_EQ(vermelhas.size(), 1u);
    EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("Erro ao executar {"))) << vermelhas[0].toStdString();
    EXPECT_EQ(PonteiroGuardado(), ponteiro) << "a failed login must not extend the old token";
    EXPECT_EQ(TokenGuardado(), QStringLiteral("token-vencido-0001"));
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].identificador, "Atualização Token Falha INCLUSÃO");
    EXPECT_EQ(logs[0].situacao, "Integração Pendente (Falha)");
    // Rows of completed calls carry 0 in this column, so the 1 sets the failed login apart as
    // still to be resolved.
    EXPECT_EQ(logs[0].resolve, 1);

    // the next try logs in again instead of reusing the expired token
    conn.execute("UPDATE zepra_mat.integracao_api SET senha = 'demo' WHERE id_integracao_api = 3");
    auto k = Janela();
    EXPECT_TRUE(k->Autenticacao(QStringLiteral("Authenticate"), 3));
    // The refused attempt is not part of the fake's count, so the expected total is 1 and belongs
    // to this second try.
    EXPECT_EQ(ravex->logins(), 1);
    EXPECT_NE(k->accessToken, QStringLiteral("token-vencido-0001"));
}

// A failed login has to end the whole operation: the order's customer, products and items must not
// be tried without a token.
TEST_F(Autenticacao, OperacaoParaQuandoOLoginFalha) {
    ravex->script("Authenticate", {500, "indisponível", "text/plain", 0, 1});
    auto j = Janela();
    j->vSequencialPedido = 40007;
    j->btnEnviaPedidosClick();
    EXPECT_EQ(Chamadas(), std::vector<std::string>{"Authenticate"});
    // Customer 1015 belongs to this order and gets its Ravex id in a normal send, so a NULL shows
    // that nothing was written back.
    EXPECT_TRUE(Valor("SELECT id_integracao_ravex FROM zepra_fin.cliente WHERE codigo_cliente = 1015").isNull());
}

// One answer to the login that must give no token, because of its status, its body or its delay.
struct CasoLogin {
    // Becomes the last part of the test's name, so GoogleTest needs it unique within the list and
    // free of spaces and punctuation.
    const char* nome;
    int status;
    const char* corpo;
    int atrasoMs;
};

class LoginSemToken : public Autenticacao, public ::testing::WithParamInterface<CasoLogin> {};

// The token starts as NULL, so finding it empty at the end shows that nothing from the bad answer
// was kept. The pointer must stay empty as well, or the next window would take the login as done.
TEST_P(LoginSemToken, FalhaComLinhaVermelhaELog999) {
    const CasoLogin& c = GetParam();
    ravex->script("Authenticate", {c.status, c.corpo, "application/json", c.atrasoMs, 1});
    auto j = Janela();
    // Must come after Janela, which sets 3000 ms itself. With 1000 ms the case delayed by 4000 ms
    // runs out of time, while the others answer at once.
    j->TempoLimiteMs = 1000;
    EXPECT_FALSE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_EQ(Linhas(*j, LogColor::Red).size(), 1u);
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].situacao, "Integração Pendente (Falha)");
    EXPECT_TRUE(TokenGuardado().isEmpty());
    EXPECT_TRUE(PonteiroGuardado().isEmpty());
}

// Five cases answer 200 and must still fail: no token field, an empty one, a number instead of
// text, a body that is not JSON, and a good body that comes too late. The last has a usable token,
// so time alone makes it fail.
INSTANTIATE_TEST_SUITE_P(
    Casos, LoginSemToken,
    ::testing::Values(CasoLogin{"SemCampoToken", 200, R"({"token_type":"bearer","expires_in":7199})", 0},
                      CasoLogin{"TokenVazio", 200, R"({"access_token":"","token_type":"bearer"})", 0},
                      CasoLogin{"TokenNumerico", 200, R"({"access_token":12345})", 0},
                      CasoLogin{"NaoJson", 200, "token=abc", 0},
                      CasoLogin{"Erro401", 401, R"({"error":"unauthorized"})", 0},
                      CasoLogin{"Erro500", 500, "erro", 0},
                      CasoLogin{"Lento", 200, R"({"access_token":"tarde-demais-123"})", 4000}),
    [](const ::testing::TestParamInfo<CasoLogin>& i) { return std::string(i.param.nome); });

// Both answers are queued for the same resource and served in that order, so one window goes
// through a refusal and then a login that works.
TEST_F(Autenticacao, SegredosNuncaNoLogNemNoPainel) {
    const std::string senha = "Senha-Secreta-123";
    conn.execute("UPDATE zepra_mat.integracao_api SET senha = :s WHERE id_integracao_api = 3",
                 {{"s", QString::fromStdString(senha)}});
    // a peer that echoes the password in its refusal
    ravex->script("Authenticate", {400, R"({"error":"invalid_grant","detail":"senha )" + senha + R"( recusada"})",
                                   "application/json", 0, 1});
    // then an answer with two tokens
    ravex->script("Authenticate", {200, R"({"access_token":"tok-abcdef-123456","refresh_token":"ref-999999-xyz"})",
                                   "application/json", 0, 1});
    auto j = Janela();
    EXPECT_FALSE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_TRUE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    EXPECT_EQ(j->accessToken, QStringLiteral("tok-abcdef-123456"));

    // Gathers the log rows, the progress lines and the interaction's messages into one text, so
    // one search per secret covers all three places.
    std::string tudo;
    for (const auto& l : Logs()) tudo += l.identificador + l.chave + l.envio + l.retorno + "\n";
    for (const auto& l : j->memoRetorno()) tudo += l.texto.toStdString() + "\n";
    for (const auto& l : ui.logs) tudo += l.text.toStdString() + "\n";
    for (const char* segredo : {"Senha-Secreta-123", "tok-abcdef-123456", "ref-999999-xyz"})
        EXPECT_EQ(tudo.find(segredo), std::string::npos) << segredo << " in:\n" << tudo;
    // An empty log would also contain no secret. Finding the masked field shows that the answer
    // was recorded with its token replaced.
    EXPECT_NE(tudo.find(R"("access_token":"***")"), std::string::npos) << tudo;
    // the ERP keeps the token where it always did
    EXPECT_EQ(TokenGuardado(), QStringLiteral("tok-abcdef-123456"));
}

// A login answer that does not parse (or a refusal) may still carry a token: it never leaves
// the process, not in the panel, the terminal, nor any column of the log.
struct CasoTokenNaoLido {
    // Used as the test's suffix under GoogleTest's naming rules, as in CasoLogin.
    const char* nome;
    int status;
    // Owns its text, since the deeply nested body is joined at run time and a bare pointer to that
    // temporary would dangle.
    std::string corpo;
    // Must occur literally in corpo; otherwise not finding it in the output would prove nothing.
    const char* token;
};

class TokenEmRespostaQueNaoSeLe : public Autenticacao, public ::testing::WithParamInterface<CasoTokenNaoLido> {
protected:
    /// Every text this test wrote to the log, all columns.
    std::string TextoDoLog() {
        // Reads mensagem_retorno too, which Logs leaves out. CONCAT_WS skips NULL columns where a
        // plain || would turn the whole row into NULL, and string_agg puts one row on each line.
        // With no rows the result is NULL and becomes an empty string.
        return Valor("SELECT string_agg(CONCAT_WS('|', identificador, chave, situacao, json_envio, json_retorno,"
                     " mensagem_retorno), E'\n') FROM zepra_mat.integracao_log WHERE id_integracao_log > :p",
                     {{"p", primeiroLog_}})
            .toString()
            .toStdString();
    }
};

// The token must be masked even when the answer cannot be taken apart by field, so the search is
// on raw text, first in what was shown and then in the log.
TEST_P(TokenEmRespostaQueNaoSeLe, NuncaSaiDoProcesso) {
    const auto& c = GetParam();
    ravex->script("Authenticate", {c.status, c.corpo, "application/json", 0, 1});
    auto j = Janela();
    EXPECT_FALSE(j->Autenticacao(QStringLiteral("Authenticate"), 3));
    ASSERT_EQ(Linhas(*j, LogColor::Red).size(), 1u);
    std::string tela;
    for (const auto& l : ui.logs) tela += l.text.toStdString() + "\n";
    EXPECT_EQ(tela.find(c.token), std::string::npos) << tela;
    EXPECT_NE(tela.find("***"), std::string::npos) << "masked, not dropped:\n" << tela;
    const std::string log = TextoDoLog();
    // Without a row the search below would pass on nothing, so the failed login must have been
    // logged.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find(c.token), std::string::npos) << log;
}

// The bodies defeat the reading in different ways: cut inside a string, an exponent beyond the
// range of a double, 300 arrays inside one another, and text that is not JSON and spells the field
// accessToken. The other two parse, but one comes with status 401 and the other has an object
// where the token's text should be.
INSTANTIATE_TEST_SUITE_P(
    Casos, TokenEmRespostaQueNaoSeLe,
    ::testing::Values(
        CasoTokenNaoLido{"Cortada", 200, R"({"access_token":"tok-cortado-5566","token_type":"bea)", "tok-cortado-5566"},
        CasoTokenNaoLido{"ExpoenteEnorme", 200, R"({"access_token":"tok-expoente-7788","expires_in":1e999999})",
                         "tok-expoente-7788"},
        CasoTokenNaoLido{"AninhamentoProfundo", 200,
                         R"({"access_token":"tok-fundo-9911","x":)" + std::string(300, '[') + std::string(300, ']') + "}",
                         "tok-fundo-9911"},
        CasoTokenNaoLido{"RecusaComToken", 401, R"({"error":"invalid_grant","access_token":"tok-recusado-3344"})",
                         "tok-recusado-3344"},
        CasoTokenNaoLido{"TextoComToken", 500, "erro interno; accessToken=tok-texto-1212", "tok-texto-1212"},
        CasoTokenNaoLido{"TokenNaoTexto", 200, R"({"access_token":{"valor":"tok-objeto-6060"}})", "tok-objeto-6060"}),
    [](const ::testing::TestParamInfo<CasoTokenNaoLido>& i) { return std::string(i.param.nome); });

// Masking is not limited to the login or to known field names: the configured password must also
// go when another resource repeats it.
TEST_F(Autenticacao, SenhaConfiguradaMascaradaEmQualquerRecurso) {
    conn.execute("UPDATE zepra_mat.integracao_api SET senha = 'Senha-Eco-4321' WHERE id_integracao_api = 3");
    // the login with that password is accepted by the fake only for "demo": log in first
    // with the token the window keeps, then a resource answer that echoes the password
    PonteiroLogin(10, QStringLiteral("token-guardado-0001"));
    // The body is plain text, so there is no member name to mask by; the password has to be
    // recognised by its value.
    ravex->script("obterRotas", {500, "falhou para ana / Senha-Eco-4321", "text/plain", 0, 1});
    auto j = Janela();
    j->btnProcessaRetornoClick();
    ASSERT_TRUE(j->HouveErro());
    std::string tudo;
    for (const auto& l : ui.logs) tudo += l.text.toStdString() + "\n";
    for (const auto& l : Logs()) tudo += l.envio + l.retorno + "\n";
    tudo += Valor("SELECT string_agg(mensagem_retorno, E'\n') FROM zepra_mat.integracao_log WHERE id_integracao_log > :p",
                  {{"p", primeiroLog_}})
                .toString()
                .toStdString();
    EXPECT_EQ(tudo.find("Senha-Eco-4321"), std::string::npos) << tudo;
    // The words around the password must survive, which shows that the message was kept and just
    // the secret replaced.
    EXPECT_NE(tudo.find("falhou para ana / ***"), std::string::npos) << tudo;
}

// ---- Trafegus and Pathfind ----------------------------------------------------------------------

/// A stand-in on 127.0.0.1 that records the last request.
class Servidor {
public:
    // The order matters: the handlers are registered and the port bound before the thread starts,
    // so porta() is right from the beginning. The wait for is_running keeps a test from sending,
    // or the destructor from stopping, before the server listens.
    explicit Servidor(std::function<void(const httplib::Request&, httplib::Response&)> trata) {
        // The request is stored before the answer is built, so a caller that has its answer can
        // rely on ultima() holding that request.
        s_.Post(".*", [this, trata](const httplib::Request& q, httplib::Response& r) { guarda(q), trata(q, r); });
        s_.Get(".*", [this, trata](const httplib::Request& q, httplib::Response& r) { guarda(q), trata(q, r); });
        porta_ = s_.bind_to_any_port("127.0.0.1");
        t_ = std::thread([this] { s_.listen_after_bind(); });
        while (!s_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind return and so ends the thread. The join has to follow,
    // because destroying a std::thread that is still joinable terminates the program.
    ~Servidor() {
        s_.stop();
        t_.join();
    }
    int porta() const { return porta_; }
    // Returns a copy made under the lock, since a later request may overwrite ultima_ from a
    // server thread while the test is still reading.
    httplib::Request ultima() {
        std::lock_guard<std::mutex> l(m_);
        return ultima_;
    }

private:
    httplib::Server s_;
    std::thread t_;
    int porta_ = 0;
    // Guards ultima_, which the server's threads write and the test's thread reads.
    std::mutex m_;
    httplib::Request ultima_;
    void guarda(const httplib::Request& q) {
        std::lock_guard<std::mutex> l(m_);
        ultima_ = q;
    }
};

// For this platform a successful Autenticacao does not mean that a login was made: the credentials
// go with each request, and the server would have recorded a call.
TEST_F(Autenticacao, TrafegusNaoChamaLoginEUsaCredenciaisBasicas) {
    Servidor trafegus([](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
    // The layout belongs to company 1 although the window is opened for company 4. It has to
    // change before Janela, whose FormShow reads the settings.
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'T' WHERE codigo_empresa = 1");
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :u WHERE id_integracao_api = 2",
                 {{"u", QStringLiteral("http://127.0.0.1:%1").arg(trafegus.porta())}});
    // the checks want an Authenticate row for the API (the demo has one); it is never called
    conn.execute("INSERT INTO zepra_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
                 " stored_procedure) VALUES (290, 2, 'Authenticate', '/login') ON CONFLICT DO NOTHING");
    auto j = Janela();
    ASSERT_EQ(j->vIdApi, 2);
    EXPECT_TRUE(j->Autenticacao(QStringLiteral("Authenticate"), 2));
    EXPECT_TRUE(Logs().empty()) << "no login call, no log row";
    const auto c = j->Trafegus().Get(QStringLiteral("http://127.0.0.1:%1/ws_rest/public/api/veiculo/ABC1D23")
                                         .arg(trafegus.porta()));
    EXPECT_EQ(c.resposta.status, 200);
    EXPECT_EQ(trafegus.ultima().get_header_value("Authorization"), "Basic ZGVtbzpkZW1v");  // demo:demo
    EXPECT_EQ(trafegus.ultima().path, "/ws_rest/public/api/veiculo/ABC1D23");
}

// Differs from the Ravex login in three ways: the request is JSON, not a form, the password
// travels as uuid, and the answer carries its token in "token" instead of "access_token".
TEST_F(Autenticacao, PathfindLoginJsonComTokenEmToken) {
    Servidor pathfind([](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"token":"pathfind-token-777","expiresIn":7200})", "application/json");
    });
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'P' WHERE codigo_empresa = 1");
    // A password of its own ties the uuid in the request to the senha column, and gives the log
    // check below a value to look for.
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :u, senha = 'segredo-pathfind' WHERE id_integracao_api = 1",
                 {{"u", QStringLiteral("http://127.0.0.1:%1").arg(pathfind.porta())}});
    auto j = Janela();
    ASSERT_EQ(j->vIdApi, 1);
    EXPECT_TRUE(j->Autenticacao(QStringLiteral("Authenticate"), 1));
    EXPECT_EQ(j->accessToken, QStringLiteral("pathfind-token-777"));
    const httplib::Request login = pathfind.ultima();
    EXPECT_EQ(login.path, "/api/v1/auth/login");
    EXPECT_EQ(login.body, R"({"operationCode":"DEMO","userCode":"demo","uuid":"segredo-pathfind"})");
    // rfind with position 0 is a prefix test, so a charset after the media type is accepted.
    EXPECT_EQ(login.get_header_value("Content-Type").rfind("application/json", 0), 0u);
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    // The logged body equals the one sent except for uuid, so the mask must leave the other
    // members and their order untouched.
    EXPECT_EQ(logs[0].envio, R"({"operationCode":"DEMO","userCode":"demo","uuid":"***"})");
    EXPECT_EQ(logs[0].retorno.find("pathfind-token-777"), std::string::npos);
}

} // namespace
} // namespace zepra::test
