#pragma once
// Compact storage behind Dataset: one typed array per column instead of a QVariant per cell,
// and the texts of all columns in one shared, de-duplicated pool of UTF-16 characters, so a
// list of 100,000 rows costs a few bytes per cell and no heap object per cell. A value read
// back is exactly the QVariant that was stored (type, null kind and all); a column that is
// given a value its array cannot hold keeps QVariants from then on.
#include "connection.h"

#include <QMetaType>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace zepra::db::detail {

/// Texts stored once each, addressed by a 32-bit id; append-only until cleared.
class StringPool {
public:
    /// The id of the text, adding it when it is not there yet.
    uint32_t intern(QStringView text);
    QStringView view(uint32_t id) const {
        return QStringView(chars_.data() + start_[id], static_cast<qsizetype>(start_[id + 1] - start_[id]));
    }
    size_t size() const noexcept { return hashes_.size(); }
    void clear();

private:
    std::vector<char16_t> chars_;
    std::vector<uint64_t> start_{0};  // text id spans [start_[id], start_[id + 1])
    std::vector<uint32_t> hashes_;    // per id
    std::vector<uint32_t> slots_;     // open addressing: id + 1, 0 = free

    void grow();
};

/// One column's cells.
class ColumnStore {
public:
    enum class Rep : uint8_t { Empty, Int32, Int64, Double, Bool, Date, DateTime, Text, Variant };

    ColumnStore() = default;
    /// A column whose values will be of the given variant type (the kind a result column of a
    /// PostgreSQL type reads as); other types still fit, at the cost of a QVariant per cell.
    explicit ColumnStore(QMetaType valueType);

    size_t size() const noexcept { return state_.size(); }
    Rep rep() const noexcept { return rep_; }
    void reserve(size_t rows);

    QVariant get(size_t row, const StringPool& pool) const;
    void set(size_t row, const QVariant& value, StringPool& pool);
    void append(const QVariant& value, StringPool& pool);
    /// Nulls and invalid values compare first; then by value as DatasetView::compare does.
    int compare(size_t a, size_t b, const StringPool& pool) const;
    /// True when the cell holds a null or invalid value.
    bool isNullAt(size_t row) const;

private:
    enum State : uint8_t { Value = 0, TypedNull = 1, Invalid = 2, NullString = 3 };

    Rep rep_ = Rep::Empty;
    QMetaType nullType_;          // the typed null of the column's nulls
    std::vector<uint8_t> state_;  // per row, unused in Variant
    std::vector<int64_t> wide_;   // Int64, Date (julian day), DateTime (julian day)
    std::vector<int32_t> narrow_; // Int32, Bool, Text (pool id), DateTime (ms of the day)
    std::vector<double> real_;    // Double
    std::vector<QVariant> any_;   // Variant

    static Rep repOf(const QVariant& value);
    bool fits(const QVariant& value) const;
    void allocate(Rep rep);
    void toVariant(const StringPool& pool);
    void store(size_t row, const QVariant& value, StringPool& pool);
};

/// The rows of a result, column by column.
struct ColumnTable {
    std::vector<Column> columns;
    StringPool strings;
    std::vector<ColumnStore> cells;  // one per column
    size_t rows = 0;

private:
    // writers read every cell by name: names as written and in capitals go straight to their
    // column, any other spelling falls back to the scan
    QHash<QString, int> byName_;

public:

    /// Starts an empty table with these columns, each typed by its kind.
    void reset(std::vector<Column> cols);
    /// The first column whose name equals `name` ignoring case, or -1.
    int indexOf(const QString& name) const;
    QVariant value(size_t row, size_t column) const { return cells[column].get(row, strings); }
    void set(size_t row, size_t column, const QVariant& v) { cells[column].set(row, v, strings); }
    /// Appends a row; missing trailing values are invalid (no value).
    void appendRow(const std::vector<QVariant>& values);
};

} // namespace zepra::db::detail
