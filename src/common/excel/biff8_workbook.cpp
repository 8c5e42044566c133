/*
 * Builds an Excel 97 workbook in memory and writes it out in two passes. Sheets append cells to
 * their own lists, while text and number formats go into tables shared by the whole workbook, so a
 * cell holds just an index into them. On saving, the cells are sorted and the globals and each
 * sheet are first sent to a counting sink to learn the sheet offsets, then the same functions send
 * the same records to the real file. Both passes must therefore produce identical sizes. XF
 * numbers are implied by the order in which the XF records are written, so that order and the
 * numbers handed out to cells have to change together.
 */
#include "common/excel/biff8_workbook.h"

#include "common/excel/biff8_records.h"
#include "common/excel/ole_output.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace zepra::excel {

namespace detail {

namespace {

constexpr std::uint16_t kGeneralXf = 15;  // the default cell XF, after the 15 style XFs
constexpr std::uint16_t kFirstCustomXf = 16;
constexpr std::uint16_t kFirstCustomFormat = 164;
// With the 16 fixed XFs this gives at most 4016.
constexpr std::size_t kMaxCustomFormats = 4000;  // keeps the XF count under Excel's 4050
// Exclusive bound: 31/12/9999 is serial 2958465, and any time of day on it still lies below this
// value.
constexpr double kLastSerial = 2958466.0;         // 01/01/10000

// CLSID of an Excel workbook, as Excel puts it on the compound file's root.
constexpr std::array<std::uint8_t, 16> kExcelClassId = {0x20, 0x08, 0x02, 0x00, 0x00, 0x00,
                                                        0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                                                        0x00, 0x00, 0x00, 0x46};

// Folds ASCII and Latin-1 letters by subtracting 0x20, so é (0xE9) becomes É (0xC9). The division
// sign 0xF7 sits inside the range but is no letter, and ÿ (0xFF) has no capital in Latin-1.
// Letters outside these ranges come back unchanged and so compare by exact code unit.
char16_t foldCase(char16_t c) noexcept
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return foldCase(x) == foldCase(y); });
}

// Converts a width in characters to the 1/256 units of COLINFO by way of whole pixels. For 10
// characters: 70 + 5 = 75 pixels, and 75 * 256 / 7 rounds to 2743. Below 1 the padding is scaled
// in, at 12 pixels per character, which meets the other branch at width 1 (7 + 5 = 12). The
// largest accepted width, 255, gives 65463 and still fits in 16 bits.
std::uint16_t columnWidthUnits(double width)
{
    // Excel keeps widths as 1/256 of the digit width plus the cell padding (5 pixels with
    // the default 7-pixel digit), so that the width it shows is the one asked for.
    const double pixels = width < 1.0 ? std::floor(width * 12.0 + 0.5)
                                      : std::floor(width * 7.0 + 0.5) + 5.0;
    return static_cast<std::uint16_t>(std::floor(pixels * 256.0 / 7.0 + 0.5));
}

}  // namespace

// Tables shared by all sheets of one workbook. Entries are only ever added, because cells already
// hold their indexes. Copying this struct would leave the pointers in strings aimed at the keys of
// the source's map.
struct WorkbookData {
    std::unordered_map<std::u16string, std::uint32_t> stringIndex;
    // Pointing at the keys avoids storing each text twice; unordered_map keeps its elements at
    // fixed addresses even when it rehashes.
    std::vector<const std::u16string*> strings;  // keys of stringIndex, by index
    std::unordered_map<std::u16string, std::uint16_t> xfByFormat;
    std::vector<std::u16string> formats;  // format 164 + i, XF 16 + i

    // Returns the index of a text in the shared table, adding it on first use. The candidate index
    // is the current table size, and try_emplace ignores it when the text is already there. A text
    // whose cell is later overwritten stays in the table.
    std::uint32_t internString(std::u16string text)
    {
        const auto [it, inserted] =
            stringIndex.try_emplace(std::move(text), static_cast<std::uint32_t>(strings.size()));
        if (inserted)
            strings.push_back(&it->first);
        return it->second;
    }

    // Maps a number format code to the XF that cells must carry. The first custom code gets XF 16
    // and format 164, the second XF 17 and format 165. Apart from "General", codes are matched
    // exactly, so "0.00" is shared by all its users while "DD/MM" and "dd/mm" take one entry each.
    std::uint16_t xfFor(std::string_view numberFormat)
    {
        if (numberFormat.empty())
            return kGeneralXf;
        std::u16string code = utf8ToUtf16(numberFormat);
        if (equalsIgnoringCase(code, u"General"))
            return kGeneralXf;
        if (code.size() > kMaxNumberFormatLength)
            throw std::invalid_argument("Formato numérico com mais de 255 caracteres: \"" +
                                        std::string(numberFormat) + "\".");
        if (const auto found = xfByFormat.find(code); found != xfByFormat.end())
            return found->second;
        // Checked after the lookup, so formats already registered go on working once the table is
        // full.
        if (formats.size() >= kMaxCustomFormats)
            throw std::invalid_argument("Formatos numéricos demais numa pasta de trabalho.");
        // Must be computed before the push_back, while formats.size() is still the index of the
        // new entry.
        const auto xf = static_cast<std::uint16_t>(kFirstCustomXf + formats.size());
        formats.push_back(code);
        xfByFormat.emplace(std::move(code), xf);
        return xf;
    }

    void writeGlobals(ByteSink& sink, const std::vector<std::unique_ptr<Sheet>>& sheets,
                      const std::vector<std::uint32_t>& offsets, std::uint32_t references) const;
    static void writeSheet(ByteSink& sink, const Sheet& sheet, bool active);
};

namespace {

// Opens a substream: 0x0005 for the workbook globals, 0x0010 for a worksheet. Each one is closed
// by an EOF record.
void putBof(ByteSink& sink, std::uint16_t substream)
{
    ByteWriter b;
    b.u16(0x0600);  // BIFF8
    b.u16(substream);
    b.u16(0x0DBB);  // build and year of Excel 97
    b.u16(0x07CC);
    b.u32(0);
    b.u32(0x00000006);  // lowest BIFF version that reads the file: 8
    putRecord(sink, kBof, b);
}

void putXf(ByteSink& sink, std::uint16_t format, bool style, std::uint8_t usedAttributes)
{
    ByteWriter b;
    b.u16(0);  // font 0
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);  // locked; style XFs have no parent, cell XFs use style 0
    b.u8(0x20);                       // general horizontal, bottom vertical alignment
    b.u8(0);                          // no rotation
    b.u8(0);                          // no indent, context reading order
    b.u8(usedAttributes);
    b.u32(0);  // no borders
    b.u32(0);  // no border colours, no fill
    b.u16(0x20C0);  // fill colours: system foreground and background
    putRecord(sink, kXf, b);
}

// Row, column and XF, the start of every cell record.
void startCell(ByteWriter& b, std::uint32_t position, std::uint16_t xf)
{
    // Clearing here lets writeSheet reuse one buffer for all cells; the caller then appends the
    // value that its record type needs.
    b.clear();
    // Undoes cellPosition: 515 (0x203) gives row 2, column 3.
    b.u16(static_cast<std::uint16_t>(position >> 8));
    b.u16(static_cast<std::uint16_t>(position & 0xFF));
    b.u16(xf);
}

}  // namespace

// Writes the globals substream, which comes first in the stream. Needs one offset per sheet, but
// their values do not affect the size, so save can measure with zeros.
void WorkbookData::writeGlobals(ByteSink& sink, const std::vector<std::unique_ptr<Sheet>>& sheets,
                                const std::vector<std::uint32_t>& offsets,
                                std::uint32_t references) const
{
    putBof(sink, 0x0005);

    ByteWriter b;
    b.u16(1200);  // strings are Unicode
    putRecord(sink, kCodepage, b);

    b.clear();
    b.u16(360);    // window position and size, in twips
    b.u16(270);
    b.u16(14940);
    b.u16(9150);
    b.u16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
    b.u16(0);       // first sheet active
    b.u16(0);       // first sheet tab shown
    b.u16(1);       // one sheet selected
    b.u16(600);     // tab bar width ratio
    putRecord(sink, kWindow1, b);

    b.clear();
    b.u16(0);  // 1900 date system
    putRecord(sink, kDateMode, b);

    // Five fonts, as Excel expects; index 4 does not exist in BIFF, the fifth is index 5.
    for (int i = 0; i < 5; ++i) {
        b.clear();
        b.u16(200);     // 10 points
        b.u16(0);       // regular
        b.u16(0x7FFF);  // automatic colour
        b.u16(400);     // normal weight
        b.u16(0);       // no super/subscript
        b.u8(0);        // no underline
        b.u8(0);        // family
        b.u8(0);        // ANSI character set
        b.u8(0);
        b.shortString(u"Arial");
        putRecord(sink, kFont, b);
    }

    // The index written here and the one given to the matching XF below both come from the
    // position in formats, as does the number xfFor returned.
    for (std::size_t i = 0; i < formats.size(); ++i) {
        b.clear();
        b.u16(static_cast<std::uint16_t>(kFirstCustomFormat + i));
        b.longString(formats[i]);
        putRecord(sink, kFormat, b);
    }

    // Style XFs: Normal, then the 14 outline styles Excel always carries, then the
    // default cell XF and one cell XF per custom number format.
    putXf(sink, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        putXf(sink, 0, true, 0xF4);
    // The sixteenth XF written, hence index 15, the value of kGeneralXf. Adding or removing an XF
    // before it would shift the format of all cells.
    putXf(sink, 0, false, 0x00);
    for (std::size_t i = 0; i < formats.size(); ++i)
        putXf(sink, static_cast<std::uint16_t>(kFirstCustomFormat + i), false, 0x04);

    b.clear();
    b.u16(0x8000);  // built-in style on XF 0
    b.u8(0);        // Normal
    b.u8(0xFF);
    putRecord(sink, kStyle, b);

    for (std::size_t i = 0; i < sheets.size(); ++i) {
        b.clear();
        // Stream position of the sheet's BOF, in a fixed four bytes whatever its value.
        b.u32(offsets[i]);
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.shortString(sheets[i]->name());
        putRecord(sink, kBoundSheet, b);
    }

    putSharedStrings(sink, strings, references);

    b.clear();
    putRecord(sink, kEof, b);
}

// Writes one worksheet substream. The cells must already be sorted and free of duplicates, as
// sortCells leaves them, because the row range is read from the first and last cell and the
// records follow list order.
void WorkbookData::writeSheet(ByteSink& sink, const Sheet& sheet, bool active)
{
    putBof(sink, 0x0010);

    ByteWriter b;
    b.u16(8);
    putRecord(sink, kDefColWidth, b);

    // One COLINFO per run of adjacent columns with the same width.
    const auto& widths = sheet.columnWidths_;
    // If columns 2 to 4 are all 2743 units wide, a single record covers first 2, last 4, and the
    // scan resumes at column 5.
    for (int first = 0; first < kMaxColumns;) {
        // A negative width means unset: no record is written and the default width above applies.
        if (widths[first] < 0) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < kMaxColumns && widths[last + 1] == widths[first])
            ++last;
        b.clear();
        b.u16(static_cast<std::uint16_t>(first));
        b.u16(static_cast<std::uint16_t>(last));
        b.u16(static_cast<std::uint16_t>(widths[first]));
        b.u16(kGeneralXf);
        b.u16(widths[first] == 0 ? 0x0001 : 0x0000);  // hidden
        b.u16(0);
        putRecord(sink, kColInfo, b);
        first = last + 1;
    }

    const auto& cells = sheet.cells_;
    b.clear();
    if (cells.empty()) {
        b.zeros(12);
    } else {
        // Cells are ordered by row first, so the column range needs a full scan. The start values
        // are the opposite extremes, so that the first cell replaces them.
        std::uint32_t firstColumn = 0xFF;
        std::uint32_t lastColumn = 0;
        for (const auto& cell : cells) {
            firstColumn = std::min(firstColumn, cell.position & 0xFF);
            lastColumn = std::max(lastColumn, cell.position & 0xFF);
        }
        b.u32(cells.front().position >> 8);
        // The end row and end column are one past the last used: cells at (2, 3) and (5, 1) give
        // rows 2 to 6 and columns 1 to 4.
        b.u32((cells.back().position >> 8) + 1);
        b.u16(static_cast<std::uint16_t>(firstColumn));
        b.u16(static_cast<std::uint16_t>(lastColumn + 1));
        b.u16(0);
    }
    putRecord(sink, kDimensions, b);

    for (const auto& cell : cells) {
        startCell(b, cell.position, cell.xf);
        switch (cell.kind) {
        case Sheet::CellKind::Blank:
            putRecord(sink, kBlank, b);
            break;
        case Sheet::CellKind::Text:
            // The payload came from a 32-bit string index, so narrowing it loses nothing.
            b.u32(static_cast<std::uint32_t>(cell.payload));
            putRecord(sink, kLabelSst, b);
            break;
        case Sheet::CellKind::Number: {
            const double value = std::bit_cast<double>(cell.payload);
            // RK takes 4 bytes where NUMBER takes 8, and is used just when it holds the value
            // exactly. Dates come through here too, being plain numbers with a date format.
            if (const auto rk = encodeRk(value)) {
                b.u32(*rk);
                putRecord(sink, kRk, b);
            } else {
                b.f64(value);
                putRecord(sink, kNumber, b);
            }
            break;
        }
        }
    }

    b.clear();
    // Grid lines, headers, zeros, automatic grid colour, outline symbols; the first
    // sheet is also selected and shown.
    b.u16(active ? 0x06B6 : 0x00B6);
    b.u16(0);   // top row
    b.u16(0);   // left column
    b.u16(64);  // grid line colour: automatic
    b.u16(0);
    b.u16(0);  // default zooms
    b.u16(0);
    b.u32(0);
    putRecord(sink, kWindow2, b);

    b.clear();
    putRecord(sink, kEof, b);
}

}  // namespace detail

using detail::utf16ToUtf8;
using detail::utf8ToUtf16;

namespace {

std::string describeName(std::u16string_view name)
{
    return "\"" + utf16ToUtf8(name) + "\"";
}

// Throws on the first rule the name breaks. Lengths are in UTF-16 code units, so a character
// outside the basic plane counts as two.
void checkSheetName(std::u16string_view name,
                    const std::vector<std::unique_ptr<Sheet>>& existing)
{
    const auto refuse = [&](const std::string& reason) {
        throw std::invalid_argument("Nome de planilha inválido " + describeName(name) + ": " +
                                    reason + ".");
    };
    // Has to come first, since front() and back() below need a non-empty name.
    if (name.empty())
        refuse("o nome está vazio");
    if (name.size() > kMaxSheetNameLength)
        refuse("o nome tem mais de 31 caracteres");
    for (char16_t c : name) {
        if (c < 0x20)
            refuse("o nome tem caracteres de controle");
        if (std::u16string_view(u":\\/?*[]").find(c) != std::u16string_view::npos)
            refuse("o nome não pode ter os caracteres : \\ / ? * [ ]");
    }
    if (name.front() == u'\'' || name.back() == u'\'')
        refuse("o nome não pode começar nem terminar com apóstrofo");
    if (detail::equalsIgnoringCase(name, u"History"))
        refuse("o nome é reservado pelo Excel");
    for (const auto& sheet : existing)
        if (detail::equalsIgnoringCase(sheet->name(), name))
            refuse("já existe uma planilha com esse nome");
}

}  // namespace

// ---- Sheet ----

Sheet::Sheet(detail::WorkbookData& book, std::u16string name)
    : book_(&book), name_(std::move(name)), columnWidths_(kMaxColumns, -1)
{
}

Sheet::~Sheet() = default;

void Sheet::setColumnWidth(int column, double widthInCharacters)
{
    if (column < 0 || column >= kMaxColumns)
        throw std::out_of_range("Coluna " + std::to_string(column) +
                                " fora dos limites do Excel 97 (0 a 255).");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(widthInCharacters >= 0.0 && widthInCharacters <= kMaxColumnWidth))
        throw std::invalid_argument("Largura de coluna inválida: " +
                                    std::to_string(widthInCharacters) +
                                    " (deve estar entre 0 e 255).");
    columnWidths_[static_cast<std::size_t>(column)] =
        widthInCharacters == 0.0 ? 0 : detail::columnWidthUnits(widthInCharacters);
}

void Sheet::writeText(int row, int column, std::string_view utf8Text)
{
    // The temporary UTF-16 string lives until the call ends, and the other overload makes its own
    // copy for the table.
    writeText(row, column, std::u16string_view(utf8ToUtf16(utf8Text)));
}

void Sheet::writeText(int row, int column, std::u16string_view text)
{
    if (text.size() > kMaxTextLength)
        throw std::invalid_argument("Texto com " + std::to_string(text.size()) +
                                    " caracteres não cabe numa célula do Excel (máximo 32767).");
    // The general XF is used, so writing an empty text over a formatted cell also drops its
    // format.
    if (text.empty()) {
        put(row, column, CellKind::Blank, detail::kGeneralXf, 0);
        return;
    }
    // The position is checked before the string enters the shared table.
    const std::uint32_t position = cellPosition(row, column);
    append(position, CellKind::Text, detail::kGeneralXf, book_->internString(std::u16string(text)));
}

void Sheet::writeNumber(int row, int column, double value, std::string_view numberFormat)
{
    // Excel's number cells have no form for these values.
    if (!std::isfinite(value))
        throw std::invalid_argument("Valor numérico inválido para o Excel (NaN ou infinito).");
    put(row, column, CellKind::Number, book_->xfFor(numberFormat), std::bit_cast<std::uint64_t>(value));
}

void Sheet::writeDate(int row, int column, int year, unsigned month, unsigned day,
                      std::string_view numberFormat)
{
    // excelSerial rejects impossible dates, and the serial overload then stores the result.
    writeDate(row, column, excelSerial(year, month, day), numberFormat);
}

void Sheet::writeDate(int row, int column, double serial, std::string_view numberFormat)
{
    // Serials from 0 up to 1 pass, which allows a bare time of day. NaN fails the test and is
    // refused.
    if (!(serial >= 0.0 && serial < detail::kLastSerial))
        throw std::invalid_argument("Data fora do intervalo do Excel (número de série " +
                                    std::to_string(serial) + ").");
    put(row, column, CellKind::Number, book_->xfFor(numberFormat), std::bit_cast<std::uint64_t>(serial));
}

void Sheet::writeBlank(int row, int column, std::string_view numberFormat)
{
    put(row, column, CellKind::Blank, book_->xfFor(numberFormat), 0);
}

// Packs row and column into one number whose order is row by row, then by column: (2, 3) becomes 2
// * 256 + 3 = 515. The limits keep the column within its 8 bits and the row within 16.
std::uint32_t Sheet::cellPosition(int row, int column)
{
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw std::out_of_range("Célula (linha " + std::to_string(row) + ", coluna " +
                                std::to_string(column) +
                                ") fora dos limites do Excel 97: linhas 0 a 65535, "
                                "colunas 0 a 255.");
    return static_cast<std::uint32_t>(row) << 8 | static_cast<std::uint32_t>(column);
}

void Sheet::put(int row, int column, CellKind kind, std::uint16_t xf, std::uint64_t payload)
{
    append(cellPosition(row, column), kind, xf, payload);
}

void Sheet::append(std::uint32_t position, CellKind kind, std::uint16_t xf, std::uint64_t payload)
{
    // An equal position also clears the flag, so sorted_ means strictly ascending with no
    // duplicates. Cells written in reading order never need a sort.
    if (!cells_.empty() && position <= cells_.back().position)
        sorted_ = false;
    cells_.push_back(Cell{position, xf, kind, payload});
}

// Puts the cells in the state writeSheet needs. It is const so that save can call it, yet it does
// reorder and shrink the mutable cell list.
void Sheet::sortCells() const
{
    if (sorted_)
        return;
    // The sort must be stable: it keeps repeated writes to one cell in the order they were made,
    // which is how the loop below knows the last.
    std::stable_sort(cells_.begin(), cells_.end(),
                     [](const Cell& a, const Cell& b) { return a.position < b.position; });
    // Of several writes to one cell the last one stays.
    std::size_t kept = 0;
    // Skips a cell when the next one has the same position and compacts the rest in place.
    // Positions 5, 5, 7 keep the second 5 and the 7. kept never passes i, so no unread cell is
    // overwritten.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && cells_[i + 1].position == cells_[i].position)
            continue;
        cells_[kept++] = cells_[i];
    }
    cells_.resize(kept);
    sorted_ = true;
}

// ---- Biff8Workbook ----

Biff8Workbook::Biff8Workbook() : data_(std::make_unique<detail::WorkbookData>()) {}
// Defaulted here because the header only declares WorkbookData, and unique_ptr needs the complete
// type to delete it.
Biff8Workbook::~Biff8Workbook() = default;
// The tables and sheets stay at their heap addresses, so Sheet references and each sheet's book_
// pointer remain valid after a move. The source is left without tables and must not be given
// sheets.
Biff8Workbook::Biff8Workbook(Biff8Workbook&&) noexcept = default;
Biff8Workbook& Biff8Workbook::operator=(Biff8Workbook&&) noexcept = default;

Sheet& Biff8Workbook::addSheet(std::string_view utf8Name)
{
    return addSheet(std::u16string_view(utf8ToUtf16(utf8Name)));
}

Sheet& Biff8Workbook::addSheet(std::u16string_view name)
{
    checkSheetName(name, sheets_);
    // The constructor is private, so make_unique could not call it. Holding sheets by pointer
    // keeps returned references valid when the vector grows.
    sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(*data_, std::u16string(name))));
    return *sheets_.back();
}

// Sorts, measures, then writes. The sheet count and the 4 GB limit are checked before the output
// sink is created.
void Biff8Workbook::save(const std::filesystem::path& path) const
{
    if (sheets_.empty())
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path.string() +
                                 "\": a pasta de trabalho não tem planilhas.");

    // Counts text cells, not distinct texts: "Sim" in three cells is one string with three
    // references. Counting after the sort leaves out overwritten cells.
    std::uint32_t references = 0;
    for (const auto& sheet : sheets_) {
        sheet->sortCells();
        references += static_cast<std::uint32_t>(
            std::count_if(sheet->cells_.begin(), sheet->cells_.end(),
                          [](const Sheet::Cell& c) { return c.kind == Sheet::CellKind::Text; }));
    }

    // Sheet offsets go into the globals, so measure everything first.
    std::vector<std::uint32_t> offsets(sheets_.size(), 0);
    detail::CountingSink measure;
    data_->writeGlobals(measure, sheets_, offsets, references);
    // The first sheet starts right after the globals. With globals of 3000 bytes and a first sheet
    // of 500, the offsets are 3000 and 3500.
    std::uint64_t offset = measure.position();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        // Stops before an offset would be cut to 32 bits; the test after the loop then throws.
        if (offset > std::numeric_limits<std::uint32_t>::max())
            break;
        offsets[i] = static_cast<std::uint32_t>(offset);
        detail::CountingSink sheetSize;
        detail::WorkbookData::writeSheet(sheetSize, *sheets_[i], i == 0);
        offset += sheetSize.position();
    }
    if (offset > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path.string() +
                                 "\": a pasta de trabalho passa de 4 GB.");

    detail::OleStreamSink sink(path, "Workbook", detail::kExcelClassId);
    // This time with the real offsets. The sheets must follow in the order they were measured.
    data_->writeGlobals(sink, sheets_, offsets, references);
    for (std::size_t i = 0; i < sheets_.size(); ++i)
        detail::WorkbookData::writeSheet(sink, *sheets_[i], i == 0);
    // Comes last, once every record has been handed over; an exception before this point skips it.
    sink.commit();
}

// Whole days form the integer part and the time of day the fraction, so 18:00 adds 0.75.
double excelSerial(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                   double second)
{
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                              std::chrono::day{day}};
    const bool validTime = hour < 24 && minute < 60 && second >= 0.0 && second < 60.0;
    // The year is tested as the original int, since chrono's year holds a smaller range.
    // 29/02/1900 is refused here, as the real calendar lacks it.
    if (!date.ok() || year < 1900 || year > 9999 || !validTime)
        throw std::invalid_argument("Data inválida para o Excel: " + std::to_string(day) + "/" +
                                    std::to_string(month) + "/" + std::to_string(year) + " " +
                                    std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                    std::to_string(second) + ".");
    // Counting from 30/12/1899 makes 01/03/1900 day 61, which is already Excel's number.
    // 28/02/1900 comes out as 60 and is lowered to 59, and 01/01/1900 goes from 2 to 1, so serial
    // 60 is never produced.
    auto days = (sys_days{date} - sys_days{std::chrono::year{1899} / December / 30}).count();
    // Excel counts a 29/02/1900 that never was, so earlier dates are one day less.
    if (days < 61)
        days -= 1;
    return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

}  // namespace zepra::excel
