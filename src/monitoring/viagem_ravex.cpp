// A manifest's invoiced trip on Ravex: Envia sends the trip, one delivery per order, the
// authorised invoices (each at its own order's delivery) and their items, storing every id
// the platform returns, so a new Envia resumes where the last one stopped and skips what the
// platform already has; Cancela cancels the trip and clears every id, so the next Envia
// starts from scratch. Every refusal is shown in red and logged with its status.
#include "integracao_monitoramento_viagens.h"

#include "consultas_viagem_ravex.h"
#include "formatos.h"

#include "common/db/transaction.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"

#include <optional>

namespace zepra::monitoring {
namespace {

// Starts with a comma because it continues the failure line right after the platform's own text.
const QString kFecho = QStringLiteral(", verifique no console de integração");
// the misspelt closing some calls have always shown
const QString kFechoVerique = QStringLiteral(", verique no console de integração");

// Without a fixed format, QString::number would give 12345678 as "1.23457e+07", which is no use as
// a key or in a message; here it gives "12345678".
QString Numero(double n) { return QString::number(n, 'f', 0); }

// Gives an empty text for whatever Vazio takes as empty, so callers can test and compare ids as
// plain trimmed text.
QString Texto(const QVariant& v) { return Vazio(v) ? QString() : v.toString().trimmed(); }

// Gives the body builders a reader of the dataset's current row. It holds the dataset by reference
// and looks at the row on each call, so the dataset must outlive the reader and stay on the wanted
// row while the body is built. Without a current row the value is an invalid QVariant.
CampoFonte Linha(const db::Dataset& ds) {
    return [&ds](const QString& campo) -> QVariant {
        if (ds.currentRow() < 0) return {};
        return ds.field(campo);
    };
}

/// The platform answered the request as a success: 200 with "success" true.
bool Aceita(const RespostaPlataforma& r) { return r.respondeu && r.status == 200 && LeRespostaRavex(r.corpo).sucesso; }

/// No answer, or one the platform could not give (its server, the login): the call failed,
/// which is not the same as "not found".
bool FalhaDeChamada(const RespostaPlataforma& r) {
    // A 404, or a 200 with "success" false, is an answer and gives false here; a 503 or a 401
    // gives true. Callers test this before Aceita, because Aceita is false in both cases and
    // cannot tell them apart.
    return !r.respondeu || r.status >= 500 || r.status == 401 || r.status == 403;
}

} // namespace

// Returns the trimmed id, or an empty text that callers treat as "no id". The limit of 18 digits
// keeps the number within a signed 64-bit integer: 999999999999999999 fits, while some 19-digit
// numbers do not.
QString TF_IntegracaoMonitoramentoViagens::IdNumerico(const QString& id) {
    const QString t = id.trimmed();
    if (t.isEmpty() || t.size() > 18) return {};
    // QChar::isDigit also accepts the digits of other scripts, so the code must be below 128 as
    // well.
    for (const QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128)) return {};
    return t;
}

// Common ending of a failed or refused call: it fills the status, request, identifier and error
// fields, then shows the line and logs the answer. It does not stop anything by itself; the caller
// chooses between returning false, to end the run, and returning true with vErro set.
void TF_IntegracaoMonitoramentoViagens::RecusaViagem(const QString& ARecurso, const ChamadaPlataforma& c,
                                                     const QString& pendente, const QString& linha,
                                                     const QString& chave, int AIdAPI) {
    // The platform's status is kept only when it already means failure. A 400 stays 400, but a 200
    // whose body says "success" false, or no answer at all, becomes kStatusFalha, so a refusal is
    // not recorded with a success status.
    vStatusCode = c.resposta.respondeu && !StatusSucesso(c.resposta.status) ? c.resposta.status : kStatusFalha;
    vJsonEnvio = c.envio;
    vIdentificador = pendente;
    vErro = true;
    exibirLog(linha, LogColor::Red);
    registrarLogIntegracao(ARecurso, Inclusao, pendente, c.resposta.Texto(), c.envio, chave, vStatusCode, AIdAPI);
}

// ---- checks before anything is sent ---------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ValidaViagemRavex() {
    // The checks below read the datasets, so they are opened first. The order of the checks
    // matters: a row must exist before its fields are read, and a manifest without a vehicle is
    // told so before the vehicle's Ravex id is looked at. Only the first problem found is
    // reported.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    const QString romaneio = Numero(vSequencialRomaneio);
    QString mensagem;
    if (Q_ViagemFaturada.currentRow() < 0) {
        mensagem = QStringLiteral("Atenção, romaneio %1 não pode ir ao Ravex: é de transbordo ou tem nota "
                                  "fiscal devolvida.")
                       .arg(romaneio);
    } else if (Vazio(Q_ViagemFaturada.field(QStringLiteral("CODIGO_VEICULO")))) {
        mensagem = QStringLiteral("Atenção, romaneio %1 sem veículo. Informe o veículo do romaneio.").arg(romaneio);
    } else if (Vazio(Q_ViagemFaturada.field(QStringLiteral("VEICULOID")))) {
        mensagem = QStringLiteral("Atenção, o veículo %1 do romaneio %2 não está no Ravex. Envie-o pela carga "
                                  "inicial de veículos.")
                       .arg(Texto(Q_ViagemFaturada.field(QStringLiteral("CODIGO_VEICULO"))), romaneio);
    } else if (Vazio(Q_ViagemFaturada.field(QStringLiteral("CODIGO_MOTORISTA")))) {
        mensagem = QStringLiteral("Atenção, romaneio %1 sem motorista. Informe o motorista do romaneio.").arg(romaneio);
    } else if (Q_NotasFiscais.rowCount() == 0) {
        mensagem = QStringLiteral("Atenção, romaneio %1 sem nota fiscal autorizada: nada a enviar ao Ravex.")
                       .arg(romaneio);
    }
    if (mensagem.isEmpty()) return true;
    // No call was made, so the request text is emptied rather than left holding that of an earlier
    // call. The problem is shown on screen, and this method writes no integration log for it.
    vStatusCode = kStatusFalha;
    vJsonEnvio.clear();
    vIdentificador = romaneio;
    vErro = true;
    exibirLog(mensagem, LogColor::Red);
    return false;
}

// ---- Envia ---------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::EnviaViagemRavex(int AIdAPI) {
    // 1. the trip: looked up, then sent unless it carries its id
    AbreConsulta(Q_ViagemFaturada, {{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}, {"CODIGO_EMPRESA", vCodigoEmpresa}});
    // False means the call itself failed; a trip that was not found returns true and is sent
    // below. vErro is tested too and is not reset in this method, so an error still set from
    // before also ends the run here.
    if (!localizarViagemFaturadaIdentificador(QStringLiteral("localizarViagemFaturadaIdentificador"), AIdAPI) || vErro)
        return false;
    // An empty id converts to 0, so an empty field and a stored 0 both mean "not sent yet". The
    // lookup above may have just recovered the id, in which case the trip is not sent again.
    if (Q_ViagemFaturada.field(QStringLiteral("ID_MONITORAMENTO")).toLongLong() == 0) {
        if (!enviarViagemFaturada(QStringLiteral("enviarViagemFaturada"), AIdAPI) || vErro) return false;
    } else {
        exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), LogColor::Highlight);
    }

    // 2. one delivery per order; after a refused one the rest are passed and no invoice goes
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    // The calls inside take the order from vSequencialPedido and from the current row of
    // Q_Entregas, so both must stay on the same order through the whole step.
    for (Q_Entregas.first(); !Q_Entregas.eof(); Q_Entregas.next()) {
        vSequencialPedido = Q_Entregas.field(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        const QString pedido = Numero(vSequencialPedido);
        exibirLog(QStringLiteral("Localizando Entrega: ") + pedido, LogColor::Black);
        // The lookup leaves its result in entregaEncontrada_, which the test below uses together
        // with the order's own stored id.
        if (!localizarEntrega(QStringLiteral("localizarEntrega"), AIdAPI)) return false;
        exibirLog(QStringLiteral("Enviando Entrega"), LogColor::Black);
        if (Vazio(Q_Entregas.field(QStringLiteral("ID_ENTREGA_MONITORAMENTO"))) && !vErro &&
            !entregaEncontrada_.isEmpty()) {
            // the platform has the delivery but the order lost its id (an answer that never
            // came back): taken back when no other order of the manifest has that reference
            // point, so the delivery is not sent twice
            const QString ponto = Texto(Q_Entregas.field(QStringLiteral("PONTOREFERENCIAID")));
            // The row itself is counted, so 1 means that no other order shares the point. If two
            // orders both have point 77, the count is 2, the delivery found could belong to
            // either, and its id is not taken.
            int mesmoPonto = 0;
            for (size_t l = 0; l < Q_Entregas.rowCount(); ++l)
                mesmoPonto += Texto(Q_Entregas.value(l, QStringLiteral("PONTOREFERENCIAID"))) == ponto ? 1 : 0;
            if (mesmoPonto == 1) {
                // The id goes to the database and also into the open row. Without the second step
                // the test below would still see an empty field and send the delivery again.
                GravaId(sql::GravaIdEntrega, entregaEncontrada_, static_cast<qlonglong>(vSequencialPedido));
                Q_Entregas.setField(QStringLiteral("ID_ENTREGA_MONITORAMENTO"), entregaEncontrada_);
            }
        }
        if (!Vazio(Q_Entregas.field(QStringLiteral("ID_ENTREGA_MONITORAMENTO"))) || vErro) {
            exibirLog(vSequencialPedido == 0
                          ? QStringLiteral("Entrega já está integrado com Ravex")
                          : QStringLiteral("Entrega do pedido: ") + pedido + QStringLiteral(" já está integrado com Ravex"),
                      LogColor::Highlight);
        } else {
            exibirLog(QStringLiteral("Entrega do pedido: ") + pedido, LogColor::Black);
            // A refused delivery returns true with vErro set, so the loop goes on but sends no
            // other; a failed call returns false and ends the run at once.
            if (!enviarEntrega(QStringLiteral("enviarEntregas"), AIdAPI)) return false;
        }
    }
    // Refusals inside the loop did not end it, so this is where they become a failed result.
    if (vErro) return false;

    // 3. the invoices, walked once: each at its own order's delivery, then its items
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Enviando Notas Fiscais"), LogColor::Black);
    // The datasets were opened again after the deliveries, because each invoice row must bring the
    // delivery id that may have been stored only a moment ago.
    for (Q_NotasFiscais.first(); !Q_NotasFiscais.eof(); Q_NotasFiscais.next()) {
        const QString documento = QStringLiteral("Nota Fiscal Documento: ") +
                                  Texto(Q_NotasFiscais.field(QStringLiteral("NUMERO"))) + QStringLiteral(" Série: ") +
                                  Texto(Q_NotasFiscais.field(QStringLiteral("SERIE")));
        // Set for both branches: the sending of the invoice and the walk through its items both
        // take the invoice's key from here.
        vSequencialNota = Q_NotasFiscais.field(QStringLiteral("ID_NOTA_FISCAL"));
        if (!Vazio(Q_NotasFiscais.field(QStringLiteral("ID_MONITORAMENTO_NOTA")))) {
            exibirLog(documento + QStringLiteral(" já está integrado com Ravex"), LogColor::Highlight);
            exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), LogColor::Black);
            // An earlier run may have stopped between an invoice and its last item, so an invoice
            // that has its id still has its items checked.
            if (!EnviaItensDaNota(AIdAPI)) return false;
        } else {
            exibirLog(documento, LogColor::Black);
            if (!enviarNotasFiscais(QStringLiteral("enviarNotasFiscais"), AIdAPI)) return false;
        }
    }
    exibirLog(QStringLiteral("Notas Fiscal Concluída"), LogColor::Green);
    // A refused item lets the walk go on and returns true, so only vErro still tells that
    // something was not accepted.
    return !vErro;
}

// Opens the items of the invoice in vSequencialNota and sends those without an id, which lets an
// interrupted run continue at the first missing item. Q_NotasFiscais must be on that same invoice
// with its Ravex id filled in, since the item call reads trip, delivery and invoice ids from that
// row. False means the walk was cut short; a refused item does not cut it.
bool TF_IntegracaoMonitoramentoViagens::EnviaItensDaNota(int AIdAPI) {
    AbreConsulta(Q_ItensNotasFiscais, {{"ID_NOTA_FISCAL", vSequencialNota},
                                       {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio},
                                       {"CODIGO_EMPRESA", vCodigoEmpresa}});
    for (Q_ItensNotasFiscais.first(); !Q_ItensNotasFiscais.eof(); Q_ItensNotasFiscais.next()) {
        const QString item = Texto(Q_ItensNotasFiscais.field(QStringLiteral("ID_ITEM_NOTA")));
        if (Vazio(Q_ItensNotasFiscais.field(QStringLiteral("ID_INTEGRACAO_MONITORAMENTO")))) {
            // enviarItensNotasFiscais uses this key for the sending record and for storing the
            // returned id, so it must be set before the call.
            vSequencialItemNota = Q_ItensNotasFiscais.field(QStringLiteral("ID_ITEM_NOTA"));
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, LogColor::Black);
            if (!enviarItensNotasFiscais(QStringLiteral("enviarItensNotasFiscais"), AIdAPI)) return false;
        } else {
            exibirLog(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"),
                      LogColor::Highlight);
        }
    }
    return true;
}

// ---- the calls -----------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Localizando Viagem Faturada"), LogColor::Black);
    const RecursoIntegracao rec = AbreRecurso(ARecurso, AIdAPI);
    // Without a usable resource the lookup ends as a failure, not as "not found", so the trip is
    // not sent on a guess.
    if (!RecursoValido(rec, ARecurso, AIdAPI)) return false;
    const QString romaneio = Numero(vSequencialRomaneio);
    const ChamadaPlataforma c = Ravex().LocalizarViagemFaturada(rec.recurso, romaneio);
    const RespostaPlataforma& r = c.resposta;
    // Tested before Aceita on purpose. A 503 taken for "not found" would make Envia send a trip
    // that the platform may already have.
    if (FalhaDeChamada(r)) {
        RecusaViagem(ARecurso, c, QStringLiteral("Localiza Viagem Faturada Pendente"),
                     QStringLiteral("Atenção! Falha no Localiza Viagem Faturada - ") + r.Exibicao() + kFecho, romaneio,
                     AIdAPI);
        return false;
    }
    if (!Aceita(r)) {
        exibirLog(QStringLiteral("Viagem Faturada não encontrada"), LogColor::Highlight);
        // Not finding the trip is the normal case for a new manifest: vErro stays untouched and
        // the caller goes on to send it.
        return true;
    }
    exibirLog(QStringLiteral("Viagem Faturada encontrada"), LogColor::Green);
    LogSucesso(ARecurso, QStringLiteral("Localiza Viagem Faturada"), r, c.url, romaneio, AIdAPI);
    // the platform has the trip but the manifest lost its id (a sending whose answer never
    // came back): take it, so the trip is not sent twice
    const QString id = IdNumerico(getCamposJsonString(r.corpo, QStringLiteral("id")));
    // A stored id is never replaced by the one found; only an empty or zero one is filled in.
    if (Q_ViagemFaturada.field(QStringLiteral("ID_MONITORAMENTO")).toLongLong() == 0 && !id.isEmpty()) {
        GravaId(sql::GravaIdViagem, id, static_cast<qlonglong>(vSequencialRomaneio));
        // The row is read again so that the test in EnviaViagemRavex sees the recovered id.
        AbreConsulta(Q_ViagemFaturada,
                     {{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}, {"CODIGO_EMPRESA", vCodigoEmpresa}});
    }
    return true;
}

// Has three outcomes: false when the call failed, true with vErro set when the trip was refused,
// and true with the id stored when it was accepted. The caller therefore has to test both the
// result and vErro.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Enviando Viagem Faturada"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // One reading of the server's clock serves both dates, so they are exactly one day apart: a
    // trip sent on the 10th at 08:00 carries the 10th and the 11th at 08:00.
    const QDateTime agora = DataHoraServidor(conn_);
    const Json corpo = CorpoViagemFaturada(Linha(Q_ViagemFaturada), DataIsoRavex(agora), DataIsoRavex(agora.addDays(1)),
                                           parametros_.idEmbarcadorRavex, parametros_.idEmpresaRavex);
    const ChamadaPlataforma c = Ravex().EnviarViagemFaturada(rec.recurso, corpo);
    const RespostaPlataforma& r = c.resposta;
    const QString pendente = QStringLiteral("Envio de Viagem Faturada Pendente");
    if (FalhaDeChamada(r)) {
        RecusaViagem(ARecurso, c, pendente,
                     QStringLiteral("Atenção! Falha no Envio de Viagem Faturada - ") + r.Exibicao() + kFechoVerique,
                     Numero(vSequencialRomaneio), AIdAPI);
        return false;
    }
    // The id is taken only from an accepted answer and only when it is numeric. A success whose
    // data is "abc" leaves it empty and is handled as a refusal, because without an id nothing
    // later could refer to the trip.
    const QString id = Aceita(r) ? IdNumerico(LeRespostaRavex(r.corpo).data) : QString();
    if (id.isEmpty()) {
        // refused: the answer in red, and Envia stops before the deliveries
        RecusaViagem(ARecurso, c, pendente, r.Exibicao(), Numero(vSequencialRomaneio), AIdAPI);
        return true;
    }
    // The open row of Q_ViagemFaturada is not changed here. EnviaViagemRavex opens the datasets
    // again before the deliveries, which read the trip's id from that row.
    GravaId(sql::GravaIdViagem, id, static_cast<qlonglong>(vSequencialRomaneio));
    exibirLog(QStringLiteral("Viagem Faturada enviada com sucesso"), LogColor::Green);
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio de Viagem Faturada Concluído"), r, c.envio, QString(),
               AIdAPI);
    return true;
}

// Reports its find through entregaEncontrada_ rather than the return value; true only means that
// the lookup got an answer, found or not.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(const QString& ARecurso, int AIdAPI) {
    // Cleared first, or the id found for the previous order could be stored for this one.
    entregaEncontrada_.clear();
    const RecursoIntegracao rec = AbreRecurso(ARecurso, AIdAPI);
    if (!RecursoValido(rec, ARecurso, AIdAPI)) return false;
    const QString viagem = Texto(Q_ViagemFaturada.field(QStringLiteral("ID_MONITORAMENTO")));
    const ChamadaPlataforma c =
        Ravex().LocalizarEntrega(rec.recurso, viagem, Texto(Q_Entregas.field(QStringLiteral("PONTOREFERENCIAID"))));
    const RespostaPlataforma& r = c.resposta;
    // A failed call must not reach the "not found" branch below, after which Envia would send a
    // delivery the platform may already have.
    if (FalhaDeChamada(r))
        FalhaEAborta(r, c.url, QStringLiteral("Localiza Entrega Pendente"),
                     QStringLiteral("Atenção! Falha no Localiza Entrega - "), kFecho);
    if (Aceita(r)) {
        entregaEncontrada_ = IdNumerico(getCamposJsonString(r.corpo, QStringLiteral("id")));
        exibirLog(QStringLiteral("Entrega encontrada"), LogColor::Green);
        LogSucesso(ARecurso, QStringLiteral("Localiza Entrega"), r, c.url, Numero(vSequencialRomaneio), AIdAPI);
    } else {
        exibirLog(QStringLiteral("Entrega não encontrada"), LogColor::Highlight);
    }
    return true;
}

// Sends the delivery of the order in vSequencialPedido, under the trip id of the open
// Q_ViagemFaturada row. The outcomes are those of enviarViagemFaturada, so a true result must be
// read together with vErro.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(const QString& ARecurso, int AIdAPI) {
    const RecursoIntegracao rec = AbreRecurso(ARecurso, AIdAPI);
    if (!RecursoValido(rec, ARecurso, AIdAPI)) return false;
    const QString pedido = Numero(vSequencialPedido);
    const ChamadaPlataforma c =
        Ravex().EnviarEntrega(rec.recurso, Texto(Q_ViagemFaturada.field(QStringLiteral("ID_MONITORAMENTO"))),
                              CorpoEntrega(Linha(Q_Entregas)));
    const RespostaPlataforma& r = c.resposta;
    const QString pendente = QStringLiteral("Envio de Entrega Pendente");
    if (FalhaDeChamada(r)) {
        RecusaViagem(ARecurso, c, pendente,
                     QStringLiteral("Atenção! Falha no Envio de Entrega - ") + r.Exibicao() + kFechoVerique, pedido, AIdAPI);
        return false;
    }
    // A refusal, a success without data and a success with a non-numeric id all end with an empty
    // id and take the same path.
    const QString id = Aceita(r) ? IdNumerico(LeRespostaRavex(r.corpo).data) : QString();
    if (id.isEmpty()) {
        // refused: the remaining deliveries are passed and the invoices skipped
        RecusaViagem(ARecurso, c, pendente, r.Exibicao(), pedido, AIdAPI);
        return true;
    }
    // The statement that stores the id is only prepared here and handed to LogSucesso with the log
    // entry, instead of being run on its own through GravaId. It is passed by address, so it must
    // live until that call returns.
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdEntrega, id, static_cast<qlonglong>(vSequencialPedido));
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio de Entrega Concluído"), r, c.envio, pedido, AIdAPI, &grava);
    exibirLog(QStringLiteral("Entrega enviada com sucesso"), LogColor::Green);
    return true;
}

// Sends the invoice in vSequencialNota and then its items. The steps have a fixed order: check the
// delivery, open the sending record, call the platform, close the record with the outcome. Unlike
// a refused item, a refused invoice ends the run through forms::Abort, as a failed call does.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(const QString& ARecurso, int AIdAPI) {
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    const QString nota = Texto(vSequencialNota);
    const QString pendente = QStringLiteral("Envio de Nota Fiscal Pendente");
    // the invoice goes to its own order's delivery
    const QString entrega = Texto(Q_NotasFiscais.field(QStringLiteral("NUMEROPEDIDO")));
    // Checked before the sending record is opened, so no record stays open for an invoice that was
    // not sent.
    if (entrega.isEmpty()) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = pendente;
        vErro = true;
        exibirLog(QStringLiteral("Atenção! A nota fiscal %1 não tem a entrega do pedido %2 no Ravex; nada foi "
                                 "enviado.")
                      .arg(Texto(Q_NotasFiscais.field(QStringLiteral("NUMERO"))),
                           Texto(Q_NotasFiscais.field(QStringLiteral("SEQUENCIAL_PEDIDO")))),
                  LogColor::Red);
        forms::Abort();
    }
    const QString viagem = Texto(Q_NotasFiscais.field(QStringLiteral("ID_VIAGEM_MONITORAMENTO")));
    const Json corpo = CorpoNotaFiscal(Linha(Q_NotasFiscais), parametros_.idEmbarcadorRavex);
    // Ravex has no lookup of an invoice: a lost answer must not make a second one
    const auto aberta = AbreEnvio(RegistroEnvio::NotaFiscal, vSequencialNota.toLongLong(), ARecurso, TextoJson(corpo),
                                  AIdAPI);
    // Without an opened record the call is not made, since a lost answer would then leave no trace
    // of the invoice.
    if (!aberta) return false;
    const ChamadaPlataforma c = Ravex().EnviarNotaFiscal(rec.recurso, viagem, entrega, corpo);
    const RespostaPlataforma& r = c.resposta;
    const RespostaRavex lida = LeRespostaRavex(r.corpo);
    const QString id = Aceita(r) ? IdNumerico(lida.data) : QString();
    if (id.isEmpty()) {
        RegistraFalha(r, c.envio, pendente, QStringLiteral("Atenção! Falha no Envio da Nota Fiscal - "), kFecho);
        // The second argument is true only when the body is readable JSON that does not report
        // success, which is a refusal in the platform's own words. An HTML error page, a truncated
        // body or a success without its id gives false. The record has to be closed before Abort,
        // which leaves the method.
        FechaEnvio(*aberta, DesfechoFalha(r, LeJson(r.corpo).has_value() && !lida.sucesso), r);
        forms::Abort();
    }
    // Ties together the sending record, the answer and the update that stores the id under the
    // invoice's key. LogSucesso receives it with the log entry, so it must still exist during that
    // call.
    const EscritorLog::Junto conclusao =
        Conclusao(*aberta, r, id, sql::GravaIdNota, {{"ID", id}, {"CHAVE", vSequencialNota}});
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio de Nota Fiscal Concluído"), r, c.envio, nota, AIdAPI,
               &conclusao);
    exibirLog(QStringLiteral("Nota Fiscal enviada com sucesso"), LogColor::Green);
    // the list is walked on, not read again: only this invoice's row learns its id
    Q_NotasFiscais.setField(QStringLiteral("ID_MONITORAMENTO_NOTA"), id);
    // The items come after the row has its id, because each item call reads ID_MONITORAMENTO_NOTA
    // from the current invoice row.
    exibirLog(QStringLiteral("Enviando Itens da Nota Fiscal"), LogColor::Black);
    return EnviaItensDaNota(AIdAPI);
}

// Sends the current item of Q_ItensNotasFiscais under the invoice that Q_NotasFiscais stands on,
// so neither dataset may move during the call. False stops the whole run; true means that the next
// item may be tried, even when this one was refused and vErro is set.
bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(const QString& ARecurso, int AIdAPI) {
    const RecursoIntegracao rec = AbreRecurso(ARecurso, AIdAPI);
    if (!RecursoValido(rec, ARecurso, AIdAPI)) return false;
    const QString item = Texto(vSequencialItemNota);
    const Json corpo = CorpoItemNotaFiscal(Linha(Q_ItensNotasFiscais));
    // Opened under the item's own key before the call, so an item whose answer is lost is still on
    // record.
    const auto aberta =
        AbreEnvio(RegistroEnvio::ItemNota, vSequencialItemNota.toLongLong(), ARecurso, TextoJson(corpo), AIdAPI);
    if (!aberta) return false;
    const ChamadaPlataforma c = Ravex().EnviarItemNotaFiscal(
        rec.recurso, Texto(Q_NotasFiscais.field(QStringLiteral("ID_VIAGEM_MONITORAMENTO"))),
        Texto(Q_NotasFiscais.field(QStringLiteral("NUMEROPEDIDO"))),
        Texto(Q_NotasFiscais.field(QStringLiteral("ID_MONITORAMENTO_NOTA"))), corpo);
    const RespostaPlataforma& r = c.resposta;
    const RespostaRavex lida = LeRespostaRavex(r.corpo);
    const QString pendente = QStringLiteral("Envio Itens da Nota Fiscal Pendente");
    const QString id = Aceita(r) ? IdNumerico(lida.data) : QString();
    if (id.isEmpty()) {
        // a success without its id is a lost answer
        const Desfecho falha = DesfechoFalha(r, LeJson(r.corpo).has_value() && !lida.sucesso);
        // Separates "stop" from "go on". A 503, a 401 or a success without its id stops here,
        // while a 400 with a readable refusal goes on below. The call is tested as well as the
        // outcome, because a 401 may carry a readable body and would still fail for the items that
        // follow.
        if (FalhaDeChamada(r) || falha == Desfecho::SemResposta) {
            // the platform is out of reach: the rest waits for the next Envia
            RecusaViagem(ARecurso, c, pendente,
                         QStringLiteral("Atenção! Falha no Envio dos Itens da Nota Fiscal - ") + r.Exibicao() + kFecho,
                         item, AIdAPI);
            FechaEnvio(*aberta, falha, r);
            return false;
        }
        // a refused item is shown and logged; the other items and invoices go on
        RecusaViagem(ARecurso, c, pendente, r.Exibicao(), item, AIdAPI);
        FechaEnvio(*aberta, falha, r);
        // True keeps EnviaItensDaNota walking; vErro, set by RecusaViagem, makes EnviaViagemRavex
        // return false at the end.
        return true;
    }
    // Works as for the invoice: the id's update and the closing of the record travel with the log
    // entry.
    const EscritorLog::Junto conclusao =
        Conclusao(*aberta, r, id, sql::GravaIdItemNota, {{"ID", id}, {"CHAVE", vSequencialItemNota}});
    LogSucesso(ARecurso, QStringLiteral("Envio Itens da Nota Fiscal Concluído"), r, c.envio, item, AIdAPI, &conclusao);
    exibirLog(QStringLiteral("Itens da Nota Fiscal enviado com sucesso..."), LogColor::Green);
    return true;
}

// ---- Cancela -------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Cancelando Viagem Faturada"), LogColor::Black);
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // Used for the query here and for clearing the ids further down, so both address the same
    // manifest. In the query a company of 0 matches the manifest whatever its company.
    const db::Params romaneio{{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}, {"CODIGO_EMPRESA", vCodigoEmpresa}};
    // the manifest's own trip id (a cancelled manifest's trip can still be cancelled)
    const QString viagem = Texto(conn_.queryValue(
        "SELECT ID_VIAGEM_MONITORAMENTO FROM ZEPRA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
        " AND (CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)",
        romaneio));
    // A missing id and a stored 0 both mean that there is no trip. The test comes before the call,
    // so no cancellation is requested without a trip id.
    if (viagem.isEmpty() || viagem == QLatin1String("0")) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Cancelamento Viagem Faturada Pendente");
        vErro = true;
        exibirLog(QStringLiteral("Atenção, o romaneio %1 não tem viagem faturada no Ravex: nada a cancelar.")
                      .arg(Numero(vSequencialRomaneio)),
                  LogColor::Red);
        return false;
    }
    const ChamadaPlataforma c = Ravex().CancelarViagemFaturada(rec.recurso, viagem);
    const RespostaPlataforma& r = c.resposta;
    const QString pendente = QStringLiteral("Cancelamento Viagem Faturada Pendente");
    // Without an answer from the platform the trip may still exist there, so the ids are kept and
    // the cancellation can be tried again.
    if (FalhaDeChamada(r)) {
        RecusaViagem(ARecurso, c, pendente,
                     QStringLiteral("Atenção! Falha no Cancelamento da Viagem Faturada - ") + r.Exibicao() + kFechoVerique,
                     Numero(vSequencialRomaneio), AIdAPI);
        return false;
    }
    if (!Aceita(r)) {
        // refused: on screen and in the log; every id stays
        RecusaViagem(ARecurso, c, pendente, r.Exibicao(), Numero(vSequencialRomaneio), AIdAPI);
        // True here means only that the platform answered; the caller learns of the refusal from
        // vErro.
        return true;
    }
    {
        // every id of the trip goes at once, so a new Envia starts from scratch
        db::Transaction t(conn_);
        // When t is not the owner, a transaction was already open around this call. The savepoint
        // then marks the start of the two steps below, so they can be undone without touching the
        // outer work; an owned transaction needs no such mark.
        std::optional<db::Savepoint> sp;
        if (!t.owner()) sp.emplace(conn_, "zepra_cancela_viagem");
        // Runs only after the platform accepted the cancellation. Clearing the ids earlier would
        // lose the link to a trip that is still active there.
        conn_.query(sql::LimpaIdsViagem, romaneio);
        // what was left without an answer went with the trip
        EnviosMonitoramento(conn_).CancelaDoRomaneio(static_cast<int>(vSequencialRomaneio));
        // Reached only when both steps succeeded, and released before the commit because a
        // savepoint does not outlive its transaction.
        if (sp) sp->release();
        t.commit();
    }
    // The open datasets still hold the ids just cleared, so they are read again; otherwise later
    // steps would take the trip and its deliveries as already sent.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Viagem Faturada cancelada com sucesso"), LogColor::Green);
    LogSucesso(ARecurso, QStringLiteral("Cancelamento Viagem Faturada Concluído"), r, c.envio, QString(), AIdAPI);
    return true;
}

} // namespace zepra::monitoring
