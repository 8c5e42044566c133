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

Outcome runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "roteirizacao");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = zepra::cli::run(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

} // namespace

TEST(Cli, SessaoShowsTheChosenCompany) {
    auto r = runCli({"--db", zepra::test::conninfo(), "--empresa", "3", "sessao"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("empresa: 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("servidor: "), std::string::npos) << r.out;
}

TEST(Cli, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--db", zepra::test::conninfo(), "nao-existe"},
        {"--db", zepra::test::conninfo(), "--de", "31/02/2026", "sessao"},
        {"--db", zepra::test::conninfo(), "--empresa", "abc", "sessao"},
        {"--db", zepra::test::conninfo(), "--empresa"},
    };
    for (const auto& c : cases) {
        auto r = runCli(c);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find("uso: roteirizacao"), std::string::npos) << r.err;
    }
}

TEST(Cli, UnreachableDatabaseExitsNonZeroWithAMessage) {
    auto r = runCli({"--db", "host=/nonexistent/dir dbname=x connect_timeout=2", "sessao"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Não foi possível conectar"), std::string::npos) << r.err;
}
