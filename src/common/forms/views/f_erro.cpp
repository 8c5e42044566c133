/*
 * Chooses, for an error text, between the message window and the accounting-inconsistency window,
 * and paints and runs the former. Both Translate overloads end in the QString one, which asks
 * NucleoErro::CaminhoDe for the road. The accounting road needs an open connection; a failure
 * there falls back to mostraMensagem, where the other errors go. nucleo_ keeps the displayed and
 * the technical text of the latest error, and the copy action reads the technical one from it. The
 * window has no system frame: the constructor draws its title band and border as a picture and
 * lays the controls over it.
 */
#include "f_erro.h"

#include "common/forms/excecao.h"
#include "common/forms/inconsistencia_contabil.h"
#include "execucao_modal.h"
#include "f_processar_contabilizacao_inconsistencia.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include <cstdio>

namespace zepra::forms {
namespace {

const QColor kMarinho(0x00, 0x00, 0x80);

} // namespace

// The band, strip and frame follow the given size. At 479 x 208 the strip covers y 168 to 207,
// around the OK button at y 174 to 200, with the separator line just above it at 167.5. The frame
// is drawn last so that the band and the strip do not cover it.
QPixmap MolduraMensagem(const QSize& tamanho) {
    QPixmap pm(tamanho);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset centres the one-pixel pen on the outermost pixels: at a width of 479
    // the frame runs from 0.5 to 478.5.
    const QRectF r(0.5, 0.5, tamanho.width() - 1.0, tamanho.height() - 1.0);
    // title band
    QLinearGradient faixa(0, 0, tamanho.width(), 0);
    faixa.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    faixa.setColorAt(1, QColor(0x3A, 0x6E, 0xA5));
    p.fillRect(QRectF(0, 0, tamanho.width(), 26), faixa);
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(12);
    fonte.setBold(true);
    p.setFont(fonte);
    p.setPen(Qt::white);
    p.drawText(QRectF(12, 0, tamanho.width() - 24, 26), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Mensagem"));
    // bottom strip behind the button
    p.fillRect(QRectF(1, tamanho.height() - 40, tamanho.width() - 2, 39), QColor(0xF3, 0xF5, 0xFA));
    p.setPen(QColor(0xC8, 0xD0, 0xE0));
    p.drawLine(QPointF(1, tamanho.height() - 40.5), QPointF(tamanho.width() - 1, tamanho.height() - 40.5));
    // frame
    p.setPen(QPen(QColor(0x0A, 0x24, 0x6A), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    return pm;
}

// The exclamation mark scales with lado. For 40 the bar is 5.2 wide and runs from y 8 to 24, and
// the dot below it starts at 27.2 and is 6.76 across.
QPixmap IconeMensagem(int lado) {
    QPixmap pm(lado, lado);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(lado * 0.35, lado * 0.3), lado * 0.7);
    g.setColorAt(0, QColor(0xF0, 0x5A, 0x4A));
    g.setColorAt(1, QColor(0xB0, 0x1E, 0x16));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x80, 0x10, 0x10), 1));
    p.drawEllipse(QRectF(1, 1, lado - 2, lado - 2));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double w = lado * 0.13;
    p.drawRoundedRect(QRectF(lado / 2.0 - w / 2, lado * 0.2, w, lado * 0.4), w / 2, w / 2);
    p.drawEllipse(QRectF(lado / 2.0 - w * 0.65, lado * 0.68, w * 1.3, w * 1.3));
    return pm;
}

TF_Erro::TF_Erro(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // Created before the other children because later siblings are stacked above earlier ones;
    // created last, the picture would cover the controls.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(MolduraMensagem(QSize(479, 208)));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(16, 40, 40, 40);
    Image2->setPixmap(IconeMensagem(40));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(68, 38, 396, 120);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, Qt::white);
    memo.setColor(QPalette::Text, kMarinho);
    Memo1->setPalette(memo);
    QFont fonteMemo(QStringLiteral("MS Sans Serif"));
    fonteMemo.setPixelSize(13);
    Memo1->setFont(fonteMemo);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(384, 174, 80, 26);
    SpeedButton1->setStyleSheet(QStringLiteral(
        "QToolButton { color: #000080; font-weight: bold; border: 1px solid #8FA3C8;"
        " background: white; border-radius: 3px; }"
        "QToolButton:hover { background: #E6ECF7; }"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works through the widgets its action belongs to. The popup menu is only
    // opened on demand, so the action is added to the window as well.
    addAction(Fechar1);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { Protegido(this, [this] { Copiarinformaestcnicas1Click(); }); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(Memo1->mapToGlobal(pos)); });
}

// Treats an absent and a closed connection alike, so callers need a single null test.
const db::Connection* TF_Erro::conexaoAberta() const {
    return conexao_ && conexao_->isOpen() ? conexao_ : nullptr;
}

void TF_Erro::Translate(QObject* sender, const std::exception& erro) noexcept {
    Translate(sender, QString::fromUtf8(erro.what()));
}

// The sender is ignored. EAbort on the accounting road ends the handling silently, while any other
// failure there, including the missing connection thrown below, is shown in place of the original
// message. The outer catch also covers a mostraMensagem that fails inside the inner handler.
void TF_Erro::Translate(QObject*, const QString& mensagem) noexcept {
    try {
        if (NucleoErro::CaminhoDe(mensagem) == NucleoErro::Caminho::Contabil) {
            try {
                const db::Connection* conexao = conexaoAberta();
                if (!conexao) throw std::runtime_error("sem conexão com o banco de dados");
                // RamoContabil receives a factory, so the window is built only if it asks for one,
                // and on the same connection that was checked above.
                RamoContabil(*conexao, [conexao]() -> std::unique_ptr<JanelaInconsistencias> {
                    return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(*conexao);
                });
                return;
            } catch (const EAbort&) {
                return;
            } catch (...) {
                // the accounting road itself failed: say so through the message window, which
                // never takes this road again
                mostraMensagem(MensagemExcecao(std::current_exception()));
                return;
            }
        }
        mostraMensagem(mensagem);
    } catch (...) {
        std::fprintf(stderr, "%s\n", mensagem.toLocal8Bit().constData());
    }
}

// Traduz must run first because it sets the text shown next; without an open connection it
// receives nullptr.
void TF_Erro::mostraMensagem(const QString& mensagem) {
    nucleo_.Traduz(conexaoAberta(), mensagem);
    Memo1->setPlainText(nucleo_.MensagemExibida);
    // an error raised while this window is already up only replaces its texts
    if (isVisible()) return;
    // Reached only while the window is hidden. A second error during the modal run returns above,
    // so one OK closes the window for both. Under a runner that never shows the window, each error
    // gets here.
    ExecutaModal(*this);
}

void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

void TF_Erro::Copiarinformaestcnicas1Click() {
    QGuiApplication::clipboard()->setText(
        InformacoesTecnicas(Memo1->toPlainText(), nucleo_.sMensagemTecnica));
}

// Catches a plain Enter that arrives as an ordinary key press instead of firing the shortcut, and
// sends it down the same path as the button. Other keys keep the QDialog behaviour, such as Esc
// rejecting the window.
void TF_Erro::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        Fechar1->trigger();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TF_Erro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QScreen* tela = screen()) {
        QRect area = tela->availableGeometry();
        // Centres on the screen area left free by task bars, on each show. With an area of 1920 x
        // 1040 at the origin the centre is (959, 519), and taking off (239, 104) puts the corner
        // at (720, 415).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // A long message opens at its beginning, even if an earlier one had been scrolled.
    Memo1->moveCursor(QTextCursor::Start);
    SpeedButton1->setFocus();
}

} // namespace zepra::forms
