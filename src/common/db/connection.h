#pragma once
// One database connection: either opened (and owned) here, or a foreign PGconn* adopted
// without taking ownership — the host keeps its connection open after we let go of it.
#include "value.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct pg_conn;
using PGconn = pg_conn;
struct pg_result;
using PGresult = pg_result;

namespace zepra::db {

namespace detail {
struct ColumnTable;
}

/// Named bind values of one statement; names match ":NAME" case-insensitively.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<std::string, QVariant>> values);

    /// Sets (or replaces) one value.
    Params& set(const std::string& name, const QVariant& value);
    /// The value bound to the name; throws UsageError when it was never set.
    const QVariant& get(const std::string& upperName) const;
    bool contains(const std::string& name) const;

private:
    std::vector<std::pair<std::string, QVariant>> values_;  // names kept upper case
};

struct Column {
    QString name;  ///< as the server returned it (PostgreSQL folds unquoted names to lower case)
    Oid type = 0;
    ValueKind kind = ValueKind::Text;
};

/// The rows a statement returned, already converted to typed values.
struct QueryResult {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    long long affected = 0;  ///< rows changed by INSERT/UPDATE/DELETE

    /// Column index by name, case-insensitive; -1 when absent.
    int columnIndex(const QString& name) const;
    /// The only row's first column; throws UsageError unless exactly one row came back.
    QVariant oneValue() const;
};

class Connection {
public:
    /// Opens a connection of our own from a libpq conninfo string (empty: the PG* variables).
    /// Throws ConnectionError with the server's reason when it cannot connect.
    static Connection open(const std::string& conninfo = {});
    /// Uses the caller's open connection; it is never closed by us.
    static Connection adopt(PGconn* foreign);

    Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool isOpen() const noexcept { return conn_ != nullptr; }
    bool ownsHandle() const noexcept { return owned_; }
    PGconn* handle() const noexcept { return conn_; }
    /// Lets go of the handle: closes it when we own it, only forgets it when adopted.
    void close();

    /// Runs a statement with ":NAME" binds and returns its rows.
    QueryResult query(const std::string& sql, const Params& params = {}) const;
    /// Runs a statement and stores its rows column by column into `out` (what a Dataset
    /// holds), without a QVariant per cell. `out` is replaced only on success.
    void queryTable(const std::string& sql, const Params& params, detail::ColumnTable& out) const;
    /// Runs a statement and returns the number of rows it changed.
    long long execute(const std::string& sql, const Params& params = {}) const;
    /// Runs a statement expected to return exactly one row; its first column.
    QVariant queryValue(const std::string& sql, const Params& params = {}) const;
    /// Runs one or more statements without parameters (simple protocol).
    void executeScript(const std::string& sql) const;

    /// True while a transaction block is open on this connection (ours or the host's).
    bool inTransaction() const;

    /// Queues a read-only statement to be handed to the server before its rows are asked for,
    /// so that the server runs it while we do other work: the first queued statement goes at
    /// once, each next one as soon as the answer of the one before has been taken. A run of
    /// the same text with the same values takes the answer; any other statement first throws
    /// the early answer and the rest of the queue away, so a result is never stale or out of
    /// order. Only for statements whose result nothing in between can change.
    void readAhead(const std::string& sql, const Params& params) const;
    /// Throws away what was read ahead and not taken; the connection is free again.
    void dropReadAhead() const noexcept;
    /// Early answers taken and thrown away so far (how well a caller's queue fits its runs).
    struct ReadAheadCounts {
        long taken = 0;
        long discarded = 0;
    };
    ReadAheadCounts readAheadCounts() const noexcept { return counts_; }

private:
    struct Ahead;

    PGconn* conn_ = nullptr;
    bool owned_ = false;
    mutable std::unique_ptr<Ahead> ahead_;
    mutable ReadAheadCounts counts_;

    /// Sends the first queued statement when none is with the server.
    void sendAhead() const;
    /// Waits for the early answer with the server and keeps it for a later run.
    void settleAhead() const noexcept;
    /// Takes the early answer when it is `sql` with `values`; otherwise throws it and the
    /// queue away and returns null.
    PGresult* takeAhead(const std::string& sql, const std::vector<ParamValue>& values) const;

    void requireOpen() const;
    /// Runs a statement; the caller clears the result. Throws on failure.
    PGresult* run(const std::string& sql, const Params& params) const;
};

/// Keeps what was read ahead on `conn` for as long as it lives; drops the rest when it ends,
/// so the connection goes back to its owner free.
class ReadAheadScope {
public:
    explicit ReadAheadScope(const Connection& conn) : conn_(conn) {}
    ~ReadAheadScope();
    ReadAheadScope(const ReadAheadScope&) = delete;
    ReadAheadScope& operator=(const ReadAheadScope&) = delete;

private:
    const Connection& conn_;
};

} // namespace zepra::db
