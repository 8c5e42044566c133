// The command line's trip-monitoring operations on the demo data against the fake Ravex:
// "enviar-pedido" (the progress lines on stderr, exit 1 after a red line) and
// "log-integracao" (filters, CSV, the JSON on demand).
#include "cli/cli.h"
#include "fixture_monitoramento.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zepra::test {
namespace {

struct Saida {
    int codigo;
    std::string out, err;
};

Saida Roda(std::vector<std::string> args) {
    args.insert(args.begin(), {"roteirizacao", "--db", conninfo()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int codigo = cli::run(static_cast<int>(argv.size()), argv.data());
    return {codigo, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

// The command opens its own connection: the demo and the fake's address are committed once;
// each test works on orders of its own.
class CliMonitoramento : public MonitoramentoTest {
protected:
    void SetUp() override {
        transacaoExterna = false;
        MonitoramentoTest::SetUp();
    }
};

TEST_F(CliMonitoramento, EnviarPedidoMostraAsLinhasEMarca) {
    const Saida s = Roda({"--empresa", "4", "enviar-pedido", "--pedido", "40008"});
    EXPECT_EQ(s.codigo, 0) << s.err;
    EXPECT_NE(s.err.find("Pedido integrado com sucesso..."), std::string::npos) << s.err;
    EXPECT_EQ(Valor("SELECT situacao_integracao || nome_arquivo FROM zepra_ven.pedido_integracao"
                    " WHERE sequencial_pedido = 40008").toString(),
              QStringLiteral("EAPI"));
}

TEST_F(CliMonitoramento, EnviarPedidoQueFalhaSaiComUm) {
    ravex->script("enviarPedido", {500, "falha interna", "text/plain", 0, 1});
    const Saida s = Roda({"--empresa", "4", "enviar-pedido", "--pedido", "40009"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.err.find("Atenção! Falha no Envio do Pedido - falha interna"), std::string::npos) << s.err;
    EXPECT_TRUE(Valor("SELECT COUNT(*) FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 40009").toInt() == 0);
}

TEST_F(CliMonitoramento, EnviarPedidoRecusas) {
    const Saida outroLayout = Roda({"--empresa", "3", "enviar-pedido", "--pedido", "30001"});
    EXPECT_EQ(outroLayout.codigo, 1);
    EXPECT_NE(outroLayout.err.find("não usa o Ravex 2.0"), std::string::npos) << outroLayout.err;
    const Saida foraDaLista = Roda({"--empresa", "4", "enviar-pedido", "--pedido", "40013"});
    EXPECT_EQ(foraDaLista.codigo, 1);
    EXPECT_NE(foraDaLista.err.find("não está na lista Pendentes"), std::string::npos) << foraDaLista.err;
    EXPECT_EQ(Roda({"--empresa", "4", "enviar-pedido"}).codigo, 2);
    EXPECT_EQ(Roda({"--empresa", "4", "enviar-pedido", "--pedido", "abc"}).codigo, 2);
    EXPECT_TRUE(ravex->requisicoes().empty()) << "nothing reached the platform";
}

TEST_F(CliMonitoramento, LogIntegracaoFiltraEMostraOJsonQuandoPedido) {
    ravex->script("enviarPedido", {200, R"({"success":false,"data":"unidade inválida"})", "application/json", 0, 1});
    ASSERT_EQ(Roda({"--empresa", "4", "enviar-pedido", "--pedido", "40010"}).codigo, 1);

    const Saida csv = Roda({"log-integracao", "--recurso", "ENVIARPEDIDO", "--situacao", "pendente", "--csv"});
    ASSERT_EQ(csv.codigo, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("Id;Data;API;Recurso;Identificador;Chave;Situação\n", 0), 0u) << csv.out;
    EXPECT_NE(csv.out.find(";enviarPedido;Envio de Pedido Pendente INCLUSÃO;0;Integração Pendente (Falha)\n"),
              std::string::npos)
        << csv.out;
    EXPECT_EQ(csv.out.find("unidade inválida"), std::string::npos) << "the JSON only on demand";

    const Saida json = Roda({"log-integracao", "--recurso", "enviarPedido", "--situacao", "pendente", "--json", "--csv"});
    EXPECT_NE(json.out.find("unidade inválida"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"(""numero"":""40010"")"), std::string::npos) << "the body sent, CSV-quoted:\n" << json.out;

    const Saida concluidas = Roda({"log-integracao", "--situacao", "concluida", "--recurso", "enviarPedido"});
    EXPECT_EQ(concluidas.out.find("Pendente"), std::string::npos) << concluidas.out;

    const Saida nenhuma = Roda({"log-integracao", "--chave", "nao-existe"});
    EXPECT_EQ(nenhuma.codigo, 0);
    EXPECT_EQ(nenhuma.out, "Id  Data  API  Recurso  Identificador  Chave  Situação\n");

    EXPECT_EQ(Roda({"log-integracao", "--situacao", "talvez"}).codigo, 2);
}

TEST_F(CliMonitoramento, AjudaDasOperacoes) {
    for (const char* op : {"enviar-pedido", "log-integracao"}) {
        const Saida s = Roda({op, "--help"});
        EXPECT_EQ(s.codigo, 0);
        EXPECT_NE(s.out.find(op), std::string::npos);
        EXPECT_NE(s.out.find("0"), std::string::npos) << "exit codes listed";
    }
}

} // namespace
} // namespace zepra::test
