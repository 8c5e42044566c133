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
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    return DatasetView::compare(a, b) == 0;
}

} // namespace

void Dataset::open(const Connection& conn) {
    if (sql_.empty()) throw UsageError("dataset sem comando SQL");
    assign(conn.query(sql_, params_));
}

void Dataset::assign(QueryResult result) {
    columns_ = std::move(result.columns);
    rows_ = std::move(result.rows);
    originals_.assign(rows_.size(), std::nullopt);
    current_ = 0;
    eof_ = rows_.empty();
    open_ = true;
    touch();
}

void Dataset::close() {
    rows_.clear();
    originals_.clear();
    current_ = 0;
    eof_ = true;
    open_ = false;
    touch();
}

void Dataset::defineColumns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    rows_.clear();
    originals_.clear();
    current_ = 0;
    eof_ = true;
    open_ = true;
    touch();
}

size_t Dataset::appendRow(std::vector<QVariant> values) {
    values.resize(columns_.size());
    rows_.push_back(std::move(values));
    originals_.emplace_back(std::nullopt);
    current_ = static_cast<long>(rows_.size() - 1);
    eof_ = false;
    touch();
    return rows_.size() - 1;
}

void Dataset::clearRows() {
    rows_.clear();
    originals_.clear();
    current_ = 0;
    eof_ = true;
    touch();
}

int Dataset::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int Dataset::requireColumn(const QString& name) const {
    int i = columnIndex(name);
    if (i < 0) throw UsageError("campo não encontrado: " + name.toStdString());
    return i;
}

void Dataset::setCurrentRow(long row) {
    if (rows_.empty()) {
        current_ = 0;
        eof_ = true;
        return;
    }
    current_ = std::clamp<long>(row, 0, static_cast<long>(rows_.size()) - 1);
    eof_ = false;
}

void Dataset::next() {
    if (rows_.empty() || current_ + 1 >= static_cast<long>(rows_.size())) {
        eof_ = true;
        return;
    }
    ++current_;
}

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    int c = requireColumn(fieldName);
    for (size_t r = 0; r < rows_.size(); ++r)
        if (sameValue(rows_[r][static_cast<size_t>(c)], value)) {
            setCurrentRow(static_cast<long>(r));
            return true;
        }
    return false;
}

const QVariant& Dataset::value(size_t row, int column) const {
    if (row >= rows_.size() || column < 0 || static_cast<size_t>(column) >= columns_.size())
        throw UsageError("linha ou coluna fora do dataset");
    return rows_[row][static_cast<size_t>(column)];
}

const QVariant& Dataset::value(size_t row, const QString& f) const {
    return value(row, requireColumn(f));
}

const QVariant& Dataset::field(const QString& name) const {
    if (rows_.empty()) throw UsageError("dataset sem registro atual");
    return value(static_cast<size_t>(current_), requireColumn(name));
}

void Dataset::setValue(size_t row, int column, const QVariant& v) {
    if (row >= rows_.size() || column < 0 || static_cast<size_t>(column) >= columns_.size())
        throw UsageError("linha ou coluna fora do dataset");
    if (!originals_[row]) originals_[row] = rows_[row];
    rows_[row][static_cast<size_t>(column)] = v;
    touch();
}

void Dataset::setValue(size_t row, const QString& f, const QVariant& v) {
    setValue(row, requireColumn(f), v);
}

void Dataset::setField(const QString& name, const QVariant& v) {
    if (rows_.empty()) throw UsageError("dataset sem registro atual");
    setValue(static_cast<size_t>(current_), requireColumn(name), v);
}

bool Dataset::isModified(size_t row) const {
    return row < originals_.size() && originals_[row].has_value();
}

QVariant Dataset::originalValue(size_t row, int column) const {
    if (isModified(row)) return (*originals_[row])[static_cast<size_t>(column)];
    return value(row, column);
}

size_t Dataset::applyUpdates(const Connection& conn) {
    if (updateSql_.empty()) return 0;
    size_t written = 0;
    Transaction tx(conn);
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (!isModified(r)) continue;
        Params p;
        for (size_t c = 0; c < columns_.size(); ++c) {
            const std::string name = columns_[c].name.toUpper().toStdString();
            p.set(name, rows_[r][c]);
            p.set("OLD_" + name, (*originals_[r])[c]);
        }
        conn.execute(updateSql_, p);
        ++written;
    }
    tx.commit();
    originals_.assign(rows_.size(), std::nullopt);
    touch();
    return written;
}

void Dataset::cancelUpdates() {
    for (size_t r = 0; r < rows_.size(); ++r)
        if (originals_[r]) rows_[r] = std::move(*originals_[r]);
    originals_.assign(rows_.size(), std::nullopt);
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
        std::stable_sort(cache_.begin(), cache_.end(), [this](size_t a, size_t b) {
            for (const auto& key : sort_) {
                int c = compare(data_->value(a, key.column), data_->value(b, key.column));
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
            qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime) &&
        (b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime)) {
        QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace zepra::db
