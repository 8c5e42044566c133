/*
 * Feeds a grid to Qt item views through shown_, a snapshot of the dataset rows that the grid's
 * view shows; cell queries go from model row to dataset row by way of it. Ticks, sorting, filters
 * and searches run inside changeLayout, which makes the change, retakes the snapshot and moves
 * persistent indexes along with their dataset rows. A reload resets the model instead and rebuilds
 * the column list as well. Both paths emit viewChanged once the new rows are in place. A change
 * made directly on the grid does not reach the row list until reload or rowsChanged is called.
 */
#include "grid_table_model.h"

#include <QBrush>

namespace zepra::views {
namespace {

// The fallback serves only Default, so an explicit Left on a numeric column wins over the right
// alignment numbers get otherwise.
Qt::Alignment toQt(grid::Alignment a, Qt::Alignment fallback) {
    switch (a) {
    case grid::Alignment::Left: return Qt::AlignLeft;
    case grid::Alignment::Center: return Qt::AlignHCenter;
    case grid::Alignment::Right: return Qt::AlignRight;
    case grid::Alignment::Default: break;
    }
    return fallback;
}

} // namespace

QColor toQColor(const grid::Color& c) { return QColor(c.r, c.g, c.b); }

GridTableModel::GridTableModel(grid::Grid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(&grid) {
    rebuildColumns();
    shown_ = grid_->view().rows();
}

// columns_ holds pointers to column specs, not copies, and numeric_ runs parallel to it, so the
// two are always rebuilt together. A field the dataset lacks counts as not numeric.
void GridTableModel::rebuildColumns() {
    columns_ = grid_->definition().visibleColumns();
    numeric_.clear();
    const db::Dataset& data = grid_->dataset();
    for (const grid::ColumnSpec* c : columns_) {
        const int i = data.columnIndex(c->field);
        bool number = false;
        if (i >= 0) {
            const auto kind = data.columns().at(static_cast<size_t>(i)).kind;
            number = kind == db::ValueKind::Integer || kind == db::ValueKind::Number;
        }
        numeric_.push_back(number);
    }
}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int GridTableModel::columnOf(const QString& field) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->field.compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

Qt::Alignment GridTableModel::alignmentOf(int column) const {
    const grid::ColumnSpec& col = columnAt(column);
    const Qt::Alignment fallback =
        col.kind == grid::ColumnKind::CheckBox
            ? Qt::AlignHCenter
            : (numeric_[static_cast<size_t>(column)] ? Qt::AlignRight : Qt::AlignLeft);
    return toQt(col.alignment, fallback) | Qt::AlignVCenter;
}

// Linear search of the snapshot, fine for one row; changeLayout builds a reverse table instead
// because it maps many.
int GridTableModel::rowOf(size_t datasetRow) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] == datasetRow) return static_cast<int>(i);
    return -1;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const size_t row = shown_[static_cast<size_t>(index.row())];
    if (row >= grid_->dataset().rowCount()) return {};  // dataset reopened, reload pending
    const grid::ColumnSpec& col = columnAt(index.column());
    const bool check = col.kind == grid::ColumnKind::CheckBox;
    switch (role) {
    case Qt::DisplayRole:
        return check ? QVariant() : QVariant(grid_->displayText(row, col));
    case Qt::ToolTipRole: {
        // long texts (the inconsistencies of a return) are read whole in the tip
        if (check) return {};
        const QString t = grid_->displayText(row, col);
        // A tip appears from 31 characters on; the empty variant leaves shorter cells without one.
        return t.size() > 30 ? QVariant(t) : QVariant();
    }
    case Qt::CheckStateRole:
        if (!check) return {};
        return grid::isTicked(grid_->dataset(), row, col.field) ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (auto c = grid_->rowTextColor(row)) return QBrush(toQColor(*c));
        return {};
    case Qt::BackgroundRole: {
        const grid::GridStyle& s = grid_->definition().style();
        // Stripes follow the model row, not the dataset row, so they still alternate after a sort
        // or filter: rows 0, 2 and 4 take contentEven.
        return QBrush(toQColor(index.row() % 2 == 0 ? s.contentEven : s.content));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()));
    case RawValueRole: {
        const int c = grid_->dataset().columnIndex(col.field);
        return c < 0 ? QVariant() : grid_->dataset().value(row, c);
    }
    default:
        return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (section < 0 || section >= columnCount()) return {};
    const grid::ColumnSpec& col = columnAt(section);
    switch (role) {
    case Qt::DisplayRole: return col.caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(col.headerAlignment, Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ToolTipRole: return col.caption;
    case Qt::InitialSortOrderRole: return Qt::AscendingOrder;  // a first click sorts ascending
    default: return {};
    }
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (columnAt(index.column()).kind == grid::ColumnKind::CheckBox) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= rowCount()) return false;
    const grid::ColumnSpec& col = columnAt(index.column());
    if (col.kind != grid::ColumnKind::CheckBox) return false;
    const size_t row = shown_[static_cast<size_t>(index.row())];
    // Only Qt::Checked ticks the row; a partial or invalid state unticks it.
    const bool ticked = value.toInt() == Qt::Checked;
    // The write runs inside changeLayout because a new value may move the row or take it out of
    // the view. The dataset row was read beforehand, so it still names the right record when
    // tickToggled is emitted.
    changeLayout([&] { grid_->dataset().setValue(row, col.field, grid::tickValue(grid_->dataset(),
                                                     grid_->dataset().requireColumn(col.field), ticked)); });
    // The range covers the whole table because the incoming index may no longer point at the
    // toggled row. With no rows left there is no valid range to announce.
    if (rowCount() > 0) emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    emit tickToggled(row, ticked);
    return true;
}

void GridTableModel::sort(int column, Qt::SortOrder order) {
    changeLayout([&] {
        if (column < 0 || column >= columnCount()) {
            // a sort the program put on a hidden field is not the header's to remove
            const auto current = grid_->sortOrder();
            if (current && columnOf(current->first) >= 0) grid_->clearSort();
        }
        else grid_->sortBy(columnAt(column).field, order == Qt::AscendingOrder);
    });
}

void GridTableModel::setFilterText(const QString& field, const QString& text) {
    changeLayout([&] { grid_->setFilterText(field, text); });
}

void GridTableModel::setSearchText(const QString& text) {
    changeLayout([&] { grid_->setSearchText(text); });
}

void GridTableModel::clearFilter() {
    changeLayout([&] { grid_->clearFilter(); });
}

size_t GridTableModel::tickVisible(grid::TickMode mode) {
    size_t n = 0;
    changeLayout([&] { n = grid_->tickVisible(mode); });
    // changeLayout announces moved rows, not new values, so the check boxes need their own
    // dataChanged.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    return n;
}

// A reset invalidates persistent indexes, so attached views lose their selection and current cell.
// Columns and rows must both be fresh before endResetModel, when the views query them again.
void GridTableModel::reload() {
    beginResetModel();
    rebuildColumns();
    shown_ = grid_->view().rows();
    endResetModel();
    emit viewChanged();
}

void GridTableModel::rowsChanged() {
    // The empty change still retakes the row list, which picks up rows that outside work has
    // hidden, shown or moved.
    changeLayout([] {});
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Example: with shown_ {4, 7, 9}, an index on model row 1 stands for dataset row 7. If the change
// leaves {7, 9}, position[7] is 0 and the index moves to row 0, while an index on dataset row 4
// becomes invalid.
void GridTableModel::changeLayout(const std::function<void()>& change) {
    emit layoutAboutToBeChanged();
    // Taken after the signal, because views and selection models may create persistent indexes in
    // response to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<long> rowsBefore;
    rowsBefore.reserve(static_cast<size_t>(before.size()));
    // Must run before the change, while shown_ still matches the old model rows.
    for (const QModelIndex& i : before)
        rowsBefore.push_back(i.row() < rowCount() ? static_cast<long>(shown_[static_cast<size_t>(i.row())]) : -1);
    change();
    shown_ = grid_->view().rows();
    // Reverse table from dataset row to model row; -1 marks rows the view hides.
    std::vector<int> position(grid_->dataset().rowCount(), -1);
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i] < position.size()) position[shown_[i]] = static_cast<int>(i);
    QModelIndexList after;
    after.reserve(before.size());
    // One entry is added for each old index, even if invalid, because changePersistentIndexList
    // pairs the two lists by position.
    for (qsizetype k = 0; k < before.size(); ++k) {
        const long r = rowsBefore[static_cast<size_t>(k)];
        const int p = r >= 0 && static_cast<size_t>(r) < position.size() ? position[static_cast<size_t>(r)] : -1;
        after << (p >= 0 && before[k].column() < columnCount() ? index(p, before[k].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
    emit viewChanged();
}

} // namespace zepra::views
