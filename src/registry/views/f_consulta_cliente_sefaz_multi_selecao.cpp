/*
 * Runs the batch check inside a modal window and shows its results as they arrive.
 * MostraConsultaClienteSefaz opens the window, FormShow queues executaConsulta, and that puts the
 * window in place as the core's interaction channel while the core's own FormShow does the work.
 * The check runs on the window's thread, so the screen moves only when the core calls
 * processEvents. The flag rodando_ guards against what those events may bring, such as a close or
 * a second start. Errors are stored and thrown again once the modal run is over.
 */
#include "f_consulta_cliente_sefaz_multi_selecao.h"

#include "common/forms/views/execucao_modal.h"
#include "common/views/grid_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zepra::registry::views {

using NucleoConsulta = registry::TF_ConsultaClienteSefazMultiSelecao;

// The core is held by reference and the grid is built on the core's view object, so the core must
// outlive the window.
TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(NucleoConsulta& nucleo, QWidget* parent)
    : forms::TF_Single_Form5(parent), nucleo_(nucleo) {
    setObjectName(QStringLiteral("F_ConsultaClienteSefazMultiSelecao"));
    setWindowTitle(NucleoConsulta::Caption);
    // dialog border: fixed size, no minimise or maximise; wide enough for the client's name,
    // CNPJ and the reason of an error row
    setFixedSize(880, 380);
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinMaxButtonsHint));

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(AreaCliente());
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameShape(QFrame::StyledPanel);
    auto* topo = new QVBoxLayout(pnlTop);
    topo->setContentsMargins(8, 6, 8, 6);
    lblConsultandoPedido = new QLabel(nucleo_.lblConsultandoPedido, pnlTop);
    lblConsultandoPedido->setObjectName(QStringLiteral("lblConsultandoPedido"));
    QFont negrito = lblConsultandoPedido->font();
    negrito.setBold(true);
    lblConsultandoPedido->setFont(negrito);
    barraProgressoConsulta = new QProgressBar(pnlTop);
    barraProgressoConsulta->setObjectName(QStringLiteral("barraProgressoConsulta"));
    barraProgressoConsulta->setRange(0, 1);
    barraProgressoConsulta->setValue(0);
    topo->addWidget(lblConsultandoPedido);
    topo->addWidget(barraProgressoConsulta);
    layout->addWidget(pnlTop);

    cxGridConsulta = new zepra::views::GridWidget(nucleo_.cxGridConsultaView, AreaCliente());
    cxGridConsulta->setObjectName(QStringLiteral("cxGridConsulta"));
    cxGridConsulta->setFilterRowVisible(false);
    layout->addWidget(cxGridConsulta, 1);
}

TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    // anterior_ is set only while a check runs. If the window is destroyed at that point, the core
    // must get its old channel back or it would keep a pointer to a dead object.
    if (anterior_) nucleo_.DefineInteracao(anterior_);
}

void TF_ConsultaClienteSefazMultiSelecao::FormShow() {
    forms::TF_Single_Form5::FormShow();
    // Cleared on each showing, so the outcome of an earlier run is not taken for this one.
    concluida_ = false;
    erro_ = nullptr;
    // after the window is on screen, so the user sees the list grow
    QTimer::singleShot(0, this, [this] { executaConsulta(); });
}

void TF_ConsultaClienteSefazMultiSelecao::executaConsulta() {
    // The core's calls to processEvents can deliver another queued start while this one is still
    // on the stack.
    if (rodando_) return;
    rodando_ = true;
    // The old channel has to be read before this window replaces it; in the other order the window
    // would forward messages to itself without end.
    anterior_ = &nucleo_.Interacao();
    nucleo_.DefineInteracao(this);
    try {
        nucleo_.FormShow();
    } catch (...) {
        // never through Qt: the opener rethrows it once the window is closed
        erro_ = std::current_exception();
    }
    // Reached after success and failure alike, since the catch above lets nothing through.
    nucleo_.DefineInteracao(anterior_);
    anterior_ = nullptr;
    rodando_ = false;
    concluida_ = true;
    // Picks up the rows added since the last processEvents.
    atualizaGrade();
    // Works only because rodando_ is already false; closeEvent would otherwise ignore it. After a
    // normal end the window stays open for the user to read the rows.
    if (erro_) close();
}

void TF_ConsultaClienteSefazMultiSelecao::atualizaGrade() {
    // The row count is the sign of news: processEvents may be called often, and a reload without
    // new rows is skipped. A change inside a row already shown does not trigger one.
    if (nucleo_.memPedidos.rowCount() == linhasMostradas_) return;
    linhasMostradas_ = nucleo_.memPedidos.rowCount();
    cxGridConsulta->reload();
}

void TF_ConsultaClienteSefazMultiSelecao::closeEvent(QCloseEvent* e) {
    if (rodando_) {
        e->ignore();
        return;
    }
    // Runs only for a close that is let through, before the base class handles the event.
    nucleo_.FormClose();
    forms::TF_Single_Form5::closeEvent(e);
}

void TF_ConsultaClienteSefazMultiSelecao::reject() {
    // Esc while the check runs would leave it behind a closed window
    if (!rodando_) forms::TF_Single_Form5::reject();
}

// This and the other forwarding methods use anterior_ without a test, so they may be called only
// while executaConsulta has the window installed as the channel.
bool TF_ConsultaClienteSefazMultiSelecao::confirm(const QString& text) { return anterior_->confirm(text); }

bool TF_ConsultaClienteSefazMultiSelecao::ask(MessageKind kind, const QString& text) {
    return anterior_->ask(kind, text);
}

void TF_ConsultaClienteSefazMultiSelecao::message(MessageKind kind, const QString& text) {
    anterior_->message(kind, text);
}

QString TF_ConsultaClienteSefazMultiSelecao::chooseOpenFile(const QString& title, const QString& filter,
                                                            const QString& folder) {
    return anterior_->chooseOpenFile(title, filter, folder);
}

QString TF_ConsultaClienteSefazMultiSelecao::chooseSaveFile(const QString& title, const QString& filter,
                                                            const QString& folder) {
    return anterior_->chooseSaveFile(title, filter, folder);
}

void TF_ConsultaClienteSefazMultiSelecao::setProgress(long long position, long long maximum) {
    // With nothing to count the bar is shown empty at 0 of 1; a range of 0 to 0 would make Qt show
    // a busy animation.
    if (maximum <= 0) {
        barraProgressoConsulta->setRange(0, 1);
        barraProgressoConsulta->setValue(0);
        return;
    }
    barraProgressoConsulta->setRange(0, static_cast<int>(maximum));
    barraProgressoConsulta->setValue(static_cast<int>(position));
}

void TF_ConsultaClienteSefazMultiSelecao::setProgressLabel(const QString& text) {
    lblConsultandoPedido->setText(text);
}

void TF_ConsultaClienteSefazMultiSelecao::logLine(const QString& text, LogColor color) {
    anterior_->logLine(text, color);
}

void TF_ConsultaClienteSefazMultiSelecao::processEvents() {
    // New rows go into the grid first, so the events handled next can paint them.
    atualizaGrade();
    QCoreApplication::processEvents();
}

void MostraConsultaClienteSefaz(NucleoConsulta& nucleo, QWidget* parent) {
    TF_ConsultaClienteSefazMultiSelecao janela(nucleo, parent);
    forms::ExecutaModal(janela);
    // The test is needed because rethrowing a null exception pointer is undefined.
    if (janela.Erro()) std::rethrow_exception(janela.Erro());
}

void RegistraJanelaConsultaSefaz(QWidget* parent) {
    // The pointer turns null if the parent is destroyed before a check is shown; the window then
    // opens without an owner.
    QPointer<QWidget> pai(parent);
    NucleoConsulta::MostraJanelaPadrao = [pai](NucleoConsulta& nucleo) { MostraConsultaClienteSefaz(nucleo, pai.data()); };
}

void RegistraJanelaConsultaSefaz(std::function<QWidget*()> pai) {
    // `pai` is called at each showing, so the owner can differ from one check to the next. A later
    // registration replaces this one.
    NucleoConsulta::MostraJanelaPadrao = [pai = std::move(pai)](NucleoConsulta& nucleo) {
        MostraConsultaClienteSefaz(nucleo, pai ? pai() : nullptr);
    };
}

} // namespace zepra::registry::views
