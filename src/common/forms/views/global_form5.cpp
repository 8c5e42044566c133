/*
 * Builds the toolbar strip and client area shared by the module's windows and adds closing and
 * keyboard handling for the working ones. Derived windows fill AreaCliente and append buttons with
 * AdicionaBotao; size and position are settled at the first show. TF_Single_Form5 filters the key
 * presses of the whole application, keeps those aimed at its own focused control, and turns Esc
 * into Sair1 and Enter into a focus or column move. Esc, the menu item and the button all end in
 * B_SairClick, so overriding that one method changes every way out except the window's own close
 * button.
 */
#include "global_form5.h"

#include "common/forms/excecao.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zepra::forms {
namespace {

// The bar spans y 5 to 35 and the bevel 34 to 37, so they share one pixel row. The bevel is
// created after the bar and therefore lies on top there.
constexpr int kAlturaPainel = 37, kAlturaTopo = 5, kAlturaBarra = 30, kAlturaBevel = 3;

QFrame* painelBranco(QWidget* pai, const QString& nome) {
    auto* p = new QFrame(pai);
    p->setObjectName(nome);
    p->setFrameShape(QFrame::NoFrame);
    // Without this a child widget leaves its background to the parent, and the white set below
    // would not be painted.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    return p;
}

// Places the strip's children as the framework aligns them: the thin top panel, the tool bar
// below it and the bevel line on the bottom edge.
class ArrumaBarra : public QObject {
public:
    // The window is the parent, so it also destroys the filter. The window's panel pointers are
    // read at each resize, not here.
    ArrumaBarra(TF_Global_Form5* f) : QObject(f), f_(f) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        // The panel already has its new width when this event arrives. The event is passed on, so
        // the panel still handles it.
        if (e->type() == QEvent::Resize) {
            const int w = f_->Panel_ToolBar->width();
            f_->Panel_TopToolBar->setGeometry(0, 0, w, kAlturaTopo);
            f_->ToolBar1->setGeometry(0, kAlturaTopo, w, kAlturaBarra);
            f_->Bevel_Panel->setGeometry(0, kAlturaPainel - kAlturaBevel, w, kAlturaBevel);
        }
        return QObject::eventFilter(o, e);
    }

private:
    TF_Global_Form5* f_;
};

// Grids of the grid toolkit (the module's grid widget, or a table marked "gradeComponente")
// are not data grids: Enter moves the focus on there.
bool ehGradeDeComponente(const QTableView* grade, const QWidget* janela) {
    // Looks first at the table's own mark, then climbs to the window in search of a GridWidget.
    // The test by class name spares this file the widget's header.
    if (grade->property("gradeComponente").toBool()) return true;
    for (const QWidget* p = grade->parentWidget(); p && p != janela; p = p->parentWidget())
        if (p->inherits("zepra::views::GridWidget")) return true;
    return false;
}

bool ehMemo(const QWidget* w) {
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// The control that owns the key: a memo or a data grid among the focused widget and its
// parents (an open cell editor belongs to its grid), else the focused widget itself.
const QWidget* controleDoFoco(const QWidget* w, const QWidget* janela) {
    // An open cell editor sits inside the viewport of its table, so the climb goes from editor to
    // viewport to QTableView and returns the table. The window itself is not examined.
    for (const QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (ehMemo(p) || qobject_cast<const QTableView*>(p)) return p;
    return w;
}

// Moves the grid's current cell one visible column to the right, from the last to the first.
void proximaColuna(QTableView* grade) {
    // Walks the header in visual order, so moved columns are followed and hidden ones skipped.
    // With columns 0, 1, 2 and 1 hidden the list is {0, 2}: from 0 the next is 2, and from 2 it is
    // (1 + 1) % 2 = 0, back to column 0. Without a current cell it selects the first visible
    // column of row 0. An empty model or no visible column leaves the grid as it is.
    QAbstractItemModel* modelo = grade->model();
    if (!modelo || modelo->rowCount() == 0) return;
    const QHeaderView* cab = grade->horizontalHeader();
    std::vector<int> colunas;
    for (int v = 0; v < cab->count(); ++v) {
        int logica = cab->logicalIndex(v);
        if (!cab->isSectionHidden(logica)) colunas.push_back(logica);
    }
    if (colunas.empty()) return;
    const QModelIndex atual = grade->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    size_t proxima = 0;
    if (atual.isValid())
        for (size_t i = 0; i < colunas.size(); ++i)
            if (colunas[i] == atual.column()) proxima = (i + 1) % colunas.size();
    grade->setCurrentIndex(modelo->index(linha, colunas[proxima]));
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setSizeGripEnabled(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(pal);
    setAutoFillBackground(true);

    Panel_ToolBar = painelBranco(this, QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setFixedHeight(kAlturaPainel);
    Panel_TopToolBar = painelBranco(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setStyleSheet(QStringLiteral(
        "QToolBar { background: white; border: 0px; spacing: 0px; padding: 0px; }"));
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    // Installed once all the children exist, since the filter places each of them.
    Panel_ToolBar->installEventFilter(new ArrumaBarra(this));

    areaCliente_ = new QWidget(this);
    areaCliente_->setObjectName(QStringLiteral("AreaCliente"));

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(Panel_ToolBar);
    principal->addWidget(areaCliente_, 1);
}

QToolButton* TF_Global_Form5::AdicionaBotao(const QString& nome, const QString& texto,
                                            const QString& dica, int largura) {
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    b->setFixedSize(largura, 26);
    b->setFocusPolicy(Qt::NoFocus);  // speed buttons never take the focus
    b->setStyleSheet(QStringLiteral("QToolButton { color: #000080; font-weight: bold; }"));
    ToolBar1->addWidget(b);
    return b;
}

// Stops exceptions thrown by the handlers that QDialog::event dispatches to, because Qt does not
// support them passing through its event loop. The event then counts as handled.
bool TF_Global_Form5::event(QEvent* e) {
    try {
        return QDialog::event(e);
    } catch (...) {
        TrataExcecao(this, std::current_exception());
        return true;
    }
}

void TF_Global_Form5::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!centrada_) {
        centrada_ = true;
        // Fixed only at the first show, so that derived constructors can still call resize.
        if (!redimensionavel_) setFixedSize(size());
        if (QScreen* tela = screen()) {
            const QRect area = tela->availableGeometry();
            // a window opened over another, wider or taller than the screen, would hide its
            // edges and its buttons
            const QSize maximo = area.size() - (frameGeometry().size() - size());
            // The maximum leaves room for the window frame. With a free area of 1280 x 984 and a
            // frame adding 16 x 39, the limit is 1264 x 945, and a window of 1400 x 900 shrinks to
            // 1264 x 900.
            if (parentWidget() && redimensionavel_ && !isMaximized() &&
                (width() > maximo.width() || height() > maximo.height()))
                resize(std::min(width(), maximo.width()), std::min(height(), maximo.height()));
            const QSize moldura = frameGeometry().size();
            const QPoint canto = area.center() - QPoint(moldura.width() / 2, moldura.height() / 2);
            // For a window larger than the area the centred corner would fall outside it; the
            // maximum keeps the title bar and the left edge reachable.
            move(std::max(canto.x(), area.left()), std::max(canto.y(), area.top()));
        }
    }
}

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // Must be set before the first show, where the base class would otherwise freeze the size.
    redimensionavel_ = true;

    B_Sair = AdicionaBotao(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"), 65);
    connect(B_Sair, &QToolButton::clicked, this, [this] { Protegido(this, [this] { B_SairClick(); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { Protegido(this, [this] { Sair1Click(); }); });

    // key preview: this window sees every key before its controls
    qApp->installEventFilter(this);
    FormCreate();
}

TF_Single_Form5::~TF_Single_Form5() {
    // The application object may already be gone when a window is destroyed late.
    if (qApp) qApp->removeEventFilter(this);
}

// Runs at the end of this class's constructor, before any derived member exists. Virtual calls
// made by the events processed here reach the versions of this class, not those of the derived
// window.
void TF_Single_Form5::FormCreate() { QCoreApplication::processEvents(); }

void TF_Single_Form5::B_SairClick() { close(); }

// Goes through the button, so Esc does nothing while B_Sair is disabled.
void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

// Shift+Enter behaves like Enter, while Ctrl or Alt leaves the key to the control. For a data grid
// the result is false even though the column has moved, because the grid must still receive the
// key.
bool TF_Single_Form5::FormKeyPress(QKeyEvent* e) {
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    QWidget* foco = focusWidget();
    if (!foco) foco = this;
    const QWidget* controle = controleDoFoco(foco, this);
    if (ehMemo(controle)) return false;
    if (auto* grade = qobject_cast<QTableView*>(const_cast<QWidget*>(controle));
        grade && !ehGradeDeComponente(grade, this)) {
        proximaColuna(grade);
        return false;
    }
    focusNextChild();
    return true;
}

// Each open window of this class sees the events of the whole application, hence the test that the
// target belongs to this one.
bool TF_Single_Form5::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return TF_Global_Form5::eventFilter(alvo, e);
    auto* w = qobject_cast<QWidget*>(alvo);
    if (!w || w->window() != this) return false;
    // a key a control ignores travels on to its parents; it is seen once, at its target
    QWidget* foco = focusWidget();
    // If a line edit ignores Enter, Qt offers the same key to its parent. That parent is not the
    // focused widget, so the focus does not move a second time.
    if (w != (foco ? foco : this)) return false;
    auto* tecla = static_cast<QKeyEvent*>(e);
    bool engolida = false;
    Protegido(this, [&] {
        if (tecla->key() == Qt::Key_Escape && tecla->modifiers() == Qt::NoModifier &&
            Sair1->isEnabled()) {
            // the shortcut did not fire (window not active): the menu item still closes
            Sair1->trigger();
            engolida = true;
        } else {
            engolida = FormKeyPress(tecla);
        }
    });
    return engolida;
}

// FormShow runs after the base class has sized and centred the window, so it finds the final
// geometry.
void TF_Single_Form5::showEvent(QShowEvent* e) {
    TF_Global_Form5::showEvent(e);
    Protegido(this, [this] { FormShow(); });
}

// Reached for a right click on the window or on a child that does not handle the context menu
// itself.
void TF_Single_Form5::contextMenuEvent(QContextMenuEvent* e) {
    PopupMenu3->exec(e->globalPos());
}

} // namespace zepra::forms
