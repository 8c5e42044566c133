#pragma once
// Where a grid's focus goes after its rows were replaced: onto the dataset's current row, as
// a data-bound grid follows its dataset.
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"

#include <QTableView>

#include <algorithm>

namespace zepra::routing::views {

/// Focuses the row of the grid that shows `linhaDataset` (first visible column); clears the
/// focus when the grid does not show it.
inline void FocaLinha(zepra::views::GridWidget& grade, long linhaDataset) {
    QTableView* tabela = grade.table();
    zepra::views::GridTableModel* modelo = grade.model();
    if (!modelo) return;
    const int linha = linhaDataset < 0 ? -1 : modelo->rowOf(static_cast<size_t>(linhaDataset));
    if (linha < 0 || modelo->columnCount() == 0) {
        tabela->setCurrentIndex({});
        return;
    }
    const int coluna = tabela->currentIndex().isValid() ? tabela->currentIndex().column() : 0;
    tabela->setCurrentIndex(modelo->index(linha, std::min(coluna, modelo->columnCount() - 1)));
}

/// Focuses the dataset's current row.
inline void FocaLinhaAtual(zepra::views::GridWidget& grade) {
    if (grade.grid()) FocaLinha(grade, grade.grid()->dataset().currentRow());
}

} // namespace zepra::routing::views
