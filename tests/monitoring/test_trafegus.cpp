// Manifest operations on Trafegus against the fake Trafegus, on the demo's manifest 52 of
// company 5 (vehicle PQR5S67, driver 1, assistants 2 and 3, carrier 3, invoices 6 and 7, CT-e
// 901 authorised for order 50023): Envia looks up and inserts the master data, inserts the
// trip and makes it effective (status 2); a refusal at any step leaves the status where the
// last good step put it, and the next Envia or Resolve goes on without inserting anything
// twice; Cancela gives 3. Basic credentials and X-App-Trafegus on every request.
#include "fixture_monitoramento.h"

#include "cli/cli.h"
#include "fakes/fake_trafegus.h"
#include "monitoring/campos_json.h"
#include "monitoring/corpos_trafegus.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace zepra::test {
namespace {

using fakes::FakeTrafegus;
using monitoring::TF_IntegracaoMonitoramentoViagens;
using Json = nlohmann::ordered_json;

/// The fixed "now" of the tests: 15/12/2026 13:00:00 at UTC-3.
QDateTime Agora() {
    return QDateTime(QDate(2026, 12, 15), QTime(13, 0, 0), QTimeZone(-3 * 3600));
}

class Trafegus : public MonitoramentoTest {
protected:
    static inline FakeTrafegus* trafegus = nullptr;

    static void SetUpTestSuite() {
        MonitoramentoTest::SetUpTestSuite();
        if (!trafegus) {
            trafegus = new FakeTrafegus();
            trafegus->inicia(0);
        }
    }

    void SetUp() override {
        MonitoramentoTest::SetUp();
        Prepara(conn);
        trafegus->reinicia();
    }

    /// Company 1's monitoring layout on Trafegus and its API at the fake.
    static void Prepara(const db::Connection& c) {
        c.execute("UPDATE zepra_mat.integracao_api SET url = :url WHERE id_integracao_api = 2",
                  {{"url", QStringLiteral("http://127.0.0.1:%1").arg(trafegus->porta())}});
        c.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'T' WHERE codigo_empresa = 1");
    }

    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Romaneio(double romaneio = 52, int empresa = 5) {
        auto j = std::make_unique<TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = empresa;
        j->vSequencialRomaneio = romaneio;
        j->TempoLimiteMs = 1500;
        j->CodigoAplicacaoTrafegus = QStringLiteral("001");
        j->Agora = [] { return Agora(); };
        j->FormShow();
        return j;
    }

    int Status(int romaneio = 52) {
        return Valor("SELECT COALESCE(status_monitoramento, 0) FROM zepra_ven.romaneio WHERE sequencial_romaneio = :r",
                     {{"r", romaneio}})
            .toInt();
    }
    long long ViagemGravada() {
        return Valor("SELECT COALESCE(id_viagem_trafegus, 0) FROM zepra_ven.romaneio WHERE sequencial_romaneio = 52")
            .toLongLong();
    }
    void DefineStatus(int status, long long viagem = 0) {
        conn.execute("UPDATE zepra_ven.romaneio SET status_monitoramento = :s, id_viagem_trafegus = NULLIF(:v, 0) "
                     "WHERE sequencial_romaneio = 52",
                     {{"s", status}, {"v", viagem}});
    }

    static bool Tem(const std::vector<QString>& linhas, const QString& texto) {
        for (const auto& l : linhas)
            if (l.contains(texto)) return true;
        return false;
    }

    /// Trips on the fake that are not cancelled.
    static int ViagensAtivas() {
        int n = 0;
        for (const auto& [id, v] : trafegus->viagens())
            if (v.estado != FakeTrafegus::EstadoViagem::Cancelada) ++n;
        return n;
    }
};

const std::vector<std::string> kEnviaCompleto = {
    "BuscarVeiculo",     "EnviarVeiculo",       "BuscarMotorista", "EnviarMotorista", "BuscarAjudante",
    "EnviarAjudante",    "BuscarTransportador", "EnviarTransportador", "InserirViagem", "AtualizarViagem"};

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
    EXPECT_EQ(req[0].alvo, "/ws_rest/public/api/veiculo/PQR5S67");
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
    EXPECT_EQ(req[9].corpo, R"({"status_viagem":{"id_novo_status":1}})");

    // the codes Trafegus answered are kept
    const long long veiculo = trafegus->codigo("veiculo", "PQR5S67");
    const long long motorista = trafegus->codigo("motorista", "504.630.441-42");
    const long long ajudante = trafegus->codigo("ajudante", "505.630.541-31");
    ASSERT_GT(veiculo, 0);
    EXPECT_EQ(Valor("SELECT id_integracao_trafegus FROM zepra_fro.equipamento WHERE codigo_equipamento = 8").toLongLong(),
              veiculo);
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 1").toLongLong(),
              motorista);
    EXPECT_EQ(Valor("SELECT id_motorista_trafegus FROM zepra_rh.funcionario WHERE codigo_funcionario = 2").toLongLong(),
              ajudante);
    ASSERT_EQ(trafegus->viagens().size(), 1u);
    const long long viagem = trafegus->viagens().begin()->first;
    EXPECT_EQ(ViagemGravada(), viagem);
    EXPECT_EQ(req[9].alvo, "/ws_rest/public/api/viagem/" + std::to_string(viagem) + "/status");
    EXPECT_EQ(trafegus->viagens().begin()->second.estado, FakeTrafegus::EstadoViagem::Efetivada);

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
        EXPECT_EQ(l.envio.find("demo"), std::string::npos) << l.envio;
        EXPECT_EQ(l.retorno.find("demo"), std::string::npos) << l.retorno;
    }
}

/// A place of the trip, member by member.
Json Local(const char* descricao, const char* logradouro, const char* cep, const char* numero, const char* bairro,
           const char* cidade, const char* uf, const char* lat, const char* lon) {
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
    Json v = Json::object();
    v["viag_codigo_externo"] = "52";
    v["viag_ttra_codigo"] = "2";      // invoice 6 goes from PE to MG
    v["viag_pgpg_codigo"] = "1001";   // company 1's default PGR code (the window reads company 1)
    v["documento_transportador"] = "12.398.765/0001-00";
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
    Json boaCompra = Local("BOA COMPRA", "Avenida Rondon Pacheco,3500", "38405142", "3500", "Tibery", "3170206", "MG",
                           "-18.9186", "-48.2772");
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
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            out.push_back(onde + "." + it.key());
            Caminhos(it.value(), onde + "." + it.key(), out);
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Caminhos(j[i], onde + "[" + std::to_string(i) + "]", out);
    }
}

TEST_F(Trafegus, CorpoDaViagemMembroAMembro) {
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    const auto req = trafegus->requisicoes();
    ASSERT_EQ(req.size(), kEnviaCompleto.size());
    EXPECT_EQ(req[8].metodo, "POST");
    EXPECT_EQ(req[8].caminho, "/ws_rest/public/api/viagem");
    const auto& corpo = req[8].corpo;
    EXPECT_NE(corpo.find("\n  \"viagem\": ["), std::string::npos) << "written with indentation";
    const Json enviado = Json::parse(corpo);
    const Json esperado = ViagemEsperada();
    // names and order first (a readable difference), then every value
    std::vector<std::string> nomesEnviados, nomesEsperados;
    Caminhos(enviado, "", nomesEnviados);
    Caminhos(esperado, "", nomesEsperados);
    EXPECT_EQ(nomesEnviados, nomesEsperados);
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
    ASSERT_TRUE(v["destino"].contains("conhecimentos"));
    EXPECT_EQ(v["destino"]["conhecimentos"][0]["vlco_numero"], "900");
    EXPECT_EQ(v["destino"]["conhecimentos"][0]["notas_fiscais"][0]["vnfi_pedido"], "50026");
    EXPECT_EQ(v["locais"][0]["conhecimentos"][0]["vlco_numero"], "900");
    EXPECT_EQ(v["locais"][1]["conhecimentos"][0]["vlco_numero"], "901");
}

TEST_F(Trafegus, TodasAsNotasNoMesmoEstadoDaoTipo1) {
    conn.execute("UPDATE zepra_mat.nota_saida SET uf_destino = uf_origem WHERE sequencial_romaneio = 52");
    auto j = Romaneio();
    j->btn_EnviaClick();
    ASSERT_EQ(Status(), 2) << Painel(*j);
    EXPECT_EQ(Json::parse(trafegus->requisicoes()[8].corpo)["viagem"][0]["viag_ttra_codigo"], "1");
}

TEST_F(Trafegus, CadastrosConhecidosNaoSaoInseridosDeNovo) {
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

} // namespace
} // namespace zepra::test
