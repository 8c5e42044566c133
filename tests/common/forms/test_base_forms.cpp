// Base windows: the toolbar strip, Esc through B_Sair, Enter moving on (but not in a memo),
// Enter stepping the columns of a data grid, and errors of handlers reaching the handler.
#include "aplicacao_teste.h"
#include "common/forms/excecao.h"
#include "common/forms/views/global_form5.h"
#include "common/grid/grid.h"
#include "common/views/grid_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <stdexcept>

using namespace zepra;
using namespace zepra::forms;

namespace {

// A working window as the module's windows are built: fields, a memo and two grids.
class JanelaTeste : public TF_Single_Form5 {
public:
    // The widgets are created in the order in which the tests expect focus to travel, because Qt's
    // default tab order follows creation order. edtFim comes last so that focus has somewhere to
    // land after the module's grid.
    JanelaTeste() {
        setWindowTitle(QStringLiteral("Janela de teste"));
        resize(640, 420);
        edtCodigo = new QLineEdit(AreaCliente());
        edtNome = new QLineEdit(AreaCliente());
        memo = new QPlainTextEdit(AreaCliente());
        grade = new QTableView(AreaCliente());
        // Both plain tables share this 3 by 4 model, but each view has its own current cell, so
        // moving in one leaves the other alone. Item texts are "row.column".
        modelo = new QStandardItemModel(3, 4, this);
        for (int l = 0; l < 3; ++l)
            for (int c = 0; c < 4; ++c) modelo->setItem(l, c, new QStandardItem(QString("%1.%2").arg(l).arg(c)));
        grade->setModel(modelo);
        gradeComponente = new QTableView(AreaCliente());
        gradeComponente->setModel(modelo);
        // This property is the only setup difference between the two plain tables; the tests
        // expect Enter to leave this one instead of stepping its columns.
        gradeComponente->setProperty("gradeComponente", true);
        dados.defineColumns({{QStringLiteral("CODIGO"), 0, db::ValueKind::Integer},
                             {QStringLiteral("NOME"), 0, db::ValueKind::Text}});
        dados.appendRow({1, QStringLiteral("Um")});
        dados.appendRow({2, QStringLiteral("Dois")});
        grid::GridDefinition definicao;
        definicao.addColumn(QStringLiteral("CODIGO"), QStringLiteral("Código"));
        definicao.addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
        gradeDados = std::make_unique<grid::Grid>(dados, definicao);
        gradeModulo = new views::GridWidget(*gradeDados, AreaCliente());
        gradeModulo->setFilterRowVisible(false);
        edtFim = new QLineEdit(AreaCliente());
        auto* f = new QFormLayout(AreaCliente());
        f->addRow(QStringLiteral("Código:"), edtCodigo);
        f->addRow(QStringLiteral("Nome:"), edtNome);
        f->addRow(QStringLiteral("Observação:"), memo);
        f->addRow(QStringLiteral("Grade:"), grade);
        f->addRow(QStringLiteral("Outra grade:"), gradeComponente);
        f->addRow(QStringLiteral("Grade do módulo:"), gradeModulo);
        f->addRow(QStringLiteral("Fim:"), edtFim);
    }

    // Runs before the inherited exit handling, so a hook that throws keeps the window open. Left
    // empty, the button behaves as inherited.
    std::function<void()> aoSair;
    void B_SairClick() override {
        if (aoSair) aoSair();
        TF_Single_Form5::B_SairClick();
    }

    QLineEdit* edtCodigo;
    QLineEdit* edtNome;
    QPlainTextEdit* memo;
    QTableView* grade;
    QTableView* gradeComponente;
    // Members are destroyed in reverse order, so the Grid goes before the dataset it was built
    // from.
    db::Dataset dados;
    std::unique_ptr<grid::Grid> gradeDados;
    views::GridWidget* gradeModulo;
    QLineEdit* edtFim;
    QStandardItemModel* modelo;
};

// Each test gets a freshly built and shown window, so focus, texts and hidden columns do not carry
// over.
class BaseForms : public ::testing::Test {
protected:
    void SetUp() override {
        test::garanteAplicacao();
        janela = std::make_unique<JanelaTeste>();
        janela->show();
        // Window shortcuts such as Esc respond only in the active window, and here no user
        // activates it.
        QApplication::setActiveWindow(janela.get());
    }
    // A handler installed by a test may capture that test's locals by reference, so it must not
    // stay installed once the test has ended.
    void TearDown() override { RemoveManipuladorExcecao(); }

    void foca(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        // Asks the window for its focus widget, not the application. A failed ASSERT returns only
        // from this helper; the calling test carries on.
        ASSERT_EQ(janela->focusWidget(), w);
    }

    std::unique_ptr<JanelaTeste> janela;
};

} // namespace

// Pins the inherited geometry and captions in numbers, then saves pictures of both windows.
TEST_F(BaseForms, LayoutHerdado) {
    TF_Global_Form5 global;
    EXPECT_EQ(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
    global.resize(400, 200);
    global.show();
    EXPECT_FALSE(test::salvaTela(global, QStringLiteral("tf_global_form5")).isEmpty());
    EXPECT_EQ(global.minimumSize(), global.maximumSize());  // single border
    EXPECT_NE(janela->minimumSize(), janela->maximumSize());  // sizeable
    EXPECT_EQ(janela->Panel_ToolBar->height(), 37);
    EXPECT_EQ(janela->Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(janela->Panel_TopToolBar->height(), 5);
    EXPECT_EQ(janela->ToolBar1->height(), 30);
    EXPECT_EQ(janela->Bevel_Panel->height(), 3);
    // QRect::bottom() is top plus height minus 1, so a bevel 3 high, flush with the end of a strip
    // 37 high, spans 34 to 36.
    EXPECT_EQ(janela->Bevel_Panel->geometry().bottom(), janela->Panel_ToolBar->height() - 1);
    EXPECT_EQ(janela->B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(janela->B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_EQ(janela->B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(janela->Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(janela->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(janela->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(janela->windowFlags() & Qt::WindowMaximizeButtonHint);
    janela->edtCodigo->setText(QStringLiteral("123"));
    janela->edtNome->setText(QStringLiteral("Frigorífico Ação"));
    janela->memo->setPlainText(QStringLiteral("Primeira linha\nSegunda linha"));
    EXPECT_FALSE(test::salvaTela(*janela, QStringLiteral("tf_single_form5")).isEmpty());
}

TEST_F(BaseForms, EnterNoCampoVaiAoProximoEEngoleATecla) {
    // The spy has to exist before the key is sent, since it counts only signals emitted after its
    // construction.
    QSignalSpy enter(janela->edtCodigo, &QLineEdit::returnPressed);
    foca(janela->edtCodigo);
    QTest::keyClick(janela->edtCodigo, Qt::Key_Return);
    EXPECT_EQ(janela->focusWidget(), janela->edtNome);
    EXPECT_EQ(enter.count(), 0);  // swallowed: the field never saw it
    QTest::keyClick(janela->edtNome, Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_EQ(janela->focusWidget(), janela->memo);
}

// Typing on both sides of the Enter shows that it reached the memo as a line break and that focus
// stayed for the text after it.
TEST_F(BaseForms, EnterNoMemoQuebraALinha) {
    foca(janela->memo);
    QTest::keyClicks(janela->memo, QStringLiteral("abc"));
    QTest::keyClick(janela->memo, Qt::Key_Return);
    QTest::keyClicks(janela->memo, QStringLiteral("def"));
    EXPECT_EQ(janela->memo->toPlainText(), QStringLiteral("abc\ndef"));
    EXPECT_EQ(janela->focusWidget(), janela->memo);
}

TEST_F(BaseForms, EnterNaGradeAvancaAColunaSemEngolir) {
    // start column -> column after Enter; the last one wraps to the first
    const std::pair<int, int> casos[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    foca(janela->grade);
    QSignalSpy ativada(janela->grade, &QAbstractItemView::activated);
    int teclas = 0;
    for (auto [de, para] : casos) {
        SCOPED_TRACE(de);
        // Each case sets its own start cell in the middle row, so it does not depend on the case
        // before, and a wrong step into another row would show.
        janela->grade->setCurrentIndex(janela->modelo->index(1, de));
        QTest::keyClick(janela->grade, Qt::Key_Return);
        ++teclas;
        EXPECT_EQ(janela->grade->currentIndex().column(), para);
        EXPECT_EQ(janela->grade->currentIndex().row(), 1);
        EXPECT_EQ(janela->focusWidget(), janela->grade);
        // The spy lives across all cases, so the expected count is the running total of keys sent.
        EXPECT_EQ(ativada.count(), teclas);  // the grid itself still got the key
    }
}

// With column 3 hidden, column 2 is the last visible one, so Enter wraps from 2 to 0 instead of
// landing on 3.
TEST_F(BaseForms, EnterNaGradeIgnoraColunaOculta) {
    janela->grade->setColumnHidden(3, true);
    foca(janela->grade);
    janela->grade->setCurrentIndex(janela->modelo->index(0, 2));
    QTest::keyClick(janela->grade, Qt::Key_Return);
    EXPECT_EQ(janela->grade->currentIndex().column(), 0);
}

TEST_F(BaseForms, EnterNaGradeDeComponenteVaiAoProximo) {
    // a table marked as a toolkit grid, and the module's grid widget
    foca(janela->gradeComponente);
    janela->gradeComponente->setCurrentIndex(janela->modelo->index(0, 0));
    QTest::keyClick(janela->gradeComponente, Qt::Key_Return);
    // Focus must leave the table while its current column stays 0, which tells this case apart
    // from stepping through columns.
    EXPECT_NE(janela->focusWidget(), janela->gradeComponente);
    EXPECT_EQ(janela->gradeComponente->currentIndex().column(), 0);

    // The key goes to the table inside the grid widget, yet focus has to leave the whole widget
    // and arrive at edtFim, not at another part of the grid.
    QTableView* tabela = janela->gradeModulo->table();
    foca(tabela);
    tabela->setCurrentIndex(tabela->model()->index(0, 0));
    QTest::keyClick(tabela, Qt::Key_Return);
    EXPECT_EQ(janela->focusWidget(), janela->edtFim);
    EXPECT_EQ(tabela->currentIndex().column(), 0);
}

// Guards against the key handling catching too much: digits must still reach the field and Tab
// must still move focus.
TEST_F(BaseForms, OutrasTeclasPassam) {
    foca(janela->edtCodigo);
    QTest::keyClicks(janela->edtCodigo, QStringLiteral("42"));
    QTest::keyClick(janela->edtCodigo, Qt::Key_Tab);
    EXPECT_EQ(janela->edtCodigo->text(), QStringLiteral("42"));
    EXPECT_EQ(janela->focusWidget(), janela->edtNome);
}

TEST_F(BaseForms, EscFechaPeloBotaoSair) {
    // from a field, from the memo and from a grid
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The previous pass closed the window, so it has to be shown and activated again before
        // focus can be set.
        janela->show();
        QApplication::setActiveWindow(janela.get());
        QWidget* alvo = i == 0 ? static_cast<QWidget*>(janela->edtNome)
                      : i == 1 ? static_cast<QWidget*>(janela->memo)
                               : static_cast<QWidget*>(janela->grade);
        foca(alvo);
        // Created anew in each pass, so the count starts at 0. One click proves that Esc went
        // through the button and did not merely close the window.
        QSignalSpy clique(janela->B_Sair, &QToolButton::clicked);
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_EQ(clique.count(), 1);
        EXPECT_FALSE(janela->isVisible());
    }
}

TEST_F(BaseForms, ErroNoManipuladorVaiAoTratadorDeExcecao) {
    std::vector<QString> recebidas;
    // The lambda writes to a local vector, so it may run only while this test is active; TearDown
    // removes it.
    InstalaManipuladorExcecao([&](QObject*, const QString& m) { recebidas.push_back(m); });
    janela->aoSair = [] { throw std::runtime_error("Falha ao sair"); };
    janela->B_Sair->click();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0], QStringLiteral("Falha ao sair"));
    EXPECT_TRUE(janela->isVisible());  // the handler stopped where it failed

    // The window is still open after the first failure, so the same button can be clicked again.
    // Abort() also stops the handler, but the message count has to stay at 1.
    janela->aoSair = [] { Abort(); };
    janela->B_Sair->click();
    EXPECT_EQ(recebidas.size(), 1u);  // silent
}
