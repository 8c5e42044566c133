// The Visilog SOAP client against the fake service: what goes on the wire (exact SeacAut,
// SOAPAction, envelope), the "T" prefix rule, and every failure reaching the caller as a
// clear text that never carries the password or the envelope.
#include "fakes/fake_visilog.h"
#include "returns/visilog/servico_visilog.h"

#include <gtest/gtest.h>

#include <string>

using namespace zepra::returns::visilog;
using zepra::fakes::FakeVisilog;
using zepra::fakes::RespostaVisilog;

namespace {

// Runs the client against one fake shared by the suite. Tests adjust config, pedido or the fake's
// answer and then call busca() for a result or falha() for an error text. GoogleTest builds a new
// fixture object for each test, so changes to pedido do not carry over, while the fake has to be
// reset in SetUp.
class ServicoVisilogTeste : public ::testing::Test {
protected:
    static inline std::unique_ptr<FakeVisilog> servico;
    static void SetUpTestSuite() {
        FakeVisilog::Configuracao c;
        // The quotes in the password make the JSON escaping of SeacAut visible: each one must go
        // out as \".
        c.senha = "s3nh@-\"secreta\"";
        // Longer than both time limits used here, 2 s in SetUp and 1 s in the slow answer test, so
        // a slow answer always arrives too late.
        c.atrasoLentoMs = 4000;
        servico = std::make_unique<FakeVisilog>(c);
        servico->inicia(0);
    }
    static void TearDownTestSuite() { servico.reset(); }

    ConfiguracaoVisilog config;
    // The password comes first and the user second, and the password must be the one given to the
    // fake above. The dates are already text in dd/MM/yyyy form and go out unchanged.
    PedidoRotasVisilog pedido{QStringLiteral("s3nh@-\"secreta\""), QStringLiteral("demo"), QStringLiteral("01/01/2000"),
                              QStringLiteral("31/12/2099")};

    void SetUp() override {
        servico->restauraRespostas();
        servico->zeraContagem();
        config.host = QStringLiteral("127.0.0.1:%1").arg(servico->porta());
        config.conta = 4321;
        config.local = QStringLiteral("001");
        config.tempoLimiteS = 2;
    }

    // Builds a new service on each call, so changes a test makes to config beforehand take effect.
    // With false, the address comes from config and no description is fetched first.
    QString busca() {
        auto s = CriaServicoVisilog(false, {}, nullptr, &config);
        return BuscaRotasVisilog(*s, config, pedido);
    }

    /// The failure's text; fails the test when the search succeeded.
    std::string falha() {
        // ADD_FAILURE is used because FAIL() contains a bare return, which does not compile in a
        // function that returns a string. After an unexpected success the empty result also fails
        // the caller's own search.
        try {
            const QString r = busca();
            ADD_FAILURE() << "answered " << r.toStdString();
        } catch (const ErroVisilog& e) {
            const std::string m = e.what();
            // Looks for the part between the quotes, so the password is found whether its quotes
            // were escaped or not.
            EXPECT_EQ(m.find("secreta"), std::string::npos) << m;
            EXPECT_EQ(m.find("AUT_SENHA"), std::string::npos) << m;
            EXPECT_EQ(m.find("Envelope"), std::string::npos) << m;
            return m;
        }
        return {};
    }
};

TEST_F(ServicoVisilogTeste, BuscaAsRotasComOTextoExatoDeAutenticacao) {
    EXPECT_EQ(busca(), QString::fromUtf8(FakeVisilog::RotasDemo));
    const auto req = servico->ultima();
    EXPECT_EQ(req.metodo, "POST");
    EXPECT_EQ(req.caminho, "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx");
    EXPECT_EQ(req.cabecalho("SOAPAction"), "\"http://tempuri.org/getRotasPer\"");
    EXPECT_EQ(req.cabecalho("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req.parametros.at("SeacAut"),
              R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"s3nh@-\"secreta\"","AUT_USUARIO":"demo"}])");
    // Parameters without a value must still be sent: at() throws when a name is absent, so an
    // empty element and a missing one are told apart.
    EXPECT_EQ(req.parametros.at("Lote"), "");
    EXPECT_EQ(req.parametros.at("status"), "");
    EXPECT_EQ(req.parametros.at("codRota"), "");
    EXPECT_EQ(req.parametros.at("dateI"), "01/01/2000");
    EXPECT_EQ(req.parametros.at("dateF"), "31/12/2099");
    EXPECT_EQ(req.status, 200);
}

// One answer from the service and the list the caller should get from it.
struct CasoPrefixo {
    const char* nome;
    const char* resposta;
    const char* lista;
};
std::ostream& operator<<(std::ostream& o, const CasoPrefixo& c) { return o << c.nome; }
class PrefixoT : public ServicoVisilogTeste, public ::testing::WithParamInterface<CasoPrefixo> {};

// Only a capital T at the start drops two characters: "T1[...]" gives "[...]" and "T?[]" gives
// "[]", but "t?[]" stays whole. A lone "T" has no second character and gives an empty text, not an
// error.
TEST_P(PrefixoT, DoisPrimeirosCaracteresCaemSoComT) {
    servico->defineResposta({RespostaVisilog::Tipo::Resultado, GetParam().resposta, 0});
    EXPECT_EQ(busca(), QString::fromUtf8(GetParam().lista));
}

INSTANTIATE_TEST_SUITE_P(Casos, PrefixoT,
                         ::testing::Values(CasoPrefixo{"vazia", "[]", "[]"}, CasoPrefixo{"T_interrogacao_vazia", "T?[]", "[]"},
                                           CasoPrefixo{"T1_lista", "T1[{\"ROT_PLACA\":\"A\"}]", "[{\"ROT_PLACA\":\"A\"}]"},
                                           CasoPrefixo{"so_T", "T", ""}, CasoPrefixo{"t_minusculo", "t?[]", "t?[]"},
                                           CasoPrefixo{"texto_livre", "Nenhuma rota", "Nenhuma rota"}),
                         [](const ::testing::TestParamInfo<CasoPrefixo>& i) { return std::string(i.param.nome); });

TEST_F(ServicoVisilogTeste, FalhaSoapComOTextoDoServicoSemASenha) {
    // The fault repeats the password in the middle of its text. Only that part is replaced by ***,
    // quotes included, so the rest of the reason stays readable.
    servico->defineResposta({RespostaVisilog::Tipo::FalhaSoap, "Senha s3nh@-\"secreta\" expirada", 0});
    const std::string m = falha();
    EXPECT_NE(m.find("recusou a chamada getRotasPer (soap:Server): Senha *** expirada"), std::string::npos) << m;
}

TEST_F(ServicoVisilogTeste, Http500SemEnvelope) {
    // With no SOAP fault to quote, the message falls back on the HTTP status.
    servico->defineResposta({RespostaVisilog::Tipo::Http500, "", 0});
    const std::string m = falha();
    EXPECT_NE(m.find("respondeu HTTP/1.1 500"), std::string::npos) << m;
}

TEST_F(ServicoVisilogTeste, AutenticacaoRecusada) {
    // Only the user is wrong, and falha() also checks that the password sent along does not appear
    // in the refusal.
    pedido.usuario = QStringLiteral("outro");
    EXPECT_NE(falha().find("Autenticação recusada"), std::string::npos);
}

TEST_F(ServicoVisilogTeste, RespostaLentaPassaDoTempoLimite) {
    // One second against the fake's delay of 4000 ms, so the client must give up before the answer
    // comes.
    config.tempoLimiteS = 1;
    servico->defineResposta(servico->respostaLenta());
    const std::string m = falha();
    EXPECT_NE(m.find("serviço Visilog"), std::string::npos) << m;
}

TEST_F(ServicoVisilogTeste, ServicoForaDoAr) {
    // Starting and stopping a second fake yields a port where nothing listens any more, and leaves
    // the shared one running for the other tests.
    FakeVisilog parado;
    const int porta = parado.inicia(0);
    parado.para();
    config.host = QStringLiteral("127.0.0.1:%1").arg(porta);
    const std::string m = falha();
    EXPECT_NE(m.find("serviço Visilog"), std::string::npos) << m;
}

TEST_F(ServicoVisilogTeste, EnderecoLidoDaDescricao) {
    // With true, the client first reads the service description at ?wsdl and then posts the call,
    // hence two requests in that order.
    auto s = CriaServicoVisilog(true, {}, nullptr, &config);
    EXPECT_EQ(BuscaRotasVisilog(*s, config, pedido), QString::fromUtf8(FakeVisilog::RotasDemo));
    const auto reqs = servico->requisicoes();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].metodo, "GET");
    EXPECT_EQ(reqs[0].alvo, std::string(FakeVisilog::Caminho) + "?wsdl");
    EXPECT_EQ(reqs[1].metodo, "POST");
    EXPECT_EQ(reqs[1].operacao, "getRotasPer");
}

TEST_F(ServicoVisilogTeste, ClienteDadoGuardaSeuEnderecoETempo) {
    auto cliente = std::make_shared<ClienteSoapVisilog>();
    // 1234 differs from the 2 s in config, so the check below would notice if the factory replaced
    // the limit of a client it was given.
    cliente->TempoLimiteMs = 1234;
    const QString url = config.EnderecoServico();
    auto s = CriaServicoVisilog(false, url, cliente, &config);
    EXPECT_EQ(cliente->URL, url);
    EXPECT_EQ(cliente->TempoLimiteMs, 1234);
    // The client must also work after being handed over, not just keep its settings.
    EXPECT_EQ(BuscaRotasVisilog(*s, config, pedido), QString::fromUtf8(FakeVisilog::RotasDemo));
}

} // namespace
