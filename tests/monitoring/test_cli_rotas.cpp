// The Ravex route import from the command line against the fake Ravex, run after run: a
// period imported in part goes on (the stored routes skipped, a refused route not stopping
// the ones after it, the pointer kept until every route is stored or the user lets go of the
// refused ones with --sim), a refused answer of megabytes shown in a few kilobytes and kept
// once in the log up to its limit, a login answer's token never on stderr, and a long write of
// the log that stops on the server when the program is killed.
#include "fixture_monitoramento.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace zepra::test {
namespace {

using fakes::FakeRavex;
using monitoring::TF_IntegracaoMonitoramentoViagens;

std::string Ontem() {
    return QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
}

bool Contem(const std::string& texto, const QString& parte) { return texto.find(parte.toStdString()) != std::string::npos; }

// The command opens its own connection: what it stores is committed.
class CliRotas : public MonitoramentoTest {
protected:
    void SetUp() override {
        transacaoExterna = false;
        MonitoramentoTest::SetUp();
        // the period asked is the day that starts yesterday at midnight
        conn.execute("UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao ="
                     " to_char(CURRENT_DATE - 1, 'DD/MM/YYYY') || ' 00:00:00' WHERE id_integracao_recurso = 310");
    }
    QString Ponteiro() {
        return Valor("SELECT ponteiro_integracao FROM zepra_mat.integracao_recurso WHERE id_integracao_recurso = 310")
            .toString();
    }
    long long RomaneioDaRota(const char* rota) {
        return Valor("SELECT COALESCE(MAX(sequencial_romaneio), 0) FROM zepra_ven.romaneio WHERE id_integracao_ravex = :r",
                     {{"r", QString::fromLatin1(rota)}})
            .toLongLong();
    }
    long long Romaneios(const char* rota) {
        return Valor("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex = :r",
                     {{"r", QString::fromLatin1(rota)}})
            .toLongLong();
    }
};

TEST_F(CliRotas, PeriodoImportadoEmParteContinuaNaNovaExecucao) {
    ravex->defineRotas({
        FakeRavex::Rota{9001, "ABC1D23", 1000, Ontem(), {{40011, 1}, {40012, 2}}},
        FakeRavex::Rota{9002, "GHI2J34", 1000, Ontem(), {{30001, 1}}},  // an order of company 3
        FakeRavex::Rota{9003, "DEF-5678", 1000, Ontem(), {{40013, 1}}},
    });
    const QString antes = Ponteiro();

    // 1: route 9002 refused, route 9003 still imported; without a terminal the question is
    // answered No and the period is kept
    const SaidaCli primeira = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(primeira.codigo, 1) << primeira.err;
    EXPECT_NE(primeira.err.find("Pedido não é da empresa corrente"), std::string::npos) << primeira.err;
    EXPECT_NE(primeira.err.find("Roteirização id: 9003 concluída..."), std::string::npos) << primeira.err;
    EXPECT_NE(primeira.err.find("[s/N] n (sem terminal)"), std::string::npos) << primeira.err;
    EXPECT_TRUE(Contem(primeira.err, TF_IntegracaoMonitoramentoViagens::MsgPeriodoMantido)) << primeira.err;
    EXPECT_EQ(Romaneios("9001"), 1);
    EXPECT_EQ(Romaneios("9002"), 0);
    EXPECT_EQ(Romaneios("9003"), 1);
    EXPECT_NE(primeira.out.find("pedido 40013"), std::string::npos) << primeira.out;
    EXPECT_EQ(Ponteiro(), antes);

    // 2: the same period again: the stored routes are recognised and skipped, the refused one
    // is refused again, nothing is stored twice
    ravex->zeraRegistro();
    const SaidaCli segunda = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(segunda.codigo, 1) << segunda.err;
    EXPECT_TRUE(Contem(segunda.err, TF_IntegracaoMonitoramentoViagens::MsgRotaJaImportada.arg(QStringLiteral("9001"))
                                        .arg(RomaneioDaRota("9001"))))
        << segunda.err;
    EXPECT_TRUE(Contem(segunda.err, TF_IntegracaoMonitoramentoViagens::MsgRotaJaImportada.arg(QStringLiteral("9003"))
                                        .arg(RomaneioDaRota("9003"))))
        << segunda.err;
    EXPECT_EQ(segunda.err.find("Pedido já está vinculado a um romaneio"), std::string::npos) << segunda.err;
    EXPECT_EQ(ravex->requisicoes("obterItensRota").size(), 1u) << "only the route not stored yet";
    EXPECT_EQ(Romaneios("9001"), 1);
    EXPECT_EQ(Romaneios("9003"), 1);
    EXPECT_NE(segunda.out.find("nenhuma rota importada"), std::string::npos) << segunda.out;
    EXPECT_EQ(Ponteiro(), antes);

    // 3: the planner mends route 9002 on the platform; this run stores it and the period is done
    ravex->defineRotas({
        FakeRavex::Rota{9001, "ABC1D23", 1000, Ontem(), {{40011, 1}, {40012, 2}}},
        FakeRavex::Rota{9002, "GHI2J34", 1000, Ontem(), {{40014, 1}}},
        FakeRavex::Rota{9003, "DEF-5678", 1000, Ontem(), {{40013, 1}}},
    });
    const SaidaCli terceira = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(terceira.codigo, 0) << terceira.err;
    EXPECT_EQ(Romaneios("9002"), 1);
    EXPECT_NE(terceira.out.find("pedido 40014"), std::string::npos) << terceira.out;
    EXPECT_NE(Ponteiro(), antes);

    // 4: the next run asks for the period after it
    const SaidaCli quarta = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(quarta.codigo, 0) << quarta.err;
    EXPECT_NE(quarta.err.find("Nenhuma Roteirização Disponível..."), std::string::npos) << quarta.err;
}

TEST_F(CliRotas, SimDeixaARotaRecusadaDeFora) {
    ravex->defineRotas({FakeRavex::Rota{9101, "ABC1D23", 1000, Ontem(), {{30002, 1}}},
                        FakeRavex::Rota{9102, "GHI2J34", 1000, Ontem(), {{40017, 1}}}});
    const QString antes = Ponteiro();
    const SaidaCli s = RodaCli({"--empresa", "4", "--sim", "importar-retorno"});
    EXPECT_EQ(s.codigo, 1) << "the refused order is still a red line\n" << s.err;
    EXPECT_NE(s.err.find("[s/N] s (--sim)"), std::string::npos) << s.err;
    EXPECT_TRUE(Contem(s.err, TF_IntegracaoMonitoramentoViagens::MsgRotasDeixadas.arg(QStringLiteral("9101")))) << s.err;
    EXPECT_EQ(Romaneios("9102"), 1);
    EXPECT_NE(Ponteiro(), antes);
    // the refusal stays findable among the calls that need attention
    const SaidaCli log = RodaCli({"log-integracao", "--recurso", "obterItensRota", "--situacao", "pendente", "--csv"});
    EXPECT_NE(log.out.find("Atualização de Ítens Rotas Pendente INCLUSÃO"), std::string::npos) << log.out;
}

TEST_F(CliRotas, RespostaRecusadaDeMegabytesEmPoucasLinhas) {
    std::string corpo = R"({"success":false,"data":"período bloqueado para a unidade","rotas":[)";
    while (corpo.size() < 2'000'000) corpo += R"({"id":1234567,"veiculo":{"Placa":"ABC1D23"}},)";
    corpo += "{}]}";
    ravex->script("obterRotas", {200, corpo, "application/json", 0, 1});
    const SaidaCli s = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_LT(s.err.size(), 16'000u) << "stderr of an answer of " << corpo.size() << " bytes";
    EXPECT_NE(s.err.find("data: período bloqueado para a unidade [resposta de "), std::string::npos) << s.err;

    const SaidaCli log = RodaCli({"log-integracao", "--recurso", "obterRotas", "--ultimos", "1", "--json", "--csv"});
    ASSERT_EQ(log.codigo, 0) << log.err;
    EXPECT_LT(log.out.size(), 200'000u) << "the answer kept once, up to the limit";
    EXPECT_NE(log.out.find("caracteres cortados]"), std::string::npos) << log.out.substr(log.out.size() - 300);
}

TEST_F(CliRotas, TokenDeLoginRecusadoNuncaNoStderr) {
    ravex->script("Authenticate",
                  {401, R"({"error":"invalid_grant","access_token":"tok-stderr-8080","x":1e999999})", "application/json",
                   0, 1});
    const SaidaCli s = RodaCli({"--empresa", "4", "importar-retorno"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.err.find("Erro ao executar "), std::string::npos) << s.err;
    EXPECT_EQ(s.err.find("tok-stderr-8080"), std::string::npos) << s.err;
    const SaidaCli log = RodaCli({"log-integracao", "--json", "--csv"});
    EXPECT_EQ(log.out.find("tok-stderr-8080"), std::string::npos) << log.out;
}

TEST_F(CliRotas, EscritaLongaDoLogParaNoServidorQuandoOProcessoMorre) {
    // the rows of a route's orders take long on the server, as a write of a huge answer did
    conn.executeScript(
        "CREATE FUNCTION public.log_lento() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " IF NEW.identificador LIKE 'Atualização de Ítens Rotas%' THEN PERFORM pg_sleep(20); END IF;"
        " RETURN NEW; END $$;"
        "CREATE TRIGGER log_lento BEFORE INSERT ON zepra_mat.integracao_log"
        " FOR EACH ROW EXECUTE FUNCTION public.log_lento();");
    struct Remove {
        db::Connection& c;
        ~Remove() { c.executeScript("DROP TRIGGER log_lento ON zepra_mat.integracao_log; DROP FUNCTION public.log_lento();"); }
    } remove{conn};
    ravex->defineRotas({FakeRavex::Rota{9201, "ABC1D23", 1000, Ontem(), {{40018, 1}}}});

    std::vector<std::string> args{ZEPRA_ROTEIRIZACAO_EXE, "--db", conninfo(), "--empresa", "4", "importar-retorno"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t saidas;
    posix_spawn_file_actions_init(&saidas);
    posix_spawn_file_actions_addopen(&saidas, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&saidas, 2, "/dev/null", O_WRONLY, 0);
    pid_t processo = 0;
    ASSERT_EQ(posix_spawn(&processo, argv[0], &saidas, nullptr, argv.data(), environ), 0) << argv[0];
    posix_spawn_file_actions_destroy(&saidas);

    // its connection waits inside the log write
    auto servidor = [&] {
        return Valor("SELECT COALESCE(MAX(pid), 0) FROM pg_stat_activity WHERE datname = current_database()"
                     " AND wait_event = 'PgSleep'")
            .toInt();
    };
    int backend = 0;
    QElapsedTimer espera;
    espera.start();
    while ((backend = servidor()) == 0 && espera.elapsed() < 15000)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (backend == 0) kill(processo, SIGKILL);
    ASSERT_NE(backend, 0) << "the command never reached the log write";

    ASSERT_EQ(kill(processo, SIGKILL), 0);
    int situacao = 0;
    waitpid(processo, &situacao, 0);
    QElapsedTimer fim;
    fim.start();
    auto vivo = [&] {
        return Valor("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :p", {{"p", backend}}).toInt() > 0;
    };
    while (vivo() && fim.elapsed() < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(vivo()) << "the write went on alone on the server for " << fim.elapsed() << " ms";
    EXPECT_LT(fim.elapsed(), 5000);
    EXPECT_EQ(Romaneios("9201"), 0) << "the route's transaction went with it";
}

} // namespace
} // namespace zepra::test
