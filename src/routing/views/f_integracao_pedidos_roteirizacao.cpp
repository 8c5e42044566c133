/*
 * Shows lists of orders, route returns and initial-load data in a Qt window laid over a core
 * object, nucleo_, which holds the state, the datasets and the click handlers. A button click goes
 * through Executa: LeControles copies dates, pages and company into nucleo_.estado, the action
 * runs, and Sincroniza redraws the controls from that state. The core's observer also calls
 * Sincroniza when it reports a change. While sincronizando_ is set, the date and page handlers
 * ignore signals, so a redraw is not mistaken for user input. The controls must exist before the
 * core can report anything, and must go before the core does.
 */
#include "f_integracao_pedidos_roteirizacao.h"

#include "common/forms/excecao.h"
#include "common/views/campo_data.h"
#include "common/views/grid_printer.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "f_roteirizados_detalhes.h"
#include "returns/views/f_importacao_rotas.h"
#include "routing/resumo_lista.h"
#include "foco_grade.h"
#include "romaneios/views/f_historico_pedido.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QHideEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace zepra::routing::views {

using zepra::views::GridWidget;

const QString TF_IntegracaoPedidosRoteirizacao::MsgOperacaoIndisponivel = QStringLiteral(
    "Esta operação ainda não está disponível nesta versão do módulo.");

namespace {

// a disabled button must look disabled: the navy text is for enabled ones only
const QString kEstiloBotao = QStringLiteral(
    "QPushButton { color: #000080; font-weight: bold; padding: 3px 10px; }"
    " QPushButton:disabled { color: #808080; }");
// Style rules match by widget class, so the QPushButton rules above do not reach the tool buttons
// of the returns page; the two strings have to be kept in step by hand.
const QString kEstiloAcaoRota = QStringLiteral(
    "QToolButton { color: #000080; font-weight: bold; } QToolButton:disabled { color: #808080; }");
// an empty date edit shows its minimum date as a blank
const QDate kDataVazia(1900, 1, 1);

// texto may carry an & that marks the Alt key, while dica is plain text for the tooltip, which is
// why callers pass two spellings of the same caption. With an empty dica no tooltip is set.
QPushButton* botao(QWidget* pai, const QString& nome, const QString& texto,
                   const QString& dica = {}) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    if (!dica.isEmpty()) b->setToolTip(dica);
    b->setStyleSheet(kEstiloBotao);
    b->setFocusPolicy(Qt::StrongFocus);  // reachable with Tab, pressed with Space
    // Inside a QDialog a push button is auto-default and Enter can press it. Switching this off
    // keeps Enter in another control from starting an operation.
    b->setAutoDefault(false);
    return b;
}

// The line under an order list.
QLabel* resumo(QWidget* pai, const QString& nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    // Lets the user select the totals with the mouse and copy them.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; padding: 2px 6px; }"));
    return l;
}

QFrame* painel(QWidget* pai, const QString& nome) {
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

// Makes a date edit that can be empty. QDateEdit has no null value, so the minimum date stands for
// "no date", and Qt shows the special value text instead of the digits while the edit is at its
// minimum. Read it with dataDoEdit and write it with mostraData, otherwise 1900 leaks into the
// state as a real date.
QDateEdit* editData(QWidget* pai, const QString& nome) {
    auto* d = new zepra::views::CampoData(pai);
    d->setObjectName(nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setMinimumDate(kDataVazia);
    // One space, not an empty text: Qt treats an empty special value text as none at all and would
    // show 01/01/1900.
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(kDataVazia);
    d->setMinimumWidth(110);
    return d;
}

// Turns the blank back into a null QDate, so an edit standing at 01/01/1900 gives QDate() and any
// later date comes through unchanged. The first day of 1900 therefore cannot be entered as a real
// date.
QDate dataDoEdit(const QDateEdit* edit) {
    const QDate d = edit->date();
    return d == kDataVazia ? QDate() : d;
}

// The inverse of dataDoEdit. QDateEdit ignores an invalid date, so passing a null one straight on
// would leave the previous date on screen. setDate emits dateChanged when the value differs, which
// is why the handlers in LigaEventos check sincronizando_.
void mostraData(QDateEdit* edit, const QDate& d) {
    edit->setDate(d.isValid() ? d : kDataVazia);
}

// Pages are later recognised by the returned pointer, not by their position, so tabs can be
// reordered without touching LeControles or SincronizaUmaVez.
QWidget* pagina(QTabWidget* abas, const QString& nome, const QString& titulo) {
    auto* p = new QWidget(abas);
    p->setObjectName(nome);
    abas->addTab(p, titulo);
    return p;
}

QTabWidget* abas(QWidget* pai, const QString& nome) {
    auto* t = new QTabWidget(pai);
    t->setObjectName(nome);
    t->setDocumentMode(false);
    return t;
}

// Building the layout with w as parent installs it on w at once. Call it a single time per widget,
// since Qt refuses a second layout on a widget that already has one.
QVBoxLayout* coluna(QWidget* w, int margem = 0) {
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(margem, margem, margem, margem);
    l->setSpacing(2);
    return l;
}

QHBoxLayout* linha(QWidget* w) {
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(4, 3, 4, 3);
    l->setSpacing(4);
    return l;
}

// What of a grid definition the widget's columns depend on.
QString assinatura(const grid::GridDefinition& d) {
    // Flattens the definition into one string that can be compared with the one kept from the last
    // redraw. Fields end with U+001F and columns with U+001E, control characters not expected in
    // captions, so neighbouring texts cannot run together. Writing | for U+001F, a visible column
    // PESO captioned Peso, with no format, width 80 and kind 0 gives PESO|Peso|1||80|0. Column
    // order counts too. A new property that affects the drawn columns must be added here or its
    // change goes unnoticed.
    QString s = d.autoWidth() ? QStringLiteral("A|") : QStringLiteral("-|");
    for (const auto& c : d.columns())
        s += c.field + u'\x1f' + c.caption + u'\x1f' + (c.visible ? u'1' : u'0') + u'\x1f' +
             c.displayFormat + u'\x1f' + QString::number(c.width) + u'\x1f' +
             QString::number(static_cast<int>(c.kind)) + u'\x1e';
    return s;
}

// Stops at the first modified row but walks the whole list when there is none. SincronizaGrade
// uses the answer to tell ticks in the present rows from a list that was searched again.
bool algumaLinhaEditada(const db::Dataset& d) {
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (d.isModified(r)) return true;
    return false;
}

// The core counts in 64 bits and QProgressBar in int. Values are pinned to 0..2147483647, so -1
// becomes 0 and 3000000000 becomes 2147483647, where a bare cast could turn negative.
int limitaInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The order of steps matters. MontaTela creates the widgets that the progress panel, the hooks and
// Sincroniza use; the observer is registered before FormCreate so that changes reported there
// already reach the screen; the details window wraps an object asked of the core after FormCreate;
// and events are connected last, so that building the pages does not fire handlers.
TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(const db::Connection& conexao,
                                                                   QWidget* parent)
    : TF_Single_Form5(parent), interacao_(this), nucleo_(conexao, interacao_) {
    setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowTitle(nucleo_.estado.Caption);
    resize(1280, 760);
    setWindowState(Qt::WindowMaximized);

    // the returns list fits its columns to the grid's width
    nucleo_.cxGridRotaDBTableView1.definition().setAutoWidth(true);

    MontaTela();
    // Has to follow MontaTela, which is where these three pointers get their widgets.
    interacao_.setPainelProgresso(pnlProgressBar, cxProgressBar, cxLblProgressBar);

    // AbreUrl and AbreArquivoExterno are replaceable function members, looked up at the moment of
    // each call. Assigning another function later changes how files are opened without touching
    // the hooks below, and an empty AbreArquivoExterno makes the open request do nothing.
    AbreUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    AbreArquivoExterno = [this](const QString& caminho) { AbreComProgramaDoSistema(caminho); };
    // openPreview can return null, in which case there is no dialog to name. The heading is
    // computed at the time of printing, so it shows the company selected then.
    nucleo_.ganchos.VisualizaImpressao = [this](const grid::Grid& grade) {
        if (QPrintPreviewDialog* previa =
                zepra::views::GridPrinter::openPreview(grade, this, CabecalhoImpressao(grade)))
            previa->setObjectName(QStringLiteral("PrintGridInconsistentes"));
    };
    nucleo_.ganchos.AbreArquivo = [this](const QString& caminho) {
        if (AbreArquivoExterno) AbreArquivoExterno(caminho);
    };
    // The argument is not used, because the window was built around the core's own details object.
    // That window is created only after FormCreate, so the core must not call this hook while
    // FormCreate is running.
    nucleo_.ganchos.MostraDetalhes = [this](routing::TF_RoteirizadosDetalhes&) {
        F_RoteirizadosDetalhes->Mostra();
    };
    // isVisible is false while another tab hides the company page. Qt remembers a focus request
    // made on a hidden widget and grants it when the widget appears, so without the test the focus
    // could jump to the combo much later.
    nucleo_.ganchos.FocaEmpresa = [this] {
        if (cmbEmpresa->isEnabled() && cmbEmpresa->isVisible()) cmbEmpresa->setFocus();
    };
    retornos::views::RegistraJanelasImportacao(this);

    // The callback captures this window, so the returned handle must be kept: the destructor needs
    // it to unsubscribe.
    observador_ = nucleo_.Observa([this] { Sincroniza(); });
    // Publishes this window's core through a global pointer. With two windows alive, the one built
    // last holds it.
    routing::F_IntegracaoPedidosRoteirizacao = &nucleo_;

    nucleo_.FormCreate();
    F_RoteirizadosDetalhes = new TF_RoteirizadosDetalhes(*nucleo_.F_RoteirizadosDetalhes(), this);
    LigaEventos();
    Sincroniza();
}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() {
    // Unsubscribing comes first, so that a change reported during the teardown cannot redraw
    // controls that are already deleted.
    nucleo_.DeixaDeObservar(observador_);
    // Clears the global only if it still points at this core; a window created later may have
    // replaced it, and its pointer must survive.
    if (routing::F_IntegracaoPedidosRoteirizacao == &nucleo_)
        routing::F_IntegracaoPedidosRoteirizacao = nullptr;
    // the widgets bound to the core's grids go before the core does
    delete F_RoteirizadosDetalhes;
    // Takes the pages and the grids on them along, as they are its descendants. Left to Qt, child
    // widgets would be deleted by the QWidget base destructor, which runs after the members, and
    // the grids would outlive the core they are bound to. A deleted child leaves its parent's
    // list, so nothing is deleted twice.
    delete pgPrincipal;
    delete pnlProgressBar;
}

// ---- the controls -----------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::MontaTela() {
    // tool bar: B_Sair is already there; dividers between the buttons
    auto largura = [this](const QString& texto) {
        // Measures the caption in bold without its &, which marks the Alt key and is not drawn,
        // then adds 20 pixels and keeps at least 70. A caption 45 pixels wide gives 65 and so gets
        // 70; one of 120 gets 140.
        QFont f = font();
        f.setBold(true);
        QString limpo = texto;
        limpo.remove(u'&');
        return std::max(70, QFontMetrics(f).horizontalAdvance(limpo) + 20);
    };
    ToolBar1->addSeparator();
    B_Localizar = AdicionaBotao(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localizar Pedidos"), largura(QStringLiteral("&Localizar")));
    ToolBar1->addSeparator();
    B_Gerar = AdicionaBotao(QStringLiteral("B_Gerar"), QStringLiteral("&Gerar"),
                            QStringLiteral("Gerar Arquivo Exportação"), largura(QStringLiteral("&Gerar")));
    // The divider is kept so that it can be hidden together with its button; otherwise a divider
    // would stay behind at the end of the bar.
    separadorProcessarRetorno_ = ToolBar1->addSeparator();
    B_ProcessarRetorno = AdicionaBotao(QStringLiteral("B_ProcessarRetorno"),
                                       QStringLiteral("&Processar Retorno"),
                                       QStringLiteral("Processar Arquivo de Retorno"),
                                       largura(QStringLiteral("&Processar Retorno")));
    // A QToolBar governs the visibility of its widgets through their actions, so hiding the button
    // itself would not be reliable. This finds the action that belongs to the button;
    // SincronizaUmaVez shows and hides that action, and skips it if none was found.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == B_ProcessarRetorno) acaoProcessarRetorno_ = a;

    // ---- main pages ----
    pgPrincipal = abas(AreaCliente(), QStringLiteral("pgPrincipal"));
    tabPedidos = pagina(pgPrincipal, QStringLiteral("tabPedidos"), QStringLiteral("Pedidos"));
    tbCargaInicial = pagina(pgPrincipal, QStringLiteral("tbCargaInicial"), QStringLiteral("Carga Inicial"));

    // "Pedidos": company and period on top, the order pages below
    pnlTop = painel(tabPedidos, QStringLiteral("pnlTop"));
    lblEmpresa = new QLabel(QStringLiteral("Empresa"), pnlTop);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    cmbEmpresa = new QComboBox(pnlTop);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbEmpresa->setMinimumWidth(320);
    lblPeriodo = new QLabel(QStringLiteral("Período"), pnlTop);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    edtDataInicial = editData(pnlTop, QStringLiteral("edtDataInicial"));
    edtDataFinal = editData(pnlTop, QStringLiteral("edtDataFinal"));
    {
        auto* l = linha(pnlTop);
        l->setContentsMargins(8, 6, 8, 6);
        l->addWidget(lblEmpresa);
        l->addWidget(cmbEmpresa);
        l->addSpacing(24);
        l->addWidget(lblPeriodo);
        l->addWidget(edtDataInicial);
        l->addWidget(edtDataFinal);
        l->addStretch(1);
    }
    pgPedidos = abas(tabPedidos, QStringLiteral("pgPedidos"));
    {
        auto* l = coluna(tabPedidos, 2);
        l->addWidget(pnlTop);
        // The stretch of 1 gives the order pages the spare height, while the company and period
        // panel keeps its natural size.
        l->addWidget(pgPedidos, 1);
    }

    tabPedidoPendente = pagina(pgPedidos, QStringLiteral("tabPedidoPendente"), QStringLiteral("Pendentes"));
    tabPedidosInconsistente =
        pagina(pgPedidos, QStringLiteral("tabPedidosInconsistente"), QStringLiteral("Inconsistentes"));
    tabPedidoEnviado = pagina(pgPedidos, QStringLiteral("tabPedidoEnviado"), QStringLiteral("Enviados"));
    tabPedidoRoteirizado =
        pagina(pgPedidos, QStringLiteral("tabPedidoRoteirizado"), QStringLiteral("Roteirizados"));

    const QString selecionarTodos = QStringLiteral("Selecionar Todos");
    const QString desmarcarTodos = QStringLiteral("Desmarcar Todos");
    const QString inverterSelecao = QStringLiteral("Inverter Seleção");
    const QString conferenciaExcel = QStringLiteral("Gerar arquivo de Conferência no Excel");
    // the same captions with their Alt keys (T, D, I, C; "&Imprimir" I on its own page)
    const QString selecionarTodosAlt = QStringLiteral("Selecionar &Todos");
    const QString desmarcarTodosAlt = QStringLiteral("&Desmarcar Todos");
    const QString inverterSelecaoAlt = QStringLiteral("&Inverter Seleção");
    const QString conferenciaExcelAlt = QStringLiteral("Gerar arquivo de &Conferência no Excel");

    // "Pendentes"
    cxGridPendentes = new GridWidget(nucleo_.cxGridPendentesDBTV, tabPedidoPendente);
    cxGridPendentes->setObjectName(QStringLiteral("cxGridPendentes"));
    pnlBotoesSelecao = painel(tabPedidoPendente, QStringLiteral("pnlBotoesSelecao"));
    b_SelecionarTodos = botao(pnlBotoesSelecao, QStringLiteral("b_SelecionarTodos"), selecionarTodosAlt, selecionarTodos);
    b_DesmarcarTodos = botao(pnlBotoesSelecao, QStringLiteral("b_DesmarcarTodos"), desmarcarTodosAlt, desmarcarTodos);
    b_InverterSelecao = botao(pnlBotoesSelecao, QStringLiteral("b_InverterSelecao"), inverterSelecaoAlt, inverterSelecao);
    btnExportaExcel = botao(pnlBotoesSelecao, QStringLiteral("btnExportaExcel"), conferenciaExcelAlt, conferenciaExcel);
    const QString historico = QStringLiteral("Histórico");
    const QString historicoAlt = QStringLiteral("&Histórico");
    btnHistoricoPendentes = botao(pnlBotoesSelecao, QStringLiteral("btnHistoricoPendentes"), historicoAlt, historico);
    lblResumoPendentes = resumo(tabPedidoPendente, QStringLiteral("lblResumoPendentes"));
    {
        auto* l = linha(pnlBotoesSelecao);
        l->addWidget(b_SelecionarTodos);
        l->addWidget(b_DesmarcarTodos);
        l->addWidget(b_InverterSelecao);
        l->addWidget(btnHistoricoPendentes);
        l->addStretch(1);
        l->addWidget(btnExportaExcel);
        auto* p = coluna(tabPedidoPendente);
        p->addWidget(cxGridPendentes, 1);
        p->addWidget(lblResumoPendentes);
        p->addWidget(pnlBotoesSelecao);
    }

    // "Inconsistentes"
    pnlBarraInconsistentes = painel(tabPedidosInconsistente, QStringLiteral("pnlBarraInconsistentes"));
    SpeedButton3 = botao(pnlBarraInconsistentes, QStringLiteral("SpeedButton3"), QStringLiteral("&Imprimir"));
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cxGridInconsistentes = new GridWidget(nucleo_.cxGridInsocnsistentesDBTV, tabPedidosInconsistente);
    cxGridInconsistentes->setObjectName(QStringLiteral("cxGridInconsistentes"));
    btnHistoricoInconsistentes =
        botao(pnlBarraInconsistentes, QStringLiteral("btnHistoricoInconsistentes"), historicoAlt, historico);
    lblResumoInconsistentes = resumo(tabPedidosInconsistente, QStringLiteral("lblResumoInconsistentes"));
    {
        auto* l = linha(pnlBarraInconsistentes);
        l->addWidget(SpeedButton3);
        l->addWidget(btnHistoricoInconsistentes);
        l->addStretch(1);
        auto* p = coluna(tabPedidosInconsistente);
        p->addWidget(pnlBarraInconsistentes);
        p->addWidget(cxGridInconsistentes, 1);
        p->addWidget(lblResumoInconsistentes);
    }

    // "Enviados"
    cxGridEnviados = new GridWidget(nucleo_.cxGridEnviadosDBTV, tabPedidoEnviado);
    cxGridEnviados->setObjectName(QStringLiteral("cxGridEnviados"));
    pnlBotoesSelecaoEnviados = painel(tabPedidoEnviado, QStringLiteral("pnlBotoesSelecaoEnviados"));
    b_SelecionarTodosEnviados = botao(pnlBotoesSelecaoEnviados, QStringLiteral("b_SelecionarTodosEnviados"),
                                      selecionarTodosAlt, selecionarTodos);
    b_DesmarcarTodosEnviados = botao(pnlBotoesSelecaoEnviados, QStringLiteral("b_DesmarcarTodosEnviados"),
                                     desmarcarTodosAlt, desmarcarTodos);
    b_InverterSelecaoEnviados = botao(pnlBotoesSelecaoEnviados, QStringLiteral("b_InverterSelecaoEnviados"),
                                      inverterSelecaoAlt, inverterSelecao);
    SpeedButton1 = botao(pnlBotoesSelecaoEnviados, QStringLiteral("SpeedButton1"), conferenciaExcelAlt, conferenciaExcel);
    btnHistoricoEnviados =
        botao(pnlBotoesSelecaoEnviados, QStringLiteral("btnHistoricoEnviados"), historicoAlt, historico);
    lblResumoEnviados = resumo(tabPedidoEnviado, QStringLiteral("lblResumoEnviados"));
    {
        auto* l = linha(pnlBotoesSelecaoEnviados);
        l->addWidget(b_SelecionarTodosEnviados);
        l->addWidget(b_DesmarcarTodosEnviados);
        l->addWidget(b_InverterSelecaoEnviados);
        l->addWidget(btnHistoricoEnviados);
        l->addStretch(1);
        l->addWidget(SpeedButton1);
        auto* p = coluna(tabPedidoEnviado);
        p->addWidget(cxGridEnviados, 1);
        p->addWidget(lblResumoEnviados);
        p->addWidget(pnlBotoesSelecaoEnviados);
    }

    // "Roteirizados": the returns and their actions
    Panel1 = painel(tabPedidoRoteirizado, QStringLiteral("Panel1"));
    auto acaoRota = [this](const QString& nome, const QString& texto, const QString& dica, QStyle::StandardPixmap icone) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(nome);
        b->setText(texto);
        b->setToolTip(dica);
        b->setIcon(style()->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Clicking one of these buttons leaves the keyboard focus in the returns list, so the user
        // stays on the row the action is about.
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(kEstiloAcaoRota);
        return b;
    };
    btnDetalhesRota = acaoRota(QStringLiteral("btnDetalhesRota"), QStringLiteral("Detalhes"),
                               QStringLiteral("Visualizar Detalhes"), QStyle::SP_FileDialogContentsView);
    btnExcluirRota = acaoRota(QStringLiteral("btnExcluirRota"), QStringLiteral("Desfazer"),
                              QStringLiteral("Excluir Rota"), QStyle::SP_DialogDiscardButton);
    btnVisualizarArq = acaoRota(QStringLiteral("btnVisualizarArq"), QStringLiteral("Arquivo"),
                                QStringLiteral("Visualizar Arquivo de Retorno"), QStyle::SP_FileIcon);
    cxGridRota = new GridWidget(nucleo_.cxGridRotaDBTableView1, tabPedidoRoteirizado);
    cxGridRota->setObjectName(QStringLiteral("cxGridRota"));
    {
        auto* l = linha(Panel1);
        l->addWidget(btnDetalhesRota);
        l->addWidget(btnExcluirRota);
        l->addWidget(btnVisualizarArq);
        l->addStretch(1);
        auto* p = coluna(tabPedidoRoteirizado);
        p->addWidget(Panel1);
        p->addWidget(cxGridRota, 1);
    }

    // ---- "Carga Inicial" ----
    pgCargaInicial = abas(tbCargaInicial, QStringLiteral("pgCargaInicial"));
    coluna(tbCargaInicial, 2)->addWidget(pgCargaInicial);
    tbProdutos = pagina(pgCargaInicial, QStringLiteral("tbProdutos"), QStringLiteral("Produtos"));
    tbVeiculos = pagina(pgCargaInicial, QStringLiteral("tbVeiculos"), QStringLiteral("Veículos"));
    tbCargaClientes = pagina(pgCargaInicial, QStringLiteral("tbCargaClientes"), QStringLiteral("Clientes"));

    const QString gerarCarga = QStringLiteral("Gerar Carga");
    // a load page: its button on top, the list, the tick buttons below
    auto paginaCarga = [&](QWidget* pag, const QString& sufixo, QPushButton*& gerar, const QString& nomeGerar,
                           GridWidget*& grade, grid::Grid& definicao, QPushButton*& todos,
                           QPushButton*& nenhum, QPushButton*& inverte) {
        // Fills the caller's member pointers through the reference parameters, so after the call
        // they point at the new widgets. sufixo completes the object names: "Produtos" gives
        // pnlTopoProdutos, cxGridProdutos and btnSelecionarTodosProdutos. Changing a suffix
        // renames all of these objects together, for style sheets or findChild.
        auto* topo = painel(pag, QStringLiteral("pnlTopo") + sufixo);
        gerar = botao(topo, nomeGerar, gerarCarga, gerarCarga);
        auto* lt = linha(topo);
        lt->addWidget(gerar);
        lt->addStretch(1);
        grade = new GridWidget(definicao, pag);
        grade->setObjectName(QStringLiteral("cxGrid") + sufixo);
        auto* rodape = painel(pag, QStringLiteral("pnlBotoesSelecao") + sufixo);
        todos = botao(rodape, QStringLiteral("btnSelecionarTodos") + sufixo, selecionarTodosAlt, selecionarTodos);
        nenhum = botao(rodape, QStringLiteral("btnDesmarcarTodos") + sufixo, desmarcarTodosAlt, desmarcarTodos);
        inverte = botao(rodape, QStringLiteral("btnInverterSelecao") + sufixo, inverterSelecaoAlt, inverterSelecao);
        auto* lr = linha(rodape);
        lr->addWidget(todos);
        lr->addWidget(nenhum);
        lr->addWidget(inverte);
        lr->addStretch(1);
        auto* p = coluna(pag);
        p->addWidget(topo);
        p->addWidget(grade, 1);
        p->addWidget(rodape);
    };
    paginaCarga(tbProdutos, QStringLiteral("Produtos"), btnCargaProdutos, QStringLiteral("btnCargaProdutos"),
                cxGridProdutos, nucleo_.cxGridProdutosDBTV, btnSelecionarTodosProdutos,
                btnDesmarcarTodosProdutos, btnInverterSelecaoProdutos);
    paginaCarga(tbVeiculos, QStringLiteral("Veiculos"), btnCargaVeiculos, QStringLiteral("btnCargaVeiculos"),
                cxGridVeiculos, nucleo_.cxGridVeiculosDBTV, btnSelecionarTodosVeiculos,
                btnDesmarcarTodosVeiculos, btnInverterSelecaoVeiculos);

    {
        // Built by hand instead of with paginaCarga, because this page has a billing period beside
        // its button and no tick buttons under the list.
        auto* topo = painel(tbCargaClientes, QStringLiteral("pnlTopoClientes"));
        SpeedButton2 = botao(topo, QStringLiteral("SpeedButton2"), gerarCarga, gerarCarga);
        lblClientesFaturamento = new QLabel(QStringLiteral("Clientes com Fatramento entre"), topo);
        lblClientesFaturamento->setObjectName(QStringLiteral("lblClientesFaturamento"));
        cxDtInicialCargaDados = editData(topo, QStringLiteral("cxDtInicialCargaDados"));
        lblE = new QLabel(QStringLiteral("e"), topo);
        lblE->setObjectName(QStringLiteral("lblE"));
        cxDtFinalCargaDados = editData(topo, QStringLiteral("cxDtFinalCargaDados"));
        auto* l = linha(topo);
        l->addWidget(SpeedButton2);
        l->addSpacing(16);
        l->addWidget(lblClientesFaturamento);
        l->addWidget(cxDtInicialCargaDados);
        l->addWidget(lblE);
        l->addWidget(cxDtFinalCargaDados);
        l->addStretch(1);
        cxGridCargaClientes = new GridWidget(nucleo_.cxGridCargaClientesDBTV, tbCargaClientes);
        cxGridCargaClientes->setObjectName(QStringLiteral("cxGridCargaClientes"));
        auto* p = coluna(tbCargaClientes);
        p->addWidget(topo);
        p->addWidget(cxGridCargaClientes, 1);
    }

    // ---- progress panel at the bottom ----
    pnlProgressBar = painel(AreaCliente(), QStringLiteral("pnlProgressBar"));
    cxLblProgressBar = new QLabel(QStringLiteral("..."), pnlProgressBar);
    cxLblProgressBar->setObjectName(QStringLiteral("cxLblProgressBar"));
    cxLblProgressBar->setAlignment(Qt::AlignCenter);
    cxLblProgressBar->setStyleSheet(QStringLiteral("QLabel { color: #000080; font-weight: bold; }"));
    cxProgressBar = new QProgressBar(pnlProgressBar);
    cxProgressBar->setObjectName(QStringLiteral("cxProgressBar"));
    cxProgressBar->setTextVisible(false);
    {
        auto* l = coluna(pnlProgressBar, 4);
        l->addWidget(cxLblProgressBar);
        l->addWidget(cxProgressBar);
    }
    // Hidden from the start; from then on pnlProgressBarVisible in the state decides. The panel
    // belongs to the client area and not to a page, so it stays in view whichever tab is in front.
    pnlProgressBar->hide();

    auto* principal = coluna(AreaCliente(), 2);
    principal->addWidget(pgPrincipal, 1);
    principal->addWidget(pnlProgressBar);
}

// Runs a user action between reading the controls and redrawing them. There are two separate
// guards so that a failure handled by the first does not skip the redraw, and the window then
// shows the state as the failed action left it. If LeControles throws, corpo does not run. An
// action connected without Executa would work on the dates and pages of an earlier read.
template <class F>
void TF_IntegracaoPedidosRoteirizacao::Executa(F&& corpo) {
    forms::Protegido(this, [&] {
        LeControles();
        corpo();
    });
    forms::Protegido(this, [this] { Sincroniza(); });
}

// Three cases end up as order 0 and bring the message: no focused row (a negative index), a widget
// without a grid, and a SEQUENCIAL_PEDIDO that is null or not a number, which toLongLong turns
// into 0. The company comes from the state and is passed as 0 when none is chosen, so call this
// through Executa, which refreshes the state first.
void TF_IntegracaoPedidosRoteirizacao::MostraHistorico(const GridWidget& grade) {
    const long linha = grade.currentDatasetRow();
    const grid::Grid* g = grade.grid();
    const long long pedido =
        linha < 0 || !g ? 0
                        : g->dataset().value(static_cast<size_t>(linha), QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    if (pedido <= 0) {
        interacao_.message(MessageKind::Information, QStringLiteral("Escolha um pedido para ver o seu histórico."));
        return;
    }
    romaneios::views::MostraHistoricoPedido(nucleo_.Conexao(), nucleo_.estado.cmbEmpresa.value_or(0), pedido,
                                            interacao_, this);
}

void TF_IntegracaoPedidosRoteirizacao::OperacaoIndisponivel() {
    interacao_.message(MessageKind::Information, MsgOperacaoIndisponivel);
}

void TF_IntegracaoPedidosRoteirizacao::LigaEventos() {
    // Routes a button through Executa. acao is copied into the connection because the lambdas
    // passed in are temporaries; what they capture by reference, such as n, refers to the core
    // member and not to a local that ends with this method.
    auto clique = [this](QAbstractButton* b, auto acao) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] { Executa(acao); });
    };
    // operations that come with later parts of the module: the core's handler when it has
    // one, otherwise the user is told
    auto& n = nucleo_;
    clique(B_Localizar, [&n] { n.B_LocalizarClick(); });
    clique(B_Gerar, [this] {
        // The parameter is auto on purpose. A requires test yields false for an absent member only
        // when it depends on a template parameter; written directly on nucleo_, it would be a
        // compile error. The branch not chosen is discarded, so giving the core a handler with
        // this name and no arguments is enough to connect the button. The same pattern serves the
        // load buttons below.
        auto chama = [this](auto& nucleo) {
            if constexpr (requires { nucleo.B_GerarClick(); }) nucleo.B_GerarClick();
            else OperacaoIndisponivel();
        };
        chama(nucleo_);
    });
    clique(B_ProcessarRetorno, [this] {
        auto chama = [this](auto& nucleo) {
            if constexpr (requires { nucleo.B_ProcessarRetornoClick(); }) nucleo.B_ProcessarRetornoClick();
            else OperacaoIndisponivel();
        };
        chama(nucleo_);
    });
    clique(btnCargaProdutos, [this] {
        auto chama = [this](auto& nucleo) {
            // the question carries the window's caption
            qtui::TituloMensagens titulo(interacao_, windowTitle());
            if constexpr (requires { nucleo.btnCargaProdutosClick(); }) nucleo.btnCargaProdutosClick();
            else OperacaoIndisponivel();
        };
        chama(nucleo_);
    });
    clique(btnCargaVeiculos, [this] {
        auto chama = [this](auto& nucleo) {
            // the question carries the window's caption
            qtui::TituloMensagens titulo(interacao_, windowTitle());
            if constexpr (requires { nucleo.btnCargaVeiculosClick(); }) nucleo.btnCargaVeiculosClick();
            else OperacaoIndisponivel();
        };
        chama(nucleo_);
    });
    clique(SpeedButton2, [this] {
        auto chama = [this](auto& nucleo) {
            if constexpr (requires { nucleo.SpeedButton2Click(); }) nucleo.SpeedButton2Click();
            else OperacaoIndisponivel();
        };
        chama(nucleo_);
    });

    clique(b_SelecionarTodos, [&n] { n.b_SelecionarTodosClick(); });
    clique(b_DesmarcarTodos, [&n] { n.b_DesmarcarTodosClick(); });
    clique(b_InverterSelecao, [&n] { n.b_InverterSelecaoClick(); });
    clique(btnExportaExcel, [&n] { n.btnExportaExcelClick(); });
    clique(SpeedButton3, [&n] { n.SpeedButton3Click(); });
    clique(b_SelecionarTodosEnviados, [&n] { n.b_SelecionarTodosEnviadosClick(); });
    clique(b_DesmarcarTodosEnviados, [&n] { n.b_DesmarcarTodosEnviadosClick(); });
    clique(b_InverterSelecaoEnviados, [&n] { n.b_InverterSelecaoEnviadosClick(); });
    clique(SpeedButton1, [&n] { n.SpeedButton1Click(); });
    clique(btnHistoricoPendentes, [this] { MostraHistorico(*cxGridPendentes); });
    clique(btnHistoricoInconsistentes, [this] { MostraHistorico(*cxGridInconsistentes); });
    clique(btnHistoricoEnviados, [this] { MostraHistorico(*cxGridEnviados); });
    clique(btnSelecionarTodosProdutos, [&n] { n.btnSelecionarTodosProdutosClick(); });
    clique(btnDesmarcarTodosProdutos, [&n] { n.btnDesmarcarTodosProdutosClick(); });
    clique(btnInverterSelecaoProdutos, [&n] { n.btnInverterSelecaoProdutosClick(); });
    clique(btnSelecionarTodosVeiculos, [&n] { n.btnSelecionarTodosVeiculosClick(); });
    clique(btnDesmarcarTodosVeiculos, [&n] { n.btnDesmarcarTodosVeiculosClick(); });
    clique(btnInverterSelecaoVeiculos, [&n] { n.btnInverterSelecaoVeiculosClick(); });

    clique(btnDetalhesRota, [&n] { n.btnDetalhesRotaClick(); });
    clique(btnExcluirRota, [this] {
        // the undo's questions and messages carry the window's caption
        qtui::TituloMensagens titulo(interacao_, windowTitle());
        nucleo_.btnExcluirRotaClick();
    });
    clique(btnVisualizarArq, [&n] { n.btnVisualizarArqClick(); });

    // the lines under the order lists follow every tick, filter and search
    for (GridWidget* g : {cxGridPendentes, cxGridInconsistentes, cxGridEnviados}) {
        // These signals bypass Executa: only the three labels are recomputed, so ticking a row
        // neither reads the controls back nor refreshes the other grids.
        connect(g, &GridWidget::tickToggled, this, [this] { AtualizaResumos(); });
        connect(g, &GridWidget::viewChanged, this, [this] { AtualizaResumos(); });
    }

    // a return row drawn selected decides whether its file can be opened
    connect(cxGridRota, &GridWidget::currentRowChanged, this, [this](long linha) {
        // A negative row means that no row is current; cast to size_t it would become a huge
        // index. The call does not go through Executa, so moving along the rows does not read the
        // controls back.
        forms::Protegido(this, [&] {
            if (linha >= 0) nucleo_.cxGridRotaDBTableView1CustomDrawCell(static_cast<size_t>(linha));
        });
    });
    connect(cxGridRota->table(), &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { forms::Protegido(this, [&] { MostraInconsistencias(i); }); });

    // the company: choosing one in the list is its close-up
    connect(cmbEmpresa, &QComboBox::activated, this, [this](int indice) {
        // activated answers only the user's choice, and also fires when the same company is picked
        // again, so picking it again runs SelecionaEmpresa once more.
        if (sincronizando_ || indice < 0) return;
        // The code is taken out of the list before Executa starts. LeControles may set off a
        // redraw that refills the combo, after which indice could point at another company.
        const int codigo = cmbEmpresa->itemData(indice).toInt();
        Executa([this, codigo] { nucleo_.SelecionaEmpresa(codigo); });
    });

    // dates: the state follows each edit at once
    auto data = [this](QDateEdit* edit, QDate routing::EstadoJanela::*campo) {
        // campo is a pointer to member that says which date of the state this edit feeds. The date
        // is stored straight away and without a redraw, so typing is not disturbed; a blank edit
        // stores a null date. During a redraw the signal is ignored, since the value has just come
        // from the state.
        connect(edit, &QDateEdit::dateChanged, this, [this, edit, campo] {
            if (!sincronizando_) nucleo_.estado.*campo = dataDoEdit(edit);
        });
    };
    data(edtDataInicial, &routing::EstadoJanela::edtDataInicial);
    data(edtDataFinal, &routing::EstadoJanela::edtDataFinal);
    data(cxDtInicialCargaDados, &routing::EstadoJanela::cxDtInicialCargaDados);
    data(cxDtFinalCargaDados, &routing::EstadoJanela::cxDtFinalCargaDados);

    // page changes
    connect(pgPrincipal, &QTabWidget::currentChanged, this, [this] {
        if (sincronizando_) return;
        Executa([this] {
            // Executa has already stored the new page through LeControles. The page is tested
            // after pgPrincipalChange and not before, so if that handler moves the state to
            // another page, tabPedidosShow is not run for a page that is no longer in front.
            nucleo_.pgPrincipalChange();
            if (nucleo_.estado.pgPrincipal == PaginaPrincipal::Pedidos) nucleo_.tabPedidosShow();
        });
    });
    connect(pgPedidos, &QTabWidget::currentChanged, this, [this] {
        // The empty action is deliberate: what counts is that LeControles records the new page in
        // the state. Without it the next Sincroniza would put the user back on the page the state
        // still holds.
        if (!sincronizando_) Executa([] {});
    });
    connect(pgCargaInicial, &QTabWidget::currentChanged, this, [this] {
        if (!sincronizando_) Executa([this] { nucleo_.pgCargaInicialChange(); });
    });
}

// ---- window life ------------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::showEvent(QShowEvent* e) {
    // coming back from the task bar is no new showing of the window
    if (e->spontaneous()) {
        // Calls the ancestor's handler directly and so leaves out what TF_Single_Form5 does on a
        // showing. Restoring a minimised window arrives here as a spontaneous event; a show() from
        // the program does not.
        TF_Global_Form5::showEvent(e);
        return;
    }
    TF_Single_Form5::showEvent(e);
}

// The core prepares its state first, the saved preferences go on top of it, and the closing
// Sincroniza draws the result of both. Restoring earlier would let the core's FormShow overwrite
// preferences.
void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    TF_Single_Form5::FormShow();
    nucleo_.FormShow();
    RestauraPreferencias();
    Sincroniza();
}

// Saves only when the program hides or closes the window; minimising is spontaneous and saves
// nothing. The guard keeps a failure to save from leaving a Qt event handler as an exception and
// from stopping the base class's own hide handling.
void TF_IntegracaoPedidosRoteirizacao::hideEvent(QHideEvent* e) {
    if (!e->spontaneous()) forms::Protegido(this, [this] { GravaPreferencias(); });
    TF_Single_Form5::hideEvent(e);
}

// ---- state <-> controls ---------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::LeControles() {
    // e refers to the live state, so each assignment takes effect at once and is already in place
    // when SelecionaEmpresa runs at the end.
    routing::EstadoJanela& e = nucleo_.estado;
    e.edtDataInicial = dataDoEdit(edtDataInicial);
    e.edtDataFinal = dataDoEdit(edtDataFinal);
    e.cxDtInicialCargaDados = dataDoEdit(cxDtInicialCargaDados);
    e.cxDtFinalCargaDados = dataDoEdit(cxDtFinalCargaDados);

    // The current page is compared by pointer. If it matches none of the known pages, as when a
    // tab widget has no current page, the state keeps its former value.
    QWidget* principal = pgPrincipal->currentWidget();
    if (principal == tabPedidos) e.pgPrincipal = PaginaPrincipal::Pedidos;
    else if (principal == tbCargaInicial) e.pgPrincipal = PaginaPrincipal::CargaInicial;

    QWidget* pedidos = pgPedidos->currentWidget();
    if (pedidos == tabPedidoPendente) e.pgPedidos = PaginaPedidos::Pendentes;
    else if (pedidos == tabPedidosInconsistente) e.pgPedidos = PaginaPedidos::Inconsistentes;
    else if (pedidos == tabPedidoEnviado) e.pgPedidos = PaginaPedidos::Enviados;
    else if (pedidos == tabPedidoRoteirizado) e.pgPedidos = PaginaPedidos::Roteirizados;

    QWidget* carga = pgCargaInicial->currentWidget();
    if (carga == tbProdutos) e.pgCargaInicial = PaginaCargaInicial::Produtos;
    else if (carga == tbVeiculos) e.pgCargaInicial = PaginaCargaInicial::Veiculos;
    else if (carga == tbCargaClientes) e.pgCargaInicial = PaginaCargaInicial::Clientes;

    // a company shown in the combo is the chosen one, with its parameters (last: choosing it
    // reports a change, which redraws the controls from the state just read)
    if (const int i = cmbEmpresa->currentIndex(); i >= 0) {
        // The state's company is optional, and an empty optional differs from any code, so a
        // company shown while none is recorded gets selected too. When the codes already agree
        // nothing is called, which spares reloading the company's parameters on each click. With
        // nothing shown in the combo the state's company is left alone.
        const int codigo = cmbEmpresa->itemData(i).toInt();
        if (e.cmbEmpresa != codigo) nucleo_.SelecionaEmpresa(codigo);
    }
}

// The outer call does the work; a nested one, from the observer for instance, only leaves a note
// in sincronizarDeNovo_ and returns. The note is cleared before each pass, so a change reported
// during a pass brings exactly one more, and three reports in the same pass still bring one. The
// loop ends only after a quiet pass, so nothing called from SincronizaUmaVez may report a change
// every time it runs.
void TF_IntegracaoPedidosRoteirizacao::Sincroniza() {
    // a change reported while the controls are being updated is applied right after
    if (sincronizando_) {
        sincronizarDeNovo_ = true;
        return;
    }
    sincronizando_ = true;
    try {
        do {
            sincronizarDeNovo_ = false;
            SincronizaUmaVez();
        } while (sincronizarDeNovo_);
    } catch (...) {
        // Left set after an exception, the flag would make later calls return at once, and the
        // window would neither redraw nor react to its date and page controls again.
        sincronizando_ = false;
        throw;
    }
    sincronizando_ = false;
}

// Copies state to controls, never the other way round. Call it through Sincroniza only: the
// signals that these setters emit are ignored just because sincronizando_ is set.
void TF_IntegracaoPedidosRoteirizacao::SincronizaUmaVez() {
    const routing::EstadoJanela& e = nucleo_.estado;

    setWindowTitle(e.Caption);
    B_Gerar->setText(e.B_GerarCaption);
    btnCargaVeiculos->setText(e.btnCargaVeiculosCaption);
    if (acaoProcessarRetorno_) acaoProcessarRetorno_->setVisible(e.B_ProcessarRetornoVisible);
    if (separadorProcessarRetorno_) separadorProcessarRetorno_->setVisible(e.B_ProcessarRetornoVisible);

    // Tabs are shown or hidden before the current pages are set below. Hiding the tab in front
    // makes QTabWidget move to another by itself, and the later setCurrentWidget puts the state's
    // page back in charge.
    pgPedidos->setTabVisible(pgPedidos->indexOf(tabPedidoRoteirizado), e.tabPedidoRoteirizadoVisible);
    pgPrincipal->setTabVisible(pgPrincipal->indexOf(tbCargaInicial), e.tbCargaInicialVisible);
    pgCargaInicial->setTabVisible(pgCargaInicial->indexOf(tbProdutos), e.tbProdutosVisible);
    pgCargaInicial->setTabVisible(pgCargaInicial->indexOf(tbVeiculos), e.tbVeiculosVisible);
    pgCargaInicial->setTabVisible(pgCargaInicial->indexOf(tbCargaClientes), e.tbCargaClientesVisible);

    pgPrincipal->setCurrentWidget(e.pgPrincipal == PaginaPrincipal::CargaInicial ? tbCargaInicial : tabPedidos);
    switch (e.pgPedidos) {
    case PaginaPedidos::Pendentes: pgPedidos->setCurrentWidget(tabPedidoPendente); break;
    case PaginaPedidos::Inconsistentes: pgPedidos->setCurrentWidget(tabPedidosInconsistente); break;
    case PaginaPedidos::Enviados: pgPedidos->setCurrentWidget(tabPedidoEnviado); break;
    case PaginaPedidos::Roteirizados: pgPedidos->setCurrentWidget(tabPedidoRoteirizado); break;
    }
    switch (e.pgCargaInicial) {
    case PaginaCargaInicial::Produtos: pgCargaInicial->setCurrentWidget(tbProdutos); break;
    case PaginaCargaInicial::Veiculos: pgCargaInicial->setCurrentWidget(tbVeiculos); break;
    case PaginaCargaInicial::Clientes: pgCargaInicial->setCurrentWidget(tbCargaClientes); break;
    }

    // the company list and the chosen company
    const db::Dataset& empresas = nucleo_.Q_Empresa;
    // Refills the list only when the dataset's version has moved, so ordinary redraws leave the
    // combo's items alone. If either column is absent the list stays empty, and the version is
    // still recorded, so filling is tried again only after the next change.
    if (empresas.version() != versaoEmpresas_) {
        versaoEmpresas_ = empresas.version();
        cmbEmpresa->clear();
        const int codigo = empresas.columnIndex(QStringLiteral("CODIGO_EMPRESA"));
        const int razao = empresas.columnIndex(QStringLiteral("RAZAO_SOCIAL"));
        if (codigo >= 0 && razao >= 0)
            for (size_t r = 0; r < empresas.rowCount(); ++r)
                cmbEmpresa->addItem(empresas.value(r, razao).toString(), empresas.value(r, codigo));
    }
    // Needed on each refill: a combo selects its first item when items are added to an empty list,
    // and LeControles would then take that company for the user's choice. No company in the state,
    // or a code that is not in the list, gives -1 and a blank combo.
    cmbEmpresa->setCurrentIndex(e.cmbEmpresa ? cmbEmpresa->findData(*e.cmbEmpresa) : -1);

    mostraData(edtDataInicial, e.edtDataInicial);
    mostraData(edtDataFinal, e.edtDataFinal);
    mostraData(cxDtInicialCargaDados, e.cxDtInicialCargaDados);
    mostraData(cxDtFinalCargaDados, e.cxDtFinalCargaDados);

    pnlProgressBar->setVisible(e.pnlProgressBarVisible);
    // QProgressBar ignores a value outside its range and would stay at the old one, so the range
    // is set first and the position is capped: 120 of 100 is shown as 100. A maximum of 0 makes
    // the range 0 to 0, which Qt draws as a busy indicator.
    const int maximo = limitaInt(e.cxProgressBarMaximum);
    cxProgressBar->setRange(0, maximo);
    cxProgressBar->setValue(std::min(limitaInt(e.cxProgressBarPosition), maximo));
    cxLblProgressBar->setText(e.cxLblProgressBarCaption);

    btnVisualizarArq->setEnabled(e.btnVisualizarArqEnabled);

    // The totals come after the grids because they are computed from the lists that
    // SincronizaGrade may just have sorted or reloaded.
    for (GridWidget* g : Grades()) SincronizaGrade(*g);
    AtualizaResumos();
}

// The period is taken from the parameters of the grid's own query and not from the date edits,
// which the user may have changed since the search, so the heading matches the printed rows.
// Without both parameters the period line is left out. The company is the one shown in the combo.
zepra::views::GridPrinter::Heading TF_IntegracaoPedidosRoteirizacao::CabecalhoImpressao(
    const grid::Grid& grade) const {
    zepra::views::GridPrinter::Heading cabecalho;
    cabecalho.title = QStringLiteral("Pedidos Inconsistentes");
    cabecalho.lines << QStringLiteral("Empresa: %1").arg(cmbEmpresa->currentText().trimmed());
    const db::Params& p = grade.dataset().params();
    if (p.contains("DATA_INICIAL") && p.contains("DATA_FINAL"))
        cabecalho.lines << QStringLiteral("Período: %1 a %2")
                               .arg(p.get("DATA_INICIAL").toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                    p.get("DATA_FINAL").toDate().toString(QStringLiteral("dd/MM/yyyy")));
    return cabecalho;
}

// The free function of the same name is called with its routing:: qualifier, because inside the
// class the bare name finds this method. The grid's own format settings are passed on, so the
// totals follow the same number format as the list. A widget without a grid gives an empty line.
QString TF_IntegracaoPedidosRoteirizacao::TextoResumo(const GridWidget& grade) const {
    if (!grade.grid()) return {};
    return routing::TextoResumo(routing::ResumeLista(*grade.grid()), grade.grid()->formatSettings());
}

void TF_IntegracaoPedidosRoteirizacao::AtualizaResumos() {
    lblResumoPendentes->setText(TextoResumo(*cxGridPendentes));
    lblResumoInconsistentes->setText(TextoResumo(*cxGridInconsistentes));
    lblResumoEnviados->setText(TextoResumo(*cxGridEnviados));
}

// Success means that AbreUrl exists and returned true; otherwise the user is told where the file
// is. fromLocalFile is needed because characters such as # or % in a path would be misread if the
// text were parsed as a URL.
void TF_IntegracaoPedidosRoteirizacao::AbreComProgramaDoSistema(const QString& caminho) {
    if (AbreUrl && AbreUrl(QUrl::fromLocalFile(caminho))) return;
    interacao_.message(MessageKind::Error,
                       QStringLiteral("Não foi possível abrir o arquivo \"%1\": nenhum programa do sistema "
                                      "o abriu. O arquivo continua nessa pasta para ser aberto à mão.")
                           .arg(QDir::toNativeSeparators(caminho)));
}

// The grids that each redraw refreshes. A grid added to the window must be listed here as well, or
// changes in its dataset will not appear on screen.
std::vector<GridWidget*> TF_IntegracaoPedidosRoteirizacao::Grades() const {
    return {cxGridPendentes, cxGridInconsistentes, cxGridEnviados, cxGridRota,
            cxGridProdutos, cxGridVeiculos, cxGridCargaClientes};
}

void TF_IntegracaoPedidosRoteirizacao::SincronizaGrade(GridWidget& grade) {
    if (!grade.grid()) return;
    grid::Grid& g = *grade.grid();
    const db::Dataset& d = g.dataset();
    if (auto ordem = ordensPendentes_.find(&grade);
        ordem != ordensPendentes_.end() && d.isOpen() && d.columnIndex(ordem->second.first) >= 0) {
        // A sort order waiting for this grid is applied once, as soon as the dataset is open and
        // has the column, and is then dropped so that it cannot override a later choice of the
        // user. This happens before the comparison below, so whatever the sort changes is drawn in
        // the same pass.
        g.sortBy(ordem->second.first, ordem->second.second);
        ordensPendentes_.erase(ordem);
    }
    // Looking up a grid for the first time creates an empty mark, which the comparison below then
    // treats like any other earlier state.
    MarcaGrade& marca = marcas_[&grade];
    const QString definicao = assinatura(g.definition());
    // Compares with what was last drawn. With the mark at version 7 and the dataset at 8 under the
    // same columns, only mudouDado is set, and edited rows lead to the light rowsChanged. Opening
    // or closing the dataset, or changing a column's width, sets mudouForma and forces a full
    // reload even if rows are edited.
    const bool mudouForma = d.isOpen() != marca.aberta || definicao != marca.definicao;
    const bool mudouDado = d.version() != marca.versao;
    // The new mark is stored before the widget is refreshed, so a further pass of Sincroniza finds
    // nothing new and does not reload the grid again.
    marca = {d.isOpen(), d.version(), definicao};
    if (mudouForma || mudouDado) {
        // edited rows mean ticks in the same rows; none means the list was searched again
        if (!mudouForma && algumaLinhaEditada(d)) grade.rowsChanged();
        else grade.reload();
    }
    // the focus follows the list's current record, as a data-bound grid's does
    if (grade.currentDatasetRow() != d.currentRow()) FocaLinhaAtual(grade);
}

// ---- the returns list's problems, in a pop-up ---------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::MostraInconsistencias(const QModelIndex& indice) {
    // Called for a double click on any cell of the returns list, so it first filters out the other
    // columns; the field name is compared without regard to case.
    zepra::views::GridTableModel* modelo = cxGridRota->model();
    if (!modelo || !indice.isValid()) return;
    if (modelo->columnAt(indice.column()).field.compare(QStringLiteral("INCONSISTENCIAS"),
                                                        Qt::CaseInsensitive) != 0)
        return;
    // The clicked row is a position in the view, which sorting or filtering can make differ from
    // the dataset's. The text is then read from qryRetorno, so this relies on qryRetorno being the
    // dataset behind cxGridRota.
    const size_t linha = modelo->datasetRow(indice.row());
    const QString texto = nucleo_.qryRetorno.value(linha, QStringLiteral("INCONSISTENCIAS")).toString();

    // A Qt::Popup window closes by itself when the user clicks outside it, and WA_DeleteOnClose
    // then frees it together with the memo. No pointer is kept, and none should be used after it
    // closes.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("popupInconsistencias"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* memo = new QPlainTextEdit(texto, popup);
    memo->setObjectName(QStringLiteral("memoInconsistencias"));
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    coluna(popup)->addWidget(memo);
    const QRect celula = cxGridRota->table()->visualRect(indice);
    QWidget* area = cxGridRota->table()->viewport();
    // A popup is a top-level window placed in screen coordinates, while visualRect answers in
    // those of the table's viewport, so the corner has to be mapped.
    const QPoint abaixo = area->mapToGlobal(celula.bottomLeft());
    const QRect tela = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // the column sits at the right of the grid: keep the whole text on the screen
    const QSize tamanho(std::min(800, tela.width()), std::min(240, tela.height()));
    // Opens below the cell, or above it when there is no room. QRect::bottom() is top plus height
    // minus 1, hence the + 1. On a screen area 1040 high starting at 0, a cell from 880 to about
    // 900 would need 900 + 240 = 1140, so the popup moves up to 880 - 240 = 640.
    int y = abaixo.y();
    if (y + tamanho.height() > tela.bottom() + 1) y = area->mapToGlobal(celula.topLeft()).y() - tamanho.height();
    // Clamping keeps the popup on the screen even if it fits neither below nor above. On an area
    // 1920 wide starting at 0, a cell at x 1500 gives 1920 - 800 = 1120. The size was cut to the
    // screen first, so the upper limit is never below the lower one, which std::clamp requires.
    popup->setGeometry(QRect(QPoint(std::clamp(abaixo.x(), tela.left(), tela.right() + 1 - tamanho.width()),
                                    std::clamp(y, tela.top(), tela.bottom() + 1 - tamanho.height())),
                             tamanho));
    popup->show();
}

} // namespace zepra::routing::views
