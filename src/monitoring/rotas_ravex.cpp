// Route retrieval from the Ravex routing platform: every planned route of the period after
// the "obterRotas" pointer becomes a return record and a load manifest with its vehicle and
// distance, and its accepted orders are linked to the manifest in loading order, through the
// importer core the file imports share (one route per import). Each route is stored or undone
// as a whole (its own transaction, or a savepoint inside a caller's); a refused order leaves
// only its pending log row.
#include "integracao_monitoramento_viagens.h"

#include "returns/importador_retorno.h"

#include "consultas_monitoramento.h"
#include "formatos.h"

#include "common/db/transaction.h"
#include "common/db/value.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <set>

namespace zepra::monitoring {
namespace {

const QString kFecho = QStringLiteral(", verifique no console de integração");

constexpr char kInsereInconsistencia[] = R"SQL(
INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,
    DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)
VALUES (NEXTVAL('zepra_ven.sq_retorno_roteirizador_incon'), :SEQUENCIAL_ROMANEIO,
    'Veículo não cadastrado.', :CODIGO_EMPRESA, :DATA_IMPORTACAO, 0, LEFT(:PLACA, 20))
)SQL";

/// A route's writes as one unit: its own transaction, or a savepoint inside the caller's.
class EscopoRota {
public:
    explicit EscopoRota(const db::Connection& conn) : t_(conn) {
        if (!t_.owner()) sp_.emplace(conn, "zepra_rota");
    }
    void commit() {
        if (sp_) sp_->release();
        t_.commit();
    }
    void rollback() {
        sp_.reset();  // rolls back to the savepoint unless released
        t_.rollback();
    }

private:
    db::Transaction t_;
    std::optional<db::Savepoint> sp_;
};

/// How a Ravex route is written: a partial import (the accepted orders stay whatever was
/// refused), the return record named as the ERP names it, the manifest pointing at it and
/// carrying the route's Ravex id, no toll, no inconsistency rows (the refusals are logged).
retornos::PerfilImportacao PerfilRavex() {
    retornos::PerfilImportacao p;
    p.nomeArquivo = QStringLiteral("Retorno Integração RAVEX");
    p.confirmacao = retornos::Confirmacao::Parcial;
    p.regraPlaca = retornos::RegraPlaca::TracoComoEspaco;
    p.gravaInconsistencias = false;
    p.romaneioComRetorno = true;
    p.ajustaSequencia = true;
    return p;
}

/// The red line of a refused order.
QString Recusa(retornos::MotivoPedido motivo) {
    switch (motivo) {
    case retornos::MotivoPedido::Empresa: return QStringLiteral("Pedido não é da empresa corrente");
    case retornos::MotivoPedido::Romaneio: return QStringLiteral("Pedido já está vinculado a um romaneio");
    case retornos::MotivoPedido::Cancelado: return QStringLiteral("Pedido cancelado");
    default: return QStringLiteral("Pedido recusado");
    }
}

} // namespace

int TF_IntegracaoMonitoramentoViagens::localizarVeiculoPlaca(const QString& placa, int empresa, double romaneio) {
    const int veiculo = retornos::ImportadorRetorno(conn_, empresa, PerfilRavex()).CodigosVeiculos({placa}).at(0);
    if (veiculo > 0) return veiculo;
    {
        // the inconsistency stays whatever happens to the import
        db::Transaction t(conn_);
        std::optional<db::Savepoint> sp;
        if (!t.owner()) sp.emplace(conn_, "zepra_inconsistencia");
        conn_.execute(kInsereInconsistencia, {{"SEQUENCIAL_ROMANEIO", static_cast<qlonglong>(romaneio)},
                                              {"CODIGO_EMPRESA", empresa},
                                              {"DATA_IMPORTACAO", DataHoraServidor(conn_)},
                                              {"PLACA", placa}});
        if (sp) sp->release();
        t.commit();
    }
    exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), LogColor::Red);
    forms::Abort();
}

bool TF_IntegracaoMonitoramentoViagens::obterRotas(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Localizando Rotas"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // the period starts at the last good retrieval; with none yet, today
    const QDateTime inicio = rec.dataInicial.isValid() ? rec.dataInicial : QDateTime(Agora().date(), QTime(0, 0));
    const ChamadaPlataforma c = Ravex().ObterRotas(rec.recurso, inicio, inicio.addDays(1));
    const RespostaPlataforma& r = c.resposta;

    auto falha = [&](const QString& motivo) {
        if (!motivo.isEmpty()) exibirLog(QStringLiteral("Resposta inválida: ") + motivo, LogColor::Red);
        const bool internaRegistrada = !respostaFalha_.isEmpty();
        const int status = vStatusCode;
        const QString envio = vJsonEnvio, pendente = vIdentificador;
        RegistraFalha(r, c.envio, QStringLiteral("Atualização de Rotas Pendente"),
                      QStringLiteral("Atenção! Falha na Atualização de Rotas - "), kFecho);
        if (internaRegistrada) {
            // the failed inner call keeps its own status, request and answer for its log row
            vStatusCode = status;
            vJsonEnvio = envio;
            vIdentificador = pendente;
        }
        forms::Abort();
    };

    if (!r.respondeu || r.status != 200 || !LeRespostaRavex(r.corpo).sucesso) falha({});
    vStatusCode = r.status;
    std::vector<RotaRavex> rotas;
    if (const LeituraRavex lida = LeRotasRavex(r.corpo, rotas); !lida.ok()) falha(lida.erro);

    try {
        if (rotas.empty()) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), LogColor::Highlight);
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), LogColor::Black);
            for (const RotaRavex& rota : rotas) {
                exibirLog(QStringLiteral("Iniciando Roteirização"), LogColor::Black);
                vIdRota = rota.id;
                // an unknown plate ends the import; its inconsistency names the number the
                // route's manifest would have had
                if (retornos::ImportadorRetorno(conn_, vCodigoEmpresa, PerfilRavex()).CodigosVeiculos({rota.placa}).at(0) < 1) {
                    vSequencialRomaneio = Sequence(QStringLiteral("ZEPRA_VEN.SQ_ROMANEIO"));
                    localizarVeiculoPlaca(rota.placa, vCodigoEmpresa, vSequencialRomaneio);
                }
                EscopoRota escopo(conn_);
                rota_ = {};
                const bool todosAceitos = obterItensRota(QStringLiteral("obterItensRota"), rota, AIdAPI);
                if (rota_.aceitos > 0) {
                    escopo.commit();
                } else {
                    // nothing of the route was accepted: no empty manifest stays behind, only
                    // the refusals' log rows
                    escopo.rollback();
                    RegistraRecusas(AIdAPI);
                }
                if (!todosAceitos) return true;  // the import stops after a route with a refusal
                exibirLog(QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída..."),
                          LogColor::Green);
            }
        }
        registrarLogIntegracao(ARecurso, Inclusao, QStringLiteral("Rotas finalizada e Concluído"), r.corpo, c.envio,
                               getCamposJsonString(r.corpo, QStringLiteral("id")), r.status, AIdAPI);
    } catch (const forms::EAbort&) {
        falha({});
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), LogColor::Red);  // a database error, say
        falha({});
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::obterItensRota(const QString& ARecurso, const RotaRavex& rota, int AIdAPI) {
    exibirLog(QStringLiteral("Localizando Ítens Rotas..."), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const ChamadaPlataforma c = Ravex().ObterItensRota(rec.recurso, vIdRota);
    const RespostaPlataforma& r = c.resposta;
    const QString pendente = QStringLiteral("Atualização de Ítens Rotas Pendente");
    auto falha = [&](const QString& motivo) {
        if (!motivo.isEmpty()) exibirLog(QStringLiteral("Resposta inválida: ") + motivo, LogColor::Red);
        FalhaEAborta(r, c.envio, pendente, QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "), kFecho);
    };
    if (!r.respondeu || r.status != 200 || !LeRespostaRavex(r.corpo).sucesso) falha({});
    std::vector<ItemRotaRavex> itens;
    if (const LeituraRavex lida = LeItensRotaRavex(r.corpo, itens); !lida.ok()) falha(lida.erro);
    vStatusCode = r.status;

    // the route as the importer core's plan: one manifest, its orders in the answer's order;
    // an item without loading order takes the previous item's
    retornos::PlanoImportacao plano;
    retornos::RotaPlano rp;
    rp.placa = rota.placa;
    rp.distancia = rota.distanciaMetros / 1000.0;
    rp.pedagio = 0.0;
    rp.idIntegracaoRavex = rota.id;
    plano.rotas.push_back(rp);
    double ordem = 0;
    for (const ItemRotaRavex& item : itens) {
        if (item.ordemCarregamento) ordem = static_cast<double>(*item.ordemCarregamento);
        retornos::PedidoPlano p;
        p.rota = 0;
        p.placa = rota.placa;
        p.placaInconsistencia = rota.placa;
        p.pedido = static_cast<double>(item.numeroPedido);
        p.ordemCarregamento = ordem;
        plano.pedidos.push_back(p);
    }
    retornos::OpcoesImportacao opcoes;
    opcoes.interacao = ui_;
    const retornos::ResultadoImportacao imp =
        retornos::ImportadorRetorno(conn_, vCodigoEmpresa, PerfilRavex()).Importa(plano, opcoes);
    if (imp.situacao == retornos::Situacao::Falha || imp.situacao == retornos::Situacao::Recusado)
        throw std::runtime_error(imp.mensagem.toStdString());
    if (!imp.numerosRomaneios.empty()) vSequencialRomaneio = static_cast<double>(imp.numerosRomaneios.front());

    const QString chave = getCamposJsonString(r.corpo, QStringLiteral("id"));
    std::vector<EscritorLog::Linha> linhas;
    bool resultado = true;
    for (const retornos::ResultadoPedido& p : imp.pedidos) {
        if (p.motivo == retornos::MotivoPedido::Aceito) {
            linhas.push_back({QStringLiteral("Atualização de Ítens Rotas Concluído"), chave, r.status});
        } else {
            exibirLog(Recusa(p.motivo), LogColor::Red);
            resultado = false;
            // a refusal needs attention: never logged as a completed call
            linhas.push_back({pendente, chave, kStatusFalha});
            rota_.recusas.push_back(linhas.back());
        }
    }
    rota_.aceitos = imp.pedidosAceitos;
    rota_.envio = c.envio;
    rota_.retorno = r.corpo;
    EscritorLog log(conn_);
    log.Agora = Agora;
    log.Segredos = Segredos();
    log.RegistraVarios(ARecurso, Inclusao, r.corpo, c.envio, AIdAPI, linhas);
    return resultado;
}

void TF_IntegracaoMonitoramentoViagens::RegistraRecusas(int AIdAPI) {
    if (rota_.recusas.empty()) return;
    EscritorLog log(conn_);
    log.Agora = Agora;
    log.Segredos = Segredos();
    log.RegistraVarios(QStringLiteral("obterItensRota"), Inclusao, rota_.retorno, rota_.envio, AIdAPI, rota_.recusas);
}

} // namespace zepra::monitoring
