// A manifest's invoiced trip on Ravex against the fake Ravex, on the demo's manifest 42 of
// company 4 (orders 40023 and 40026, authorised invoices 4 and 5 with three items each, CT-e
// 801 for 40023's invoice, vehicle STU6V78 known to Ravex): Envia sends the trip, a delivery
// per order, each invoice at its own order's delivery and the items; a refusal at any step
// keeps what was stored and the next Envia resumes without sending anything twice; Cancela
// clears every id so the next Envia starts from scratch; the checks refuse without a call.
#include "fixture_monitoramento.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace zepra::test {
namespace {

using Json = nlohmann::ordered_json;
using monitoring::TF_IntegracaoMonitoramentoViagens;
using FakeRavexResposta = fakes::FakeRavex::Resposta;

/// The ids stored: trip, deliveries, invoices, items of manifest 42.
struct Ids {
    bool viagem = false;
    int entregas = 0, notas = 0, itens = 0;
    friend bool operator==(const Ids&, const Ids&) = default;
};
inline void PrintTo(const Ids& i, std::ostream* os) {
    *os << "{viagem " << i.viagem << ", entregas " << i.entregas << ", notas " << i.notas << ", itens " << i.itens << "}";
}
constexpr Ids kTudo{true, 2, 2, 6};

class ViagemRavex : public MonitoramentoTest {
protected:
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Romaneio(double romaneio = 42) {
        auto j = std::make_unique<TF_IntegracaoMonitoramentoViagens>(conn, ui);
        j->vCodigoEmpresa = 4;
        j->vSequencialRomaneio = romaneio;
        j->TempoLimiteMs = 1500;
        j->FormShow();
        return j;
    }
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Envia(double romaneio = 42) {
        auto j = Romaneio(romaneio);
        j->btn_EnviaClick();
        return j;
    }
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Cancela() {
        auto j = Romaneio();
        ui.confirmAnswers = {true};
        j->btnCancelaClick();
        return j;
    }

    Ids Guardados() {
        Ids r;
        r.viagem = !Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").isNull();
        r.entregas = Valor("SELECT COUNT(id_entrega_monitoramento) FROM zepra_ven.pedido WHERE sequencial_romaneio = 42")
                         .toInt();
        r.notas = Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.nota_fiscal WHERE id_nota_fiscal IN (4, 5)")
                      .toInt();
        r.itens = Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)")
                      .toInt();
        return r;
    }

    long long Entrega(long long pedido) {
        return Valor("SELECT id_entrega_monitoramento FROM zepra_ven.pedido WHERE sequencial_pedido = :p", {{"p", pedido}})
            .toLongLong();
    }
    long long IdNota(int nota) {
        return Valor("SELECT id_integracao_monitoramento FROM zepra_nfe.nota_fiscal WHERE id_nota_fiscal = :n",
                     {{"n", nota}})
            .toLongLong();
    }
    static size_t Quantas(const std::string& recurso) { return ravex->requisicoes(recurso).size(); }
    static int LinhasCom(const TF_IntegracaoMonitoramentoViagens& j, const QString& texto) {
        int n = 0;
        for (const auto& l : j.memoRetorno()) n += l.texto.contains(texto) ? 1 : 0;
        return n;
    }
};

TEST_F(ViagemRavex, EnviaMandaViagemEntregasNotasEItensEGuardaOsIds) {
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Guardados(), kTudo);
    EXPECT_EQ(Chamadas(),
              (std::vector<std::string>{"Authenticate", "localizarViagemFaturadaIdentificador", "enviarViagemFaturada",
                                        "localizarEntrega", "enviarEntregas", "localizarEntrega", "enviarEntregas",
                                        "enviarNotasFiscais", "enviarItensNotasFiscais", "enviarItensNotasFiscais",
                                        "enviarItensNotasFiscais", "enviarNotasFiscais", "enviarItensNotasFiscais",
                                        "enviarItensNotasFiscais", "enviarItensNotasFiscais"}));
    EXPECT_EQ(Linhas(*j, LogColor::Green).back(), QStringLiteral("Notas Fiscal Concluída"));

    // the trip as Ravex receives it
    const Json viagem = Json::parse(ravex->requisicoes("enviarViagemFaturada").at(0).corpo);
    EXPECT_EQ(viagem["identificador"], "42");
    EXPECT_EQ(viagem["veiculoId"], "VE-9");
    EXPECT_EQ(viagem["transportadoraId"], "TR-1");
    EXPECT_EQ(viagem["tipo"], "DIS");
    EXPECT_EQ(viagem["kmEstimado"], "320");
    EXPECT_EQ(viagem["possuiOrdemEspecial"], false);
    EXPECT_EQ(viagem["computarIndicador"], true);
    // deliveries from the last loaded: 40023 (loading order 2) first
    const auto entregas = ravex->requisicoes("enviarEntregas");
    ASSERT_EQ(entregas.size(), 2u);
    EXPECT_EQ(Json::parse(entregas[0].corpo)["pontoReferenciaId"], "PR-1014");
    EXPECT_EQ(Json::parse(entregas[0].corpo)["sequencia"], "1");
    EXPECT_EQ(Json::parse(entregas[1].corpo)["pontoReferenciaId"], "PR-1011");

    // each invoice at its own order's delivery (never all at the first one), its items at it
    const auto notas = ravex->requisicoes("enviarNotasFiscais");
    ASSERT_EQ(notas.size(), 2u);
    const std::string viagemId =
        Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").toString().toStdString();
    EXPECT_EQ(notas[0].caminho, "/api/v1/viagens-faturadas/" + viagemId + "/entregas/" +
                                    std::to_string(Entrega(40023)) + "/notas-fiscais");
    EXPECT_EQ(notas[1].caminho, "/api/v1/viagens-faturadas/" + viagemId + "/entregas/" +
                                    std::to_string(Entrega(40026)) + "/notas-fiscais");
    // only the invoice with an authorised transport document carries it
    EXPECT_TRUE(Json::parse(notas[0].corpo).contains("numeroCte"));
    EXPECT_EQ(Json::parse(notas[0].corpo)["numeroCte"], "801");
    EXPECT_FALSE(Json::parse(notas[1].corpo).contains("numeroCte"));
    const auto itens = ravex->requisicoes("enviarItensNotasFiscais");
    ASSERT_EQ(itens.size(), 6u);
    EXPECT_NE(itens[5].caminho.find("/entregas/" + std::to_string(Entrega(40026)) + "/notas-fiscais/" +
                                    std::to_string(IdNota(5)) + "/itens"),
              std::string::npos)
        << itens[5].caminho;

    // the list walked once: no invoice met again as "already on Ravex"
    EXPECT_EQ(LinhasCom(*j, QStringLiteral("já está integrado com Ravex")), 0) << Painel(*j);
    const auto resumo = ravex->viagens();
    EXPECT_EQ(resumo.ativas, 1);
    EXPECT_EQ(resumo.notas, 2);
    EXPECT_EQ(resumo.itens, 6);

    // a completed row for the login and each write (lookups that found nothing log nothing)
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 12u);
    for (const auto& l : logs) EXPECT_EQ(l.situacao, "Integração Concluida") << l.recurso << " " << l.identificador;
    EXPECT_EQ(logs[1].identificador, "Confirmação de Envio de Viagem Faturada Concluído INCLUSÃO");
}

// What Envia asks of the database: the settings once for the whole operation, and the id each
// call got stored in the same statement as its log row (and its in-flight record's close).
TEST_F(ViagemRavex, EnviaLeAsConfiguracoesUmaVezEGuardaCadaIdComOLogDaChamada) {
    ComandosEnviados comandos(conn);
    const auto j = Envia();
    ASSERT_FALSE(j->HouveErro()) << Painel(*j);
    const size_t chamadas = ravex->requisicoes().size();
    ASSERT_EQ(chamadas, 15u);
    EXPECT_EQ(comandos.Com({"FROM ZEPRA_MAT.INTEGRACAO_API A"}), 1u) << "the settings read once";
    EXPECT_EQ(comandos.Com({"INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG"}), 12u);
    // 2 deliveries, 2 invoices and 6 items: each id with its log row
    EXPECT_EQ(comandos.Com({"UPDATE ZEPRA_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO", "INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG"}), 2u);
    EXPECT_EQ(comandos.Com({"SET ID_INTEGRACAO_MONITORAMENTO", "ENVIO_CONCLUIDO", "INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG"}),
              8u);
    EXPECT_EQ(comandos.Com({"SET ID_INTEGRACAO_MONITORAMENTO"}), 8u);
    // a completed call's pointer moves with its row, never in a statement of its own
    EXPECT_EQ(comandos.Com({"UPDATE ZEPRA_MAT.INTEGRACAO_RECURSO"}),
              comandos.Com({"UPDATE ZEPRA_MAT.INTEGRACAO_RECURSO", "INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG"}));
    EXPECT_EQ(Guardados(), kTudo);
}

TEST_F(ViagemRavex, SegundoEnviaNaoMandaNadaDeNovo) {
    Envia();
    ravex->zeraRegistro();
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"localizarViagemFaturadaIdentificador", "localizarEntrega",
                                                    "localizarEntrega"}))
        << "the token is reused and nothing is sent twice";
    EXPECT_EQ(LinhasCom(*j, QStringLiteral("Viagem já está integrado com Ravex")), 1);
    EXPECT_EQ(LinhasCom(*j, QStringLiteral("Item Nota Fiscal: ")), 6);
    EXPECT_EQ(ravex->viagens().ativas, 1);
}

TEST_F(ViagemRavex, ViagemQueORavexJaTemNaoEhMandadaDeNovo) {
    Envia();
    const long long id =
        Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").toLongLong();
    // the trip's id was lost (its answer never came back): the lookup by the manifest number
    // gives it back instead of a second trip
    conn.execute("UPDATE zepra_ven.romaneio SET id_viagem_monitoramento = NULL WHERE sequencial_romaneio = 42");
    ravex->zeraRegistro();
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Quantas("enviarViagemFaturada"), 0u);
    EXPECT_EQ(Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").toLongLong(),
              id);
    EXPECT_EQ(ravex->viagens().ativas, 1);
}

TEST_F(ViagemRavex, EntregaQueORavexJaTemNaoEhMandadaDeNovo) {
    Envia();
    const long long id = Entrega(40023);
    // the delivery's id was lost: the lookup by the order's reference point (no other order
    // of the manifest shares it) gives it back
    conn.execute("UPDATE zepra_ven.pedido SET id_entrega_monitoramento = NULL WHERE sequencial_pedido = 40023");
    ravex->zeraRegistro();
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Quantas("enviarEntregas"), 0u);
    EXPECT_EQ(Entrega(40023), id);
    EXPECT_EQ(ravex->viagens().entregas, 2);
}

TEST_F(ViagemRavex, EntregaDeUmPontoDeDoisPedidosNaoEhTomadaDeOutro) {
    // both orders at the same client: a delivery found by the client may be the other
    // order's, so a lost id is sent again rather than taken from it
    conn.execute("UPDATE zepra_ven.pedido SET codigo_cliente_remessa = 1014 WHERE sequencial_pedido = 40026");
    Envia();
    conn.execute("UPDATE zepra_ven.pedido SET id_entrega_monitoramento = NULL WHERE sequencial_pedido = 40026");
    ravex->zeraRegistro();
    const auto j = Envia();
    EXPECT_EQ(Quantas("enviarEntregas"), 1u) << Painel(*j);
    EXPECT_NE(Entrega(40026), Entrega(40023));
}

// ---- a refusal at each step: what was stored stays, the next Envia completes once ----

struct CasoFalha {
    const char* nome;
    const char* recurso;
    FakeRavexResposta resposta;
    Ids depois;                  // stored after the failed Envia
    const char* linha;           // the red line's start
};

class FalhaViagem : public ViagemRavex, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaViagem, GuardaOQueFoiEONovoEnviaRetomaSemDuplicar) {
    const CasoFalha& c = GetParam();
    ravex->script(c.recurso, c.resposta);
    const auto j = Envia();
    EXPECT_TRUE(j->HouveErro());
    bool achou = false;
    for (const auto& l : Linhas(*j, LogColor::Red)) achou = achou || l.startsWith(QString::fromUtf8(c.linha));
    EXPECT_TRUE(achou) << c.linha << "\n" << Painel(*j);
    EXPECT_EQ(Guardados(), c.depois);
    // the log says which step failed, with the status received, never the token
    std::string recurso = c.recurso;
    std::transform(recurso.begin(), recurso.end(), recurso.begin(), ::toupper);
    bool pendente = false;
    for (const auto& l : Logs()) {
        if (l.recurso == recurso && l.resolve == 1) pendente = true;
        EXPECT_EQ(l.envio.find(j->accessToken.toStdString()), std::string::npos);
        EXPECT_EQ(l.retorno.find(j->accessToken.toStdString()), std::string::npos);
    }
    EXPECT_TRUE(pendente) << "no pending row of " << recurso;

    // an invoice whose answer was lost is not sent again blindly: Envia stops on it until the
    // user, having checked that Ravex does not hold it, says to send it again
    std::set<long long> reenviar;
    if (const auto perdida = j->ChamadaParada()) {
        const size_t antes = Quantas(c.recurso);
        const auto parado = Envia();
        EXPECT_EQ(Quantas(c.recurso), antes) << Painel(*parado);
        EXPECT_EQ(Guardados(), c.depois);
        reenviar.insert(perdida->id);
    }

    // scripts used up: the next Envia sends what is missing, and only that
    auto k = Romaneio();
    k->vReenviarChamadas = reenviar;
    k->btn_EnviaClick();
    EXPECT_FALSE(k->HouveErro()) << Painel(*k);
    EXPECT_EQ(Guardados(), kTudo);
    const auto resumo = ravex->viagens();
    EXPECT_EQ(resumo.ativas, 1);
    EXPECT_EQ(resumo.entregas, 2);
    EXPECT_EQ(resumo.notas, 2);
    EXPECT_EQ(resumo.itens, 6);
}

INSTANTIATE_TEST_SUITE_P(
    Passos, FalhaViagem,
    ::testing::Values(
        CasoFalha{"viagem_sucesso_falso", "enviarViagemFaturada",
                  {200, R"({"success":false,"data":"veículo bloqueado"})", "application/json"}, {}, "{\"success\":false"},
        CasoFalha{"viagem_erro_500", "enviarViagemFaturada", {500, "erro interno", "text/plain"}, {},
                  "Atenção! Falha no Envio de Viagem Faturada - erro interno"},
        CasoFalha{"entrega_recusada", "enviarEntregas",
                  {422, R"({"success":false,"errors":["cidade inválida"]})", "application/json"}, {true, 0, 0, 0},
                  "{\"success\":false,\"errors\""},
        CasoFalha{"segunda_entrega_fora_do_ar", "enviarEntregas", {503, "manutenção", "text/plain", 0, 1, 1},
                  {true, 1, 0, 0}, "Atenção! Falha no Envio de Entrega - manutenção"},
        CasoFalha{"nota_com_lista_de_erros", "enviarNotasFiscais",
                  {400, R"({"errors":["serie obrigatória"]})", "application/json"}, {true, 2, 0, 0},
                  "Atenção! Falha no Envio da Nota Fiscal - {\"errors\""},
        CasoFalha{"tempo_esgotado_na_segunda_nota", "enviarNotasFiscais",
                  {200, R"({"success":true,"data":1})", "application/json", 3000, 1, 1}, {true, 2, 1, 3},
                  "Atenção! Falha no Envio da Nota Fiscal - "},
        CasoFalha{"item_sem_autorizacao", "enviarItensNotasFiscais", {401, R"({"message":"token"})", "application/json"},
                  {true, 2, 1, 0}, "Atenção! Falha no Envio dos Itens da Nota Fiscal - "},
        CasoFalha{"item_recusado_os_outros_seguem", "enviarItensNotasFiscais",
                  {200, R"({"success":false,"data":"produto desconhecido"})", "application/json"}, {true, 2, 2, 5},
                  "{\"success\":false,\"data\":\"produto desconhecido\"}"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- checks before anything is sent ----

struct CasoChecagem {
    const char* nome;
    const char* preparo;   // SQL that makes the manifest unfit
    double romaneio;
    const char* linha;
};

class ChecagemViagem : public ViagemRavex, public ::testing::WithParamInterface<CasoChecagem> {};

TEST_P(ChecagemViagem, RecusaSemChamarNada) {
    const CasoChecagem& c = GetParam();
    if (*c.preparo) conn.executeScript(c.preparo);
    const auto j = Envia(c.romaneio);
    EXPECT_TRUE(j->HouveErro());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_TRUE(vermelhas[0].startsWith(QString::fromUtf8(c.linha))) << vermelhas[0].toStdString();
    EXPECT_TRUE(Chamadas().empty()) << "nothing reached the platform, not even the login";
    EXPECT_EQ(Guardados(), Ids{});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ChecagemViagem,
    ::testing::Values(
        CasoChecagem{"inexistente", "", 999, "Atenção, romaneio 999 não encontrado na empresa 4"},
        CasoChecagem{"de_outra_empresa", "", 52, "Atenção, romaneio 52 não encontrado na empresa 4"},
        CasoChecagem{"cancelado", "UPDATE zepra_ven.romaneio SET situacao = 'C' WHERE sequencial_romaneio = 42", 42,
                     "Atenção, romaneio 42 cancelado"},
        CasoChecagem{"transbordo", "UPDATE zepra_ven.romaneio SET transbordo_carga = 1 WHERE sequencial_romaneio = 42",
                     42, "Atenção, romaneio 42 não pode ir ao Ravex"},
        CasoChecagem{"nota_devolvida",
                     "INSERT INTO zepra_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida, codigo_empresa)"
                     " VALUES (90, 4, 4)",
                     42, "Atenção, romaneio 42 não pode ir ao Ravex"},
        CasoChecagem{"sem_veiculo", "UPDATE zepra_ven.romaneio SET codigo_veiculo = NULL WHERE sequencial_romaneio = 42",
                     42, "Atenção, romaneio 42 sem veículo"},
        CasoChecagem{"veiculo_fora_do_ravex",
                     "UPDATE zepra_fro.equipamento SET id_integracao_ravex = NULL WHERE codigo_equipamento = 9", 42,
                     "Atenção, o veículo 9 do romaneio 42 não está no Ravex"},
        CasoChecagem{"sem_motorista",
                     "UPDATE zepra_ven.romaneio SET codigo_motorista = NULL WHERE sequencial_romaneio = 42", 42,
                     "Atenção, romaneio 42 sem motorista"},
        CasoChecagem{"sem_nota_autorizada",
                     "UPDATE zepra_nfe.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal IN (4, 5)", 42,
                     "Atenção, romaneio 42 sem nota fiscal autorizada"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- Cancela ----

TEST_F(ViagemRavex, CancelaLimpaTodosOsIdsEONovoEnviaComecaDoZero) {
    Envia();
    ASSERT_EQ(Guardados(), kTudo);
    const long long antiga =
        Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").toLongLong();
    const auto c = Cancela();
    EXPECT_FALSE(c->HouveErro()) << Painel(*c);
    EXPECT_EQ(Guardados(), Ids{});
    const auto cancelamento = ravex->requisicoes("cancelarViagemFaturada");
    ASSERT_EQ(cancelamento.size(), 1u);
    EXPECT_EQ(cancelamento[0].caminho, "/api/v1/viagens-faturadas/" + std::to_string(antiga) + "/cancelar");
    EXPECT_EQ(Json::parse(cancelamento[0].corpo), Json::parse(R"({"motivoId":20020})"));
    EXPECT_EQ(Linhas(*c, LogColor::Green), std::vector<QString>{QStringLiteral("Viagem Faturada cancelada com sucesso")});

    ravex->zeraRegistro();
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    EXPECT_EQ(Guardados(), kTudo);
    EXPECT_EQ(Quantas("enviarViagemFaturada"), 1u);
    EXPECT_EQ(Quantas("enviarEntregas"), 2u);
    EXPECT_EQ(Quantas("enviarNotasFiscais"), 2u);
    EXPECT_EQ(Quantas("enviarItensNotasFiscais"), 6u);
    EXPECT_NE(Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").toLongLong(),
              antiga);
    const auto resumo = ravex->viagens();
    EXPECT_EQ(resumo.ativas, 1);
    EXPECT_EQ(resumo.canceladas, 1);
}

struct CasoCancela {
    const char* nome;
    FakeRavexResposta resposta;
    const char* linha;
};

class CancelaRecusada : public ViagemRavex, public ::testing::WithParamInterface<CasoCancela> {};

TEST_P(CancelaRecusada, IdsFicamELogPendente) {
    Envia();
    ravex->script("cancelarViagemFaturada", GetParam().resposta);
    const auto c = Cancela();
    EXPECT_TRUE(c->HouveErro());
    const auto vermelhas = Linhas(*c, LogColor::Red);
    ASSERT_EQ(vermelhas.size(), 1u) << Painel(*c);
    EXPECT_TRUE(vermelhas[0].startsWith(QString::fromUtf8(GetParam().linha))) << vermelhas[0].toStdString();
    EXPECT_EQ(Guardados(), kTudo);
    EXPECT_EQ(Logs().back().recurso, "CANCELARVIAGEMFATURADA");
    EXPECT_EQ(Logs().back().resolve, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, CancelaRecusada,
    ::testing::Values(
        CasoCancela{"sucesso_falso", {200, R"({"success":false,"data":"viagem em trânsito"})", "application/json"},
                    "{\"success\":false,\"data\":\"viagem em trânsito\"}"},
        CasoCancela{"nao_encontrada", {404, R"({"message":"não encontrada"})", "application/json"},
                    "{\"message\":\"não encontrada\"}"},
        CasoCancela{"erro_do_servidor", {500, "erro", "text/plain"},
                    "Atenção! Falha no Cancelamento da Viagem Faturada - erro"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ViagemRavex, CancelaSemViagemNaoChamaOCancelamento) {
    const auto c = Cancela();
    EXPECT_TRUE(c->HouveErro());
    EXPECT_EQ(Linhas(*c, LogColor::Red),
              std::vector<QString>{QStringLiteral("Atenção, o romaneio 42 não tem viagem faturada no Ravex: nada a cancelar.")});
    EXPECT_EQ(Quantas("cancelarViagemFaturada"), 0u);
}

TEST_F(ViagemRavex, ChavesNoEnderecoVaoCodificadas) {
    conn.execute("UPDATE zepra_fin.cliente SET id_integracao_ravex = 'PR 10/14' WHERE codigo_cliente = 1014");
    const auto j = Envia();
    EXPECT_FALSE(j->HouveErro()) << Painel(*j);
    const auto busca = ravex->requisicoes("localizarEntrega");
    ASSERT_FALSE(busca.empty());
    EXPECT_NE(busca[0].alvo.find("/entregas/PR%2010%2F14"), std::string::npos) << busca[0].alvo;
    EXPECT_EQ(Json::parse(ravex->requisicoes("enviarEntregas").at(0).corpo)["pontoReferenciaId"], "PR 10/14");
}

} // namespace
} // namespace zepra::test
