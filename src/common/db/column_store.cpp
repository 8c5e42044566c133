/*
 * Stores table cells by column in compact typed vectors and gives them back as QVariant.
 * ColumnTable passes each cell of a row to its ColumnStore, which keeps a state per row and the
 * value in a vector chosen by its representation. Texts go into a StringPool shared by the columns
 * of the table, and the cells keep only ids, so pool and cells must be emptied together. A column
 * starts typed or takes the type of its first value, and falls back to plain QVariants once a
 * value cannot be kept exactly.
 */
#include "column_store.h"

#include "dataset.h"

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QTime>

namespace zepra::db::detail {

// ---- StringPool ---------------------------------------------------------------------------

uint32_t StringPool::intern(QStringView text) {
    // Keeps the table at most half full, so the probe below always meets an empty slot and ends.
    // With 1024 slots, 512 texts fit and the next call doubles the table. It must run before the
    // mask is taken.
    if ((hashes_.size() + 1) * 2 > slots_.size()) grow();
    const auto h = static_cast<uint32_t>(qHash(text, 0));
    const size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    // A slot holds id + 1, which leaves 0 to mean empty. Collisions move on to the next slot,
    // wrapping round at the end.
    while (const uint32_t s = slots_[i]) {
        const uint32_t id = s - 1;
        // The stored hash is compared first to spare most text comparisons; equal hashes alone do
        // not prove equal texts.
        if (hashes_[id] == h && view(id) == text) return id;
        i = (i + 1) & mask;
    }
    const auto id = static_cast<uint32_t>(hashes_.size());
    chars_.insert(chars_.end(), text.utf16(), text.utf16() + text.size());
    // start_ holds one entry more than there are texts: text id runs from start_[id] to start_[id
    // + 1]. After "AB" and "C" it is 0, 2, 3.
    start_.push_back(chars_.size());
    hashes_.push_back(h);
    slots_[i] = id + 1;
    return id;
}

// Doubles the slots and places the ids again from their stored hashes, without reading the texts,
// which are already distinct. The size must stay a power of two, as the masks stand in for a
// modulo.
void StringPool::grow() {
    const size_t n = slots_.empty() ? 1024 : slots_.size() * 2;
    slots_.assign(n, 0);
    const size_t mask = n - 1;
    for (uint32_t id = 0; id < hashes_.size(); ++id) {
        size_t i = hashes_[id] & mask;
        while (slots_[i]) i = (i + 1) & mask;
        slots_[i] = id + 1;
    }
}

void StringPool::clear() {
    // swap to really give the memory back
    std::vector<char16_t>().swap(chars_);
    // The leading 0 is the start of the first text and must survive a clear.
    std::vector<uint64_t>{0}.swap(start_);
    std::vector<uint32_t>().swap(hashes_);
    std::vector<uint32_t>().swap(slots_);
}

// ---- ColumnStore --------------------------------------------------------------------------

ColumnStore::Rep ColumnStore::repOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: return Rep::Int32;
    case QMetaType::LongLong: return Rep::Int64;
    case QMetaType::Double: return Rep::Double;
    case QMetaType::Bool: return Rep::Bool;
    case QMetaType::QDate: return Rep::Date;
    case QMetaType::QDateTime: return Rep::DateTime;
    case QMetaType::QString: return Rep::Text;
    default: return Rep::Variant;
    }
}

ColumnStore::ColumnStore(QMetaType valueType) {
    // Without a declared type the representation is left open, and set chooses it from the first
    // value that is not null.
    if (!valueType.isValid()) return;
    rep_ = repOf(QVariant(valueType));
}

void ColumnStore::reserve(size_t rows) {
    state_.reserve(rows);
    switch (rep_) {
    case Rep::Int64: case Rep::Date: wide_.reserve(rows); break;
    case Rep::Int32: case Rep::Bool: case Rep::Text: narrow_.reserve(rows); break;
    case Rep::DateTime: wide_.reserve(rows); narrow_.reserve(rows); break;
    case Rep::Double: real_.reserve(rows); break;
    case Rep::Variant: any_.reserve(rows); break;
    case Rep::Empty: break;
    }
}

// Tells whether a value would come back from the typed vectors unchanged. There is no widening: a
// 64-bit integer does not fit a 32-bit column.
bool ColumnStore::fits(const QVariant& v) const {
    if (repOf(v) != rep_) return false;
    if (rep_ == Rep::DateTime) {
        // kept as day and time of the day: only a local date-time comes back the same
        const QDateTime dt = v.toDateTime();
        // Rebuilding the value also catches local times that are ambiguous: when clocks go back,
        // two instants share one wall time and only one of them survives the round trip.
        return dt.timeSpec() == Qt::LocalTime && dt.date().isValid() && dt.time().isValid() &&
               QDateTime(dt.date(), dt.time()) == dt;
    }
    return true;
}

// Gives an open column its type once rows already exist. Those rows hold nulls, so the zeros that
// fill their places are never read: the state of the row answers first.
void ColumnStore::allocate(Rep rep) {
    rep_ = rep;
    const size_t n = size();
    switch (rep) {
    case Rep::Int64: case Rep::Date: wide_.resize(n); break;
    case Rep::Int32: case Rep::Bool: case Rep::Text: narrow_.resize(n); break;
    case Rep::DateTime: wide_.resize(n); narrow_.resize(n); break;
    case Rep::Double: real_.resize(n); break;
    case Rep::Variant: case Rep::Empty: break;
    }
}

void ColumnStore::toVariant(const StringPool& pool) {
    std::vector<QVariant> all;
    all.reserve(size());
    // Each cell is read through get, which depends on rep_ and the typed vectors, so both must
    // stay as they are until the last row is copied.
    for (size_t r = 0; r < size(); ++r) all.push_back(get(r, pool));
    std::vector<int64_t>().swap(wide_);
    std::vector<int32_t>().swap(narrow_);
    std::vector<double>().swap(real_);
    any_ = std::move(all);
    rep_ = Rep::Variant;
}

QVariant ColumnStore::get(size_t row, const StringPool& pool) const {
    // This must come first: once a column holds QVariants, set no longer updates state_, and its
    // entries are out of date.
    if (rep_ == Rep::Variant) return any_[row];
    switch (state_[row]) {
    case Invalid: return {};
    case TypedNull: return QVariant(nullType_);
    case NullString: return QVariant(QString());
    default: break;
    }
    switch (rep_) {
    case Rep::Int32: return QVariant(static_cast<int>(narrow_[row]));
    case Rep::Int64: return QVariant(static_cast<qlonglong>(wide_[row]));
    case Rep::Double: return QVariant(real_[row]);
    case Rep::Bool: return QVariant(narrow_[row] != 0);
    case Rep::Date: return QVariant(QDate::fromJulianDay(wide_[row]));
    case Rep::DateTime:
        return QVariant(QDateTime(QDate::fromJulianDay(wide_[row]),
                                  QTime::fromMSecsSinceStartOfDay(narrow_[row])));
    case Rep::Text: return QVariant(pool.view(static_cast<uint32_t>(narrow_[row])).toString());
    case Rep::Empty: case Rep::Variant: break;
    }
    return {};
}

// Reads the raw data of the variant by pointer, which is valid only because set has checked
// through fits that the type matches rep_ exactly.
void ColumnStore::store(size_t row, const QVariant& v, StringPool& pool) {
    state_[row] = Value;
    switch (rep_) {
    case Rep::Int32: narrow_[row] = *static_cast<const int*>(v.constData()); break;
    case Rep::Int64: wide_[row] = *static_cast<const qlonglong*>(v.constData()); break;
    case Rep::Double: real_[row] = *static_cast<const double*>(v.constData()); break;
    case Rep::Bool: narrow_[row] = *static_cast<const bool*>(v.constData()) ? 1 : 0; break;
    case Rep::Date: wide_[row] = static_cast<const QDate*>(v.constData())->toJulianDay(); break;
    case Rep::DateTime: {
        const auto* dt = static_cast<const QDateTime*>(v.constData());
        wide_[row] = dt->date().toJulianDay();
        narrow_[row] = dt->time().msecsSinceStartOfDay();
        break;
    }
    case Rep::Text: {
        const auto* s = static_cast<const QString*>(v.constData());
        // A null QString is a value, not a database null. It gets its own state so that get
        // returns a null string and not an empty one.
        if (s->isNull()) state_[row] = NullString;
        else narrow_[row] = static_cast<int32_t>(pool.intern(*s));
        break;
    }
    case Rep::Empty: case Rep::Variant: break;
    }
}

void ColumnStore::set(size_t row, const QVariant& v, StringPool& pool) {
    if (rep_ == Rep::Variant) {
        any_[row] = v;
        return;
    }
    // Tested before isNull, which is also true for an invalid variant and would record its missing
    // type as nullType_.
    if (!v.isValid()) {
        state_[row] = Invalid;
        return;
    }
    if (v.isNull()) {
        // A column remembers one type for its typed nulls. A null of another type could not be
        // given back as it came, so the column turns to QVariants. Nulls do not settle the type of
        // an open column.
        if (!nullType_.isValid()) nullType_ = v.metaType();
        if (nullType_ == v.metaType()) {
            state_[row] = TypedNull;
            return;
        }
        toVariant(pool);
        any_[row] = v;
        return;
    }
    if (rep_ == Rep::Empty) {
        const Rep r = repOf(v);
        if (r == Rep::Variant) toVariant(pool);
        else allocate(r);
    }
    // Covers a column just converted above as well as a value that does not fit, even the first
    // one: a UTC date-time picks DateTime and then fails fits. If 32-bit integers 1 and 2 are
    // followed by a text, all three become QVariants and keep their own types.
    if (rep_ == Rep::Variant || !fits(v)) {
        if (rep_ != Rep::Variant) toVariant(pool);
        any_[row] = v;
        return;
    }
    store(row, v, pool);
}

void ColumnStore::append(const QVariant& v, StringPool& pool) {
    // The row is added as Invalid with a filler value before set runs, so a conversion inside set
    // finds every vector long enough and reads the new row as empty.
    state_.push_back(Invalid);
    switch (rep_) {
    case Rep::Int64: case Rep::Date: wide_.push_back(0); break;
    case Rep::Int32: case Rep::Bool: case Rep::Text: narrow_.push_back(0); break;
    case Rep::DateTime: wide_.push_back(0); narrow_.push_back(0); break;
    case Rep::Double: real_.push_back(0); break;
    case Rep::Variant: any_.emplace_back(); break;
    case Rep::Empty: break;
    }
    set(state_.size() - 1, v, pool);
}

bool ColumnStore::isNullAt(size_t row) const {
    if (rep_ == Rep::Variant) return !any_[row].isValid() || any_[row].isNull();
    // NullString is left out on purpose: a null QString counts as text here, and compare treats it
    // as an empty one.
    return state_[row] == Invalid || state_[row] == TypedNull;
}

int ColumnStore::compare(size_t a, size_t b, const StringPool& pool) const {
    if (rep_ == Rep::Variant) return DatasetView::compare(any_[a], any_[b]);
    const bool an = isNullAt(a), bn = isNullAt(b);
    // Nulls are equal to each other and come before every value.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    auto order = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    switch (rep_) {
    case Rep::Int32: case Rep::Bool: return order(narrow_[a], narrow_[b]);
    case Rep::Int64: case Rep::Date: return order(wide_[a], wide_[b]);
    case Rep::Double: return order(real_[a], real_[b]);
    case Rep::Text: {
        auto text = [&](size_t r) {
            return state_[r] == NullString ? QStringView() : pool.view(static_cast<uint32_t>(narrow_[r]));
        };
        // Compares the texts, not their ids, since ids follow the order of arrival. "abc" and
        // "ABC" have different ids but compare as equal.
        const int c = text(a).compare(text(b), Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Rep::DateTime: case Rep::Empty: case Rep::Variant: break;
    }
    return DatasetView::compare(get(a, pool), get(b, pool));
}

// ---- ColumnTable --------------------------------------------------------------------------

void ColumnTable::reset(std::vector<Column> cols) {
    columns = std::move(cols);
    strings.clear();
    cells.clear();
    cells.reserve(columns.size());
    // a result column is typed by its PostgreSQL type; a column defined in memory by its
    // first value
    for (const Column& c : columns) cells.emplace_back(c.type ? valueTypeOf(c.type) : QMetaType());
    rows = 0;
    byName_.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        bool antes = false;  // a name repeated in another case keeps pointing at the first
        for (size_t j = 0; j < i && !antes; ++j)
            antes = columns[j].name.compare(columns[i].name, Qt::CaseInsensitive) == 0;
        if (antes) continue;
        byName_.insert(columns[i].name, static_cast<int>(i));
        // The upper-case form is stored too, so the two commonest spellings are found without a
        // scan. For "Id" both "Id" and "ID" lead to the same column.
        byName_.insert(columns[i].name.toUpper(), static_cast<int>(i));
    }
}

// Other spellings, such as "iD", fall to the scan, which also returns the first match; -1 means
// there is no such column.
int ColumnTable::indexOf(const QString& name) const {
    if (const auto it = byName_.constFind(name); it != byName_.cend()) return *it;
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// A short row is filled with invalid values and surplus values are ignored, so the columns stay
// equally long.
void ColumnTable::appendRow(const std::vector<QVariant>& values) {
    static const QVariant none;
    for (size_t c = 0; c < cells.size(); ++c)
        cells[c].append(c < values.size() ? values[c] : none, strings);
    ++rows;
}

} // namespace zepra::db::detail
