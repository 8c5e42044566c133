// What keeps the window from sending anything twice: the lock of the manifest or order an
// operation works on (a second session waits a little, then is refused naming who holds it),
// the check that the manifest still exists before each call, and the record of the platform
// writes that have no lookup, so that a call left without an answer is never sent again
// blindly: the operation stops on it until the user sends it again or records what the
// platform holds.
#include "integracao_monitoramento_viagens.h"

#include "consultas_monitoramento.h"
#include "consultas_romaneio.h"
#include "consultas_trafegus.h"
#include "consultas_viagem_ravex.h"
#include "corpos_trafegus.h"

#include "common/db/transaction.h"
#include "common/forms/excecao.h"

#include <exception>

namespace zepra::monitoring {
namespace {

// Keys held as double are written in full: 1234567 gives "1234567", where the default format would
// give "1.23457e+06".
QString Numero(double n) { return QString::number(n, 'f', 0); }

QString Quando(const EnvioMonitoramento& e) {
    return e.dataEnvio.isValid() ? e.dataEnvio.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

/// What the user records when the platform holds the record.
QString OQueRegistrar(RegistroEnvio registro) {
    // A record without an id can only be confirmed as received, so the advice differs from the one
    // for records that get a number.
    if (!RegistroTemId(registro)) return QStringLiteral("registre que o %1 a recebeu").arg(PlataformaRegistro(registro));
    return QStringLiteral("registre o id que o %1 deu %2").arg(PlataformaRegistro(registro),
                                                              RegistroFeminino(registro) ? QStringLiteral("a ela")
                                                                                         : QStringLiteral("a ele"));
}

/// The Pathfind loading recorded by hand: the manifest moves to 1 as the answer would have
/// moved it (a manifest already further on stays where it is).
constexpr char kCarregamentoConfirmado[] = R"SQL(
UPDATE ZEPRA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO
   AND COALESCE(STATUS_MONITORAMENTO, 0) = 0
)SQL";

/// The wait for another session's lock, told as a black line of the progress panel.
class EsperaNoPainel : public UserInteraction {
public:
    // Keeps a reference to the window, so it must not outlive it; the uses below are locals of the
    // window's own methods.
    explicit EsperaNoPainel(TF_IntegracaoMonitoramentoViagens& janela) : janela_(janela) {}
    bool confirm(const QString& text) override { return janela_.Interacao().confirm(text); }
    void message(MessageKind kind, const QString& text) override { janela_.Interacao().message(kind, text); }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    void setProgress(long long, long long) override {}
    void setProgressLabel(const QString& text) override {
        // An empty label would add a blank line to the panel.
        if (!text.isEmpty()) janela_.exibirLog(text, LogColor::Black);
    }
    void logLine(const QString& text, LogColor color) override { janela_.exibirLog(text, color); }
    void processEvents() override { janela_.Interacao().processEvents(); }

private:
    TF_IntegracaoMonitoramentoViagens& janela_;
};

} // namespace

// ---- one operation per manifest and order -------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::TravaOperacao(OperacaoExclusiva operacao, long long chave) {
    EsperaNoPainel espera(*this);
    try {
        // The new lock is obtained before the assignment destroys the one held in trava_. If
        // TravaOcupada is thrown, trava_ and travaRomaneio_ keep their earlier values.
        trava_ = std::make_unique<TravaExclusiva>(conn_, operacao, chave, &espera);
    } catch (const TravaOcupada& e) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Operação em andamento em outra sessão");
        vErro = true;
        exibirLog(QString::fromUtf8(e.what()), LogColor::Red);
        return false;
    }
    // Remembers whether the lock held is the manifest's; VerificaRomaneioExiste clears this once
    // the manifest is gone.
    travaRomaneio_ = operacao == OperacaoExclusiva::OperacaoRomaneio;
    return true;
}

// A normal return means the manifest was found at this moment. Otherwise the state is set to
// failure, the reason is shown and Abort ends the operation before another call goes out.
void TF_IntegracaoMonitoramentoViagens::VerificaRomaneioExiste() {
    const int existe = conn_.queryValue(sql::ExisteRomaneio, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                                              {"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}})
                           .toInt();
    if (existe != 0) return;
    travaRomaneio_ = false;
    vStatusCode = kStatusFalha;
    vJsonEnvio.clear();
    vIdentificador = Numero(vSequencialRomaneio);
    vErro = true;
    exibirLog(QStringLiteral("Atenção, o romaneio %1 não existe mais na empresa %2 (foi desfeito durante a operação?): "
                             "nada mais foi enviado.")
                  .arg(Numero(vSequencialRomaneio))
                  .arg(vCodigoEmpresa),
              LogColor::Red);
    forms::Abort();
}

// ---- platform writes without a lookup ------------------------------------------------------

TF_IntegracaoMonitoramentoViagens::Desfecho TF_IntegracaoMonitoramentoViagens::DesfechoFalha(
    const RespostaPlataforma& resposta, bool respostaLida) {
    // Without an answer, what matters is whether the request left: one known not to have been sent
    // can be tried again freely, while one that may have arrived has to block the next send.
    if (!resposta.respondeu) return resposta.naoEnviada ? Desfecho::NaoEnviado : Desfecho::SemResposta;
    // the platform took it (2xx) but what it answered cannot be read: as good as lost
    if (StatusSucesso(resposta.status) && !respostaLida) return Desfecho::SemResposta;
    // What remains is an answer that settles the matter. A 500 is a refusal even when its body
    // cannot be read, and so is a 200 whose body was read and reports failure.
    return Desfecho::Recusado;
}

// Opens the record of a write before the write is sent and returns its id, which the caller later
// hands to FechaEnvio or Conclusao. On nullopt the caller must send nothing. The record is
// identified by registro and chave, so an earlier call still open for the same pair stops this one
// unless the user asked for a resend.
std::optional<long long> TF_IntegracaoMonitoramentoViagens::AbreEnvio(RegistroEnvio registro, long long chave,
                                                                      const QString& recurso, const QString& envio,
                                                                      int AIdAPI) {
    const EnviosMonitoramento envios(conn_);
    EnvioMonitoramento e;
    e.idApi = AIdAPI;
    e.recurso = recurso;
    e.registro = registro;
    e.chave = chave;
    e.empresa = vCodigoEmpresa;
    // Either the order or the manifest is filled in, not both. RegistraIdChamada later picks its
    // lock by which one is present, so an order item has to carry its order here.
    if (registro == RegistroEnvio::Pedido || registro == RegistroEnvio::ItemPedido)
        e.pedido = static_cast<long long>(vSequencialPedido);
    else
        e.romaneio = static_cast<int>(vSequencialRomaneio);
    e.envio = envio;

    // committed before the request (unless the caller runs a transaction of its own)
    if (const auto id = envios.Abre(e)) return id;
    // No id from Abre means that a call for the same record is still open; it is read to tell the
    // user which one.
    const auto anterior = envios.EmAndamento(registro, chave);
    if (!anterior) return envios.Abre(e);  // it was closed in between
    // Only ids put in this set by ReenviaChamadaParada may pass. For the others the operation
    // stops here, with nothing sent and the open call left as it was.
    if (!vReenviarChamadas.count(anterior->id)) {
        const QString plataforma = PlataformaRegistro(registro);
        // Kept so that ReenviaChamadaParada and RegistraIdChamadaParada know which call the user
        // is deciding about.
        chamadaParada_ = anterior;
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Envio sem resposta pendente");
        vErro = true;
        // The eight texts go into a single arg call, which replaces them in one pass, so a percent
        // sign in the resource or the user name is not taken for a place marker.
        exibirLog(QStringLiteral("Atenção! O envio d%1 %2 ao %3 está parado: a chamada %4 (%5, %6, usuário %7) ficou sem "
                                 "resposta e o %3 pode já ter recebido o envio. Nada foi enviado. Verifique no %3: se "
                                 "não está lá, reenvie a chamada %4; se está, %8.")
                      .arg(RegistroFeminino(registro) ? QStringLiteral("a") : QStringLiteral("o"), anterior->Descricao(),
                           plataforma, QString::number(anterior->id), anterior->recurso, Quando(*anterior),
                           anterior->usuarioEnvio, OQueRegistrar(registro)),
                  LogColor::Red);
        return std::nullopt;
    }
    // the user checked the platform and chose to send it again
    std::optional<long long> id;
    {
        // Closing the old call and opening the new one stand or fall together. With the old one
        // closed alone, the next send would find nothing open and go out without asking.
        db::Transaction t(conn_);
        std::optional<db::Savepoint> sp;
        // Inside a caller's transaction, t is not the owner, so a savepoint marks off these two
        // writes. It is declared after t and is therefore destroyed first if something throws.
        if (!t.owner()) sp.emplace(conn_, "zepra_envio");
        // The old call has to be closed first, because Abre gives no id while one is open for the
        // same record.
        envios.Fecha(anterior->id, situacao_envio::Reenviado, std::nullopt);
        id = envios.Abre(e);
        if (sp) sp->release();
        t.commit();
    }
    // The permission serves for one resend. It is removed after the commit, so a failed
    // transaction leaves it in place; if the new call also loses its answer, that call has another
    // id and needs a new decision.
    vReenviarChamadas.erase(anterior->id);
    exibirLog(QStringLiteral("Reenviando %1 (a chamada %2 ficou sem resposta; reenvio pedido pelo usuário)")
                  .arg(anterior->Descricao())
                  .arg(anterior->id),
              LogColor::Highlight);
    return id;
}

// Ends a call that failed. A refusal or a request that never left closes the record, so the next
// attempt is free. A lost answer leaves it open on purpose, and that open record is what makes
// AbreEnvio stop next time.
void TF_IntegracaoMonitoramentoViagens::FechaEnvio(long long chamada, Desfecho desfecho,
                                                   const RespostaPlataforma& resposta) {
    const EnviosMonitoramento envios(conn_);
    // The status is kept only when there was an answer: a 404 is stored as 404, a timeout as no
    // status at all.
    const std::optional<int> status = resposta.respondeu ? std::optional<int>(resposta.status) : std::nullopt;
    switch (desfecho) {
    case Desfecho::Recusado: envios.Fecha(chamada, situacao_envio::Recusado, status); return;
    case Desfecho::NaoEnviado: envios.Fecha(chamada, situacao_envio::NaoEnviado, status); return;
    case Desfecho::SemResposta: break;
    }
    // Read back from the database because the message needs the description and kind of the
    // record, which this method does not receive. If the row is not found, no warning is shown.
    chamadaParada_ = envios.Le(chamada);
    if (!chamadaParada_) return;
    const QString plataforma = PlataformaRegistro(chamadaParada_->registro);
    exibirLog(QStringLiteral("Atenção! A chamada %1 (%2) ficou sem resposta: o %3 pode ter recebido o envio. O próximo "
                             "envio para nela até que você verifique no %3 e reenvie a chamada ou, se %4 já está lá, %5.")
                  .arg(QString::number(chamada), chamadaParada_->Descricao(), plataforma,
                       RegistroFeminino(chamadaParada_->registro) ? QStringLiteral("ela") : QStringLiteral("ele"),
                       OQueRegistrar(chamadaParada_->registro)),
              LogColor::Highlight);  // the failure's own line is the red one
}

// Runs by itself the statement that Conclusao only builds, for a caller that does not join it to
// another one.
void TF_IntegracaoMonitoramentoViagens::ConcluiEnvio(long long chamada, const RespostaPlataforma& resposta,
                                                     const QString& idPlataforma, const char* gravacao,
                                                     db::Params parametros) {
    const EscritorLog::Junto c = Conclusao(chamada, resposta, idPlataforma, gravacao, std::move(parametros));
    conn_.execute(c.sql, c.parametros);
}

// Builds the closing of the call together with the caller's own write and runs nothing. Until the
// returned statement is executed the call is still open, and a new send of the same record would
// stop on it.
EscritorLog::Junto TF_IntegracaoMonitoramentoViagens::Conclusao(long long chamada, const RespostaPlataforma& resposta,
                                                               const QString& idPlataforma, const char* gravacao,
                                                               db::Params parametros) {
    auto [sql, p] = EnviosMonitoramento::Conclusao(
        chamada, resposta.respondeu ? std::optional<int>(resposta.status) : std::nullopt, idPlataforma, gravacao,
        std::move(parametros));
    return {std::move(sql), std::move(p)};
}

// Sends a record that cannot be looked up on the platform. The order is fixed: read the settings,
// open the call, send, then either close it as failed and abort or hand back the id with the
// statement that stores it. The caller must execute that statement; nullopt means the send was
// stopped and nothing went out.
std::optional<TF_IntegracaoMonitoramentoViagens::EnvioConcluido> TF_IntegracaoMonitoramentoViagens::EnviaCadastroSemConsulta(
    const EnvioRavex& envio, int AIdAPI, RegistroEnvio registro, long long chave, const Json& corpo,
    const std::function<ChamadaPlataforma(const RecursoIntegracao&)>& chamada, const char* gravacao) {
    exibirLog(envio.progresso, LogColor::Black);
    // Comes before AbreEnvio so that a missing resource aborts without leaving an open call
    // behind.
    const RecursoIntegracao rec = RecursoOuAborta(envio.recurso, AIdAPI);
    const auto aberta = AbreEnvio(registro, chave, envio.recurso, TextoJson(corpo), AIdAPI);
    if (!aberta) return std::nullopt;
    // The request goes out here. If this throws, the call stays open and the next send stops on
    // it, which is right because the platform may have received the record.
    const ChamadaPlataforma c = chamada(rec);
    const RespostaPlataforma& r = c.resposta;
    const RespostaRavex lida = LeRespostaRavex(r.corpo);
    const QString id = lida.data.trimmed();
    // Success takes a 200, a success flag and a non-blank id. A 200 with {"success":false} ends as
    // Recusado, while a 200 reporting success with a blank id ends as SemResposta, since the
    // record may exist there under an unknown id.
    if (!r.respondeu || r.status != 200 || !lida.sucesso || id.isEmpty()) {
        RegistraFalha(r, c.envio, envio.pendente, envio.prefixo, envio.fecho);
        // a refusal reads as {"success":false}; a success without its id is a lost answer
        FechaEnvio(*aberta, DesfechoFalha(r, LeJson(r.corpo).has_value() && !lida.sucesso), r);
        forms::Abort();
    }
    vJsonEnvio = c.envio;
    // stored with the success's log row, by the caller
    return EnvioConcluido{id, Conclusao(*aberta, r, id, gravacao, {{"ID", id}, {"CHAVE", chave}})};
}

// ---- resolving a call left without an answer ---------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::ReenviaChamadaParada() {
    // Needs both a stopped call and an operation to repeat; without either, nothing happens.
    if (!chamadaParada_ || !ultimaOperacao_) return;
    // Must precede ExecutaBotao, since AbreEnvio looks for this id when the repeated operation
    // reaches the stopped record.
    vReenviarChamadas.insert(chamadaParada_->id);
    ExecutaBotao(ultimaPalavra_, ultimaOperacao_);
}

// Records what the platform holds and, only if that worked, continues the work. An exception is
// shown as a red line and counts as not recorded, so the operation is not repeated while the call
// is still open.
void TF_IntegracaoMonitoramentoViagens::RegistraIdChamadaParada(const QString& id) {
    if (!chamadaParada_ || !ultimaOperacao_) return;
    const RegistroEnvio registro = chamadaParada_->registro;
    bool registrado = false;
    try {
        registrado = RegistraIdChamada(chamadaParada_->id, id);
    } catch (const std::exception& e) {
        exibirLog(QString::fromUtf8(e.what()), LogColor::Red);
    }
    if (!registrado) return;
    // a trip or loading recorded leaves the manifest at 1, where Resolve (not Envia) goes on
    if (registro == RegistroEnvio::ViagemTrafegus || registro == RegistroEnvio::CarregamentoPathfind)
        btnCorrigeClick();
    else
        ExecutaBotao(ultimaPalavra_, ultimaOperacao_);
}

// Writes on the record the id that the user read on the platform and closes its call as resolved
// by hand. Returns false, with the reason shown and nothing recorded, when the call, the id or the
// record itself does not fit.
bool TF_IntegracaoMonitoramentoViagens::RegistraIdChamada(long long chamada, const QString& idInformado) {
    // Sets the failure state, shows the reason and returns false, so each check can leave with a
    // single return.
    auto recusa = [this](const QString& mensagem) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Registro de id pendente");
        vErro = true;
        exibirLog(mensagem, LogColor::Red);
        return false;
    };
    const EnviosMonitoramento envios(conn_);
    auto e = envios.Le(chamada);
    // A call of another company is answered as if it did not exist, so an id is recorded only from
    // within its own company.
    if (!e || e->empresa != vCodigoEmpresa)
        return recusa(QStringLiteral("Atenção, a chamada %1 não existe na empresa %2.").arg(chamada).arg(vCodigoEmpresa));
    const QString plataforma = PlataformaRegistro(e->registro);
    const QString id = idInformado.trimmed();
    if (RegistroTemId(e->registro)) {
        // Trafegus codes have their own check; for the other platforms an empty result from
        // IdNumerico means the text is not a usable number.
        const bool valido = e->registro == RegistroEnvio::ViagemTrafegus ? CodigoTrafegusValido(id) : !IdNumerico(id).isEmpty();
        if (!valido)
            return recusa(QStringLiteral("Atenção, \"%1\" não é um id do %2: informe o número que o %2 deu %3 %4 "
                                         "(só algarismos). Nada foi registrado.")
                              .arg(id, plataforma, RegistroFeminino(e->registro) ? QStringLiteral("à") : QStringLiteral("ao"),
                                   e->Descricao()));
    } else if (!id.isEmpty()) {
        return recusa(QStringLiteral("Atenção, a confirmação de carregamento do Pathfind não tem id: registre-a sem "
                                     "informar um. Nada foi registrado."));
    }

    // the same lock as the operation that sends the record, and the call read again under it
    std::unique_ptr<TravaExclusiva> trava;
    EsperaNoPainel espera(*this);
    try {
        // A call with an order locks that order, also when it is for an item; the rest lock the
        // manifest. The lock is local and ends on return, before RegistraIdChamadaParada starts an
        // operation that takes its own.
        trava = e->pedido ? std::make_unique<TravaExclusiva>(conn_, OperacaoExclusiva::EnvioPedido, *e->pedido, &espera)
                          : std::make_unique<TravaExclusiva>(conn_, OperacaoExclusiva::OperacaoRomaneio,
                                                             e->romaneio.value_or(0), &espera);
    } catch (const TravaOcupada& ocupada) {
        return recusa(QString::fromUtf8(ocupada.what()));
    }
    // While this session waited for the lock, another one may have resent the call or recorded its
    // id, so the first reading no longer counts.
    e = envios.Le(chamada);
    if (!e || e->situacao != QLatin1Char(situacao_envio::EmAndamento))
        return recusa(QStringLiteral("Atenção, a chamada %1 não está mais sem resposta: nada foi registrado.").arg(chamada));

    // The id on the record and the closing of the call are stored together. An id without the
    // closing would keep blocking sends, and a closing without the id would let the record be sent
    // twice.
    db::Transaction t(conn_);
    std::optional<db::Savepoint> sp;
    if (!t.owner()) sp.emplace(conn_, "zepra_registra_id");
    const db::Params gravacao{{"ID", id}, {"CHAVE", e->chave}};
    long long gravados = 0;
    switch (e->registro) {
    case RegistroEnvio::Pedido: gravados = conn_.execute(sql::GravaIdPedido, gravacao); break;
    case RegistroEnvio::ItemPedido: gravados = conn_.execute(sql::GravaIdItemPedido, gravacao); break;
    case RegistroEnvio::NotaFiscal: gravados = conn_.execute(sql::GravaIdNota, gravacao); break;
    case RegistroEnvio::ItemNota: gravados = conn_.execute(sql::GravaIdItemNota, gravacao); break;
    case RegistroEnvio::ViagemTrafegus:
        // The trip is stored on the manifest, which is found by company and number, so it cannot
        // use the shared ID and CHAVE parameters.
        gravados = conn_.execute(sql::GravaViagemTrafegus,
                                 {{"ID", id}, {"CODIGO_EMPRESA", e->empresa}, {"SEQUENCIAL_ROMANEIO", e->chave}});
        break;
    case RegistroEnvio::CarregamentoPathfind:
        // The row count of this update is ignored because zero can be right: a manifest already at
        // status 2 is left alone. Whether the manifest exists is asked separately, so that case
        // still goes on to close the call.
        conn_.execute(kCarregamentoConfirmado, {{"CODIGO_EMPRESA", e->empresa}, {"SEQUENCIAL_ROMANEIO", e->chave}});
        gravados = conn_.queryValue(sql::ExisteRomaneio, {{"CODIGO_EMPRESA", e->empresa},
                                                          {"SEQUENCIAL_ROMANEIO", e->chave}})
                       .toInt();
        break;
    }
    // No row touched means that the record was deleted in the meantime; the call then stays open.
    if (gravados == 0) {
        // The savepoint has to end while its transaction is still open, hence before the rollback.
        if (sp) sp.reset();
        t.rollback();
        return recusa(QStringLiteral("Atenção, o registro da chamada %1 (%2) não existe mais: nada foi registrado.")
                          .arg(chamada)
                          .arg(e->Descricao()));
    }
    // No status is given, as no answer ever came; the id typed by the user is kept with the call.
    envios.Fecha(chamada, situacao_envio::Manual, std::nullopt, id);
    if (sp) sp->release();
    t.commit();
    QString texto;
    // Only the text is chosen from here on, after the commit, so the user is told of a
    // registration that is already stored. The default covers orders, invoices and their items,
    // which share one wording.
    switch (e->registro) {
    case RegistroEnvio::ViagemTrafegus:
        texto = QStringLiteral("Id %1 do Trafegus registrado para a %2 (chamada %3): o romaneio passa ao status 1 e o "
                               "Resolve efetiva a viagem.")
                    .arg(id, e->Descricao(), QString::number(chamada));
        break;
    case RegistroEnvio::CarregamentoPathfind:
        texto = QStringLiteral("Registrado que o Pathfind recebeu a %1 (chamada %2): o romaneio passa ao status 1 e o "
                               "Resolve pede a liberação da viagem.")
                    .arg(e->Descricao(), QString::number(chamada));
        break;
    default: {
        const QString artigo = RegistroFeminino(e->registro) ? QStringLiteral("a") : QStringLiteral("o");
        texto = QStringLiteral("Id %1 do %2 registrado para %3 %4 (chamada %5): o próximo envio %3 considera no %2.")
                    .arg(id, plataforma, artigo, e->Descricao(), QString::number(chamada));
        break;
    }
    }
    exibirLog(texto, LogColor::Green);
    return true;
}

} // namespace zepra::monitoring
