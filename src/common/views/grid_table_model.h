#pragma once
// Qt item model over a toolkit-free grid: one model row per row of the grid's view, one model
// column per visible column. Texts come through the grid's display masks, the tick column is
// a check box that edits only the in-memory row, and sorting or filtering goes to the grid's
// view so that what the table shows is exactly what the core walks.
#include "common/grid/grid.h"

#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <vector>

namespace zepra::views {

QColor toQColor(const grid::Color& c);

class GridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    /// Role holding the raw dataset value of a cell.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit GridTableModel(grid::Grid& grid, QObject* parent = nullptr);

    grid::Grid& grid() noexcept { return *grid_; }
    const grid::Grid& grid() const noexcept { return *grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Only the check box column accepts edits (Qt::CheckStateRole).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// Sorts the grid's view by the column's field; a negative column removes the sort.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// The visible column shown at a model column.
    const grid::ColumnSpec& columnAt(int column) const { return *columns_.at(static_cast<size_t>(column)); }
    /// Alignment of a column's cells: its own, else numbers right, check boxes centred,
    /// everything else left; always vertically centred.
    Qt::Alignment alignmentOf(int column) const;
    /// Model column of a field, -1 when it is not visible.
    int columnOf(const QString& field) const;
    /// Dataset row shown at a model row.
    size_t datasetRow(int row) const { return shown_.at(static_cast<size_t>(row)); }
    /// Model row showing a dataset row, -1 when the view hides it.
    int rowOf(size_t datasetRow) const;

    /// Sets the user's filter of a column and refreshes the rows.
    void setFilterText(const QString& field, const QString& text);
    /// Sets the search over every visible column and refreshes the rows.
    void setSearchText(const QString& text);
    void clearFilter();
    /// Ticks, unticks or inverts every shown row (the selection buttons under the grids).
    size_t tickVisible(grid::TickMode mode);

    /// Everything may have changed (dataset reopened, definition edited): rebuild.
    void reload();
    /// The rows or values changed from outside (ticks set by an operation): repaint, keeping
    /// the current row where it still shows.
    void rowsChanged();

signals:
    /// A tick was toggled by the user.
    void tickToggled(size_t datasetRow, bool ticked);
    /// The rows shown or their values changed; footers recompute.
    void viewChanged();

private:
    grid::Grid* grid_;
    std::vector<const grid::ColumnSpec*> columns_;
    std::vector<bool> numeric_;  // per model column: right-aligned by default
    std::vector<size_t> shown_;  // the view's rows as the item views last heard of them

    void rebuildColumns();
    /// Runs a change that may move rows, keeping persistent indexes on their dataset rows.
    void changeLayout(const std::function<void()>& change);
};

} // namespace zepra::views
