/*
 * Keeps fetched rows in memory with a cursor, lets callers edit cells and writes the changed rows
 * back, and offers a filtered and sorted view of them. Loading a table goes through resetRows,
 * which clears the edit records and returns the cursor to the first row. setValue copies a column
 * before its first edit; originalValue and cancelUpdates rely on that copy and on the per-row
 * flags in modified_. DatasetView holds row numbers, not data, and rebuilds them when its filter,
 * its sort or the dataset's version has changed.
 */
#include "dataset.h"

#include "error.h"
#include "transaction.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <numeric>

namespace zepra::db {
namespace {

// Exact match for locate: texts compare case-sensitively, numbers and dates by value.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn;
    // Handled before compare(), which ignores case: "Ana" does not match "ana" here, while the
    // integer 5 matches the text "5".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return DatasetView::compare(a, b) == 0;
}

} // namespace

void Dataset::open(const Connection& conn) {
    if (sql_.empty()) throw UsageError("dataset sem comando SQL");
    // Fetched apart, so a failing query leaves the rows, edits and cursor as they were.
    detail::ColumnTable fetched;
    conn.queryTable(sql_, params_, fetched);
    table_ = std::move(fetched);
    resetRows();
    open_ = true;
}

void Dataset::assign(QueryResult result) {
    detail::ColumnTable table;
    table.reset(std::move(result.columns));
    for (auto& row : result.rows) {
        table.appendRow(row);
        std::vector<QVariant>().swap(row);  // hand the memory back as we go
    }
    table_ = std::move(table);
    resetRows();
    open_ = true;
}

void Dataset::resetRows() {
    forgetEdits();
    current_ = 0;
    eof_ = table_.rows == 0;
    touch();
}

void Dataset::forgetEdits() {
    modified_.assign(table_.rows, 0);
    originals_.assign(table_.columns.size(), std::nullopt);
}

void Dataset::close() {
    // reset takes its argument by value, so the columns are moved out before the table is emptied
    // and survive it.
    table_.reset(std::move(table_.columns));
    resetRows();
    open_ = false;
}

void Dataset::defineColumns(std::vector<Column> columns) {
    table_.reset(std::move(columns));
    resetRows();
    open_ = true;
}

size_t Dataset::appendRow(std::vector<QVariant> values) {
    table_.appendRow(values);
    // Not marked as modified: applyUpdates skips an appended row until setValue touches it.
    modified_.push_back(0);
    current_ = static_cast<long>(table_.rows - 1);
    eof_ = false;
    touch();
    return table_.rows - 1;
}

void Dataset::clearRows() {
    table_.reset(std::move(table_.columns));
    resetRows();
}

int Dataset::columnIndex(const QString& name) const {
    return table_.indexOf(name);
}

int Dataset::requireColumn(const QString& name) const {
    int i = columnIndex(name);
    if (i < 0) throw UsageError("campo não encontrado: " + name.toStdString());
    return i;
}

void Dataset::setCurrentRow(long row) {
    if (table_.rows == 0) {
        current_ = 0;
        eof_ = true;
        return;
    }
    current_ = std::clamp<long>(row, 0, static_cast<long>(table_.rows) - 1);
    eof_ = false;
}

void Dataset::next() {
    if (table_.rows == 0 || current_ + 1 >= static_cast<long>(table_.rows)) {
        // The cursor stays on the last row, so field() still reads that row after the end.
        eof_ = true;
        return;
    }
    ++current_;
}

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    // Searches from the first row, wherever the cursor is, and leaves the cursor alone when
    // nothing matches.
    const int c = requireColumn(fieldName);
    for (size_t r = 0; r < table_.rows; ++r)
        if (sameValue(table_.value(r, static_cast<size_t>(c)), value)) {
            setCurrentRow(static_cast<long>(r));
            return true;
        }
    return false;
}

void Dataset::checkCell(size_t row, int column) const {
    if (row >= table_.rows || column < 0 || static_cast<size_t>(column) >= table_.columns.size())
        throw UsageError("linha ou coluna fora do dataset");
}

QVariant Dataset::value(size_t row, int column) const {
    checkCell(row, column);
    return table_.value(row, static_cast<size_t>(column));
}

QVariant Dataset::value(size_t row, const QString& f) const {
    return value(row, requireColumn(f));
}

QVariant Dataset::field(const QString& name) const {
    if (table_.rows == 0) throw UsageError("dataset sem registro atual");
    return value(static_cast<size_t>(current_), requireColumn(name));
}

bool Dataset::isNull(size_t row, int column) const {
    checkCell(row, column);
    return table_.cells[static_cast<size_t>(column)].isNullAt(row);
}

int Dataset::compareRows(size_t a, size_t b, int column) const {
    checkCell(a, column);
    checkCell(b, column);
    return table_.cells[static_cast<size_t>(column)].compare(a, b, table_.strings);
}

void Dataset::setValue(size_t row, int column, const QVariant& v) {
    checkCell(row, column);
    const auto c = static_cast<size_t>(column);
    auto& original = originals_[c];
    // The first edit of a column copies all its cells. The copy holds texts as ids into
    // table_.strings, so it must be read with that pool and dropped when the table is reset.
    if (!original) original = table_.cells[c];
    // rows appended since the copy was taken still hold their first value
    for (size_t r = original->size(); r < table_.rows; ++r)
        original->append(table_.value(r, c), table_.strings);
    // If the copy was taken with 3 rows and 2 were appended since, the loop above adds rows 3 and
    // 4 before the new value is stored; stored first, it would pass for the original. The flag
    // covers the whole row.
    modified_[row] = 1;
    table_.set(row, c, v);
    touch();
}

void Dataset::setValue(size_t row, const QString& f, const QVariant& v) {
    setValue(row, requireColumn(f), v);
}

void Dataset::setField(const QString& name, const QVariant& v) {
    if (table_.rows == 0) throw UsageError("dataset sem registro atual");
    setValue(static_cast<size_t>(current_), requireColumn(name), v);
}

bool Dataset::isModified(size_t row) const {
    return row < modified_.size() && modified_[row] != 0;
}

QVariant Dataset::originalValue(size_t row, int column) const {
    checkCell(row, column);
    const auto& original = originals_[static_cast<size_t>(column)];
    if (isModified(row) && original && row < original->size())
        return original->get(row, table_.strings);
    // A row past the end of the copy was appended later and has not been edited in this column, so
    // its present value is the original.
    return value(row, column);
}

size_t Dataset::applyUpdates(const Connection& conn) {
    if (updateSql_.empty()) return 0;
    size_t written = 0;
    Transaction tx(conn);
    for (size_t r = 0; r < table_.rows; ++r) {
        if (!isModified(r)) continue;
        Params p;
        for (size_t c = 0; c < table_.columns.size(); ++c) {
            const std::string name = table_.columns[c].name.toUpper().toStdString();
            p.set(name, table_.value(r, c));
            // A column nome binds :NOME to the present value and :OLD_NOME to the one before the
            // edits, so a WHERE clause can find the row even if its key was edited.
            p.set("OLD_" + name, originalValue(r, static_cast<int>(c)));
        }
        conn.execute(updateSql_, p);
        ++written;
    }
    tx.commit();
    // Comes after the commit: if a statement or the commit throws, the rows stay marked and their
    // originals are kept.
    forgetEdits();
    touch();
    return written;
}

void Dataset::cancelUpdates() {
    for (size_t c = 0; c < originals_.size(); ++c) {
        auto& original = originals_[c];
        if (!original) continue;
        // Rows past the copy were not edited in this column. A flagged row edited in another
        // column just gets the same value back here. Appended rows stay in the table.
        for (size_t r = 0; r < original->size(); ++r)
            if (modified_[r]) table_.set(r, c, original->get(r, table_.strings));
    }
    forgetEdits();
    touch();
}

// ---------------------------------------------------------------------------------------

void DatasetView::setFilter(Filter filter) {
    filter_ = std::move(filter);
    dirty_ = true;
}

void DatasetView::setSort(std::vector<SortKey> keys) {
    sort_ = std::move(keys);
    dirty_ = true;
}

const std::vector<size_t>& DatasetView::rows() const {
    if (!dirty_ && cachedVersion_ == data_->version()) return cache_;
    cache_.clear();
    const size_t n = data_->rowCount();
    cache_.reserve(n);
    for (size_t r = 0; r < n; ++r)
        if (!filter_ || filter_(*data_, r)) cache_.push_back(r);
    if (!sort_.empty()) {
        // The first key that tells two rows apart decides; rows equal under every key keep their
        // dataset order.
        std::stable_sort(cache_.begin(), cache_.end(), [this](size_t a, size_t b) {
            for (const auto& key : sort_) {
                int c = data_->compareRows(a, b, key.column);
                if (c != 0) return key.ascending ? c < 0 : c > 0;
            }
            return false;
        });
    }
    cachedVersion_ = data_->version();
    dirty_ = false;
    return cache_;
}

int DatasetView::compare(const QVariant& a, const QVariant& b) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
        case QMetaType::Float: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Bool:
            return true;
        default: return false;
        }
    };
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double &&
            a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float) {
            // Kept out of double, which cannot tell 9007199254740993 from 9007199254740992.
            // Booleans count as 0 and 1.
            qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) &&
        (b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime)) {
        // A plain date counts as the start of its day, so it equals a date-time at that moment and
        // sorts before later ones of the same day.
        QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace zepra::db
