// "roteirizacao consulta-sefaz" against the fake NF-e manager service.
#include "fakes/fake_nfe_manager.h"
#include "support/test_database.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zepra::fakes::FakeNfeManager;

namespace zepra::test {
namespace {

using test::SaidaCli;

using test::RodaCli;

// Unlike the registry fixture, this one wraps nothing in a transaction: the rows are written once
// for the suite over a connection that closes when the setup ends, and every test relies on
// finding them.
class CliConsultaSefaz : public ::testing::Test {
protected:
    // Shared by the whole suite, so request counts and custom answers carry over from test to
    // test. A test that counts must zero first, and one that sets an answer must restore it.
    static inline std::unique_ptr<FakeNfeManager> servico;

    static void SetUpTestSuite() {
        servico = std::make_unique<FakeNfeManager>();
        // Port 0 lets the system pick a free one, so the service has to be started before its port
        // is stored in the settings below.
        servico->inicia(0);
        db::Connection c = connect();
        c.executeScript(
            "INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social, cgc) VALUES"
            " (1, 'EMPRESA', '12.345.678/0001-95'), (2, 'SEM NFE', '98.765.432/0001-10');"
            "INSERT INTO zepra_fin.cidade (descricao, uf, codigo_municipio_ibge) VALUES ('BELO HORIZONTE', 'MG', 3106200);");
        // No column list, so the values depend on the table's column order. Company 2 gets no row
        // on purpose: the test for missing settings needs it that way.
        c.execute("INSERT INTO zepra_nfe.parametros VALUES (1, '127.0.0.1', :p, 'DEMO', 'demo', 'demo')",
                  {{"p", servico->porta()}});
    }
    static void TearDownTestSuite() { servico.reset(); }
};

TEST_F(CliConsultaSefaz, PrintsResultReasonAndFields) {
    // "Not enabled" is a proper answer from the service, hence exit code 0; only a query without
    // an answer fails.
    auto r = RodaCli({"consulta-sefaz", "--cnpj", FakeNfeManager::CnpjNaoHabilitado, "--uf", "MG"});
    EXPECT_EQ(r.codigo, 0) << r.err;
    // The closing line break in each text pins the end of the value: "cSit: 0" followed by another
    // digit would not match. The order of the fields isn't checked.
    const char* linhas[] = {"resultado: 1 (não habilitado)\n", "cStat: 111\n",
                            "motivo: Consulta cadastro com uma ocorrência\n", "cSit: 0\n",
                            "nome: PADARIA PÃO & CIA LTDA\n", "endereco: AVENIDA AFONSO PENA, LOJA 2\n",
                            "cidade: BELO HORIZONTE\n", "cep: 30130-009\n", "uf: MG\n", "ie: 0623079040081\n"};
    for (const char* l : linhas) EXPECT_NE(r.out.find(l), std::string::npos) << l << "\n" << r.out;
    EXPECT_EQ(r.out.find("xml:"), std::string::npos);

    r = RodaCli({"consulta-sefaz", "--cnpj", FakeNfeManager::CnpjNaoHabilitado, "--uf", "MG", "--xml"});
    EXPECT_NE(r.out.find("xml:\n  <?xml"), std::string::npos) << r.out;
}

TEST_F(CliConsultaSefaz, NoSettingsForTheChosenCompany) {
    // no registration answer (-1) is a failed query: a nightly run must notice it
    auto r = RodaCli({"--empresa", "2", "consulta-sefaz", "--cnpj", FakeNfeManager::CnpjHabilitado, "--uf", "SP"});
    // The failure goes to stderr with code 1, while result and reason are still printed to stdout.
    EXPECT_EQ(r.codigo, 1) << r.err;
    EXPECT_NE(r.err.find("Erro: a consulta não obteve resposta de cadastro (resultado -1)"),
              std::string::npos) << r.err;
    EXPECT_NE(r.out.find("resultado: -1 (sem resposta de cadastro)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("motivo: Parametros NFE não configurado para a empresa\n"), std::string::npos) << r.out;
}

TEST_F(CliConsultaSefaz, MalformedNumberOrStateFailsWithTheReasonAndSendsNothing) {
    servico->zeraContagem();
    struct Caso {
        const char *cnpj, *uf, *motivo;
    };
    // Each case trips a different check: one digit is too short; 40.110.133/0001 yields check
    // digits 35, so 36 has the right length but a wrong last digit; the last pairs a good number
    // with an unknown state.
    for (const Caso& c : {Caso{"1", "SP", "CNPJ/CPF deve ter 14 posições"},
                          Caso{"40.110.133/0001-36", "SP", "CNPJ com dígitos verificadores inválidos"},
                          Caso{FakeNfeManager::CnpjHabilitado, "ZZ", "UF inválida"}}) {
        auto r = RodaCli({"consulta-sefaz", "--cnpj", c.cnpj, "--uf", c.uf});
        EXPECT_EQ(r.codigo, 1) << r.err;
        EXPECT_NE(r.err.find(std::string("Erro: Consulta à SEFAZ não enviada: ") + c.motivo), std::string::npos)
            << r.err;
        // Here not even a result -1 is printed, unlike the run without settings.
        EXPECT_EQ(r.out.find("resultado:"), std::string::npos) << r.out;
    }
    EXPECT_EQ(servico->total(), 0);
}

TEST_F(CliConsultaSefaz, UnknownCompanyIsRefusedBeforeAnyRequest) {
    servico->zeraContagem();
    // Company 9 isn't registered at all, whereas company 2 exists but lacks settings.
    auto r = RodaCli({"--empresa", "9", "consulta-sefaz", "--cnpj", FakeNfeManager::CnpjHabilitado, "--uf", "MG"});
    EXPECT_EQ(r.codigo, 1) << r.err;
    EXPECT_NE(r.err.find("A empresa 9 não está cadastrada"), std::string::npos) << r.err;
    EXPECT_EQ(servico->total(), 0);
}

// An answer that carries terminal escapes and forged lines prints them escaped, one field a
// line, and the XML keeps its own lines but not its escapes.
TEST_F(CliConsultaSefaz, HostileAnswerIsPrintedEscaped) {
    fakes::Inscricao i;
    i.IE = "0623079040081";
    i.CNPJ = "11222333000181";
    i.UF = "MG";
    i.cSit = "1";
    // A hex escape swallows every hex digit after it. The characters following these are not hex
    // digits; keep that so when changing the text.
    i.xNome = "LOJA \x1b]0;tomada\x07\x1b[2J";
    // The injected line equals the genuine first line of this answer, so finding the text alone
    // would prove nothing; the checks below look at where it stands.
    i.xLgr = "RUA A\r\nresultado: 0 (habilitado)";
    i.xMun = "BELO HORIZONTE";
    servico->defineResposta("11.222.333/0001-81",
                            {200, fakes::RetConsCad("111", "Consulta \x1b[31mok", "MG", "11222333000181", {i})});
    auto r = RodaCli({"consulta-sefaz", "--cnpj", "11.222.333/0001-81", "--uf", "MG", "--xml"});
    // Undone right after the run, as later tests use the same service.
    servico->restauraRespostas();
    EXPECT_EQ(r.codigo, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("motivo: Consulta \\e[31mok\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nome: LOJA \\e]0;tomada\\a\\e[2J\n"), std::string::npos) << r.out;
    // the forged line stays inside the address field
    EXPECT_EQ(r.out.find("\nresultado: 0 (habilitado)"), std::string::npos) << r.out;
    // Searching backwards from position 0 can match only at the very start, so this means "the
    // output begins with". The genuine line has no line break before it and so passes the check
    // above.
    EXPECT_EQ(r.out.rfind("resultado: 0 (habilitado)\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("endereco: RUA A\\r\\nresultado: 0 (habilitado)\n"), std::string::npos) << r.out;
}

TEST_F(CliConsultaSefaz, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"consulta-sefaz"}, {"consulta-sefaz", "--cnpj", "1"}, {"consulta-sefaz", "--uf", "SP"},
             {"consulta-sefaz", "--cnpj", "1", "--uf", "SP", "--outra"}}) {
        // Code 2 marks a wrong command line, apart from 1 for a failed query. The last case also
        // has the malformed number "1", yet the unknown option decides the code.
        auto r = RodaCli(args);
        EXPECT_EQ(r.codigo, 2) << r.err;
        EXPECT_NE(r.err.find("consulta-sefaz"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace zepra::test
