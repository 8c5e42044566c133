/*
 * Runs a query into an in-memory row set and checks how its cursor, edits and parameters behave,
 * then how a sorted and filtered view reads from it. The fixture creates a temp table, sets the
 * bound parameter and opens the query, in that order, so its tests start with ids 1, 2, 4 and 5 at
 * row indexes 0 to 3. Edits address rows by index and stay in memory until an update statement is
 * attached and applied. The last tests need no database: they define columns by hand or call the
 * view's comparison directly.
 */
#include "common/db/dataset.h"
#include "common/db/error.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace zepra;
using db::Dataset;
using db::DatasetView;

namespace {

class DatasetTest : public ::testing::Test {
protected:
    db::Connection conn = test::connect();
    // The aliases are the names the tests look up. SELECIONADO is a constant with no table column
    // behind it, so a tick has nowhere to be stored.
    Dataset pedidos{
        "SELECT 0 AS SELECIONADO, id AS SEQUENCIAL_PEDIDO, cliente AS NOME, peso AS PESO, dt AS DATA "
        "FROM t_ped WHERE peso >= :PESO_MIN ORDER BY id"};

    void SetUp() override {
        conn.executeScript(
            "CREATE TEMP TABLE t_ped (id integer primary key, cliente text, peso numeric, dt date);"
            "INSERT INTO t_ped VALUES (1, 'beta', 10.5, '2026-01-03'), (2, 'Alfa', 2, '2026-01-01'),"
            " (3, 'gama', NULL, '2026-01-02'), (4, 'alfa', 7, NULL), (5, 'delta', 0, '2026-01-05');");
        pedidos.params().set("PESO_MIN", 0);
        pedidos.open(conn);
    }

    // A view yields row indexes of the dataset beneath it, resolved here through pedidos, so v
    // must be a view over pedidos.
    std::vector<int> ids(const DatasetView& v) {
        std::vector<int> out;
        for (size_t r : v.rows()) out.push_back(pedidos.value(r, "SEQUENCIAL_PEDIDO").toInt());
        return out;
    }
};

} // namespace

TEST_F(DatasetTest, OpensWithCurrentRowAndCaseInsensitiveFields) {
    ASSERT_EQ(pedidos.rowCount(), 4u);  // NULL peso is filtered by the statement
    EXPECT_EQ(pedidos.currentRow(), 0);
    EXPECT_EQ(pedidos.field("sequencial_pedido").toInt(), 1);
    std::vector<int> walked;
    for (pedidos.first(); !pedidos.eof(); pedidos.next()) walked.push_back(pedidos.field("Sequencial_Pedido").toInt());
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 4, 5}));
    EXPECT_THROW(pedidos.field("NAO_EXISTE"), db::UsageError);
    // The loop above left the cursor past the end. 'Alfa' (id 2) comes before 'alfa' (id 4), so
    // landing on id 4 shows that the match is case-sensitive.
    EXPECT_TRUE(pedidos.locate("NOME", QString("alfa")));
    EXPECT_EQ(pedidos.field("SEQUENCIAL_PEDIDO").toInt(), 4);
    // A search that finds nothing leaves the cursor where it was, on id 4.
    EXPECT_FALSE(pedidos.locate("NOME", QString("zeta")));
    EXPECT_EQ(pedidos.field("SEQUENCIAL_PEDIDO").toInt(), 4);
}

TEST_F(DatasetTest, TickEditsStayInMemoryWithoutAnUpdateStatement) {
    pedidos.setValue(1, "SELECIONADO", 1);
    EXPECT_TRUE(pedidos.isModified(1));
    EXPECT_EQ(pedidos.originalValue(1, pedidos.requireColumn("SELECIONADO")).toInt(), 0);
    // With no update statement set, nothing is written and the edit survives; refresh then reads
    // the constant 0 again.
    EXPECT_EQ(pedidos.applyUpdates(conn), 0u);
    EXPECT_EQ(pedidos.value(1, "SELECIONADO").toInt(), 1);
    pedidos.refresh(conn);
    EXPECT_EQ(pedidos.value(1, "SELECIONADO").toInt(), 0);
    pedidos.setValue(2, "NOME", QString("x"));
    pedidos.cancelUpdates();
    EXPECT_EQ(pedidos.value(2, "NOME").toString(), "alfa");
}

TEST_F(DatasetTest, AttachedUpdateStatementWritesEditedRowsOnly) {
    // The OLD_ prefix binds the value as it was loaded, so the WHERE clause still finds a row
    // whose key was edited.
    pedidos.setUpdateSql("UPDATE t_ped SET cliente = :NOME WHERE id = :OLD_SEQUENCIAL_PEDIDO");
    pedidos.setValue(0, "NOME", QString("BETA NOVO"));
    EXPECT_EQ(pedidos.applyUpdates(conn), 1u);
    EXPECT_FALSE(pedidos.isModified(0));
    EXPECT_EQ(conn.queryValue("SELECT cliente FROM t_ped WHERE id = 1").toString(), "BETA NOVO");
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_ped WHERE cliente = 'Alfa'").toInt(), 1);
}

TEST_F(DatasetTest, FailedReopenKeepsTheRowsItHad) {
    pedidos.params().set("PESO_MIN", QString("not a number"));
    EXPECT_THROW(pedidos.open(conn), db::DbError);
    EXPECT_EQ(pedidos.rowCount(), 4u);
}

TEST_F(DatasetTest, ViewFiltersAndSortsAndFollowsEdits) {
    DatasetView view(pedidos);
    EXPECT_EQ(ids(view), (std::vector<int>{1, 2, 4, 5}));
    view.setSort({{pedidos.requireColumn("NOME"), true}, {pedidos.requireColumn("SEQUENCIAL_PEDIDO"), false}});
    // Names tie on alfa/Alfa, and the second key, descending, puts 4 before 2.
    EXPECT_EQ(ids(view), (std::vector<int>{4, 2, 1, 5}));  // alfa/Alfa case-insensitive, then id desc
    view.setSort({{pedidos.requireColumn("DATA"), true}});
    EXPECT_EQ(ids(view), (std::vector<int>{4, 2, 1, 5}));  // null date first
    view.setSort({{pedidos.requireColumn("PESO"), false}});
    // Weights descend as 10.5, 7, 2, 0; compared as text, 10.5 would fall after 7 and 2.
    EXPECT_EQ(ids(view), (std::vector<int>{1, 4, 2, 5}));

    const int sel = pedidos.requireColumn("SELECIONADO");
    view.setFilter([sel](const Dataset& d, size_t r) { return d.value(r, sel).toInt() == 1; });
    EXPECT_TRUE(ids(view).empty());
    pedidos.setValue(3, sel, 1);  // the view sees the edit
    EXPECT_EQ(ids(view), (std::vector<int>{5}));
    view.clearFilter();
    EXPECT_EQ(view.size(), 4u);
}

TEST(DatasetMemory, DefinedColumnsAndAppendedRows) {
    Dataset d;
    d.defineColumns({{"CNPJ", 0, db::ValueKind::Text}, {"RESULTADO", 0, db::ValueKind::Integer}});
    d.appendRow({QString("123"), 1});
    // The missing second value reads back as an invalid QVariant, and each append moves the cursor
    // to the new row.
    d.appendRow({QString("456")});
    EXPECT_EQ(d.rowCount(), 2u);
    EXPECT_EQ(d.currentRow(), 1);
    EXPECT_FALSE(d.value(1, "RESULTADO").isValid());
    d.clearRows();
    EXPECT_TRUE(d.isEmpty());
    EXPECT_EQ(d.columnIndex("resultado"), 1);
}

TEST(DatasetMemory, ColumnsFoundInAnyCaseAndTheFirstOfARepeatedName) {
    Dataset d;
    d.defineColumns({{"Nome", 0, db::ValueKind::Text},
                     {"VALOR", 0, db::ValueKind::Integer},
                     {"NOME", 0, db::ValueKind::Text},
                     {"Situação", 0, db::ValueKind::Text}});
    for (const char* nome : {"Nome", "NOME", "nome", "nOmE"}) EXPECT_EQ(d.columnIndex(nome), 0) << nome;
    EXPECT_EQ(d.columnIndex("valor"), 1);
    EXPECT_EQ(d.columnIndex(QStringLiteral("SITUAÇÃO")), 3);
    EXPECT_EQ(d.columnIndex(QStringLiteral("situação")), 3);
    EXPECT_EQ(d.columnIndex("NOM"), -1);
    // a second definition forgets the first one's names
    d.defineColumns({{"OUTRA", 0, db::ValueKind::Text}});
    EXPECT_EQ(d.columnIndex("NOME"), -1);
    EXPECT_EQ(d.columnIndex("outra"), 0);
}

TEST(DatasetViewCompare, OrdersNullsNumbersDatesAndText) {
    EXPECT_LT(DatasetView::compare(QVariant(), 1), 0);
    // An invalid variant and a typed null count as equal, so nulls of different origin sort
    // together.
    EXPECT_EQ(DatasetView::compare(QVariant(), QVariant(QMetaType::fromType<double>())), 0);
    EXPECT_LT(DatasetView::compare(2, 10), 0);  // numerically, not as text
    EXPECT_LT(DatasetView::compare(2.5, 3), 0);
    EXPECT_LT(DatasetView::compare(QDate(2026, 1, 2), QDate(2026, 1, 10)), 0);
    EXPECT_EQ(DatasetView::compare(QString("abc"), QString("ABC")), 0);
}
