// The taxpayer registry query against the fake NF-e manager service.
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

RespostaFake corpo(std::string texto, int status = 200) {
    RespostaFake r;
    r.corpo = std::move(texto);
    r.status = status;
    return r;
}

Inscricao inscricao(std::string ie, std::string cSit, bool ender = true) {
    Inscricao i;
    i.IE = std::move(ie);
    i.CNPJ = "55666777000188";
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
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), 0)
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    ASSERT_EQ(servico->total(), 1);
    const auto r = servico->ultima();
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(r.caminho, "/ManagerAPIWeb/nfe/conscad");
    EXPECT_EQ(r.alvo, "/ManagerAPIWeb/nfe/conscad?grupo=DEMO&cnpj=12.345.678%2F0001-95"
                      "&CNPJConsCad=40.110.133%2F0001-35&UF=SP");
    EXPECT_EQ(r.cabecalhos.at("encode"), "true");
    EXPECT_EQ(r.cabecalhos.at("cnpj"), CnpjEmpresa);
    EXPECT_EQ(r.cabecalhos.at("grupo"), "DEMO");
    EXPECT_EQ(r.usuario, "demo");
    EXPECT_TRUE(r.autenticado);
}

TEST_F(RegistroConsulta, ValuesWithQueryCharactersCannotChangeTheRequest) {
    TF_SEFAZ sefaz(conn);
    const QString cnpj = q("1/2&UF=XX#x y+ç%");
    EXPECT_EQ(sefaz.ConsultaCNPJ(cnpj, "MG", 1), -1);
    const auto r = servico->ultima();
    EXPECT_EQ(r.parametros.at("CNPJConsCad"), cnpj.toStdString());
    EXPECT_EQ(r.parametros.at("UF"), "MG");
    EXPECT_EQ(r.parametros.size(), 4u);
}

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
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
}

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
    EXPECT_EQ(c.CEP, "02011-000");
    EXPECT_EQ(c.UF, "SP");
    EXPECT_EQ(c.RegimeApuracao, q("NORMAL - REGIME PERIÓDICO DE APURAÇÃO"));
    EXPECT_EQ(c.CNAE, "4711302");
    EXPECT_TRUE(c.XML.startsWith("<?xml")) << c.XML.toStdString();
    EXPECT_EQ(sefaz.Resultado, 0);
}

TEST_F(RegistroConsulta, NotEnabledAnswerWithTownFromItsIbgeCodeAndComplement) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1);
    const auto& c = sefaz.XMLCadastro;
    EXPECT_EQ(c.SituacaoCadastro, "0");
    EXPECT_EQ(c.Nome, q("PADARIA PÃO & CIA LTDA"));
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
    const std::vector<Caso> casos = {
        {"entidades nomeadas", "PADARIA P&Atilde;O &amp; CIA", "text/xml; charset=UTF-8"},
        {"latin1 declarado", "PADARIA P\xC3O &amp; CIA", "text/xml; charset=ISO-8859-1"},
        {"latin1 sem charset", "PADARIA P\xC3O &amp; CIA", "text/xml"},
    };
    for (const auto& caso : casos) {
        Inscricao i = inscricao("123", "1");
        i.xNome = caso.xNome;
        RespostaFake r = corpo(RetConsCad("111", "ok", "MG", "55666777000188", {i}));
        r.tipo = caso.tipo;
        servico->defineResposta("55.666.777/0001-88", r);
        conn.execute("DELETE FROM zepra.cache_cadastro");
        TF_SEFAZ sefaz(conn);
        EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), 0)
            << caso.nome << ": " << sefaz.XMLCadastro.MotivoRetorno.toStdString();
        EXPECT_EQ(sefaz.XMLCadastro.Nome, q("PADARIA PÃO & CIA")) << caso.nome;
    }
}

TEST_F(RegistroConsulta, TownLookupNeedsTheCodeAndTheStateAndSurvivesAnOddCode) {
    struct Caso {
        std::string cMun, xMun, uf;
        const char* cidade;
    };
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
        servico->defineResposta("55.666.777/0001-88", corpo(RetConsCad("111", "ok", caso.uf, "55666777000188", {i})));
        conn.execute("DELETE FROM zepra.cache_cadastro");
        TF_SEFAZ sefaz(conn);
        EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", QString::fromStdString(caso.uf), 1), 0)
            << caso.cMun << " " << sefaz.XMLCadastro.MotivoRetorno.toStdString();
        EXPECT_EQ(sefaz.XMLCadastro.Cidade, q(caso.cidade)) << caso.cMun << "/" << caso.uf;
    }
}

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
    conn.executeScript(
        "INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, inscricao_estadual) VALUES"
        " (1007, 'RESTAURANTE SABOR CASEIRO LTDA', 'J', '40.710.733/0001-34', '255.876.123'),"
        " (1010, 'EMPÓRIO ÔMEGA', 'J', '41.011.033/0001-14', '10.456.789-3')");
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(caso.cnpj, caso.uf, 1), caso.resultado)
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, caso.cStat);
    EXPECT_EQ(sefaz.XMLCadastro.IE, caso.ie);
    EXPECT_FALSE(sefaz.XMLCadastro.MotivoRetorno.isEmpty());
}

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
    std::vector<Inscricao> inscricoes;
    const char* ieCliente;  ///< nullptr: no client with the CNPJ
    int resultado;
    const char* ieFinal;
};

class RegistroVarias : public RegistroTeste, public ::testing::WithParamInterface<CasoVarias> {};

TEST_P(RegistroVarias, WalkDecidesOnTheFirstEnabledOrTheClientsRegistration) {
    const auto& caso = GetParam();
    if (caso.ieCliente)
        conn.execute("INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc,"
                     " inscricao_estadual) VALUES (2001, 'CLIENTE', 'J', '55.666.777/0001-88', :ie)",
                     {{"ie", caso.ieCliente}});
    servico->defineResposta("55.666.777/0001-88",
                            corpo(RetConsCad("112", "varias", "MG", "55666777000188", caso.inscricoes)));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), caso.resultado);
    EXPECT_EQ(sefaz.XMLCadastro.IE, caso.ieFinal);
    EXPECT_EQ(sefaz.XMLCadastro.SituacaoRetorno, "112");
}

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

TEST_F(RegistroConsulta, WalkKeepsTheAddressOfAnEarlierElementWhenOneHasNone) {
    servico->defineResposta("55.666.777/0001-88",
                            corpo(RetConsCad("112", "varias", "MG", "55666777000188",
                                             {inscricao("111", "0"), inscricao("222", "1", false)})));
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), 0);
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
    EXPECT_EQ(conn.queryValue("SELECT xml FROM zepra.cache_cadastro WHERE cnpj = :c AND uf = 'MG'",
                              {{"c", FakeNfeManager::CnpjNaoHabilitado}}).toString(), primeira);

    TF_SEFAZ outra(conn);
    EXPECT_EQ(outra.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "MG", 1), 1);
    EXPECT_EQ(outra.XMLCadastro, sefaz.XMLCadastro);
    EXPECT_EQ(servico->total(), 1) << "answered from the cache";

    // the cache is per state
    EXPECT_EQ(outra.ConsultaCNPJ(FakeNfeManager::CnpjNaoHabilitado, "SP", 1), 1);
    EXPECT_EQ(servico->total(), 2);
}

TEST_F(RegistroConsulta, StaleOrUselessCacheRowsAreNotUsedAndTheRefreshCleansUp) {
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
    ASSERT_EQ(linhas.rows.size(), 2u);
    EXPECT_EQ(linhas.rows[0][0].toString(), "00.000.000/0001-02") << "younger than two days stays";
    EXPECT_EQ(linhas.rows[1][0].toString(), FakeNfeManager::CnpjNaoHabilitado);
    EXPECT_TRUE(linhas.rows[1][1].toBool()) << "one fresh row for the CNPJ";
}

TEST_F(RegistroConsulta, AnswerOver4000CharactersIsUsedButNotCached) {
    TF_SEFAZ sefaz(conn);
    ASSERT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjGrande, "SP", 1), 0);
    EXPECT_GT(sefaz.XMLCadastro.XML.size(), 4000);
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjGrande), 0);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjGrande, "SP", 1), 0);
    EXPECT_EQ(servico->total(), 2);
}

TEST_F(RegistroConsulta, AnswerOfExactly4000CharactersIsCached) {
    std::string xml = RetConsCad("111", "", "MG", "55666777000188", {inscricao("111", "1")});
    const std::string fim = "</retConsCad>";
    xml.insert(xml.size() - fim.size(), "<obs>" + std::string(4000 - xml.size() - 11, 'x') + "</obs>");
    ASSERT_EQ(xml.size(), 4000u);
    servico->defineResposta("55.666.777/0001-88", corpo(xml));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), 0);
    EXPECT_EQ(linhasCache("55.666.777/0001-88"), 1);
}

// ---- failures: -1 with the reason ----------------------------------------------------------

TEST_F(RegistroConsulta, ExceptionAnswerLosesItsMarkers) {
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjExcecao, "PE", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno,
              q("Falha na consulta de cadastro: webservice da SEFAZ-PE indisponível no momento"));
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoCadastro.isEmpty());
    EXPECT_TRUE(sefaz.XMLCadastro.XML.startsWith("EspdManNFeException|"));
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjExcecao), 0);
}

TEST_F(RegistroConsulta, ExceptionMarkersAreRemovedIgnoringCase) {
    servico->defineResposta("55.666.777/0001-88",
                            corpo("java.lang.EXCEPTION: <cStat>999</cStat> exception; a|b"));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno, "java.lang.: <cStat>999</cStat>  ab");
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
}

struct CasoFalha {
    const char* nome;
    std::string corpo;
    int status;
    const char* motivoContem;
};

class RegistroFalhas : public RegistroTeste, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(RegistroFalhas, BadAnswersGiveMinusOneWithAReasonAndAreNotCached) {
    const auto& caso = GetParam();
    servico->defineResposta("55.666.777/0001-88", corpo(caso.corpo, caso.status));
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ("55.666.777/0001-88", "MG", 1), -1);
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains(q(caso.motivoContem)))
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_EQ(linhasCache("55.666.777/0001-88"), 0);
}

const std::string completa = RetConsCad("111", "ok", "MG", "55666777000188", {inscricao("111", "1")});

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
        apontaServico(caso.host, caso.porta, "DEMO", caso.usuario, caso.senhaUsada);
        TF_SEFAZ sefaz(conn);
        EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1) << caso.nome;
        const QString& motivo = sefaz.XMLCadastro.MotivoRetorno;
        EXPECT_TRUE(motivo.contains(q(caso.motivoContem))) << caso.nome << ": " << motivo.toStdString();
        EXPECT_FALSE(motivo.contains(senha)) << caso.nome;
        EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty()) << caso.nome;
    }
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjHabilitado), 0);
    const auto recebidas = servico->requisicoes();
    ASSERT_EQ(recebidas.size(), 2u) << "only the two credential cases reached the service";
    EXPECT_FALSE(recebidas[0].autenticado);
    EXPECT_EQ(recebidas[1].usuario, "outro");
}

TEST(RegistroHttp, OnlyHttpAndHttpsAddressesAreUsed) {
    for (const char* url : {"ftp://127.0.0.1:1/x", "file:///etc/passwd", "gopher://127.0.0.1/",
                            "127.0.0.1:1/sem-esquema", "http:///sem-host"}) {
        registry::RequisicaoHttp req;
        req.url = url;
        try {
            registry::ExecutaGet(req);
            ADD_FAILURE() << url << " was requested";
        } catch (const registry::ErroHttp& e) {
            EXPECT_NE(std::string(e.what()).find("só http e https"), std::string::npos) << url;
        }
    }
}

TEST(RegistroHttp, HeaderValuesCannotAddHeaders) {
    registry::RequisicaoHttp req;
    req.url = "http://127.0.0.1:1/x";
    req.cabecalhos = {{"cnpj", "1\r\nX-Injetado: sim"}};
    EXPECT_THROW(registry::ExecutaGet(req), registry::ErroHttp);
}

TEST_F(RegistroConsulta, UnknownGroupIsAServiceException) {
    apontaServico("127.0.0.1", servico->porta(), "OUTRO", "demo", "demo");
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1);
    EXPECT_EQ(sefaz.XMLCadastro.MotivoRetorno, "Grupo OUTRO nao encontrado");
}

TEST_F(RegistroConsulta, SlowAnswerTimesOutWithMinusOne) {
    RespostaFake lenta = servico->respostaPadrao(FakeNfeManager::CnpjHabilitado, "SP");
    lenta.atrasoMs = 60000;  // cut short when the service stops
    servico->defineResposta(FakeNfeManager::CnpjHabilitado, lenta);
    int esperas = 0;
    TF_SEFAZ sefaz(conn);
    sefaz.TempoLimiteLeituraMs = 300;
    sefaz.AoAguardarResposta = [&esperas] { ++esperas; };
    EXPECT_EQ(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), -1);
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains(q("Tempo esgotado")))
        << sefaz.XMLCadastro.MotivoRetorno.toStdString();
    EXPECT_TRUE(sefaz.XMLCadastro.MotivoRetorno.contains("300 ms"));
    EXPECT_GT(esperas, 0) << "the caller could repaint while waiting";
    EXPECT_EQ(linhasCache(FakeNfeManager::CnpjHabilitado), 0);
}

TEST_F(RegistroConsulta, DefaultReadTimeOutIsTwelveSeconds) {
    TF_SEFAZ sefaz(conn);
    EXPECT_EQ(sefaz.TempoLimiteLeituraMs, 12000);
}

// ---- database errors propagate -------------------------------------------------------------

TEST_F(RegistroConsulta, DatabaseErrorOfTheCacheEscapes) {
    conn.execute("ALTER TABLE zepra.cache_cadastro RENAME TO cache_cadastro_fora");
    TF_SEFAZ sefaz(conn);
    EXPECT_THROW(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjHabilitado, "SP", 1), db::DbError);
    EXPECT_TRUE(sefaz.XMLCadastro.SituacaoRetorno.isEmpty());
    EXPECT_EQ(sefaz.Resultado, -1);
}

TEST_F(RegistroConsulta, DatabaseErrorOfTheClientLookupEscapes) {
    conn.execute("ALTER TABLE zepra_fin.cliente RENAME TO cliente_fora");
    TF_SEFAZ sefaz(conn);
    EXPECT_THROW(sefaz.ConsultaCNPJ(FakeNfeManager::CnpjVariasBloqueada, "GO", 1), db::DbError);
}

// ---- tag readers ---------------------------------------------------------------------------

TEST(RegistroTags, GetValueTag) {
    using registry::GetValueTag;
    struct Caso {
        const char *tag, *texto, *valor;
    };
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
    EXPECT_TRUE(registry::FindString("EXCEPTION", "xEXCEPTIONx"));
    EXPECT_FALSE(registry::FindString("EXCEPTION", "Exception"));
    EXPECT_TRUE(registry::FindString("<ender>", "<infCad><ender>"));
}

TEST(RegistroTags, ElementsInDocumentOrder) {
    const auto e = registry::ElementosTag("infCad", "<r><infCad>a</infCad><x/><infCad c=\"1\">b</infCad><infCad/><infCad>cortado");
    EXPECT_EQ(e, QStringList({"a", "b", ""}));
}

TEST(RegistroTags, HtmlEntities) {
    struct Caso {
        const char *entrada, *saida;
    };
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

TEST(RegistroTags, PostalCodeDash) {
    EXPECT_EQ(registry::FormataCep("02011000"), "02011-000");
    EXPECT_EQ(registry::FormataCep("123"), "123-");
    EXPECT_EQ(registry::FormataCep(""), "");
}

} // namespace
} // namespace zepra::test
