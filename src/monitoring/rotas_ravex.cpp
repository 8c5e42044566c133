// Route retrieval from the Ravex routing platform: every planned route of the period after
// the "obterRotas" pointer becomes a return record and a load manifest with its vehicle and
// distance, and its accepted orders are linked to the manifest in loading order. Each route
// is stored or undone as a whole (its own transaction, or a savepoint inside a caller's); a
// refused order leaves only its pending log row.
#include "integracao_monitoramento_viagens.h"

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

constexpr char kLocalizaVeiculoPlaca[] = R"SQL(
SELECT E.CODIGO_EQUIPAMENTO
  FROM ZEPRA_FRO.EQUIPAMENTO E
 WHERE E.ATIVO_INATIVO = 'A'
   AND REPLACE(BTRIM(E.NUMERO_PLACA), '-', ' ') = REPLACE(BTRIM(:PLACA), '-', ' ')
 ORDER BY E.CODIGO_EQUIPAMENTO
 LIMIT 1
)SQL";

constexpr char kInsereInconsistencia[] = R"SQL(
INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,
    DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)
VALUES (NEXTVAL('zepra_ven.sq_retorno_roteirizador_incon'), :SEQUENCIAL_ROMANEIO,
    'Veículo não cadastrado.', :CODIGO_EMPRESA, :DATA_IMPORTACAO, 0, LEFT(:PLACA, 20))
)SQL";

constexpr char kInsereRetorno[] = R"SQL(
INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,
    DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO)
VALUES (:ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA, :DATA_IMPORTACAO, 'Retorno Integração RAVEX', 'F')
)SQL";

constexpr char kInsereRomaneio[] = R"SQL(
INSERT INTO ZEPRA_VEN.ROMANEIO (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO,
    CODIGO_EMPRESA, EXPORTACAO, TIPO_TRANSPORTE, EXPEDIDO, LIBERADO, VALOR_FRETE,
    LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, CODIGO_MODALIDADE_FRETE, FRETE, DATA,
    DATA_SAIDA, KM_FINAL, KM_INICIAL, VALE, SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO,
    IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA, PAGAR_ENTREGA,
    DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, CODIGO_VEICULO, VALOR_PEDAGIO)
VALUES (:ID_INTEGRACAO_RAVEX, :ID_RETORNO_ROTEIRIZADOR, :SEQUENCIAL_ROMANEIO, :CODIGO_EMPRESA,
    0, 'PR', 0, 1, 0, 'L', 0, :CODIGO_MODALIDADE_FRETE, 'E', :DATA, :DATA, :KM_FINAL,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :USUARIO_VISTO, :CODIGO_VEICULO, 0)
)SQL";

/// Each routed order with the three tests (company, manifest, cancelled), in item order.
constexpr char kVerificaPedidos[] = R"SQL(
SELECT X.N, X.SEQ,
       P.SEQUENCIAL_PEDIDO IS NOT NULL AS DA_EMPRESA,
       R.SEQUENCIAL_ROMANEIO IS NOT NULL AS EM_ROMANEIO,
       COALESCE(P.SITUACAO IN ('C', 'R'), FALSE) AS CANCELADO
  FROM UNNEST(CAST(:PEDIDOS AS bigint[])) WITH ORDINALITY AS X(SEQ, N)
  LEFT JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = X.SEQ AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
  LEFT JOIN ZEPRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
 ORDER BY X.N
)SQL";

constexpr char kInsereRetornoPedidos[] = R"SQL(
INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO,
    ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)
SELECT NEXTVAL('zepra_ven.sq_retorno_roteirizador_pedido'), :ID_RETORNO_ROTEIRIZADOR,
       :CODIGO_EMPRESA, LEFT(:PLACA, 20), X.ORDEM, X.SEQ
  FROM UNNEST(CAST(:PEDIDOS AS bigint[]), CAST(:ORDENS AS integer[])) WITH ORDINALITY AS X(SEQ, ORDEM, N)
 ORDER BY X.N
)SQL";

/// Links the accepted orders; an order linked meanwhile by someone else is not taken over.
constexpr char kVinculaPedidos[] = R"SQL(
UPDATE ZEPRA_VEN.PEDIDO
   SET SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,
       USUARIO_INCLUSAO_ROMANEIO = :USUARIO,
       DATA_INCLUSAO_ROMANEIO = :DATA
 WHERE SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS bigint[]))
   AND CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NOT EXISTS (SELECT 1 FROM ZEPRA_VEN.ROMANEIO R
                    WHERE R.SEQUENCIAL_ROMANEIO = ZEPRA_VEN.PEDIDO.SEQUENCIAL_ROMANEIO)
)SQL";

constexpr char kAjustaSequencia[] =
    "SELECT ZEPRA_VEN_PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS(:SEQUENCIAL_ROMANEIO)";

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

QString ListaBigint(const std::vector<long long>& v) {
    QStringList l;
    for (long long n : v) l << QString::number(n);
    return db::textArray(l);
}

QString ListaInteiro(const std::vector<int>& v) {
    QStringList l;
    for (int n : v) l << QString::number(n);
    return db::textArray(l);
}

} // namespace

int TF_IntegracaoMonitoramentoViagens::localizarVeiculoPlaca(const QString& placa, int empresa, double romaneio) {
    const db::QueryResult r = conn_.query(kLocalizaVeiculoPlaca, {{"PLACA", placa}});
    if (!r.rows.empty()) return r.rows.front().front().toInt();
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
            QString frete = conn_.queryValue(sql::FretePadrao, {{"CODIGO_EMPRESA", vCodigoEmpresa}}).toString().trimmed();
            if (frete.isEmpty()) frete = QStringLiteral("0");
            const QString usuario = UsuarioBanco(conn_);
            for (const RotaRavex& rota : rotas) {
                exibirLog(QStringLiteral("Iniciando Roteirização"), LogColor::Black);
                vSequencialRomaneio = Sequence(QStringLiteral("ZEPRA_VEN.SQ_ROMANEIO"));
                const int veiculo = localizarVeiculoPlaca(rota.placa, vCodigoEmpresa, vSequencialRomaneio);
                vIdRota = rota.id;
                const QDateTime agoraServidor = DataHoraServidor(conn_);

                EscopoRota escopo(conn_);
                const double idRetorno = Sequence(QStringLiteral("ZEPRA_VEN.SQ_RETORNO_ROTEIRIZADOR"));
                conn_.execute(kInsereRetorno, {{"ID_RETORNO_ROTEIRIZADOR", static_cast<qlonglong>(idRetorno)},
                                               {"CODIGO_EMPRESA", vCodigoEmpresa},
                                               {"DATA_IMPORTACAO", agoraServidor}});
                conn_.execute(kInsereRomaneio,
                              {{"ID_INTEGRACAO_RAVEX", rota.id},
                               {"ID_RETORNO_ROTEIRIZADOR", static_cast<qlonglong>(idRetorno)},
                               {"SEQUENCIAL_ROMANEIO", static_cast<qlonglong>(vSequencialRomaneio)},
                               {"CODIGO_EMPRESA", vCodigoEmpresa},
                               {"CODIGO_MODALIDADE_FRETE", frete},
                               {"DATA", agoraServidor},
                               {"KM_FINAL", rota.distanciaMetros / 1000.0},
                               {"USUARIO_VISTO", usuario},
                               {"CODIGO_VEICULO", veiculo}});
                rota_ = {};
                rota_.usuario = usuario;
                rota_.data = agoraServidor;
                const bool todosAceitos = obterItensRota(QStringLiteral("obterItensRota"), rota.placa, idRetorno, AIdAPI);
                if (rota_.aceitos > 0) {
                    conn_.execute(kAjustaSequencia, {{"SEQUENCIAL_ROMANEIO", static_cast<qlonglong>(vSequencialRomaneio)}});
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

bool TF_IntegracaoMonitoramentoViagens::obterItensRota(const QString& ARecurso, const QString& APlaca,
                                                       double idRetornoRoterizador, int AIdAPI) {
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

    // the three tests of every routed order in one statement
    std::vector<long long> numeros;
    numeros.reserve(itens.size());
    for (const auto& i : itens) numeros.push_back(i.numeroPedido);
    const db::QueryResult testes =
        conn_.query(kVerificaPedidos, {{"PEDIDOS", ListaBigint(numeros)}, {"CODIGO_EMPRESA", vCodigoEmpresa}});

    const QString chave = getCamposJsonString(r.corpo, QStringLiteral("id"));
    std::vector<long long> aceitos;
    std::vector<int> ordens;
    std::vector<EscritorLog::Linha> linhas;
    std::set<long long> vistos;
    int ordem = 0;  // an item without loading order takes the previous item's
    bool resultado = true;
    for (size_t n = 0; n < itens.size(); ++n) {
        const ItemRotaRavex& item = itens[n];
        if (item.ordemCarregamento) ordem = static_cast<int>(*item.ordemCarregamento);
        const auto& t = testes.rows.at(n);
        QString recusa;
        if (!t[2].toBool()) recusa = QStringLiteral("Pedido não é da empresa corrente");
        else if (t[3].toBool() || vistos.count(item.numeroPedido)) recusa = QStringLiteral("Pedido já está vinculado a um romaneio");
        else if (t[4].toBool()) recusa = QStringLiteral("Pedido cancelado");
        if (recusa.isEmpty()) {
            vistos.insert(item.numeroPedido);
            aceitos.push_back(item.numeroPedido);
            ordens.push_back(ordem);
            linhas.push_back({QStringLiteral("Atualização de Ítens Rotas Concluído"), chave, r.status});
        } else {
            exibirLog(recusa, LogColor::Red);
            resultado = false;
            // a refusal needs attention: never logged as a completed call
            linhas.push_back({pendente, chave, kStatusFalha});
            rota_.recusas.push_back(linhas.back());
        }
    }

    if (!aceitos.empty()) {
        const db::Params p{{"ID_RETORNO_ROTEIRIZADOR", static_cast<qlonglong>(idRetornoRoterizador)},
                           {"CODIGO_EMPRESA", vCodigoEmpresa},
                           {"PLACA", APlaca},
                           {"PEDIDOS", ListaBigint(aceitos)},
                           {"ORDENS", ListaInteiro(ordens)}};
        conn_.execute(kInsereRetornoPedidos, p);
        const long long vinculados =
            conn_.execute(kVinculaPedidos, {{"SEQUENCIAL_ROMANEIO", static_cast<qlonglong>(vSequencialRomaneio)},
                                            {"USUARIO", rota_.usuario},
                                            {"DATA", rota_.data},
                                            {"PEDIDOS", ListaBigint(aceitos)},
                                            {"CODIGO_EMPRESA", vCodigoEmpresa}});
        if (vinculados != static_cast<long long>(aceitos.size()))
            throw std::runtime_error("um pedido da rota foi vinculado a outro romaneio durante a importação");
    }
    rota_.aceitos = static_cast<long long>(aceitos.size());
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
