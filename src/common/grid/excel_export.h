#pragma once
// Export of a grid to an Excel workbook: every row the grid's view shows (not only the
// selected ones), the visible columns in order under a header row of captions; numbers as
// number cells with the column's mask turned into an Excel number format, dates as date cells
// shown dd/mm/yyyy, everything else as text. ".xlsx" goes through libxlsxwriter, ".xls"
// (Excel 97) through the module's BIFF8 writer. No widget is involved, so the window, the
// command line and the tests share it.
#include "grid.h"

#include "common/interaction.h"

#include <QString>

#include <stdexcept>

namespace zepra::grid {

/// A grid export that could not be done; the message is the user's (Portuguese).
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ExcelFileFormat { Xlsx, Xls };

/// Writes the workbook at `path`, replacing an existing file only once the new one is
/// complete. Throws ExportError when the file cannot be written or the rows do not fit the
/// format (65.536 rows of Excel 97, header included).
void writeGridExcel(const GridDefinition& definition, const db::DatasetView& view,
                    const QString& path, ExcelFileFormat format,
                    const FormatSettings& settings = FormatSettings::brazilian());

/// The sheet name used for a file: its base name without the characters Excel refuses, cut
/// to 31 characters; "Plan1" when nothing is left.
QString sheetNameFor(const QString& path);

} // namespace zepra::grid

namespace zepra {

inline const QString kTituloExportarGrid = QStringLiteral("Exportar dados do grid");
inline const QString kFiltroArquivoExcel =
    QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
inline const QString kPerguntaSubstituirArquivo =
    QStringLiteral("Arquivo já existe. Deseja substituí-lo?");
inline const QString kExtensaoNaoSuportada = QStringLiteral("Extensão de arquivo não suportada!");
inline const QString kExportacaoConcluida = QStringLiteral("Exportação do grid concluída.");

/// Asks for the workbook to write: the save dialog "Exportar dados do grid" (XLSX first);
/// empty when cancelled; an existing file is returned only after the user agrees to replace
/// it ("Arquivo já existe. Deseja substituí-lo?"), otherwise empty.
QString EscolheArquivoExcel(UserInteraction& ui);

/// Exports the grid's view to the file the user chooses: nothing at all when the choice is
/// empty; ".XLS" (any case) writes Excel 97, ".XLSX" Office Open XML; any other extension
/// raises grid::ExportError "Extensão de arquivo não suportada!" and writes nothing. After
/// the write the information "Exportação do grid concluída." is shown.
void ExportaGridExcel(const grid::GridDefinition& definition, const db::DatasetView& view,
                      UserInteraction& ui,
                      const grid::FormatSettings& settings = grid::FormatSettings::brazilian());
void ExportaGridExcel(const grid::Grid& grid, UserInteraction& ui);

} // namespace zepra
