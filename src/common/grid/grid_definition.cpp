/*
 * Builds the column list of a grid and answers queries on it. The other add functions append
 * through addColumn, so display order is call order, and lookups by field go through column(). Row
 * colour rules are likewise tried in the order they were added. References and pointers handed out
 * point into the column vector, so a later add may leave them dangling: finish setting up one
 * column before adding the next.
 */
#include "grid_definition.h"

#include <stdexcept>

namespace zepra::grid {

ColumnSpec& GridDefinition::addColumn(const QString& field, const QString& caption, int width,
                                      const QString& displayFormat) {
    ColumnSpec c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.displayFormat = displayFormat;
    columns_.push_back(std::move(c));
    return columns_.back();
}

ColumnSpec& GridDefinition::addHiddenColumn(const QString& field) {
    ColumnSpec& c = addColumn(field, field);
    c.visible = false;
    return c;
}

ColumnSpec& GridDefinition::addCheckBoxColumn(const QString& field, const QString& caption, int width) {
    ColumnSpec& c = addColumn(field, caption, width);
    c.kind = ColumnKind::CheckBox;
    c.alignment = Alignment::Center;
    // A second tick column takes over as the tick field; the earlier one stays in the grid.
    tickField_ = field;
    return c;
}

ColumnSpec* GridDefinition::column(const QString& field) {
    // With duplicate fields the first one added wins.
    for (auto& c : columns_)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const ColumnSpec* GridDefinition::column(const QString& field) const {
    // The cast only shares the search, which modifies nothing.
    return const_cast<GridDefinition*>(this)->column(field);
}

ColumnSpec& GridDefinition::requireColumn(const QString& field) {
    if (ColumnSpec* c = column(field)) return *c;
    throw std::invalid_argument("coluna não encontrada no grid: " + field.toStdString());
}

std::vector<const ColumnSpec*> GridDefinition::visibleColumns() const {
    std::vector<const ColumnSpec*> out;
    for (const auto& c : columns_)
        if (c.visible) out.push_back(&c);
    return out;
}

std::vector<const ColumnSpec*> GridDefinition::outputColumns() const {
    std::vector<const ColumnSpec*> out;
    for (const auto& c : columns_)
        if (c.visible && !(c.kind == ColumnKind::CheckBox && c.caption.trimmed().isEmpty())) out.push_back(&c);
    return out;
}

void GridDefinition::addRowColorWhen(const QString& field, const std::vector<QString>& values,
                                     Color color) {
    // Field and values are captured by copy because the rule outlives this call. Only the cell's
    // text is trimmed and case counts: for the value "A", a cell " A " matches and "a" does not.
    addRowColor({[field, values](const db::Dataset& d, size_t row) {
                     const int c = d.columnIndex(field);
                     if (c < 0) return false;
                     const QVariant& v = d.value(row, c);
                     if (!v.isValid() || v.isNull()) return false;
                     const QString text = v.toString().trimmed();
                     for (const auto& s : values)
                         if (text == s) return true;
                     return false;
                 },
                 color});
}

std::optional<Color> GridDefinition::rowTextColor(const db::Dataset& data, size_t row) const {
    for (const auto& rule : rowColors_)
        if (rule.predicate && rule.predicate(data, row)) return rule.color;
    return std::nullopt;
}

} // namespace zepra::grid
