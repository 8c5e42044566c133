/*
 * Builds the window over the core object nucleo_ and lets its buttons run the core's handlers.
 * Each button ends in Executa, which makes the window the core's UserInteraction channel, runs the
 * handler, puts the earlier channel back and calls Sincroniza to refresh labels and panels. During
 * a run, log lines go to memoRetorno, while questions, messages and file choices pass to the
 * earlier channel held in anterior_. The flag rodando_ ties these paths together: while it is set,
 * a second run and closing are refused. ExecutaComoJanela runs one given action in a temporary
 * window and then leaves that window open modally.
 */
#include "f_integracao_monitoramento_viagens.h"

#include "common/forms/views/execucao_modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zepra::monitoring::views {

using NucleoMonitor = monitoring::TF_IntegracaoMonitoramentoViagens;

namespace {

QLabel* Rotulo(const QString& texto, QWidget* pai, bool negrito = true) {
    auto* l = new QLabel(texto, pai);
    QFont f = l->font();
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

// The label starts empty and gets its text in Sincroniza; the object name lets findChild reach it.
QLabel* Valor(const QString& nome, QWidget* pai) {
    auto* l = Rotulo(QString(), pai);
    l->setObjectName(nome);
    l->setStyleSheet(QStringLiteral("color: navy;"));
    return l;
}

QPushButton* Botao(const QString& nome, const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

} // namespace

TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(NucleoMonitor& nucleo, QWidget* parent)
    : forms::TF_Single_Form5(parent), nucleo_(nucleo) {
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    setWindowTitle(NucleoMonitor::Caption);
    resize(809, 468 + 40);
    // A child widget does not paint its own background unless autoFillBackground is on, so without
    // this line the white Window colour set below would not show.
    AreaCliente()->setAutoFillBackground(true);
    QPalette branco = AreaCliente()->palette();
    branco.setColor(QPalette::Window, Qt::white);
    AreaCliente()->setPalette(branco);

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(6, 6, 6, 6);

    pnlRomaneio = new QFrame(AreaCliente());
    pnlRomaneio->setObjectName(QStringLiteral("pnlRomaneio"));
    auto* cabecalho = new QGridLayout(pnlRomaneio);
    cabecalho->addWidget(Rotulo(QStringLiteral("Romaneio:"), pnlRomaneio), 0, 0);
    cabecalho->addWidget(lblRomaneio = Valor(QStringLiteral("lblRomaneio"), pnlRomaneio), 0, 1);
    cabecalho->addWidget(Rotulo(QStringLiteral("Transportador:"), pnlRomaneio), 1, 0);
    cabecalho->addWidget(lblTransportador = Valor(QStringLiteral("lblTransportador"), pnlRomaneio), 1, 1);
    cabecalho->addWidget(Rotulo(QStringLiteral("Placa:"), pnlRomaneio), 2, 0);
    cabecalho->addWidget(lblPlaca = Valor(QStringLiteral("lblPlaca"), pnlRomaneio), 2, 1);
    // Extra width goes to the value column, so the captions in column 0 keep their natural width.
    cabecalho->setColumnStretch(1, 1);
    layout->addWidget(pnlRomaneio);

    pnlProgresso = new QGroupBox(QStringLiteral(" Progresso "), AreaCliente());
    pnlProgresso->setObjectName(QStringLiteral("pnlProgresso"));
    auto* progresso = new QVBoxLayout(pnlProgresso);
    memoRetorno = new QTextEdit(pnlProgresso);
    memoRetorno->setObjectName(QStringLiteral("memoRetorno"));
    memoRetorno->setReadOnly(true);
    // With the bar always present the text width stays the same as lines pile up, so earlier lines
    // do not wrap anew when the text outgrows the view.
    memoRetorno->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    progresso->addWidget(memoRetorno);
    layout->addWidget(pnlProgresso, 1);

    // the way out of a call left without an answer, under the lines that explain it
    pnlChamadaSemResposta = new QFrame(AreaCliente());
    pnlChamadaSemResposta->setObjectName(QStringLiteral("pnlChamadaSemResposta"));
    auto* semResposta = new QHBoxLayout(pnlChamadaSemResposta);
    lblChamadaSemResposta = Rotulo(QString(), pnlChamadaSemResposta);
    lblChamadaSemResposta->setObjectName(QStringLiteral("lblChamadaSemResposta"));
    lblChamadaSemResposta->setWordWrap(true);
    lblChamadaSemResposta->setStyleSheet(QStringLiteral("color: red;"));
    semResposta->addWidget(lblChamadaSemResposta, 1);
    semResposta->addWidget(btnReenviar = Botao(QStringLiteral("btnReenviar"), QStringLiteral("Reenviar"),
                                               pnlChamadaSemResposta));
    semResposta->addWidget(btnRegistrarId = Botao(QStringLiteral("btnRegistrarId"), QStringLiteral("Registrar Id"),
                                                  pnlChamadaSemResposta));
    layout->addWidget(pnlChamadaSemResposta);
    // A cancelled QInputDialog returns an empty string, and trimming turns an answer of blanks
    // into one too, so btnRegistrarIdClick needs a single test for both.
    PerguntaId = [this](const QString& pergunta) {
        return QInputDialog::getText(this, NucleoMonitor::Caption, pergunta).trimmed();
    };

    pnlOperacoes = new QFrame(AreaCliente());
    pnlOperacoes->setObjectName(QStringLiteral("pnlOperacoes"));
    auto* operacoes = new QHBoxLayout(pnlOperacoes);
    operacoes->addWidget(Rotulo(QStringLiteral("Operações"), pnlOperacoes));
    operacoes->addWidget(btn_Envia = Botao(QStringLiteral("btn_Envia"), QStringLiteral("Envia"), pnlOperacoes));
    operacoes->addWidget(btnCorrige = Botao(QStringLiteral("btnCorrige"), QStringLiteral("Resolve"), pnlOperacoes));
    operacoes->addWidget(btnCancela = Botao(QStringLiteral("btnCancela"), QStringLiteral("Cancela"), pnlOperacoes));
    operacoes->addWidget(btnEnviaCarga = Botao(QStringLiteral("btnEnviaCarga"), QStringLiteral("Envia Carga"), pnlOperacoes));
    operacoes->addWidget(btnEnviaPedidos =
                             Botao(QStringLiteral("btnEnviaPedidos"), QStringLiteral("Envia Pedidos"), pnlOperacoes));
    operacoes->addWidget(btnProcessaRetorno =
                             Botao(QStringLiteral("btnProcessaRetorno"), QStringLiteral("Processa Retorno"), pnlOperacoes));
    operacoes->addWidget(btnCancelaRota =
                             Botao(QStringLiteral("btnCancelaRota"), QStringLiteral("Cancelar Rotas"), pnlOperacoes));
    operacoes->addStretch(1);
    // These four are still connected below, so making one visible is enough to put it to work; the
    // row layout leaves no gap for hidden widgets.
    for (QPushButton* oculto : {btnEnviaCarga, btnEnviaPedidos, btnProcessaRetorno, btnCancelaRota})
        oculto->setVisible(false);
    layout->addWidget(pnlOperacoes);

    // Core handlers are wrapped in Executa rather than connected directly, because that is where
    // the window becomes the core's channel and is refreshed afterwards.
    connect(btnEnviaPedidos, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btnEnviaPedidosClick(); }); });
    connect(btnEnviaCarga, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btnEnviaCargaClick(); }); });
    connect(btnProcessaRetorno, &QPushButton::clicked, this,
            [this] { Executa([this] { nucleo_.btnProcessaRetornoClick(); }); });
    // the manifest operations (Cancela asks its own question)
    connect(btn_Envia, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btn_EnviaClick(); }); });
    connect(btnCorrige, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btnCorrigeClick(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btnCancelaClick(); }); });
    connect(btnCancelaRota, &QPushButton::clicked, this, [this] { Executa([this] { nucleo_.btnCancelaRotaClick(); }); });
    // These two go to window methods first, since the user is asked before anything runs; Executa
    // is called inside them.
    connect(btnReenviar, &QPushButton::clicked, this, [this] { btnReenviarClick(); });
    connect(btnRegistrarId, &QPushButton::clicked, this, [this] { btnRegistrarIdClick(); });

    // the lines written before this window existed
    for (const auto& l : nucleo_.memoRetorno()) logLine(l.texto, l.cor);
    linhasMostradas_ = nucleo_.memoRetorno().size();
    // Must come after the widgets are created, as it uses the panels, labels and btnRegistrarId
    // without null checks.
    Sincroniza();
}

// anterior_ is set only between the two channel switches in Executa. If the window dies in
// between, the core gets its earlier channel back instead of keeping a pointer to a destroyed
// object.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() {
    if (anterior_) nucleo_.DefineInteracao(anterior_);
}

// Copies state one way, from the core to the widgets. The constructor, FormShow and the end of
// Executa call it, so what a handler changes in this state appears once the handler has returned,
// unlike its log lines.
void TF_IntegracaoMonitoramentoViagens::Sincroniza() {
    pnlRomaneio->setVisible(nucleo_.estado.pnlRomaneioVisible);
    pnlOperacoes->setVisible(nucleo_.estado.pnlOperacoesVisible);
    // Format 'f' with 0 decimals prints 1234567 as "1234567", where the default format would give
    // "1.23457e+06". Zero or less means no manifest number and blanks the label.
    lblRomaneio->setText(nucleo_.vSequencialRomaneio > 0 ? QString::number(nucleo_.vSequencialRomaneio, 'f', 0)
                                                         : QString());
    // the driver (Pathfind shows the driver's code, the others the driver's entity) and plate
    const db::Dataset& r = nucleo_.Q_Romaneio;
    QString motorista, placa;
    // Only row 0 is read. With the query closed or empty both texts stay empty, and setting them
    // below wipes what an earlier manifest left in the labels.
    if (r.isOpen() && r.rowCount() > 0) {
        const bool pathfind = nucleo_.Parametros().layoutIntegracao == kLayoutPathfind;
        const QVariant codigo = r.value(0, pathfind ? QStringLiteral("CODIGO_MOTORISTA") : QStringLiteral("ID_ENTIDADE_MOTORISTA"));
        const QString nome = r.value(0, QStringLiteral("NOME")).toString();
        // Code 42 with name X gives "42 - X", and a null code with name X gives " - X". With a
        // null code and no name the text stays empty instead of showing the separator.
        if (!codigo.isNull() || !nome.isEmpty()) motorista = codigo.toString() + QStringLiteral(" - ") + nome;
        placa = r.value(0, QStringLiteral("PLACA_VEICULO")).toString();
    }
    lblTransportador->setText(motorista);
    lblPlaca->setText(placa);

    const auto& parada = nucleo_.ChamadaParada();
    pnlChamadaSemResposta->setVisible(parada.has_value());
    if (parada) {
        // Set before the message below is built, because that message quotes this caption as %4
        // and must name the button as the user sees it.
        btnRegistrarId->setText(monitoring::RegistroTemId(parada->registro) ? QStringLiteral("Registrar Id")
                                                                             : QStringLiteral("Registrar Recebimento"));
        // Passing the strings to arg together fills the markers in one pass, so a percent sign
        // inside the description is not taken for a marker.
        lblChamadaSemResposta->setText(
            QStringLiteral("Chamada %1 sem resposta (%2). Verifique no %3: se não está lá, \"Reenviar\"; se está, "
                           "\"%4\".")
                .arg(QString::number(parada->id), parada->Descricao(),
                     monitoring::PlataformaRegistro(parada->registro), btnRegistrarId->text()));
    }
}

// Does nothing without a stopped call or during a run. The question is asked before Executa, while
// the core still holds the opener's channel, so a No leaves the core untouched.
void TF_IntegracaoMonitoramentoViagens::btnReenviarClick() {
    const auto parada = nucleo_.ChamadaParada();
    if (!parada || rodando_) return;
    const QString pergunta =
        QStringLiteral("A chamada %1 (%2) ficou sem resposta e o %3 pode já ter o registro. Reenviar cria um segundo "
                       "se ele estiver lá. Você verificou no %3 que ele não está lá? Reenviar?")
            .arg(QString::number(parada->id), parada->Descricao(), monitoring::PlataformaRegistro(parada->registro));
    if (!nucleo_.Interacao().ask(MessageKind::Warning, pergunta)) return;
    Executa([this] { nucleo_.ReenviaChamadaParada(); });
}

// Takes one of two ways by kind of record: one with an id needs the id typed in, one without needs
// only a Yes. In the second case id stays empty and is handed to the core that way.
void TF_IntegracaoMonitoramentoViagens::btnRegistrarIdClick() {
    const auto parada = nucleo_.ChamadaParada();
    if (!parada || rodando_) return;
    const QString plataforma = monitoring::PlataformaRegistro(parada->registro);
    QString id;
    if (monitoring::RegistroTemId(parada->registro)) {
        // An unset PerguntaId counts as a cancelled question: id is empty and the method returns
        // below.
        id = PerguntaId ? PerguntaId(QStringLiteral("Id que o %1 deu %2 %3 (chamada %4):")
                                         .arg(plataforma,
                                              monitoring::RegistroFeminino(parada->registro) ? QStringLiteral("à")
                                                                                              : QStringLiteral("ao"),
                                              parada->Descricao(), QString::number(parada->id)))
                        : QString();
        if (id.isEmpty()) return;
    } else if (!nucleo_.Interacao().confirm(QStringLiteral("O %1 recebeu a %2 (chamada %3)?")
                                                .arg(plataforma, parada->Descricao(), QString::number(parada->id)))) {
        return;
    }
    Executa([this, id] { nucleo_.RegistraIdChamadaParada(id); });
}

void TF_IntegracaoMonitoramentoViagens::FormShow() {
    forms::TF_Single_Form5::FormShow();
    nucleo_.FormShow();
    Sincroniza();
}

// Runs acao to its end before returning; a call made during another run is dropped, not queued.
// acao must not throw, because the steps after it are plain statements: skipped, they would leave
// rodando_ true and the window unable to close.
void TF_IntegracaoMonitoramentoViagens::Executa(const std::function<void()>& acao) {
    if (rodando_) return;
    rodando_ = true;
    // The channel is swapped only if it is not already this window; otherwise anterior_ would
    // point back here and a forwarded question would call itself without end.
    UserInteraction* antes = &nucleo_.Interacao();
    if (antes != this) {
        anterior_ = antes;
        nucleo_.DefineInteracao(this);
    }
    acao();  // the handler frame lets no error out
    // The earlier channel returns before the refresh, so code that talks to the user outside a
    // run, such as btnReenviarClick, reaches the opener directly.
    if (anterior_) {
        nucleo_.DefineInteracao(anterior_);
        anterior_ = nullptr;
    }
    rodando_ = false;
    Sincroniza();
}

// The running handler still writes into memoRetorno and uses this window as its channel, so
// closing waits until it has returned.
void TF_IntegracaoMonitoramentoViagens::closeEvent(QCloseEvent* e) {
    if (rodando_) {
        e->ignore();
        return;
    }
    forms::TF_Single_Form5::closeEvent(e);
}

// Esc in a dialog arrives here and not through closeEvent, so the same guard is needed a second
// time.
void TF_IntegracaoMonitoramentoViagens::reject() {
    if (!rodando_) forms::TF_Single_Form5::reject();
}

// Questions are answered by the channel that was active before Executa. With none behind the
// window the answer is No, and the file choosers below return an empty name.
bool TF_IntegracaoMonitoramentoViagens::confirm(const QString& text) { return anterior_ ? anterior_->confirm(text) : false; }

void TF_IntegracaoMonitoramentoViagens::message(MessageKind kind, const QString& text) {
    if (anterior_) anterior_->message(kind, text);
}

QString TF_IntegracaoMonitoramentoViagens::chooseOpenFile(const QString& title, const QString& filter,
                                                          const QString& folder) {
    return anterior_ ? anterior_->chooseOpenFile(title, filter, folder) : QString();
}

QString TF_IntegracaoMonitoramentoViagens::chooseSaveFile(const QString& title, const QString& filter,
                                                          const QString& folder) {
    return anterior_ ? anterior_->chooseSaveFile(title, filter, folder) : QString();
}

// The window has no progress bar, so progress reports are dropped instead of being forwarded.
void TF_IntegracaoMonitoramentoViagens::setProgress(long long, long long) {}
void TF_IntegracaoMonitoramentoViagens::setProgressLabel(const QString&) {}

void TF_IntegracaoMonitoramentoViagens::logLine(const QString& text, LogColor color) {
    QColor cor;
    switch (color) {
    case LogColor::Black: cor = Qt::black; break;
    case LogColor::Red: cor = Qt::red; break;
    case LogColor::Green: cor = QColor(0, 128, 0); break;
    // Taken from the Active group so the colour does not change with the window's focus.
    case LogColor::Highlight: cor = palette().color(QPalette::Active, QPalette::Highlight); break;
    }
    QTextCharFormat formato;
    formato.setForeground(cor);
    formato.setFontWeight(color == LogColor::Black ? QFont::Normal : QFont::Bold);
    // A cursor of its own adds the text at the end, leaving the user's caret and selection in the
    // memo alone.
    QTextCursor cursor(memoRetorno->document());
    cursor.movePosition(QTextCursor::End);
    // The break goes before a line, not after it, so three lines make three paragraphs with no
    // blank one at either end.
    if (!memoRetorno->document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(text, formato);
    memoRetorno->verticalScrollBar()->setValue(memoRetorno->verticalScrollBar()->maximum());
    ++linhasMostradas_;
}

// Lets the window repaint in the middle of a handler, but also delivers clicks and close requests
// there; rodando_ exists to turn those away.
void TF_IntegracaoMonitoramentoViagens::processEvents() { QCoreApplication::processEvents(); }

// The window lives on this stack frame and holds nucleo by reference, so nucleo must outlast the
// call, including the modal part.
void ExecutaComoJanela(NucleoMonitor& nucleo, const std::function<void()>& acao, QWidget* parent) {
    TF_IntegracaoMonitoramentoViagens janela(nucleo, parent);
    janela.show();  // runs FormShow
    // Handles the pending paint events first, since the action may keep the event loop waiting.
    QCoreApplication::processEvents();
    janela.Executa(acao);  // its lines land in this window's panel while it runs
    // Qt ignores a change of modality on a visible window, so it is hidden before being shown
    // again as modal. By now rodando_ is false and the user can press the buttons or close.
    janela.hide();
    forms::ExecutaModal(janela);
}

// Stores the hook only. The active window is looked up at each hand-off, not at registration, and
// may be null, in which case the window has no parent.
void RegistraJanelaMonitoramento() {
    NucleoMonitor::ExecutaJanelaPadrao = [](NucleoMonitor& nucleo, const std::function<void()>& acao) {
        ExecutaComoJanela(nucleo, acao, QApplication::activeWindow());
    };
}

} // namespace zepra::monitoring::views
