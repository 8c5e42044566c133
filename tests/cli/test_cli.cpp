/*
 * Runs the command line's entry point inside the test process and checks its exit code and both
 * output streams. The tests pass their arguments through one helper, which returns what a shell
 * user would see. Code 0 stands for success, 1 for a refused company or a failed connection, 2 for
 * a usage error. The fixture puts companies into the test database once per suite, while the help
 * tests and the malformed connection tests do without it.
 */
#include "cli/cli.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Outcome {
    int code;
    std::string out, err;
};

// The program name goes in first, because inserting may move the strings and argv points into
// them. Capture starts just before the run, so only output of the run itself is collected.
Outcome runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "roteirizacao");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = zepra::cli::run(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

class Cli : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zepra::db::Connection c = zepra::test::connect();
        // The insert tolerates companies left by an earlier run. A row 3 that already exists keeps
        // its own name, and the first test below reads that name.
        c.execute("INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES"
                  " (1, 'EMPRESA UM'), (3, 'EMPRESA TRES') ON CONFLICT DO NOTHING");
    }
};

} // namespace

TEST_F(Cli, SessaoShowsTheChosenCompany) {
    auto r = runCli({"--db", zepra::test::conninfo(), "--empresa", "3", "sessao"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("empresa: 3 - EMPRESA TRES"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("servidor: "), std::string::npos) << r.out;
}

TEST_F(Cli, SessaoRefusesAnUnknownCompany) {
    auto r = runCli({"--db", zepra::test::conninfo(), "--empresa", "99", "sessao"});
    EXPECT_EQ(r.code, 1) << r.out;
    // Nothing may reach stdout before the company is checked, so a caller that pipes the output
    // gets no partial listing.
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Erro: OPERAÇÃO NÃO PERMITIDA! A empresa 99 não está cadastrada."),
              std::string::npos) << r.err;
}

TEST_F(Cli, UsageErrorsExitWithTwo) {
    // In order: no operation, an unknown operation, a day that February does not have, a company
    // that is not a number, an option without its value, and an unknown option after the
    // operation.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--db", zepra::test::conninfo(), "nao-existe"},
        {"--db", zepra::test::conninfo(), "--de", "31/02/2026", "sessao"},
        {"--db", zepra::test::conninfo(), "--empresa", "abc", "sessao"},
        {"--db", zepra::test::conninfo(), "--empresa"},
        {"--db", zepra::test::conninfo(), "sessao", "--demais"},
    };
    for (const auto& c : cases) {
        auto r = runCli(c);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("uso: roteirizacao"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, UnreachableDatabaseExitsNonZeroWithAMessage) {
    // A host that starts with a slash is a socket directory to libpq, so this fails without
    // touching the network. The exit code is 1, not 2, since the arguments themselves are well
    // formed.
    auto r = runCli({"--db", "host=/nonexistent/dir dbname=x connect_timeout=2", "sessao"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Não foi possível conectar"), std::string::npos) << r.err;
}

// Every operation answers --help on its own, without a database: its synopsis, its options,
// its notes and its exit codes.
class AjudaDaOperacao : public ::testing::TestWithParam<std::string> {};

TEST_P(AjudaDaOperacao, MostraUsoOpcoesECodigosDeSaida) {
    const zepra::cli::Command* c = zepra::cli::findCommand(QString::fromStdString(GetParam()));
    ASSERT_NE(c, nullptr);
    // Help is asked for after the operation, in Portuguese with a database that cannot be reached,
    // and before the operation. Code 0 with an empty stderr in the second form shows that no
    // connection was needed.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{GetParam(), "--help"},
          {"--db", "host=/nonexistent/dir dbname=x", GetParam(), "--ajuda"},
          {"--help", GetParam()}}) {
        auto r = runCli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        // The trailing newline pins the whole synopsis line. With an empty synopsis the line must
        // end right after the name, without a blank.
        EXPECT_NE(r.out.find("       " + c->name + (c->synopsis.empty() ? "" : " ") + c->synopsis + "\n"),
                  std::string::npos) << r.out;
        for (const auto& o : c->options) EXPECT_NE(r.out.find("  " + o.form), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Códigos de saída:\n"), std::string::npos) << r.out;
        ASSERT_GE(c->exitCodes.size(), 3u);
        for (const auto& e : c->exitCodes)
            EXPECT_NE(r.out.find("  " + std::to_string(e.code) + "  " + e.meaning + "\n"), std::string::npos)
                << r.out;
    }
}

// The parameters come from the command table, so a newly added operation is tested here without a
// change.
INSTANTIATE_TEST_SUITE_P(Operacoes, AjudaDaOperacao, ::testing::ValuesIn([] {
                             std::vector<std::string> nomes;
                             for (const auto& c : zepra::cli::commands()) nomes.push_back(c.name);
                             return nomes;
                         }()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name: "a-b" becomes "a_b". Names that differ only in that
                             // character would collide.
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

// Checks wording in the notes, which the test over the command table does not compare.
TEST_F(Cli, PeriodAndDateFilteredAreInTheListingHelp) {
    for (const char* op : {"localizar", "gerar"}) {
        auto r = runCli({op, "--help"});
        EXPECT_NE(r.out.find("últimos 30 dias"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("ROTEIRIZAR_PEDIDOS_FILTRO"), std::string::npos) << r.out;
    }
}

TEST_F(Cli, UsageErrorOfAnOperationShowsItsOwnUsage) {
    auto r = runCli({"--db", zepra::test::conninfo(), "localizar", "--pagina", "pendentes", "--xml"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("opção desconhecida em localizar: --xml"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("       localizar --pagina"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("roteirizacao localizar --help"), std::string::npos) << r.err;
}

// A malformed --db is reported without a fragment of it: the text may hold the password.
struct ConexaoMalformada {
    const char* nome;
    const char* conninfo;
    const char* motivo;
};

// Without this GoogleTest would print the raw bytes of the struct when a case fails.
void PrintTo(const ConexaoMalformada& c, std::ostream* os) { *os << c.nome; }

class DbMalformado : public ::testing::TestWithParam<ConexaoMalformada> {};

TEST_P(DbMalformado, NaoRepeteOTexto) {
    const auto& c = GetParam();
    auto r = runCli({"--db", c.conninfo, "sessao"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cadeia de conexão malformada: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.motivo), std::string::npos) << r.err;
    // The search is case sensitive, so both spellings are tried.
    for (const char* pedaco : {"Segredo", "segredo", "Xyz", "xyz"})
        EXPECT_EQ(r.err.find(pedaco), std::string::npos) << r.err;
}

// An unquoted blank ends a value: in the first case "Segredo" becomes the third keyword, after
// dbname and password, and has no "=". In the third case it does have one but is no known option.
// Both messages give the position instead of the word.
INSTANTIATE_TEST_SUITE_P(
    Casos, DbMalformado,
    ::testing::Values(
        ConexaoMalformada{"EspacoNaSenha", "dbname=x password=meu Segredo xyz",
                          "falta o \"=\" depois da 3ª palavra-chave"},
        ConexaoMalformada{"AspaAberta", "dbname=x password='meuSegredoxyz", "aspa simples"},
        ConexaoMalformada{"PalavraDesconhecida", "dbname=x password=ab Segredo=xyz",
                          "a 3ª palavra-chave não é uma opção de conexão conhecida"},
        ConexaoMalformada{"UriComParametroRuim", "postgresql://u:meuSegredo@h/x?Xyz=1",
                          "a URI de conexão é inválida"}),
    [](const auto& info) { return std::string(info.param.nome); });
