// The command line's trip-monitoring operations on the demo data against the fake Ravex:
// "enviar-pedido" (the progress lines on stderr, exit 1 after a red line) and
// "log-integracao" (filters, CSV, the JSON on demand).
#include "fixture_monitoramento.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>
#include <vector>

namespace zepra::test {
namespace {

using test::SaidaCli;

using test::RodaCli;

// The command opens its own connection: the demo and the fake's address are committed once;
// each test works on orders of its own.
class CliMonitoramento : public MonitoramentoTest {
protected:
    void SetUp() override {
        // Must be set before the base SetUp runs. The command reads through a connection of its
        // own, and rows held in an uncommitted test transaction would be invisible to it.
        transacaoExterna = false;
        MonitoramentoTest::SetUp();
        // each route import asks for the day after yesterday's start, whatever ran before
        conn.execute("UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao ="
                     " to_char(CURRENT_DATE - 1, 'DD/MM/YYYY') || ' 00:00:00' WHERE id_integracao_recurso = 310");
    }
};

TEST_F(CliMonitoramento, EnviarPedidoMostraAsLinhasEMarca) {
    const SaidaCli s = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40008"});
    // The command's stderr is streamed into the checks so that a failure shows which progress line
    // the run stopped at.
    EXPECT_EQ(s.codigo, 0) << s.err;
    EXPECT_NE(s.err.find("Pedido integrado com sucesso..."), std::string::npos) << s.err;
    // One comparison covers both columns: in PostgreSQL || yields NULL when either side is NULL,
    // so a row with only one of them filled doesn't give "EAPI".
    EXPECT_EQ(Valor("SELECT situacao_integracao || nome_arquivo FROM zepra_ven.pedido_integracao"
                    " WHERE sequencial_pedido = 40008").toString(),
              QStringLiteral("EAPI"));
}

TEST_F(CliMonitoramento, EnviarPedidoQueFalhaSaiComUm) {
    // The body is plain text, and the red line expected below ends with it word for word.
    ravex->script("enviarPedido", {500, "falha interna", "text/plain", 0, 1});
    const SaidaCli s = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.err.find("Atenção! Falha no Envio do Pedido - falha interna"), std::string::npos) << s.err;
    // A failed send leaves no integration row at all, rather than a row with another status.
    EXPECT_TRUE(Valor("SELECT COUNT(*) FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 40009").toInt() == 0);
}

// Two kinds of refusal with different exit codes: 1 when the order or the company's layout rules
// the send out, 2 when the argument is missing or isn't a number.
TEST_F(CliMonitoramento, EnviarPedidoRecusas) {
    const SaidaCli outroLayout = RodaCli({"--empresa", "3", "enviar-pedido", "--pedido", "30001"});
    EXPECT_EQ(outroLayout.codigo, 1);
    EXPECT_NE(outroLayout.err.find("não usa o Ravex 2.0"), std::string::npos) << outroLayout.err;
    const SaidaCli foraDaLista = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40013"});
    EXPECT_EQ(foraDaLista.codigo, 1);
    EXPECT_NE(foraDaLista.err.find("não está na lista Pendentes"), std::string::npos) << foraDaLista.err;
    EXPECT_EQ(RodaCli({"--empresa", "4", "enviar-pedido"}).codigo, 2);
    EXPECT_EQ(RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "abc"}).codigo, 2);
    // Checked last so that it covers the four runs above: each refusal comes before any request is
    // made.
    EXPECT_TRUE(ravex->requisicoes().empty()) << "nothing reached the platform";
}

TEST_F(CliMonitoramento, LogIntegracaoFiltraEMostraOJsonQuandoPedido) {
    // The HTTP status is 200, yet "success":false in the body makes the send a failure with exit
    // 1.
    ravex->script("enviarPedido", {200, R"({"success":false,"data":"unidade inválida"})", "application/json", 0, 1});
    // An ASSERT, because this run writes the log row that the queries below look for.
    ASSERT_EQ(RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40010"}).codigo, 1);

    // The resource is given in capitals while the log holds "enviarPedido", so the filter has to
    // ignore case.
    const SaidaCli csv = RodaCli({"log-integracao", "--recurso", "ENVIARPEDIDO", "--situacao", "pendente", "--csv"});
    ASSERT_EQ(csv.codigo, 0) << csv.err;
    // rfind with position 0 can match only at the start, so this requires the header to be the
    // very first line.
    EXPECT_EQ(csv.out.rfind("Id;Data;API;Recurso;Identificador;Chave;Situação\n", 0), 0u) << csv.out;
    // The text starts at the separator after the API column, which leaves Id, Data and API
    // unchecked, and ends with the newline, so Situação must be the last column.
    EXPECT_NE(csv.out.find(";enviarPedido;Envio de Pedido Pendente INCLUSÃO;0;Integração Pendente (Falha)\n"),
              std::string::npos)
        << csv.out;
    EXPECT_EQ(csv.out.find("unidade inválida"), std::string::npos) << "the JSON only on demand";

    const SaidaCli json = RodaCli({"log-integracao", "--recurso", "enviarPedido", "--situacao", "pendente", "--json", "--csv"});
    EXPECT_NE(json.out.find("unidade inválida"), std::string::npos) << json.out;
    // CSV doubles each quote inside a quoted field: "numero":"40010" in the request body is
    // printed as ""numero"":""40010"".
    EXPECT_NE(json.out.find(R"(""numero"":""40010"")"), std::string::npos) << "the body sent, CSV-quoted:\n" << json.out;

    const SaidaCli concluidas = RodaCli({"log-integracao", "--situacao", "concluida", "--recurso", "enviarPedido"});
    EXPECT_EQ(concluidas.out.find("Pendente"), std::string::npos) << concluidas.out;

    const SaidaCli nenhuma = RodaCli({"log-integracao", "--chave", "nao-existe"});
    EXPECT_EQ(nenhuma.codigo, 0);
    // Without --csv the columns are parted by two spaces. A filter that matches nothing still
    // prints the header and is no error.
    EXPECT_EQ(nenhuma.out, "Id  Data  API  Recurso  Identificador  Chave  Situação\n");

    EXPECT_EQ(RodaCli({"log-integracao", "--situacao", "talvez"}).codigo, 2);
}

// ---- layout 4 through the routing window's operations: routes and vehicles ----

struct CasoCliRavex {
    // Becomes the test's name suffix in gtest, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* nome;
    const char* recurso;   ///< resource with a scripted answer ("" for none)
    // Like corpo, read only when recurso isn't empty.
    int status;
    const char* corpo;
    // Appended after "--empresa 4 --sim", so a case lists only the operation and its own options.
    std::vector<std::string> args;
    int codigo;
    // An empty text is found at position 0 of any output, so "" means stdout isn't checked.
    const char* saida;     ///< on stdout
    const char* linha;     ///< a progress line on stderr
};

// WithParamInterface rather than TestWithParam: the fixture already derives from gtest's Test, and
// a second Test base would make it ambiguous.
class CliRavex : public CliMonitoramento, public ::testing::WithParamInterface<CasoCliRavex> {};

TEST_P(CliRavex, LinhasNoStderrESaidaPeloResultado) {
    const CasoCliRavex& c = GetParam();
    // With an empty recurso nothing is scripted and the fake gives its own answer.
    if (*c.recurso) ravex->script(c.recurso, {c.status, c.corpo, "application/json", 0, 1});
    std::vector<std::string> args{"--empresa", "4", "--sim"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const SaidaCli s = RodaCli(args);
    EXPECT_EQ(s.codigo, c.codigo) << s.out << s.err;
    EXPECT_NE(s.out.find(c.saida), std::string::npos) << s.out;
    EXPECT_NE(s.err.find(c.linha), std::string::npos) << s.err;
}

// failures first: the committed demo keeps what a successful run stored
INSTANTIATE_TEST_SUITE_P(
    Casos, CliRavex,
    ::testing::Values(
        CasoCliRavex{"rotas_erro_do_servidor", "obterRotas", 500, R"({"message":"erro"})", {"importar-retorno"}, 1,
                     "nenhuma rota importada", "Atenção! Falha na Atualização de Rotas - {\"message\":\"erro\"}"},
        CasoCliRavex{"rotas_importadas", "", 0, "", {"importar-retorno"}, 0,
                     "  pedido 40005  ordem de carregamento 2", "Roteirização id: 7002 concluída..."},
        CasoCliRavex{"veiculo_recusado", "enviarVeiculo", 200, R"({"success":false,"data":"placa duplicada"})",
                     {"carga-inicial", "veiculos", "--veiculos", "2,3"}, 3, "",
                     "Atenção! Falha no Envio do Veículo - {\"success\":false,\"data\":\"placa duplicada\"}"},
        CasoCliRavex{"veiculos_enviados", "", 0, "", {"carga-inicial", "veiculos", "--veiculos", "2,3"}, 0,
                     "veículos enviados ao Ravex: 2", "Veículo enviado com sucesso..."}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(CliMonitoramento, ImportarRetornoRavexListaOsRomaneios) {
    // a route of its own (orders no other test links), listed in the platform's loading order
    const std::string ontem = QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0))
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    // Order 40006 comes first in the route but loads second, so output in the route's own sequence
    // would fail the last check. Yesterday at noon lies inside the period that SetUp makes the
    // import ask for.
    ravex->defineRotas({fakes::FakeRavex::Rota{7101, "DEF-5678", 1000, ontem, {{40006, 2}, {40003, 1}}}});
    const SaidaCli s = RodaCli({"--empresa", "4", "importar-retorno", "--csv"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const auto r = conn.query(
        "SELECT ro.sequencial_romaneio FROM zepra_ven.romaneio ro WHERE ro.id_integracao_ravex = '7101'");
    // The manifest number is generated by the import, so it is looked up by the route's id;
    // exactly one row also shows that the route was stored once.
    ASSERT_EQ(r.rows.size(), 1u);
    const std::string m = r.rows[0][0].toString().toStdString();
    std::vector<std::string> pedidos;  // "order;loading order" of the manifest's lines, in output order
    size_t inicio = 0;
    // The leading newline ties the match to the start of a line, so manifest 5 isn't found inside
    // 15. The header line supplies that newline for the first row.
    while ((inicio = s.out.find("\n" + m + ";", inicio)) != std::string::npos) {
        const size_t fim = s.out.find('\n', inicio + 1);
        const std::string linha = s.out.substr(inicio + 1, fim - inicio - 1);
        EXPECT_EQ(linha.rfind(m + ";DEF-5678;3;", 0), 0u) << linha;  // its plate and vehicle
        const auto partes = QString::fromStdString(linha).split(u';');
        // Guards the indexes 5 and 6 read next, the order and its loading position.
        ASSERT_GE(partes.size(), 7);
        pedidos.push_back((partes[5] + u';' + partes[6]).toStdString());
        // Resumes on the newline that closes this line, not after it: the same character opens the
        // match for the next line, and skipping it would lose every second row.
        inicio = fim;
    }
    EXPECT_EQ(pedidos, (std::vector<std::string>{"40003;1", "40006;2"})) << s.out;
}

TEST_F(CliMonitoramento, RomaneioRavexEnviaCancelaEFalha) {
    const SaidaCli envia = RodaCli({"--empresa", "4", "monitoramento", "envia", "--romaneio", "42"});
    EXPECT_EQ(envia.codigo, 0) << envia.err;
    EXPECT_NE(envia.err.find("Notas Fiscal Concluída"), std::string::npos) << envia.err;
    // COUNT of a column skips NULLs, so this counts the items of notes 4 and 5 that hold an
    // integration id: 6 after the send, 0 after the cancel below.
    EXPECT_EQ(Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)")
                  .toInt(),
              6);
    // Without --sim the cancel ends with 1. The trip is still there afterwards, since the next run
    // cancels it successfully.
    const SaidaCli semSim = RodaCli({"--empresa", "4", "monitoramento", "cancela", "--romaneio", "42"});
    EXPECT_EQ(semSim.codigo, 1);
    const SaidaCli cancela = RodaCli({"--empresa", "4", "--sim", "monitoramento", "cancela", "--romaneio", "42"});
    EXPECT_EQ(cancela.codigo, 0) << cancela.err;
    EXPECT_NE(cancela.err.find("Viagem Faturada cancelada com sucesso"), std::string::npos) << cancela.err;
    EXPECT_TRUE(Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").isNull());
    EXPECT_EQ(Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)")
                  .toInt(),
              0);
    // The cancel cleared the trip, so the same manifest can be sent again, and this time the
    // invoice call is the one that fails.
    ravex->script("enviarNotasFiscais", {500, "fora do ar", "text/plain", 0, 1});
    const SaidaCli falha = RodaCli({"--empresa", "4", "monitoramento", "envia", "--romaneio", "42"});
    EXPECT_EQ(falha.codigo, 1);
    EXPECT_NE(falha.err.find("Atenção! Falha no Envio da Nota Fiscal - fora do ar"), std::string::npos) << falha.err;
}

TEST_F(CliMonitoramento, AjudaDasOperacoes) {
    for (const char* op : {"enviar-pedido", "log-integracao"}) {
        // Help needs neither a company nor the operation's other arguments, and goes to stdout
        // with exit 0.
        const SaidaCli s = RodaCli({op, "--help"});
        EXPECT_EQ(s.codigo, 0);
        EXPECT_NE(s.out.find(op), std::string::npos);
        EXPECT_NE(s.out.find("0"), std::string::npos) << "exit codes listed";
    }
}

} // namespace
} // namespace zepra::test
