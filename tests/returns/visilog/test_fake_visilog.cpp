// The fake Visilog service is as strict as the real one: it serves its description, refuses
// a wrong SOAPAction, content type or envelope, checks the authentication text exactly, and
// records every request.
#include "fakes/fake_visilog.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>

using zepra::fakes::FakeVisilog;
using zepra::fakes::RespostaVisilog;

namespace {

// The tests talk HTTP to one fake server on the loopback address: envelope builds a getRotasPer
// request, post sends it with a chosen SOAPAction and content type, and resultado takes the answer
// text out of the reply. The server lives for the whole suite, while its scripted answers and its
// count are reset before each test. What the server recorded is read back through ultima and
// total. The refusal cases start from the request that is accepted with this authentication text,
// whose spacing and member order therefore matter.
const std::string SeacAutDemo = R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])";

// The text goes through pugixml, so the quotes and any markup in the JSON are escaped where
// needed. A non-empty extra adds an empty element of that name after the six parameters, which is
// how parametro_a_mais breaks the expected list.
std::string envelope(const std::string& seac, const std::string& dateI = "01/01/2000",
                     const std::string& dateF = "31/12/2099", const std::string& extra = "") {
    pugi::xml_document doc;
    auto env = doc.append_child("s:Envelope");
    env.append_attribute("xmlns:s") = "http://schemas.xmlsoap.org/soap/envelope/";
    auto op = env.append_child("s:Body").append_child("getRotasPer");
    op.append_attribute("xmlns") = "http://tempuri.org/";
    // An array keeps the parameters in the order written here; the service answers "nesta ordem"
    // when the list differs.
    const std::pair<const char*, std::string> params[] = {{"SeacAut", seac}, {"Lote", ""},     {"status", ""},
                                                          {"codRota", ""},   {"dateI", dateI}, {"dateF", dateF}};
    for (const auto& [n, v] : params) op.append_child(n).text().set(v.c_str());
    if (!extra.empty()) op.append_child(extra.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

class FakeVisilogTeste : public ::testing::Test {
protected:
    // Static, because googletest makes a new fixture object per test while the server must outlive
    // them. The derived refusal suite inherits the set-up and tear-down and so starts a server of
    // its own.
    static inline std::unique_ptr<FakeVisilog> servico;
    static void SetUpTestSuite() {
        FakeVisilog::Configuracao c;
        // This has to stay well under the HTTP client's default read timeout, or the slow answer
        // in RespostasRoteirizadas would arrive as a failed request.
        c.atrasoLentoMs = 300;
        servico = std::make_unique<FakeVisilog>(c);
        servico->inicia(0);
    }
    static void TearDownTestSuite() { servico.reset(); }
    // Without the first call the answer set by defineResposta would leak into later tests; without
    // the second, total() would count the requests of earlier ones.
    void SetUp() override {
        servico->restauraRespostas();
        servico->zeraContagem();
    }

    httplib::Result post(const std::string& corpo, const std::string& acao = "\"http://tempuri.org/getRotasPer\"",
                         const std::string& tipo = "text/xml; charset=utf-8") {
        httplib::Client cli("127.0.0.1", servico->porta());
        httplib::Headers h;
        // An empty action leaves the header out altogether, which is what sem_soapaction needs,
        // instead of sending it with an empty value.
        if (!acao.empty()) h.emplace("SOAPAction", acao);
        return cli.Post(FakeVisilog::Caminho, h, corpo, tipo.c_str());
    }
    static std::string resultado(const std::string& xml) {
        pugi::xml_document doc;
        doc.load_string(xml.c_str());
        // Goes down by position, from Envelope to Body to the response element to its result, so
        // namespace prefixes do not matter. pugixml yields an empty text when a step is missing,
        // so a reply without a result cannot be taken for "[]".
        return doc.document_element().first_child().first_child().first_child().text().get();
    }
};

TEST_F(FakeVisilogTeste, DescricaoComAsTresOperacoesEOEndereco) {
    httplib::Client cli("127.0.0.1", servico->porta());
    auto r = cli.Get(std::string(FakeVisilog::Caminho) + "?wsdl");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(r->body.c_str()));
    // pugixml does not resolve namespaces, so local-name() finds the element whatever prefix the
    // description uses.
    const auto servicoNo = doc.select_node("//*[local-name()='service'][@name='VisiLog_Rotas_PRO_WS']");
    ASSERT_TRUE(servicoNo);
    const auto porta = servicoNo.node().find_child_by_attribute("name", "VisiLog_Rotas_PRO_WSSoap");
    ASSERT_TRUE(porta);
    // The port is known only once the server runs, so the address in the description must be
    // filled in with the real one for a client that follows it.
    EXPECT_EQ(std::string(porta.first_child().attribute("location").value()),
              "http://127.0.0.1:" + std::to_string(servico->porta()) + FakeVisilog::Caminho);
    for (const char* acao : {"http://tempuri.org/getRotas", "http://tempuri.org/deletePedidosLote",
                             "http://tempuri.org/getRotasPer"})
        EXPECT_TRUE(doc.select_node(("//*[@soapAction='" + std::string(acao) + "'][@style='document']").c_str())) << acao;
    EXPECT_EQ(servico->ultima().alvo, std::string(FakeVisilog::Caminho) + "?wsdl");
}

TEST_F(FakeVisilogTeste, RotasDaDemonstracaoNoPeriodoDeHojeEVaziaForaDele) {
    // The default period runs from 2000 to 2099 and so holds today's routes, whatever day the test
    // runs.
    auto r = post(envelope(SeacAutDemo));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(resultado(r->body), FakeVisilog::RotasDemo);
    // January 2001 lies outside the demo routes: the answer is an empty list in a normal reply,
    // not a fault.
    r = post(envelope(SeacAutDemo, "01/01/2001", "31/01/2001"));
    ASSERT_TRUE(r);
    EXPECT_EQ(resultado(r->body), "[]");
}

TEST_F(FakeVisilogTeste, JornalGuardaCabecalhosECorpo) {
    const std::string corpo = envelope(SeacAutDemo, "02/03/2026", "04/05/2026");
    // The reply is dropped on purpose; what matters here is what the server recorded.
    post(corpo);
    const auto req = servico->ultima();
    EXPECT_EQ(req.metodo, "POST");
    EXPECT_EQ(req.corpo, corpo);
    // Sent as SOAPAction and asked for in lower case: header names are matched without regard to
    // case.
    EXPECT_EQ(req.cabecalho("soapaction"), "\"http://tempuri.org/getRotasPer\"");
    EXPECT_EQ(req.cabecalho("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(req.operacao, "getRotasPer");
    // The parameter is kept as unescaped text, equal to what was given to envelope, while corpo
    // above holds the raw bytes.
    EXPECT_EQ(req.parametros.at("SeacAut"), SeacAutDemo);
    EXPECT_EQ(req.parametros.at("dateI"), "02/03/2026");
    EXPECT_EQ(req.parametros.at("dateF"), "04/05/2026");
    EXPECT_EQ(req.status, 200);
    EXPECT_EQ(servico->total(), 1);
}

struct CasoRecusa {
    const char* nome;
    std::string corpo;
    std::string acao;
    std::string tipo;
    int status;
    const char* trecho;
};
std::ostream& operator<<(std::ostream& o, const CasoRecusa& c) { return o << c.nome; }

class FakeVisilogRecusa : public FakeVisilogTeste, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(FakeVisilogRecusa, ComoOServicoReal) {
    const CasoRecusa& c = GetParam();
    auto r = post(c.corpo, c.acao, c.tipo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_NE(r->body.find(c.trecho), std::string::npos) << r->body;
    // A refused request is recorded too, with the status it was answered with.
    EXPECT_EQ(servico->ultima().status, c.status);
}

// The double quotes belong to the header value itself.
const std::string Acao = "\"http://tempuri.org/getRotasPer\"";
const std::string Xml = "text/xml; charset=utf-8";

// Each case departs from the accepted request in one respect. The content type is answered with
// 415 and the others with 500, so the text fragment is what tells those apart. seacaut_com_espacos
// differs by one space after a colon: it is the same JSON value, yet it is refused because the
// text must be in compact form.
INSTANTIATE_TEST_SUITE_P(
    Casos, FakeVisilogRecusa,
    ::testing::Values(
        CasoRecusa{"sem_soapaction", envelope(SeacAutDemo), "", Xml, 500, "did not recognize the value of HTTP Header SOAPAction"},
        CasoRecusa{"soapaction_de_outro_namespace", envelope(SeacAutDemo), "\"urn:x/getRotasPer\"", Xml, 500, "SOAPAction"},
        CasoRecusa{"tipo_json", envelope(SeacAutDemo), Acao, "application/json", 415, "Unsupported"},
        CasoRecusa{"nao_xml", "getRotasPer", Acao, Xml, 500, "unable to read request"},
        CasoRecusa{"doctype", "<!DOCTYPE x []>" + envelope(SeacAutDemo), Acao, Xml, 500, "unable to read request"},
        CasoRecusa{"parametro_a_mais", envelope(SeacAutDemo, "01/01/2000", "31/12/2099", "extra"), Acao, Xml, 500, "nesta ordem"},
        CasoRecusa{"data_em_outro_formato", envelope(SeacAutDemo, "2026-01-01"), Acao, Xml, 500, "dd/mm/aaaa"},
        CasoRecusa{"seacaut_com_espacos", envelope(R"([{"AUT_CONTA": 4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])"),
                   Acao, Xml, 500, "forma compacta"},
        CasoRecusa{"seacaut_fora_de_ordem", envelope(R"([{"AUT_LOCAL":"001","AUT_CONTA":4321,"AUT_SENHA":"demo","AUT_USUARIO":"demo"}])"),
                   Acao, Xml, 500, "fora de ordem"},
        CasoRecusa{"seacaut_conta_texto", envelope(R"([{"AUT_CONTA":"4321","AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])"),
                   Acao, Xml, 500, "AUT_CONTA deve ser número"},
        CasoRecusa{"seacaut_objeto_sem_lista", envelope(R"({"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"})"),
                   Acao, Xml, 500, "lista com um objeto"},
        CasoRecusa{"senha_errada", envelope(R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"x","AUT_USUARIO":"demo"}])"),
                   Acao, Xml, 500, "Autenticação recusada"}),
    [](const ::testing::TestParamInfo<CasoRecusa>& i) { return std::string(i.param.nome); });

TEST_F(FakeVisilogTeste, RespostasRoteirizadas) {
    // Queued answers are used first, in the order queued, and the defined answer serves once the
    // queue is empty. The four requests below therefore get the SOAP fault, the bare 500, and then
    // "T?[]" twice.
    servico->defineResposta({RespostaVisilog::Tipo::Resultado, "T?[]", 0});
    servico->enfileiraResposta({RespostaVisilog::Tipo::FalhaSoap, "Serviço em manutenção", 0});
    servico->enfileiraResposta({RespostaVisilog::Tipo::Http500, "", 0});
    auto r = post(envelope(SeacAutDemo));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    EXPECT_NE(r->body.find("<faultstring>Serviço em manutenção</faultstring>"), std::string::npos) << r->body;
    r = post(envelope(SeacAutDemo));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    // Both failures carry status 500; only the missing envelope tells the error page from the SOAP
    // fault.
    EXPECT_EQ(r->body.find("Envelope"), std::string::npos) << "a bare error page";
    for (int i = 0; i < 2; ++i) {
        r = post(envelope(SeacAutDemo));
        ASSERT_TRUE(r);
        EXPECT_EQ(resultado(r->body), "T?[]");
    }
    // A queued answer goes ahead of the defined "T?[]" once more, even after the queue has run
    // dry.
    servico->enfileiraResposta(servico->respostaLenta());
    r = post(envelope(SeacAutDemo));
    ASSERT_TRUE(r);
    EXPECT_EQ(resultado(r->body), FakeVisilog::RotasDemo) << "the slow answer is the demo list, late";
}

// Plain TEST: nothing here needs a running server. It keeps the embedded list and the demo file
// from drifting apart, since the import tests read the file.
TEST(FakeVisilogDemo, RotasEmbutidasIguaisAoArquivoDaDemonstracao) {
    std::ifstream in(ZEPRA_DEMO_DIR "/retornos/visilog_rotas_empresa2.json", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Line ends at the end of the file are dropped because the embedded text has none. A file that
    // cannot be opened gives an empty text and fails the comparison.
    std::string arquivo = s.str();
    while (!arquivo.empty() && (arquivo.back() == '\n' || arquivo.back() == '\r')) arquivo.pop_back();
    EXPECT_EQ(arquivo, FakeVisilog::RotasDemo);
}

} // namespace
