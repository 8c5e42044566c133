// The Ravex route import from the command line against the fake Ravex, run after run: a
// period imported in part goes on (the stored routes skipped, a refused route not stopping
// the ones after it, the pointer kept until every route is stored or the user lets go of the
// refused ones with --sim), a refused answer of megabytes shown in a few kilobytes and kept
// once in the log up to its limit, and a login answer's token never on stderr.
#include "fixture_monitoramento.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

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

} // namespace
} // namespace zepra::test
