/*
 * Turns the rows a grid view shows into an .xls or .xlsx workbook. The choice of file and format
 * comes first, then writeGridExcel checks the limits and the folder, picks the CellSink for the
 * format, feeds it widths, captions and cells, and calls save last. Both sinks hold the sheet in
 * memory, so the cell loop is the same for either format and failures while filling it leave the
 * disk alone. Failures of the export itself reach the caller as ExportError with a text ready for
 * the user.
 */
#include "excel_export.h"

#include "common/excel/biff8_workbook.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace zepra::grid {
namespace {

// Sheet limits per format, with the caption row counted among the rows. writeGridExcel tests them
// before it creates a sink, so the row and column numbers the sinks receive are already in range.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 256;
constexpr int kXlsxMaxRows = 1048576;
constexpr int kXlsxMaxColumns = 16384;
constexpr qsizetype kMaxCellText = 32767;  // characters Excel keeps in a cell

// Building the path from UTF-16 keeps accented names intact whatever the platform's narrow
// encoding is.
std::filesystem::path toPath(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, reason);
}

// What the export writes into; one implementation per file format.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void columnWidth(int column, double characters) = 0;
    virtual void text(int row, int column, const QString& value) = 0;
    virtual void number(int row, int column, double value, const QString& format) = 0;
    virtual void date(int row, int column, const QDateTime& value, const QString& format) = 0;
    virtual void save(const QString& path) = 0;
};

class XlsSink final : public CellSink {
public:
    explicit XlsSink(const QString& sheet) : sheet_(&book_.addSheet(sheet.toStdU16String())) {}
    void columnWidth(int column, double characters) override {
        // Wider requests are cut to the BIFF8 writer's own maximum here; the xlsx sink passes its
        // widths on as they come.
        sheet_->setColumnWidth(column, std::min(characters, excel::kMaxColumnWidth));
    }
    void text(int row, int column, const QString& value) override {
        sheet_->writeText(row, column, value.left(static_cast<qsizetype>(excel::kMaxTextLength))
                                           .toStdU16String());
    }
    void number(int row, int column, double value, const QString& format) override {
        sheet_->writeNumber(row, column, value, format.toStdString());
    }
    void date(int row, int column, const QDateTime& v, const QString& format) override {
        const QDate d = v.date();
        // A date-time without a valid time counts as midnight, so the serial still falls on the
        // right day.
        const QTime t = v.time().isValid() ? v.time() : QTime(0, 0);
        // Milliseconds travel as the fraction of the seconds: 5 s and 250 ms are passed as 5.25.
        const double serial = excel::excelSerial(d.year(), static_cast<unsigned>(d.month()),
                                                 static_cast<unsigned>(d.day()),
                                                 static_cast<unsigned>(t.hour()),
                                                 static_cast<unsigned>(t.minute()),
                                                 t.second() + t.msec() / 1000.0);
        sheet_->writeDate(row, column, serial, format.toStdString());
    }
    void save(const QString& path) override {
        // Whatever the writer throws becomes an ExportError, because save runs outside the try
        // block of writeGridExcel and nothing later would convert it.
        try {
            book_.save(toPath(path));
        } catch (const std::exception& e) {
            // the workbook's own message already names the file
            throw ExportError(e.what());
        }
    }

private:
    // Must stay declared before sheet_: members are initialised in declaration order, and the
    // constructor obtains sheet_ from this workbook.
    excel::Biff8Workbook book_;
    excel::Sheet* sheet_;
};

// Collects widths and cells in memory and creates the libxlsxwriter workbook only in save. Texts
// and format codes are converted to UTF-8 as they arrive, since the library takes char strings.
class XlsxSink final : public CellSink {
public:
    explicit XlsxSink(const QString& sheet) : sheetName_(sheet.toStdString()) {}

    // Keyed by column, so a second call for the same column replaces the first.
    void columnWidth(int column, double characters) override { widths_[column] = characters; }
    void text(int row, int column, const QString& value) override {
        // The initialisers follow the field order of Cell, here and in the two methods below;
        // reordering the struct means changing all three.
        cells_.push_back({row, column, Kind::Text, 0, value.left(kMaxCellText).toStdString(), {}, {}});
    }
    void number(int row, int column, double value, const QString& format) override {
        cells_.push_back({row, column, Kind::Number, value, {}, format.toStdString(), {}});
    }
    void date(int row, int column, const QDateTime& value, const QString& format) override {
        cells_.push_back({row, column, Kind::Date, 0, {}, format.toStdString(), value});
    }
    void save(const QString& path) override;

private:
    enum class Kind { Text, Number, Date };
    // Kind tells which value field counts: text for Text, number for Number, date for Date. The
    // others keep neutral values, and format stays empty for Text.
    struct Cell {
        int row, column;
        Kind kind;
        double number;
        std::string text;
        std::string format;
        QDateTime date;
    };
    std::string sheetName_;
    std::map<int, double> widths_;
    std::vector<Cell> cells_;
};

// Replays the collected widths and cells into a new workbook, closes it, and only then puts it in
// place of the target. Each way out before the rename throws an ExportError that names the target,
// not the temporary file.
void XlsxSink::save(const QString& path) {
    // Written beside the target under a temporary name and renamed at the end, so a failed
    // export never leaves a half-written or truncated workbook in the user's folder.
    const QFileInfo target(path);
    // For "vendas.xlsx" this gives ".vendas.xlsx.", 32 hexadecimal digits and ".tmp" in the same
    // folder. Sharing the folder keeps the final rename within one file system, where no copy is
    // needed, and the random part keeps two exports of one target apart.
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.' +
                         QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    const std::string tempName = temp.toStdString();
    lxw_workbook* book = workbook_new(tempName.c_str());
    if (!book) throw ExportError(cannotWrite(path, QStringLiteral("memória insuficiente")).toStdString());
    // For errors while the workbook is still open. The close comes first because it releases the
    // workbook and may itself write the temporary file, which is then removed. It always throws,
    // so code after a call to it does not run.
    auto fail = [&](lxw_error err) {
        workbook_close(book);
        std::filesystem::remove(toPath(temp));
        throw ExportError(cannotWrite(path, QString::fromUtf8(lxw_strerror(err))).toStdString());
    };
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName_.c_str());
    if (!sheet) {
        // When the sheet name is refused, a null name lets the library choose its default, so the
        // name alone does not stop the export.
        sheet = workbook_add_worksheet(book, nullptr);
        if (!sheet) fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    }
    // One library format per distinct code, shared by the cells that use it; without this map each
    // number or date cell would add a format of its own. The workbook owns the formats, so they
    // are not freed here.
    std::map<std::string, lxw_format*> formats;
    auto formatOf = [&](const std::string& code) -> lxw_format* {
        // A null format leaves the cell with the default one.
        if (code.empty()) return nullptr;
        auto it = formats.find(code);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_num_format(f, code.c_str());
        formats.emplace(code, f);
        return f;
    };
    for (const auto& [column, width] : widths_) {
        // First and last column are the same, so each call sets exactly one column.
        const lxw_error err = worksheet_set_column(sheet, static_cast<lxw_col_t>(column),
                                                   static_cast<lxw_col_t>(column), width, nullptr);
        if (err != LXW_NO_ERROR) fail(err);
    }
    for (const Cell& c : cells_) {
        // The narrowing is within range because of the limits checked earlier: the last column is
        // 16383 and lxw_col_t has 16 bits.
        const auto row = static_cast<lxw_row_t>(c.row);
        const auto col = static_cast<lxw_col_t>(c.column);
        lxw_error err = LXW_NO_ERROR;
        switch (c.kind) {
        case Kind::Text:
            err = worksheet_write_string(sheet, row, col, c.text.c_str(), nullptr);
            break;
        case Kind::Number:
            err = worksheet_write_number(sheet, row, col, c.number, formatOf(c.format));
            break;
        case Kind::Date: {
            const QTime t = c.date.time().isValid() ? c.date.time() : QTime(0, 0);
            // The library wants the date split into fields, with the seconds as a double so that
            // milliseconds survive.
            lxw_datetime dt{c.date.date().year(), static_cast<uint8_t>(c.date.date().month()),
                            static_cast<uint8_t>(c.date.date().day()), static_cast<uint8_t>(t.hour()),
                            static_cast<uint8_t>(t.minute()), t.second() + t.msec() / 1000.0};
            err = worksheet_write_datetime(sheet, row, col, &dt, formatOf(c.format));
            break;
        }
        }
        // The first refused cell ends the export; no partial workbook is delivered.
        if (err != LXW_NO_ERROR) fail(err);
    }
    // This call writes the file and frees the workbook even when it fails. Its error is therefore
    // handled here and not through fail, which would close the same workbook a second time.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        // The overload with an error code does not throw, so a failed removal cannot hide the
        // error being reported.
        std::error_code ignored;
        std::filesystem::remove(toPath(temp), ignored);
        throw ExportError(cannotWrite(path, QString::fromUtf8(lxw_strerror(err))).toStdString());
    }
    std::error_code ec;
    // Replaces an existing target. Up to this line the old file has not been touched, and if the
    // rename fails it stays as it was while the temporary one is removed.
    std::filesystem::rename(toPath(temp), toPath(path), ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(toPath(temp), ignored);
        throw ExportError(cannotWrite(path, QString::fromLocal8Bit(ec.message().c_str())).toStdString());
    }
}

// Excel's 1900 date system starts at 01/01/1900; earlier dates go out as text.
bool fitsExcelDates(const QDate& d) { return d.isValid() && d.year() >= 1900 && d.year() <= 9999; }

// Picks the format code of a date cell: the column's mask if it has one, otherwise a default that
// shows the time only when there is one to show. A date-time of 14:30 gets "dd/mm/yyyy hh:mm:ss";
// one at midnight, or a plain date, gets "dd/mm/yyyy".
QString dateFormatFor(const ColumnSpec& column, const QVariant& v) {
    if (!column.displayFormat.isEmpty()) return excelDateFormat(column.displayFormat);
    if (v.typeId() == QMetaType::QDateTime) {
        const QTime t = v.toDateTime().time();
        if (t.isValid() && t != QTime(0, 0)) return QStringLiteral("dd/mm/yyyy hh:mm:ss");
    }
    return QStringLiteral("dd/mm/yyyy");
}

// Width in characters: the column's own pixel width, or what its caption and first rows need.
double widthOf(const ColumnSpec& column, const db::DatasetView& view, int field,
               const FormatSettings& fs) {
    // Pixels to characters, taking 5 pixels of padding and 7 per character: 75 pixels give (75 -
    // 5) / 7 = 10. Columns of 12 pixels or less end at the minimum of 1.
    if (column.width > 0) return std::max(1.0, (column.width - 5) / 7.0);
    qsizetype longest = column.caption.size();
    const auto& rows = view.rows();
    // Only the first 200 rows in view order are formatted, which bounds the cost on large grids; a
    // longer text further down does not widen the column.
    const size_t sample = std::min<size_t>(rows.size(), 200);
    // A negative field means the dataset lacks it, and then the caption alone decides the width.
    for (size_t i = 0; i < sample && field >= 0; ++i)
        longest = std::max(longest,
                           formatValue(view.dataset().value(rows[i], field), column.displayFormat, fs).size());
    // Two characters of slack, then limits: a longest text of 10 gives 12, one of 1 gives the
    // minimum 4, one of 80 gives the maximum 60.
    return std::clamp<double>(static_cast<double>(longest) + 2.0, 4.0, 60.0);
}

} // namespace

QString sheetNameFor(const QString& path) {
    // Only the last extension is dropped: "vendas.2024.xlsx" gives "vendas.2024".
    QString name = QFileInfo(path).completeBaseName();
    static const QString refused = QStringLiteral(":\\/?*[]");
    QString clean;
    for (QChar c : name)
        if (!refused.contains(c) && c.unicode() >= 0x20) clean += c;
    while (clean.startsWith(u'\'')) clean.remove(0, 1);
    // The cut comes before the removal of closing apostrophes, because cutting at 31 can leave one
    // at the end, and Excel refuses a sheet name that begins or ends with it.
    clean.truncate(31);
    while (clean.endsWith(u'\'')) clean.chop(1);
    clean = clean.trimmed();
    // Excel reserves "History" in any case, so it gets the same fallback as an empty name.
    if (clean.isEmpty() || clean.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Plan1");
    return clean;
}

void writeGridExcel(const GridDefinition& definition, const db::DatasetView& view,
                    const QString& path, ExcelFileFormat format, const FormatSettings& fs) {
    const std::vector<const ColumnSpec*> columns = definition.outputColumns();
    const std::vector<size_t>& rows = view.rows();
    const bool xls = format == ExcelFileFormat::Xls;
    const size_t maxRows = static_cast<size_t>(xls ? kXlsMaxRows : kXlsxMaxRows);
    const size_t maxColumns = static_cast<size_t>(xls ? kXlsMaxColumns : kXlsxMaxColumns);
    // The added 1 is the caption row: 65535 rows still fit an .xls, 65536 are refused. This and
    // the next two checks run before the sink exists, so a refusal costs no formatting.
    if (rows.size() + 1 > maxRows)
        throw ExportError(QStringLiteral("O grid tem %1 linhas e o formato %2 comporta no máximo %3 "
                                         "linhas além do cabeçalho.")
                              .arg(rows.size())
                              .arg(xls ? QStringLiteral("Excel 97 (.xls)") : QStringLiteral(".xlsx"))
                              .arg(maxRows - 1)
                              .toStdString());
    if (columns.size() > maxColumns)
        throw ExportError(QStringLiteral("O grid tem %1 colunas visíveis e o formato comporta no máximo %2.")
                              .arg(columns.size())
                              .arg(maxColumns)
                              .toStdString());

    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        throw ExportError(cannotWrite(path, QStringLiteral("a pasta não existe.")).toStdString());

    const QString sheet = sheetNameFor(path);
    std::unique_ptr<CellSink> sink;
    if (xls) sink = std::make_unique<XlsSink>(sheet);
    else sink = std::make_unique<XlsxSink>(sheet);

    const db::Dataset& data = view.dataset();
    // Column positions and number formats are resolved once per output column, not once per cell.
    // Both vectors run parallel to columns and share the index j.
    std::vector<int> fields;
    std::vector<QString> numberFormats;
    for (const ColumnSpec* c : columns) {
        fields.push_back(data.columnIndex(c->field));
        numberFormats.push_back(excelNumberFormat(c->displayFormat));
    }
    try {
        for (size_t j = 0; j < columns.size(); ++j) {
            const int col = static_cast<int>(j);
            // Widths and captions are written even for a column whose field the dataset lacks; its
            // cells below simply stay empty.
            sink->columnWidth(col, widthOf(*columns[j], view, fields[j], fs));
            if (!columns[j]->caption.isEmpty()) sink->text(0, col, columns[j]->caption);
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            // Sheet row 0 holds the captions, so view row i lands on sheet row i + 1.
            const int row = static_cast<int>(i + 1);
            for (size_t j = 0; j < columns.size(); ++j) {
                if (fields[j] < 0) continue;
                const int col = static_cast<int>(j);
                // rows[i] is a dataset row number, while i is only the position in the view;
                // mixing them up would ignore the sort and the filter.
                const QVariant& v = data.value(rows[i], fields[j]);
                if (isNull(v)) continue;
                if (isNumeric(v)) {
                    sink->number(row, col, v.toDouble(), numberFormats[j]);
                } else if (isDateLike(v)) {
                    // A plain date becomes the start of its day, so both types go through one sink
                    // call. The format below is chosen from the original value v, which still
                    // tells a date from a date-time.
                    const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay()
                                                                        : v.toDateTime();
                    if (fitsExcelDates(dt.date())) sink->date(row, col, dt, dateFormatFor(*columns[j], v));
                    else sink->text(row, col, formatValue(v, columns[j]->displayFormat, fs));
                } else if (v.typeId() == QMetaType::QString) {
                    const QString s = v.toString();
                    if (!s.isEmpty()) sink->text(row, col, s);
                } else {
                    sink->text(row, col, formatValue(v, columns[j]->displayFormat, fs));
                }
            }
        }
    } catch (const ExportError&) {
        // Rethrown as it is; the next handler would otherwise wrap its finished message in a
        // second "cannot write" text.
        throw;
    } catch (const std::exception& e) {
        throw ExportError(cannotWrite(path, QString::fromUtf8(e.what())).toStdString());
    }
    sink->save(path);
}

} // namespace zepra::grid

namespace zepra {

// An empty result covers both a cancelled dialog and a refused replacement, so callers need a
// single test.
QString EscolheArquivoExcel(UserInteraction& ui) {
    const QString name = ui.chooseSaveFile(kTituloExportarGrid, kFiltroArquivoExcel);
    if (name.isEmpty()) return {};
    if (QFileInfo::exists(name) && !ui.confirm(kPerguntaSubstituirArquivo)) return {};
    return name;
}

void ExportaGridExcel(const grid::GridDefinition& definition, const db::DatasetView& view,
                      UserInteraction& ui, const grid::FormatSettings& settings) {
    const QString name = EscolheArquivoExcel(ui);
    if (name.isEmpty()) return;
    const QString fileName = QFileInfo(name).fileName();
    // The last dot decides: "dados.v2.xls" gives ".XLS". Without a dot the extension is empty and
    // ends in the unsupported case below.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toUpper();
    if (extension == QLatin1String(".XLS"))
        grid::writeGridExcel(definition, view, name, grid::ExcelFileFormat::Xls, settings);
    else if (extension == QLatin1String(".XLSX"))
        grid::writeGridExcel(definition, view, name, grid::ExcelFileFormat::Xlsx, settings);
    else
        throw grid::ExportError(kExtensaoNaoSuportada.toStdString());
    // Reached only after a successful write; an ExportError passes through to the caller and skips
    // this message.
    ui.message(MessageKind::Information, kExportacaoConcluida);
}

void ExportaGridExcel(const grid::Grid& grid, UserInteraction& ui) {
    ExportaGridExcel(grid.definition(), grid.view(), ui, grid.formatSettings());
}

} // namespace zepra
