#pragma once
// The trip-monitoring window "Integração Monitoramento de Viagens" without its widgets: the
// entry fields its opener sets, the checks before an operation, the authentication with the
// cached token, the frame every button runs (no error ever leaves it: each one is shown as a
// progress line and written to the integration log), and the platform operations. Progress
// lines go through the user-interaction channel (the Qt window's coloured panel, the
// terminal, or a test's recorder) and are kept in memoRetorno.
//
// The routing operations the routing window hands over under the Ravex 2.0 layout send an
// order with the master data it lacks, send a vehicle, and fetch the planned routes as load
// manifests. The order and the vehicle are given to the window explicitly (vSequencialPedido,
// vCodigoEquipamento): it reads nothing of its opener's rows.
//
// One operation per manifest and per order at a time: Envia, Resolve and Cancela hold the
// manifest's lock, the order sending the order's (TravaExclusiva), and read what they send
// only once they hold it. A platform write that has no lookup is recorded before its request
// (envios_monitoramento.h); one left without an answer stops the next run until the user
// sends it again (vReenviarChamadas) or records what the platform holds (RegistraIdChamada).
#include "clientes_plataformas.h"
#include "configuracao_integracao.h"
#include "envios_monitoramento.h"
#include "log_integracao.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/interaction.h"
#include "common/trava_empresa.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zepra::monitoring {

/// What the window's panels show.
struct EstadoMonitoramento {
    bool pnlRomaneioVisible = true;
    bool pnlOperacoesVisible = true;
    bool visivel = false;  ///< shown (the routing hand-offs show it, hide it and show it modally)
    friend bool operator==(const EstadoMonitoramento&, const EstadoMonitoramento&) = default;
};

/// One line of the progress panel.
struct LinhaProgresso {
    QString texto;
    LogColor cor = LogColor::Black;
};

class TF_IntegracaoMonitoramentoViagens {
public:
    // ---- texts ----
    static const QString Caption;                   ///< "Integração Monitoramento de Viagens"
    static const QString MsgLoginNaoParametrizado;  ///< resource without user or password
    static const QString MsgRecursoNaoParametrizado;  ///< "%1" resource, "%2" API id
    static const QString MsgApiNaoEncontrada;       ///< check 1/3/7
    static const QString MsgLayoutNaoRavex;         ///< a routing operation under another layout ("%1")
    static const QString MsgErroAoExecutar;         ///< "Erro ao executar "
    static const QString MsgConfirmaCancelamento;   ///< the question of Cancela
    static const QString MsgRomaneioInexistente;    ///< "%1" manifest, "%2" company
    static const QString MsgRomaneioCancelado;      ///< "%1" manifest
    static const QString MsgRotaJaImportada;        ///< "%1" Ravex route, "%2" its manifest
    /// The question after a retrieval that left routes with no accepted order ("%1" their ids).
    static const QString MsgConcluiPeriodoSemRotas;
    static const QString MsgPeriodoMantido;         ///< the answer No
    static const QString MsgRotasDeixadas;          ///< the answer Yes ("%1" the routes)

    TF_IntegracaoMonitoramentoViagens(const db::Connection& conn, UserInteraction& ui);
    ~TF_IntegracaoMonitoramentoViagens();
    TF_IntegracaoMonitoramentoViagens(const TF_IntegracaoMonitoramentoViagens&) = delete;
    TF_IntegracaoMonitoramentoViagens& operator=(const TF_IntegracaoMonitoramentoViagens&) = delete;

    // ---- entry fields (set by the opener before the window is shown) ----
    int vCodigoEmpresa = 0;
    double vSequencialRomaneio = 0;
    double vSequencialPedido = 0;
    QString vForm;
    double vidRetornoRoteirizador = 0;
    /// The vehicle the vehicle sending acts on.
    int vCodigoEquipamento = 0;
    /// Calls left without an answer that the user chose to send again ("Reenviar",
    /// --reenviar): the operation that meets one of them sends its record once more.
    std::set<long long> vReenviarChamadas;

    // ---- run-time fields ----
    int vIdApi = 0;
    QString accessToken;
    int vStatusCode = 0;
    QString vJsonEnvio;
    QString vJsonRetorno;
    QString vIdentificador;
    bool vErro = false;
    QString actionButton;
    QVariant vCodigoCliente;
    QVariant vSequencialTipoCliente;
    QVariant vSequencialProduto;
    QVariant vSequencialItemPedido;
    QString vIdRota;
    bool vExisteTransportadora = false;
    QVariant vSequencialNota;
    QVariant vSequencialItemNota;

    // ---- source queries (rows held in memory, reopened by the operations) ----
    db::Dataset Q_Pedido;
    db::Dataset Q_ValidaClienteRavex;
    db::Dataset Q_ItemPedido;
    db::Dataset Q_Peso;
    db::Dataset Q_TipoVeiculo;
    db::Dataset Q_Veiculo;
    /// The manifest with its vehicle, driver and orders (opened by the show step).
    db::Dataset Q_Romaneio;
    // the manifest's invoiced trip on Ravex (openQuerys("MonitoramentoRavex"))
    db::Dataset Q_ViagemFaturada;
    db::Dataset Q_Entregas;
    db::Dataset Q_NotasFiscais;
    db::Dataset Q_ItensNotasFiscais;

    /// The monitoring settings read when the window was shown (company 1's parameters).
    const ParametrosMonitoramento& Parametros() const noexcept { return parametros_; }

    EstadoMonitoramento estado;
    /// Every progress line of the window's life.
    const std::vector<LinhaProgresso>& memoRetorno() const noexcept { return memo_; }
    /// Whether a red line was written.
    bool HouveErro() const noexcept { return linhasVermelhas_ > 0; }
    /// The call left without an answer that stopped the last operation (or was lost in it).
    const std::optional<EnvioMonitoramento>& ChamadaParada() const noexcept { return chamadaParada_; }

    /// The present local time (token validity, pointers, log stamps); replaceable in tests.
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };
    /// Longest time one request may take.
    long TempoLimiteMs = 10000;
    /// Largest answer body read; a larger one fails the call.
    size_t LimiteCorpo = 16u * 1024u * 1024u;

    /// Replaces the user-interaction channel (the Qt window installs itself while shown).
    void DefineInteracao(UserInteraction* ui);
    UserInteraction& Interacao() const noexcept { return *ui_; }
    const db::Connection& Conexao() const noexcept { return conn_; }

    /// Called after the state or the progress lines changed.
    std::function<void()> AoMudar;

    // ---- window life ----
    /// The show step: company 1's monitoring settings and the API id of their layout.
    void FormShow();
    /// How the Qt layer shows the window for a routing hand-off: shown, `acao` run, hidden,
    /// shown modally until the user closes it. Unset (command line, tests): the show steps
    /// and the action run without a window.
    static inline std::function<void(TF_IntegracaoMonitoramentoViagens&, const std::function<void()>& acao)>
        ExecutaJanelaPadrao;
    /// The opening sequence of a routing hand-off with its panels hidden: show, run `acao`,
    /// hide, show modally (through ExecutaJanelaPadrao when set).
    void ExecutaComoProgresso(const std::function<void()>& acao);

    /// Appends a progress line (bold unless black) and lets the window repaint.
    void exibirLog(const QString& texto, LogColor cor);

    // ---- buttons (each runs the handler frame; nothing leaves it) ----
    void btnEnviaPedidosClick();
    void btnEnviaCargaClick();
    void btnProcessaRetornoClick();
    void btn_EnviaClick();
    void btnCorrigeClick();
    /// Asks "Atenção! Confirma o cancelamento?!" first; anything but Yes does nothing.
    void btnCancelaClick();
    void btnCancelaRotaClick();
    /// "Reenviar": the stopped call's record is sent again by running the last operation once
    /// more (the user has checked that the platform does not hold it).
    void ReenviaChamadaParada();
    /// "Registrar Id": records what the platform holds for the stopped call (its id; empty
    /// for the Pathfind loading confirmation), then runs the last operation once more.
    void RegistraIdChamadaParada(const QString& id);

    /// Records by hand what the platform holds for call `chamada` left without an answer: the
    /// id written where the answer would have put it (the Pathfind confirmation: the manifest
    /// at status 1) and the call closed. Holds the call's manifest or order; false with a red
    /// line when refused (not in flight, another company, an id that is not the platform's
    /// kind, the manifest or order busy).
    bool RegistraIdChamada(long long chamada, const QString& id);

    // ---- operations (layout code, API id) ----
    bool OperacaoEnviaPedido(const QString& AIntegracao, int AIdAPI);
    bool OperacaoEnviaCarga(const QString& AIntegracao, int AIdAPI);
    bool OperacaoRoteirizadorRetorno(const QString& AIntegracao, int AIdAPI);
    bool OperacaoEnvia(const QString& AIntegracao, int AIdAPI);
    bool OperacaoResolve(const QString& AIntegracao, int AIdAPI);
    bool OperacaoCancela(const QString& AIntegracao, int AIdAPI);
    bool OperacaoRoteirizadorCancelaRotas(const QString& AIntegracao, int AIdAPI);
    /// No behaviour (the ERP's own has none).
    bool OperacaoRoteirizadorCancelaPedidos(const QString& AIntegracao, int AIdAPI);
    /// The checks before an operation; false (message shown in red) when one fails.
    bool ValidaParametrizacao(const QString& AIntegracao, int AIdAPI);
    /// Prepares the platform's authentication; false when the login failed.
    bool Autenticacao(const QString& ARecurso, int AIdAPI);

    /// One log row for the resource of the API (nothing when the resource has no row).
    void registrarLogIntegracao(const QString& recurso, int tipo, const QString& identificador,
                                const QString& retorno, const QString& envio, const QString& chave,
                                int status, int AIdAPI, const EscritorLog::Junto* junto = nullptr);
    /// Next value of a database sequence (ProximoValorSequencia).
    double Sequence(const QString& ANome_Sequence);

    // ---- Ravex master data ----
    bool enviarGrupoReferencia(const QString& ARecurso, int AIdAPI);
    bool enviarPontoReferencia(const QString& ARecurso, int AIdAPI);
    bool enviarProdutos(const QString& ARecurso, int AIdAPI);
    bool enviarTipoVeiculo(const QString& ARecurso, int AIdAPI);
    bool localizarTransportadora(const QString& ARecurso, int AIdAPI);
    bool enviarVeiculoRavex(const QString& ARecurso, int AIdAPI);

    // ---- Ravex orders ----
    bool enviarPedido(const QString& ARecurso, int AIdAPI);
    bool enviarItensPedido(const QString& ARecurso, int AIdAPI);

    // ---- Pathfind trips ----
    bool ConfirmarCarregamento(const QString& ARecurso, int AIdAPI);
    bool LiberarViagem(const QString& ARecurso, int AIdAPI);
    bool ConsultarLiberacaoViagem(const QString& ARecurso, int AIdAPI);
    bool ReverterLiberacaoViagem(const QString& ARecurso, int AIdAPI);

    // ---- Ravex invoiced trip of the manifest (its ids written back, so Envia resumes) ----
    bool localizarViagemFaturadaIdentificador(const QString& ARecurso, int AIdAPI);
    bool enviarViagemFaturada(const QString& ARecurso, int AIdAPI);
    /// The current row of Q_Entregas (order vSequencialPedido).
    bool localizarEntrega(const QString& ARecurso, int AIdAPI);
    bool enviarEntrega(const QString& ARecurso, int AIdAPI);
    /// The current row of Q_NotasFiscais (vSequencialNota), at its own order's delivery, then
    /// its items.
    bool enviarNotasFiscais(const QString& ARecurso, int AIdAPI);
    /// The current row of Q_ItensNotasFiscais (vSequencialItemNota) of the current invoice.
    bool enviarItensNotasFiscais(const QString& ARecurso, int AIdAPI);
    /// Cancels the manifest's trip and clears every Ravex id its sending stored.
    bool cancelarViagemFaturada(const QString& ARecurso, int AIdAPI);

    // ---- Trafegus master data, trip and cancellation (operacoes_trafegus.cpp) ----
    /// The application code Trafegus assigned to the installation (X-App-Trafegus); read from
    /// the installation settings ([Trafegus] aplicacao) on first use when empty.
    QString CodigoAplicacaoTrafegus;
    bool BuscarVeiculoTrafegus(const QString& ARecurso, int AIdAPI);
    bool EnviarVeiculoTrafegus(const QString& ARecurso, int AIdAPI);
    bool BuscarMotorista(const QString& ARecurso, int AIdAPI);
    bool EnviarMotorista(const QString& ARecurso, int AIdAPI);
    bool BuscarAjudante(const QString& ARecurso, int AIdAPI);
    bool EnviarAjudante(const QString& ARecurso, int AIdAPI);
    bool BuscarTransportador(const QString& ARecurso, int AIdAPI);
    bool EnviarTransportador(const QString& ARecurso, int AIdAPI);
    bool InserirViagem(const QString& ARecurso, int AIdAPI);
    bool AtualizarViagem(const QString& ARecurso, int AIdAPI);
    bool CancelarViagem(const QString& ARecurso, int AIdAPI);

    // ---- Ravex route cancellation (vidRetornoRoteirizador) ----
    bool cancelarRota(const QString& ARecurso, int AIdAPI);
    bool cancelarPedido(const QString& ARecurso, int AIdAPI);

    // ---- Ravex routes ----
    bool obterRotas(const QString& ARecurso, int AIdAPI);
    /// The items of the route `vIdRota`, imported as the route's manifest; false when an order
    /// was refused (its red line shown, its pending row logged).
    bool obterItensRota(const QString& ARecurso, const RotaRavex& rota, int AIdAPI);
    /// The company's manifest that holds a Ravex route already (0 when none).
    long long RomaneioDaRota(const QString& idRota);
    /// The active vehicle with the plate ("-" read as a blank); when none, the inconsistency
    /// row of the manifest number is stored, the red line shown and the import aborted.
    int localizarVeiculoPlaca(const QString& placa, int empresa, double romaneio);

    /// Opens the source queries of a process ("EnviaPedidoRavex", "MonitoramentoRavex").
    void openQuerys(const QString& vProcesso);

    /// The platform clients (created on first use).
    ClienteRavex& Ravex();
    ClientePathfind& Pathfind();
    ClienteTrafegus& Trafegus();

private:
    const db::Connection& conn_;
    UserInteraction* ui_;
    ParametrosMonitoramento parametros_;
    RecursoIntegracao recursoAberto_;  ///< the resource record last opened
    RecursosOperacao recursos_;        ///< the settings of the running operation, read once
    std::vector<LinhaProgresso> memo_;
    long linhasVermelhas_ = 0;
    std::unique_ptr<ClienteRavex> ravex_;
    std::unique_ptr<ClientePathfind> pathfind_;
    std::unique_ptr<ClienteTrafegus> trafegus_;
    ClienteRest::Opcoes OpcoesClientes();
    std::set<QString> produtosEnviados_;  ///< products sent by this window (one call each)
    /// The platform's answer of the last failed call, for its log row.
    QString respostaFalha_;
    /// Tokens a login answered (masked wherever they could show).
    QStringList tokensRecebidos_;
    /// The route being imported: who and when, its accepted orders, and the log rows of its
    /// refused orders (written again when the route is undone).
    struct RotaEmCurso {
        long long aceitos = 0;
        QString envio, retorno;
        std::vector<EscritorLog::Linha> recusas;
    } rota_;
    void RegistraRecusas(int AIdAPI);
    /// The texts a red line or a log row must never show (password, tokens).
    QStringList Segredos() const;

    void Notifica();
    using Operacao = bool (TF_IntegracaoMonitoramentoViagens::*)(const QString&, int);
    /// Runs one button's operation in the handler frame.
    void ExecutaBotao(const QString& palavra, Operacao operacao);
    QString ultimaPalavra_;
    Operacao ultimaOperacao_ = nullptr;

    // ---- one operation per manifest and order ----
    /// The lock of the running operation (released when its handler frame ends).
    std::unique_ptr<TravaExclusiva> trava_;
    /// The running operation holds the manifest: every call first checks it still exists.
    bool travaRomaneio_ = false;
    /// Takes the lock of the manifest or order for the running operation, waiting a little
    /// (a black line says so); false (red line naming who holds it) when it stays busy.
    bool TravaOperacao(OperacaoExclusiva operacao, long long chave);
    /// The manifest of the running operation is gone (undone meanwhile): red line, abort.
    void VerificaRomaneioExiste();
    /// TravaOperacao of the window's manifest, then the manifest read again.
    bool TravaRomaneio();

    // ---- platform writes without a lookup ----
    std::optional<EnvioMonitoramento> chamadaParada_;
    /// How a call that was not accepted ended.
    enum class Desfecho { Recusado, SemResposta, NaoEnviado };
    /// A call not accepted: never sent (no connection), without an answer (or an answer that
    /// could not be read although the platform took it), or refused.
    static Desfecho DesfechoFalha(const RespostaPlataforma& resposta, bool respostaLida);
    /// Before the request of a write without a lookup: the call recorded in flight and its
    /// number; nothing (red line, vErro) when an earlier call for the same record was left
    /// without an answer and the user did not choose to send it again.
    std::optional<long long> AbreEnvio(RegistroEnvio registro, long long chave, const QString& recurso,
                                       const QString& envio, int AIdAPI);
    /// After the request of a call not accepted: a refused or unsent one is closed as such;
    /// one without an answer stays in flight and a line tells the user what to check.
    void FechaEnvio(long long chamada, Desfecho desfecho, const RespostaPlataforma& resposta);
    /// After the request of an accepted call: the platform's id stored by `gravacao` (one of
    /// the GravaId statements, with its parameters) and the call closed, in one statement.
    void ConcluiEnvio(long long chamada, const RespostaPlataforma& resposta, const QString& idPlataforma,
                      const char* gravacao, db::Params parametros);
    /// ConcluiEnvio's statement, to go with the call's log row (LogSucesso).
    EscritorLog::Junto Conclusao(long long chamada, const RespostaPlataforma& resposta, const QString& idPlataforma,
                                 const char* gravacao, db::Params parametros);
    /// The operation frame: layout, checks, authentication.
    bool PreparaOperacao(const QString& AIntegracao, int AIdAPI, bool soRavex);

    /// Opens the resource record (it becomes the one last opened).
    const RecursoIntegracao& AbreRecurso(const QString& ARecurso, int AIdAPI);
    /// Call-frame steps 3 and 4: false (fields set, red line) when the resource has no
    /// credentials or no row.
    bool RecursoValido(const RecursoIntegracao& rec, const QString& ARecurso, int AIdAPI);
    /// The resource checks of a call that aborts when they fail.
    const RecursoIntegracao& RecursoOuAborta(const QString& ARecurso, int AIdAPI);

    /// A failed call: status, request, pending text, red line (prefix + answer + closing) and
    /// the answer kept for the log row. The status of a call the platform answered with 2xx
    /// but refused is logged as a failure (999).
    void RegistraFalha(const RespostaPlataforma& resposta, const QString& envio,
                       const QString& pendente, const QString& prefixo, const QString& fecho);
    [[noreturn]] void FalhaEAborta(const RespostaPlataforma& resposta, const QString& envio,
                                   const QString& pendente, const QString& prefixo,
                                   const QString& fecho);
    /// Logs a completed call (kind 0) with the resource of the call; `junto` (what the call
    /// stores: Gravacao, Conclusao) in the same statement.
    void LogSucesso(const QString& ARecurso, const QString& identificacao, const RespostaPlataforma& resposta,
                    const QString& envio, const QString& chave, int AIdAPI,
                    const EscritorLog::Junto* junto = nullptr);

    /// A write of master data or of an order: success = status 200, "success" true and a
    /// "data" id; returns the id.
    struct EnvioRavex {
        QString recurso;
        QString progresso;
        QString pendente;
        QString prefixo;
        QString fecho;
    };
    QString EnviaCadastro(const EnvioRavex& envio, int AIdAPI,
                          const std::function<ChamadaPlataforma(const RecursoIntegracao&)>& chamada);
    /// EnviaCadastro of a record the platform cannot be asked about (an order, an order item):
    /// recorded in flight before the request, its id stored by `gravacao` (:ID, :CHAVE the
    /// record's key) with the call's close; nothing (nothing sent) when an earlier call of the
    /// record has no answer yet.
    struct EnvioConcluido {
        QString id;
        EscritorLog::Junto conclusao;  ///< to go with the success's log row
    };
    std::optional<EnvioConcluido> EnviaCadastroSemConsulta(const EnvioRavex& envio, int AIdAPI, RegistroEnvio registro,
                                                    long long chave, const Json& corpo,
                                                    const std::function<ChamadaPlataforma(const RecursoIntegracao&)>& chamada,
                                                    const char* gravacao);

    void AbreConsulta(db::Dataset& ds, db::Params params);
    void GravaId(const char* sql, const QString& id, const QVariant& chave);
    /// GravaId's statement, to go with the call's log row (LogSucesso).
    static EscritorLog::Junto Gravacao(const char* sql, const QString& id, const QVariant& chave);
    void MarcaPedidoIntegrado();
    bool VerificaPedidoAberto();

    /// The manifest operations' own checks before the platform's: the manifest exists in the
    /// company and, for Envia and Resolve, is not cancelled.
    bool RomaneioValido();
    // ---- Ravex invoiced trip ----
    /// Envia on Ravex: the trip, its deliveries, its invoices and their items, each skipped
    /// when it carries its id already.
    bool EnviaViagemRavex(int AIdAPI);
    /// What the trip needs before anything is sent (vehicle known to Ravex, driver, authorised
    /// invoices); false with the red line.
    bool ValidaViagemRavex();
    /// The items of the current invoice row not on Ravex yet; false when one could not be sent.
    bool EnviaItensDaNota(int AIdAPI);
    /// A refused or failed call of the trip that does not abort: red line and its log row.
    void RecusaViagem(const QString& ARecurso, const ChamadaPlataforma& c, const QString& pendente,
                      const QString& linha, const QString& chave, int AIdAPI);
    /// A platform id that can be stored (digits only); "" otherwise.
    static QString IdNumerico(const QString& id);
    /// The id of the delivery the last delivery lookup found ("" when none).
    QString entregaEncontrada_;

    /// A manifest operation of a layout this build does not carry yet: red line, nothing sent.
    bool LayoutAindaNaoDisponivel(const QString& AIntegracao);
    /// Reopens Q_Romaneio for the window's company and manifest.
    void AbreRomaneio();
    /// The manifest's monitoring status (0 when null).
    int StatusRomaneio();
    void GravaStatusRomaneio(int status);
    /// The route id of the manifest's first order (Pathfind).
    QString RotaRomaneio();
    // ---- Trafegus (operacoes_trafegus.cpp) ----
    db::QueryResult qAjudante_;  ///< Q_BuscaAjudanteRomaneio of the manifest
    db::QueryResult qViagem_;    ///< Q_InserirViagemTrafegus of the manifest
    QString senhaBasica_;        ///< the Trafegus password, masked wherever it could show
    bool EnviaTrafegus(int AIdAPI);
    bool ResolveTrafegus(int AIdAPI);
    bool CancelaTrafegus(int AIdAPI);
    /// The application code and header, the password to mask; false (red line) without a code.
    bool PreparaTrafegus(int AIdAPI);
    /// What Envia needs before any call: vehicle, driver with CPF, outgoing invoices, carrier
    /// with document; false (red lines) when something is missing.
    bool RomaneioProntoTrafegus();
    /// The trip id stored by the insertion; false (red line) when there is none.
    bool ViagemTrafegusConhecida();
    QString CampoRomaneio(const char* campo);
    struct BuscaTrafegus;
    struct InsercaoTrafegus;
    /// A lookup: logged at once (kind CONSULTA, the address as request text); the code found,
    /// or nothing; aborts when the call failed.
    std::optional<QString> Busca(const BuscaTrafegus& b, int AIdAPI);
    /// An insert: the code answered, or nothing (the error shown, logged, vErro as asked);
    /// aborts when no readable answer came.
    std::optional<QString> Insere(const InsercaoTrafegus& e, int AIdAPI);
    /// A refused Trafegus answer: red line, one log row with the status received (999 for 2xx).
    void RecusaTrafegus(const QString& ARecurso, const QString& linha, const ChamadaPlataforma& c,
                        const QString& identificacao, const QString& chave, int AIdAPI);
    /// A call without a readable answer: fields for the handler's log row, red line, abort.
    [[noreturn]] void FalhaTrafegus(const ChamadaPlataforma& c, const QString& envio, const QString& identificacao,
                                    const QString& linha);

    /// A failure of a call the operation does not abort at: status, request, pending text,
    /// red line, and its log row (the failure is never only on screen).
    void FalhaRegistrada(const QString& ARecurso, const RespostaPlataforma& resposta, const QString& envio,
                         const QString& pendente, const QString& linha, int AIdAPI);
};

} // namespace zepra::monitoring
