/*
 * Gives the test program a private PostgreSQL database. main derives a name from the program and
 * registers an environment, which clones the template before the tests and drops the copy after
 * them. Fixtures then reach it through connect() or conninfo(); both read the shared name, which
 * is empty until SetUp has run.
 */
#include "test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zepra::test {
namespace {

std::string& nameStorage() {
    static std::string name;
    return name;
}

std::string adminConninfo() { return "dbname=postgres"; }

// Works from the postgres database, since a session cannot drop the database it is connected to.
void runAdmin(const std::string& sql) {
    db::Connection admin = db::Connection::open(adminConninfo());
    admin.executeScript(sql);
}

class DatabaseEnvironment : public ::testing::Environment {
public:
    explicit DatabaseEnvironment(std::string program) : program_(std::move(program)) {}

    void SetUp() override {
        const char* tpl = std::getenv("ZEPRA_TEMPLATE_DB");
        const std::string templ = tpl && *tpl ? tpl : "zepra_template";
        // The process id keeps simultaneous runs of the same program apart.
        nameStorage() = "t_" + program_ + "_" + std::to_string(getpid());
        runAdmin("DROP DATABASE IF EXISTS \"" + nameStorage() + "\" WITH (FORCE)");
        runAdmin("CREATE DATABASE \"" + nameStorage() + "\" TEMPLATE \"" + templ + "\"");
    }

    void TearDown() override {
        try {
            // FORCE ends sessions still open, which would otherwise block the drop.
            runAdmin("DROP DATABASE IF EXISTS \"" + nameStorage() + "\" WITH (FORCE)");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not drop %s: %s\n", nameStorage().c_str(), e.what());
        }
    }

private:
    std::string program_;
};

} // namespace

const std::string& databaseName() { return nameStorage(); }

std::string conninfo() { return "dbname=" + nameStorage(); }

db::Connection connect() {
    db::Connection c = db::Connection::open(conninfo());
    c.execute("SELECT zepra.set_nls_parameters()");
    c.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
    return c;
}

} // namespace zepra::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string program = std::filesystem::path(argv[0]).filename().string();
    // For example, test-db.x becomes test_db_x.
    for (auto& c : program)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    ::testing::AddGlobalTestEnvironment(new zepra::test::DatabaseEnvironment(program));
    return RUN_ALL_TESTS();
}
