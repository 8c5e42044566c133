#pragma once
// Base windows of the module: a white toolbar strip on top (TF_Global_Form5) and, for the
// working windows, a "&Sair" button, Esc to close and Enter moving to the next field
// (TF_Single_Form5). Errors escaping any event handler of these windows go to the module's
// exception handler instead of unwinding through Qt.
#include <QDialog>

class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace zepra::forms {

class TF_Global_Form5 : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QToolBar* ToolBar1;
    QFrame* Bevel_Panel;

    /// Where a derived window puts its own controls (below the toolbar strip); it has no
    /// layout until the derived window gives it one.
    QWidget* AreaCliente() const noexcept { return areaCliente_; }

    /// A flat toolbar button in the style of the module (bold navy caption, 26 pixels high),
    /// appended to ToolBar1.
    QToolButton* AdicionaBotao(const QString& nome, const QString& texto, const QString& dica,
                               int largura = 70);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    /// Single border (false) or sizeable (true).
    bool redimensionavel_ = false;

private:
    QWidget* areaCliente_;
    bool centrada_ = false;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    /// Closes the window.
    virtual void B_SairClick();
    /// Esc: a click of B_Sair.
    virtual void Sair1Click();
    /// Runs each time the window is shown; derived windows call it first from theirs.
    virtual void FormShow() {}

    /// Key preview. Enter outside a memo or a data grid moves the focus to the next control
    /// and is swallowed; in a data grid (QTableView) it selects the next column, from the last
    /// back to the first, and goes on to the grid; in a memo it is left alone. Returns whether
    /// the key was swallowed. The module's grid widget (zepra::views::GridWidget) and a
    /// QTableView with the property "gradeComponente" set to true are grids of the grid
    /// toolkit, not data grids: Enter moves the focus on there, too.
    virtual bool FormKeyPress(QKeyEvent* e);

protected:
    /// Processes the pending window messages before the derived window goes on.
    void FormCreate();
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

} // namespace zepra::forms
