/*
 * Keeps the view over a dataset in step with the user's filters, search and sort, and computes
 * from it the cell texts, summaries and ticks. Each setter changes its own piece of state and then
 * calls installFilter, which gives the view one predicate, matches. That predicate compares shown
 * texts, not stored values, so a change of format can change which rows pass. The free functions
 * for ticks need only a dataset and a view, and the Grid methods call them with the definition's
 * tick field.
 */
#include "grid.h"

#include <stdexcept>

namespace zepra::grid {

namespace {

// "0" for the invert rule: zero, null or a blank text.
bool isZero(const QVariant& v) {
    if (isNull(v)) return true;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        // Text that is not a number converts to 0.0, so "abc" counts as zero as well and Invert
        // turns it into 1.
        return t.isEmpty() || t.toDouble() == 0.0;
    }
    return v.toDouble() == 0.0;
}

} // namespace

QString searchKey(const QString& text) {
    // Decomposition splits an accented letter into its base and a combining mark, and the loop
    // drops the mark: "Ação" ends as "acao". The compatibility form also maps signs such as "º" to
    // a plain "o".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

// Stricter than the invert rule: a value of 2 is not ticked, yet Invert treats it as nonzero and
// sets it to 0. Text must be exactly "1" apart from surrounding blanks, so "1.0" does not count.
bool isTicked(const db::Dataset& data, size_t row, const QString& field) {
    const QVariant& v = data.value(row, field);
    if (isNull(v)) return false;
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed() == QLatin1String("1");
    bool ok = false;
    // A value that cannot become a number leaves ok false and counts as not ticked.
    const double d = v.toDouble(&ok);
    return ok && d == 1.0;
}

// The scan stops at the first non-null value. Only a column that is entirely null, or a dataset
// without rows, falls through to the declared kind.
QVariant tickValue(const db::Dataset& data, int column, bool ticked) {
    const int n = ticked ? 1 : 0;
    // the type of a value already there wins over the declared kind
    for (size_t r = 0; r < data.rowCount(); ++r) {
        const QVariant& v = data.value(r, column);
        if (isNull(v)) continue;
        switch (v.typeId()) {
        case QMetaType::QString: return QString::number(n);
        case QMetaType::Double: case QMetaType::Float: return static_cast<double>(n);
        case QMetaType::Int: return n;
        case QMetaType::Bool: return ticked;
        default: return static_cast<qlonglong>(n);
        }
    }
    switch (data.columns().at(static_cast<size_t>(column)).kind) {
    case db::ValueKind::Text: return QString::number(n);
    case db::ValueKind::Number: return static_cast<double>(n);
    case db::ValueKind::Boolean: return ticked;
    default: return static_cast<qlonglong>(n);
    }
}

size_t tickVisibleRows(db::Dataset& data, const db::DatasetView& view, const QString& field,
                       TickMode mode) {
    // Compared by address: row numbers taken from a view have a meaning only in the dataset behind
    // that view.
    if (&view.dataset() != &data)
        throw std::invalid_argument("a visão do grid não pertence a este dataset");
    const int column = data.requireColumn(field);
    // Both values are built before the first edit, so the whole run writes one type and the column
    // is not scanned again for each row.
    const QVariant one = tickValue(data, column, true);
    const QVariant zero = tickValue(data, column, false);
    // The list is copied first: every edit may reorder or refilter the live view (a sort on
    // the tick column), but the rows to visit are those shown when the user pressed.
    const std::vector<size_t> rows = view.rows();
    for (size_t row : rows) {
        // Invert decides row by row from the value found there, so a mixed column stays mixed; the
        // other modes ignore the old value.
        const bool tick = mode == TickMode::Invert ? isZero(data.value(row, column))
                                                   : mode == TickMode::Tick;
        data.setValue(row, column, tick ? one : zero);
    }
    return rows.size();
}

std::vector<size_t> tickedVisibleRows(const db::DatasetView& view, const QString& field) {
    std::vector<size_t> out;
    for (size_t row : view.rows())
        if (isTicked(view.dataset(), row, field)) out.push_back(row);
    return out;
}

// ---------------------------------------------------------------------------------------

Grid::Grid(db::Dataset& data, GridDefinition definition, FormatSettings settings)
    : data_(&data), view_(data), definition_(std::move(definition)), settings_(std::move(settings)) {}

void Grid::setFormatSettings(FormatSettings settings) {
    settings_ = std::move(settings);
    installFilter();  // shown texts changed
}

QString Grid::displayText(size_t row, const ColumnSpec& column) const {
    const int c = data_->columnIndex(column.field);
    if (c < 0) return {};
    const QVariant& v = data_->value(row, c);
    if (column.kind == ColumnKind::CheckBox) return isNull(v) ? QString() : v.toString();
    return formatValue(v, column.displayFormat, settings_);
}

// A field without a column in the definition is still shown, without a mask, so a filter condition
// can also name a field the grid does not display.
QString Grid::displayText(size_t row, const QString& field) const {
    if (const ColumnSpec* c = definition_.column(field)) return displayText(row, *c);
    const int c = data_->columnIndex(field);
    return c < 0 ? QString() : formatValue(data_->value(row, c), {}, settings_);
}

QVariant Grid::summaryValue(const SummarySpec& summary) const {
    const std::vector<size_t>& rows = view_.rows();
    // Count ignores the field and comes before the column lookup, so it works even when the
    // summary names none.
    if (summary.kind == SummaryKind::Count) return static_cast<qlonglong>(rows.size());
    const int c = data_->columnIndex(summary.field);
    if (c < 0) return {};
    if (summary.kind == SummaryKind::Min || summary.kind == SummaryKind::Max) {
        QVariant best;
        for (size_t r : rows) {
            const QVariant& v = data_->value(r, c);
            if (isNull(v)) continue;
            const int cmp = isNull(best) ? 0 : db::DatasetView::compare(v, best);
            // The first non-null value starts the search and later ones must be strictly better,
            // so among equals the first in view order is kept. If all are null, the result is
            // null.
            if (isNull(best) || (summary.kind == SummaryKind::Min ? cmp < 0 : cmp > 0)) best = v;
        }
        return best;
    }
    double sum = 0;
    long long count = 0;
    for (size_t r : rows) {
        const QVariant& v = data_->value(r, c);
        // Other values are skipped and not counted either: 10, null and 20 give a sum of 30 and an
        // average of 15.
        if (!isNumeric(v)) continue;
        sum += v.toDouble();
        ++count;
    }
    if (count == 0) return {};
    return summary.kind == SummaryKind::Average ? sum / static_cast<double>(count) : sum;
}

QString Grid::summaryText(const SummarySpec& summary) const {
    // The summary's own format wins, and the column's mask is used only when that is empty.
    QString mask = summary.format;
    if (mask.isEmpty())
        if (const ColumnSpec* col = definition_.column(summary.field)) mask = col->displayFormat;
    return formatValue(summaryValue(summary), mask, settings_);
}

void Grid::setFilterText(const QString& field, const QString& text) {
    // Removing the old condition first leaves at most one per field, field names being compared
    // without regard to case. With an empty text the method ends up only removing.
    std::erase_if(conditions_, [&](const Condition& c) {
        return c.field.compare(field, Qt::CaseInsensitive) == 0;
    });
    // The key is stored with the condition so that matches does not normalise the same filter text
    // again for each row.
    if (!text.isEmpty()) conditions_.push_back({field, text, searchKey(text)});
    installFilter();
}

QString Grid::filterText(const QString& field) const {
    for (const auto& c : conditions_)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) return c.text;
    return {};
}

void Grid::setSearchText(const QString& text) {
    search_ = text;
    searchKey_ = searchKey(text);
    installFilter();
}

void Grid::clearFilter() {
    // base_ is left in place: the program's own condition survives when the user clears the
    // filters.
    conditions_.clear();
    search_.clear();
    searchKey_.clear();
    installFilter();
}

void Grid::setBaseFilter(db::DatasetView::Filter filter) {
    base_ = std::move(filter);
    installFilter();
}

// The base filter and the column conditions must all hold, while the search needs just one visible
// column to match. The base filter runs first, so rows it rejects are never formatted.
bool Grid::matches(size_t row) const {
    if (base_ && !base_(*data_, row)) return false;
    for (const auto& cond : conditions_) {
        if (data_->columnIndex(cond.field) < 0) continue;  // field gone after a reopen
        if (!searchKey(displayText(row, cond.field)).contains(cond.key)) return false;
    }
    if (searchKey_.isEmpty()) return true;
    for (const ColumnSpec* col : definition_.visibleColumns()) {
        // Check box columns are left out, otherwise searching for "1" would find the ticked rows.
        if (col->kind == ColumnKind::CheckBox || data_->columnIndex(col->field) < 0) continue;
        if (searchKey(displayText(row, *col)).contains(searchKey_)) return true;
    }
    return false;
}

void Grid::installFilter() {
    if (conditions_.empty() && searchKey_.isEmpty() && !base_) {
        view_.clearFilter();
        return;
    }
    // The predicate holds this and reads the members when it runs, so setters must update them
    // before calling installFilter. The captured pointer stays valid because view_ is a member and
    // a Grid cannot be copied or moved.
    view_.setFilter([this](const db::Dataset&, size_t row) { return matches(row); });
}

void Grid::sortBy(const QString& field, bool ascending) {
    // Resolved before the members change: if the lookup throws, sortOrder still reports the
    // previous sort.
    const int c = data_->requireColumn(field);
    sortField_ = field;
    sortAscending_ = ascending;
    view_.setSort({{c, ascending}});
}

void Grid::clearSort() {
    // An empty sortField_ is what marks "no sort" for sortOrder; sortAscending_ keeps its old
    // value and means nothing until the next sortBy.
    sortField_.clear();
    view_.setSort({});
}

std::optional<std::pair<QString, bool>> Grid::sortOrder() const {
    if (sortField_.isEmpty()) return std::nullopt;
    return std::make_pair(sortField_, sortAscending_);
}

// Common gate of the three tick methods: without a tick field in the definition they throw before
// any value is read or changed.
const QString& Grid::requireTickField() const {
    if (definition_.tickField().isEmpty())
        throw std::logic_error("o grid não tem coluna de seleção");
    return definition_.tickField();
}

size_t Grid::tickVisible(TickMode mode) {
    return tickVisibleRows(*data_, view_, requireTickField(), mode);
}

void Grid::setTicked(size_t row, bool ticked) {
    const int c = data_->requireColumn(requireTickField());
    // The value takes the column's type from tickValue, so a single tick is stored just as
    // tickVisible would store it.
    data_->setValue(row, c, tickValue(*data_, c, ticked));
}

bool Grid::isTicked(size_t row) const {
    // The qualifier is needed because the member of the same name hides the free function.
    return grid::isTicked(*data_, row, requireTickField());
}

} // namespace zepra::grid
