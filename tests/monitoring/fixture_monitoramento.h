#pragma once
// The demo data in this program's database (loaded once) with the Ravex API pointed at a fake
// Ravex on a free port of 127.0.0.1. Each test runs inside a transaction that is rolled back
// at its end, so the demo stays as it was for the next test; the window's own writes then
// run in savepoints. The tests of the window's own transactions open a connection of their
// own and undo what they wrote.
#include "common/db/connection.h"
#include "common/interaction.h"
#include "fakes/fake_pathfind.h"
#include "fakes/fake_ravex.h"
#include "fakes/fake_trafegus.h"
#include "monitoring/integracao_monitoramento_viagens.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

namespace zepra::test {

inline void CarregaDemoMonitoramento() {
    static bool carregada = false;
    if (carregada) return;
    db::Connection c = connect();
    const QDir pasta(QStringLiteral(ZEPRA_PASTA_DEMO));
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty()) << ZEPRA_PASTA_DEMO;
    for (const QString& nome : arquivos) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        try {
            c.executeScript("BEGIN;\n" + f.readAll().toStdString() + "\nCOMMIT;");
        } catch (const std::exception& e) {
            FAIL() << nome.toStdString() << ": " << e.what();
        }
    }
    carregada = true;
}

/// The statements a connection sends while it lives (libpq's trace of the extended protocol),
/// each as its text.
class ComandosEnviados {
public:
    explicit ComandosEnviados(const db::Connection& c) : conn_(c.handle()) {
        caminho_ = pasta_.filePath(QStringLiteral("trace.txt")).toStdString();
        f_ = std::fopen(caminho_.c_str(), "w");
        PQtrace(conn_, f_);
        PQsetTraceFlags(conn_, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~ComandosEnviados() { Para(); }
    ComandosEnviados(const ComandosEnviados&) = delete;
    ComandosEnviados& operator=(const ComandosEnviados&) = delete;

    /// Stops the trace; the text of every statement sent (a Parse, or a simple Query).
    std::vector<std::string> Para() {
        if (f_) {
            PQuntrace(conn_);
            std::fclose(f_);
            f_ = nullptr;
            std::ifstream in(caminho_);
            std::string linha;
            bool dentro = false;  // the statement's text runs over several lines
            while (std::getline(in, linha)) {
                const bool mensagem = linha.rfind("F\t", 0) == 0 || linha.rfind("B\t", 0) == 0;
                if (mensagem) {
                    dentro = linha.rfind("F\t", 0) == 0 && (linha.find("\tParse\t") != std::string::npos ||
                                                           linha.find("\tQuery\t") != std::string::npos);
                    if (dentro) comandos_.push_back(linha);
                } else if (dentro) {
                    comandos_.back() += "\n" + linha;
                }
            }
        }
        return comandos_;
    }
    /// How many of them hold every one of the texts.
    size_t Com(std::initializer_list<const char*> textos) {
        size_t n = 0;
        for (const auto& c : Para()) {
            bool todos = true;
            for (const char* t : textos) todos = todos && c.find(t) != std::string::npos;
            n += todos ? 1 : 0;
        }
        return n;
    }

private:
    PGconn* conn_;
    QTemporaryDir pasta_;
    std::string caminho_;
    FILE* f_ = nullptr;
    std::vector<std::string> comandos_;
};

class MonitoramentoTest : public ::testing::Test {
protected:
    static inline fakes::FakeRavex* ravex = nullptr;

    static void SetUpTestSuite() {
        if (!ravex) {
            ravex = new fakes::FakeRavex();
            ravex->inicia(0);
        }
    }

    db::Connection conn;
    ScriptedInteraction ui;
    /// Whether this test runs inside the rolled-back transaction.
    bool transacaoExterna = true;

    void SetUp() override {
        CarregaDemoMonitoramento();
        conn = connect();
        if (transacaoExterna) conn.execute("BEGIN");
        // rows committed by earlier tests of this program (the command line's) are not this test's
        primeiroLog_ = conn.queryValue("SELECT COALESCE(MAX(id_integracao_log), 0) FROM zepra_mat.integracao_log")
                           .toLongLong();
        ApontaRavex(conn);
        ravex->limpaScripts();
        ravex->expiraTokens();
        ravex->carregaDemo();
        ravex->zeraRegistro();
    }

    void TearDown() override {
        if (transacaoExterna && conn.isOpen() && conn.inTransaction()) conn.execute("ROLLBACK");
    }

    /// The Ravex API at the fake, with no token kept (the fake forgot the ones it issued).
    static void ApontaRavex(const db::Connection& c) {
        c.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 3",
                  {{"url", QStringLiteral("http://127.0.0.1:%1").arg(ravex->porta())}});
    }

    /// The window for a company, shown (settings read), with short time-outs.
    std::unique_ptr<monitoring::TF_IntegracaoMonitoramentoViagens> Janela(int empresa = 4) {
        auto j = std::make_unique<monitoring::TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = empresa;
        j->TempoLimiteMs = 3000;
        j->FormShow();
        return j;
    }

    /// Texts of the progress lines of a colour.
    static std::vector<QString> Linhas(const monitoring::TF_IntegracaoMonitoramentoViagens& j, LogColor cor) {
        std::vector<QString> out;
        for (const auto& l : j.memoRetorno())
            if (l.cor == cor) out.push_back(l.texto);
        return out;
    }

    /// Every progress line, one a line, for failure messages.
    static std::string Painel(const monitoring::TF_IntegracaoMonitoramentoViagens& j) {
        std::string out;
        for (const auto& l : j.memoRetorno()) out += "  " + l.texto.toStdString() + "\n";
        return out;
    }

    struct Log {
        std::string recurso, identificador, chave, situacao, envio, retorno;
        int resolve = 0;
    };
    long long primeiroLog_ = 0;
    /// The log rows this test wrote, oldest first.
    std::vector<Log> Logs() {
        std::vector<Log> out;
        const auto r = conn.query(
            "SELECT UPPER(R.NOME_RECURSO), L.IDENTIFICADOR, L.CHAVE, L.SITUACAO, L.JSON_ENVIO, L.JSON_RETORNO,"
            " L.RESOLVE_INTEGRACAO FROM ZEPRA_MAT.INTEGRACAO_LOG L"
            " JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"
            " WHERE L.ID_INTEGRACAO_LOG > :primeiro ORDER BY L.ID_INTEGRACAO_LOG",
            {{"primeiro", primeiroLog_}});
        for (const auto& row : r.rows)
            out.push_back({row[0].toString().toStdString(), row[1].toString().toStdString(),
                           row[2].toString().toStdString(), row[3].toString().toStdString(),
                           row[4].toString().toStdString(), row[5].toString().toStdString(), row[6].toInt()});
        return out;
    }

    /// Resources of the fake's requests, in order.
    static std::vector<std::string> Chamadas() {
        std::vector<std::string> out;
        for (const auto& r : ravex->requisicoes()) out.push_back(r.recurso);
        return out;
    }

    QVariant Valor(const std::string& sql, const db::Params& p = {}) { return conn.queryValue(sql, p); }
};

/// The three platforms at their fakes (Pathfind API 1, Trafegus API 2, Ravex API 3), each fake
/// started once and reset for every test; the monitoring layout of company 1 chosen per test.
class TresPlataformasTest : public MonitoramentoTest {
protected:
    static inline fakes::FakePathfind* pathfind = nullptr;
    static inline fakes::FakeTrafegus* trafegus = nullptr;

    static void SetUpTestSuite() {
        MonitoramentoTest::SetUpTestSuite();
        if (!pathfind) {
            pathfind = new fakes::FakePathfind();
            pathfind->inicia(0);
            trafegus = new fakes::FakeTrafegus();
            trafegus->inicia(0);
        }
    }

    void SetUp() override {
        MonitoramentoTest::SetUp();
        pathfind->reinicia();
        trafegus->reinicia();
        conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 1",
                     {{"url", QStringLiteral("http://127.0.0.1:%1").arg(pathfind->porta())}});
        conn.execute("UPDATE zepra_mat.integracao_api SET url = :url WHERE id_integracao_api = 2",
                     {{"url", QStringLiteral("http://127.0.0.1:%1").arg(trafegus->porta())}});
    }

    /// Company 1's LAYOUT_INTEGRACAO ('P', 'T' or 'X').
    void Layout(char layout) {
        conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = :l WHERE codigo_empresa = 1",
                     {{"l", QString(QLatin1Char(layout))}});
    }
};

} // namespace zepra::test
