#pragma once
// The routing window "Integração Roteirização" without its widgets: its lists, the state of
// its controls, and its handlers. The Qt window binds grids to the lists, mirrors the state
// fields, calls the handlers and implements the few hooks (print preview, open a file, show
// the details window); the command line and the tests drive the same object.
#include "roteirizados_detalhes.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/grid.h"
#include "common/interaction.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zepra::routing {

enum class PaginaPrincipal { Pedidos, CargaInicial };                          // pgPrincipal
enum class PaginaPedidos { Pendentes, Inconsistentes, Enviados, Roteirizados };  // pgPedidos
enum class PaginaCargaInicial { Produtos, Veiculos, Clientes };                // pgCargaInicial

/// Layouts of LAYOUT_EXPORTACAO_DADOS.
enum LayoutExportacao : int {
    LayoutRoteirizador = 1,
    LayoutVisilog = 2,
    LayoutPathfind = 3,
    LayoutRavex = 4,
    LayoutRoadnet = 5,
};

/// What the window's controls show. Plain fields: the view reads them after every change
/// notification and writes the user's own edits (company, dates, active pages) back before
/// calling a handler.
struct EstadoJanela {
    QString Caption = QStringLiteral("Integração Roteirização");

    // tool bar
    QString B_GerarCaption = QStringLiteral("&Gerar");
    bool B_ProcessarRetornoVisible = false;

    // pages; a hidden page is never the active one
    PaginaPrincipal pgPrincipal = PaginaPrincipal::Pedidos;
    PaginaPedidos pgPedidos = PaginaPedidos::Pendentes;
    PaginaCargaInicial pgCargaInicial = PaginaCargaInicial::Produtos;
    bool tabPedidoRoteirizadoVisible = false;
    bool tbCargaInicialVisible = false;
    bool tbProdutosVisible = true;
    bool tbVeiculosVisible = true;
    bool tbCargaClientesVisible = true;
    QString btnCargaVeiculosCaption = QStringLiteral("Gerar Carga");

    // company and periods (an invalid date is an empty edit)
    std::optional<int> cmbEmpresa;  ///< key of the company combo
    QDate edtDataInicial, edtDataFinal;
    QDate cxDtInicialCargaDados, cxDtFinalCargaDados;

    // progress panel at the bottom
    bool pnlProgressBarVisible = false;
    long long cxProgressBarPosition = 0;
    long long cxProgressBarMaximum = 0;
    QString cxLblProgressBarCaption = QStringLiteral("...");

    // returns page
    bool btnVisualizarArqEnabled = false;

    friend bool operator==(const EstadoJanela&, const EstadoJanela&) = default;
};

/// What an initial load did (the window shows nothing more; the command line reports it).
struct ResultadoCarga {
    enum class Situacao {
        Gravada,   ///< the file was written completely
        Enviada,   ///< Ravex: every ticked vehicle went through the trip-monitoring window without a red line
        Recusada,  ///< nothing written: declined, nothing ticked, layout without it, lock taken
        Falhou,    ///< the writer failed (its message was shown); `caminho` keeps what it wrote; Ravex: a red line
    };
    Situacao situacao = Situacao::Recusada;
    QString caminho;  ///< the file written (empty when none)
    int registros = 0;  ///< ticked rows (products, vehicles)
};

/// What only a window can do; every hook is optional (unset: nothing happens).
struct GanchosJanela {
    /// Opens the print preview of the inconsistent grid, not modal (A4 landscape, settings in
    /// the grid definition's print()).
    std::function<void(const grid::Grid&)> VisualizaImpressao;
    /// Opens the file with the desktop's default program for its type.
    std::function<void(const QString& caminho)> AbreArquivo;
    /// Shows the details window modally; its data are already open.
    std::function<void(TF_RoteirizadosDetalhes&)> MostraDetalhes;
    /// Puts the focus on the company combo.
    std::function<void()> FocaEmpresa;
};

class TF_IntegracaoPedidosRoteirizacao {
public:
    // ---- user texts ----
    static const QString CaptionPadrao;
    static const QString MsgSemInconsistentes;
    static const QString MsgPerguntaDesfazer;
    static const QString MsgDesfazerRavex;
    static const QString MsgRotaNaoDesfeita;
    static const QString MsgDesfazerConcluido;
    static const QString MsgSemEmpresa;
    static const QString MsgEmpresaSemPermissao;  ///< "%1" = company code
    static const QString MsgPeriodoSemData;
    static const QString MsgPeriodoInvertido;
    static const QString MsgNomeArquivoInvalido;
    static const QString MsgErroMarcacao;

    TF_IntegracaoPedidosRoteirizacao(const db::Connection& conn, UserInteraction& ui);
    ~TF_IntegracaoPedidosRoteirizacao();
    TF_IntegracaoPedidosRoteirizacao(const TF_IntegracaoPedidosRoteirizacao&) = delete;
    TF_IntegracaoPedidosRoteirizacao& operator=(const TF_IntegracaoPedidosRoteirizacao&) = delete;

    // ---- lists (in-memory rows; SELECIONADO edits never reach the database) ----
    db::Dataset Q_Empresa;
    db::Dataset Q_Parametros;
    db::Dataset Q_Pedidos;
    db::Dataset Q_PedidosInconsistente;
    db::Dataset Q_PedidosEnviados;
    db::Dataset qryProdutos;
    db::Dataset qryVeiculos;
    db::Dataset Q_CargaIinicialCliente;
    db::Dataset qryRetorno;

    // ---- grids: what each list shows (columns, formats, colours) and the rows shown ----
    grid::Grid cxGridPendentesDBTV;
    grid::Grid cxGridInsocnsistentesDBTV;
    grid::Grid cxGridEnviadosDBTV;
    grid::Grid cxGridProdutosDBTV;
    grid::Grid cxGridVeiculosDBTV;
    grid::Grid cxGridCargaClientesDBTV;
    grid::Grid cxGridRotaDBTableView1;

    EstadoJanela estado;
    GanchosJanela ganchos;

    /// Folder where a stored return file is written to be opened (the user's temporary
    /// folder by default).
    QString PastaTemporaria;

    // ---- change notification ----
    /// Called after a handler changed the state fields or reopened a list.
    size_t Observa(std::function<void()> observador);
    void DeixaDeObservar(size_t id);

    // ---- window life ----
    /// Creates the details window and makes "Pendentes" the active order page.
    void FormCreate();
    /// Company list and current company, parameters (with the layout's caption and pages),
    /// server dates, first pages, progress panel hidden. Searches nothing.
    void FormShow();

    // ---- search ----
    /// The search of the active page (the client list on "Carga Inicial"; else the order list
    /// of the active order page, then the return list). False when the input was refused
    /// (message shown, nothing searched). Query errors propagate; the lists keep their rows.
    bool B_LocalizarClick();
    /// Reopens the client initial-load list for the company and the load period. False when
    /// the input was refused.
    bool LocalizaClientesCarga();
    /// Binds the return list to the company and period (before it opens).
    void qryRetornoBeforeOpen();

    // ---- remittance ----
    /// "&Gerar": the remittance of the ticked orders of the active page (TGeracaoRemessa in
    /// geracao_remessa.h; defined there, in the zepra_geracao library). The error that ended
    /// the generation is thrown on after the progress panel was hidden, for the error window.
    void B_GerarClick();

    // ---- initial loads ----
    static const QString MsgPerguntaCargaProdutos;
    static const QString MsgPerguntaCargaVeiculos;
    static const QString MsgSemRegistroCarga;
    static const QString MsgSemVeiculoCarga;
    /// Products (families × groups ticked, mode 1) to the layout's product file, after the
    /// question; refused when nothing is ticked. One initial load per company at a time.
    ResultadoCarga btnCargaProdutosClick();
    /// Ticked vehicles to the vehicle file, after the question; under layout 4 each ticked
    /// vehicle goes to Ravex through the trip-monitoring window (EnviaVeiculosRavex of
    /// handoff_ravex.h), and the lines it wrote decide the result (Enviada or Falhou).
    ResultadoCarga btnCargaVeiculosClick();
    /// The client list's clients (of the period last searched) to the layout's client file,
    /// then the list searched again with the page's dates. No question, no ticks.
    ResultadoCarga SpeedButton2Click();
    /// Lists 3 and 4 of CLAUSULA_IN get the families and groups of the ticked rows of the
    /// product list (one statement each); the number of ticked rows (0 when closed or empty).
    int CarregaGruposSelecionados(db::Dataset& query);
    /// List 2 gets the codes of the ticked vehicles; their number.
    int CarregaVeiculosSelecionados();

    // ---- return import ----
    static const QString MsgConfirmaRetorno;
    static const QString MsgRetornoSemEmpresa;
    /// "&Processar Retorno": after the question, by the company's layout, the file chosen by
    /// the user is imported (3 Pathfind, or its monitoring layout; 5 Roadnet) or the period's
    /// routes asked of the Visilog service (2), the import window shown when it lists
    /// inconsistencies, and the return list reopened; layout 4 hands over to the
    /// trip-monitoring window, which fetches the Ravex routes as manifests, and then the
    /// lists are searched again; layout 1 or none ends silently (processa_retorno.cpp).
    void B_ProcessarRetornoClick();

    // ---- company and pages ----
    /// Reopens the parameters for the company of the combo: caption, button captions and
    /// pages follow its layout at once; a company other than the one the lists were searched
    /// for empties the company's lists (the user searches again).
    void cmbEmpresaCloseUp();
    /// Chooses a company in the combo (moves Q_Empresa to it when listed) and closes up.
    void SelecionaEmpresa(std::optional<int> codigoEmpresa);
    /// Caption, button captions, columns and pages of the layout table for the company's
    /// layout.
    void Q_ParametrosAfterOpen();
    void pgPrincipalChange();
    void pgCargaInicialChange();
    void tabPedidosShow();

    // ---- after-open of the order lists: display formats ----
    void Q_PedidosAfterOpen();
    void Q_PedidosEnviadosAfterOpen();
    void Q_PedidosInconsistenteAfterOpen();

    // ---- selection helpers (rows the grid shows only) ----
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void b_SelecionarTodosEnviadosClick();
    void b_DesmarcarTodosEnviadosClick();
    void b_InverterSelecaoEnviadosClick();
    void btnSelecionarTodosProdutosClick();
    void btnDesmarcarTodosProdutosClick();
    void btnInverterSelecaoProdutosClick();
    void btnSelecionarTodosVeiculosClick();
    void btnDesmarcarTodosVeiculosClick();
    void btnInverterSelecaoVeiculosClick();
    /// Sets SELECIONADO (mode 0 untick, 1 tick, 2 invert) of the query record of every row
    /// the view shows; kind 1 finds the record by CODIGO_GRUPO;CODIGO_FAMILIA, kind 2 by
    /// CODIGO. Progress panel while it runs; an error is shown, not thrown.
    void MarcaRegistrosCarga(const grid::Grid& view, int modo, int tipo, db::Dataset& query);

    // ---- export and print ----
    /// Excel export of the pending grid, only when the list has rows.
    void btnExportaExcelClick();
    /// Excel export of the sent grid, only when the list has rows.
    void SpeedButton1Click();
    /// Print preview of the inconsistent grid, or the message when the list is empty.
    void SpeedButton3Click();

    // ---- returns page ----
    /// Shows the details of the focused return (the current row of qryRetorno).
    void btnDetalhesRotaClick();
    /// Undo of the focused return's manifests, with its questions and messages.
    void btnExcluirRotaClick();
    /// Writes the focused return's stored file into the temporary folder under the file-name
    /// part of NOME_ARQUIVO and asks for it to be opened. Returns the path written (empty
    /// when nothing was written).
    QString btnVisualizarArqClick();
    /// Enables "Visualizar Arquivo de Retorno" by the row whose cell is drawn selected.
    void cxGridRotaDBTableView1CustomDrawCell(size_t linha);
    /// Whether a return row holds a stored file (non-empty ARQUIVO).
    bool PossuiArquivo(size_t linha) const;

    // ---- progress panel (also used by the operations of other windows) ----
    void MostraProgresso(long long maximo, const QString& rotulo);
    void AvancaProgresso(long long posicao);
    void OcultaProgresso();

    // ---- reading the parameters ----
    /// LAYOUT_EXPORTACAO_DADOS of the company's parameters; 0 when there is no row or value.
    int Layout() const;
    /// A column of the parameter row; null when there is no row.
    QVariant Parametro(const QString& coluna) const;

    /// The details window (exists after FormCreate).
    TF_RoteirizadosDetalhes* F_RoteirizadosDetalhes() const { return detalhes_.get(); }
    const db::Connection& Conexao() const noexcept { return conn_; }
    UserInteraction& Interacao() const noexcept { return ui_; }

    /// Caption of a layout ("Integração Roteirização" for any other value).
    static QString CaptionDoLayout(int layout);
    /// The file-name part of a stored name (after the last '/' or '\'); empty when nothing
    /// usable is left ("", ".", "..").
    static QString NomeArquivoSeguro(const QString& nome);

private:
    const db::Connection& conn_;
    UserInteraction& ui_;
    std::unique_ptr<TF_RoteirizadosDetalhes> detalhes_;
    std::vector<std::pair<size_t, std::function<void()>>> observadores_;
    size_t proximoObservador_ = 1;
    std::optional<int> empresaDasListas_;  ///< company the order lists were emptied for

    void EsvaziaListasDaEmpresa();

    void Notifica();
    void AbreLista(db::Dataset& lista, grid::Grid& grade);
    bool ValidaEmpresa();
    bool ValidaPeriodo(const QDate& inicial, const QDate& final);
    void AjustaPaginasAtivas();
    void TickPendentes(grid::TickMode modo);
    void TickEnviados(grid::TickMode modo);
};

/// The module's routing window, for the windows that read its lists and progress panel; the
/// opener sets it while the window lives.
inline TF_IntegracaoPedidosRoteirizacao* F_IntegracaoPedidosRoteirizacao = nullptr;

} // namespace zepra::routing
