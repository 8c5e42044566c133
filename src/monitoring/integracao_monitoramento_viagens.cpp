// The window's life, its handler and operation frames, the checks before an operation, the
// authentication with the cached token, the call frame shared by every platform call, and
// the integration log.
#include "integracao_monitoramento_viagens.h"

#include "consultas_monitoramento.h"
#include "consultas_romaneio.h"
#include "consultas_viagem_ravex.h"
#include "formatos.h"
#include "segredos.h"
#include "textos_resposta.h"

#include "common/db/transaction.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"

#include <exception>

namespace zepra::monitoring {

const QString TF_IntegracaoMonitoramentoViagens::Caption =
    QStringLiteral("Integração Monitoramento de Viagens");
const QString TF_IntegracaoMonitoramentoViagens::MsgLoginNaoParametrizado =
    QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração");
// %1 is the resource and %2 the API number, filled in that order by RecursoValido.
const QString TF_IntegracaoMonitoramentoViagens::MsgRecursoNaoParametrizado = QStringLiteral(
    "Atenção, recurso %1 não parametrizado na API %2, verifique no console de Integração.");
const QString TF_IntegracaoMonitoramentoViagens::MsgApiNaoEncontrada = QStringLiteral(
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique "
    "nos Parâmetros Comerciais, aba Sistema Monitoramento");
const QString TF_IntegracaoMonitoramentoViagens::MsgLayoutNaoRavex = QStringLiteral(
    "Atenção, o layout de integração da empresa 1 é \"%1\"; esta operação usa o Ravex (\"X\"). "
    "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
const QString TF_IntegracaoMonitoramentoViagens::MsgErroAoExecutar = QStringLiteral("Erro ao executar ");

namespace {

const QString kAuthenticate = QStringLiteral("Authenticate");

} // namespace

// Each dataset receives its SQL here and is opened later through AbreConsulta. The interaction is
// kept as a pointer, so DefineInteracao can swap it, and the object behind it must outlive its use
// here.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(const db::Connection& conn,
                                                                     UserInteraction& ui)
    : Q_Pedido(sql::Q_Pedido),
      Q_ValidaClienteRavex(sql::Q_ValidaClienteRavex),
      Q_ItemPedido(sql::Q_ItemPedido),
      Q_Peso(sql::Q_Peso),
      Q_TipoVeiculo(sql::Q_TipoVeiculo),
      Q_Veiculo(sql::Q_Veiculo),
      Q_Romaneio(sql::Q_Romaneio),
      Q_ViagemFaturada(sql::Q_ViagemFaturada),
      Q_Entregas(sql::Q_Entregas),
      Q_NotasFiscais(sql::Q_NotasFiscais),
      Q_ItensNotasFiscais(sql::Q_ItensNotasFiscais),
      conn_(conn),
      ui_(&ui) {}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

// A null is ignored, because ui_ is used without a check in exibirLog and in the clients' wait
// callback.
void TF_IntegracaoMonitoramentoViagens::DefineInteracao(UserInteraction* ui) {
    if (ui) ui_ = ui;
}

void TF_IntegracaoMonitoramentoViagens::Notifica() {
    if (AoMudar) AoMudar();
}

// Runs when a client is first built, so later changes to TempoLimiteMs or LimiteCorpo do not reach
// a client that exists already. The callback reads ui_ at each wait, so a swapped interaction does
// reach it; it also captures this, which ties the clients to the window's lifetime.
ClienteRest::Opcoes TF_IntegracaoMonitoramentoViagens::OpcoesClientes() {
    ClienteRest::Opcoes o;
    o.tempoLimiteMs = TempoLimiteMs;
    o.limiteCorpo = LimiteCorpo;
    o.aoAguardar = [this] { ui_->processEvents(); };
    return o;
}

// Built on first use and then kept, so the token Autenticacao puts in the client serves the calls
// that follow. The other two clients work the same way.
ClienteRavex& TF_IntegracaoMonitoramentoViagens::Ravex() {
    if (!ravex_) ravex_ = std::make_unique<ClienteRavex>(OpcoesClientes());
    return *ravex_;
}

ClientePathfind& TF_IntegracaoMonitoramentoViagens::Pathfind() {
    if (!pathfind_) pathfind_ = std::make_unique<ClientePathfind>(OpcoesClientes());
    return *pathfind_;
}

ClienteTrafegus& TF_IntegracaoMonitoramentoViagens::Trafegus() {
    if (!trafegus_) trafegus_ = std::make_unique<ClienteTrafegus>(OpcoesClientes());
    return *trafegus_;
}

// ---- window life ------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    // the ERP keeps the monitoring settings on company 1, whatever company the window serves
    parametros_ = LeParametrosMonitoramento(conn_, 1);
    // The API number follows the layout just read; the button operations receive both through
    // ExecutaBotao, so FormShow has to run before them.
    vIdApi = parametros_.IdApiDoLayout(parametros_.layoutIntegracao);
    // The manifest is opened here for any layout other than Ravex, and for Ravex when vForm is
    // "Faturamento".
    if (parametros_.layoutIntegracao != kLayoutRavex || vForm == QLatin1String("Faturamento")) AbreRomaneio();
    estado.visivel = true;
    Notifica();
}

void TF_IntegracaoMonitoramentoViagens::ExecutaComoProgresso(const std::function<void()>& acao) {
    estado.pnlRomaneioVisible = false;
    estado.pnlOperacoesVisible = false;
    // A hook, when set, takes over the whole sequence, including the showing of the window and the
    // run of acao.
    if (ExecutaJanelaPadrao) {
        ExecutaJanelaPadrao(*this, acao);
        return;
    }
    // Has to come before the action, which would otherwise run with settings and an API number not
    // loaded yet. The second FormShow below reads the settings again.
    FormShow();
    acao();
    estado.visivel = false;
    FormShow();  // shown again (modally) for the user to read the panel
    estado.visivel = false;
    Notifica();
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, LogColor cor) {
    // masked whole, then bounded: no line carries a whole answer, nor the start of a secret
    const QString seguro = LimitaTexto(MascaraSegredos(texto, Segredos()), 2 * kLimiteExibicao);
    // The memo and the interaction get the same masked text, so neither shows more than the other.
    memo_.push_back({seguro, cor});
    if (cor == LogColor::Red) ++linhasVermelhas_;
    ui_->logLine(seguro, cor);
    Notifica();
    ui_->processEvents();
}

// Gathered anew for each line and log row, since the open resource and the token change during an
// operation. Tokens received at login are listed apart from accessToken, which is set after the
// token has been stored; an error in between could already repeat the new one.
QStringList TF_IntegracaoMonitoramentoViagens::Segredos() const {
    QStringList s;
    if (!accessToken.isEmpty()) s << accessToken;
    if (!senhaBasica_.isEmpty()) s << senhaBasica_;
    s << tokensRecebidos_;
    if (recursoAberto_.existe) {
        if (recursoAberto_.token) s << *recursoAberto_.token;
        if (recursoAberto_.senha) s << *recursoAberto_.senha;
    }
    return s;
}

// ---- handler frame ------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::ExecutaBotao(const QString& palavra, Operacao operacao) {
    actionButton = palavra;
    ultimaPalavra_ = palavra;
    ultimaOperacao_ = operacao;
    // Cleared before the operation so that a failure row cannot carry the body, identifier or
    // answer of the previous one.
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    respostaFalha_.clear();
    chamadaParada_.reset();
    // the settings in force when the operation starts, read once for all its calls
    recursos_.Esquece();
    try {
        (this->*operacao)(parametros_.layoutIntegracao, vIdApi);
    } catch (...) {
        // Any exception ends in this handler, so a button's caller sees a failure through the
        // panel, the log row and the state, not as an exception.
        vJsonRetorno = forms::MensagemExcecao(std::current_exception());
        bool abort = false;
        try {
            // Thrown again just to tell EAbort from other errors by type; the message has been
            // taken already.
            std::rethrow_exception(std::current_exception());
        } catch (const forms::EAbort&) {
            abort = true;
        } catch (...) {
        }
        try {
            // the silent abort follows a red line already shown; any other error is one
            exibirLog(vJsonRetorno, abort ? LogColor::Black : LogColor::Red);
            // After an abort the status set by the failing step stays, for example the 404 put
            // there by RegistraFalha.
            if (!abort) vStatusCode = kStatusFalha;
            // the failed call's answer, when there was one, is what the row must keep
            const QString retorno = respostaFalha_.isEmpty() ? vJsonRetorno : respostaFalha_;
            // The resource name is empty when no resource is open. The manifest is a double, and
            // format 'f' with 0 decimals writes 1234567 as "1234567", where the default format
            // would give "1.23457e+06".
            registrarLogIntegracao(recursoAberto_.existe ? recursoAberto_.nomeRecurso : QString(),
                                   Inclusao, vIdentificador, retorno, vJsonEnvio,
                                   QString::number(vSequencialRomaneio, 'f', 0), vStatusCode, vIdApi);
        } catch (const std::exception& e) {
            // the log itself failed (database gone): say so, never let it escape
            try {
                exibirLog(QString::fromUtf8(e.what()), LogColor::Red);
            } catch (...) {
            }
        } catch (...) {
        }
    }
    // Reached after success and failure alike, since the handler above lets nothing out. The
    // manifest check and trava_ are dropped last, after the failure row has been written.
    respostaFalha_.clear();
    recursos_.Esquece();
    travaRomaneio_ = false;
    trava_.reset();
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick() {
    ExecutaBotao(QStringLiteral("Envia Pedido"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick() {
    ExecutaBotao(QStringLiteral("Envia Carga"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick() {
    ExecutaBotao(QStringLiteral("Processa Retorno"),
                 &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno);
}

// ---- operation frame and checks -------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::PreparaOperacao(const QString& AIntegracao, int AIdAPI,
                                                        bool soRavex) {
    // Comes before the other checks so that a wrong layout costs no login. The method reports
    // failure by returning false, not by aborting, so the caller must test the result before going
    // on.
    if (soRavex && AIntegracao != kLayoutRavex) {
        // the routing operations talk to Ravex only: authenticating against another
        // platform would send its credentials for nothing
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Layout de integração");
        vErro = true;
        exibirLog(MsgLayoutNaoRavex.arg(AIntegracao), LogColor::Red);
        return false;
    }
    if (!ValidaParametrizacao(AIntegracao, AIdAPI)) return false;
    return Autenticacao(kAuthenticate, AIdAPI);
}

// ---- resources and the call frame --------------------------------------------------------------

const RecursoIntegracao& TF_IntegracaoMonitoramentoViagens::AbreRecurso(const QString& ARecurso, int AIdAPI) {
    // every call of a manifest operation starts here: a manifest gone meanwhile gets nothing
    if (travaRomaneio_) VerificaRomaneioExiste();
    // The reference returned is to this member, which the next AbreRecurso replaces and
    // registrarLogIntegracao may replace. A caller that makes further calls or writes a log row
    // while using the resource needs a copy, as EnviaCadastro and Autenticacao take.
    recursoAberto_ = recursos_.Le(conn_, AIdAPI, ARecurso);
    return recursoAberto_;
}

bool TF_IntegracaoMonitoramentoViagens::RecursoValido(const RecursoIntegracao& rec, const QString& ARecurso,
                                                      int AIdAPI) {
    // Tested before the name, so a resource without user or password gets the login message even
    // if its name differs too. Once the method returns true, usuario and senha can be
    // dereferenced.
    if (rec.existe && (!rec.usuario || !rec.senha)) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Autenticação Pendente");
        exibirLog(MsgLoginNaoParametrizado, LogColor::Red);
        vErro = true;
        return false;
    }
    // Only ARecurso is put in upper case, so "Authenticate" matches a nomeRecurso of
    // "AUTHENTICATE" and no other spelling.
    if (!rec.existe || rec.nomeRecurso != ARecurso.toUpper()) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Recurso Pendente");
        exibirLog(MsgRecursoNaoParametrizado.arg(ARecurso).arg(AIdAPI), LogColor::Red);
        vErro = true;
        return false;
    }
    return true;
}

// For use inside an operation, where the abort unwinds to ExecutaBotao and the state set by
// RecursoValido goes into its log row.
const RecursoIntegracao& TF_IntegracaoMonitoramentoViagens::RecursoOuAborta(const QString& ARecurso,
                                                                            int AIdAPI) {
    const RecursoIntegracao& rec = AbreRecurso(ARecurso, AIdAPI);
    if (!RecursoValido(rec, ARecurso, AIdAPI)) forms::Abort();
    return rec;
}

// Leaves in the members what ExecutaBotao writes to the failure row; no row is written here. A 404
// answer gives vStatusCode 404, while a refusal sent with status 200 gives kStatusFalha, so the
// row does not look like a success.
void TF_IntegracaoMonitoramentoViagens::RegistraFalha(const RespostaPlataforma& resposta,
                                                      const QString& envio, const QString& pendente,
                                                      const QString& prefixo, const QString& fecho) {
    // a refusal answered with a 2xx status, or no answer at all, is a failure of ours
    vStatusCode = resposta.respondeu && !StatusSucesso(resposta.status) ? resposta.status : kStatusFalha;
    vJsonEnvio = envio;
    vIdentificador = pendente;
    // Kept apart from vJsonRetorno, which ExecutaBotao overwrites with the exception's message.
    respostaFalha_ = resposta.Texto();
    vErro = true;
    exibirLog(prefixo + resposta.Exibicao() + fecho, LogColor::Red);
}

// Ends in forms::Abort, and callers such as EnviaCadastro count on it not returning.
void TF_IntegracaoMonitoramentoViagens::FalhaEAborta(const RespostaPlataforma& resposta,
                                                     const QString& envio, const QString& pendente,
                                                     const QString& prefixo, const QString& fecho) {
    RegistraFalha(resposta, envio, pendente, prefixo, fecho);
    forms::Abort();
}

// A write given in junto is handed to the log writer along with the row; Gravacao builds such a
// write.
void TF_IntegracaoMonitoramentoViagens::LogSucesso(const QString& ARecurso, const QString& identificacao,
                                                   const RespostaPlataforma& resposta, const QString& envio,
                                                   const QString& chave, int AIdAPI,
                                                   const EscritorLog::Junto* junto) {
    vStatusCode = resposta.status;
    registrarLogIntegracao(ARecurso, Inclusao, identificacao, resposta.corpo, envio, chave,
                           resposta.status, AIdAPI, junto);
}

QString TF_IntegracaoMonitoramentoViagens::EnviaCadastro(
    const EnvioRavex& envio, int AIdAPI, const std::function<ChamadaPlataforma(const RecursoIntegracao&)>& chamada) {
    exibirLog(envio.progresso, LogColor::Black);
    // A copy, because chamada may open another resource and change the one behind the reference.
    const RecursoIntegracao rec = RecursoOuAborta(envio.recurso, AIdAPI);
    const ChamadaPlataforma c = chamada(rec);
    const RespostaPlataforma& r = c.resposta;
    const RespostaRavex lida = LeRespostaRavex(r.corpo);
    // Stricter than StatusSucesso: exactly 200 is accepted, so a 201 fails here. The answer must
    // also report success and carry an id; blanks alone count as none, and " 815 " is returned as
    // "815".
    if (!r.respondeu || r.status != 200 || !lida.sucesso || lida.data.trimmed().isEmpty())
        FalhaEAborta(r, c.envio, envio.pendente, envio.prefixo, envio.fecho);
    // Kept so that an error later in the operation is logged with the body sent. Logging the
    // success and storing the id are left to the caller.
    vJsonEnvio = c.envio;
    return lida.data.trimmed();
}

// The parameters go in before open, which runs the query with them.
void TF_IntegracaoMonitoramentoViagens::AbreConsulta(db::Dataset& ds, db::Params params) {
    ds.params() = std::move(params);
    ds.open(conn_);
}

// Runs at once what Gravacao only builds. The SQL has to name its parameters ID and CHAVE.
void TF_IntegracaoMonitoramentoViagens::GravaId(const char* sql, const QString& id, const QVariant& chave) {
    const EscritorLog::Junto g = Gravacao(sql, id, chave);
    conn_.execute(g.sql, g.parametros);
}

EscritorLog::Junto TF_IntegracaoMonitoramentoViagens::Gravacao(const char* sql, const QString& id,
                                                              const QVariant& chave) {
    return {sql, {{"ID", id}, {"CHAVE", chave}}};
}

// ---- authentication ---------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::Autenticacao(const QString& ARecurso, int AIdAPI) {
    // A copy, since the log rows written below can replace recursoAberto_ while rec is still
    // needed.
    const RecursoIntegracao rec = AbreRecurso(ARecurso, AIdAPI);
    if (!RecursoValido(rec, ARecurso, AIdAPI)) return false;
    const QString layout = parametros_.layoutIntegracao;
    if (layout == kLayoutTrafegus) {
        // basic credentials on every request; Trafegus has no login call
        Trafegus().DefineCredenciaisBasicas(*rec.usuario, *rec.senha);
        return true;
    }
    const bool pathfind = layout == kLayoutPathfind;
    // The casts give both branches one common type, which the conditional operator needs; token
    // handling is then the same for both platforms.
    ClienteRest& cliente = pathfind ? static_cast<ClienteRest&>(Pathfind()) : static_cast<ClienteRest&>(Ravex());

    // the token counts for 120 minutes after the last good login (the resource's pointer)
    if (rec.token && rec.dataInicial.isValid() &&
        !(Agora() > rec.dataInicial.addSecs(kValidadeTokenMinutos * 60))) {
        // With a pointer of 10:00 the token is used up to and including 12:00, and after that a
        // new login is made. This path calls no platform and writes no log row.
        accessToken = *rec.token;
        cliente.DefineToken(accessToken);
        return true;
    }

    // ok and c live outside the try so that the failure branch can still use the body and answer
    // of the login.
    bool ok = false;
    ChamadaPlataforma c;
    try {
        c = pathfind ? Pathfind().Autentica(rec.recurso, rec.operador, *rec.usuario, *rec.senha)
                     : Ravex().Autentica(rec.recurso, *rec.usuario, *rec.senha);
        const RespostaPlataforma& r = c.resposta;
        // The body is parsed only for an answer with a success status. campo points into j, so j
        // has to stay alive while campo is read.
        const auto j = r.respondeu && StatusSucesso(r.status) ? LeJson(r.corpo) : std::nullopt;
        // the answer's member, which must be a text
        const Json* campo =
            j ? MembroJson(*j, pathfind ? QStringLiteral("token") : QStringLiteral("access_token")) : nullptr;
        // A missing member, a value that is not text and a blank text all give an empty token,
        // which counts as a failed login.
        const QString token = campo && campo->is_string()
                                  ? QString::fromStdString(campo->get<std::string>()).trimmed()
                                  : QString();
        if (!token.isEmpty()) {
            // masked from here on, even if keeping it fails and the error text repeats it
            tokensRecebidos_ << token;
            {
                // the token is kept where the ERP keeps it; a failed update is a failed login
                db::Transaction t(conn_);
                std::optional<db::Savepoint> sp;
                // Inside a caller's transaction a failed update would leave all of it unusable in
                // PostgreSQL; the savepoint gives it a point to go back to.
                if (!t.owner()) sp.emplace(conn_, "zepra_token");
                conn_.execute(sql::AtualizaToken, {{"TOKEN", token}, {"ID_INTEGRACAO_API", rec.idIntegracaoApi}});
                if (sp) sp->release();
                t.commit();
            }
            // Done after the commit, so a failed update leaves both the resource cache and
            // accessToken with their earlier values.
            recursos_.TokenGravado(rec.idIntegracaoApi, token);
            accessToken = token;
            vStatusCode = r.status;
            registrarLogIntegracao(kAuthenticate, Inclusao, QStringLiteral("Atualização Token"), r.corpo, c.envio,
                                   QString::number(vSequencialRomaneio, 'f', 0), r.status, AIdAPI);
            // Set last, so an exception while writing the log row also takes the failure branch.
            ok = true;
        }
    } catch (const std::exception& e) {
        // The login may have been answered before the exception; clearing respondeu makes the
        // failure branch set vStatusCode to 0 instead of that answer's status.
        c.resposta.respondeu = false;
        c.resposta.erro = QString::fromUtf8(e.what());
    }
    if (!ok) {
        // a failed login leaves the pointer (and so the old token's validity) as it was
        const RespostaPlataforma& r = c.resposta;
        // The member keeps the platform's own status, say 401, while the log row below is written
        // with kStatusFalha.
        vStatusCode = r.respondeu ? r.status : 0;
        vJsonEnvio = c.envio;
        vIdentificador = QStringLiteral("Validação Token Pendente");
        exibirLog(MsgErroAoExecutar + r.Exibicao(), LogColor::Red);
        vErro = true;
        registrarLogIntegracao(kAuthenticate, Inclusao, QStringLiteral("Atualização Token Falha"), r.Texto(),
                               c.envio, QString::number(vSequencialRomaneio, 'f', 0), kStatusFalha, AIdAPI);
    }
    cliente.DefineToken(accessToken);
    return ok;
}

// ---- log ------------------------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::registrarLogIntegracao(const QString& recurso, int tipo,
                                                              const QString& identificador,
                                                              const QString& retorno, const QString& envio,
                                                              const QString& chave, int status, int AIdAPI,
                                                              const EscritorLog::Junto* junto) {
    // A writer is made for each row, with the secrets gathered before Registra runs, while the
    // earlier resource is still the open one.
    EscritorLog log(conn_);
    log.Agora = Agora;
    log.Segredos = Segredos();
    log.Recursos = &recursos_;
    const RecursoIntegracao rec =
        log.Registra(RegistroLog{recurso, tipo, identificador, retorno, envio, chave, status, AIdAPI}, junto);
    // The row's resource becomes the open one when it exists, which changes what earlier
    // references from AbreRecurso show and which secrets are masked next.
    if (rec.existe) recursoAberto_ = rec;
}

// A double holds whole numbers exactly up to 2^53, so sequence values beyond that would lose
// precision.
double TF_IntegracaoMonitoramentoViagens::Sequence(const QString& ANome_Sequence) {
    return ProximoValorSequencia(conn_, ANome_Sequence);
}

} // namespace zepra::monitoring
