// Workbooks are written with our writer and read back with xlrd (an independent
// reader, through read_xls.py) and with a strict record-level inspection.

#include "common/excel/biff8_workbook.h"
#include "xls_inspect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using zepra::excel::Biff8Workbook;
using zepra::excel::Sheet;
using zepra::excel::testing::inspectWorkbook;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// xlrd cell types
constexpr int kText = 1;
constexpr int kNumber = 2;
// BIFF8 stores dates as plain numbers; xlrd tells them apart by the cell's number format, so a
// wrong format would turn a date into kNumber.
constexpr int kDate = 3;
constexpr int kBlank = 6;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the first interpreter that can import xlrd, or nullopt when none can. ZEPRA_PYTHON is
// tried first, then the system path, then whatever python3 the PATH finds. The static local makes
// the probing run once per process, however many tests ask.
const std::optional<std::string>& xlrdPython()
{
    static const std::optional<std::string> found = []() -> std::optional<std::string> {
        std::vector<std::string> candidates;
        if (const char* configured = std::getenv("ZEPRA_PYTHON"))
            candidates.emplace_back(configured);
        candidates.emplace_back("/usr/bin/python3");
        candidates.emplace_back("python3");
        for (const auto& candidate : candidates) {
            // The exit status alone decides, so the output is thrown away; an interpreter that is
            // absent and one without xlrd both give a non-zero status.
            const std::string probe = "'" + candidate + "' -c 'import xlrd' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0)
                return candidate;
        }
        return std::nullopt;
    }();
    return found;
}

// Runs the reader script on a file and parses the JSON it prints. xlrdPython() must hold a value,
// because it is dereferenced without a check; the fixture's skip in SetUp ensures that.
json readWithXlrd(const fs::path& file)
{
    // ZEPRA_XLS_READER is a string literal supplied by the build and joined to its neighbours.
    // Sending stderr into the pipe puts the script's error text into the exception below.
    const std::string command =
        "'" + *xlrdPython() + "' '" ZEPRA_XLS_READER "' '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    // Read to the end before pclose, or a child that is still writing would lose its pipe and the
    // JSON would be cut short.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    // The status is checked before parsing, so a failed read shows the script's message and not a
    // JSON syntax error.
    if (pclose(pipe) != 0)
        throw std::runtime_error("xlrd could not read " + file.string() + ":\n" + output);
    return json::parse(output);
}

// A directory that lives as long as the object. The process id separates test programs running
// side by side, and the counter separates instances within one of them.
class TempDir {
public:
    TempDir()
    {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("zepra_excel_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        // An earlier process with the same id may have left files behind, and some tests count
        // directory entries, so start empty.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Linear search by zero-based row and column. The result refers into sheet, which must outlive it;
// an absent cell gives a shared null value instead of an error. Tests check is_null first where
// they want a readable failure, since indexing that null by key throws.
const json& cellAt(const json& sheet, int row, int col)
{
    for (const auto& cell : sheet["cells"])
        if (cell["row"] == row && cell["col"] == col)
            return cell;
    static const json none;
    return none;
}

std::string repeatText(std::string_view unit, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Lengths count UTF-16 units: u"çő" repeated 16383 times gives 32766.
std::u16string repeatText(std::u16string_view unit, std::size_t times)
{
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// Round trips need xlrd; everything else runs anyway.
class XlsRoundTrip : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so the tests built on this fixture can
    // call the reader without asking again.
    void SetUp() override
    {
        if (!xlrdPython())
            GTEST_SKIP() << "python3 with xlrd (Debian package python3-xlrd) not found";
    }

    fs::path file(const std::string& name) const { return dir_.path() / name; }

    // Saves, checks the record structure, and returns what xlrd read.
    json saveAndRead(const Biff8Workbook& book, const std::string& name = "book.xls")
    {
        const fs::path path = file(name);
        book.save(path);
        structure_ = inspectWorkbook(path);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // xlrd therefore still reads a file that has structural problems.
        EXPECT_THAT(structure_.problems, IsEmpty());
        return readWithXlrd(path);
    }

    // GoogleTest builds a new fixture for each test, so the shared default name book.xls does not
    // collide between tests.
    TempDir dir_;
    // Describes the file most recently passed through saveAndRead; it is empty of results before
    // that call.
    zepra::excel::testing::WorkbookStructure structure_;
};

// Adds a parameter to the fixture. WithParamInterface is used because XlsRoundTrip already derives
// from Test, and TestWithParam would bring in a second Test base.
template <typename T>
class XlsRoundTripP : public XlsRoundTrip, public ::testing::WithParamInterface<T> {};

// ---- text ----

struct TextCase {
    // Used as the suffix of the test name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::string utf8;
    std::u16string utf16;
    bool wide;  // needs UTF-16 storage
};

// GoogleTest finds this overload by argument type and prints the short name instead of the bytes
// of the struct; the texts can be 32767 characters long.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<TextCase> textCases()
{
    // Compact storage keeps one byte per character and so reaches up to U+00FF: ÿ still fits,
    // while a single € makes the whole string wide. The truck lies beyond 16 bits and takes two
    // units. The last two cases fill a cell to its limit of 32767 units, the wide one as 2 * 16383
    // + 1.
    return {
        {"Ascii", "Pedidos_xls", u"Pedidos_xls", false},
        {"Acentos", "Ação", u"Ação", false},
        {"Cidade", "São Paulo", u"São Paulo", false},
        {"Latin1Extremos", "ÿ¡ Ç ü", u"ÿ¡ Ç ü", false},
        {"Euro", "R$ 10 €", u"R$ 10 €", true},
        {"Cjk", "東京都", u"東京都", true},
        {"ForaDoBmp", "caminhão 🚚", u"caminhão 🚚", true},
        {"QuebraDeLinha", "linha 1\r\nlinha 2", u"linha 1\r\nlinha 2", false},
        {"MaximoCompacto", repeatText("é", 32767), repeatText(u"é", 32767), false},
        {"MaximoUtf16", repeatText("çő", 16383) + "ő", repeatText(u"çő", 16383) + u"ő", true},
    };
}

using TextRoundTrip = XlsRoundTripP<TextCase>;

TEST_P(TextRoundTrip, ReadsBackTheSameTextFromBothOverloads)
{
    const TextCase& c = GetParam();
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Texto");
    sheet.writeText(0, 0, c.utf8);
    sheet.writeText(1, 1, c.utf16);

    const json read = saveAndRead(book);
    const json& s = read["sheets"][0];
    for (const auto& [row, col] : {std::pair{0, 0}, std::pair{1, 1}}) {
        const json& cell = cellAt(s, row, col);
        // ASSERT stops here when the cell is absent, before the null value is indexed by key.
        ASSERT_FALSE(cell.is_null()) << row << "," << col;
        EXPECT_EQ(cell["type"], kText);
        EXPECT_EQ(cell["value"].get<std::string>(), c.utf8);
    }
    // Both writes share one string, compressed only when every character fits a byte.
    ASSERT_EQ(structure_.sharedStrings.size(), 1u);
    EXPECT_EQ(structure_.sharedStrings[0], c.utf16);
    EXPECT_EQ(structure_.sharedStringWide[0], c.wide);
    // References count the cells that use strings, not the distinct strings: two cells, one entry.
    EXPECT_EQ(structure_.sharedStringReferences, 2u);
}

INSTANTIATE_TEST_SUITE_P(Textos, TextRoundTrip, ::testing::ValuesIn(textCases()),
                         [](const auto& info) { return info.param.name; });

// ---- shared strings split across CONTINUE records ----

struct SplitCase {
    std::size_t roomLeft;  // bytes left in the SST record after the first string
    bool wide;             // the following string needs UTF-16
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.roomLeft << (c.wide ? " bytes, UTF-16" : " bytes, 8-bit");
}

using SharedStringSplit = XlsRoundTripP<SplitCase>;

TEST_P(SharedStringSplit, StringsAroundRecordBoundariesSurvive)
{
    const auto [roomLeft, wide] = GetParam();
    // The SST record holds 8224 bytes: 8 of counts, then 3 of header plus the characters.
    const std::u16string filler(8224 - 8 - 3 - roomLeft, u'x');
    // With roomLeft 4 the filler is 8209 characters long: 8 + 3 + 8209 = 8220, which leaves 4
    // bytes of the 8224 for the start of this string.
    const std::u16string next = repeatText(wide ? u"ção€" : u"ação", 12);
    // A 20000-byte string needs at least three records of 8224 bytes, so each of the two long
    // strings crosses two or more boundaries, one with 2-byte and one with 1-byte characters.
    const std::u16string longWide = repeatText(u"Ωß", 5000);    // 20000 bytes
    const std::u16string longNarrow = repeatText(u"ñ", 20000);   // 20000 bytes
    const std::vector<std::u16string> expected = {filler, next, longWide, longNarrow, u"fim"};

    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Strings");
    for (std::size_t i = 0; i < expected.size(); ++i)
        sheet.writeText(static_cast<int>(i), 0, expected[i]);

    const json read = saveAndRead(book);
    // The table is expected in order of first use; the five texts are distinct, so none of them is
    // merged.
    EXPECT_EQ(structure_.sharedStrings, expected);
    const json& s = read["sheets"][0];
    // Guards the fixed indexes below. There is one cell per row, all in column 0, so index i is
    // the text of row i.
    ASSERT_EQ(s["cells"].size(), expected.size());
    // The same texts as xlrd decoded them.
    EXPECT_EQ(s["cells"][0]["value"].get<std::string>(), std::string(filler.size(), 'x'));
    EXPECT_EQ(s["cells"][4]["value"].get<std::string>(), "fim");
    EXPECT_EQ(s["cells"][3]["value"].get<std::string>(), repeatText("ñ", 20000));
    EXPECT_EQ(s["cells"][2]["value"].get<std::string>(), repeatText("Ωß", 5000));
    EXPECT_EQ(s["cells"][1]["value"].get<std::string>(), repeatText(wide ? "ção€" : "ação", 12));
}

// Rooms 0 to 2 are too small for the 3-byte string header, 3 holds the header alone, and 4 to 6
// leave 1 to 3 bytes for characters. An odd remainder would cut a UTF-16 unit in half, which the
// format does not allow. Seven rooms in two widths give 14 cases.
std::vector<SplitCase> splitCases()
{
    std::vector<SplitCase> cases;
    for (std::size_t room = 0; room <= 6; ++room)
        for (bool wide : {false, true})
            cases.push_back({room, wide});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Continue, SharedStringSplit, ::testing::ValuesIn(splitCases()),
                         [](const auto& info) {
                             return "Sobram" + std::to_string(info.param.roomLeft) +
                                    (info.param.wide ? "Utf16" : "Compacto");
                         });

// ---- numbers ----

struct NumberCase {
    std::string name;
    double value;
    std::string format;
    // The format xlrd should report; a request with an empty format is expected back as General.
    std::string expectedFormat;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

using NumberRoundTrip = XlsRoundTripP<NumberCase>;

TEST_P(NumberRoundTrip, ReadsBackTheExactValueAndFormat)
{
    const NumberCase& c = GetParam();
    Biff8Workbook book;
    // Row and column differ, so swapping them would leave the cell that is looked up empty.
    book.addSheet("Numeros").writeNumber(3, 2, c.value, c.format);

    const json read = saveAndRead(book);
    const json& cell = cellAt(read["sheets"][0], 3, 2);
    ASSERT_FALSE(cell.is_null());
    EXPECT_EQ(cell["type"], kNumber);
    // Compared exactly, since a stored number must not lose a bit. BIFF8 has a 4-byte short form,
    // RK: a 30-bit signed integer or the top 30 bits of a double, either one optionally divided by
    // 100. The cases sit around its limits: 536870911 is the largest such integer and 536870912 is
    // one too many; 5368709.13 times 100 is also too large; 1 + 2^-19 needs a mantissa bit just
    // below the last one kept, which is 2^-18.
    EXPECT_EQ(cell["value"].get<double>(), c.value);
    EXPECT_EQ(cell["format"], c.expectedFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Numeros, NumberRoundTrip,
    ::testing::Values(NumberCase{"Zero", 0.0, "", "General"},
                      NumberCase{"Um", 1.0, "General", "General"},
                      NumberCase{"MenosUm", -1.0, "", "General"},
                      NumberCase{"Meio", 0.5, "", "General"},
                      NumberCase{"UmDecimo", 0.1, "", "General"},
                      NumberCase{"PesoComDecimais", 12.5, "#,##0.000", "#,##0.000"},
                      NumberCase{"Centavos", 1234.56, "#,##0.00", "#,##0.00"},
                      NumberCase{"CentavoNegativo", -0.01, "0.00", "0.00"},
                      NumberCase{"Maior30Bits", 536870911.0, "", "General"},
                      NumberCase{"Menor30Bits", -536870912.0, "", "General"},
                      NumberCase{"Alem30Bits", 536870912.0, "0", "0"},
                      NumberCase{"CentavosAlem30Bits", 5368709.13, "", "General"},
                      NumberCase{"Grande", 123456789012345.67, "", "General"},
                      NumberCase{"Pequeno", 1e-300, "0.00E+00", "0.00E+00"},
                      NumberCase{"Pi", 3.141592653589793, "", "General"},
                      NumberCase{"QuaseUmDecimo", 0.09999999999999999, "", "General"},
                      NumberCase{"MantissaBit32", 1.0 + 0x1p-20, "", "General"},
                      NumberCase{"MantissaBit33", 1.0 + 0x1p-19, "", "General"},
                      NumberCase{"Subnormal", 5e-324, "", "General"},
                      NumberCase{"Percentual", 0.175, "0.0%", "0.0%"},
                      NumberCase{"FormatoUnicode", 7.0, "0\" caixas ação\"", "0\" caixas ação\""}),
    [](const auto& info) { return info.param.name; });

TEST_F(XlsRoundTrip, EqualFormatsShareOneFormatRecord)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Formatos");
    for (int row = 0; row < 50; ++row) {
        sheet.writeNumber(row, 0, row * 1.5, "#,##0.00");
        // The remainder keeps the day between 1 and 28, so every row has a valid January date
        // while all of them share the default date format.
        sheet.writeDate(row, 1, 2026, 1, static_cast<unsigned>(row % 28 + 1));
    }
    const json read = saveAndRead(book);
    EXPECT_EQ(read["sheets"][0]["cells"].size(), 100u);
    // 0x041E is the FORMAT record and 0x00E0 the XF record. One hundred cells use two formats, so
    // two FORMAT records are expected, and two XF records on top of the 16 that are there in any
    // case.
    const auto formats = std::count(structure_.recordIds.begin(), structure_.recordIds.end(), 0x041E);
    const auto xfs = std::count(structure_.recordIds.begin(), structure_.recordIds.end(), 0x00E0);
    EXPECT_EQ(formats, 2);
    EXPECT_EQ(xfs, 16 + 2);
}

// ---- dates ----

struct DateCase {
    int year;
    unsigned month;
    unsigned day;
    std::optional<double> excelSerial;  // Excel's own numbering for the days xlrd will not convert
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.day << "/" << c.month << "/" << c.year;
}

using DateRoundTrip = XlsRoundTripP<DateCase>;

TEST_P(DateRoundTrip, IsADateCellShowingDayMonthYear)
{
    const DateCase& c = GetParam();
    Biff8Workbook book;
    book.addSheet("Datas").writeDate(1, 4, c.year, c.month, c.day);

    const json read = saveAndRead(book);
    // Mode 0 is the 1900 date system, which the serials expected below rely on.
    EXPECT_EQ(read["datemode"], 0);
    const json& cell = cellAt(read["sheets"][0], 1, 4);
    ASSERT_FALSE(cell.is_null());
    EXPECT_EQ(cell["type"], kDate);
    EXPECT_EQ(cell["format"], "dd/mm/yyyy");
    // Excel counts a 29 February 1900 that did not exist, as serial 60. Serials before 61 are
    // therefore ambiguous and xlrd refuses to convert them, so 1 January 1900 is checked as 1 and
    // 28 February as 59.
    if (c.excelSerial) {
        EXPECT_EQ(cell["value"].get<double>(), *c.excelSerial);
    } else {
        EXPECT_EQ(cell["date"], json::array({c.year, c.month, c.day, 0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Datas, DateRoundTrip,
                         ::testing::Values(DateCase{2026, 12, 13, {}}, DateCase{2000, 2, 29, {}},
                                           DateCase{1970, 1, 1, {}}, DateCase{1900, 3, 1, {}},
                                           DateCase{9999, 12, 31, {}}, DateCase{2024, 1, 31, {}},
                                           DateCase{1900, 1, 1, 1.0}, DateCase{1900, 2, 28, 59.0}),
                         [](const auto& info) {
                             return std::to_string(info.param.year) + "_" +
                                    std::to_string(info.param.month) + "_" +
                                    std::to_string(info.param.day);
                         });

TEST_F(XlsRoundTrip, DateWithTimeOfDayAndOwnFormat)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Datas");
    // The time is the fraction of the day: 23:15:07 is 83707 of 86400 seconds, about 0.96883. It
    // has to survive storage closely enough to come back as the same second.
    sheet.writeDate(0, 0, zepra::excel::excelSerial(2026, 12, 13, 23, 15, 7), "dd/mm/yyyy hh:mm:ss");
    sheet.writeDate(1, 0, 2026, 12, 13, "yyyy-mm-dd");

    const json read = saveAndRead(book);
    const json& withTime = cellAt(read["sheets"][0], 0, 0);
    EXPECT_EQ(withTime["type"], kDate);
    EXPECT_EQ(withTime["format"], "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(withTime["date"], json::array({2026, 12, 13, 23, 15, 7}));
    const json& iso = cellAt(read["sheets"][0], 1, 0);
    EXPECT_EQ(iso["format"], "yyyy-mm-dd");
    EXPECT_EQ(iso["date"], json::array({2026, 12, 13, 0, 0, 0}));
}

TEST(Biff8Dates, InvalidDatesAreRefused)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Datas");
    struct Bad {
        int year;
        unsigned month, day;
    };
    // A day past the month's end, month 13, day 0, a year before and a year after the supported
    // range, and 29 February in a common year.
    for (const Bad& d : {Bad{2026, 2, 30}, Bad{2026, 13, 1}, Bad{2026, 4, 0}, Bad{1899, 12, 31},
                         Bad{10000, 1, 1}, Bad{2023, 2, 29}})
        EXPECT_THROW(sheet.writeDate(0, 0, d.year, d.month, d.day), std::invalid_argument)
            << d.day << "/" << d.month << "/" << d.year;
    // 2958465 is 31 December 9999, so the second value is one day too far. NaN compares false with
    // both bounds and has to be caught as a case of its own.
    for (double serial : {-1.0, 2958466.0, std::nan(""), kInf})
        EXPECT_THROW(sheet.writeDate(0, 0, serial), std::invalid_argument) << serial;
    // Hours end at 23 and minutes at 59; 24:00 is refused and does not roll over to the next day.
    EXPECT_THROW(zepra::excel::excelSerial(2026, 1, 1, 24), std::invalid_argument);
    EXPECT_THROW(zepra::excel::excelSerial(2026, 1, 1, 0, 60), std::invalid_argument);
}

// ---- blanks ----

TEST_F(XlsRoundTrip, BlankCellsKeepTheirFormatAndEmptyTextIsBlank)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Vazios");
    sheet.writeBlank(0, 0, "dd/mm/yyyy");
    sheet.writeText(0, 1, "");
    sheet.writeText(0, 2, "x");

    const json read = saveAndRead(book);
    const json& s = read["sheets"][0];
    EXPECT_EQ(cellAt(s, 0, 0)["type"], kBlank);
    EXPECT_EQ(cellAt(s, 0, 0)["format"], "dd/mm/yyyy");
    EXPECT_EQ(cellAt(s, 0, 1)["type"], kBlank);
    EXPECT_EQ(cellAt(s, 0, 1)["format"], "General");
    // The empty text became a blank cell, so it must not leave an entry in the shared strings
    // either.
    EXPECT_EQ(structure_.sharedStrings, std::vector<std::u16string>{u"x"});
}

// ---- column widths ----

TEST_F(XlsRoundTrip, ColumnWidthsAreTheOnesExcelShows)
{
    // Includes Excel's default of 8.43, a width below 1, which is scaled differently, and the
    // maximum of 255.
    const std::vector<double> widths = {12, 15, 7, 26, 6, 21, 8.43, 0.5, 255, 14, 14, 14};
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Larguras");
    for (std::size_t col = 0; col < widths.size(); ++col)
        sheet.setColumnWidth(static_cast<int>(col), widths[col]);
    // Width 0 hides the column. Columns 12 to 19 are left unset, so the test can tell a column
    // without a width from one that was given one.
    sheet.setColumnWidth(20, 0);
    sheet.writeText(0, 0, "Documento");

    const json read = saveAndRead(book);
    // Keyed by column number as text, because JSON object keys are strings.
    const json& columns = read["sheets"][0]["columns"];
    for (std::size_t col = 0; col < widths.size(); ++col) {
        ASSERT_TRUE(columns.contains(std::to_string(col))) << "column " << col;
        const json& info = columns[std::to_string(col)];
        EXPECT_FALSE(info["hidden"].get<bool>());
        // Stored width: 1/256 of the 7-pixel digit, with 5 pixels of cell padding.
        const double pixels = std::round(info["width"].get<double>() * 7.0 / 256.0);
        // Undoes the pixel arithmetic: width 12 takes 12 * 7 + 5 = 89 pixels, and (89 - 5) / 7
        // gives 12 again. Below 1 there are 12 pixels per unit, so 0.5 is 6 pixels. The tolerance
        // of 1/14 is half a pixel, the most that rounding to whole pixels can cost.
        const double shown = widths[col] < 1 ? pixels / 12.0 : (pixels - 5.0) / 7.0;
        EXPECT_NEAR(shown, widths[col], 1.0 / 14.0) << "column " << col;
    }
    ASSERT_TRUE(columns.contains("20"));
    EXPECT_TRUE(columns["20"]["hidden"].get<bool>());
    EXPECT_FALSE(columns.contains("12"));
}

TEST(Biff8Columns, InvalidWidthsAndColumnsAreRefused)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Larguras");
    for (double width : {-1.0, 255.5, std::nan("")})
        EXPECT_THROW(sheet.setColumnWidth(0, width), std::invalid_argument) << width;
    // A bad column raises out_of_range and a bad width invalid_argument; valid columns run from 0
    // to 255.
    EXPECT_THROW(sheet.setColumnWidth(256, 10), std::out_of_range);
    EXPECT_THROW(sheet.setColumnWidth(-1, 10), std::out_of_range);
}

// ---- sheets ----

TEST_F(XlsRoundTrip, SeveralSheetsKeepNamesOrderAndCells)
{
    Biff8Workbook book;
    Sheet& orders = book.addSheet("Pedidos_xls");
    Sheet& clients = book.addSheet(u"Clientes_xls");
    Sheet& empty = book.addSheet("Ação São Paulo");
    Sheet& tokyo = book.addSheet(u"東京");
    orders.writeText(0, 0, "Documento");
    orders.writeNumber(1, 0, 4711);
    clients.writeText(0, 0, "ID_Entrada");
    clients.writeText(1, 0, "I");
    tokyo.writeText(2, 3, u"駅");
    EXPECT_EQ(book.sheetCount(), 4u);
    // The reference from addSheet must still point at the same object after later sheets are
    // added; the writes above through orders and clients depend on this too.
    EXPECT_EQ(&book.sheet(2), &empty);

    const json read = saveAndRead(book);
    ASSERT_EQ(read["sheets"].size(), 4u);
    EXPECT_EQ(read["sheets"][0]["name"], "Pedidos_xls");
    EXPECT_EQ(read["sheets"][1]["name"], "Clientes_xls");
    EXPECT_EQ(read["sheets"][2]["name"], "Ação São Paulo");
    EXPECT_EQ(read["sheets"][3]["name"], "東京");
    EXPECT_EQ(cellAt(read["sheets"][0], 0, 0)["value"], "Documento");
    EXPECT_EQ(cellAt(read["sheets"][0], 1, 0)["value"], 4711.0);
    EXPECT_EQ(cellAt(read["sheets"][1], 0, 0)["value"], "ID_Entrada");
    EXPECT_EQ(cellAt(read["sheets"][1], 1, 0)["value"], "I");
    // A sheet without cells is still saved and listed, with no rows.
    EXPECT_EQ(read["sheets"][2]["nrows"], 0);
    EXPECT_EQ(cellAt(read["sheets"][3], 2, 3)["value"], "駅");
    EXPECT_EQ(read["sheets"][0]["cells"].size(), 2u);
    EXPECT_EQ(read["sheets"][1]["cells"].size(), 2u);
}

struct NameCase {
    std::string name;
    std::string sheetName;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

// Built on the plain parameter fixture, since no file is read back and the cases can run without
// xlrd.
class InvalidSheetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(InvalidSheetName, IsRefusedAndNoSheetIsAdded)
{
    Biff8Workbook book;
    // These two names are what the repeated-name cases collide with: pedidos_XLS and AÇÃO differ
    // from them by case alone, the second also in accented letters.
    book.addSheet("Pedidos_xls");
    book.addSheet("Ação");
    EXPECT_THROW(book.addSheet(GetParam().sheetName), std::invalid_argument);
    // A refused name must leave the workbook as it was, with its two sheets.
    EXPECT_EQ(book.sheetCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Nomes, InvalidSheetName,
    ::testing::Values(NameCase{"Vazio", ""}, NameCase{"TrintaEDois", std::string(32, 'a')},
                      NameCase{"Barra", "a/b"}, NameCase{"Contrabarra", "a\\b"},
                      NameCase{"Interrogacao", "a?b"}, NameCase{"Asterisco", "a*b"},
                      NameCase{"Colchete", "a[b"}, NameCase{"ColcheteFim", "a]b"},
                      NameCase{"DoisPontos", "a:b"}, NameCase{"ApostrofoInicio", "'abc"},
                      NameCase{"ApostrofoFim", "abc'"}, NameCase{"Reservado", "History"},
                      NameCase{"ReservadoMaiusculas", "HISTORY"},
                      NameCase{"Repetido", "pedidos_XLS"}, NameCase{"RepetidoAcento", "AÇÃO"},
                      NameCase{"Tabulacao", "a\tb"}, NameCase{"Utf8Invalido", "a\xC3"}),
    [](const auto& info) { return info.param.name; });

TEST(Biff8Sheets, NameOfThirtyOneCharactersIsAccepted)
{
    Biff8Workbook book;
    const std::u16string name = repeatText(u"ç", 31);
    EXPECT_EQ(book.addSheet(name).name(), name);
    // An apostrophe is refused at either end of a name but accepted inside it.
    EXPECT_EQ(book.addSheet("it's").name(), u"it's");
}

// ---- limits and bad values ----

TEST_F(XlsRoundTrip, LastCellOfTheGridIsWritten)
{
    Biff8Workbook book;
    // Indexes start at zero, so 65535 and 255 are the last row and column, and the sizes read back
    // are one higher.
    book.addSheet("Limite").writeNumber(65535, 255, 42);
    const json read = saveAndRead(book);
    EXPECT_EQ(read["sheets"][0]["nrows"], 65536);
    EXPECT_EQ(read["sheets"][0]["ncols"], 256);
    EXPECT_EQ(cellAt(read["sheets"][0], 65535, 255)["value"], 42.0);
}

TEST(Biff8Limits, CellsOutsideTheGridAreRefused)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Limite");
    // Each pair puts one coordinate a single step outside the grid. All four kinds of write are
    // tried, so that none of them can miss the check.
    for (const auto& [row, col] : {std::pair{65536, 0}, std::pair{0, 256}, std::pair{-1, 0},
                                   std::pair{0, -1}}) {
        EXPECT_THROW(sheet.writeNumber(row, col, 1), std::out_of_range) << row << "," << col;
        EXPECT_THROW(sheet.writeText(row, col, "x"), std::out_of_range) << row << "," << col;
        EXPECT_THROW(sheet.writeBlank(row, col), std::out_of_range) << row << "," << col;
        EXPECT_THROW(sheet.writeDate(row, col, 2026, 1, 1), std::out_of_range) << row << "," << col;
    }
}

TEST(Biff8Limits, ValuesTheFormatCannotHoldAreRefused)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Valores");
    // One unit more than the longest text accepted in the round trips.
    EXPECT_THROW(sheet.writeText(0, 0, std::u16string(32768, u'a')), std::invalid_argument);
    // Malformed UTF-8 in several forms, such as a lead byte with nothing after it or a stray
    // continuation byte. It has to be refused whole, not replaced by substitute characters.
    for (const char* bad : {"\xC3", "\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xFF", "abc\x80"})
        EXPECT_THROW(sheet.writeText(0, 0, std::string_view(bad)), std::invalid_argument)
            << testing::PrintToString(std::string(bad));
    for (double bad : {std::nan(""), kInf, -kInf})
        EXPECT_THROW(sheet.writeNumber(0, 0, bad), std::invalid_argument);
    EXPECT_THROW(sheet.writeNumber(0, 0, 1, std::string(256, '0')), std::invalid_argument);
}

// ---- cell order ----

TEST_F(XlsRoundTrip, CellsWrittenInAnyOrderAndRewrittenKeepTheLastValue)
{
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Ordem");
    sheet.writeText(5, 3, "último");
    sheet.writeNumber(0, 7, 1);
    sheet.writeText(2, 0, "primeiro");
    sheet.writeNumber(2, 0, 99.5);  // replaces the text
    sheet.writeText(0, 7, "texto");  // replaces the number
    sheet.writeNumber(5, 1, 3);

    const json read = saveAndRead(book);
    const json& s = read["sheets"][0];
    // Six writes touch four different cells: (2, 0) and (0, 7) are written twice, and the later
    // value wins even when its type differs.
    EXPECT_EQ(s["cells"].size(), 4u);
    EXPECT_EQ(cellAt(s, 0, 7)["value"], "texto");
    EXPECT_EQ(cellAt(s, 2, 0)["value"], 99.5);
    EXPECT_EQ(cellAt(s, 5, 1)["value"], 3.0);
    EXPECT_EQ(cellAt(s, 5, 3)["value"], "último");
}

// ---- saving ----

TEST_F(XlsRoundTrip, SavingAgainReplacesTheFile)
{
    Biff8Workbook first;
    first.addSheet("Primeira").writeText(0, 0, "antes");
    // The same path that saveAndRead uses by default, so the second save meets an existing file.
    first.save(file("book.xls"));

    Biff8Workbook second;
    second.addSheet("Segunda").writeText(0, 0, "depois");
    const json read = saveAndRead(second);
    ASSERT_EQ(read["sheets"].size(), 1u);
    EXPECT_EQ(read["sheets"][0]["name"], "Segunda");
    EXPECT_EQ(cellAt(read["sheets"][0], 0, 0)["value"], "depois");
}

TEST(Biff8Save, UnwritablePathsFailWithTheirNameAndLeaveNothing)
{
    TempDir dir;
    Biff8Workbook book;
    book.addSheet("Pedidos_xls").writeText(0, 0, "x");
    // The first target lies in a folder that does not exist, and the second is itself a directory.
    for (const fs::path& target : {dir.path() / "sem_pasta" / "PED.xls", dir.path()}) {
        try {
            book.save(target);
            ADD_FAILURE() << "saved to " << target;
        } catch (const std::runtime_error& e) {
            // The message must contain the full path, so the user can tell which file failed.
            EXPECT_THAT(e.what(), HasSubstr(target.string()));
        }
    }
    // Neither a temporary file nor the absent folder may have been created.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(Biff8Save, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary)
{
    TempDir dir;
    const fs::path target = dir.path() / "PED.xls";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // save begins.
    std::ofstream(target) << "anterior";
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Pedidos_xls");
    // 20000 distinct strings make the workbook far larger than the 64 KiB limit set below, so the
    // write breaks off partway.
    for (int row = 0; row < 20000; ++row)
        sheet.writeText(row, 0, "Pedido número " + std::to_string(row));

    // In a child process a file size limit makes the disk fill up halfway.
    const auto saveWithFullDisk = [&] {
        // Passing the size limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error that save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            book.save(target);
        } catch (const std::runtime_error& e) {
            std::fputs(e.what(), stderr);
            // Exit code 3 means that the error names the target, 4 that it does not, and 5 below
            // that the save went through despite the limit.
            std::_Exit(std::string(e.what()).find(target.string()) != std::string::npos ? 3 : 4);
        }
        std::_Exit(5);
    };
    // The statement runs in a child process, so the file size limit and the ignored signal do not
    // reach the other tests. The last argument is matched against what the child wrote to stderr.
    EXPECT_EXIT(saveWithFullDisk(), ::testing::ExitedWithCode(3), "PED.xls");

    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "anterior");
    // Exactly one entry, the old PED.xls: a temporary file left by the child would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(Biff8Save, WorkbookWithoutSheetsIsRefused)
{
    TempDir dir;
    const fs::path target = dir.path() / "vazio.xls";
    EXPECT_THROW(Biff8Workbook().save(target), std::runtime_error);
    EXPECT_FALSE(fs::exists(target));
}

// ---- a second, stricter consumer, when installed ----

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Line ends become plain \n, so the comparison does not depend on which kind the converter
    // writes.
    std::erase(text, '\r');
    return text;
}

TEST(Biff8LibreOffice, CalcShowsCellsAsFormatted)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) not installed";
    TempDir dir;
    Biff8Workbook book;
    Sheet& orders = book.addSheet("Pedidos_xls");
    orders.writeText(0, 0, "Documento");
    orders.writeText(0, 1, "Nome");
    orders.writeText(0, 2, "Dt Prevista de Operacao");
    orders.writeText(0, 3, "Valor");
    orders.writeText(1, 0, "PED1");
    orders.writeText(1, 1, "Ação Ltda € 東京");
    orders.writeDate(1, 2, 2026, 12, 13);
    orders.writeNumber(1, 3, 1234.5, "#,##0.00");
    orders.writeText(2, 0, "PED2");
    orders.writeText(2, 1, "São Paulo");
    orders.writeNumber(2, 3, 0.25);
    Sheet& clients = book.addSheet("Clientes_xls");
    clients.writeText(0, 0, "ID_Entrada");
    // 12000 characters of 2 bytes each exceed one 8224-byte record, so this consumer also has to
    // join a split string.
    clients.writeText(1, 0, repeatText("ção€", 3000));
    book.save(dir.path() / "book.xls");

    // Cells "as shown", UTF-8, every sheet to its own file.
    const std::string command = "cd '" + dir.path().string() +
                                "' && soffice -env:UserInstallation=file://" + dir.path().string() +
                                "/perfil --headless --convert-to 'csv:Text - txt - csv (StarCalc):"
                                "44,34,76,1,,0,false,true,true,false,false,-1' book.xls "
                                ">/dev/null 2>&1";
    // The user profile is placed in the temporary directory, which keeps the conversion apart from
    // a LibreOffice that is already running and from its settings.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Each sheet goes to a file named after the workbook and the sheet. The amount is quoted
    // because its thousands separator is also the field separator, and PED2 has an empty field
    // where no date was written.
    EXPECT_EQ(readFile(dir.path() / "book-Pedidos_xls.csv"),
              "Documento,Nome,Dt Prevista de Operacao,Valor\n"
              "PED1,Ação Ltda € 東京,13/12/2026,\"1,234.50\"\n"
              "PED2,São Paulo,,0.25\n");
    EXPECT_EQ(readFile(dir.path() / "book-Clientes_xls.csv"),
              "ID_Entrada\n" + repeatText("ção€", 3000) + "\n");
}

// ---- volume ----

TEST_F(XlsRoundTrip, HundredThousandCellsRoundTrip)
{
    constexpr int kRows = 25000;
    const std::vector<std::string> cities = {"São Paulo", "Goiânia", "Florianópolis", "Macapá"};
    Biff8Workbook book;
    Sheet& sheet = book.addSheet("Pedidos_xls");
    for (int row = 0; row < kRows; ++row) {
        sheet.writeText(row, 0, "Pedido " + std::to_string(row));
        sheet.writeText(row, 1, cities[static_cast<std::size_t>(row) % cities.size()]);
        sheet.writeNumber(row, 2, row * 1.25 + 0.001, "#,##0.000");
        // Whole serials that repeat every 1000 rows, from 45000 to 45999.
        sheet.writeDate(row, 3, 45000.0 + row % 1000);
    }
    const json read = saveAndRead(book);
    const json& s = read["sheets"][0];
    ASSERT_EQ(s["nrows"], kRows);
    const json& cells = s["cells"];
    ASSERT_EQ(cells.size(), 4u * kRows);
    // Every row adds a text of its own, while the four cities are stored once: 25000 + 4 entries.
    EXPECT_EQ(structure_.sharedStrings.size(), kRows + cities.size());
    for (int row = 0; row < kRows; ++row) {
        // Relies on the reader listing cells by row and then by column, four to a row, so row r
        // starts at index 4 * r. Searching with cellAt would scan the list anew for each of the
        // 100000 cells.
        const json* c = &cells[static_cast<std::size_t>(row) * 4];
        // ASSERT ends the test at the first wrong row; a systematic error would otherwise report
        // thousands of failures.
        ASSERT_EQ(c[0]["value"], "Pedido " + std::to_string(row)) << row;
        ASSERT_EQ(c[1]["value"], cities[static_cast<std::size_t>(row) % cities.size()]) << row;
        ASSERT_EQ(c[2]["value"].get<double>(), row * 1.25 + 0.001) << row;
        ASSERT_EQ(c[3]["type"], kDate) << row;
        ASSERT_EQ(c[3]["value"].get<double>(), 45000.0 + row % 1000) << row;
    }
}

}  // namespace
