#pragma once
// The command line run inside the test program against its database, with what it printed.
#include "cli/cli.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zepra::test {

struct SaidaCli {
    int codigo;
    std::string out, err;
};

/// Runs `roteirizacao --db <this program's database> args…`, capturing stdout and stderr.
inline SaidaCli RodaCli(std::vector<std::string> args) {
    args.insert(args.begin(), {"roteirizacao", "--db", conninfo()});
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int codigo = cli::run(static_cast<int>(argv.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    return {codigo, std::move(out), testing::internal::GetCapturedStderr()};
}

} // namespace zepra::test
