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

    Connection() = default;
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

private:
    PGconn* conn_ = nullptr;
    bool owned_ = false;

    void requireOpen() const;
    /// Runs a statement; the caller clears the result. Throws on failure.
    PGresult* run(const std::string& sql, const Params& params) const;
};

} // namespace zepra::db
