// The taxpayer registry query against the fake NF-e manager service.
#include "registry/documento.h"
#include "registry/http_get.h"
#include "registry/sefaz.h"
#include "registry/tags_xml.h"
#include "sefaz_fixture.h"

#include "common/db/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zepra::fakes::FakeNfeManager;
using zepra::fakes::Inscricao;
using zepra::fakes::RespostaFake;
using zepra::fakes::RetConsCad;
using zepra::registry::TF_SEFAZ;

namespace zepra::test {
namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// Builds an answer from a body and a status; the content type and the delay keep the defaults of
// the fake.
RespostaFake corpo(std::string texto, int status = 200) {
    RespostaFake r;
    r.corpo = std::move(texto);
    r.status = status;
    return r;
}

// Name, street, district and postal code are derived from the registration number, so each field
// tells which element it was read from: number 111 gives "LOJA 111", "RUA 111" and "30111". The
// argument is moved into the object first, so later lines must read i.IE and not ie.
Inscricao inscricao(std::string ie, std::string cSit, bool ender = true) {
    Inscricao i;
    i.IE = std::move(ie);
    i.CNPJ = "55666777000181";
    i.UF = "MG";
    i.cSit = std::move(cSit);
    i.xNome = "LOJA " + i.IE;
    i.ender = ender;
    i.xLgr = "RUA " + i.IE;
    i.nro = "10";
    i.xBairro = "BAIRRO " + i.IE;
    i.cMun = "3106200";
    i.xMun = "BELO HORIZONTE";
    i.CEP = "30" + i.IE.substr(0, 6);
    return i;
}

using RegistroConsulta = RegistroTeste;

// ---- the request ---------------------------------------------------------------------------

TEST_F(RegistroConsulta, RequestCarriesTheSettingsHeadersAndCredentials) {
    // Result 0 means an enabled client. The assertion comes first because the request is worth
    // reading only if one was answered.
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), 0)
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    ASSERT_EQ(servico->total(), 1);
    const auto r = servico->ultima();
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(r.caminho, "/ManagerAPIWeb/nfe/conscad");
    // The slashes of both numbers are sent as %2F. The first number is the company's own, the
    // second the one asked about.
    EXPECT_EQ(r.alvo, "/ManagerAPIWeb/nfe/conscad?grupo=DEMO&cnpj=12.345.678%2F0001-95"
                      "&CNPJConsCad=40.110.133%2F0001-35&UF=SP");
    EXPECT_EQ(r.cabecalhos.at("encode"), "true");
    // Company and group travel twice, in the query and as headers.
    EXPECT_EQ(r.cabecalhos.at("cnpj"), CnpjEmpresa);
    EXPECT_EQ(r.cabecalhos.at("grupo"), "DEMO");
    EXPECT_EQ(r.usuario, "demo");
    EXPECT_TRUE(r.autenticado);
}

TEST_F(RegistroConsulta, ValuesWithQueryCharactersCannotChangeTheRequest) {
    // the queried number cannot carry such characters (it is checked first); the settings can
    const QString grupo = q("1/2&UF=XX#x y+ç%");
    apontaServico("127.0.0.1", servico->porta(), grupo, "demo", "demo");
    TF_SEFAZ sefaz(conn);
    // The service does not know this group and answers with an exception, hence -1. What matters
    // is how the request arrived.
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "MG", 1), -1);
    const auto r = servico->ultima();
    EXPECT_EQ(r.parametros.at("grupo"), grupo.toStdString());
    EXPECT_EQ(r.cabecalhos.at("grupo"), grupo.toStdString());
    EXPECT_EQ(r.parametros.at("CNPJConsCad"), FakeNfeManager::CnpjHabilitado);
    EXPECT_EQ(r.parametros.at("UF"), "MG");
    // Unescaped, the "&UF=XX" inside the group would have come in as a parameter of its own and
    // the "#" would have cut the rest off. The group returning whole and the count of four rule
    // out both.
    EXPECT_EQ(r.parametros.size(), 4u);
}

// ---- what is checked before a query leaves -------------------------------------------------

struct CasoDocumento {
    // Becomes part of the test's name, so it must be unique in its table and hold just letters,
    // digits and underscores.
    const char* nome;
    const char* documento;
    const char* problemaContem;  ///< nullptr: accepted
};

class RegistroDocumento : public ::testing::TestWithParam<CasoDocumento> {};

// ProblemaDocumento returns an empty text for an accepted number and otherwise the reason. For the
// CPF 111.456.789-20 the weighted sum is 185, whose remainder by 11 is 9, so the first digit is 11
// - 9 = 2. The second sum is 231 with remainder 0, and a remainder below 2 gives the digit 0.
TEST_P(RegistroDocumento, FormAndCheckDigits) {
    const auto& caso = GetParam();
    const QString problema = registry::ProblemaDocumento(q(caso.documento));
    if (!caso.problemaContem) {
        EXPECT_TRUE(problema.isEmpty()) << problema.toStdString();
    } else {
        EXPECT_TRUE(problema.contains(q(caso.problemaContem))) << problema.toStdString();
    }
}

// In the alphanumeric CNPJ a letter counts as its character code less 48, so A is 17 and E is 21.
// For 12.ABC.345/01DE the sums are 459 and 424, with remainders 8 and 6, which give the digits 3
// and 5. Numbers of one repeated digit need a rule of their own: zeros and 111.111.111-11 both
// have matching check digits. Spaces are accepted around the number, not inside it.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegistroDocumento,
    ::testing::Values(
        CasoDocumento{"cnpj_formatado", "40.110.133/0001-35", nullptr},
        CasoDocumento{"cnpj_so_digitos", "40110133000135", nullptr},
        CasoDocumento{"cnpj_com_espacos_em_volta", " 40.110.133/0001-35 ", nullptr},
        CasoDocumento{"cnpj_primeiro_dv_zero", "11.222.333/0001-81", nullptr},
        CasoDocumento{"cnpj_alfanumerico", "12.ABC.345/01DE-35", nullptr},
        CasoDocumento{"cpf_formatado", "111.456.789-20", nullptr},
        CasoDocumento{"cpf_so_digitos", "52998224725", nullptr},
        CasoDocumento{"cnpj_primeiro_dv_errado", "40.110.133/0001-45", "dígitos verificadores"},
        CasoDocumento{"cnpj_segundo_dv_errado", "40.110.133/0001-36", "dígitos verificadores"},
        CasoDocumento{"cnpj_alfanumerico_dv_errado", "12.ABC.345/01DE-36", "dígitos verificadores"},
        CasoDocumento{"cnpj_letra_no_dv", "12.ABC.345/01DE-3A", "letras"},
        CasoDocumento{"cnpj_letra_minuscula", "12.abc.345/01DE-35", "caracteres"},
        CasoDocumento{"cpf_dv_errado", "529.982.247-26", "dígitos verificadores"},
        CasoDocumento{"cpf_com_letra", "5299822472A", "letras"},
        CasoDocumento{"zeros", "00.000.000/0000-00", "repetido"},
        CasoDocumento{"cpf_repetido", "111.111.111-11", "repetido"},
        CasoDocumento{"curto", "4011013300013", "14 posições"},
        CasoDocumento{"longo", "401101330001350", "14 posições"},
        CasoDocumento{"caracteres_de_consulta", "1/2&UF=XX#x y+ç%", "caracteres"},
        CasoDocumento{"espaco_no_meio", "40.110.133 0001-35", "caracteres"},
        CasoDocumento{"vazio", "   ", "não informado"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(RegistroUf, OneOfTheTwentySevenUnits) {
    // Outer spaces and letter case do not matter, as the last two entries show.
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", " sp ", "Mg"})
        EXPECT_TRUE(registry::ProblemaUf(uf).isEmpty()) << uf;
    // A number, a line break inside the code and "EX" for abroad are all refused: only the units
    // of the federation can be asked about.
    for (const char* uf : {"", "  ", "XX", "EX", "S P", "SPX", "S", "S\nP", "35"})
        EXPECT_FALSE(registry::ProblemaUf(uf).isEmpty()) << uf;
    EXPECT_EQ(registry::NormalizaUf(" sp "), "SP");
}

// A malformed argument throws DocumentoInvalido instead of returning -1. The batch check depends
// on the difference: an exception gives its error row, while -1 counts as ISENTO.
TEST_F(RegistroConsulta, MalformedNumberOrStateIsRefusedBeforeAnyLookupOrRequest) {
    struct Caso {
        const char *cnpj, *uf, *motivoContem;
    };
    for (const Caso& caso : {Caso{"40.110.133/0001-36", "SP", "dígitos verificadores"},
                             Caso{"40.110.133/0001", "SP", "14 posições"},
                             Caso{"40.110.133/0001-35", "XX", "UF inválida"},
                             Caso{"40.110.133/0001-35", "", "UF não informada"}}) {
        // A new object for each case, so that the result and the empty XML checked below cannot
        // come from the case before.
        TF_SEFAZ sefaz(conn);
        try {
            sefaz.ConsultaCNPJ(caso.cnpj, caso.uf, 1);
            ADD_FAILURE() << caso.cnpj << " " << caso.uf << " was queried";
        } catch (const registry::DocumentoInvalido& e) {
            EXPECT_NE(std::string(e.what()).find(caso.motivoContem), std::string::npos) << e.what();
            // Searching backwards from position 0 finds the text only at the very start, so this
            // checks the prefix of the message.
            EXPECT_EQ(std::string(e.what()).rfind("Consulta à SEFAZ não enviada: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(sefaz.Resultado, -1);
        EXPECT_TRUE(sefaz.XMLCadastro.XML.isEmpty());
    }
    // Checked after the loop, so no case of the four sent a request or left a cache row.
    EXPECT_EQ(servico->total(), 0);
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM zepra.cache_cadastro").toLongLong(), 0);
}

// The state is trimmed and put in capitals before it is used, for the request and for the cache
// key alike. Otherwise one state could be cached under several spellings.
TEST_F(RegistroConsulta, StateIsSentAndCachedInCapitals) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, " sp ", 1), 0);
    EXPECT_EQ(servico->ultima().parametros.at("UF"), "SP");
    EXPECT_EQ(conn.queryValue("SELECT uf FROM zepra.cache_cadastro").toString(), "SP");
}

// The third argument of ConsultaCNPJ does not choose the settings: company 2 is passed first and
// the query works, then company 1 is passed and it fails. What counts is the company set in the
// database session.
TEST_F(RegistroConsulta, SettingsOfTheSessionCompanyNotOfTheGivenOne) {
    TF_SEFAZ sefaz(conn);
    // company 2 has no settings, but the session works in company 1
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 2), 0);
    EXPECT_EQ(servico->total(), 1);

    conn.execute("SELECT zepra_pkg_zepra.set_empresa(2)");
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno, q("Parametros NFE não configurado para a empresa"));
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_TRUE(sefaz.XMLCadastro.XML.isEmpty());
    EXPECT_EQ(servico->total(), 1) << "no request without settings";
    // The company belongs to the session of this connection, so it is put back.
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
}

// Without a scheme the address becomes http, a given scheme is kept, and the port is appended even
// when it is the usual one. Spaces around the host are dropped.
TEST(RegistroEndereco, BaseAddressFromHostAndPort) {
    EXPECT_EQ(TF_SEFAZ::EnderecoBase(" 127.0.0.1 ", "18084"), "http://127.0.0.1:18084");
    EXPECT_EQ(TF_SEFAZ::EnderecoBase("https://nfe.empresa.local", "8443"), "https://nfe.empresa.local:8443");
    EXPECT_EQ(TF_SEFAZ::EnderecoBase("http://10.0.0.5", "80"), "http://10.0.0.5:80");
}

// ---- answers and results -------------------------------------------------------------------

TEST_F(RegistroConsulta, EnabledAnswerFillsEveryField) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), 0);
    const auto& c = sefaz.XMLCadastro;
    // Two codes must be kept apart: this one says how the query went, while SituacaoCadastro below
    // says whether the registration is enabled.
    EXPECT_EQ(c.SituacaoRetorno, "111");
    EXPECT_EQ(c.MotivoRetorno, q("Consulta cadastro com uma ocorrência"));
    EXPECT_EQ(c.SituacaoCadastro, "1");
    EXPECT_EQ(c.Nome, q("SUPERMERCADO SÃO JOÃO LTDA"));
    EXPECT_EQ(c.Fantasia, q("SÃO JOÃO SUPERMERCADOS"));
    EXPECT_EQ(c.CNPJ, "40110133000135");
    EXPECT_EQ(c.IE, "110042490114");
    EXPECT_EQ(c.Endereco, "RUA VOLUNTARIOS DA PATRIA");
    EXPECT_EQ(c.Numero, "1500");
    EXPECT_EQ(c.Bairro, "SANTANA");
    EXPECT_EQ(c.Cidade, "SAO PAULO");
    // The dash is added on reading, while the CNPJ and the registration number stay bare digits.
    EXPECT_EQ(c.CEP, "02011-000");
    EXPECT_EQ(c.UF, "SP");
    EXPECT_EQ(c.RegimeApuracao, q("NORMAL - REGIME PERIÓDICO DE APURAÇÃO"));
    EXPECT_EQ(c.CNAE, "4711302");
    EXPECT_TRUE(c.XML.startsWith("<?xml")) << c.XML.toStdString();
    EXPECT_EQ(sefaz.Resultado, 0);
}

TEST_F(RegistroConsulta, NotEnabledAnswerWithTownFromItsIbgeCodeAndComplement) {
    TF_SEFAZ sefaz(conn);
    // Result 1 is a valid answer that says the client is not enabled; it is no failure.
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1);
    const auto& c = sefaz.XMLCadastro;
    EXPECT_EQ(c.SituacaoCadastro, "0");
    EXPECT_EQ(c.Nome, q("PADARIA PÃO & CIA LTDA"));
    // The complement is joined to the street after a comma.
    EXPECT_EQ(c.Endereco, "AVENIDA AFONSO PENA, LOJA 2");
    EXPECT_EQ(c.Bairro, q("FUNCIONÁRIOS"));
    // no xMun in the answer: the town of the IBGE code in the answer's state
    EXPECT_EQ(c.Cidade, "BELO HORIZONTE");
    EXPECT_EQ(c.CEP, "30130-009");
}

TEST_F(RegistroConsulta, AnswersInLatin1OrWithNamedHtmlEntitiesAreRead) {
    struct Caso {
        const char* nome;
        std::string xNome;
        std::string tipo;
    };
    // Named entities such as &Atilde; are HTML and unknown to plain XML, so they need decoding of
    // their own. In the other two cases the byte C3 is followed by "O", which is not valid UTF-8;
    // read as Latin-1 it is "Ã", even when no charset is declared.
    const std::vector<Caso> casos = {
        {"entidades nomeadas", "PADARIA P&Atilde;O &amp; CIA", "text/xml; charset=UTF-8"},
        {"latin1 declarado", "PADARIA P\xC3O &amp; CIA", "text/xml; charset=ISO-8859-1"},
        {"latin1 sem charset", "PADARIA P\xC3O &amp; CIA", "text/xml"},
    };
    for (const auto& caso : casos) {
        Inscricao i = inscricao("123", "1");
        i.xNome = caso.xNome;
        RespostaFake r = corpo(RetConsCad("111", "ok", "MG", "55666777000181", {i}));
        r.tipo = caso.tipo;
        servico->defineResposta("55.666.777/0001-81", r);
        // All cases use the same number and state, so without this the second would be answered
        // from the cache with the first one's text.
        conn.execute("DELETE FROM zepra.cache_cadastro");
        TF_SEFAZ sefaz(conn);
        EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), 0)
            << caso.nome << ": " << sefaz.XMLCadastro.MotivoRetorno.toStdString();
        EXPECT_EQ(sefaz.XMLCadastro.Nome, q("PADARIA PÃO & CIA")) << caso.nome;
    }
}

TEST_F(RegistroConsulta, TownLookupNeedsTheCodeAndTheStateAndSurvivesAnOddCode) {
    struct Caso {
        std::string cMun, xMun, uf;
        const char* cidade;
    };
    // The town is looked up only when the answer has no usable name, and code and state must both
    // fit.
    const std::vector<Caso> casos = {
        {"3106200", "-", "MG", "BELO HORIZONTE"},  // "-" counts as no town
        {"3106200", "", "RJ", ""},                // code of another state
        {"9999999", "", "MG", ""},                // unknown code
        {"31062AB", "", "MG", ""},                // not a number: no town, no failure
    };
    for (const auto& caso : casos) {
        Inscricao i = inscricao("123", "1");
        i.UF = caso.uf;
        i.cMun = caso.cMun;
        i.xMun = caso.xMun;
        servico->defineResposta("55.666.777/0001-81", corpo(RetConsCad("111", "ok", caso.uf, "55666777000181", {i})));
        // Three of the cases share the state MG and would otherwise get the first one's cached
        // answer.
        conn.execute("DELETE FROM zepra.cache_cadastro");
        TF_SEFAZ sefaz(conn);
        // A town that cannot be found leaves the field empty and does not touch the result.
        EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", QString::fromStdString(caso.uf), 1), 0)
            << caso.cMun << " " << sefaz.XMLCadastro.MotivoRetorno.toStdString();
        EXPECT_EQ(sefaz.XMLCadastro.Cidade, q(caso.cidade)) << caso.cMun << "/" << caso.uf;
    }
}

// The expected result is 0 for enabled, 1 for not enabled and -1 when the answer decides nothing.
// The status code is empty when the service answers with an exception.
struct CasoResultado {
    const char* nome;
    const char* cnpj;
    const char* uf;
    int resultado;
    const char* cStat;
    const char* ie;  ///< IE left in XMLCadastro
};

class RegistroResultados : public RegistroTeste, public ::testing::WithParamInterface<CasoResultado> {};

TEST_P(RegistroResultados, ResultOfTheAnswer) {
    const auto& caso = GetParam();
    // When an answer lists several registrations, the client's own one matters, so the two clients
    // must exist. One is stored as 10.456.789-3 and must match 104567893 in the answer:
    // punctuation is ignored.
    conn.executeScript(
        "INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, inscricao_estadual) VALUES"
        " (1007, 'RESTAURANTE SABOR CASEIRO LTDA', 'J', '40.710.733/0001-34', '255.876.123'),"
        " (1010, 'EMPÓRIO ÔMEGA', 'J', '41.011.033/0001-14', '10.456.789-3')");
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(caso.cnpj, caso.uf, 1), caso.resultado)
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, caso.cStat);
    EXPECT_EQ(sefaz.XMLCadastro.IE, caso.ie);
    // The reason is filled on success as well, so a filled reason is no sign of failure.
    EXPECT_FALSE(sefaz.XMLCadastro.MotivoRetorno.isEmpty());
}

// The case with code 259 shows that a status code alone does not make a result: the service
// answered properly, but without a registration, so the result is -1 and the code is kept.
INSTANTIATE_TEST_SUITE_P(
    Demo, RegistroResultados,
    ::testing::Values(
        CasoResultado{"habilitado", FakeNfeManager::CnpjHabilitado, "SP", 0, "111", "110042490114"},
        CasoResultado{"nao_habilitado", FakeNfeManager::CnpjNaoHabilitado, "MG", 1, "111", "0623079040081"},
        CasoResultado{"varias_uma_habilitada", FakeNfeManager::CnpjVariasHabilitada, "SC", 0, "112", "255876123"},
        CasoResultado{"varias_a_do_cliente_cSit_2", FakeNfeManager::CnpjVariasBloqueada, "GO", 1, "112", "104567893"},
        CasoResultado{"excecao", FakeNfeManager::CnpjExcecao, "PE", -1, "", ""},
        CasoResultado{"nao_cadastrado_259", "11.222.333/0001-81", "BA", -1, "259", ""},
        CasoResultado{"acima_de_4000", FakeNfeManager::CnpjGrande, "SP", 0, "112", "700000014"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the walk over several registrations (112) ---------------------------------------------

struct CasoVarias {
    const char* nome;
    // Given to the service in this order, which decides the result because the walk stops early.
    std::vector<Inscricao> inscricoes;
    const char* ieCliente;  ///< nullptr: no client with the CNPJ
    int resultado;
    // The number of the element at which the walk ended.
    const char* ieFinal;
};

class RegistroVarias : public RegistroTeste, public ::testing::WithParamInterface<CasoVarias> {};

// The walk reads the registrations in order. It ends with 0 at the first one with cSit 1, and with
// 1 at the client's own when that is not enabled. If neither turns up, the last element read
// remains and the result is 1; with no element at all it is -1.
TEST_P(RegistroVarias, WalkDecidesOnTheFirstEnabledOrTheClientsRegistration) {
    const auto& caso = GetParam();
    // With no client stored, there is no own registration to stop at.
    if (caso.ieCliente)
        conn.execute("INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc,"
                     " inscricao_estadual) VALUES (2001, 'CLIENTE', 'J', '55.666.777/0001-81', :ie)",
                     {{"ie", caso.ieCliente}});
    servico->defineResposta("55.666.777/0001-81",
                            corpo(RetConsCad("112", "varias", "MG", "55666777000181", caso.inscricoes)));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), caso.resultado);
    EXPECT_EQ(sefaz.XMLCadastro.IE, caso.ieFinal);
    EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, "112");
}

// In the second case the client's number 2.2-2 matches 222, whose cSit is 2, so the walk ends
// there with 1 and never reaches the enabled 333. In the third, 111 is enabled and comes before
// the client's own 222, so the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegistroVarias,
    ::testing::Values(
        CasoVarias{"outra_ie_cSit_0_depois_cSit_1", {inscricao("111", "0"), inscricao("222", "1")}, "333", 0, "222"},
        CasoVarias{"a_do_cliente_cSit_2", {inscricao("111", "0"), inscricao("222", "2"), inscricao("333", "1")}, "2.2-2", 1, "222"},
        CasoVarias{"habilitada_antes_da_do_cliente", {inscricao("111", "1"), inscricao("222", "0")}, "222", 0, "111"},
        CasoVarias{"nenhuma_decide", {inscricao("111", "0"), inscricao("222", "3")}, "999", 1, "222"},
        CasoVarias{"cliente_desconhecido", {inscricao("111", "0")}, nullptr, 1, "111"},
        CasoVarias{"sem_infCad", {}, "111", -1, ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// Each element read overwrites the name and number, but the address only if it brings one. The
// final record can therefore mix two registrations.
TEST_F(RegistroConsulta, WalkKeepsTheAddressOfAnEarlierElementWhenOneHasNone) {
    servico->defineResposta("55.666.777/0001-81",
                            corpo(RetConsCad("112", "varias", "MG", "55666777000181",
                                             {inscricao("111", "0"), inscricao("222", "1", false)})));
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), 0);
    const auto& c = sefaz.XMLCadastro;
    EXPECT_EQ(c.IE, "222");
    EXPECT_EQ(c.Nome, "LOJA 222");
    EXPECT_EQ(c.Endereco, "RUA 111");  // from the first element: the second has no <ender>
    EXPECT_EQ(c.Bairro, "BAIRRO 111");
    EXPECT_EQ(c.CEP, "30111-");        // as written ("30111"), "-" after the fifth character
}

// ---- cache ---------------------------------------------------------------------------------

TEST_F(RegistroConsulta, SecondQueryWithinADaySendsNoRequest) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1);
    const QString primeira = sefaz.XMLCadastro.XML;
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjNaoHabilitado), 1);
    // The answer is stored as it came, under the formatted number and the state.
    EXPECT_EQ(conn.queryValue("SELECT xml FROM zepra.cache_cadastro WHERE cnpj = :c AND uf = 'MG'",
                              {{"c", FakeNfeManager::CnpjNaoHabilitado}}).toString(), primeira);

    // A new object is used because the cache is in the database and is shared by all queries, not
    // kept in the object.
    TF_SEFAZ outra(conn);
    EXPECT_EQ(outra.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1);
    // Compares the whole record, so an answer read from the cache must give the same fields as a
    // fresh one.
    EXPECT_EQ(outra.XMLCadastro, sefaz.XMLCadastro);
    EXPECT_EQ(servico->total(), 1) << "answered from the cache";

    // the cache is per state
    EXPECT_EQ(outra.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "SP", 1), 1);
    EXPECT_EQ(servico->total(), 2);
}

TEST_F(RegistroConsulta, StaleOrUselessCacheRowsAreNotUsedAndTheRefreshCleansUp) {
    // The old answer says enabled and the service says not enabled, so the result alone shows
    // which of the two was used.
    const std::string velho = RetConsCad("111", "velho", "MG", "40210233000133", {inscricao("1", "1")});
    conn.execute(
        "INSERT INTO zepra.cache_cadastro (cnpj, uf, xml, data) VALUES"
        " (:c, 'MG', :velho, localtimestamp(0) - interval '25 hours'),"   // older than a day
        " (:c, 'MG', '<semSituacao/>', localtimestamp(0)),"                 // fresh, no cStat
        " ('00.000.000/0001-01', 'SP', '<cStat>111</cStat>', date_trunc('day', localtimestamp(0)) - interval '2 days'),"
        " ('00.000.000/0001-02', 'SP', '<cStat>111</cStat>', localtimestamp(0) - interval '30 hours')",
        {{"c", FakeNfeManager::CnpjNaoHabilitado}, {"velho", QString::fromStdString(velho)}});

    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1)
        << "the service's answer (cSit 0), not the stale enabled one";
    EXPECT_EQ(servico->total(), 1);
    const auto linhas = conn.query("SELECT cnpj, data >= localtimestamp(0) - interval '1 minute'"
                                   " FROM zepra.cache_cadastro ORDER BY cnpj");
    // Of the four rows, the two for the queried number give way to one new row. The row dated two
    // days before the start of today is swept out, and the one of 30 hours ago stays although it
    // is too old to be used.
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][0].toString(), "00.000.000/0001-02") << "younger than two days stays";
    EXPECT_EQ(linhas.rows[1][0].toString(), FakeNfeManager::CnpjNaoHabilitado);
    EXPECT_TRUE(linhas.rows[1][1].toBool()) << "one fresh row for the CNPJ";
}

TEST_F(RegistroConsulta, AnswerOver4000CharactersIsUsedButNotCached) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjGrande, "SP", 1), 0);
    // The limit counts characters. A longer answer still gives a result, but the second query
    // below has to go to the service again.
    EXPECT_GT(sefaz.XMLCadastro.XML.size(), 4000);
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjGrande), 0);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjGrande, "SP", 1), 0);
    EXPECT_EQ(servico->total(), 2);
}

TEST_F(RegistroConsulta, AnswerOfExactly4000CharactersIsCached) {
    std::string xml = RetConsCad("111", "", "MG", "55666777000181", {inscricao("111", "1")});
    const std::string fim = "</retConsCad>";
    // The empty tag pair takes 11 characters, so the filler is 4000 less the present length less
    // 11. The size is read before the insertion changes it.
    xml.insert(xml.size() - fim.size(), "<obs>" + std::string(4000 - xml.size() - 11, 'x') + "</obs>");
    ASSERT_EQ(xml.size(), 4000u);
    servico->defineResposta("55.666.777/0001-81", corpo(xml));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), 0);
    EXPECT_EQ(linhasCache("55.666.777/0001-81"), 1);
}

TEST_F(RegistroConsulta, AnswerOverTheSizeLimitIsRefusedWithItsReasonAndNotKept) {
    const std::string completo = RetConsCad("111", "ok", "MG", "55666777000181", {inscricao("111", "1")});
    // Pads the full answer to an exact size in front of the closing tag, again allowing 11
    // characters for the tag pair, so the result stays well-formed.
    auto comTamanho = [&completo](size_t tamanho) {
        std::string xml = completo;
        const size_t onde = xml.rfind("</retConsCad>");
        xml.insert(onde, "<obs>" + std::string(tamanho - completo.size() - 11, 'x') + "</obs>");
        return xml;
    };
    // The limit itself is still accepted; only an answer above it is refused.
    servico->defineResposta("55.666.777/0001-81", corpo(comTamanho(TF_SEFAZ::TamanhoMaximoResposta)));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), 0) << "an answer of exactly the limit is read";
    EXPECT_EQ(static_cast<size_t>(sefaz.XMLCadastro.XML.size()), TF_SEFAZ::TamanhoMaximoResposta);

    servico->defineResposta("55.666.777/0001-81", corpo(comTamanho(50 * 1024 * 1024)));
    // The first answer was too long for the cache, so this query does reach the service. The same
    // object is used again, so the empty XML below also shows that the earlier answer was cleared.
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno,
              q("A resposta do serviço NF-e passou do limite de 1 MB e foi descartada."));
    EXPECT_TRUE(sefaz.XMLCadastro.XML.isEmpty()) << "nothing of it is kept to be stored";
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_EQ(linhasCache("55.666.777/0001-81"), 0);
}

TEST_F(RegistroConsulta, NamesFullOfLoneAmpersandsAreReadInOnePass) {
    // no ';' anywhere: every '&' is a candidate reference that must not be searched to the end
    Inscricao i = inscricao("123", "1");
    std::string nome;
    while (nome.size() < 900 * 1024) nome += "&#1&amp&#x&";
    // The filler of about 900 KB stays under the limit for answers. Only the last reference has
    // its semicolon, so it is the only one decoded and the rest must come through unchanged.
    i.xNome = nome + "&amp;FIM";
    servico->defineResposta("55.666.777/0001-81", corpo(RetConsCad("111", "ok", "MG", "55666777000181", {i})));
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), 0) << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(sefaz.XMLCadastro.Nome, QString::fromStdString(nome + "&FIM"));
}

// ---- failures: -1 with the reason ----------------------------------------------------------

TEST_F(RegistroConsulta, ExceptionAnswerLosesItsMarkers) {
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjExcecao, "PE", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno,
              q("Falha na consulta de cadastro: webservice da SEFAZ-PE indisponível no momento"));
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoCadastro.isEmpty());
    // The markers are removed from the reason only. The raw text stays in XML, where the batch
    // check takes it for the occurrence.
    EXPECT_TRUE(sefaz.XMLCadastro.XML.startsWith("EspdManNFeException|"));
    // An exception is not cached, so the next query tries the service again.
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjExcecao), 0);
}

TEST_F(RegistroConsulta, ExceptionMarkersAreRemovedIgnoringCase) {
    servico->defineResposta("55.666.777/0001-81",
                            corpo("java.lang.EXCEPTION: <cStat>999</cStat> exception; a|b"));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), -1);
    // "EXCEPTION", "exception;" and "|" are cut out wherever they stand, while the colon and the
    // spaces around them remain. That leaves "java.lang.:" and two spaces before "ab".
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno, "java.lang.: <cStat>999</cStat>  ab");
    // A status code inside an exception text is not read as the status of the query.
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
}

struct CasoFalha {
    const char* nome;
    std::string corpo;
    int status;
    // Only part of the reason is compared, as the rest may hold details of the case.
    const char* motivoContem;
};

class RegistroFalhas : public RegistroTeste, public ::testing::WithParamInterface<CasoFalha> {};

// Each case must leave the status code empty and the cache untouched, so that a bad answer is
// neither taken for a result nor repeated for a day.
TEST_P(RegistroFalhas, BadAnswersGiveMinusOneWithAReasonAndAreNotCached) {
    const auto& caso = GetParam();
    servico->defineResposta("55.666.777/0001-81", corpo(caso.corpo, caso.status));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-81", "MG", 1), -1);
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains(q(caso.motivoContem)))
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_EQ(linhasCache("55.666.777/0001-81"), 0);
}

// A complete answer, used below for the truncated case: cutting four characters into the tag
// leaves it ending in "<cSi".
const std::string completa = RetConsCad("111", "ok", "MG", "55666777000181", {inscricao("111", "1")});

// An answer of spaces and line breaks counts as no answer, and a failing HTTP status is reported
// by its status line whatever the body says. The crossed tags contain a readable 111, yet the text
// is refused because it is not well-formed.
INSTANTIATE_TEST_SUITE_P(
    Casos, RegistroFalhas,
    ::testing::Values(
        CasoFalha{"lixo", "isto n\xC3\xA3o \xC3\xA9 XML", 200, "não é um XML válido"},
        CasoFalha{"vazio", "", 200, "não devolveu resposta"},
        CasoFalha{"so_espacos", " \r\n ", 200, "não devolveu resposta"},
        // cut inside infCad: cStat 111 is there, cSit is not; must not read as "not enabled"
        CasoFalha{"truncado", completa.substr(0, completa.find("<cSit>") + 4), 200, "não é um XML válido"},
        CasoFalha{"tags_cruzadas", "<retConsCad><cStat>111</xMotivo></retConsCad>", 200, "não é um XML válido"},
        CasoFalha{"xml_sem_cStat", "<retConsCad><infCons/></retConsCad>", 200, "(cStat)"},
        CasoFalha{"erro_http_500", "falhou", 500, "HTTP/1.1 500 Internal Server Error"},
        CasoFalha{"erro_http_404", "", 404, "HTTP/1.1 404 Not Found"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RegistroConsulta, ConnectionProblemsGiveMinusOneAndNeverShowThePassword) {
    const QString senha = "s3nh@-Secreta!";
    struct Caso {
        const char* nome;
        QString host;
        int porta;
        QString usuario, senhaUsada;
        const char* motivoContem;
    };
    const int fechada = portaFechada();
    const std::vector<Caso> casos = {
        {"porta fechada", "127.0.0.1", fechada, "demo", senha, "Não foi possível conectar"},
        {"senha errada", "127.0.0.1", servico->porta(), "demo", senha, "HTTP/1.1 401 Unauthorized"},
        {"usuario errado", "127.0.0.1", servico->porta(), "outro", "demo", "HTTP/1.1 401"},
        {"https num servidor sem TLS", "https://127.0.0.1", servico->porta(), "demo", senha, "NF-e"},
    };
    for (const auto& caso : casos) {
        // Host, port and credentials come from the settings table, so each case rewrites them
        // before it makes its query.
        apontaServico(caso.host, caso.porta, "DEMO", caso.usuario, caso.senhaUsada);
        TF_SEFAZ sefaz(conn);
        EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1) << caso.nome;
        const QString& motivo = sefaz.XMLCadastro.MotivoRetorno;
        EXPECT_TRUE(motivo.contains(q(caso.motivoContem))) << caso.nome << ": " << motivo.toStdString();
        // The reason is shown to users and logged, so the password must not appear in it, not even
        // when the service refuses it.
        EXPECT_FALSE(motivo.contains(senha)) << caso.nome;
        EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty()) << caso.nome;
    }
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjHabilitado), 0);
    const auto recebidas = servico->requisicoes();
    // Nothing listens on the closed port, and the TLS handshake fails before a request is sent.
    // The first request received is thus the one with the wrong password, the second the one with
    // the wrong user.
    ASSERT_EQ(recebidas.size(), 2u) << "only the two credential cases reached the service";
    EXPECT_FALSE(recebidas[0].autenticado);
    EXPECT_EQ(recebidas[1].usuario, "outro");
}

TEST(RegistroHttp, OnlyHttpAndHttpsAddressesAreUsed) {
    // The list covers other schemes, an address with no scheme and one with no host.
    for (const char* url : {"ftp://127.0.0.1:1/x", "file:///etc/passwd", "gopher://127.0.0.1/",
                            "127.0.0.1:1/sem-esquema", "http:///sem-host"}) {
        registry::RequisicaoHttp req;
        req.url = url;
        try {
            registry::ExecutaGet(req);
            ADD_FAILURE() << url << " was requested";
        } catch (const registry::ErroHttp& e) {
            // Checking the text tells a refused address from one that was tried and could not be
            // reached.
            EXPECT_NE(std::string(e.what()).find("só http e https"), std::string::npos) << url;
        }
    }
}

TEST(RegistroHttp, HeaderValuesCannotAddHeaders) {
    registry::RequisicaoHttp req;
    req.url = "http://127.0.0.1:1/x";
    // A line break in a value would end this header and start another, so the value is refused.
    req.cabecalhos = {{"cnpj", "1\r\nX-Injetado: sim"}};
    EXPECT_THROW(registry::ExecutaGet(req), registry::ErroHttp);
}

TEST_F(RegistroConsulta, UnknownGroupIsAServiceException) {
    apontaServico("127.0.0.1", servico->porta(), "OUTRO", "demo", "demo");
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1);
    // The service reports an unknown group as an exception, so the text arrives here without its
    // markers.
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno, "Grupo OUTRO nao encontrado");
}

TEST_F(RegistroConsulta, SlowAnswerTimesOutWithMinusOne) {
    RespostaFake lenta = servico->respostaPadrao(FakeNfeManager::CnpjHabilitado, "SP");
    lenta.atrasoMs = 60000;  // cut short when the service stops
    servico->defineResposta(FakeNfeManager::CnpjHabilitado, lenta);
    int esperas = 0;
    TF_SEFAZ sefaz(conn);
    // Far below the delay of 60 seconds, so the limit and not the answer ends the wait.
    sefaz.TempoLimiteLeituraMs = 300;
    // Called repeatedly during the wait, which lets a window repaint itself although the query
    // blocks.
    sefaz.AoAguardarResposta = [&esperas] { ++esperas; };
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1);
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains(q("Tempo esgotado")))
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains("300 ms"));
    EXPECT_GT(esperas, 0) << "the caller could repaint while waiting";
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjHabilitado), 0);
}

// Timeouts are not cached, so a batch may wait this long again for each order it queries.
TEST_F(RegistroConsulta, DefaultReadTimeOutIsTwelveSeconds) {
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.TempoLimiteLeituraMs, 12000);
}

// ---- database errors propagate -------------------------------------------------------------

TEST_F(RegistroConsulta, DatabaseErrorOfTheCacheEscapes) {
    // Renaming the table makes the cache lookup fail. Database errors are thrown and not turned
    // into -1, because -1 would count as ISENTO in the batch check.
    conn.execute("ALTER TABLE zepra.cache_cadastro RENAME TO cache_cadastro_fora");
    TF_SEFAZ sefaz(conn);
    EXPECT_THROW(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), db::DbError);
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    // The result keeps -1 when the query ends in an exception, so it never looks like an enabled
    // client.
    EXPECT_EQ(sefaz.Resultado, -1);
}

TEST_F(RegistroConsulta, DatabaseErrorOfTheClientLookupEscapes) {
    conn.execute("ALTER TABLE zepra_fin.cliente RENAME TO cliente_fora");
    // This number is answered with several registrations, which makes the query look for the
    // client's own one in the table that was renamed.
    TF_SEFAZ sefaz(conn);
    EXPECT_THROW(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjVariasBloqueada, "GO", 1), db::DbError);
}

// ---- tag readers ---------------------------------------------------------------------------

TEST(RegistroTags, GetValueTag) {
    using registry::GetValueTag;
    struct Caso {
        const char *tag, *texto, *valor;
    };
    // The first complete pair counts, and its content is returned raw, inner tags included.
    // Attributes are skipped, a closing tag ahead of the opening one is passed over, and an empty
    // or unfinished element gives an empty text.
    const std::vector<Caso> casos = {
        {"cStat", "<a><cStat>111</cStat></a>", "111"},
        {"cStat", "<cStat>1</cStat><cStat>2</cStat>", "1"},
        {"CNPJ", "<CNPJConsCad>9</CNPJConsCad><CNPJ>123</CNPJ>", "123"},  // not a prefix match
        {"infCad", "<infCad versao=\"2\"><IE>5</IE></infCad>", "<IE>5</IE>"},
        {"xFant", "<xFant/><xNome>n</xNome>", ""},
        {"cStat", "<cStat>111", ""},   // no closing tag
        {"cStat", "111</cStat>", ""},  // no opening tag
        {"cStat", "</cStat><cStat>7</cStat>", "7"},
        {"x", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(GetValueTag(c.tag, c.texto), QString::fromUtf8(c.valor)) << c.texto;
}

TEST(RegistroTags, FindStringIsCaseSensitive) {
    // The text to find comes first, the text to search second.
    EXPECT_TRUE(registry::FindString("EXCEPTION", "xEXCEPTIONx"));
    EXPECT_FALSE(registry::FindString("EXCEPTION", "Exception"));
    EXPECT_TRUE(registry::FindString("<ender>", "<infCad><ender>"));
}

TEST(RegistroTags, ElementsInDocumentOrder) {
    // An empty element still gives an entry, so the count of the list matches the elements; the
    // one cut off at the end is left out.
    const auto e = registry::ElementosTag("infCad", "<r><infCad>a</infCad><x/><infCad c=\"1\">b</infCad><infCad/><infCad>cortado");
    EXPECT_EQ(e, QStringList({"a", "b", ""}));
}

TEST(RegistroTags, HtmlEntities) {
    struct Caso {
        const char *entrada, *saida;
    };
    // Decoding is done once, so "&amp;#195;" gives "&#195;" and not "Ã". Unknown names, character
    // 0 and bad digits stay as written. The last case lies above U+FFFF and takes two QChar units.
    const std::vector<Caso> casos = {
        {"S&#195;O JO&#195;O", "SÃO JOÃO"},
        {"P&#xC3;O &amp; CIA", "PÃO & CIA"},
        {"A&ccedil;&atilde;o &Eacute; &nbsp;", "Ação É \u00a0"},
        {"&lt;b&gt; &quot;x&quot; &apos;", "<b> \"x\" '"},
        {"&amp;#195;", "&#195;"},  // decoded once
        {"R&D; &naoexiste; & solto; &#0; &#xZZ;", "R&D; &naoexiste; & solto; &#0; &#xZZ;"},
        {"&#128512;", "\U0001F600"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(registry::DecodificaEntidadesHtml(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.saida))
            << c.entrada;
}

TEST(RegistroTags, HostileAmpersandsAreDecodedInOnePass) {
    struct Caso {
        const char* nome;
        std::string padrao;
    };
    // Each pattern repeats the start of a reference that never gets its semicolon. Over 4 MB, a
    // search to the end from every "&" would take time growing with the square of the length.
    for (const Caso& c : {Caso{"e_comercial", "&"}, Caso{"numerica", "&#1"}, Caso{"hexadecimal", "&#x"},
                          Caso{"nomeada_sem_ponto_e_virgula", "&amp"}, Caso{"longa", "&abcdefghijklmnop"}}) {
        std::string entrada;
        while (entrada.size() < 4 * 1024 * 1024) entrada += c.padrao;
        const QString texto = QString::fromStdString(entrada);
        // The closing "&eacute;" shows that decoding still works after all the unfinished
        // references.
        EXPECT_EQ(registry::DecodificaEntidadesHtml(texto + "&eacute;"), texto + QString::fromUtf8("é")) << c.nome;
    }
}

TEST(RegistroTags, PostalCodeDash) {
    EXPECT_EQ(registry::FormataCep("02011000"), "02011-000");
    // The dash goes after the fifth character or, in a shorter text, at its end. Only an empty
    // text stays without one.
    EXPECT_EQ(registry::FormataCep("123"), "123-");
    EXPECT_EQ(registry::FormataCep(""), "");
}

} // namespace
} // namespace zepra::test
