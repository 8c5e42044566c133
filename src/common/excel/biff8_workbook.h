#pragma once

// Excel 97 (BIFF8) workbook writer: the .xls files of the grid exports and of the
// Visilog remittance. Cells are collected in memory and the whole workbook is
// streamed into an OLE2 compound file by save().

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zepra::excel {

// Limits of the Excel 97 format.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
inline constexpr std::size_t kMaxTextLength = 32767;       // UTF-16 code units per cell
inline constexpr std::size_t kMaxSheetNameLength = 31;     // UTF-16 code units
inline constexpr std::size_t kMaxNumberFormatLength = 255;
inline constexpr double kMaxColumnWidth = 255.0;

// Date format used when the caller gives none. Format codes are stored in Excel's
// own (English) syntax; a Portuguese Excel shows this one as "dd/mm/aaaa".
inline constexpr std::string_view kDefaultDateFormat = "dd/mm/yyyy";

namespace detail {
struct WorkbookData;
}

// One worksheet. Rows and columns are zero-based (Excel's row 1, column A is 0, 0).
// Writing a cell twice keeps the last value; cells may be written in any order.
// Errors: std::out_of_range for a position outside 65536 x 256, std::invalid_argument
// for values the format cannot hold.
class Sheet {
public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet();

    // Name as given to addSheet.
    const std::u16string& name() const noexcept { return name_; }

    // Column width in Excel's character units (what Excel shows as the column width,
    // 0 hides the column, at most 255).
    void setColumnWidth(int column, double widthInCharacters);

    // Text cell. UTF-8 input must be valid; text longer than 32767 UTF-16 code units
    // is refused; an empty text leaves a blank cell, as Excel has no empty text cell.
    void writeText(int row, int column, std::string_view utf8Text);
    void writeText(int row, int column, std::u16string_view text);

    // Number cell; an empty format or "General" uses Excel's general format, any other
    // text is a number format code such as "#,##0.00". NaN and infinities are refused.
    void writeNumber(int row, int column, double value, std::string_view numberFormat = {});

    // Date cell: a number of the 1900 date system shown through a date format.
    // Dates before 01/01/1900 or after 31/12/9999 are refused.
    void writeDate(int row, int column, int year, unsigned month, unsigned day,
                   std::string_view numberFormat = kDefaultDateFormat);
    // Date (and time of day) given as an Excel serial number.
    void writeDate(int row, int column, double serial,
                   std::string_view numberFormat = kDefaultDateFormat);

    // Empty cell that still carries a number format.
    void writeBlank(int row, int column, std::string_view numberFormat = {});

private:
    friend class Biff8Workbook;
    friend struct detail::WorkbookData;

    enum class CellKind : std::uint8_t { Blank, Number, Text };
    struct Cell {
        std::uint32_t position;  // row << 8 | column, the order Excel wants
        std::uint16_t xf;
        CellKind kind;
        std::uint64_t payload;  // bits of the double, or the shared string index
    };

    Sheet(detail::WorkbookData& book, std::u16string name);
    static std::uint32_t cellPosition(int row, int column);
    void put(int row, int column, CellKind kind, std::uint16_t xf, std::uint64_t payload);
    void append(std::uint32_t position, CellKind kind, std::uint16_t xf, std::uint64_t payload);
    void sortCells() const;

    detail::WorkbookData* book_;
    std::u16string name_;
    std::vector<std::int32_t> columnWidths_;  // per column, 1/256 of a character; -1 unset
    mutable std::vector<Cell> cells_;
    mutable bool sorted_ = true;
};

// A workbook of one or more sheets.
class Biff8Workbook {
public:
    Biff8Workbook();
    ~Biff8Workbook();
    Biff8Workbook(Biff8Workbook&&) noexcept;
    Biff8Workbook& operator=(Biff8Workbook&&) noexcept;

    // Adds a sheet after the existing ones. The name must have 1 to 31 characters,
    // none of : \ / ? * [ ] or control characters, must not start or end with an
    // apostrophe, must not be "History" and must differ (ignoring case) from the
    // other sheets' names; otherwise std::invalid_argument. The reference stays valid
    // for the workbook's life.
    Sheet& addSheet(std::string_view utf8Name);
    Sheet& addSheet(std::u16string_view name);

    std::size_t sheetCount() const noexcept { return sheets_.size(); }
    // Sheet by position (std::out_of_range beyond the last).
    Sheet& sheet(std::size_t index) { return *sheets_.at(index); }
    const Sheet& sheet(std::size_t index) const { return *sheets_.at(index); }

    // Writes the workbook to path, replacing an existing file only once the new one is
    // complete. Throws std::runtime_error naming the path when the file cannot be
    // written or when the workbook has no sheet.
    void save(const std::filesystem::path& path) const;

private:
    std::unique_ptr<detail::WorkbookData> data_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

// Excel serial number (1900 date system, with Excel's phantom 29/02/1900) of a date
// and an optional time of day. Throws std::invalid_argument for an invalid date or
// one outside 01/01/1900 to 31/12/9999.
double excelSerial(int year, unsigned month, unsigned day, unsigned hour = 0,
                   unsigned minute = 0, double second = 0.0);

}  // namespace zepra::excel
