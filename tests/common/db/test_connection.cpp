/*
 * Exercises the connection layer against a live PostgreSQL server: binding and reading values,
 * mapping server errors to exception types, guarding transactions and savepoints, adopting a
 * foreign libpq handle, and reading ahead. Most tests share a fixture that gives each its own
 * connection and scratch table. A read-ahead sends a statement before it is needed; its answer
 * goes to a later run with the same text and values, and is dropped when something else runs
 * first. The counters of taken and discarded answers let the tests see which of the two happened.
 */
#include "common/db/connection.h"
#include "common/db/error.h"
#include "common/db/transaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDate>
#include <QDateTime>
#include <QThread>

#include <chrono>
#include <functional>
#include <vector>

using namespace zepra;
using db::Connection;
using db::Params;

namespace {

// GoogleTest builds a new fixture object per test, so each one has its own session. The temporary
// table belongs to that session and vanishes with it, which is why tests may commit rows and reuse
// ids without cleaning up.
class ConnectionTest : public ::testing::Test {
protected:
    Connection conn = test::connect();
    void SetUp() override {
        conn.executeScript(
            "CREATE TEMP TABLE t_val (id integer primary key, n numeric(12,3), f float8, "
            "txt varchar(40), d date, ts timestamp(0), b bytea, big bigint, ok boolean)");
    }
};

} // namespace

TEST_F(ConnectionTest, RoundTripsEveryValueKind) {
    // The length is given because the first byte is zero; without it the array would be empty. The
    // quote, the colon and the backslash would each trip a value pasted into the statement.
    const QByteArray bytes("\x00\x01\xff:'\\", 6);
    // The placeholders are in upper case and the parameter names in lower case, so this also
    // relies on names matching regardless of case. The ":y" inside the text must not be taken for
    // a placeholder.
    conn.execute("INSERT INTO t_val VALUES (:ID, :N, :F, :TXT, :D, :TS, :B, :BIG, :OK)",
                 {{"id", 1}, {"n", 1234.567}, {"f", -0.25}, {"txt", QString("Ação 'x' :y")},
                  {"d", QDate(2026, 2, 28)}, {"ts", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))},
                  {"b", bytes}, {"big", qlonglong(5'000'000'000)}, {"ok", true}});
    auto r = conn.query("SELECT id, n, f, txt, d, ts, b, big, ok FROM t_val");
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& row = r.rows[0];
    // The variant's type follows the column: integer gives int, numeric gives double, bigint gives
    // long long. The bigint value, five thousand million, would not fit an int.
    EXPECT_EQ(row[0].typeId(), QMetaType::Int);
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(row[1].toDouble(), 1234.567);
    EXPECT_DOUBLE_EQ(row[2].toDouble(), -0.25);
    EXPECT_EQ(row[3].toString(), QString("Ação 'x' :y"));
    EXPECT_EQ(row[4].toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(row[5].toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
    EXPECT_EQ(row[6].toByteArray(), bytes);
    EXPECT_EQ(row[7].typeId(), QMetaType::LongLong);
    EXPECT_EQ(row[7].toLongLong(), 5'000'000'000LL);
    EXPECT_TRUE(row[8].toBool());
}

TEST_F(ConnectionTest, NullsAreTypedByColumn) {
    // An untyped null must be accepted for numeric and text columns alike, as must a null that
    // carries its own type.
    conn.execute("INSERT INTO t_val (id, n, txt, d) VALUES (:id, :n, :txt, :d)",
                 {{"id", 2}, {"n", QVariant()}, {"txt", QVariant()}, {"d", QVariant(QMetaType::fromType<QDate>())}});
    auto r = conn.query("SELECT n, txt, d, ts FROM t_val WHERE id = :id", {{"id", 2}});
    ASSERT_EQ(r.rows.size(), 1u);
    for (const auto& v : r.rows[0]) EXPECT_TRUE(v.isNull());
    // The type comes from the result column, not from what was bound: n was written as an untyped
    // null and reads back as a null double.
    EXPECT_EQ(r.rows[0][0].typeId(), QMetaType::Double);
    EXPECT_EQ(r.rows[0][2].typeId(), QMetaType::QDate);
}

TEST_F(ConnectionTest, IntegerBindAgainstNumericAndTextColumns) {
    conn.execute("INSERT INTO t_val (id, n, txt) VALUES (3, 10, '10')");
    // Binds an int against a numeric column; the server has to find the comparison and match 10
    // with 10.000.
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE n = :v AND txt = :t",
                              {{"v", 10}, {"t", QString("10")}}).toLongLong(), 1);
}

TEST_F(ConnectionTest, BindsAreNeverSqlText) {
    conn.execute("INSERT INTO t_val (id, txt) VALUES (4, 'a')");
    // a value that would break out of a pasted statement is just a value
    const QString evil = "a' OR '1'='1";
    // Pasted into the statement, this value would make the condition true for every row and count
    // 1. Bound, it matches no row, so the count is 0.
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE txt = :t", {{"t", evil}}).toInt(), 0);
    EXPECT_EQ(conn.queryValue("SELECT :t::text", {{"t", evil}}).toString(), evil);
}

TEST_F(ConnectionTest, MissingParameterIsAUsageError) {
    // ":absent" is a placeholder without a value, while "::int" is a cast and must not be read as
    // one.
    EXPECT_THROW(conn.query("SELECT :absent::int"), db::UsageError);
}

TEST_F(ConnectionTest, ServerErrorsCarrySqlstateAndType) {
    conn.execute("INSERT INTO t_val (id) VALUES (5)");
    // Caught by hand because the exception's content is checked too; FAIL() covers the case where
    // nothing is thrown.
    try {
        conn.execute("INSERT INTO t_val (id) VALUES (5)");
        FAIL() << "duplicate accepted";
    } catch (const db::UniqueViolation& e) {
        EXPECT_EQ(e.sqlstate(), "23505");
        EXPECT_NE(std::string(e.what()).find("duplicate key"), std::string::npos) << e.what();
    }
    // No transaction is open here, so one failed statement does not make the server refuse the
    // next.
    EXPECT_THROW(conn.query("SELECT * FROM no_such_table"), db::UndefinedObject);
    try {
        conn.query("SELECT 1/0");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22012") << e.what();
    }
}

TEST_F(ConnectionTest, OneValueInsistsOnOneRow) {
    // No row and two rows are both errors: a caller never gets a silent null or an arbitrary first
    // row.
    EXPECT_THROW(conn.queryValue("SELECT 1 WHERE false"), db::UsageError);
    EXPECT_THROW(conn.queryValue("SELECT generate_series(1,2)"), db::UsageError);
}

TEST(ConnectionOpen, UnreachableDatabaseGivesAClearError) {
    try {
        Connection::open("host=/nonexistent/socket/dir dbname=x connect_timeout=2");
        FAIL();
    } catch (const db::ConnectionError& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível conectar"), std::string::npos) << e.what();
    }
}

TEST(ConnectionAdopt, DoesNotCloseTheForeignHandle) {
    // This raw handle plays the host program's own connection, opened and closed outside the
    // class.
    PGconn* host = PQconnectdb(test::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    {
        Connection adopted = Connection::adopt(host);
        EXPECT_FALSE(adopted.ownsHandle());
        EXPECT_EQ(adopted.queryValue("SELECT 41 + 1").toInt(), 42);
    }
    // Had the adopted object closed the handle, this and the query below would use freed memory.
    // The test, as owner, finishes it itself.
    EXPECT_EQ(PQstatus(host), CONNECTION_OK);
    PGresult* r = PQexec(host, "SELECT 1");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    PQclear(r);
    PQfinish(host);
    EXPECT_THROW(Connection::adopt(nullptr), db::ConnectionError);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted) {
    {
        db::Transaction tx(conn);
        EXPECT_TRUE(tx.owner());
        conn.execute("INSERT INTO t_val (id) VALUES (10)");
    }
    // The guard left its scope without a commit, so its destructor rolled the insert back.
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id = 10").toInt(), 0);
    {
        db::Transaction tx(conn);
        conn.execute("INSERT INTO t_val (id) VALUES (11)");
        tx.commit();
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id = 11").toInt(), 1);
}

TEST_F(ConnectionTest, TransactionRollsBackWhenAnExceptionLeavesTheScope) {
    try {
        db::Transaction tx(conn);
        conn.execute("INSERT INTO t_val (id) VALUES (12)");
        // The repeated id throws before the commit is reached. Unwinding destroys the guard before
        // the handler runs, so the connection is already out of the transaction afterwards.
        conn.execute("INSERT INTO t_val (id) VALUES (12)");
        tx.commit();
    } catch (const db::UniqueViolation&) {
    }
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id = 12").toInt(), 0);
}

TEST_F(ConnectionTest, InnerGuardLeavesTheOuterTransactionToItsOwner) {
    db::Transaction outer(conn);
    {
        db::Transaction inner(conn);
        // A guard made while a transaction is open does not own it. Code with its own guard can
        // thus be called alone or inside a larger transaction, and only the outermost guard
        // decides the outcome.
        EXPECT_FALSE(inner.owner());
        conn.execute("INSERT INTO t_val (id) VALUES (13)");
        inner.commit();  // not the owner: nothing committed yet
    }
    EXPECT_TRUE(conn.inTransaction());
    outer.rollback();
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id = 13").toInt(), 0);
}

TEST_F(ConnectionTest, SavepointKeepsTheTransactionAliveAfterAFailure) {
    db::Transaction tx(conn);
    conn.execute("INSERT INTO t_val (id) VALUES (14)");
    try {
        // PostgreSQL refuses further statements after an error inside a transaction until it is
        // rolled back, at least to a savepoint. The guard does this when the exception leaves its
        // scope, so row 15 can still be inserted and the first row 14 survives.
        db::Savepoint sp(conn);
        conn.execute("INSERT INTO t_val (id) VALUES (14)");
        sp.release();
    } catch (const db::UniqueViolation&) {
    }
    conn.execute("INSERT INTO t_val (id) VALUES (15)");
    tx.commit();
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id IN (14, 15)").toInt(), 2);
}

// ---- read-ahead -------------------------------------------------------------------------

namespace {

// The server's clock when the statement ran, as microseconds since the epoch.
constexpr char kQuando[] =
    "SELECT (extract(epoch FROM clock_timestamp()) * 1000000)::bigint + 0 * :n AS quando, :n AS n";

} // namespace

TEST_F(ConnectionTest, ReadAheadRunsEachQueuedStatementBeforeItIsAskedFor) {
    conn.readAhead(kQuando, {{"n", 1}});
    conn.readAhead(kQuando, {{"n", 2}});
    conn.readAhead("SELECT count(*) FROM generate_series(1, :n)", {{"n", 5000}});
    // between asking: work of our own, during which the server is not idle
    QThread::msleep(150);
    auto primeiro = conn.query(kQuando, {{"n", 1}});
    QThread::msleep(150);
    ASSERT_EQ(primeiro.rows.size(), 1u);
    // Compares the client's clock with the server's, so the two must agree closely. With the queue
    // filled at 0 ms, the first answer is taken at about 150 and the second is asked for at about
    // 300. The second should have run near 150, below the limit of 300 - 100 = 200, which leaves
    // some 50 ms of slack.
    const long long pedidoSegundo = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    auto segundo = conn.query(kQuando, {{"n", 2}});
    EXPECT_EQ(primeiro.rows[0][1].toInt(), 1);
    EXPECT_EQ(segundo.rows[0][1].toInt(), 2);
    // the second ran as soon as the first was taken, not when asked 150 ms later
    EXPECT_LT(segundo.rows[0][0].toLongLong(), pedidoSegundo - 100000);
    EXPECT_GE(segundo.rows[0][0].toLongLong(), primeiro.rows[0][0].toLongLong());
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM generate_series(1, :n)", {{"n", 5000}}).toInt(), 5000);
    // All three answers came from the queue, including the count asked for through queryValue.
    EXPECT_EQ(conn.readAheadCounts().taken, 3);
    EXPECT_EQ(conn.readAheadCounts().discarded, 0);
}

TEST_F(ConnectionTest, ReadAheadAnswerIsNeverTakenByAnotherStatementOrAfterAWrite) {
    conn.execute("INSERT INTO t_val (id) VALUES (1)");
    struct Caso {
        const char* nome;
        std::function<void()> entre;  // what runs between the read-ahead and its own run
        int esperado;
    };
    // The cases share the table and depend on their order. One row exists at first: the other
    // statement sees 1 + 100 = 101 and the repeated one 1. The write makes it 2 rows, and the
    // script deletes that row again, back to 1. An old answer would show up as the count from
    // before the change.
    const std::vector<Caso> casos = {
        {"other values", [&] { EXPECT_EQ(conn.queryValue("SELECT count(*) + :k FROM t_val", {{"k", 100}}).toInt(), 101); }, 1},
        {"a write", [&] { conn.execute("INSERT INTO t_val (id) VALUES (2)"); }, 2},
        {"a script", [&] { conn.executeScript("DELETE FROM t_val WHERE id = 2"); }, 1},
    };
    long descartadas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        conn.readAhead("SELECT count(*) + :k FROM t_val", {{"k", 0}});
        c.entre();
        // Checked before the statement's own run, so it is the statement in between that drops the
        // waiting answer, one per round.
        EXPECT_EQ(conn.readAheadCounts().discarded, ++descartadas);
        EXPECT_EQ(conn.queryValue("SELECT count(*) + :k FROM t_val", {{"k", 0}}).toInt(), c.esperado);
    }
    // a discarded answer takes the rest of its queue with it: nothing arrives out of order
    conn.readAhead("SELECT 1 + :k", {{"k", 0}});
    conn.readAhead("SELECT 2 + :k", {{"k", 0}});
    // The first in the queue does not match, so both waiting answers go. The next query is
    // therefore sent anew although its text had been queued.
    EXPECT_EQ(conn.queryValue("SELECT 3 + :k", {{"k", 0}}).toInt(), 3);
    EXPECT_EQ(conn.queryValue("SELECT 2 + :k", {{"k", 0}}).toInt(), 2);
    // Over the whole test no answer was taken from the queue; each result above came from a fresh
    // run.
    EXPECT_EQ(conn.readAheadCounts().taken, 0);
}

TEST_F(ConnectionTest, ReadAheadFailureReachesItsOwnRunOrTheNextStatementInATransaction) {
    // The error is held until the same statement is asked for. Outside a transaction it must not
    // harm the one queued behind it, which still answers 7.
    conn.readAhead("SELECT 1 / :z", {{"z", 0}});
    conn.readAhead("SELECT 7 + :z", {{"z", 0}});
    try {
        conn.queryValue("SELECT 1 / :z", {{"z", 0}});
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22012");
    }
    EXPECT_EQ(conn.queryValue("SELECT 7 + :z", {{"z", 0}}).toInt(), 7);

    // not an aborted transaction with no reason: the division is what the user is told
    db::Transaction tx(conn);
    // Inside a transaction the failed read-ahead aborts it, and the server would answer the insert
    // only with a complaint about the aborted transaction. The insert must report the division's
    // own state, 22012, instead.
    conn.readAhead("SELECT 1 / :z", {{"z", 0}});
    try {
        conn.execute("INSERT INTO t_val (id) VALUES (3)");
        FAIL();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.sqlstate(), "22012") << e.what();
    }
}

TEST_F(ConnectionTest, ReadAheadLeavesTransactionsAndTheHostsConnectionAsTheyWere) {
    // The sleep keeps the statement running on the server while the next line asks about the
    // transaction.
    conn.readAhead("SELECT pg_sleep(0.05) IS NULL AND :x", {{"x", true}});
    EXPECT_FALSE(conn.inTransaction());  // a statement with the server is not a transaction
    {
        // Opened while the read-ahead may still be pending: the guard must start its own
        // transaction and own it. It ends without a commit, so row 20 must be gone below.
        db::Transaction tx(conn);
        EXPECT_TRUE(tx.owner());
        conn.execute("INSERT INTO t_val (id) VALUES (20)");
    }
    EXPECT_EQ(conn.queryValue("SELECT count(*) FROM t_val WHERE id = 20").toInt(), 0);

    PGconn* host = PQconnectdb(test::conninfo().c_str());
    ASSERT_EQ(PQstatus(host), CONNECTION_OK) << PQerrorMessage(host);
    {
        Connection adopted = Connection::adopt(host);
        // Declared after the connection, so it is destroyed first, while the connection still
        // exists. Neither queued statement is ever asked for, and their answers must be cleared
        // before the host gets its handle back.
        db::ReadAheadScope escopo(adopted);
        adopted.readAhead("SELECT pg_sleep(0.05) IS NULL AND :x", {{"x", true}});
        adopted.readAhead("SELECT :x", {{"x", true}});
    }
    PGresult* r = PQexec(host, "SELECT 1");
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(host);
    PQclear(r);
    // A null result means libpq has nothing left to deliver on the handle, so no read-ahead answer
    // can mix with the host's own queries.
    EXPECT_EQ(PQgetResult(host), nullptr);
    PQfinish(host);
}
