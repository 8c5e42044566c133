// The dataset's compact storage must give back exactly what it was given: the same variant
// type, the same null kind, the same value; and sort exactly as DatasetView::compare does.
#include "common/db/dataset.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace zepra;
using db::Dataset;
using db::DatasetView;

namespace {

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct Caso {
    const char* nome;
    std::vector<QVariant> valores;  // one column, one row each
};

// Failure messages show the case by name instead of a byte dump of its variants.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Identical for the code that reads it: validity, null, type and value.
void ExpectMesmo(const QVariant& esperado, const QVariant& obtido, const std::string& onde) {
    EXPECT_EQ(esperado.isValid(), obtido.isValid()) << onde;
    EXPECT_EQ(esperado.isNull(), obtido.isNull()) << onde;
    // Compared on its own because QVariant equality converts between numeric types: an int 1
    // equals a double 1.0, and a lost type would go unnoticed below.
    EXPECT_EQ(esperado.typeId(), obtido.typeId()) << onde;
    if (esperado.typeId() == QMetaType::QString) {
        // A null QString equals an empty one, and in Qt 6 the variant's isNull() does not look
        // inside the string. Only this line tells QString() from QString("").
        EXPECT_EQ(esperado.toString().isNull(), obtido.toString().isNull()) << onde;
        EXPECT_EQ(esperado.toString(), obtido.toString()) << onde;
    } else if (esperado.typeId() == QMetaType::Double && std::isnan(esperado.toDouble())) {
        // NaN differs from itself, so plain equality would fail even for a value kept correctly.
        EXPECT_TRUE(std::isnan(obtido.toDouble())) << onde;
    } else if (esperado.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(esperado.toDateTime(), obtido.toDateTime()) << onde;
        // QDateTime equality compares instants: 10:30 UTC equals 07:30 at three hours behind. The
        // time spec therefore has to be compared separately.
        EXPECT_EQ(esperado.toDateTime().timeSpec(), obtido.toDateTime().timeSpec()) << onde;
    } else {
        EXPECT_EQ(esperado, obtido) << onde;
    }
}

// These nulls carry a type, unlike QVariant(), which is invalid and has none. The storage must
// keep the two kinds apart.
const QVariant kNuloTexto{QMetaType::fromType<QString>()};
const QVariant kNuloInteiro{QMetaType::fromType<qlonglong>()};
const QVariant kNuloReal{QMetaType::fromType<double>()};
const QVariant kNuloData{QMetaType::fromType<QDate>()};

// The one UTC value among local times, so that a column mixing both has to remember the spec per
// cell.
const QDateTime kUtc(QDate(2026, 3, 1), QTime(10, 30), Qt::UTC);

class Armazenamento : public ::testing::TestWithParam<Caso> {};

} // namespace

TEST_P(Armazenamento, DevolveOQueRecebeuEOrdenaComoACompara) {
    const auto& valores = GetParam().valores;
    Dataset d;
    // The column is declared as text whatever the case holds, so what comes back must follow the
    // value given and not the declared kind.
    d.defineColumns({{"V", 0, db::ValueKind::Text}});
    for (const QVariant& v : valores) d.appendRow({v});
    ASSERT_EQ(d.rowCount(), valores.size());
    for (size_t r = 0; r < valores.size(); ++r) {
        ExpectMesmo(valores[r], d.value(r, 0), "linha " + std::to_string(r));
        // In Qt 6 a variant that holds a null QString or an invalid QDate is not null itself, so
        // such a cell must answer false here.
        EXPECT_EQ(d.isNull(r, 0), !valores[r].isValid() || valores[r].isNull()) << r;
    }
    // Every pair is tried in both orders and against itself: nine texts give 81 comparisons. Only
    // the sign has to agree, not the number returned.
    for (size_t a = 0; a < valores.size(); ++a)
        for (size_t b = 0; b < valores.size(); ++b) {
            const int esperado = DatasetView::compare(valores[a], valores[b]);
            const int obtido = d.compareRows(a, b, 0);
            EXPECT_EQ(esperado < 0, obtido < 0) << a << " x " << b;
            EXPECT_EQ(esperado > 0, obtido > 0) << a << " x " << b;
        }

    // the same values written over other values, in reverse order
    for (size_t r = 0; r < valores.size(); ++r) d.setValue(r, 0, valores[valores.size() - 1 - r]);
    // For the six integers, row 0 now holds the invalid variant from row 5, while its original
    // must still be 1. Overwriting with another type or another kind of null must therefore not
    // disturb the saved original.
    for (size_t r = 0; r < valores.size(); ++r) {
        ExpectMesmo(valores[valores.size() - 1 - r], d.value(r, 0), "regravada " + std::to_string(r));
        ExpectMesmo(valores[r], d.originalValue(r, 0), "original " + std::to_string(r));
    }
    // Undoing must bring back the type and the null kind as well, hence the full comparison and
    // not just one of values.
    d.cancelUpdates();
    for (size_t r = 0; r < valores.size(); ++r)
        ExpectMesmo(valores[r], d.value(r, 0), "desfeita " + std::to_string(r));
}

// Each case aims at something a compact form could lose: integers beyond 32 bits, repeated texts
// differing in case, a date before 1970, a zero byte inside a byte array, or one column with
// several types. In the mixed case 1, 1.0 and the long 1 are equal in value and differ only in
// type.
INSTANTIATE_TEST_SUITE_P(
    Valores, Armazenamento,
    ::testing::Values(
        Caso{"inteiros", {1, -7, 0, std::numeric_limits<int>::max(), kNuloInteiro, QVariant()}},
        Caso{"inteiros_longos", {qlonglong(1) << 40, qlonglong(-3), kNuloInteiro}},
        Caso{"reais", {2.5, -0.1, 1e300, std::nan(""), 0.0, kNuloReal}},
        Caso{"textos_repetidos",
             {QString("Alfa"), QString("alfa"), QString("Alfa"), QString(""), QString(),
              QString("çãõ ÇÃÕ"), kNuloTexto, QVariant(), QString("Alfa")}},
        Caso{"datas", {QDate(2026, 1, 2), QDate(1900, 12, 31), QDate(), kNuloData, QDate(2026, 1, 2)}},
        Caso{"datas_e_horas",
             {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6)), QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
              kUtc, QVariant(QMetaType::fromType<QDateTime>())}},
        Caso{"logicos", {true, false, QVariant(QMetaType::fromType<bool>())}},
        Caso{"bytes", {QByteArray("\x00\x01", 2), QByteArray(), QVariant(QMetaType::fromType<QByteArray>())}},
        Caso{"tipos_misturados", {1, QString("1"), 1.0, qlonglong(1), QDate(2026, 1, 1), true}},
        Caso{"nulos_de_tipos_diferentes", {kNuloTexto, kNuloInteiro, QVariant(), kNuloReal, QString("x")}},
        Caso{"sem_valor", {QVariant(), QVariant()}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A result of the server keeps the types the plain conversion gives (int4 as int, int8 as
// long long, numeric as double, nulls typed by column) in the compact storage too.
TEST(ArmazenamentoConsulta, TiposDoServidorComoNaConversaoSimples) {
    db::Connection conn = test::connect();
    // The rows bring a number beyond 32 bits, a row of nulls, an empty text beside a null one,
    // fractional seconds and a repeated row. The ordering makes both runs comparable row by row;
    // only the two identical rows tie, and swapping them changes nothing.
    const std::string sql =
        "SELECT i4, i8, n, t, d, ts, b FROM (VALUES"
        " (1, 10000000000::int8, 1.25::numeric, 'a'::text, DATE '2026-01-02', TIMESTAMP '2026-01-02 03:04:05', true),"
        " (NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        " (2, 3::int8, 0.5, '', DATE '2026-01-03', TIMESTAMP '2026-01-02 03:04:05.123', false),"
        " (1, 10000000000::int8, 1.25, 'a', DATE '2026-01-02', TIMESTAMP '2026-01-02 03:04:05', true)"
        ") v (i4, i8, n, t, d, ts, b) ORDER BY i4 NULLS FIRST, n";
    const db::QueryResult simples = conn.query(sql);
    Dataset d(sql);
    d.open(conn);
    // The sizes are asserted first because the loops index both results with the same positions.
    ASSERT_EQ(d.rowCount(), simples.rows.size());
    ASSERT_EQ(d.columns().size(), simples.columns.size());
    for (size_t r = 0; r < simples.rows.size(); ++r)
        for (size_t c = 0; c < simples.columns.size(); ++c)
            ExpectMesmo(simples.rows[r][c], d.value(r, static_cast<int>(c)),
                        "linha " + std::to_string(r) + " coluna " + std::to_string(c));

    // assign() of an already converted result gives the same
    Dataset e;
    // This path starts from variants already converted, not from the server's answer, and has to
    // end in the same cells.
    e.assign(simples);
    for (size_t r = 0; r < simples.rows.size(); ++r)
        for (size_t c = 0; c < simples.columns.size(); ++c)
            ExpectMesmo(simples.rows[r][c], e.value(r, static_cast<int>(c)), "assign");
}

// Edits keep the first original value per cell, also for rows appended after a column was
// first edited, and are forgotten by a new search.
TEST(ArmazenamentoEdicoes, OriginaisPorCelulaELinhasAcrescentadas) {
    Dataset d;
    d.defineColumns({{"SELECIONADO", 0, db::ValueKind::Integer}, {"NOME", 0, db::ValueKind::Text}});
    d.appendRow({0, QString("a")});
    d.appendRow({0, QString("b")});
    // The second write puts the original 0 back and the third changes it again. The saved original
    // has to stay 0 through all three.
    d.setValue(0, 0, 1);
    d.setValue(0, 0, 0);
    d.setValue(0, 0, 1);
    // This row, index 2, arrives when the first column already has a saved original but the second
    // has none. Both must be able to record one for it.
    const size_t nova = d.appendRow({0, QString("c")});
    d.setValue(nova, 0, 1);
    d.setValue(nova, 1, QString("c2"));
    EXPECT_TRUE(d.isModified(0));
    EXPECT_FALSE(d.isModified(1));
    EXPECT_TRUE(d.isModified(nova));
    EXPECT_EQ(d.originalValue(0, 0), QVariant(0));
    EXPECT_EQ(d.originalValue(nova, 0), QVariant(0));
    EXPECT_EQ(d.originalValue(nova, 1), QVariant(QString("c")));
    EXPECT_EQ(d.originalValue(0, 1), QVariant(QString("a")));  // never edited
    // Cancelling undoes cell edits but does not remove the appended row: it stays readable with
    // the values it was appended with, and no longer counts as modified.
    d.cancelUpdates();
    EXPECT_EQ(d.value(0, 0), QVariant(0));
    EXPECT_EQ(d.value(nova, 1), QVariant(QString("c")));
    EXPECT_FALSE(d.isModified(nova));
}
