#pragma once
// What the entry point tests share: a host connection opened with libpq as the host opens it,
// session rows written on it, and the module released after every test.
#include "common/db/connection.h"
#include "host/exports.h"
#include "host/modulo.h"
#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zepra::test {

/// An open libpq connection to this program's database, closed at the end.
class ConexaoHost {
public:
    explicit ConexaoHost(const std::string& conninfo = test::conninfo())
        : pg_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(pg_) == CONNECTION_OK) PQsetClientEncoding(pg_, "UTF8");
    }
    ~ConexaoHost() { PQfinish(pg_); }
    ConexaoHost(const ConexaoHost&) = delete;
    ConexaoHost& operator=(const ConexaoHost&) = delete;

    PGconn* pg() const { return pg_; }
    bool aberta() const { return PQstatus(pg_) == CONNECTION_OK; }
    std::string erro() const { return PQerrorMessage(pg_); }

    /// Runs a statement with $n parameters; the server's message on failure.
    std::string executa(const std::string& sql, const std::vector<std::string>& valores = {}) {
        std::vector<const char*> v;
        for (const auto& s : valores) v.push_back(s.c_str());
        PGresult* r = PQexecParams(pg_, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(),
                                   nullptr, nullptr, 0);
        auto st = PQresultStatus(r);
        std::string msg = (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) ? "" : PQresultErrorMessage(r);
        PQclear(r);
        return msg;
    }
    /// The first column of the first row as text.
    std::string valor(const std::string& sql) {
        PGresult* r = PQexec(pg_, sql.c_str());
        std::string v = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return v;
    }
    /// Writes the host's session rows: (name, value, order).
    void sessao(const std::vector<std::tuple<std::string, std::string, int>>& linhas) {
        for (const auto& [nome, valor, ordem] : linhas) {
            std::string erro = executa(
                "INSERT INTO zepra.zepra_session (name, c_value, n_value) VALUES ($1, $2, $3)",
                {nome, valor, std::to_string(ordem)});
            ASSERT_EQ(erro, "");
        }
    }
    int linhasSessao() { return std::stoi(valor("SELECT count(*) FROM zepra.zepra_session")); }

private:
    PGconn* pg_;
};

class ModuloTeste : public ::testing::Test {
protected:
    void SetUp() override {
        garanteAplicacao();
        ASSERT_TRUE(host.aberta()) << host.erro();
    }
    void TearDown() override {
        ::LibExit();
        host::DefineRelogios({});
        host::RegistraJanelaRoteirizacao({});
    }

    QStringList parametros() const {
        return host::DataModule_Library ? host::DataModule_Library->Database1.Params : QStringList();
    }
    int idioma() const {
        return host::DataModule_Library ? host::DataModule_Library->siLangDispatcher_Main.ActiveLanguage() : -1;
    }

    ConexaoHost host;
    ExecutorGravador executor;
};

} // namespace zepra::test
