/*
 * Drives the grid widget with real mouse and key events and checks that the screen and the core
 * agree. The dataset holds the rows and their ticks, the core grid holds the sort and the filtered
 * view over it, and the widget's model shows that view, so a click is often checked on both sides.
 * Model rows are positions in the view and differ from dataset rows once the grid is sorted or
 * filtered. Changes made directly in the core are followed by rowsChanged() or reload() before the
 * screen is checked. Later parts cover translated texts, searching without accents, and the filter
 * boxes lining up with their columns.
 */
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "common/forms/localizador_grade.h"
#include "common/views/grid_printer.h"
#include "grid/sample_orders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace zepra;
using views::GridTableModel;
using views::GridWidget;

namespace {

// Gives each test a fresh dataset, grid and visible widget over the five sample orders, 101 to
// 105, which stand in dataset rows 0 to 4. The helpers take model rows and field names, so tests
// need no fixed column positions.
class GridWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testdata::fillOrders(data);
        grid = std::make_unique<grid::Grid>(data, testdata::ordersGrid());
        widget = std::make_unique<GridWidget>(*grid);
        widget->resize(960, 320);
        widget->show();
        // Mouse events need a window that is really laid out. A failed ASSERT in SetUp also keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }

    GridTableModel& model() { return *widget->model(); }
    // Gives -1 for a field that is hidden.
    int col(const char* field) { return model().columnOf(field); }
    QString text(int row, const char* field) { return model().index(row, col(field)).data().toString(); }
    // Reads the raw value, so the number does not depend on the column's display format.
    qlonglong orderAt(int row) { return model().index(row, col("SEQUENCIAL_PEDIDO")).data(GridTableModel::RawValueRole).toLongLong(); }
    // Goes by dataset row, not by what is shown, so it also reveals ticks set on rows that the
    // filter hides.
    std::vector<int> ticks() {
        std::vector<int> out;
        for (size_t r = 0; r < data.rowCount(); ++r) out.push_back(grid::isTicked(data, r, "SELECIONADO") ? 1 : 0);
        return out;
    }
    // visualRect() is in viewport coordinates, so the click must go to the viewport and not to the
    // table around it.
    void clickCell(int row, int column) {
        const QRect r = widget->table()->visualRect(model().index(row, column));
        QTest::mouseClick(widget->table()->viewport(), Qt::LeftButton, {}, r.center());
    }
    // The middle of the section is clicked because a press near its edge would start a column
    // resize instead of a sort. The viewport position already allows for horizontal scrolling.
    void clickHeader(int column) {
        QHeaderView* h = widget->table()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }

    // Declared in the order they depend on each other: members are destroyed in reverse, so the
    // widget goes before its grid and the grid before its data.
    db::Dataset data;
    std::unique_ptr<grid::Grid> grid;
    std::unique_ptr<GridWidget> widget;
};

TEST_F(GridWidgetTest, ModelShowsFormattedValuesOfVisibleColumns) {
    ASSERT_EQ(model().columnCount(), 7);
    EXPECT_EQ(model().rowCount(), 5);
    // The tick column comes first and has an empty caption.
    const QStringList captions = {"", "Pedido", "Razão Social", "Emissão", "Peso", "Volumes", "Entrega"};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(model().headerData(c, Qt::Horizontal).toString(), captions[c]);
    // Hidden fields stay in the dataset but get no model column.
    EXPECT_EQ(col("SITUACAO"), -1);
    EXPECT_EQ(col("OBSERVACAO_PEDIDO"), -1);

    EXPECT_EQ(text(0, "TOTAL_PESO"), "1.234,50");
    EXPECT_EQ(text(4, "TOTAL_PESO"), "15.000,00");
    EXPECT_EQ(text(4, "TOTAL_QTDE"), "251");
    EXPECT_EQ(text(0, "DATA_EMISSAO"), "05/03/2024");
    EXPECT_EQ(text(1, "DATA_ENTREGA"), "09/03/2024 14:30:15");
    // Order 104 has no weight: a null shows as an empty cell, not as 0,00.
    EXPECT_EQ(text(3, "TOTAL_PESO"), "");
    EXPECT_EQ(text(2, "RAZAO_SOCIAL"), "Açougue São José");

    const QModelIndex check = model().index(0, col("SELECIONADO"));
    // The tick field holds a number; giving it as display data would print that number next to the
    // check box.
    EXPECT_FALSE(check.data(Qt::DisplayRole).isValid());
    EXPECT_EQ(check.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(check.flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model().index(0, col("RAZAO_SOCIAL")).flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model().index(0, col("RAZAO_SOCIAL")).flags() & Qt::ItemIsEditable);

    EXPECT_TRUE(model().alignmentOf(col("TOTAL_PESO")) & Qt::AlignRight);
    EXPECT_TRUE(model().alignmentOf(col("RAZAO_SOCIAL")) & Qt::AlignLeft);
    EXPECT_TRUE(model().alignmentOf(col("SELECIONADO")) & Qt::AlignHCenter);
}

TEST_F(GridWidgetTest, RowColoursAndStyle) {
    // Rows 1 and 3 are the orders whose SITUACAO is C and R; the A rows keep the normal text
    // colour.
    const std::vector<bool> red = {false, true, false, true, false};
    for (int r = 0; r < 5; ++r) {
        const QVariant fg = model().index(r, col("RAZAO_SOCIAL")).data(Qt::ForegroundRole);
        // The model gives no brush at all for a normal row, so the table's own palette decides its
        // colour.
        EXPECT_EQ(fg.isValid(), red[static_cast<size_t>(r)]) << "row " << r;
        if (fg.isValid()) {
            EXPECT_EQ(fg.value<QBrush>().color(), QColor(255, 0, 0));
        }
        // The stripes alternate by position on screen, starting with the tinted one.
        const QColor bg = model().index(r, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        EXPECT_EQ(bg, r % 2 == 0 ? QColor(241, 240, 237) : QColor(255, 255, 255)) << "row " << r;
    }
    const QPalette pal = widget->table()->palette();
    // The inactive group is checked too, so that the focused row keeps its colours when the window
    // loses the focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(pal.color(group, QPalette::Highlight), QColor(10, 36, 106));
        EXPECT_EQ(pal.color(group, QPalette::HighlightedText), QColor(255, 255, 255));
    }
    // Compared as text, so the style sheet must write the colour without spaces.
    EXPECT_TRUE(widget->table()->horizontalHeader()->styleSheet().contains("rgb(222,222,188)"));
}

// A click changes the current value only; the original value stays 0, which is how the dataset
// knows that row 1 is modified.
TEST_F(GridWidgetTest, ClickingTheCheckBoxTicksOnlyTheRowInMemory) {
    QSignalSpy toggled(widget.get(), &GridWidget::tickToggled);
    clickCell(1, col("SELECIONADO"));
    EXPECT_EQ(ticks(), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_TRUE(data.isModified(1));
    EXPECT_FALSE(data.isModified(0));
    EXPECT_EQ(data.originalValue(1, data.columnIndex("SELECIONADO")).toLongLong(), 0);
    EXPECT_EQ(model().index(1, col("SELECIONADO")).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_EQ(toggled.count(), 1);
    // The signal's second argument is the new state of the tick.
    EXPECT_EQ(toggled[0][1].toBool(), true);

    clickCell(1, col("SELECIONADO"));
    EXPECT_EQ(ticks(), (std::vector<int>{0, 0, 0, 0, 0}));

    // any other cell only moves the focus, and the dataset's current row follows it
    clickCell(2, col("RAZAO_SOCIAL"));
    EXPECT_EQ(ticks(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(widget->currentDatasetRow(), 2);
    EXPECT_EQ(data.currentRow(), 2);
}

// The key goes to the table and acts on its current index, so the index is set first.
TEST_F(GridWidgetTest, SpaceBarTicksTheFocusedRow) {
    widget->table()->setFocus();
    widget->table()->setCurrentIndex(model().index(3, col("SELECIONADO")));
    QTest::keyClick(widget->table(), Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<int>{0, 0, 0, 1, 0}));
}

// Clicks on one header go from ascending to descending to unsorted. Each pass starts from the
// state the last click left, so the steps cannot be reordered.
TEST_F(GridWidgetTest, HeaderClicksCycleTheSortOfTheSharedView) {
    struct Step {
        std::vector<qlonglong> orders;
        bool sorted;
        bool ascending;
    };
    // Ascending by weight: 104 has none, then 103, 102, 101 with 1.234,50 and 105 with 15.000,00.
    const std::vector<Step> steps = {
        {{104, 103, 102, 101, 105}, true, true},   // nulls first
        {{105, 101, 102, 103, 104}, true, false},
        {{101, 102, 103, 104, 105}, false, true},  // third click removes the sort
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        clickHeader(col("TOTAL_PESO"));
        std::vector<qlonglong> shown, viewOrders;
        for (int r = 0; r < model().rowCount(); ++r) shown.push_back(orderAt(r));
        // The view lists dataset rows in shown order. Comparing it as well proves that the core
        // itself was sorted, and not just a copy inside the table.
        for (size_t row : grid->view().rows()) viewOrders.push_back(data.value(row, "SEQUENCIAL_PEDIDO").toLongLong());
        EXPECT_EQ(shown, steps[k].orders) << "click " << k + 1;
        EXPECT_EQ(viewOrders, steps[k].orders) << "click " << k + 1;
        // Must be an ASSERT, since the next lines read the value of the optional.
        ASSERT_EQ(grid->sortOrder().has_value(), steps[k].sorted) << "click " << k + 1;
        if (steps[k].sorted) {
            EXPECT_EQ(grid->sortOrder()->first, "TOTAL_PESO");
            EXPECT_EQ(grid->sortOrder()->second, steps[k].ascending);
        }
    }
}

// The widget must take over a sort that was set before it existed, instead of resetting it while
// it sets up its header.
TEST(GridWidgetBinding, ASortOfTheCoreSurvivesBindingAndShowsInTheHeader) {
    db::Dataset data;
    testdata::fillOrders(data);
    grid::Grid visible(data, testdata::ordersGrid());
    visible.sortBy("TOTAL_PESO", false);
    GridWidget a(visible);
    EXPECT_EQ(a.table()->horizontalHeader()->sortIndicatorSection(), a.model()->columnOf("TOTAL_PESO"));
    EXPECT_EQ(a.table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Descending by weight puts order 105, in dataset row 4, on top.
    EXPECT_EQ(a.model()->datasetRow(0), 4u);

    // A second grid over the same dataset has its own sort, so the first one does not affect it.
    grid::Grid hidden(data, testdata::ordersGrid());
    // No header section can show this sort, yet binding must not clear it.
    hidden.sortBy("SITUACAO", false);  // a hidden field: R, C, then the A rows
    GridWidget b(hidden);
    ASSERT_TRUE(hidden.sortOrder().has_value());
    EXPECT_EQ(b.model()->datasetRow(0), 3u);
    EXPECT_EQ(b.model()->datasetRow(1), 1u);
}

// The column widths act as shares: 100 and 300 split the table 1 to 3, so a viewport of 880 pixels
// would give 220 and 660.
TEST(GridWidgetBinding, AutoWidthFillsTheTableKeepingProportions) {
    db::Dataset data;
    testdata::fillOrders(data);
    grid::GridDefinition def;
    def.addColumn("SEQUENCIAL_PEDIDO", "Código", 100);
    def.addColumn("RAZAO_SOCIAL", "Cliente", 300);
    def.setAutoWidth(true);
    grid::Grid g(data, def);
    GridWidget w(g);
    w.resize(900, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const int a = w.table()->columnWidth(0), b = w.table()->columnWidth(1);
    // The sum must match to the pixel, so what rounding leaves over has to go to one of the
    // columns; the ratio below gets a tolerance for that.
    EXPECT_EQ(a + b, w.table()->viewport()->width());
    EXPECT_NEAR(static_cast<double>(b) / a, 3.0, 0.1);
}

TEST_F(GridWidgetTest, SortKeepsTheFocusOnTheSameOrder) {
    clickCell(1, col("RAZAO_SOCIAL"));  // order 102
    clickHeader(col("TOTAL_PESO"));     // ascending: 104 103 102 101 105
    // The focus follows the order and not the position: 102 moves from view row 1 to view row 2,
    // while its dataset row stays 1.
    EXPECT_EQ(widget->table()->currentIndex().row(), 2);
    EXPECT_EQ(widget->currentDatasetRow(), 1);
}

// Filter, footer totals and tick buttons all work on the same view, so a filter has to change all
// three together.
TEST_F(GridWidgetTest, FilterRowDrivesTheViewTheFooterAndTheTickButtons) {
    QLineEdit* edit = widget->filterEdit("RAZAO_SOCIAL");
    ASSERT_NE(edit, nullptr);
    // The tick column has no filter box, so callers must expect a null pointer here.
    EXPECT_EQ(widget->filterEdit("SELECIONADO"), nullptr);
    EXPECT_EQ(widget->footerText("TOTAL_PESO"), "17.215,13");
    EXPECT_EQ(widget->footerText("SEQUENCIAL_PEDIDO"), "Total:5");

    // Typed key by key, with nothing to confirm the text: the filter applies while typing.
    QTest::keyClicks(edit, "padaria");
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(grid->view().size(), 2u);
    EXPECT_EQ(orderAt(0), 101);
    EXPECT_EQ(orderAt(1), 104);
    // Orders 101 and 104 remain; 104 has no weight and adds nothing, so the total is the weight of
    // 101.
    EXPECT_EQ(widget->footerText("TOTAL_PESO"), "1.234,50");
    EXPECT_EQ(widget->footerText("SEQUENCIAL_PEDIDO"), "Total:2");
    // footerText() gives the value; the labels are searched as well to prove that it reached the
    // screen.
    const auto labels = widget->findChildren<QLabel*>();
    QStringList shownFooters;
    for (const QLabel* l : labels) shownFooters << l->text();
    EXPECT_TRUE(shownFooters.contains("Total:2"));
    EXPECT_TRUE(shownFooters.contains("1.234,50"));

    widget->tickVisible(grid::TickMode::Tick);  // "Selecionar Todos" under a filter
    // The visible rows are dataset rows 0 and 3; the hidden rows stay unticked.
    EXPECT_EQ(ticks(), (std::vector<int>{1, 0, 0, 1, 0}));
    EXPECT_EQ(model().index(1, col("SELECIONADO")).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    widget->clearFilter();
    EXPECT_EQ(model().rowCount(), 5);
    EXPECT_TRUE(edit->text().isEmpty());
    // With the filter gone, Invert covers all five rows: 1 0 0 1 0 becomes 0 1 1 0 1.
    widget->tickVisible(grid::TickMode::Invert);
    EXPECT_EQ(ticks(), (std::vector<int>{0, 1, 1, 0, 1}));
}

// Shows which call belongs to which change: rowsChanged() after values changed in the core,
// reload() after rows were replaced or the set of visible columns changed.
TEST_F(GridWidgetTest, OperationsOnTheCoreShowAfterRowsChangedAndReload) {
    grid->tickVisible(grid::TickMode::Tick);
    widget->rowsChanged();
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(model().index(r, col("SELECIONADO")).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    data.clearRows();
    data.appendRow({qlonglong(0), qlonglong(900), QString("Novo Cliente"), QString("A"), QDate(2025, 1, 2),
                    10.0, 1.0, QString(), QDateTime()});
    // Showing one more field takes the model from 7 columns to 8.
    grid->definition().setVisible("SITUACAO", true);
    widget->reload();
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().columnCount(), 8);
    EXPECT_EQ(text(0, "RAZAO_SOCIAL"), "Novo Cliente");
    EXPECT_EQ(widget->footerText("SEQUENCIAL_PEDIDO"), "Total:1");
}

TEST_F(GridWidgetTest, ScreenshotForAPerson) {
    clickCell(1, col("SELECIONADO"));
    clickCell(2, col("RAZAO_SOCIAL"));
    clickHeader(col("SEQUENCIAL_PEDIDO"));
    // Dates are shown with slashes, so this puts text in a filter box without hiding the dated
    // rows.
    QTest::keyClicks(widget->filterEdit("DATA_EMISSAO"), "/");
    const QImage shot = widget->grab().toImage();
    const QString file = QStringLiteral(ZEPRA_ARTIFACT_DIR "/grid_widget.png");
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
    // the header strip carries the header colour
    const QHeaderView* h = widget->table()->horizontalHeader();
    // The point is in the widget's logical coordinates, but the picture is in device pixels: at a
    // ratio of 2, point (100, 10) is pixel (200, 20). Three pixels in from the section's start
    // keeps the sample off its edge.
    const QPoint inHeader = h->mapTo(widget.get(), QPoint(h->sectionViewportPosition(2) + 3, h->height() / 2));
    EXPECT_EQ(shot.pixelColor(inHeader * shot.devicePixelRatio()), QColor(222, 222, 188));
}

} // namespace

// ---- the grid's own texts: built in, or from the translation file ------------------------------

namespace {

// The five strings after the file are the texts expected on screen. They are UTF-8, hence the
// fromUtf8() around each of them.
struct CasoTextos {
    const char* nome;
    const char* arquivo;  ///< traducaodevexpress.ini contents; nullptr: no file
    const char* filtro, *crescente, *decrescente, *semOrdem, *pagina;
};

class TextosDaGrade : public ::testing::TestWithParam<CasoTextos> {};

// Neither the widget nor the static pageText() is handed the localizer, so the texts reach them
// through state shared by the program. That is why the localizer is set up before the widget is
// built.
TEST_P(TextosDaGrade, FiltroMenuDaColunaEPaginas) {
    const CasoTextos& c = GetParam();
    forms::LocalizadorGrade localizador;
    if (c.arquivo) {
        ASSERT_TRUE(localizador.LoadFromData(QByteArray(c.arquivo)));
        // Index 1 is the second section of the file; a file with a single section still has that
        // one used, as the last case shows.
        localizador.SetLanguageIndex(1);  // what the data module selects
        localizador.SetActive(true);
    }
    db::Dataset data;
    testdata::fillOrders(data);
    grid::Grid g(data, testdata::ordersGrid());
    GridWidget w(g);
    w.resize(900, 300);
    w.show();
    // the filter row invites in its first box
    EXPECT_EQ(w.filterEdit("SEQUENCIAL_PEDIDO")->placeholderText(), QString::fromUtf8(c.filtro));
    EXPECT_TRUE(w.filterEdit("RAZAO_SOCIAL")->placeholderText().isEmpty());

    // the column menu, in the chosen texts, and it works
    const int coluna = w.model()->columnOf("TOTAL_PESO");
    // The test owns the menu it gets back, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(w.columnMenu(coluna));
    const auto acoes = menu->actions();
    ASSERT_EQ(acoes.size(), 3);
    EXPECT_EQ(acoes[0]->text(), QString::fromUtf8(c.crescente));
    EXPECT_EQ(acoes[1]->text(), QString::fromUtf8(c.decrescente));
    EXPECT_EQ(acoes[2]->text(), QString::fromUtf8(c.semOrdem));
    EXPECT_FALSE(acoes[2]->isEnabled());  // nothing sorted yet
    // Triggering the action, without opening the menu, must sort the core grid just as a header
    // click does.
    acoes[1]->trigger();
    ASSERT_TRUE(g.sortOrder().has_value());
    EXPECT_EQ(g.sortOrder()->first, "TOTAL_PESO");
    EXPECT_FALSE(g.sortOrder()->second);
    // A new menu is requested because the state of the actions is looked up when the menu is
    // built.
    std::unique_ptr<QMenu> outro(w.columnMenu(coluna));
    EXPECT_TRUE(outro->actions()[2]->isEnabled());
    outro->actions()[2]->trigger();
    EXPECT_FALSE(g.sortOrder().has_value());

    // and the printed pages
    EXPECT_EQ(views::GridPrinter::pageText(1, 3), QString::fromUtf8(c.pagina));
}

// Covers no file, a full second section, a section with some keys left out, and a file with one
// section. A missing key falls back to the built-in text by itself, without dropping the keys that
// are present.
INSTANTIATE_TEST_SUITE_P(
    Casos, TextosDaGrade,
    ::testing::Values(
        CasoTextos{"sem_arquivo", nullptr, "Clique aqui para definir um filtro", "Ordem Crescente",
                   "Ordem Decrescente", "Remover Ordenação", "Página 2 de 3"},
        CasoTextos{"segunda_secao", "[English]\nscxGridFilterRowInfoText=Click here to define a filter\n"
                                    "[Español]\nscxGridFilterRowInfoText=Haga clic para filtrar\n"
                                    "cxSGridSortColumnAsc=Orden ascendente\ncxSGridSortColumnDesc=Orden descendente\n"
                                    "cxSGridClearSorting=Quitar orden\nPrintPageNofM=Página %1 de %2 (es)\n",
                   "Haga clic para filtrar", "Orden ascendente", "Orden descendente", "Quitar orden",
                   "Página 2 de 3 (es)"},
        CasoTextos{"chave_ausente_fica_a_padrao", "[A]\nx=y\n[B]\ncxSGridSortColumnAsc=Crescente\n",
                   "Clique aqui para definir um filtro", "Crescente", "Ordem Decrescente", "Remover Ordenação",
                   "Página 2 de 3"},
        CasoTextos{"uma_secao_so", "[Português]\ncxSGridClearSorting=Tirar a ordem\n",
                   "Clique aqui para definir um filtro", "Ordem Crescente", "Ordem Decrescente", "Tirar a ordem",
                   "Página 2 de 3"}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace

namespace {

// An empty list of orders means that the text must find nothing.
struct CasoPesquisa {
    const char* nome;
    const char* coluna;  ///< filter box of this column; nullptr: the search box over every column
    const char* texto;
    // In dataset order, since no test of this suite sorts the grid.
    std::vector<qlonglong> pedidos;
};

// Uses WithParamInterface because the fixture is already a Test; TestWithParam would bring in that
// base a second time.
class PesquisaTeste : public GridWidgetTest, public ::testing::WithParamInterface<CasoPesquisa> {};

// Users type without accents and in any case; the list still finds "Açougue São José".
TEST_P(PesquisaTeste, AcentosEMaiusculasNaoImportam) {
    const CasoPesquisa& c = GetParam();
    QLineEdit* edit = c.coluna ? widget->filterEdit(c.coluna) : widget->searchEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromUtf8(c.texto));
    // The box must keep the text as typed; accents and case are ignored when comparing, not
    // removed from the input.
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.texto));
    std::vector<qlonglong> mostrados;
    for (int r = 0; r < model().rowCount(); ++r) mostrados.push_back(orderAt(r));
    EXPECT_EQ(mostrados, c.pedidos);
    // the tick buttons walk the same rows
    widget->tickVisible(grid::TickMode::Tick);
    // All rows start unticked, so the number of ticks must equal the number of rows found, also
    // when that is zero.
    int marcados = 0;
    for (int t : ticks()) marcados += t;
    EXPECT_EQ(marcados, static_cast<int>(c.pedidos.size()));
}

// The search looks at the text as shown: "15.000" finds order 105 by its formatted weight, dot
// included. "sao paulo" finds nothing although one client has "São" in the name, so matching part
// of the typed text is not enough.
INSTANTIATE_TEST_SUITE_P(
    Casos, PesquisaTeste,
    ::testing::Values(CasoPesquisa{"filtro_sem_acento", "RAZAO_SOCIAL", "sao jose", {103}},
                      CasoPesquisa{"filtro_com_acento_e_maiusculas", "RAZAO_SOCIAL", "AÇOUGUE SÃO", {103}},
                      CasoPesquisa{"filtro_cedilha_sem_cedilha", "RAZAO_SOCIAL", "acougue", {103}},
                      CasoPesquisa{"filtro_maiusculas", "RAZAO_SOCIAL", "PADARIA", {101, 104}},
                      CasoPesquisa{"filtro_preco", "RAZAO_SOCIAL", "bom preco", {102}},
                      CasoPesquisa{"pesquisa_nome", nullptr, "sao jose", {103}},
                      CasoPesquisa{"pesquisa_peso_formatado", nullptr, "15.000", {105}},
                      CasoPesquisa{"pesquisa_pedido", nullptr, "104", {104}},
                      CasoPesquisa{"pesquisa_sem_resultado", nullptr, "sao paulo", {}}),
    [](const auto& info) { return std::string(info.param.nome); });

// Both conditions must hold: "padaria" leaves 101 and 104, and "central" then leaves 101.
TEST_F(GridWidgetTest, PesquisaSomaSeAoFiltroDaColunaELimpaComEle) {
    QTest::keyClicks(widget->filterEdit("RAZAO_SOCIAL"), "padaria");
    QTest::keyClicks(widget->searchEdit(), "central");
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(orderAt(0), 101);
    widget->clearFilter();
    EXPECT_TRUE(widget->searchEdit()->text().isEmpty());
    EXPECT_EQ(model().rowCount(), 5);
    // Hiding the filter row hides the search box along with it.
    widget->setFilterRowVisible(false);
    EXPECT_FALSE(widget->searchEdit()->isVisible());
}

// Space ticks the focused row whichever cell of it has the focus, once.
TEST_F(GridWidgetTest, EspacoMarcaALinhaEmQualquerColuna) {
    widget->table()->setFocus();
    widget->table()->setCurrentIndex(model().index(2, col("RAZAO_SOCIAL")));
    QTest::keyClick(widget->table(), Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<int>{0, 0, 1, 0, 0}));
    // A second press on another cell of the same row takes the tick off again, so the key acts on
    // the row and not on the cell.
    widget->table()->setCurrentIndex(model().index(2, col("TOTAL_PESO")));
    QTest::keyClick(widget->table(), Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<int>{0, 0, 0, 0, 0}));
    // Qt's item views toggle a checkable cell on Space by themselves. If the row handling toggled
    // it too, the tick would be set and cleared at once, and this would read 0.
    widget->table()->setCurrentIndex(model().index(1, col("SELECIONADO")));
    QTest::keyClick(widget->table(), Qt::Key_Space);
    EXPECT_EQ(ticks(), (std::vector<int>{0, 1, 0, 0, 0}));
}

// Each filter box starts where its column starts and is as wide, also over an empty list.
void esperaFiltrosAlinhados(GridWidget& w, const char* quando) {
    // Resizes and moves still in the event queue must be done before positions are compared.
    QApplication::processEvents();
    QHeaderView* h = w.table()->horizontalHeader();
    // The visible strip of the table, from inicio to fim, in the widget's coordinates; header and
    // filter boxes are mapped to the same system.
    const int inicio = w.table()->viewport()->mapTo(&w, QPoint(0, 0)).x();
    const int fim = inicio + w.table()->viewport()->width();
    for (int c = 0; c < w.model()->columnCount(); ++c) {
        QLineEdit* e = w.filterEdit(w.model()->columnAt(c).field);
        if (!e) continue;
        const int x = h->viewport()->mapTo(&w, QPoint(h->sectionViewportPosition(c), 0)).x();
        // Only columns entirely outside the strip are skipped; one that is partly visible must
        // still have its box in place.
        if (x >= fim || x + h->sectionSize(c) <= inicio) continue;  // scrolled out of sight
        EXPECT_TRUE(e->isVisible()) << quando << " coluna " << c;
        EXPECT_EQ(e->mapTo(&w, QPoint(0, 0)).x(), x) << quando << " coluna " << c;
        // The box stops at the right edge of the table: a section 120 wide that starts 50 pixels
        // before fim gets a box of 50. A column cut off on the left keeps its full width and
        // starts before inicio.
        EXPECT_EQ(e->width(), std::min(h->sectionSize(c), fim - x)) << quando << " coluna " << c;
    }
}

// The list becomes empty in two ways, by a filter that matches nothing and by a reload without
// rows, and the header must keep its place in both.
TEST_F(GridWidgetTest, FiltrosAlinhadosComAsColunasQuandoAListaEsvazia) {
    esperaFiltrosAlinhados(*widget, "com linhas");
    QTest::keyClicks(widget->filterEdit("RAZAO_SOCIAL"), "nenhuma");
    ASSERT_EQ(model().rowCount(), 0);
    esperaFiltrosAlinhados(*widget, "filtrada vazia");
    // Cleared first, so that the second empty list comes from the dataset and not from the filter.
    widget->clearFilter();
    data.clearRows();
    widget->reload();
    ASSERT_EQ(model().rowCount(), 0);
    esperaFiltrosAlinhados(*widget, "recarregada vazia");
}

// The window is narrower than the columns, so the table scrolls sideways and the boxes have to
// move with the header.
TEST(GridWidgetEstreito, FiltrosAlinhadosDepoisDeRolarEEsvaziar) {
    db::Dataset data;
    testdata::fillOrders(data);
    grid::Grid grade(data, testdata::ordersGrid());
    GridWidget widget(grade);
    widget.resize(420, 260);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    // At the far right the first columns are out of sight, which makes any box that ignores the
    // scroll offset show up as misplaced.
    widget.table()->horizontalScrollBar()->setValue(widget.table()->horizontalScrollBar()->maximum());
    esperaFiltrosAlinhados(widget, "rolada");
    QTest::keyClicks(widget.filterEdit("RAZAO_SOCIAL"), "nenhuma");
    ASSERT_EQ(widget.model()->rowCount(), 0);
    // Emptying the list must not leave the header at one scroll offset and the boxes at another.
    esperaFiltrosAlinhados(widget, "rolada e vazia");
}

} // namespace
