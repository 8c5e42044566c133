#pragma once
// A grid without a widget: a dataset, the definition of what is shown of it, and the
// filtered and sorted view the user works on. The window's core owns it; the Qt grid, the
// Excel export, the print preview and the "walk the rows the grid shows" operations (tick
// all, generation) all go through the same view, so "rows the grid shows" means the same
// thing everywhere.
#include "display_format.h"
#include "grid_definition.h"

#include "common/db/dataset.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace zepra::grid {

enum class TickMode { Untick = 0, Tick = 1, Invert = 2 };

/// True when the row's tick field holds 1 (as a number or as the text "1").
bool isTicked(const db::Dataset& data, size_t row, const QString& field);
/// The value that stores a tick state in a column, typed like the column (integer 1/0,
/// number 1.0/0.0, text "1"/"0").
QVariant tickValue(const db::Dataset& data, int column, bool ticked);
/// Sets the tick field of every row the view shows, from the first to the last: 1 (Tick),
/// 0 (Untick) or, for Invert, 0 where the value differs from 0 and 1 where it is 0 or null.
/// Rows the view's filter hides keep their value. Edits stay in memory. Returns the number
/// of rows visited. `view` must be a view of `data`.
size_t tickVisibleRows(db::Dataset& data, const db::DatasetView& view, const QString& field,
                       TickMode mode);
/// The dataset rows the view shows whose tick field holds 1, in view order.
std::vector<size_t> tickedVisibleRows(const db::DatasetView& view, const QString& field);
/// A text as the filters compare it: accents dropped and case folded ("SÃO" -> "sao").
QString searchKey(const QString& text);

class Grid {
public:
    explicit Grid(db::Dataset& data, GridDefinition definition = {},
                  FormatSettings settings = FormatSettings::brazilian());
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    db::Dataset& dataset() noexcept { return *data_; }
    const db::Dataset& dataset() const noexcept { return *data_; }
    /// The rows the grid shows, in the order shown.
    const db::DatasetView& view() const noexcept { return view_; }
    GridDefinition& definition() noexcept { return definition_; }
    const GridDefinition& definition() const noexcept { return definition_; }
    const FormatSettings& formatSettings() const noexcept { return settings_; }
    void setFormatSettings(FormatSettings settings);

    // ---- what a cell shows ----
    /// Text of a dataset row under a column (the display mask applied; a check box column
    /// gives its raw value). Empty when the dataset lacks the field.
    QString displayText(size_t row, const ColumnSpec& column) const;
    QString displayText(size_t row, const QString& field) const;
    /// Text colour of a row by the definition's rules.
    std::optional<Color> rowTextColor(size_t row) const { return definition_.rowTextColor(*data_, row); }

    // ---- footer ----
    /// The summary over the rows shown: Sum/Average of the numbers (null when there are
    /// none), Count of the rows, Min/Max of the non-null values.
    QVariant summaryValue(const SummarySpec& summary) const;
    /// The summary through its format (or the column's mask).
    QString summaryText(const SummarySpec& summary) const;

    // ---- the user's filter ----
    /// Keeps only rows whose shown text under the column contains `text`, case and accents
    /// ignored; an empty text removes the column's condition. Conditions of several columns
    /// combine.
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const;
    /// Keeps only rows where some visible column shows `text` (case and accents ignored),
    /// on top of the column conditions; empty removes it.
    void setSearchText(const QString& text);
    QString searchText() const { return search_; }
    /// Removes the column conditions and the search.
    void clearFilter();
    bool isFiltered() const noexcept { return !conditions_.empty() || !search_.isEmpty(); }
    /// A condition of the program (a detail list following its master row), combined with
    /// the user's; nullptr removes it.
    void setBaseFilter(db::DatasetView::Filter filter);

    // ---- sort ----
    /// Orders the rows by a field's values (nulls first when ascending).
    void sortBy(const QString& field, bool ascending = true);
    void clearSort();
    /// Field and direction of the current sort, if any.
    std::optional<std::pair<QString, bool>> sortOrder() const;

    // ---- ticks ----
    /// tickVisibleRows on the tick field.
    size_t tickVisible(TickMode mode);
    /// Ticks or unticks one dataset row (memory only).
    void setTicked(size_t row, bool ticked);
    bool isTicked(size_t row) const;

private:
    struct Condition {
        QString field;
        QString text;
        QString key;  ///< searchKey(text)
    };

    db::Dataset* data_;
    db::DatasetView view_;
    GridDefinition definition_;
    FormatSettings settings_;
    std::vector<Condition> conditions_;
    QString search_;
    QString searchKey_;
    db::DatasetView::Filter base_;
    QString sortField_;
    bool sortAscending_ = true;

    void installFilter();
    bool matches(size_t row) const;
    const QString& requireTickField() const;
};

} // namespace zepra::grid
