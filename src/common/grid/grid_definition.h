#pragma once
// What a grid shows of a dataset, independent of any widget toolkit: its columns (field,
// caption, visibility, width, alignment, display mask), the tick column, footer summaries,
// row text colours, the style colours and the print settings. The Qt grid, the Excel export
// and the print preview all read the same definition.
#include "common/db/dataset.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zepra::grid {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color black() { return {0, 0, 0}; }
    static constexpr Color white() { return {255, 255, 255}; }
    static constexpr Color red() { return {255, 0, 0}; }
    static constexpr Color green() { return {0, 128, 0}; }
};

enum class Alignment { Default, Left, Center, Right };

enum class ColumnKind {
    Data,      ///< shows the field's value through the display mask
    CheckBox,  ///< the tick column: a check box, "1" ticked and "0" not, edited in memory only
};

struct ColumnSpec {
    QString field;          ///< dataset field, matched case-insensitively
    QString caption;        ///< header text
    bool visible = true;
    int width = 0;          ///< pixels; 0 lets the grid choose
    Alignment alignment = Alignment::Default;  ///< Default: numbers right, check boxes centred
    Alignment headerAlignment = Alignment::Default;  ///< Default: left
    QString displayFormat;  ///< mask of display_format.h; empty shows the plain value
    ColumnKind kind = ColumnKind::Data;
};

enum class SummaryKind { Sum, Count, Average, Min, Max };

/// A footer cell under a column: the kind computed over the rows the grid shows.
struct SummarySpec {
    QString field;   ///< the column under which it is shown (and whose values it reads)
    SummaryKind kind = SummaryKind::Sum;
    QString format;  ///< number mask ("Total:,0"); empty uses the column's display mask
};

/// Text colour of every cell of a row for which the predicate holds (the first matching rule
/// wins). Selected cells keep the selection style.
struct RowColorRule {
    std::function<bool(const db::Dataset&, size_t row)> predicate;
    Color color;
};

/// Style sheet colours of the grids ("Windows Standard").
struct GridStyle {
    Color content = Color::white();
    Color contentEven{241, 240, 237};  ///< rows with an even index, counting from 0
    Color contentText = Color::black();
    Color header{222, 222, 188};
    Color headerText = Color::black();
    Color selection{10, 36, 106};
    Color selectionText = Color::white();
    Color inactiveSelection{10, 36, 106};
    Color inactiveSelectionText = Color::white();
    Color footer{212, 208, 200};
    Color indicator{212, 208, 200};
    Color group{128, 128, 128};
    Color groupText{212, 208, 200};
    Color groupBox{58, 110, 165};
    Color groupBoxText = Color::white();
};

/// How a grid goes to paper.
struct PrintSettings {
    bool landscape = true;        ///< A4 landscape
    double marginMm = 12.7;       ///< all four margins
    bool fitToPageWidth = true;   ///< columns scaled down to the printable width
    bool previewMaximized = true;
    QString title;                ///< printed above the header when not empty
};

class GridDefinition {
public:
    GridDefinition() = default;

    /// Appends a data column and returns it for further settings.
    ColumnSpec& addColumn(const QString& field, const QString& caption, int width = 0,
                          const QString& displayFormat = {});
    /// Appends a column that stays hidden (its field is still readable through the view).
    ColumnSpec& addHiddenColumn(const QString& field);
    /// Appends the tick column on `field` (usually "SELECIONADO") and makes it the grid's
    /// tick field.
    ColumnSpec& addCheckBoxColumn(const QString& field, const QString& caption = {}, int width = 24);

    const std::vector<ColumnSpec>& columns() const noexcept { return columns_; }
    /// The column of a field; nullptr when the grid has none.
    ColumnSpec* column(const QString& field);
    const ColumnSpec* column(const QString& field) const;
    /// Column of a field; throws std::invalid_argument naming it when absent.
    ColumnSpec& requireColumn(const QString& field);
    /// The visible columns in display order.
    std::vector<const ColumnSpec*> visibleColumns() const;
    /// The visible columns that carry data out of the grid (Excel, text listings): all but an
    /// unlabelled tick column, whose "0"/"1" mean nothing outside the window.
    std::vector<const ColumnSpec*> outputColumns() const;

    void setVisible(const QString& field, bool visible) { requireColumn(field).visible = visible; }
    void setDisplayFormat(const QString& field, const QString& mask) {
        requireColumn(field).displayFormat = mask;
    }

    /// The field of the tick column, empty when the grid has none.
    const QString& tickField() const noexcept { return tickField_; }

    void addSummary(SummarySpec summary) { summaries_.push_back(std::move(summary)); }
    const std::vector<SummarySpec>& summaries() const noexcept { return summaries_; }

    void addRowColor(RowColorRule rule) { rowColors_.push_back(std::move(rule)); }
    /// Text colour when the field's value (as text, trimmed) is one of `values`.
    void addRowColorWhen(const QString& field, const std::vector<QString>& values, Color color);
    const std::vector<RowColorRule>& rowColors() const noexcept { return rowColors_; }
    /// Colour of the first rule that matches the row; nullopt keeps the style's text colour.
    std::optional<Color> rowTextColor(const db::Dataset& data, size_t row) const;

    /// Columns fitted to the grid's width on screen (their widths kept as proportions).
    void setAutoWidth(bool on) noexcept { autoWidth_ = on; }
    bool autoWidth() const noexcept { return autoWidth_; }

    GridStyle& style() noexcept { return style_; }
    const GridStyle& style() const noexcept { return style_; }
    PrintSettings& print() noexcept { return print_; }
    const PrintSettings& print() const noexcept { return print_; }

private:
    std::vector<ColumnSpec> columns_;
    QString tickField_;
    std::vector<SummarySpec> summaries_;
    std::vector<RowColorRule> rowColors_;
    GridStyle style_;
    PrintSettings print_;
    bool autoWidth_ = false;
};

} // namespace zepra::grid
