#pragma once
// In-memory datasets: the rows of a query held with a current row, edited in memory (the
// tick column of the grids) and written back only through an attached update statement.
// A DatasetView is the filtered and sorted window on a dataset that a grid shows and that
// "walk the visible rows" logic shares with it.
//
// Rows are held column by column in typed arrays with the texts in one shared pool
// (column_store.h): a 100,000-row list takes tens of megabytes, not hundreds. Values are
// therefore returned by value, built on demand.
#include "column_store.h"
#include "connection.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zepra::db {

class Dataset {
public:
    Dataset() = default;
    explicit Dataset(std::string sql) : sql_(std::move(sql)) {}

    // ---- statement and parameters ----
    void setSql(std::string sql) { sql_ = std::move(sql); }
    const std::string& sql() const noexcept { return sql_; }
    Params& params() noexcept { return params_; }
    const Params& params() const noexcept { return params_; }

    /// Runs the statement on the connection and holds its rows; the current row is the first.
    /// On failure the dataset keeps what it held before.
    void open(const Connection& conn);
    /// Queues the statement with its current parameters on the connection's read-ahead: a
    /// later open with the same parameters takes the rows the server already has.
    void readAhead(const Connection& conn) const { conn.readAhead(sql_, params_); }
    /// Closes and opens again with the current parameters.
    void refresh(const Connection& conn) { open(conn); }
    /// Replaces the rows with an already fetched result (no statement run).
    void assign(QueryResult result);
    /// Drops the rows; the column layout is kept.
    void close();
    bool isOpen() const noexcept { return open_; }

    /// Defines the columns of a dataset that lives only in memory (no statement).
    void defineColumns(std::vector<Column> columns);
    /// Adds a row (all nulls, or the values given) and makes it current; returns its index.
    size_t appendRow(std::vector<QVariant> values = {});
    /// Removes every row (kept columns).
    void clearRows();

    // ---- shape ----
    const std::vector<Column>& columns() const noexcept { return table_.columns; }
    int columnIndex(const QString& name) const;
    /// Column index; throws UsageError naming the field when it does not exist.
    int requireColumn(const QString& name) const;
    size_t rowCount() const noexcept { return table_.rows; }
    bool isEmpty() const noexcept { return table_.rows == 0; }

    // ---- navigation ----
    /// Current row index, or -1 when there are no rows.
    long currentRow() const noexcept { return table_.rows == 0 ? -1 : current_; }
    void setCurrentRow(long row);
    void first() { setCurrentRow(0); eof_ = table_.rows == 0; }
    void next();
    bool eof() const noexcept { return eof_ || table_.rows == 0; }
    /// Moves to the first row whose field equals the value; false (and no move) when none does.
    bool locate(const QString& field, const QVariant& value);

    // ---- values ----
    QVariant value(size_t row, int column) const;
    QVariant value(size_t row, const QString& field) const;
    /// Value of a field of the current row.
    QVariant field(const QString& name) const;
    /// True when the cell is null (a typed null or no value at all).
    bool isNull(size_t row, int column) const;
    /// The order DatasetView::compare gives to the two rows' values of a column, without
    /// building the values.
    int compareRows(size_t a, size_t b, int column) const;
    /// In-memory edit; the row is marked changed and its first original value remembered.
    void setValue(size_t row, int column, const QVariant& value);
    void setValue(size_t row, const QString& field, const QVariant& value);
    void setField(const QString& name, const QVariant& value);
    bool isModified(size_t row) const;
    /// Value as it came from the database before in-memory edits.
    QVariant originalValue(size_t row, int column) const;

    // ---- write-back ----
    /// Statement that writes one edited row back; ":FIELD" binds the new value and
    /// ":OLD_FIELD" the value read from the database. Without it edits stay in memory.
    void setUpdateSql(std::string sql) { updateSql_ = std::move(sql); }
    /// Runs the update statement for each edited row (in one transaction) and forgets the
    /// edits; does nothing when no update statement is attached. Returns rows written.
    size_t applyUpdates(const Connection& conn);
    /// Forgets the edits and restores the values read from the database.
    void cancelUpdates();

    /// Counter that changes whenever rows or values change; views use it to know when to
    /// recompute.
    unsigned long long version() const noexcept { return version_; }

private:
    std::string sql_;
    Params params_;
    detail::ColumnTable table_;
    // Edits: the rows changed, and per column a copy of the column taken before its first
    // edit (rows appended after the copy are added to it before they are edited).
    std::vector<uint8_t> modified_;
    std::vector<std::optional<detail::ColumnStore>> originals_;
    std::string updateSql_;
    long current_ = 0;
    bool eof_ = true;
    bool open_ = false;
    unsigned long long version_ = 0;

    void touch() { ++version_; }
    void checkCell(size_t row, int column) const;
    void resetRows();
    void forgetEdits();
};

/// A filtered and sorted list of a dataset's row indexes.
class DatasetView {
public:
    using Filter = std::function<bool(const Dataset&, size_t row)>;
    struct SortKey {
        int column;
        bool ascending = true;
    };

    explicit DatasetView(const Dataset& data) : data_(&data) {}

    void setFilter(Filter filter);
    void clearFilter() { setFilter(nullptr); }
    bool hasFilter() const noexcept { return static_cast<bool>(filter_); }
    void setSort(std::vector<SortKey> keys);
    const std::vector<SortKey>& sort() const noexcept { return sort_; }

    /// Dataset row indexes in the order shown, after filter and sort.
    const std::vector<size_t>& rows() const;
    size_t size() const { return rows().size(); }
    /// Dataset row shown at a position.
    size_t at(size_t position) const { return rows().at(position); }
    const Dataset& dataset() const noexcept { return *data_; }

    /// Null-first, type-aware ordering used for sorting (numbers by value, dates by date,
    /// text case-insensitively).
    static int compare(const QVariant& a, const QVariant& b);

private:
    const Dataset* data_;
    Filter filter_;
    std::vector<SortKey> sort_;
    mutable std::vector<size_t> cache_;
    mutable unsigned long long cachedVersion_ = ~0ULL;
    mutable bool dirty_ = true;
};

} // namespace zepra::db
