// The SOAP messages of the Visilog service: the authentication text, the request envelope and
// the reading of answers, faults and hostile XML.
#include "returns/visilog/configuracao_visilog.h"
#include "returns/visilog/soap_visilog.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

using namespace zepra::returns::visilog;

namespace {

// Pins both directions of the exchange without a network. The building side is compared byte for
// byte where the form is fixed, and parsed back with pugixml where only the meaning counts. The
// reading side is one parameterized test: resposta wraps a result text in a complete answer, the
// table lists such answers with the expected text or message part, and LeituraResposta passes each
// one to LeResultado. Refusals reach the tests as ErroVisilog, whose message is part of what is
// checked.
TEST(SeacAut, MembrosEmOrdemSemEspacos) {
    // The first argument comes out as a bare JSON number and the second as a quoted string, so the
    // zeros of "001" survive.
    EXPECT_EQ(MontaSeacAut(4321, "001", "demo", "demo"),
              R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])");
}

TEST(SeacAut, TextosEscapadosComoJson) {
    EXPECT_EQ(MontaSeacAut(7, "010", QStringLiteral("a\"b\\c\u00e7"), QStringLiteral("jos\u00e9 s")),
              "[{\"AUT_CONTA\":7,\"AUT_LOCAL\":\"010\",\"AUT_SENHA\":\"a\\\"b\\\\c\xC3\xA7\","
              "\"AUT_USUARIO\":\"jos\xC3\xA9 s\"}]");
}

TEST(AcaoSoapVisilog, NamespaceSeguidoDaOperacao) {
    EXPECT_EQ(AcaoSoap("getRotasPer"), "http://tempuri.org/getRotasPer");
}

TEST(EnvelopeVisilog, FormaExataDoGetRotasPer) {
    const std::string seac = MontaSeacAut(4321, "001", "demo", "demo");
    // The pairs are written in the order given. The three empty ones must still appear, each as an
    // opening and a closing tag.
    const std::string env = MontaEnvelope("getRotasPer", {{"SeacAut", seac},
                                                         {"Lote", ""},
                                                         {"status", ""},
                                                         {"codRota", ""},
                                                         {"dateI", "01/12/2026"},
                                                         {"dateF", "31/12/2026"}});
    // The whole text is compared, so a blank or line break between elements would fail too. The
    // quotes of the JSON stay as they are, since element text needs no escape for them.
    EXPECT_EQ(env,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
              "<getRotasPer xmlns=\"http://tempuri.org/\">"
              "<SeacAut>[{\"AUT_CONTA\":4321,\"AUT_LOCAL\":\"001\",\"AUT_SENHA\":\"demo\",\"AUT_USUARIO\":\"demo\"}]</SeacAut>"
              "<Lote></Lote><status></status><codRota></codRota>"
              "<dateI>01/12/2026</dateI><dateF>31/12/2026</dateF>"
              "</getRotasPer></soap:Body></soap:Envelope>");
}

TEST(EnvelopeVisilog, ValoresComMarcacaoVoltamIguaisAoLer) {
    // Each piece would change if written raw: the closing tag would end the element early, &amp;
    // would be read back as a plain &, and the CDATA markers would vanish from the text.
    const std::string hostil = "</SeacAut><x>&amp;<![CDATA[ ]]>\"'&";
    const std::string env = MontaEnvelope("getRotasPer", {{"SeacAut", hostil}, {"Lote", "a<b"}});
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(env.c_str()));
    const pugi::xml_node op = doc.child("soap:Envelope").child("soap:Body").child("getRotasPer");
    ASSERT_TRUE(op);
    EXPECT_EQ(std::string(op.child("SeacAut").text().get()), hostil);
    EXPECT_EQ(std::string(op.child("Lote").text().get()), "a<b");
    EXPECT_FALSE(op.child("x")) << "a value never becomes markup";
}

TEST(EnvelopeVisilog, CaractereDeControleRecusadoSemMostrarOValor) {
    try {
        // XML 1.0 has no way to write U+0001, not even as a character reference, so escaping can't
        // help and the builder has to refuse. The hex escape ends at the s, which is no hex digit.
        MontaEnvelope("getRotasPer", {{"SeacAut", "segredo\x01senha"}});
        FAIL() << "aceitou";
    } catch (const ErroVisilog& e) {
        const std::string m = e.what();
        // The message must name the field so the user can find it, but hold nothing of its value,
        // because SeacAut carries the password.
        EXPECT_NE(m.find("SeacAut"), std::string::npos) << m;
        EXPECT_EQ(m.find("segredo"), std::string::npos) << m;
    }
}

// The result is pasted in unescaped: a caller escapes it, or passes markup on purpose as the CDATA
// and <rota/> cases do. The XML declaration at the front is exactly 38 characters long, and the
// cases that bring their own declaration remove it with substr(38), so a change to it here must be
// matched there.
std::string resposta(const std::string& resultado, const std::string& prefixo = "soap") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + prefixo + ":Envelope xmlns:" + prefixo +
           "=\"http://schemas.xmlsoap.org/soap/envelope/\"><" + prefixo +
           ":Body><getRotasPerResponse xmlns=\"http://tempuri.org/\"><getRotasPerResult>" + resultado +
           "</getRotasPerResult></getRotasPerResponse></" + prefixo + ":Body></" + prefixo + ":Envelope>";
}

// One answer and its outcome; aceita decides how esperado is read.
struct CasoResposta {
    const char* nome;
    std::string xml;
    bool aceita;
    std::string esperado;  ///< the result text, or part of the message
};
// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& o, const CasoResposta& c) { return o << c.nome; }

class LeituraResposta : public ::testing::TestWithParam<CasoResposta> {};

TEST_P(LeituraResposta, ResultadoOuMotivo) {
    const CasoResposta& c = GetParam();
    if (c.aceita) {
        // An accepted result must match in full, and an exception here fails the test by itself.
        EXPECT_EQ(LeResultado(c.xml, "getRotasPer"), c.esperado);
        return;
    }
    try {
        const std::string r = LeResultado(c.xml, "getRotasPer");
        FAIL() << "aceitou: " << r;
    } catch (const ErroVisilog& e) {
        // Only a part of the message is compared, but one specific enough to show that the answer
        // was refused for the intended reason.
        EXPECT_NE(std::string(e.what()).find(c.esperado), std::string::npos) << e.what();
    }
}

// Brings its own XML declaration because a DOCTYPE has to stand between the declaration and the
// root element. The answer appended to it loses its first 38 characters; a second declaration in
// the middle would be malformed XML and could hide the reason being tested.
const std::string Doctype = "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>";

// Accepted answers come first, then the refused ones. Elements are matched by namespace and not by
// prefix: "s" in place of "soap" is read, while a getRotasPerResult in urn:x counts as absent. In
// the Latin-1 case the single byte C3 is the letter Ã and comes back as the UTF-8 pair C3 83. In
// the last case C3 announces a second byte, but 28 is no continuation byte. The final lambda turns
// nome into the test's name, so names must be unique and hold just ASCII letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraResposta,
    ::testing::Values(
        CasoResposta{"lista", resposta("[{&quot;ROT_PLACA&quot;:&quot;A&quot;}]"), true, "[{\"ROT_PLACA\":\"A\"}]"},
        CasoResposta{"lista_vazia", resposta("[]"), true, "[]"},
        CasoResposta{"prefixo_T", resposta("T1[]"), true, "T1[]"},
        CasoResposta{"outro_prefixo_de_envelope", resposta("[]", "s"), true, "[]"},
        CasoResposta{"cdata", resposta("<![CDATA[[{\"a\":\"<b>\"}]]]>"), true, "[{\"a\":\"<b>\"}]"},
        CasoResposta{"resultado_vazio", resposta(""), true, ""},
        CasoResposta{"resultado_autofechado",
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<getRotasPerResponse xmlns=\"http://tempuri.org/\"><getRotasPerResult/></getRotasPerResponse>"
                     "</soap:Body></soap:Envelope>",
                     true, ""},
        CasoResposta{"entidade_desconhecida_fica_literal", resposta("&xxe;"), true, "&xxe;"},
        CasoResposta{"latin1_declarado",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + resposta("S\xC3O").substr(38), true,
                     "S\xC3\x83O"},
        CasoResposta{"falha_soap",
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                     "<faultcode>soap:Server</faultcode><faultstring>Conta bloqueada</faultstring></soap:Fault>"
                     "</soap:Body></soap:Envelope>",
                     false, "recusou a chamada getRotasPer (soap:Server): Conta bloqueada"},
        CasoResposta{"doctype_com_entidade_externa", Doctype + resposta("&xxe;").substr(38), false, "DOCTYPE"},
        CasoResposta{"bilhao_de_risadas",
                     "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>" +
                         resposta("&lol2;").substr(38),
                     false, "DOCTYPE"},
        CasoResposta{"nao_xml", "Service Unavailable", false, "não é um XML válido"},
        CasoResposta{"vazio", "", false, "sem conteúdo"},
        CasoResposta{"outro_envelope",
                     "<Envelope xmlns=\"http://www.w3.org/2003/05/soap-envelope\"><Body/></Envelope>", false,
                     "não é um envelope SOAP 1.1"},
        CasoResposta{"sem_body", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", false,
                     "não tem soap:Body"},
        CasoResposta{"sem_resultado",
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<getRotasPerResponse xmlns=\"http://tempuri.org/\"/></soap:Body></soap:Envelope>",
                     false, "não traz o elemento getRotasPerResult"},
        CasoResposta{"resposta_de_outra_operacao",
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<getRotasResponse xmlns=\"http://tempuri.org/\"><getRotasResult>[]</getRotasResult>"
                     "</getRotasResponse></soap:Body></soap:Envelope>",
                     false, "não traz getRotasPerResponse"},
        CasoResposta{"resultado_em_outro_namespace",
                     "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                     "<getRotasPerResponse xmlns=\"http://tempuri.org/\"><getRotasPerResult xmlns=\"urn:x\">[]"
                     "</getRotasPerResult></getRotasPerResponse></soap:Body></soap:Envelope>",
                     false, "não traz o elemento getRotasPerResult"},
        CasoResposta{"resultado_com_elementos", resposta("<rota/>"), false, "deveria ter só texto"},
        CasoResposta{"utf8_invalido", resposta("[\xC3\x28]"), false, "não é UTF-8 válido"}),
    [](const ::testing::TestParamInfo<CasoResposta>& i) { return std::string(i.param.nome); });

TEST(Utf8, FormasInvalidas) {
    // One character of each length from one to four bytes: a, ç, € and an emoji.
    EXPECT_TRUE(Utf8Valido("a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // C0 AF and, below, E0 80 AF would both decode to U+002F, the slash, which has a one-byte
    // form. ED A0 80 would be U+D800, the first surrogate, and F4 90 80 80 would be U+110000, one
    // past the last code point.
    EXPECT_FALSE(Utf8Valido("\xC0\xAF"));          // overlong
    EXPECT_FALSE(Utf8Valido("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(Utf8Valido("\xE2\x82"));          // cut short
    EXPECT_FALSE(Utf8Valido("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(Utf8Valido("\xE0\x80\xAF"));      // overlong, three bytes
}

} // namespace
