// The manifest operations of the trip-monitoring window (Envia, Resolve, Cancela and the
// hidden "Cancelar Rotas"), the checks made before any of them, and the Pathfind trip calls:
// loading confirmation, release request, release check and release reversal.
#include "integracao_monitoramento_viagens.h"

#include "campos_json.h"
#include "consultas_monitoramento.h"
#include "consultas_romaneio.h"

#include "common/forms/excecao.h"

namespace zepra::monitoring {

const QString TF_IntegracaoMonitoramentoViagens::MsgConfirmaCancelamento =
    QStringLiteral("Atenção! Confirma o cancelamento?!");
// The two %1 and %2 places are filled by chained arg calls in RomaneioValido, the manifest number
// first and the company code second, so a translated text must keep that numbering.
const QString TF_IntegracaoMonitoramentoViagens::MsgRomaneioInexistente =
    QStringLiteral("Atenção, romaneio %1 não encontrado na empresa %2. Verifique o número do romaneio.");
const QString TF_IntegracaoMonitoramentoViagens::MsgRomaneioCancelado =
    QStringLiteral("Atenção, romaneio %1 cancelado: nada é enviado ao sistema de monitoramento.");

namespace {

// Put before the address in the Pathfind release failures, where the field for the sent text holds
// the URL instead of a body.
const QString kApenasUrl = QStringLiteral("Apenas url: ");
const QString kVeriqueConsole = QStringLiteral(", verique no console de integração");

// RomaneioValido and ValidaParametrizacao compare actionButton with these same constants to know
// which operation is running. Changing a text is harmless only while the buttons and the checks go
// on sharing the constant.
const QString kEnvia = QStringLiteral("Envia");
const QString kResolve = QStringLiteral("Resolve");
const QString kCancela = QStringLiteral("Cancela");

// Manifest and return numbers are held as double. The 'f' format with no decimals keeps them
// readable as identifiers: 1234567 gives "1234567", while Qt's default format would give
// "1.23457e+06".
QString Numero(double n) { return QString::number(n, 'f', 0); }

} // namespace

// ---- buttons --------------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick() {
    ExecutaBotao(kEnvia, &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick() {
    ExecutaBotao(kResolve, &TF_IntegracaoMonitoramentoViagens::OperacaoResolve);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick() {
    // The question comes before ExecutaBotao, so a refusal leaves the manifest, the lock and the
    // platform untouched.
    if (!ui_->confirm(MsgConfirmaCancelamento)) return;
    ExecutaBotao(kCancela, &TF_IntegracaoMonitoramentoViagens::OperacaoCancela);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick() {
    ExecutaBotao(QStringLiteral("Cancela Rota"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas);
}

// ---- the manifest ------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::AbreRomaneio() {
    // Company and manifest number form the key together. Calling this again rereads the row, which
    // is how the other methods pick up a status or an id stored since the last opening.
    AbreConsulta(Q_Romaneio, {{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
}

// Reads the status from the database at each call. The numbers mean different things by platform:
// on Pathfind 1 is loading confirmed, 2 release requested and 3 released; on Trafegus 1 is
// scheduled, 2 effective and 3 cancelled. On both, 0 is not sent, and a null value also converts
// to 0.
int TF_IntegracaoMonitoramentoViagens::StatusRomaneio() {
    return conn_.queryValue(sql::Q_ValidaStatusRomaneio,
                            {{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}})
        .toInt();
}

// Stores a status after the platform has answered as expected. The loading confirmation does not
// come through here: it hands its own update to ConcluiEnvio together with the send record.
void TF_IntegracaoMonitoramentoViagens::GravaStatusRomaneio(int status) {
    conn_.execute(sql::AtualizaStatusRomaneio, {{"STATUS", status},
                                                {"CODIGO_EMPRESA", vCodigoEmpresa},
                                                {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
}

// Reopens the manifest first, so the route id is the one stored now. No row gives "0", while a row
// with a null route gives an empty text; neither case stops the caller.
QString TF_IntegracaoMonitoramentoViagens::RotaRomaneio() {
    AbreRomaneio();
    if (Q_Romaneio.rowCount() == 0) return QStringLiteral("0");
    Q_Romaneio.setCurrentRow(0);
    return Q_Romaneio.field(QStringLiteral("ROTA_MONITORAMENTO_ID")).toString().trimmed();
}

// Tells whether the manifest may be worked on at all, before any platform rule is looked at. On
// failure it fills the status, identification and error fields itself, so the caller only has to
// return.
bool TF_IntegracaoMonitoramentoViagens::RomaneioValido() {
    const int existe = conn_.queryValue(sql::ExisteRomaneio, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                              {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}})
                           .toInt();
    QString mensagem;
    // The query answers 0 for a missing manifest and 2 for a cancelled one; other values pass. A
    // cancelled manifest is still let through for Cancela, since its trip may have to be withdrawn
    // from the platform. For manifest 45 missing in company 2 the text reads "romaneio 45 não
    // encontrado na empresa 2".
    if (existe == 0)
        mensagem = MsgRomaneioInexistente.arg(Numero(vSequencialRomaneio)).arg(vCodigoEmpresa);
    else if (existe == 2 && actionButton != kCancela)
        mensagem = MsgRomaneioCancelado.arg(Numero(vSequencialRomaneio));
    if (mensagem.isEmpty()) return true;
    vStatusCode = kStatusFalha;
    // Nothing was sent, so a body left by an earlier operation must not stay beside this failure.
    vJsonEnvio.clear();
    vIdentificador = Numero(vSequencialRomaneio);
    vErro = true;
    exibirLog(mensagem, LogColor::Red);
    return false;
}

// Records a failure on screen, in the result fields and in the integration log, then returns
// normally. The caller therefore still chooses its own return value, as ReverterLiberacaoViagem
// does for a lost answer and for a refusal.
void TF_IntegracaoMonitoramentoViagens::FalhaRegistrada(const QString& ARecurso, const RespostaPlataforma& resposta,
                                                        const QString& envio, const QString& pendente,
                                                        const QString& linha, int AIdAPI) {
    // An error status is kept as it came, so 500 stays 500. A lost answer, or a 2xx whose body
    // refuses the request, becomes kStatusFalha, so that a failure is not stored under a success
    // code.
    vStatusCode = resposta.respondeu && !StatusSucesso(resposta.status) ? resposta.status : kStatusFalha;
    vJsonEnvio = envio;
    vIdentificador = pendente;
    vErro = true;
    exibirLog(linha, LogColor::Red);
    registrarLogIntegracao(ARecurso, Inclusao, pendente, resposta.Texto(), envio, Numero(vSequencialRomaneio),
                           vStatusCode, AIdAPI);
}

// ---- checks before an operation --------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(const QString& AIntegracao, int AIdAPI) {
    Q_UNUSED(AIdAPI);
    // Read once, so that the rules below judge the same status even though each of them is tested
    // separately.
    const int status = StatusRomaneio();
    const bool p = AIntegracao == kLayoutPathfind;
    const bool t = AIntegracao == kLayoutTrafegus;
    const bool x = AIntegracao == kLayoutRavex;
    const bool envia = actionButton == kEnvia;
    const bool resolve = actionButton == kResolve;
    const bool cancela = actionButton == kCancela;
    const QString romaneio = Numero(vSequencialRomaneio);
    bool ok = true;
    // Collects instead of stopping: each broken rule shows its own red line and the checks go on.
    // The identification kept at the end is that of the last rule broken, and ok never returns to
    // true.
    auto falha = [&](const QString& identificador, const QString& mensagem) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = identificador;
        exibirLog(mensagem, LogColor::Red);
        vErro = true;
        ok = false;
    };
    const QString apiNaoEncontrada = QStringLiteral("API não encontrada");
    if (p && !parametros_.idApiCargaPathfind) falha(apiNaoEncontrada, MsgApiNaoEncontrada);
    // On Pathfind a cancellation reverses a release, so it is accepted at status 3 alone. The test
    // for a configured API keeps this line from being added to the "not found" one.
    if (p && parametros_.idApiCargaPathfind && status != 3 && cancela)
        falha(QStringLiteral("Viagem não liberada"), QStringLiteral("Atenção viagem não liberada!"));
    if (t && !parametros_.idApiCargaTrafegus) falha(apiNaoEncontrada, MsgApiNaoEncontrada);
    if (t && parametros_.idApiCargaTrafegus && parametros_.codigoPgrPadraoNulo)
        falha(QStringLiteral("Código PGR Padrão não encontrada"),
              QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                             "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    // The Trafegus trip already exists at status 1 and only lacks being made effective. Sending it
    // again would insert another, so the operator is directed to Resolve.
    if (t && status == 1 && envia) falha(romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
    if (t && status == 3 && cancela) falha(romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    if (x && !parametros_.idApiRavex) falha(apiNaoEncontrada, MsgApiNaoEncontrada);
    // Ravex is left out because OperacaoResolve has nothing to do there at any status.
    if ((p || t) && status == 0 && resolve)
        falha(romaneio, QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    // Status 3 ends the path for Envia and Resolve on both platforms, but for opposite reasons:
    // released on Pathfind, cancelled on Trafegus. That is why the two tests stay apart with
    // different messages.
    if (p && status == 3 && (envia || resolve)) falha(romaneio, QStringLiteral("Viagem Liberada"));
    if (t && status == 3 && (envia || resolve)) falha(romaneio, QStringLiteral("Atenção Viagem Cancelada"));
    if (p && status == 2 && envia) falha(romaneio, QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
    if (t && status == 2 && envia) falha(romaneio, QStringLiteral("Atenção Viagem Enviada!"));
    if (!p && !t && !x) falha(apiNaoEncontrada, MsgApiNaoEncontrada);
    if (p) {
        const db::Params chave{{"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}};
        // This query returns the orders that lack a monitoring id, so any row is a failure. Only
        // the first one is named; after it is corrected, the next attempt names the following
        // order.
        const auto semRota = conn_.query(sql::Q_ValidaRotaIdRomaneio, chave);
        if (!semRota.rows.empty()) {
            falha(QStringLiteral("Pedido sem id de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + semRota.rows[0][0].toString() +
                      QStringLiteral(" não possui id de monitoramento informado "));
            return false;
        }
        // The sense is the reverse of the query above: here it is the absence of rows that fails.
        // Because ok is tested first, the query does not run when an earlier rule has already
        // failed.
        if (ok && conn_.query(sql::Q_ValidaRotaMonitoramentoPOI, chave).rows.empty())
            falha(QStringLiteral("Pedido sem poi de monitoramento"),
                  QStringLiteral("Atenção, pedido  não possui poi de monitoramento informado "));
    }
    return ok;
}

// ---- manifest operations ------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::TravaRomaneio() {
    // The lock comes before the manifest is read again; in the other order, a status changed by
    // another session in between would go unnoticed. When the lock is refused, false ends the
    // operation before its checks.
    if (!TravaOperacao(OperacaoExclusiva::OperacaoRomaneio, static_cast<long long>(vSequencialRomaneio))) return false;
    // what another session did before this one got the manifest (its status, its ids)
    AbreRomaneio();
    Notifica();
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(const QString& AIntegracao, int AIdAPI) {
    // The steps below test vErro beside their return value. A true left by an earlier operation
    // would stop Envia after a loading that had just been confirmed.
    vErro = false;
    // The order matters and each test guards the next: lock, then existence, then the Ravex trip
    // check, then the platform preparation. The first false leaves the later ones unexecuted.
    if (!TravaRomaneio() || !RomaneioValido() || (AIntegracao == kLayoutRavex && !ValidaViagemRavex()) ||
        !PreparaOperacao(AIntegracao, AIdAPI, false))
        return false;
    if (AIntegracao == kLayoutRavex) return EnviaViagemRavex(AIdAPI);
    if (AIntegracao == kLayoutPathfind) {
        exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), LogColor::Black);
        // Pathfind takes two calls in one click. The confirmation stores status 1 and the release
        // request stores status 2; if the second fails, the manifest stays at 1 and Resolve takes
        // it up from there without confirming the loading again.
        if (!ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), AIdAPI) || vErro) return false;
        return LiberarViagem(QStringLiteral("consultarliberacaoViagem"), AIdAPI);
    }
    if (AIntegracao == kLayoutTrafegus) return EnviaTrafegus(AIdAPI);
    return LayoutAindaNaoDisponivel(AIntegracao);
}

bool TF_IntegracaoMonitoramentoViagens::OperacaoResolve(const QString& AIntegracao, int AIdAPI) {
    if (!TravaRomaneio() || !RomaneioValido() || !PreparaOperacao(AIntegracao, AIdAPI, false)) return false;
    const int status = StatusRomaneio();  // as the checks read it: one call at most
    if (AIntegracao == kLayoutPathfind) {
        // Status 1 still lacks the release request and status 2 waits for its result, so each
        // click advances one stage. Two clicks may be needed to go from 1 to 3; any other status
        // returns true without a call.
        if (status == 1) return LiberarViagem(QStringLiteral("liberarViagem"), AIdAPI);
        if (status == 2) return ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), AIdAPI);
        return true;
    }
    if (AIntegracao == kLayoutRavex) return true;  // nothing to resolve on Ravex
    if (AIntegracao == kLayoutTrafegus) return ResolveTrafegus(AIdAPI);
    return LayoutAindaNaoDisponivel(AIntegracao);
}

// Undoing a trip leaves different statuses. Pathfind goes back to 0, from which Envia is accepted
// again, while Trafegus goes to 3, where ValidaParametrizacao refuses both Envia and Resolve.
bool TF_IntegracaoMonitoramentoViagens::OperacaoCancela(const QString& AIntegracao, int AIdAPI) {
    if (!TravaRomaneio() || !RomaneioValido() || !PreparaOperacao(AIntegracao, AIdAPI, false)) return false;
    if (AIntegracao == kLayoutPathfind) return ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), AIdAPI);
    if (AIntegracao == kLayoutRavex) return cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), AIdAPI);
    if (AIntegracao == kLayoutTrafegus) return CancelaTrafegus(AIdAPI);
    return LayoutAindaNaoDisponivel(AIntegracao);
}

// Works on a routing return identified by vidRetornoRoteirizador, not on a manifest, so the
// manifest's status and existence checks have no part in it. The return must exist in the current
// company before anything is prepared.
bool TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(const QString& AIntegracao, int AIdAPI) {
    const bool existe = !conn_.query(sql::ExisteRetorno, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                         {"ID_RETORNO_ROTEIRIZADOR", vidRetornoRoteirizador}})
                             .rows.empty();
    if (!existe) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Cancelamento da Roteirização Pendente");
        vErro = true;
        exibirLog(QStringLiteral("Atenção, retorno de roteirização %1 não encontrado na empresa %2.")
                      .arg(Numero(vidRetornoRoteirizador))
                      .arg(vCodigoEmpresa),
                  LogColor::Red);
        return false;
    }
    if (!PreparaOperacao(AIntegracao, AIdAPI, true)) return false;
    return cancelarRota(QStringLiteral("cancelarRota"), AIdAPI);
}

// Common ending for layouts that an operation does not recognise. It always returns false, so the
// operations can return its result directly, and the red line makes clear that nothing left the
// system.
bool TF_IntegracaoMonitoramentoViagens::LayoutAindaNaoDisponivel(const QString& AIntegracao) {
    vStatusCode = kStatusFalha;
    vJsonEnvio.clear();
    vIdentificador = QStringLiteral("Operação indisponível");
    vErro = true;
    exibirLog(QStringLiteral("Atenção, esta operação ainda não está disponível para o layout de integração \"%1\" "
                             "nesta versão. Nada foi enviado.")
                  .arg(AIntegracao),
              LogColor::Red);
    return false;
}

// Does nothing and reports success, so a caller goes on as if there had been no orders to cancel.
bool TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(const QString&, int) { return true; }

// ---- Pathfind trips ------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Enviando Carregamento dos Pedidos"), LogColor::Black);
    // Looked up before the send record is opened: if the resource is missing, the operation ends
    // with no record left open.
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const auto pois = conn_.query(sql::Q_ValidaRotaMonitoramentoPOI, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                                       {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
    // Column 0 of the query is the point and column 1 the route. The route is taken from the first
    // row alone, so the rows must share one: rows (P1, R9) and (P2, R9) give route "R9" and the
    // list P1, P2.
    const QString idRota = pois.rows.empty() ? QString() : pois.rows[0][1].toString().trimmed();
    QStringList lista;
    for (const auto& linha : pois.rows) lista << linha[0].toString().trimmed();
    // Pathfind has no lookup of a loading: one whose answer was lost is not confirmed again blindly
    const auto aberta = AbreEnvio(RegistroEnvio::CarregamentoPathfind, static_cast<long long>(vSequencialRomaneio),
                                  ARecurso, TextoJson(CorpoConfirmarCarregamento(idRota, lista)), AIdAPI);
    // An empty result means this loading may not be sent now, so the platform is not called.
    if (!aberta) return false;
    const ChamadaPlataforma c = Pathfind().ConfirmarCarregamento(rec.recurso, idRota, lista);
    if (!c.resposta.respondeu || c.resposta.status != 200) {
        RegistraFalha(c.resposta, c.envio, QStringLiteral("Confirmação de Careregamento Pendente"),
                      QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - "), kVeriqueConsole);
        // a 2xx other than 200 may have confirmed it: as good as no answer
        FechaEnvio(*aberta, DesfechoFalha(c.resposta, false), c.resposta);
        // Abort throws, so the failure has to be recorded and the send record closed before it.
        // Moved up, it would leave the record open for a call that has already ended.
        forms::Abort();
    }
    // The update to status 1 travels in the same call that concludes the send record, so the
    // record and the manifest are handled together rather than by a separate GravaStatusRomaneio.
    ConcluiEnvio(*aberta, c.resposta, QString(), sql::AtualizaStatusRomaneio,
                 {{"STATUS", 1}, {"CODIGO_EMPRESA", vCodigoEmpresa}, {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}});
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Careregamento Concluído"), c.resposta, c.envio,
               Numero(vSequencialRomaneio), AIdAPI);
    exibirLog(QStringLiteral("Carregamento de Pedidos confirmado"), LogColor::Green);
    return true;
}

// Asks for the release and does not wait for it. Envia calls this right after the loading
// confirmation, and Resolve calls it at status 1 when that request did not get through.
bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Enviando Liberação de Viagem"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const ChamadaPlataforma c = Pathfind().LiberarViagem(rec.recurso, RotaRomaneio());
    // only 202 (accepted) counts: Pathfind answers the release asynchronously
    if (!c.resposta.respondeu || c.resposta.status != 202)
        FalhaEAborta(c.resposta, kApenasUrl + c.url, QStringLiteral("Liberação de Viagem Pendente"),
                     QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString());
    // Status 2 means requested, not released. ConsultarLiberacaoViagem is what later moves the
    // manifest to 3.
    GravaStatusRomaneio(2);
    exibirLog(QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                             "Liberada pelo sistema de monitoramento"),
              LogColor::Highlight);
    LogSucesso(ARecurso, QStringLiteral("Liberação de Viagem Concluído"), c.resposta, c.url,
               Numero(vSequencialRomaneio), AIdAPI);
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Consultando Liberação de Viagem"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const ChamadaPlataforma c = Pathfind().ConsultarLiberacaoViagem(rec.recurso, RotaRomaneio());
    // The body must be readable JSON as well as a 2xx. Otherwise an unreadable answer would fall
    // into the branch below and be shown as a release still pending.
    if (!c.resposta.respondeu || !StatusSucesso(c.resposta.status) || !LeJson(c.resposta.corpo))
        FalhaEAborta(c.resposta, kApenasUrl + c.url, QStringLiteral("Processo de Liberação de Viagem Pendente"),
                     QStringLiteral("Atenção! Falha na Liberação da Viagem - "), QString());
    // Only "DONE" completes the release. With another value the manifest remains at 2 and the
    // method still returns true, because the query itself worked; Resolve can then be used again.
    if (getCamposJsonString(c.resposta.corpo, QStringLiteral("status")) == QLatin1String("DONE")) {
        GravaStatusRomaneio(3);
        const QString texto = QStringLiteral("Processo de Liberação de Viagem Concluído");
        exibirLog(texto, LogColor::Green);
        LogSucesso(ARecurso, texto, c.resposta, c.url, Numero(vSequencialRomaneio), AIdAPI);
    } else {
        exibirLog(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), LogColor::Highlight);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Cancelando Liberação de Viagem"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const ChamadaPlataforma c = Pathfind().ReverterLiberacaoViagem(rec.recurso, RotaRomaneio());
    const QString pendente = QStringLiteral("Processo de Cancelamento da Liberação de Viagem Pendente");
    // Without an answer it is unknown whether the release was reversed, so the status is left
    // alone and false is returned.
    if (!c.resposta.respondeu) {
        FalhaRegistrada(ARecurso, c.resposta, kApenasUrl + c.url, pendente,
                        QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ") + c.resposta.Exibicao(),
                        AIdAPI);
        return false;
    }
    // The decision rests on the text in the body and not on the HTTP status: an answer of 200
    // without "REVERTED" counts as a refusal.
    if (getCamposJsonString(c.resposta.corpo, QStringLiteral("status")) == QLatin1String("REVERTED")) {
        // Back to not sent, so the manifest can go through the loading confirmation and the
        // release from the start.
        GravaStatusRomaneio(0);
        exibirLog(QStringLiteral("Liberação de Viagem Cancelada"), LogColor::Green);
        LogSucesso(ARecurso, QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"), c.resposta,
                   c.url, Numero(vSequencialRomaneio), AIdAPI);
        return true;
    }
    // a refusal: on screen and in the log; the manifest stays as it was
    FalhaRegistrada(ARecurso, c.resposta, kApenasUrl + c.url, pendente,
                    QStringLiteral("statuscode: %1 error: %2").arg(c.resposta.status).arg(c.resposta.Exibicao()), AIdAPI);
    // The platform did answer, so the operation is taken as carried out. The refusal is marked by
    // vErro, which FalhaRegistrada has set.
    return true;
}

// ---- Ravex route cancellation ------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Cancelando Rota..."), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const ChamadaPlataforma c = Ravex().CancelarRoteiro(rec.recurso, Numero(vidRetornoRoteirizador));
    const RespostaRavex lida = LeRespostaRavex(c.resposta.corpo);
    // Ravex can refuse inside a 200 answer, so the success flag of the body is tested along with
    // the status. The body is read beforehand even when no answer came; its content matters only
    // once this test passes.
    if (!c.resposta.respondeu || c.resposta.status != 200 || !lida.sucesso)
        FalhaEAborta(c.resposta, c.envio, QStringLiteral("Cancelamento da Roteirização Pendente"),
                     QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
                     QStringLiteral(", verifique no console de integração"));
    vStatusCode = c.resposta.status;
    // The log row of the route is written after the orders' step has succeeded, so it stands for
    // the whole cancellation and not just its first call.
    if (cancelarPedido(QStringLiteral("cancelarPedido"), AIdAPI))
        LogSucesso(ARecurso, lida.data, c.resposta, c.envio, Numero(vidRetornoRoteirizador), AIdAPI);
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Cancelando Pedidos..."), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // The same client method serves both steps. What changes is the resource, looked up here under
    // the orders' name, while the key remains the routing return number.
    const ChamadaPlataforma c = Ravex().CancelarRoteiro(rec.recurso, Numero(vidRetornoRoteirizador));
    const RespostaRavex lida = LeRespostaRavex(c.resposta.corpo);
    if (!c.resposta.respondeu || c.resposta.status != 200 || !lida.sucesso)
        FalhaEAborta(c.resposta, c.envio, QStringLiteral("Cancelamento da Roteirização Pendente"),
                     QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
                     QStringLiteral(", verifique no console de integração"));
    exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), LogColor::Green);
    LogSucesso(ARecurso, lida.data, c.resposta, c.envio, Numero(vidRetornoRoteirizador), AIdAPI);
    return true;
}

} // namespace zepra::monitoring
