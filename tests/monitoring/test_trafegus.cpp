// Manifest operations on Trafegus against the fake Trafegus, on the demo's manifest 52 of
// company 5 (vehicle PQR5S67, driver 1, assistants 2 and 3, carrier 3, invoices 6 and 7, CT-e
// 901 authorised for order 50023): Envia looks up and inserts the master data, inserts the
// trip and makes it effective (status 2); a refusal at any step leaves the status where the
// last good step put it, and the next Envia or Resolve goes on without inserting anything
// twice; Cancela gives 3. Basic credentials and X-App-Trafegus on every request.
#include "fixture_monitoramento.h"

#include "fakes/fake_trafegus.h"
#include "monitoring/campos_json.h"
#include "monitoring/corpos_trafegus.h"
#include "support/cli_teste.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <set>

namespace zepra::test {
namespace {

using fakes::FakeTrafegus;
using monitoring::TF_IntegracaoMonitoramentoViagens;
using Json = nlohmann::ordered_json;

/// The fixed "now" of the tests: 15/12/2026 13:00:00 at UTC-3.
QDateTime Agora() {
    // The offset is fixed at -3 * 3600 = -10800 seconds, so the dates written in the trip's body
    // are the same on a machine in any time zone.
    return QDateTime(QDate(2026, 12, 15), QTime(13, 0, 0), QTimeZone(-3 * 3600));
}

// One fake server serves all the tests here, while each test gets a freshly prepared database and
// an empty request list. The parameterised fixtures and the command line fixture below derive from
// this class and so share the same server.
class Trafegus : public MonitoramentoTest {
protected:
    // Static, so every derived fixture sees the same pointer. It is filled by the first suite that
    // runs and nothing here resets it afterwards.
    static inline FakeTrafegus* trafegus = nullptr;

    static void SetUpTestSuite() {
        MonitoramentoTest::SetUpTestSuite();
        // GoogleTest runs this once for each suite, and each derived fixture is a suite of its
        // own. The null check makes the later suites keep the server already listening instead of
        // starting a second one on another port.
        if (!trafegus) {
            trafegus = new FakeTrafegus();
            // No port is chosen here, so the address has to be read back from porta(), as Prepara
            // does.
            trafegus->inicia(0);
        }
    }

    void SetUp() override {
        MonitoramentoTest::SetUp();
        // Runs after the base set-up because it needs conn, and before a test opens its window so
        // that the window meets the Trafegus layout and the fake's address.
        Prepara(conn);
        // Empties the recorded requests and the registered data, so that positions such as req[8]
        // count from the start of the current test.
        trafegus->reinicia();
    }

    /// Company 1's monitoring layout on Trafegus and its API at the fake.
    static void Prepara(const db::Connection& c) {
        // The port is known only once the fake is running, so the address is written for each
        // test. Row 2 is the API used by the window under test; one test below also changes its
        // password there.
        c.execute("UPDATE zepra_mat.integracao_api SET url = :url WHERE id_integracao_api = 2",
                  {{"url", QStringLiteral("http://127.0.0.1:%1").arg(trafegus->porta())}});
        // The layout is set on company 1 although the manifest belongs to company 5, since the
        // parameters are read from company 1. CliTrafegus has to put this value back because there
        // it is committed.
        c.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'T' WHERE codigo_empresa = 1");
    }

    // Opens a window ready for a click, by default on manifest 52 of company 5. Tests may still
    // change CodigoAplicacaoTrafegus afterwards, because it is read when a button is clicked and
    // not in FormShow.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Romaneio(double romaneio = 52, int empresa = 5) {
        auto j = std::make_unique<TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = empresa;
        j->vSequencialRomaneio = romaneio;
        // Has to stay well below the delay of 4000 that the timeout cases script on the fake: at
        // 1500 the window gives up first, and the suite does not wait long.
        j->TempoLimiteMs = 1500;
        j->CodigoAplicacaoTrafegus = QStringLiteral("001");
        // Replaces the clock, which makes the planned start and end of the trip exact values that
        // ViagemEsperada can spell out.
        j->Agora = [] { return Agora(); };
        j->FormShow();
        return j;
    }

    int Status(int romaneio = 52) {
        // A manifest never sent may hold NULL, which reads as 0 here, so the tests need not tell
        // the two apart.
        return Valor("SELECT COALESCE(status_monitoramento, 0) FROM zepra_ven.romaneio WHERE sequencial_romaneio = :r",
                     {{"r", romaneio}})
            .toInt();
    }
    long long ViagemGravada() {
        // Returns 0 when no trip code is stored. DefineStatus does the reverse and stores NULL
        // when given 0.
        return Valor("SELECT COALESCE(id_viagem_trafegus, 0) FROM zepra_ven.romaneio WHERE sequencial_romaneio = 52")
            .toLongLong();
    }
    void DefineStatus(int status, long long viagem = 0) {
        // NULLIF turns a trip code of 0 into NULL, so DefineStatus(0) leaves the manifest as if it
        // had never been sent, with no trip code at all.
        conn.execute("UPDATE zepra_ven.romaneio SET status_monitoramento = :s, id_viagem_trafegus = NULLIF(:v, 0) "
                     "WHERE sequencial_romaneio = 52",
                     {{"s", status}, {"v", viagem}});
    }

    static bool Tem(const std::vector<QString>& linhas, const QString& texto) {
        // Looks for the text anywhere inside a line and stops at the first hit, so it proves
        // presence only, not the order of the lines or how many there are.
        for (const auto& l : linhas)
            if (l.contains(texto)) return true;
        return false;
    }

    /// Trips on the fake that are not cancelled.
    static int ViagensAtivas() {
        // Cancelled trips stay in the fake's list and are skipped here. After a resumed Envia the
        // result must be 1, since 2 would mean that the trip was inserted twice.
        int n = 0;
        for (const auto& [id, v] : trafegus->viagens())
            if (v.estado != FakeTrafegus::EstadoViagem::Cancelada) ++n;
        return n;
    }
};

// The order matters: Ate cuts this list to get the calls made up to a failure, and the tests read
// requests by the same positions, so 8 is the trip's insertion and 9 the status change. Only one
// assistant is looked up and inserted.
const std::vector<std::string> kEnviaCompleto = {
    "BuscarVeiculo",     "EnviarVeiculo",       "BuscarMotorista", "EnviarMotorista", "BuscarAjudante",
    "EnviarAjudante",    "BuscarTransportador", "EnviarTransportador", "InserirViagem", "AtualizarViagem"};

// Takes the manifest through its whole life in one window: 0 to 2 with Envia, nothing with
// Resolve, 3 with Cancela, then two refusals. The later steps rely on the state left by the
// earlier ones, so their order cannot be changed.
TEST_F(Trafegus, EnviaInsereOQueFaltaEfetivaEmDoisECancelaEmTres) {
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(trafegus->recursos(), kEnviaCompleto);

    // every request: basic credentials, the application code, nothing else for authentication
    for (const auto& r : trafegus->requisicoes()) {
        const auto cred = r.credenciaisBasicas();
        ASSERT_TRUE(cred.has_value()) << r.caminho;
        EXPECT_EQ(cred->first, "demo");
        EXPECT_EQ(r.cabecalho("X-App-Trafegus").value_or(""), "001") << r.caminho;
    }
    const auto req = trafegus->requisicoes();
    // From here each request is compared by its position in kEnviaCompleto: the even positions up
    // to 6 are lookups, with the key in the address, and the odd ones up to 7 are the insertions
    // that follow them.
    EXPECT_EQ(req[0].alvo, "/ws_rest/public/api/veiculo/PQR5S67");
    // The whole text is compared, so the order of the members and the lack of spaces are part of
    // what is checked. The trip's body is different: it is written with indentation.
    EXPECT_EQ(req[1].corpo, R"({"veiculo":[{"placa":"PQR5S67","tipo_veiculo":"3"}]})");
    EXPECT_EQ(req[2].alvo, "/ws_rest/public/api/motorista/504.630.441-42");
    EXPECT_EQ(req[3].corpo, R"({"motorista":[{"cpf_motorista":"504.630.441-42","nome":"MARCOS VINÍCIUS PEREIRA"}]})");
    EXPECT_EQ(req[4].alvo, "/ws_rest/public/api/ajudante/505.630.541-31");
    EXPECT_EQ(req[5].corpo, R"({"ajudante":[{"cpf_ajudante":"505.630.541-31","nome":"ANTÔNIO CARLOS SOUZA"}]})");
    // the carrier's CNPJ carries a "/": percent-encoded in the address
    EXPECT_EQ(req[6].alvo, "/ws_rest/public/api/transportador/12.398.765%2F0001-00");
    EXPECT_EQ(req[7].corpo, R"({"transportador":[{"documento_transportador":"12.398.765/0001-00","tipo_pessoa":"pjur",)"
                            R"("nome":"TRANSLOG NORDESTE LTDA","razao_social":"TRANSLOG NORDESTE LTDA"}]})");
    EXPECT_EQ(req[9].metodo, "PUT");
    // These numbers belong to Trafegus and are not the manifest's own status: id_novo_status 1
    // makes the trip effective and leaves the manifest at 2, while id_novo_status 2 cancels it and
    // leaves the manifest at 3.
    EXPECT_EQ(req[9].corpo, R"({"status_viagem":{"id_novo_status":1}})");

    // the codes Trafegus answered are kept
    const long long veiculo = trafegus->codigo("veiculo", "PQR5S67");
    // The fake gives out the codes when it registers the data, so they are read from it instead of
    // being written here as constants.
    const long long motorista = trafegus->codigo("motorista", "504.630.441-42");
    const long long ajudante = trafegus->codigo("ajudante", "505.630.541-31");
    // Without this check a missing code could pass unnoticed: an empty column reads as 0, which
    // would equal a 0 from the fake.
    ASSERT_GT(veiculo, 0);
    EXPECT_EQ(Valor("SELECT id_integracao_trafegus FROM zepra_fro.equipamento WHERE codigo_equipamento = 8").toLongLong(),
              veiculo);
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 1").toLongLong(),
              motorista);
    // The assistant, employee 2, keeps the code in the same column as the driver,
    // id_motorista_trafegus, though it comes from a different resource of the API.
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 2").toLongLong(),
              ajudante);
    // An ASSERT and not an EXPECT, because begin() is dereferenced on the next line and an empty
    // list has nothing there.
    ASSERT_EQ(trafegus->viagens().size(), 1u);
    const long long viagem = trafegus->viagens().begin()->first;
    EXPECT_EQ(ViagemGravada(), viagem);
    EXPECT_EQ(req[9].alvo, "/ws_rest/public/api/viagem/" + std::to_string(viagem) + "/status");
    EXPECT_EQ(trafegus->viagens().begin()->second.estado, FakeTrafegus::EstadoViagem::Efetivada);

    // Compares the complete list in order, so a green line added, dropped or moved breaks the
    // test. The lines saying that something was not found appear for the assistant and the
    // carrier, but not for the vehicle and the driver.
    EXPECT_EQ(Linhas(*j, LogColor::Green),
              (std::vector<QString>{QStringLiteral("Veículo enviado com sucesso!"),
                                    QStringLiteral("Motorista enviado com sucesso!"),
                                    QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"),
                                    QStringLiteral("Ajudante enviado com sucesso!"),
                                    QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"),
                                    QStringLiteral("Transportador enviado com sucesso!"),
                                    QStringLiteral("Viagem enviado com sucesso!"),
                                    QStringLiteral("Viagem Efetivada com sucesso!")}));

    // one log row per call: lookups as CONSULTA with the address, the rest as INCLUSÃO
    const auto logs = Logs();
    std::vector<std::string> identificacoes;
    for (const auto& l : logs) identificacoes.push_back(l.identificador);
    // The identifiers are compared letter by letter, including the missing space in the
    // assistant's lookup row. The vehicle's rows carry the plate, and the row for making the trip
    // effective carries no number.
    EXPECT_EQ(identificacoes, (std::vector<std::string>{"BuscarVeiculo Placa: PQR5S67 CONSULTA",
                                                        "EnviarVeiculo Placa: PQR5S67 INCLUSÃO",
                                                        "BuscarMotorista Romaneio: 52 CONSULTA",
                                                        "EnviarMotorista Romaneio: 52 INCLUSÃO",
                                                        "BuscarAjudante Romaneio:52 CONSULTA",
                                                        "EnviarAjudante Romaneio: 52 INCLUSÃO",
                                                        "BuscarTransportador Romaneio: 52 CONSULTA",
                                                        "EnviarTransportador Romaneio: 52 INCLUSÃO",
                                                        "InserirViagem Romaneio: 52 INCLUSÃO",
                                                        "Efetivando viagem INCLUSÃO"}));
    ASSERT_EQ(logs.size(), 10u);
    EXPECT_EQ(logs[0].envio, "http://127.0.0.1:" + std::to_string(trafegus->porta()) +
                                 "/ws_rest/public/api/veiculo/PQR5S67");
    // The key of a row depends on its step: the manifest for the vehicle and the trip, the entity
    // for the driver, the CNPJ for the carrier. The rows of one run therefore do not share a key.
    EXPECT_EQ(logs[0].chave, "52");
    EXPECT_EQ(logs[2].chave, "401");  // the driver's entity
    EXPECT_EQ(logs[7].chave, "12.398.765/0001-00");
    EXPECT_EQ(logs[8].chave, "52");
    EXPECT_EQ(logs[8].situacao, "Integração Concluida");
    EXPECT_EQ(logs[9].situacao, "Integração Concluida");

    // Resolve at 2 calls nothing; Cancela at 2 cancels (3); Cancela and Envia at 3 are refused
    const size_t antes = trafegus->requisicoes().size();
    j->btnCorrigeClick();
    EXPECT_EQ(trafegus->requisicoes().size(), antes);
    EXPECT_EQ(Status(), 2);
    // Cancela asks for confirmation through ui, so the answer has to be in place before the click.
    // A No makes the click do nothing, as a later test shows.
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_EQ(Status(), 3) << Painel(*j);
    EXPECT_EQ(trafegus->recursos().back(), "cancelarViagem");
    EXPECT_EQ(trafegus->requisicoes().back().corpo, R"({"status_viagem":{"id_novo_status":2}})");
    EXPECT_EQ(trafegus->viagens().begin()->second.estado, FakeTrafegus::EstadoViagem::Cancelada);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Green), QStringLiteral("Viagem Cancelada com sucesso!")));
    EXPECT_EQ(Logs().back().identificador, "Cancelamento viagem INCLUSÃO");
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("Atenção, Viagem Cancelada")));
    j->btn_EnviaClick();
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("Atenção Viagem Cancelada")));
    EXPECT_EQ(trafegus->recursos().back(), "cancelarViagem") << "the refused operations call nothing";

    // the API's password (demo) never reaches the log
    for (const auto& l : Logs()) {
        // The demo's user name is also demo, so this search covers both credentials. It works only
        // as long as no address, body or answer in the demo data contains that word for another
        // reason.
        EXPECT_EQ(l.envio.find("demo"), std::string::npos) << l.envio;
        EXPECT_EQ(l.retorno.find("demo"), std::string::npos) << l.retorno;
    }
}

/// A place of the trip, member by member.
Json Local(const char* descricao, const char* logradouro, const char* cep, const char* numero, const char* bairro,
           const char* cidade, const char* uf, const char* lat, const char* lon) {
    // Json is an ordered type here, so the order of these assignments is the order expected in the
    // body. Members without a value are still written, as empty text, and the coordinates are text
    // so that trailing zeros as in -8.0930 survive.
    Json o = Json::object();
    o["vloc_descricao"] = descricao;
    o["logradouro"] = logradouro;
    o["complemento"] = "";
    o["cep"] = cep;
    o["numero"] = numero;
    o["bairro"] = bairro;
    o["cida_descricao_ibge"] = cidade;
    o["sigla_estado"] = uf;
    o["pais"] = "";
    o["refe_latitude"] = lat;
    o["refe_longitude"] = lon;
    return o;
}

/// The trip of manifest 52 as the demo data make it.
Json ViagemEsperada() {
    // Written out by hand instead of being built with the program's own code, so that a change in
    // the body shows up as a difference. Codes, amounts and dates are all text.
    Json v = Json::object();
    v["viag_codigo_externo"] = "52";
    v["viag_ttra_codigo"] = "2";      // invoice 6 goes from PE to MG
    v["viag_pgpg_codigo"] = "1001";   // company 1's default PGR code (the window reads company 1)
    v["documento_transportador"] = "12.398.765/0001-00";
    // A braced list holding one pair whose first item is a string becomes an object, and
    // Json::array puts it inside a list. The plate thus ends up as the single member of the single
    // vehicle.
    v["veiculos"] = Json::array({Json{{"placa", "PQR5S67"}}});
    v["motoristas"] = Json::array({Json{{"cpf_moto", "504.630.441-42"}}});
    v["viag_previsao_inicio"] = "2026-12-15T13:10:00.000-03:00";  // now + 600 s
    v["viag_previsao_fim"] = "2026-12-16T13:00:00.000-03:00";     // now + 24 h
    v["coordenadas"] = "nwb~Afv`{EoBqDyCaF";
    // company 5, with the coordinates of client 1012 (its CNPJ); the city by name
    v["origem"] = Local("ZEPRA RECIFE", "Avenida Recife", "50870-000", "5050", "Areias", "RECIFE", "PE", "-8.0930",
                        "-34.9320");
    // loading order: 50026 (client 1011) first, then 50023 (client 1014); the city by IBGE code
    Json litoral = Local("CD LITORAL", "Rodovia BR-101 Sul,8000", "54335000", "8000", "Prazeres", "2607901", "PE",
                         "-8.1620", "-34.9310");  // its CT-e 900 is cancelled: no member
    // In the list of stops the street still carries its number after a comma, and the number is
    // repeated in its own member. In the destination the same street comes without it.
    Json boaCompra = Local("BOA COMPRA", "Avenida Rondon Pacheco,3500", "38405142", "3500", "Tibery", "3170206", "MG",
                           "-18.9186", "-48.2772");
    // Invoices are nested in their CT-e and the CT-e in its stop: order 50023 gives invoice 5501
    // inside CT-e 901 at BOA COMPRA. A stop without an authorised CT-e has no conhecimentos member
    // at all, not an empty list.
    Json nota = Json::object();
    nota["vnfi_numero"] = "5501";
    nota["vnfi_pedido"] = "50023";
    nota["vnfi_valor"] = "6480.97";
    Json cte = Json::object();
    cte["vlco_numero"] = "901";
    cte["vlco_valor"] = "850.00";
    cte["notas_fiscais"] = Json::array({nota});
    boaCompra["conhecimentos"] = Json::array({cte});
    v["locais"] = Json::array({litoral, boaCompra});
    // the first stop in loading order (the last delivery), its street without the number
    v["destino"] = Local("CD LITORAL", "Rodovia BR-101 Sul", "54335000", "8000", "Prazeres", "2607901", "PE", "-8.1620",
                         "-34.9310");
    Json corpo = Json::object();
    corpo["viagem"] = Json::array({v});
    return corpo;
}

/// The member names of an object in order, nested ones as paths.
void Caminhos(const Json& j, const std::string& onde, std::vector<std::string>& out) {
    // Each name is added before those nested in it, which gives paths such as .viagem and then
    // .viagem[0].viag_codigo_externo. Plain values add nothing, so the result describes only the
    // shape of the body.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            out.push_back(onde + "." + it.key());
            Caminhos(it.value(), onde + "." + it.key(), out);
        }
    } else if (j.is_array()) {
        // The position goes into the path, so a missing or extra stop shows as different names and
        // not only as different values.
        for (size_t i = 0; i < j.size(); ++i) Caminhos(j[i], onde + "[" + std::to_string(i) + "]", out);
    }
}

// Compares the body with ViagemEsperada in two passes. Names and order need their own pass because
// Json::diff matches members by name and would report nothing if they were merely in another
// order.
TEST_F(Trafegus, CorpoDaViagemMembroAMembro) {
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    const auto req = trafegus->requisicoes();
    // Guards the access to req[8] below, which is valid only if all ten calls were made.
    ASSERT_EQ(req.size(), kEnviaCompleto.size());
    EXPECT_EQ(req[8].metodo, "POST");
    EXPECT_EQ(req[8].caminho, "/ws_rest/public/api/viagem");
    const auto& corpo = req[8].corpo;
    // This has to be checked on the raw text, since parsing drops the white space. It expects two
    // spaces before the first member.
    EXPECT_NE(corpo.find("\n  \"viagem\": ["), std::string::npos) << "written with indentation";
    const Json enviado = Json::parse(corpo);
    const Json esperado = ViagemEsperada();
    // names and order first (a readable difference), then every value
    std::vector<std::string> nomesEnviados, nomesEsperados;
    Caminhos(enviado, "", nomesEnviados);
    Caminhos(esperado, "", nomesEsperados);
    EXPECT_EQ(nomesEnviados, nomesEsperados);
    // The result is a list of changes that would turn the expected body into the one sent, each
    // with its path. An empty list means equal, and otherwise the list is the failure message.
    const Json diferencas = Json::diff(esperado, enviado);
    EXPECT_TRUE(diferencas.empty()) << diferencas.dump(2);
    // the log keeps the body as sent
    const auto logs = Logs();
    ASSERT_GE(logs.size(), 9u);
    EXPECT_EQ(logs[8].envio, corpo);
}

TEST_F(Trafegus, ParadaSemConhecimentoEDestinoComOSeu) {
    // the CT-e of the last delivery (order 50026) authorised: the destination carries it
    conn.execute("UPDATE zepra_fis.cte_viagem SET situacao = 'A' WHERE id_cte = 2");
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    const Json v = Json::parse(trafegus->requisicoes()[8].corpo)["viagem"][0];
    // Stops the test if the member is missing. The object is const, and reading an absent member
    // of a const Json is not allowed, so the next line depends on this check.
    ASSERT_TRUE(v["destino"].contains("conhecimentos"));
    EXPECT_EQ(v["destino"]["conhecimentos"][0]["vlco_numero"], "900");
    EXPECT_EQ(v["destino"]["conhecimentos"][0]["notas_fiscais"][0]["vnfi_pedido"], "50026");
    // The first stop in loading order is also the destination, so CT-e 900 is expected in both
    // places, while 901 stays only with the second stop.
    EXPECT_EQ(v["locais"][0]["conhecimentos"][0]["vlco_numero"], "900");
    EXPECT_EQ(v["locais"][1]["conhecimentos"][0]["vlco_numero"], "901");
}

TEST_F(Trafegus, TodasAsNotasNoMesmoEstadoDaoTipo1) {
    // Makes every invoice of the manifest stay within one state. With the demo data as they stand,
    // the invoice from PE to MG gives code 2; after this change the expected code is 1.
    conn.execute("UPDATE zepra_mat.nota_saida SET uf_destino = uf_origem WHERE sequencial_romaneio = 52");
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    EXPECT_EQ(Json::parse(trafegus->requisicoes()[8].corpo)["viagem"][0]["viag_ttra_codigo"], "1");
}

TEST_F(Trafegus, CadastrosConhecidosNaoSaoInseridosDeNovo) {
    // Registers all four records on the fake before the window opens, so each lookup finds its
    // code and the four insertions drop out, leaving six calls of the usual ten. The codes differ
    // from one another, so a value saved in the wrong place is noticed.
    trafegus->cadastra("veiculo", "PQR5S67", 880);
    trafegus->cadastra("motorista", "504.630.441-42", 881);
    trafegus->cadastra("ajudante", "505.630.541-31", 882);
    trafegus->cadastra("transportador", "12.398.765/0001-00", 883);
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_EQ(Status(), 2) << Painel(*j);
    EXPECT_EQ(trafegus->recursos(),
              (std::vector<std::string>{"BuscarVeiculo", "BuscarMotorista", "BuscarAjudante", "BuscarTransportador",
                                        "InserirViagem", "AtualizarViagem"}));
    EXPECT_EQ(Valor("SELECT id_integracao_trafegus FROM zepra_fro.equipamento WHERE codigo_equipamento = 8").toLongLong(),
              880);
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 1").toLongLong(),
              881);
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 2").toLongLong(),
              882);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Green), QStringLiteral("Veículo encontrado, iniciando atualização do veículo")));
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Green), QStringLiteral("Transportador encontrado")));
}

// ---- a refusal at each step: the status stays, the log names the step, the next run resumes ----

struct CasoFalha {
    // Becomes the last part of the test's name, so it must be unique in the list and use only
    // ASCII letters, digits and underscores. The cases are filled in by position, so a new field
    // in the middle would shift all of them.
    const char* nome;
    // One of the names in kEnviaCompleto. The fake uses it to decide which request gets the
    // scripted answer.
    const char* recurso;
    // HTTP status, body and delay. The timeout cases put a delay of 4000 on an answer that carries
    // a success status, so the failure comes from the wait alone.
    FakeTrafegus::Resposta resposta;
    // 0 for a failure up to the trip's insertion and 1 once the trip exists but was not made
    // effective. It is 2 when only the assistant was refused, because that refusal does not stop
    // the walk.
    int status;                       ///< where the manifest stays
    std::vector<std::string> chamadas;  ///< the requests made
    // Compared as a beginning only, because some lines end in text that varies, such as the
    // description of a timeout.
    const char* linha;                ///< the first red line (its beginning)
    const char* identificador;        ///< of the last log row
    // Follows the HTTP status: 500 and 502 give Servidor, while 400, 401 and 409 give Cliente.
    // Falha stands for a timeout or for a 200 whose body lacks what the step needs, and 422 falls
    // through to the unknown error.
    const char* situacao;             ///< of the last log row
};

// The base fixture is not parameterised, so the parameter interface is added beside it. This gives
// GetParam() together with the fake and the window helpers.
class FalhaTrafegus : public Trafegus, public ::testing::WithParamInterface<CasoFalha> {};

// Returns the calls up to and including the named one: Ate("BuscarMotorista") gives BuscarVeiculo,
// EnviarVeiculo and BuscarMotorista. A name that is not in the list gives all ten.
std::vector<std::string> Ate(const std::string& ultimo) {
    std::vector<std::string> out;
    for (const auto& r : kEnviaCompleto) {
        out.push_back(r);
        if (r == ultimo) break;
    }
    return out;
}

// Runs each case twice: first with one step failing, to check the status, the calls, the red line
// and the log row, and then again without the failure, to check that the work is completed from
// where it stopped.
TEST_P(FalhaTrafegus, StatusFicaEONovoEnvioRetomaSemDuplicar) {
    const auto& c = GetParam();
    // The script is set once and never removed, and the second run expects the same resource to
    // work. The test therefore counts on the scripted answer being used for a single request.
    trafegus->script(c.recurso, c.resposta);
    auto j = Romaneio();
    j->btn_EnviaClick();
    EXPECT_EQ(Status(), c.status) << Painel(*j);
    EXPECT_EQ(trafegus->recursos(), c.chamadas);
    EXPECT_TRUE(j->HouveErro());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty()) << Painel(*j);
    EXPECT_TRUE(vermelhas.front().startsWith(QString::fromUtf8(c.linha))) << vermelhas.front().toStdString();
    // the failed step's row: named, pending, needing attention
    const auto logs = Logs();
    const Log* falha = nullptr;
    // The row is searched by its identifier and not taken from the end, because after a refused
    // assistant the walk goes on and later rows follow. If several rows match, the last one is
    // kept.
    for (const auto& l : logs)
        if (l.identificador == c.identificador) falha = &l;
    ASSERT_NE(falha, nullptr) << c.identificador;
    EXPECT_EQ(falha->situacao, c.situacao);
    EXPECT_EQ(falha->resolve, 1);

    // a trip whose answer was lost is not inserted again blindly: Envia stops on it until the
    // user, having checked that Trafegus does not hold it, says to send it again
    std::set<long long> reenviar;
    // Covers the case in which the window cannot know whether Trafegus took the trip. The second
    // window is given no permission to send again, so its Envia has to stop before the insertion.
    if (const auto perdida = j->ChamadaParada()) {
        auto parado = Romaneio();
        parado->btn_EnviaClick();
        // Counts over everything recorded since the test began, including the first attempt, so 1
        // means that the second window added none.
        size_t insercoes = 0;
        for (const auto& r : trafegus->recursos()) insercoes += r == "InserirViagem" ? 1 : 0;
        EXPECT_EQ(insercoes, 1u) << Painel(*parado);
        EXPECT_EQ(Status(), c.status);
        // Stands for the user's decision to send that call again. Only this id is released, and it
        // reaches the next window through vReenviarChamadas.
        reenviar.insert(perdida->id);
    }

    // the next Envia (Resolve once the trip is scheduled) ends the walk, inserting nothing twice
    const size_t primeiraVez = trafegus->requisicoes().size();
    auto k = Romaneio();
    k->vReenviarChamadas = reenviar;
    // Each status has its own way on: 1 needs Resolve, because Envia refuses a scheduled trip, and
    // 0 needs Envia. At 2, after a refused assistant, neither is clicked and the checks below look
    // at the result of the first run.
    if (Status() == 1) k->btnCorrigeClick();
    else if (Status() == 0) k->btn_EnviaClick();
    EXPECT_EQ(Status(), 2) << Painel(*k);
    EXPECT_FALSE(k->HouveErro()) << Painel(*k);
    EXPECT_EQ(ViagensAtivas(), 1);
    // The stored code must be that of the last trip on the fake, so a code left from a failed
    // attempt would be noticed.
    EXPECT_EQ(ViagemGravada(), trafegus->viagens().rbegin()->first);
    const auto req = trafegus->requisicoes();
    // Starts at the first request of the resumed run, so a 409 scripted for the first run is not
    // counted. From there on, a 409 would mean that something already registered was being
    // inserted again.
    for (size_t i = primeiraVez; i < req.size(); ++i)
        EXPECT_NE(req[i].status, 409) << req[i].metodo << " " << req[i].alvo << " " << req[i].corpo;
}

const std::string kErroJson = "application/json";

// There is at least one case for each call of the walk, mixing refusals, lost answers and bodies
// without the expected content. A 200 to the status change counts as a failure too, so the
// manifest stays at 1 even though the server answered.
INSTANTIATE_TEST_SUITE_P(
    Passos, FalhaTrafegus,
    ::testing::Values(
        CasoFalha{"BuscaVeiculoErroDoServidor", "BuscarVeiculo", {500, "erro interno", 0}, 0, Ate("BuscarVeiculo"),
                  "Atenção! Falha na Busca de Veículo - erro interno", "BuscarVeiculo Placa: PQR5S67 INCLUSÃO",
                  "Integração Pendente (Servidor)"},
        CasoFalha{"BuscaVeiculoTempoEsgotado", "BuscarVeiculo", {200, "{}", 4000}, 0, Ate("BuscarVeiculo"),
                  "Atenção! Falha na Busca de Veículo - ", "BuscarVeiculo Placa: PQR5S67 INCLUSÃO",
                  "Integração Pendente (Falha)"},
        CasoFalha{"VeiculoRecusado", "EnviarVeiculo", {400, R"({"error":["placa inválida"]})", 0}, 0,
                  Ate("EnviarVeiculo"), "Falha! [\"placa inválida\"]", "EnviarVeiculo Placa: PQR5S67 INCLUSÃO",
                  "Integração Pendente (Cliente)"},
        CasoFalha{"BuscaMotoristaSemLogin", "BuscarMotorista", {401, R"({"error":["Usuário ou senha inválidos"]})", 0},
                  0, Ate("BuscarMotorista"), "Atenção! Falha na Busca de Motorista - {\"error\"",
                  "BuscarMotorista Romaneio: 52 INCLUSÃO", "Integração Pendente (Cliente)"},
        CasoFalha{"MotoristaSemCodigo", "EnviarMotorista", {200, R"({"error":["cpf inválido"]})", 0}, 0,
                  Ate("EnviarMotorista"), "Falha! [\"cpf inválido\"]", "EnviarMotorista Romaneio: 52 INCLUSÃO",
                  "Integração Pendente (Falha)"},
        CasoFalha{"AjudanteRecusadoNaoParaAViagem", "EnviarAjudante", {422, R"({"error":["nome obrigatório"]})", 0}, 2,
                  kEnviaCompleto, "Falha! [\"nome obrigatório\"]", "EnviarAjudante Romaneio: 52 INCLUSÃO",
                  "ERRO DESCONHECIDO"},
        CasoFalha{"BuscaTransportadorNaoJson", "BuscarTransportador", {502, "<html>Bad Gateway</html>", 0}, 0,
                  Ate("BuscarTransportador"), "Atenção! Falha na Busca do Transportador - <html>Bad Gateway</html>",
                  "BuscarTransportador Romaneio: 52 INCLUSÃO", "Integração Pendente (Servidor)"},
        CasoFalha{"TransportadorRecusado", "EnviarTransportador", {400, R"({"error":["documento inválido"]})", 0}, 0,
                  Ate("EnviarTransportador"), "Falha! [\"documento inválido\"]",
                  "EnviarTransportador Romaneio: 52 INCLUSÃO", "Integração Pendente (Cliente)"},
        CasoFalha{"ViagemRecusada", "InserirViagem", {422, R"({"error":["PGR inexistente"]})", 0}, 0,
                  Ate("InserirViagem"), "[\"PGR inexistente\"]", "InserirViagem Romaneio: 52 INCLUSÃO",
                  "ERRO DESCONHECIDO"},  // 422 is outside every range of the outcome texts
        CasoFalha{"ViagemTempoEsgotado", "InserirViagem", {200, R"({"cod_viagem":1})", 4000}, 0, Ate("InserirViagem"),
                  "Atenção! Falha no Envio de Viagem - ", "InserirViagem Romaneio: 52 INCLUSÃO",
                  "Integração Pendente (Falha)"},
        CasoFalha{"EfetivacaoRecusada", "AtualizarViagem", {409, R"({"error":["viagem bloqueada"]})", 0}, 1,
                  kEnviaCompleto, "{\"error\":[\"viagem bloqueada\"]}", "Efetivando viagem INCLUSÃO",
                  "Integração Pendente (Cliente)"},
        CasoFalha{"EfetivacaoCom200", "AtualizarViagem", {200, R"({"status":"AGENDADA"})", 0}, 1, kEnviaCompleto,
                  "{\"status\":\"AGENDADA\"}", "Efetivando viagem INCLUSÃO", "Integração Pendente (Falha)"},
        CasoFalha{"EfetivacaoTempoEsgotado", "AtualizarViagem", {201, "{}", 4000}, 1, kEnviaCompleto,
                  "Atenção! Falha na efetivação da viagem - ", "Efetivando viagem Pendente INCLUSÃO",
                  "Integração Pendente (Falha)"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- checks before any call ------------------------------------------------------------------

struct CasoChecagem {
    const char* nome;
    // Envia or Resolve; any other text clicks Cancela.
    const char* botao;
    // Set on the manifest before the click and expected unchanged after it.
    int status;
    // Runs after the status has been set, so it can also undo part of that, as the case that
    // removes the trip code does. An empty text means that the status or the number alone makes
    // the manifest unfit.
    const char* sql;  ///< what makes the manifest unfit
    double romaneio;
    // Searched inside the red lines, so it may be only part of the message.
    const char* mensagem;
};

class ChecagemTrafegus : public Trafegus, public ::testing::WithParamInterface<CasoChecagem> {};

// Each case must be turned down by the window itself, so the proof is an empty request list.
// Status() reads manifest 52 even in the case that asks for 999, which shows that the existing
// manifest was left alone.
TEST_P(ChecagemTrafegus, LinhaVermelhaENadaEnviado) {
    const auto& c = GetParam();
    // A manifest with a status other than 0 normally has a trip code, so it gets 9999. The fake
    // has no such trip, which does not matter because no request may reach it.
    DefineStatus(c.status, c.status ? 9999 : 0);
    // Looks at the first character to skip the empty text, so a case must give a string here and
    // never a null pointer.
    if (*c.sql) conn.execute(c.sql);
    auto j = Romaneio(c.romaneio);
    // Answers Yes in advance, so that a refused Cancela is stopped by the check and not by the
    // answer to the question.
    ui.confirmAnswers = {true};
    const std::string botao = c.botao;
    if (botao == "Envia") j->btn_EnviaClick();
    else if (botao == "Resolve") j->btnCorrigeClick();
    else j->btnCancelaClick();
    EXPECT_TRUE(trafegus->requisicoes().empty()) << Painel(*j);
    EXPECT_TRUE(j->HouveErro());
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QString::fromUtf8(c.mensagem))) << Painel(*j);
    EXPECT_EQ(Status(), c.status);
}

// The cases fall into three groups: data missing from the manifest or its parties, parameters
// missing on company 1, and a button that does not suit the current status. Each case spoils one
// thing, so the message can come from that check only.
INSTANTIATE_TEST_SUITE_P(
    Casos, ChecagemTrafegus,
    ::testing::Values(
        CasoChecagem{"RomaneioInexistente", "Envia", 0, "", 999,
                     "Atenção, romaneio 999 não encontrado na empresa 5. Verifique o número do romaneio."},
        CasoChecagem{"RomaneioCancelado", "Envia", 0,
                     "UPDATE zepra_ven.romaneio SET situacao = 'C' WHERE sequencial_romaneio = 52", 52,
                     "Atenção, romaneio 52 cancelado: nada é enviado ao sistema de monitoramento."},
        CasoChecagem{"SemVeiculo", "Envia", 0,
                     "UPDATE zepra_ven.romaneio SET codigo_veiculo = NULL, placa_veiculo = NULL "
                     "WHERE sequencial_romaneio = 52",
                     52, "Atenção, romaneio 52 sem veículo: informe o veículo e a placa do romaneio. Nada foi enviado"},
        CasoChecagem{"SemMotorista", "Envia", 0,
                     "UPDATE zepra_ven.romaneio SET codigo_motorista = NULL WHERE sequencial_romaneio = 52", 52,
                     "Atenção, romaneio 52 sem motorista: informe o motorista do romaneio."},
        CasoChecagem{"MotoristaSemCpf", "Envia", 0, "UPDATE zepra_ven.entidade SET cpf_cnpj = NULL WHERE id_entidade = 401",
                     52, "Atenção, o motorista do romaneio 52 não tem CPF cadastrado."},
        CasoChecagem{"SemNotasFiscais", "Envia", 0,
                     "UPDATE zepra_mat.nota_saida SET sequencial_romaneio = NULL WHERE sequencial_romaneio = 52", 52,
                     "Atenção, romaneio 52 sem notas fiscais de saída: fature o romaneio antes de enviá-lo."},
        CasoChecagem{"SemTransportadora", "Envia", 0,
                     "UPDATE zepra_ven.romaneio SET sequencial_transportadora = NULL WHERE sequencial_romaneio = 52", 52,
                     "Atenção, romaneio 52 sem transportadora: informe a transportadora do romaneio."},
        CasoChecagem{"SemPgr", "Envia", 0, "UPDATE zepra_ven.parametros SET codigo_pgr_padrao = NULL WHERE codigo_empresa = 1",
                     52, "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada."},
        CasoChecagem{"SemApi", "Envia", 0,
                     "UPDATE zepra_ven.parametros SET id_api_carga_trafegus = NULL WHERE codigo_empresa = 1", 52,
                     "Atenção, API para comunicação com sistema de monitoramento não parametrizada."},
        CasoChecagem{"EnviaAgendada", "Envia", 1, "", 52, "Atenção Viagem Agendada, utilize a opção resolve!"},
        CasoChecagem{"EnviaEnviada", "Envia", 2, "", 52, "Atenção Viagem Enviada!"},
        CasoChecagem{"ResolveNaoEnviada", "Resolve", 0, "", 52, "Atenção, viagem não enviada, utilize o botão Envia"},
        CasoChecagem{"ResolveCancelada", "Resolve", 3, "", 52, "Atenção Viagem Cancelada"},
        CasoChecagem{"CancelaCancelada", "Cancela", 3, "", 52, "Atenção, Viagem Cancelada"},
        CasoChecagem{"CancelaSemCodigoDaViagem", "Cancela", 2,
                     "UPDATE zepra_ven.romaneio SET id_viagem_trafegus = NULL WHERE sequencial_romaneio = 52", 52,
                     "Atenção, romaneio 52 sem o código da viagem do Trafegus: nada foi enviado."}),
    [](const auto& info) { return std::string(info.param.nome); });

// With nothing sent there is nothing to undo, and this is not treated as an error: the notice is a
// highlighted line instead of a red one, and HouveErro stays false.
TEST_F(Trafegus, CancelaEmZeroNaoChamaNada) {
    auto j = Romaneio();
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_TRUE(trafegus->requisicoes().empty());
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Highlight), QStringLiteral("nada a cancelar")));
}

// A refusal from Trafegus leaves the manifest at 2, so Cancela can be tried again. The log row is
// then named Pendente, unlike the row of a cancellation that worked.
TEST_F(Trafegus, CancelaRespondidoNaoMudaNadaELoga) {
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    trafegus->script("cancelarViagem", {409, R"({"error":["viagem em andamento"]})", 0});
    ui.confirmAnswers = {true};
    j->btnCancelaClick();
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("{\"error\":[\"viagem em andamento\"]}"))) << Painel(*j);
    EXPECT_EQ(Logs().back().identificador, "Cancelamento viagem Pendente INCLUSÃO");
    EXPECT_EQ(Logs().back().situacao, "Integração Pendente (Cliente)");
    // answered No: nothing at all
    const size_t antes = trafegus->requisicoes().size();
    const size_t logs = Logs().size();
    // The manifest is still at 2, so only the No prevents the request. Neither a call nor a log
    // row may be added.
    ui.confirmAnswers = {false};
    j->btnCancelaClick();
    EXPECT_EQ(trafegus->requisicoes().size(), antes);
    EXPECT_EQ(Logs().size(), logs);
}

TEST_F(Trafegus, FakeRecusaSemCredenciaisOuCodigoDeAplicacao) {
    // a wrong application code: the platform refuses every request (403)
    auto j = Romaneio();
    // Replaces the valid code set by Romaneio after the window is already open, which works
    // because the code is read at the click.
    j->CodigoAplicacaoTrafegus = QStringLiteral("002");
    j->btn_EnviaClick();
    EXPECT_EQ(Status(), 0);
    ASSERT_EQ(trafegus->requisicoes().size(), 1u);
    EXPECT_EQ(trafegus->requisicoes()[0].status, 403);
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QStringLiteral("Atenção! Falha na Busca de Veículo - "))) << Painel(*j);
    // a wrong password: 401, and the password shows nowhere
    conn.execute("UPDATE zepra_mat.integracao_api SET senha = 'segredo-errado' WHERE id_integracao_api = 2");
    // Clears the request refused with 403, so that the count of 1 below belongs to the second
    // window alone.
    trafegus->reinicia();
    auto k = Romaneio();
    k->btn_EnviaClick();
    ASSERT_EQ(trafegus->requisicoes().size(), 1u);
    EXPECT_EQ(trafegus->requisicoes()[0].status, 401);
    // Goes through the lines of every colour on the panel, and the next line does the same for
    // what was sent and received in the log.
    for (const auto& l : k->memoRetorno()) EXPECT_FALSE(l.texto.contains(QStringLiteral("segredo-errado")));
    for (const auto& l : Logs()) EXPECT_EQ((l.envio + l.retorno).find("segredo-errado"), std::string::npos);
}

struct CasoAplicacao {
    const char* nome;
    // The null pointer and a text without the section are different cases: the first is reported
    // as a missing file, the second as a missing key.
    const char* ini;  ///< the installation file's text (nullptr: no file)
    const char* mensagem;
};

class AplicacaoTrafegus : public Trafegus, public ::testing::WithParamInterface<CasoAplicacao> {};

// Shows that without a usable application code the window stops before the first request, whether
// the file, the section or a valid value is lacking.
TEST_P(AplicacaoTrafegus, SemCodigoValidoNadaEnviado) {
    const auto& c = GetParam();
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("zepra.ini"));
    // Without a text the file is not created, yet ZEPRA_INI still points to its path, so the
    // window meets a missing file and not the settings of the machine. The temporary stream is
    // closed at the end of this statement, before the file is read.
    if (c.ini) std::ofstream(caminho.toStdString()) << c.ini;
    qputenv("ZEPRA_INI", caminho.toLocal8Bit());
    auto j = Romaneio();
    // Romaneio sets a valid code, which would be used as it is. Emptying it forces the window to
    // look in the installation file.
    j->CodigoAplicacaoTrafegus.clear();
    j->btn_EnviaClick();
    // The variable belongs to the whole process, so it is removed as soon as the click returns and
    // does not reach the tests that follow.
    qunsetenv("ZEPRA_INI");
    EXPECT_TRUE(trafegus->requisicoes().empty());
    EXPECT_TRUE(Tem(Linhas(*j, LogColor::Red), QString::fromUtf8(c.mensagem))) << Painel(*j);
}

// The value must be exactly three digits. The last two cases break this with a letter and with an
// escaped line break followed by more text, which would otherwise end up in a request header.
INSTANTIATE_TEST_SUITE_P(
    Casos, AplicacaoTrafegus,
    ::testing::Values(CasoAplicacao{"SemArquivo", nullptr, "o arquivo de configuração da instalação"},
                      CasoAplicacao{"SemSecao", "[Visilog]\nhost=127.0.0.1\n", "informe-o na seção [Trafegus], chave aplicacao"},
                      CasoAplicacao{"NaoSaoTresDigitos", "[Trafegus]\naplicacao=01a\n",
                                    "Atenção, código de aplicação do Trafegus inválido na seção [Trafegus]"},
                      CasoAplicacao{"QuebraDeLinha", "[Trafegus]\naplicacao=\"001\\r\\nX-Outro: 1\"\n",
                                    "Atenção, código de aplicação do Trafegus inválido"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The counterpart of the cases above: a code of three digits from the file is accepted, and it
// must arrive unchanged in the header.
TEST_F(Trafegus, CodigoDaAplicacaoLidoDaInstalacao) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("zepra.ini"));
    std::ofstream(caminho.toStdString()) << "[Trafegus]\naplicacao=001\n";
    qputenv("ZEPRA_INI", caminho.toLocal8Bit());
    auto j = Romaneio();
    j->CodigoAplicacaoTrafegus.clear();
    j->btn_EnviaClick();
    qunsetenv("ZEPRA_INI");
    EXPECT_EQ(Status(), 2) << Painel(*j);
    EXPECT_EQ(trafegus->requisicoes().front().cabecalho("X-App-Trafegus").value_or(""), "001");
}

// ---- the command line ----------------------------------------------------------------------------

using test::SaidaCli;

using test::RodaCli;

// The command opens its own connection: what it needs is committed and put back at the end.
class CliTrafegus : public Trafegus {
protected:
    // A member and not a local variable, because the folder must exist while the commands run and
    // is deleted together with the fixture.
    QTemporaryDir pasta;
    void SetUp() override {
        // Has to come before the base set-up, which is what acts on it. With an outer transaction
        // the command's own connection would see neither the layout nor the fake's address.
        transacaoExterna = false;
        Trafegus::SetUp();
        // Also cleans up before the test, because a run that was interrupted may have left
        // committed values behind, such as a manifest at 2 that Envia would refuse.
        Restaura();
        const QString caminho = pasta.filePath(QStringLiteral("zepra.ini"));
        std::ofstream(caminho.toStdString()) << "[Trafegus]\naplicacao=001\n";
        qputenv("ZEPRA_INI", caminho.toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("ZEPRA_INI");
        // The restoring updates go before the base tear-down, while the connection can still be
        // used.
        Restaura();
        conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'X' WHERE codigo_empresa = 1");
        Trafegus::TearDown();
    }
    void Restaura() {
        // Brings back the state of a manifest never sent, and the next lines remove the codes
        // saved for the vehicle and the employees. Otherwise a later test would start with codes
        // from a fake that has been emptied since.
        DefineStatus(0);
        conn.execute("UPDATE zepra_fro.equipamento SET id_integracao_trafegus = NULL WHERE codigo_equipamento = 8");
        conn.execute("UPDATE zepra_rh.funcionario SET id_motorista_trafegus = NULL WHERE codigo_funcionario IN (1, 2, 3)");
    }
};

// Takes the same path as the window test, but through separate commands that share only the
// database. The exit code is 0 when the operation worked and 1 when it was refused, and the
// panel's lines come out on the error stream.
TEST_F(CliTrafegus, EnviaResolveCancelaPelaLinhaDeComando) {
    const SaidaCli envia = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"});
    EXPECT_EQ(envia.codigo, 0) << envia.err;
    EXPECT_NE(envia.err.find("Viagem Efetivada com sucesso!"), std::string::npos) << envia.err;
    EXPECT_EQ(Status(), 2);
    const SaidaCli denovo = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"});
    EXPECT_EQ(denovo.codigo, 1);
    EXPECT_NE(denovo.err.find("Atenção Viagem Enviada!"), std::string::npos) << denovo.err;
    // The --sim option takes the place of the Yes to the confirmation that the window tests queue
    // in ui.
    const SaidaCli cancela = RodaCli({"--empresa", "5", "--sim", "monitoramento", "cancela", "--romaneio", "52"});
    EXPECT_EQ(cancela.codigo, 0) << cancela.err;
    EXPECT_EQ(Status(), 3);
    EXPECT_EQ(ViagensAtivas(), 0);
}

// The trip is inserted but not made effective, so the first command ends with 1 and leaves the
// manifest at 1. Resolve then finishes the remaining step and brings it to 2.
TEST_F(CliTrafegus, FalhaNaEfetivacaoSai1EResolveTermina) {
    trafegus->script("AtualizarViagem", {500, R"({"error":["indisponível"]})", 0});
    const SaidaCli envia = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"});
    EXPECT_EQ(envia.codigo, 1) << envia.err;
    EXPECT_EQ(Status(), 1);
    const SaidaCli resolve = RodaCli({"--empresa", "5", "monitoramento", "resolve", "--romaneio", "52"});
    EXPECT_EQ(resolve.codigo, 0) << resolve.err;
    EXPECT_EQ(Status(), 2);
    // The help is a normal result, so it is expected with exit code 0 on the standard output and
    // not on the error stream.
    const SaidaCli ajuda = RodaCli({"monitoramento", "--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_NE(ajuda.out.find("X-App-Trafegus"), std::string::npos) << ajuda.out;
    // Asks for a manifest that does not exist, to show that a check made before any call also ends
    // the command with 1 and its message.
    const SaidaCli semVeiculo = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "999"});
    EXPECT_EQ(semVeiculo.codigo, 1);
    EXPECT_NE(semVeiculo.err.find("romaneio 999 não encontrado"), std::string::npos) << semVeiculo.err;
}

} // namespace
} // namespace zepra::test
