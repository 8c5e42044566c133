// Orders and vehicles sent to the fake Ravex from the demo data: the calls made and their
// bodies, the ids written back, the order marked as sent, the log rows and the progress lines;
// and what a refusal, an HTTP error, a time-out or an answer that cannot be read leave behind.
#include "fixture_monitoramento.h"

#include "monitoring/campos_json.h"

#include <nlohmann/json.hpp>

namespace zepra::test {
namespace {

using monitoring::Json;
using monitoring::TF_IntegracaoMonitoramentoViagens;

// Sends orders through a window and reads back what is left: the bodies the fake received and the
// mark in pedido_integracao.
class EnvioPedido : public MonitoramentoTest {
protected:
    // Opens a new window for each send, so a second call for the same order can build just on what
    // the first left in the database. The window is returned for the checks on its error flag and
    // progress lines. The cast to double is exact for order numbers up to 2^53.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> EnviaPedido(long long pedido, int empresa = 4) {
        auto j = Janela(empresa);
        j->vSequencialPedido = static_cast<double>(pedido);
        j->btnEnviaPedidosClick();
        return j;
    }

    // Body of request n, counted from zero, among those made to one resource. A request that was
    // not made gives a null value, and a body that does not parse gives a discarded one, because
    // the false argument turns exceptions off.
    static Json Corpo(const std::string& recurso, size_t n = 0) {
        const auto r = ravex->requisicoes(recurso);
        if (n >= r.size()) return Json();
        return Json::parse(r[n].corpo, nullptr, false);
    }

    // The order's status, its integration status and the file name joined by bars, as in
    // "F|E|API". Empty when the order has no row; a NULL in one of the three columns also gives
    // empty, since || with NULL is NULL in SQL.
    std::string Marca(long long pedido) {
        const auto r = conn.query("SELECT situacao_pedido || '|' || situacao_integracao || '|' || nome_arquivo"
                                  " FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = :p",
                                  {{"p", pedido}});
        return r.rows.empty() ? std::string() : r.rows[0][0].toString().toStdString();
    }
};

// Follows order 40007, whose customer, customer group and two of its products have no Ravex id
// yet. Each record needs the id of the one before it: the point carries the group's, the order the
// point's, and the items go to the order's address with their products' ids.
TEST_F(EnvioPedido, ClienteGrupoEProdutosDesconhecidosVaoAntesDoPedido) {
    auto j = EnviaPedido(40007);

    // Nine calls: the login, the group, the point, two products, the order and three items. There
    // are three items but two product calls because the first item's product already has its id,
    // PD-2.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Authenticate", "enviarGrupoReferencia", "enviarPontoReferencia",
                                                    "enviarProdutos", "enviarProdutos", "enviarPedido",
                                                    "enviarItensPedido", "enviarItensPedido", "enviarItensPedido"}));
    EXPECT_FALSE(j->HouveErro());
    EXPECT_EQ(ravex->logins(), 1);

    // bodies, members in order, numbers with "." and no grouping
    EXPECT_EQ(Corpo("enviarGrupoReferencia").dump(), R"({"nome":"MERCEARIA"})");
    const Json ponto = Corpo("enviarPontoReferencia");
    EXPECT_EQ(ponto["codigo"], "1015");
    EXPECT_EQ(ponto["tipoPessoa"], "F");
    EXPECT_EQ(ponto["contato"], ponto["email"]);
    EXPECT_EQ(ponto["latitude"], "0");
    // The id is read from the table after the send and compared with the request, which checks at
    // once that it was written back and that the next call used it.
    const std::string grupo = Valor("SELECT id_integracao_ravex FROM zepra_fin.tipo_cliente WHERE sequencial_tipo_cliente = 7")
                                  .toString()
                                  .toStdString();
    EXPECT_FALSE(grupo.empty());
    EXPECT_EQ(ponto["grupoReferenciaId"], grupo) << "the point carries the group just created";
    // The first product sent is number 7, as the key of its log row shows further down. Code 3002
    // goes before 2101, so the codes do not set the order.
    EXPECT_EQ(Corpo("enviarProdutos", 0)["codigo"], "3002");
    EXPECT_EQ(Corpo("enviarProdutos", 1)["codigo"], "2101");

    const Json pedido = Corpo("enviarPedido");
    // The names are collected by iterating because a lookup by key would not notice a member that
    // moved or was added. The expected order is not alphabetical, so Json has to keep the members
    // as they arrived.
    std::vector<std::string> membros;
    for (auto it = pedido.begin(); it != pedido.end(); ++it) membros.push_back(it.key());
    EXPECT_EQ(membros, (std::vector<std::string>{"numero", "estimativaEntrega", "dataPedido", "pesoBruto",
                                                 "pesoLiquido", "valorPedido", "observacoes", "unidadeId",
                                                 "pontoReferenciaId"}));
    EXPECT_EQ(pedido["numero"], "40007");
    EXPECT_EQ(pedido["pesoBruto"], "120.75") << "the product with the lowest code, bulk kg item";
    EXPECT_EQ(pedido["pesoLiquido"], pedido["pesoBruto"]);
    EXPECT_EQ(pedido["unidadeId"], "101") << "the unit of company 1, where the ERP keeps the settings";
    const std::string ponto_id =
        Valor("SELECT id_integracao_ravex FROM zepra_fin.cliente WHERE codigo_cliente = 1015").toString().toStdString();
    EXPECT_EQ(pedido["pontoReferenciaId"], ponto_id);
    // The date itself depends on the data, so just the end is checked: milliseconds written as
    // zeros and the Z of UTC.
    EXPECT_TRUE(std::string(pedido["dataPedido"]).ends_with(".000Z"));

    const auto itens = ravex->requisicoes("enviarItensPedido");
    // Stops the test when an item is missing, since the lines below index into the list.
    ASSERT_EQ(itens.size(), 3u);
    const std::string idPedido =
        Valor("SELECT id_integracao_ravex FROM zepra_ven.pedido WHERE sequencial_pedido = 40007").toString().toStdString();
    // The items' address contains the id that Ravex gave the order, so the order must be sent, and
    // its id stored, before the first item.
    EXPECT_EQ(itens[0].caminho, "/api/v1/pedidos/" + idPedido + "/itens");
    // Quantity and price go as text with a point and no trailing zeros: 49.9, not 49.90. Parsing
    // and dumping again removes differences of spacing and leaves the members in their order.
    EXPECT_EQ(Json::parse(itens[0].corpo).dump(), R"({"quantidade":"120.75","valorUnitario":"49.9","produtoId":"PD-2"})");
    EXPECT_EQ(Json::parse(itens[1].corpo)["produtoId"],
              Valor("SELECT id_integracao_ravex FROM zepra_ven.produto WHERE sequencial_produto = 7").toString().toStdString());

    // every request after the login carries the token, which is kept where the ERP keeps it
    const std::string token = Valor("SELECT token FROM zepra_mat.integracao_api WHERE id_integracao_api = 3")
                                  .toString()
                                  .toStdString();
    // Makes sure that a whole token was stored before it is used below; with an empty one the
    // header check would compare with a bare "Bearer ".
    ASSERT_EQ(token.size(), 40u);
    // Each request is taken as a copy because operator[] on the headers is not a const operation.
    for (auto r : ravex->requisicoes())
        if (r.recurso != "Authenticate") {
            EXPECT_EQ(r.cabecalhos["authorization"], "Bearer " + token);
        }

    // ids written back, order marked, last line green
    EXPECT_EQ(Valor("SELECT count(*) FROM zepra_ven.item_pedido WHERE sequencial_pedido = 40007"
                    " AND id_integracao_ravex IS NOT NULL").toInt(), 3);
    EXPECT_EQ(Valor("SELECT count(*) FROM zepra_ven.produto WHERE sequencial_produto IN (7, 12)"
                    " AND id_integracao_ravex IS NOT NULL").toInt(), 2);
    EXPECT_EQ(Marca(40007), "F|E|API");
    ASSERT_FALSE(j->memoRetorno().empty());
    EXPECT_EQ(j->memoRetorno().back().texto, QStringLiteral("Pedido integrado com sucesso..."));
    EXPECT_EQ(j->memoRetorno().back().cor, LogColor::Green);

    // one log row per call, each completed, no secret anywhere
    const auto logs = Logs();
    std::vector<std::string> recursos, identificadores;
    for (const auto& l : logs) {
        recursos.push_back(l.recurso);
        identificadores.push_back(l.identificador);
        // The same outcome is required of each of the nine rows, the login's included, so one
        // failed call among them would show here with its identifier.
        EXPECT_EQ(l.situacao, "Integração Concluida") << l.identificador;
        EXPECT_EQ(l.resolve, 0);
        for (const std::string* texto : {&l.envio, &l.retorno, &l.identificador, &l.chave})
            EXPECT_EQ(texto->find(token), std::string::npos) << "no token in the log";
    }
    EXPECT_NE(logs.at(0).retorno.find(R"("access_token":"***")"), std::string::npos) << logs.at(0).retorno;
    EXPECT_EQ(logs.at(0).envio, "{}") << "the form login is logged as an empty object";
    EXPECT_EQ(recursos, (std::vector<std::string>{"AUTHENTICATE", "ENVIARGRUPOREFERENCIA", "ENVIARPONTOREFERENCIA",
                                                  "ENVIARPRODUTOS", "ENVIARPRODUTOS", "ENVIARPEDIDO",
                                                  "ENVIARITENSPEDIDO", "ENVIARITENSPEDIDO", "ENVIARITENSPEDIDO"}));
    EXPECT_EQ(identificadores[0], "Atualização Token INCLUSÃO");
    EXPECT_EQ(identificadores[1], "Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO");
    EXPECT_EQ(identificadores[5], "Confirmação de Envio do Pedido Concluído INCLUSÃO");
    // Row 3 is the first product call, after the login, the group and the point; its key is the
    // product's number.
    EXPECT_EQ(logs[3].chave, "7");
    // Row 6 is the first item call. Its key is the item's own number, 400071, not the number of
    // the order.
    EXPECT_EQ(logs[6].chave, "400071");
}

// The ids written by the first send are what stops the second from repeating calls. An order with
// nothing left to send still ends with the success line and keeps its mark.
TEST_F(EnvioPedido, SegundoEnvioNaoRepeteNadaEMantemAMarca) {
    EnviaPedido(40007);
    // Clears the recorded calls but leaves the issued token valid, so whatever is recorded
    // afterwards belongs to the second send.
    ravex->zeraRegistro();
    auto j = EnviaPedido(40007);
    EXPECT_TRUE(Chamadas().empty()) << "token reused, every record already carries its id";
    EXPECT_EQ(Marca(40007), "F|E|API");
    EXPECT_EQ(j->memoRetorno().back().texto, QStringLiteral("Pedido integrado com sucesso..."));
}

TEST_F(EnvioPedido, LinhaExistenteJaEnviadaFicaComoEstava) {
    // order 40013 is already marked "E" with another status and carries every Ravex id
    const std::string antes = Marca(40013);
    ASSERT_EQ(antes, "F|E|API");
    // Gives the row a status other than the usual F, so a send that wrote the row anew with F
    // would be noticed.
    conn.execute("UPDATE zepra_ven.pedido_integracao SET situacao_pedido = 'L' WHERE sequencial_pedido = 40013");
    conn.execute("UPDATE zepra_ven.pedido SET situacao = 'L' WHERE sequencial_pedido = 40013");
    EnviaPedido(40013);
    EXPECT_EQ(Marca(40013), "L|E|API");
    EXPECT_TRUE(ravex->requisicoes("enviarPedido").empty());
}

// With the third item moved to product 7, which the second item already uses, the order has one
// unknown product instead of two. It must go once, while the three items are still sent one by
// one.
TEST_F(EnvioPedido, ProdutoDeDoisItensVaiUmaVez) {
    conn.execute("UPDATE zepra_ven.item_pedido SET sequencial_produto = 7 WHERE sequencial_item_pedido = 400073");
    EnviaPedido(40007);
    EXPECT_EQ(ravex->requisicoes("enviarProdutos").size(), 1u);
    EXPECT_EQ(ravex->requisicoes("enviarItensPedido").size(), 3u);
}

// An order is looked up within the window's company, so one from another company counts as an
// error and leaves no mark.
TEST_F(EnvioPedido, PedidoForaDaEmpresaNaoEnviaNada) {
    auto j = EnviaPedido(30007);  // company 3's order, window of company 4
    EXPECT_TRUE(j->HouveErro());
    EXPECT_EQ(ravex->requisicoes("enviarPedido").size(), 0u);
    EXPECT_EQ(Marca(30007), "");
}

// With company 1 set to another platform's layout, the send is refused before the login, so not
// even Authenticate is recorded.
TEST_F(EnvioPedido, LayoutQueNaoERavexNaoAutentica) {
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'P' WHERE codigo_empresa = 1");
    auto j = EnviaPedido(40007);
    EXPECT_TRUE(Chamadas().empty());
    EXPECT_TRUE(j->HouveErro());
}

// Without an API chosen for Ravex the check stops the send before any call. The whole list of red
// lines is compared, so a second message would fail the test too.
TEST_F(EnvioPedido, SemApiRavexAChecagemRecusa) {
    conn.execute("UPDATE zepra_ven.parametros SET id_api_ravex = NULL WHERE codigo_empresa = 1");
    auto j = EnviaPedido(40007);
    EXPECT_TRUE(Chamadas().empty());
    EXPECT_EQ(Linhas(*j, LogColor::Red),
              std::vector<QString>{TF_IntegracaoMonitoramentoViagens::MsgApiNaoEncontrada});
}

// Resource 305 is enviarPedido. The test asks that no order request goes out and that the single
// red line names the missing resource and its API; it does not say whether the customer and
// products went before it.
TEST_F(EnvioPedido, RecursoNaoParametrizado) {
    conn.execute("DELETE FROM zepra_mat.integracao_recurso WHERE id_integracao_recurso = 305");
    auto j = EnviaPedido(40007);
    EXPECT_TRUE(ravex->requisicoes("enviarPedido").empty());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_EQ(vermelhas.size(), 1u);
    EXPECT_EQ(vermelhas[0], QStringLiteral("Atenção, recurso enviarPedido não parametrizado na API 3, verifique "
                                           "no console de Integração."));
    EXPECT_EQ(Marca(40007), "");
}

// ---- a failed call: red line, log row, nothing marked ------------------------------------------

struct CasoFalha {
    // Becomes the test's suffix, so it must be unique in the list and made of characters that
    // GoogleTest accepts in a name.
    const char* nome;
    // The resource that gets the scripted answer; calls to the others are answered by the fake as
    // usual.
    const char* recurso;
    int status;
    const char* corpo;
    // Wait before the answer, in milliseconds. It has to exceed the 3000 ms that Janela sets for
    // the case to time out.
    int atrasoMs;
    const char* situacaoLog;  // outcome text of the failure's row
};

class FalhaNoEnvio : public EnvioPedido, public ::testing::WithParamInterface<CasoFalha> {};

// The calls before the chosen resource succeed and the failure ends the send, so the last log row
// must be that of the failed call. This holds at whichever step the failure comes.
TEST_P(FalhaNoEnvio, LinhaVermelhaLogENadaMarcado) {
    const CasoFalha& c = GetParam();
    ravex->script(c.recurso, {c.status, c.corpo, "application/json", c.atrasoMs, 1});
    auto j = EnviaPedido(40007);

    EXPECT_TRUE(j->HouveErro());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_TRUE(vermelhas.back().startsWith(QStringLiteral("Atenção! Falha no Envio"))) << vermelhas.back().toStdString();
    EXPECT_EQ(Marca(40007), "") << "nothing marked after a failed call";
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    const Log& ultimo = logs.back();
    // Logs returns the resource names in upper case, so the expected name is raised in the same
    // way before comparing.
    EXPECT_EQ(ultimo.recurso, QString::fromUtf8(c.recurso).toUpper().toStdString());
    EXPECT_EQ(ultimo.situacao, c.situacaoLog);
    EXPECT_EQ(ultimo.resolve, 1);
    EXPECT_TRUE(ultimo.identificador.find("Pendente") != std::string::npos) << ultimo.identificador;
    // the failed resource's own log row keeps the platform's answer, not the abort text
    if (c.atrasoMs == 0 && std::string(c.corpo).size() < 1000) {
        // The stored answer must equal the body sent, even when it is HTML or plain text. Delayed
        // cases are left out because their answer did not arrive in time to be kept.
        EXPECT_EQ(ultimo.retorno, c.corpo);
    }
}

// The outcome text follows the HTTP status: 401 gives Cliente, 500 gives Servidor, and a failure
// with status 200 gives Falha. A 200 fails when success is false, when data is missing or an
// object such as {"id":5}, when the body is not JSON, or when it takes 5000 ms against a limit of
// 3000.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaNoEnvio,
    ::testing::Values(
        CasoFalha{"RecusaDoPedido", "enviarPedido", 200, R"({"success":false,"data":"Unidade inválida"})", 0,
                  "Integração Pendente (Falha)"},
        CasoFalha{"PedidoNaoJson", "enviarPedido", 200, "<html>manutenção</html>", 0, "Integração Pendente (Falha)"},
        CasoFalha{"PedidoSemData", "enviarPedido", 200, R"({"success":true})", 0, "Integração Pendente (Falha)"},
        CasoFalha{"PedidoDataObjeto", "enviarPedido", 200, R"({"success":true,"data":{"id":5}})", 0,
                  "Integração Pendente (Falha)"},
        CasoFalha{"Pedido401", "enviarPedido", 401, R"({"message":"denied"})", 0, "Integração Pendente (Cliente)"},
        CasoFalha{"Pedido500", "enviarPedido", 500, R"({"message":"erro interno"})", 0,
                  "Integração Pendente (Servidor)"},
        CasoFalha{"PedidoLento", "enviarPedido", 200, R"({"success":true,"data":1})", 5000,
                  "Integração Pendente (Falha)"},
        CasoFalha{"GrupoRecusado", "enviarGrupoReferencia", 200, R"({"success":false,"data":"nome"})", 0,
                  "Integração Pendente (Falha)"},
        CasoFalha{"Produto500", "enviarProdutos", 500, "falhou", 0, "Integração Pendente (Servidor)"},
        CasoFalha{"ItemRecusado", "enviarItensPedido", 200, R"({"success":false,"data":"produto"})", 0,
                  "Integração Pendente (Falha)"}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::string(i.param.nome); });

// The body is well-formed and says success, with 52,428,800 characters in data, so its size is the
// reason it must fail. The log must not receive it either.
TEST_F(EnvioPedido, RespostaDe50MBFalhaSemLerTudo) {
    std::string enorme = R"({"success":true,"data":")" + std::string(50u * 1024u * 1024u, 'x') + "\"}";
    ravex->script("enviarPedido", {200, enorme, "application/json", 0, 1});
    enorme.clear();
    auto j = EnviaPedido(40007);
    EXPECT_TRUE(j->HouveErro());
    EXPECT_EQ(Marca(40007), "");
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().recurso, "ENVIARPEDIDO");
    EXPECT_EQ(logs.back().situacao, "Integração Pendente (Falha)");
    EXPECT_LT(logs.back().retorno.size(), 1000u) << "the oversized answer is not stored";
}

// A failure does not undo the steps before it. The ids already obtained stay stored, which keeps
// the next send from creating the same customer and products twice on Ravex.
TEST_F(EnvioPedido, FalhaNoMeioGuardaOsIdsJaObtidos) {
    ravex->script("enviarPedido", {500, "erro", "text/plain", 0, 1});
    EnviaPedido(40007);
    EXPECT_FALSE(Valor("SELECT id_integracao_ravex FROM zepra_fin.cliente WHERE codigo_cliente = 1015").isNull());
    // The order got no id, so this is the point where the next send has to pick up.
    EXPECT_TRUE(Valor("SELECT id_integracao_ravex FROM zepra_ven.pedido WHERE sequencial_pedido = 40007").isNull());
    // the next run goes on from there
    ravex->zeraRegistro();
    // The scripted error served one request, so the order is accepted this time. Four calls
    // remain, the order and its three items; the token, group, point and products are already
    // there.
    EnviaPedido(40007);
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"enviarPedido", "enviarItensPedido", "enviarItensPedido",
                                                    "enviarItensPedido"}));
    EXPECT_EQ(Marca(40007), "F|E|API");
}

// ---- vehicles ------------------------------------------------------------------------------------

class EnvioVeiculo : public MonitoramentoTest {
protected:
    // Takes the window as a parameter, unlike EnviaPedido, so that one window can send several
    // vehicles in a row.
    void Envia(TF_IntegracaoMonitoramentoViagens& j, int veiculo) {
        j.vCodigoEquipamento = veiculo;
        j.btnEnviaCargaClick();
    }
};

// The vehicle's body needs two ids from Ravex, its type's and its carrier's, so both are settled
// before enviarVeiculo. The type is created there, while the carrier is just looked up by
// document.
TEST_F(EnvioVeiculo, TransportadoraEncontradaVaiNoCorpoDoVeiculo) {
    auto j = Janela();
    Envia(*j, 2);  // BRA-2E19: type 2 unknown, owner 2 a carrier Ravex knows (id 501)
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Authenticate", "enviarTipoVeiculo", "localizarTransportadora",
                                                    "enviarVeiculo"}));
    const auto busca = ravex->requisicoes("localizarTransportadora");
    ASSERT_EQ(busca.size(), 1u);
    // The slash in the document must go as %2F, or it would split the address into one more path
    // segment. Dots and the hyphen need no encoding and stay as they are.
    EXPECT_EQ(busca[0].alvo, "/api/v1/transportadoras/documento/07.123.456%2F0001-98")
        << "the document is percent-encoded in the address";
    // The id found is also stored with the owner, not just used for this vehicle.
    EXPECT_EQ(Valor("SELECT id_integracao_ravex FROM zepra_fro.proprietario WHERE codigo_proprietario = 2").toString(),
              QStringLiteral("501"));
    const Json tipo = Json::parse(ravex->requisicoes("enviarTipoVeiculo").at(0).corpo);
    EXPECT_EQ(tipo["peso"], "8000") << "capacity in kg";
    EXPECT_EQ(tipo["cubagem"], "30") << "capacity in m3";
    EXPECT_EQ(tipo["ehCavalo"], false);
    const Json veiculo = Json::parse(ravex->requisicoes("enviarVeiculo").at(0).corpo);
    EXPECT_EQ(veiculo["transportadoraId"], "501") << "the carrier found by the lookup";
    // Compared with the id stored in tipo_frota, which shows that the answer to enviarTipoVeiculo
    // was written back before the vehicle's body was built.
    EXPECT_EQ(veiculo["tipoVeiculoId"],
              Valor("SELECT id_integracao_ravex FROM zepra_fro.tipo_frota WHERE codigo_tipo = 2").toString().toStdString());
    EXPECT_EQ(veiculo["placa"], "BRA-2E19");
    EXPECT_EQ(veiculo["peso"], "8000");
    EXPECT_EQ(veiculo["cubagem"], "30");
    EXPECT_EQ(veiculo["tara"], "5200");
    EXPECT_EQ(veiculo["eixos"], "2");
    EXPECT_FALSE(Valor("SELECT id_integracao_ravex FROM zepra_fro.equipamento WHERE codigo_equipamento = 2").isNull());
    EXPECT_TRUE(Linhas(*j, LogColor::Highlight).empty()) << "a carrier found is not reported as missing";
    EXPECT_FALSE(j->HouveErro());
}

// A carrier that Ravex does not know is a warning, not an error: the line is highlighted instead
// of red and the vehicle still goes.
TEST_F(EnvioVeiculo, TransportadoraDesconhecidaAvisaEEnviaMesmoAssim) {
    auto j = Janela();
    Envia(*j, 3);  // DEF 5678: owner 3 (CPF) unknown to Ravex
    EXPECT_EQ(Linhas(*j, LogColor::Highlight), std::vector<QString>{QStringLiteral("Transportadora não localizada")});
    const Json veiculo = Json::parse(ravex->requisicoes("enviarVeiculo").at(0).corpo);
    // The member stays in the body with an empty text; it is neither left out nor null.
    EXPECT_EQ(veiculo["transportadoraId"], "");
    EXPECT_EQ(veiculo["peso"], "1500");
    EXPECT_EQ(veiculo["cubagem"], "8.5");
    EXPECT_FALSE(j->HouveErro());
}

// With no document there is nothing to search by, so the lookup is skipped and the vehicle is sent
// all the same.
TEST_F(EnvioVeiculo, DonoSemDocumentoNaoConsultaTransportadora) {
    auto j = Janela();
    Envia(*j, 5);  // JKL-3456: owner 4 without document
    EXPECT_TRUE(ravex->requisicoes("localizarTransportadora").empty());
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").size(), 1u);
}

// Of the three vehicles, number 9 already has its id, which leaves two to send. They share one
// login because the token from the first serves the rest.
TEST_F(EnvioVeiculo, TresVeiculosNumaJanelaUmLoginEJaIntegradoNaoVaiDeNovo) {
    auto j = Janela();
    for (int v : {2, 9, 3}) Envia(*j, v);  // 9 already carries VE-9
    EXPECT_EQ(ravex->logins(), 1);
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").size(), 2u);
    EXPECT_EQ(ravex->requisicoes("enviarTipoVeiculo").size(), 2u) << "types 2 and 3; type 1 is on Ravex";
}

// The values have both thousands and decimals, so either separator would show. In Brazilian
// notation 1234.567 would be written 1.234,567, which Ravex must not receive.
TEST_F(EnvioVeiculo, CasasDecimaisComVirgulaNuncaSaem) {
    conn.execute("UPDATE zepra_fro.tipo_frota SET capacidade_m3 = 1234.567, capacidade_kg = 12500.5 WHERE codigo_tipo = 2");
    conn.execute("UPDATE zepra_fro.equipamento SET tara_kg = 5200.25 WHERE codigo_equipamento = 2");
    auto j = Janela();
    Envia(*j, 2);
    const Json veiculo = Json::parse(ravex->requisicoes("enviarVeiculo").at(0).corpo);
    EXPECT_EQ(veiculo["peso"], "12500.5");
    EXPECT_EQ(veiculo["cubagem"], "1234.567");
    EXPECT_EQ(veiculo["tara"], "5200.25");
}

// A lookup that fails differs from one that finds no carrier: with a 500 it is unknown whether the
// carrier exists, so the vehicle is held back instead of being sent with an empty id.
TEST_F(EnvioVeiculo, FalhaNaConsultaDeTransportadoraParaOVeiculo) {
    ravex->script("localizarTransportadora", {500, "erro interno", "text/plain", 0, 1});
    auto j = Janela();
    Envia(*j, 2);
    EXPECT_TRUE(ravex->requisicoes("enviarVeiculo").empty());
    EXPECT_TRUE(j->HouveErro());
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    // The lookup's row is the last one, so nothing was called or logged for the vehicle after the
    // failure.
    EXPECT_EQ(logs.back().recurso, "LOCALIZARTRANSPORTADORA");
    EXPECT_EQ(logs.back().situacao, "Integração Pendente (Servidor)");
}

} // namespace
} // namespace zepra::test
