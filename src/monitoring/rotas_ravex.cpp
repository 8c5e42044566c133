// Route retrieval from the Ravex routing platform: every planned route of the period after
// the "obterRotas" pointer becomes a return record and a load manifest with its vehicle and
// distance, and its accepted orders are linked to the manifest in loading order, through the
// importer core the file imports share (one route per import). Each route is stored or undone
// as a whole (its own transaction, or a savepoint inside a caller's); a refused order leaves
// only its pending log row. A period imported in part goes on: a route already on one of the
// company's manifests (its Ravex id) is skipped, a route with a refusal does not stop the ones
// after it, and the pointer moves only when every route was stored or the user let go of the
// ones none of whose orders was accepted.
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

constexpr char kRomaneioDaRota[] = R"SQL(
SELECT MIN(R.SEQUENCIAL_ROMANEIO) FROM ZEPRA_VEN.ROMANEIO R
 WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA AND R.ID_INTEGRACAO_RAVEX = :ID_INTEGRACAO_RAVEX
)SQL";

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

const QString TF_IntegracaoMonitoramentoViagens::MsgRotaJaImportada =
    QStringLiteral("Rota %1 já importada no romaneio %2: ignorada.");
const QString TF_IntegracaoMonitoramentoViagens::MsgConcluiPeriodoSemRotas = QStringLiteral(
    "Nenhum pedido das rotas %1 foi aceito: elas não foram importadas.\n"
    "Dar as rotas deste período por concluídas assim mesmo?\n"
    "Sim: a próxima busca passa ao período seguinte e essas rotas ficam de fora.\n"
    "Não: a próxima busca repete este período (as rotas já importadas são puladas).");
const QString TF_IntegracaoMonitoramentoViagens::MsgPeriodoMantido = QStringLiteral(
    "Período mantido: a próxima busca repete este período e pula as rotas já importadas.");
const QString TF_IntegracaoMonitoramentoViagens::MsgRotasDeixadas =
    QStringLiteral("Rotas deixadas de fora por decisão do usuário: %1.");

long long TF_IntegracaoMonitoramentoViagens::RomaneioDaRota(const QString& idRota) {
    if (idRota.trimmed().isEmpty()) return 0;
    return conn_.queryValue(kRomaneioDaRota, {{"CODIGO_EMPRESA", vCodigoEmpresa}, {"ID_INTEGRACAO_RAVEX", idRota}})
        .toLongLong();
}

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
        // routes none of whose orders was accepted: nothing of them is stored, so only the
        // user can say the period may be left behind without them
        QStringList naoImportadas;
        if (rotas.empty()) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), LogColor::Highlight);
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), LogColor::Black);
            for (const RotaRavex& rota : rotas) {
                exibirLog(QStringLiteral("Iniciando Roteirização"), LogColor::Black);
                vIdRota = rota.id;
                // a period imported in part before: the routes stored then are left as they are
                if (const long long romaneio = RomaneioDaRota(rota.id); romaneio > 0) {
                    exibirLog(MsgRotaJaImportada.arg(rota.id).arg(romaneio), LogColor::Highlight);
                    continue;
                }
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
                    naoImportadas << rota.id;
                }
                // a route with a refused order does not stop the routes after it
                if (todosAceitos) {
                    exibirLog(QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída..."),
                              LogColor::Green);
                }
            }
        }
        if (!naoImportadas.isEmpty()) {
            const QString rotasRecusadas = naoImportadas.join(QStringLiteral(", "));
            if (!ui_->confirm(MsgConcluiPeriodoSemRotas.arg(rotasRecusadas))) {
                // the pointer stays: the next retrieval asks for this period again
                exibirLog(MsgPeriodoMantido, LogColor::Highlight);
                return true;
            }
            exibirLog(MsgRotasDeixadas.arg(rotasRecusadas), LogColor::Highlight);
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
    for (size_t i = 0; i < imp.pedidos.size(); ++i) {
        const retornos::ResultadoPedido& p = imp.pedidos[i];
        const QString pedido = QString::number(static_cast<long long>(plano.pedidos.at(i).pedido));
        if (p.motivo == retornos::MotivoPedido::Aceito) {
            linhas.push_back({QStringLiteral("Atualização de Ítens Rotas Concluído"), chave, r.status,
                              QStringLiteral("Pedido %1 vinculado ao romaneio %2.").arg(pedido).arg(p.romaneio)});
        } else {
            exibirLog(Recusa(p.motivo), LogColor::Red);
            resultado = false;
            // a refusal needs attention: never logged as a completed call
            linhas.push_back({pendente, chave, kStatusFalha,
                              QStringLiteral("Pedido %1: %2.").arg(pedido, Recusa(p.motivo))});
            rota_.recusas.push_back(linhas.back());
        }
    }
    rota_.aceitos = imp.pedidosAceitos;
    rota_.envio = c.envio;
    rota_.retorno = r.corpo;
    EscritorLog log(conn_);
    log.Agora = Agora;
    log.Segredos = Segredos();
    log.Recursos = &recursos_;
    log.RegistraVarios(ARecurso, Inclusao, r.corpo, c.envio, AIdAPI, linhas);
    return resultado;
}

void TF_IntegracaoMonitoramentoViagens::RegistraRecusas(int AIdAPI) {
    if (rota_.recusas.empty()) return;
    EscritorLog log(conn_);
    log.Agora = Agora;
    log.Segredos = Segredos();
    log.Recursos = &recursos_;
    log.RegistraVarios(QStringLiteral("obterItensRota"), Inclusao, rota_.retorno, rota_.envio, AIdAPI, rota_.recusas);
}

} // namespace zepra::monitoring
