#pragma once
// The grid of the module's windows: a filter row (one box per column), the table, and a
// footer bar with the summaries, all bound to a toolkit-free grid::Grid owned by the window's
// core. Clicking a header sorts, typing in a filter box filters, clicking a check box ticks —
// each through the grid's view, so the core's "rows the grid shows" are the rows on screen.
#include "common/grid/grid.h"

#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QPrintPreviewDialog;
class QStyledItemDelegate;

namespace zepra::views {

class GridTableModel;
class ColumnAlignedBar;

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    explicit GridWidget(grid::Grid& grid, QWidget* parent = nullptr);
    ~GridWidget() override;

    /// Binds the widget to a grid (nullptr unbinds). The grid must outlive the binding.
    void setGrid(grid::Grid* grid);
    grid::Grid* grid() const noexcept { return grid_; }
    GridTableModel* model() const noexcept { return model_; }
    QTableView* table() const noexcept { return table_; }

    /// After the dataset was reopened or the definition changed (columns, masks, visibility).
    void reload();
    /// After an operation changed values or ticks of the bound dataset.
    void rowsChanged();

    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    /// Filter box of a visible column (nullptr for the check box column or a hidden field).
    QLineEdit* filterEdit(const QString& field) const;
    /// Sets a column's filter text as if the user typed it.
    void setFilterText(const QString& field, const QString& text);
    /// Empties every filter box and the search box.
    void clearFilter();
    /// The box that searches every visible column (shown with the filter row).
    QLineEdit* searchEdit() const noexcept { return searchEdit_; }
    /// Sets the search text as if the user typed it.
    void setSearchText(const QString& text);

    /// Footer text under a column (the summaries of that field), empty when none.
    QString footerText(const QString& field) const;

    /// Tick / untick / invert every row shown (the buttons under the lists).
    void tickVisible(grid::TickMode mode);

    /// Dataset row of the focused row, -1 when none.
    long currentDatasetRow() const;

    /// Opens the print preview of the grid (not modal).
    QPrintPreviewDialog* printPreview();

    /// The column menu of a header section (what a right click on the header shows): sort
    /// ascending, descending, remove the sort. The caller owns it.
    QMenu* columnMenu(int section);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    /// The user ticked or unticked a row.
    void tickToggled(size_t datasetRow, bool ticked);
    /// The focused row changed; the dataset's current row follows it.
    void currentRowChanged(long datasetRow);
    /// The rows shown changed (filter, sort, reload).
    void viewChanged();

private:
    grid::Grid* grid_ = nullptr;
    GridTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    ColumnAlignedBar* filterBar_ = nullptr;
    ColumnAlignedBar* footerBar_ = nullptr;
    QStyledItemDelegate* checkDelegate_ = nullptr;
    std::map<QString, QLineEdit*> filterEdits_;  // by upper-case field
    std::vector<QLabel*> footerLabels_;
    std::vector<int> naturalWidths_;  // per column, before fitting to the width
    bool filterRowVisible_ = true;

    void buildUi();
    void applyStyle();
    void rebuildBars();
    void refreshFooter();
    void applyColumnWidths();
    void syncCurrentRow();
    void syncSortIndicator();
    void fitColumns();
    /// Space on any cell of the focused row ticks or unticks it; true when it did.
    bool toggleFocusedTick();
};

} // namespace zepra::views
