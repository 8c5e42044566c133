#include "common/grid/grid.h"
#include "sample_orders.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zepra;
using grid::TickMode;

namespace {

std::vector<int> ticks(const db::Dataset& d) {
    std::vector<int> out;
    for (size_t r = 0; r < d.rowCount(); ++r) out.push_back(grid::isTicked(d, r, "SELECIONADO") ? 1 : 0);
    return out;
}

std::vector<qlonglong> shownOrders(const grid::Grid& g) {
    std::vector<qlonglong> out;
    for (size_t r : g.view().rows()) out.push_back(g.dataset().value(r, "SEQUENCIAL_PEDIDO").toLongLong());
    return out;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override { testdata::fillOrders(data); }
    void setTicks(grid::Grid& g, const std::vector<int>& values) {
        for (size_t r = 0; r < values.size(); ++r) g.setTicked(r, values[r] == 1);
    }
    db::Dataset data;
};

// ---- tick helpers: only the rows the view shows change ----

struct TickCase {
    const char* name;
    TickMode mode;
    const char* filter;          // on RAZAO_SOCIAL; empty = none
    std::vector<int> before, after;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TickVisibleTest : public GridTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickVisibleTest, ChangesOnlyShownRows) {
    const TickCase& c = GetParam();
    grid::Grid g(data, testdata::ordersGrid());
    setTicks(g, c.before);
    g.setFilterText("RAZAO_SOCIAL", c.filter);
    const size_t shown = g.view().size();
    EXPECT_EQ(g.tickVisible(c.mode), shown);
    EXPECT_EQ(ticks(data), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TickVisibleTest,
    ::testing::Values(
        // the filter "padaria" shows rows 0 and 3 only
        TickCase{"tick_filtered", TickMode::Tick, "padaria", {0, 1, 0, 0, 0}, {1, 1, 0, 1, 0}},
        TickCase{"untick_filtered", TickMode::Untick, "padaria", {1, 1, 1, 1, 0}, {0, 1, 1, 0, 0}},
        TickCase{"invert_filtered", TickMode::Invert, "padaria", {1, 1, 0, 0, 1}, {0, 1, 0, 1, 1}},
        TickCase{"tick_all", TickMode::Tick, "", {0, 1, 0, 0, 0}, {1, 1, 1, 1, 1}},
        TickCase{"invert_all", TickMode::Invert, "", {1, 0, 0, 1, 0}, {0, 1, 1, 0, 1}},
        TickCase{"filter_hides_everything", TickMode::Tick, "nenhum cliente", {0, 1, 0, 0, 0},
                 {0, 1, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridTest, InvertSortedByTickColumnVisitsEachShownRowOnce) {
    grid::Grid g(data, testdata::ordersGrid());
    setTicks(g, {1, 0, 0, 0, 1});
    g.sortBy("SELECIONADO");  // every edit reorders the live view
    g.tickVisible(TickMode::Invert);
    EXPECT_EQ(ticks(data), (std::vector<int>{0, 1, 1, 1, 0}));
}

TEST_F(GridTest, TicksStayInMemoryWithTheColumnType) {
    grid::Grid g(data, testdata::ordersGrid());
    g.tickVisible(TickMode::Tick);
    for (size_t r = 0; r < data.rowCount(); ++r) {
        EXPECT_TRUE(data.isModified(r));
        EXPECT_EQ(data.originalValue(r, data.columnIndex("SELECIONADO")).toLongLong(), 0);
        EXPECT_EQ(data.value(r, "SELECIONADO").typeId(), QMetaType::LongLong);
    }
    EXPECT_EQ(grid::tickedVisibleRows(g.view(), "SELECIONADO").size(), 5u);
}

TEST(TickValue, TextTickColumnKeepsText) {
    db::Dataset d;
    d.defineColumns({{"SELECIONADO", 0, db::ValueKind::Text}, {"CODIGO", 0, db::ValueKind::Text}});
    d.appendRow({QString("0"), QString("A")});
    d.appendRow({QString("1"), QString("B")});
    db::DatasetView v(d);
    grid::tickVisibleRows(d, v, "SELECIONADO", TickMode::Invert);
    EXPECT_EQ(d.value(0, "SELECIONADO"), QVariant(QString("1")));
    EXPECT_EQ(d.value(1, "SELECIONADO"), QVariant(QString("0")));
}

TEST(TickValue, ViewOfAnotherDatasetIsRefused) {
    db::Dataset a, b;
    testdata::fillOrders(a);
    testdata::fillOrders(b);
    db::DatasetView v(b);
    EXPECT_THROW(grid::tickVisibleRows(a, v, "SELECIONADO", TickMode::Tick), std::invalid_argument);
}

// ---- filter and sort drive the shared view ----

TEST_F(GridTest, FilterMatchesShownTextOfEveryConditionedColumn) {
    grid::Grid g(data, testdata::ordersGrid());
    g.setFilterText("TOTAL_PESO", "1.234");  // shown as "1.234,50"
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101}));
    g.setFilterText("TOTAL_PESO", "");
    g.setFilterText("DATA_EMISSAO", "/03/");
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101, 102, 103}));
    g.setFilterText("RAZAO_SOCIAL", "SÃO");  // case ignored, accents kept
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{103}));
    EXPECT_TRUE(g.isFiltered());
    g.clearFilter();
    EXPECT_EQ(g.view().size(), 5u);
    EXPECT_FALSE(g.isFiltered());
}

TEST_F(GridTest, BaseFilterCombinesWithTheUsersFilter) {
    grid::Grid g(data, testdata::ordersGrid());
    g.setBaseFilter([](const db::Dataset& d, size_t r) { return d.value(r, "SITUACAO").toString() == "A"; });
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101, 103, 105}));
    g.setFilterText("RAZAO_SOCIAL", "padaria");
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101}));
    g.setBaseFilter(nullptr);
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101, 104}));
}

TEST_F(GridTest, SortByValuesNotByText) {
    grid::Grid g(data, testdata::ordersGrid());
    g.sortBy("TOTAL_PESO", false);
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{105, 101, 102, 103, 104}));
    g.sortBy("RAZAO_SOCIAL");
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{103, 102, 101, 104, 105}));
    ASSERT_TRUE(g.sortOrder().has_value());
    EXPECT_EQ(g.sortOrder()->first, "RAZAO_SOCIAL");
    g.clearSort();
    EXPECT_EQ(shownOrders(g), (std::vector<qlonglong>{101, 102, 103, 104, 105}));
}

// ---- what cells and footers show ----

TEST_F(GridTest, DisplayTextAppliesMasks) {
    grid::Grid g(data, testdata::ordersGrid());
    EXPECT_EQ(g.displayText(0, "TOTAL_PESO"), "1.234,50");
    EXPECT_EQ(g.displayText(4, "TOTAL_QTDE"), "251");
    EXPECT_EQ(g.displayText(0, "DATA_EMISSAO"), "05/03/2024");
    EXPECT_EQ(g.displayText(1, "DATA_ENTREGA"), "09/03/2024 14:30:15");
    EXPECT_EQ(g.displayText(3, "TOTAL_PESO"), "");
    EXPECT_EQ(g.displayText(3, "DATA_EMISSAO"), "");
    EXPECT_EQ(g.displayText(0, "CAMPO_INEXISTENTE"), "");
}

TEST_F(GridTest, FooterFollowsTheShownRows) {
    grid::Grid g(data, testdata::ordersGrid());
    const auto& sums = g.definition().summaries();
    EXPECT_EQ(g.summaryText(sums[0]), "17.215,13");  // 17215.125, half away from zero
    EXPECT_EQ(g.summaryText(sums[1]), "Total:5");
    g.setFilterText("RAZAO_SOCIAL", "padaria");
    EXPECT_EQ(g.summaryText(sums[0]), "1.234,50");  // the null weight is skipped
    EXPECT_EQ(g.summaryText(sums[1]), "Total:2");
    g.setFilterText("RAZAO_SOCIAL", "nenhum");
    EXPECT_EQ(g.summaryText(sums[0]), "");
    EXPECT_EQ(g.summaryText(sums[1]), "Total:0");
}

TEST_F(GridTest, MinMaxAverage) {
    grid::Grid g(data, testdata::ordersGrid());
    EXPECT_EQ(g.summaryText({"DATA_EMISSAO", grid::SummaryKind::Min, {}}), "05/03/2024");
    EXPECT_EQ(g.summaryText({"DATA_EMISSAO", grid::SummaryKind::Max, {}}), "31/12/2024");
    EXPECT_EQ(g.summaryText({"TOTAL_QTDE", grid::SummaryKind::Average, "0.00"}), "54,80");
}

TEST_F(GridTest, RowColoursByRule) {
    grid::Grid g(data, testdata::ordersGrid());
    const std::vector<bool> red = {false, true, false, true, false};
    for (size_t r = 0; r < red.size(); ++r) {
        const auto c = g.rowTextColor(r);
        EXPECT_EQ(c.has_value(), red[r]) << "row " << r;
        if (c) {
            EXPECT_EQ(*c, grid::Color::red());
        }
    }
}

TEST(GridDefinition, VisibleColumnsInOrderAndToggles) {
    grid::GridDefinition d = testdata::ordersGrid();
    std::vector<QString> fields;
    for (const auto* c : d.visibleColumns()) fields.push_back(c->field);
    EXPECT_EQ(fields, (std::vector<QString>{"SELECIONADO", "SEQUENCIAL_PEDIDO", "RAZAO_SOCIAL",
                                            "DATA_EMISSAO", "TOTAL_PESO", "TOTAL_QTDE", "DATA_ENTREGA"}));
    d.setVisible("situacao", true);
    EXPECT_EQ(d.visibleColumns().size(), 8u);
    EXPECT_EQ(d.tickField(), "SELECIONADO");
    EXPECT_THROW(d.setVisible("NAO_EXISTE", true), std::invalid_argument);
}

} // namespace
