/*
 * Checks how masks turn numbers, dates and variants into display text, with Brazilian separators
 * by default, and how the same masks become Excel formats. Tables of cases feed the parameterised
 * tests of formatFloat, formatDateTime and excelNumberFormat. Plain tests cover formatValue, which
 * chooses the formatting by the type held in the variant, as well as excelDateFormat and settings
 * passed in by the caller. The tables hold UTF-8 text, so their results are converted to
 * std::string before they are compared.
 */
#include "common/grid/display_format.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include <ostream>

#include <cctype>
#include <string>

using namespace zepra::grid;

namespace {

struct NumberCase {
    const char* name;
    const char* mask;
    double value;
    const char* expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name when a test
// fails, in place of the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class FormatFloatTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatFloatTest, BrazilianConventions) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value).toStdString(), c.expected)
        << "mask \"" << c.mask << "\" value " << c.value;
}

// Rounding is half away from zero on the decimal value: 2.675 is stored slightly below itself and
// still gives 2,68, and -1234.5 gives -1.235. The sign goes when nothing but zeros is left, so
// -0.4 gives 0. A negative section brings its own sign, hence (5,00), while an empty one falls
// back to the first section with a minus. Without a mask, fifteen significant digits hide the
// binary tail of 0.1 + 0.2.
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatFloatTest,
    ::testing::Values(
        NumberCase{"weight_grouped", "##,##0.00", 1234.5, "1.234,50"},
        NumberCase{"volumes_rounded_up", "##,##0", 1234.5, "1.235"},
        NumberCase{"weight_negative", "##,##0.00", -1234.5, "-1.234,50"},
        NumberCase{"volumes_negative_half_away", "##,##0", -1234.5, "-1.235"},
        NumberCase{"weight_zero", "##,##0.00", 0.0, "0,00"},
        NumberCase{"weight_below_one", "##,##0.00", 0.5, "0,50"},
        NumberCase{"weight_millions", "##,##0.00", 1234567.891, "1.234.567,89"},
        NumberCase{"volumes_billion", "##,##0", 1234567890.0, "1.234.567.890"},
        NumberCase{"binary_2_675_rounds_up", "0.00", 2.675, "2,68"},
        NumberCase{"half_cent_rounds_up", "##,##0.00", 0.005, "0,01"},
        NumberCase{"round_carry_adds_digit", "##,##0.00", 999.999, "1.000,00"},
        NumberCase{"negative_rounding_to_zero_has_no_sign", "##,##0", -0.4, "0"},
        NumberCase{"negative_cents_to_zero_has_no_sign", "0.00", -0.001, "0,00"},
        NumberCase{"hash_hides_zero", "#", 0.0, ""},
        NumberCase{"hash_fraction_without_integer", "#.##", 0.5, ",5"},
        NumberCase{"optional_decimals_dropped", "0.##", 5.0, "5"},
        NumberCase{"optional_decimals_kept", "0.##", 5.25, "5,25"},
        NumberCase{"fixed_decimals", "0.000", 1.5, "1,500"},
        NumberCase{"leading_zeros", "00", 7.0, "07"},
        NumberCase{"record_pattern", "000000000.000000", 12.5, "000000012,500000"},
        NumberCase{"footer_count", "Total:,0", 1234.0, "Total:1.234"},
        NumberCase{"footer_count_small", "Total:,0", 3.0, "Total:3"},
        NumberCase{"quoted_prefix", "'R$ '#,##0.00", 1234.5, "R$ 1.234,50"},
        NumberCase{"suffix", "#,##0.00 kg", 12.0, "12,00 kg"},
        NumberCase{"negative_section", "#,##0.00;(#,##0.00)", -5.0, "(5,00)"},
        NumberCase{"zero_section", "0.00;-0.00;'zero'", 0.0, "zero"},
        NumberCase{"empty_negative_section_uses_first", "0.0;;'nada'", -2.25, "-2,3"},
        NumberCase{"interior_literal", "000-000", 123456.0, "123-456"},
        NumberCase{"no_mask_general", "", 1234.5, "1234,5"},
        NumberCase{"no_mask_fifteen_digits", "", 0.1 + 0.2, "0,3"},
        NumberCase{"no_mask_negative", "", -0.25, "-0,25"},
        NumberCase{"no_mask_huge_is_scientific", "", 1e20, "1E20"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
    const char* name;
    const char* mask;
    QDateTime value;
    const char* expected;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class FormatDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(FormatDateTest, Masks) {
    const DateCase& c = GetParam();
    EXPECT_EQ(formatDateTime(QString::fromUtf8(c.mask), c.value).toStdString(), c.expected);
}

// Day, month, minute and second have one digit and the milliseconds two, so each padded mask shows
// its zeros: 45 ms is printed as 045.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(14, 7, 9, 45));

// "mm" means the month unless it follows hours, where it means minutes; "nn" is minutes in either
// place. Long runs are cut greedily: twelve d are 5 + 5 + 2, that is two short dates and the day,
// and six m are 4 + 2, giving "março" and "03".
INSTANTIATE_TEST_SUITE_P(
    Masks, FormatDateTest,
    ::testing::Values(DateCase{"short_date", "dd/mm/yyyy", kMoment, "05/03/2024"},
                      DateCase{"date_time", "dd/mm/yyyy hh:nn:ss", kMoment, "05/03/2024 14:07:09"},
                      DateCase{"minutes_after_hours", "hh:mm", kMoment, "14:07"},
                      DateCase{"single_digits", "d/m/yy", kMoment, "5/3/24"},
                      DateCase{"names", "dddd, d 'de' mmmm", kMoment, "terça-feira, 5 de março"},
                      DateCase{"short_names", "ddd mmm", kMoment, "ter mar"},
                      DateCase{"short_date_token", "ddddd", kMoment, "05/03/2024"},
                      DateCase{"c_token_with_time", "c", kMoment, "05/03/2024 14:07:09"},
                      DateCase{"c_token_midnight", "c", QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                               "05/03/2024"},
                      DateCase{"milliseconds", "ss.zzz", kMoment, "09.045"},
                      // a run longer than its token is read as one token after another; only a
                      // year takes the whole run
                      DateCase{"long_runs", "dddddddddddd|mmmmmm|yyyyyyy|hhhhh|zzzzzz", kMoment,
                               "05/03/202405/03/202405|março03|2024|141414|045045"},
                      // a date the database holds beyond what is read (infinity, BC): no
                      // names, the numbers as zeros
                      DateCase{"invalid_date_has_no_names", "dddd|ddd|mmmm|mmm|dd/mm/yyyy",
                               QDateTime(QDate(), QTime(0, 0)), "||||00/00/0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatValue, NullIsEmptyForEveryKind) {
    // Covers the untyped null and typed ones. The mask would turn a zero into "0,00", so null has
    // to be recognised before the value is converted to a number.
    for (const QVariant& v : {QVariant(), QVariant(QMetaType::fromType<double>()),
                              QVariant(QMetaType::fromType<qlonglong>()),
                              QVariant(QMetaType::fromType<QDate>()),
                              QVariant(QMetaType::fromType<QString>())})
        EXPECT_EQ(formatValue(v, u"##,##0.00"), QString()) << v.typeName();
}

TEST(FormatValue, ByTypeOfValue) {
    EXPECT_EQ(formatValue(qlonglong(123456), {}), "123456");
    // The mask applies to whole numbers too; without one, as in the line above, no grouping is
    // added.
    EXPECT_EQ(formatValue(qlonglong(123456), u"##,##0"), "123.456");
    EXPECT_EQ(formatValue(1234.5, u"##,##0.00"), "1.234,50");
    EXPECT_EQ(formatValue(QDate(2024, 1, 2), {}), "02/01/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(0, 0)), {}), "02/01/2024");
    EXPECT_EQ(formatValue(QDateTime(QDate(2024, 1, 2), QTime(8, 5, 3)), {}), "02/01/2024 08:05:03");
    // A numeric mask has no effect on text, which comes back as it is.
    EXPECT_EQ(formatValue(QString("Padaria"), u"##,##0.00"), "Padaria");
}

TEST(FormatValue, OtherConventions) {
    FormatSettings us;
    us.decimalSeparator = u'.';
    us.thousandSeparator = u',';
    us.dateSeparator = u'-';
    // In a mask, "," and "." mark the positions of grouping and decimals and are not the
    // characters printed; those come from the settings. The "/" of a date mask is replaced in the
    // same way, giving 05-03-2024.
    EXPECT_EQ(formatFloat(u"##,##0.00", 1234.5, us), "1,234.50");
    EXPECT_EQ(formatDateTime(u"dd/mm/yyyy", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), us), "05-03-2024");
}

struct ExcelCase {
    // The case has no name of its own; the test name is made from this mask.
    const char* mask;
    const char* expected;
};

class ExcelFormatTest : public ::testing::TestWithParam<ExcelCase> {};

TEST_P(ExcelFormatTest, NumberMasks) {
    EXPECT_EQ(excelNumberFormat(QString::fromUtf8(GetParam().mask)).toStdString(), GetParam().expected);
}

// Grouping is reduced to Excel's usual form, so both "##,##0" and the bare ",0" end as "#,##0".
// Literal text is put in double quotes, including single characters such as the parentheses and
// the minus sign of a negative section.
INSTANTIATE_TEST_SUITE_P(Masks, ExcelFormatTest,
                         ::testing::Values(ExcelCase{"", ""}, ExcelCase{"##,##0.00", "#,##0.00"},
                                           ExcelCase{"##,##0", "#,##0"}, ExcelCase{"0.##", "0.##"},
                                           ExcelCase{"Total:,0", "\"Total:\"#,##0"},
                                           ExcelCase{"000000000.000000", "000000000.000000"},
                                           ExcelCase{"#,##0.00;(#,##0.00)", "#,##0.00;\"(\"#,##0.00\")\""},
                                           ExcelCase{"0.00;-0.00;'zero'", "0.00;\"-\"0.00;\"zero\""}),
                         [](const auto& info) {
                             // the case's own text, made a test name
                             std::string n = "c" + std::to_string(info.index) + "_";
                             // The index at the front keeps names apart when masks differ only in
                             // punctuation, which all turns into underscores: "##,##0" and "#,##0"
                             // style masks would otherwise be hard to tell apart. The cast matters
                             // because isalnum is undefined for negative char values.
                             for (const char ch : std::string(info.param.mask))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST(ExcelDateFormat, DelphiMasksToExcel) {
    EXPECT_EQ(excelDateFormat(u"dd/mm/yyyy"), "dd/mm/yyyy");
    // Minutes written as "nn" become "mm", which Excel reads as minutes next to hours or seconds.
    EXPECT_EQ(excelDateFormat(u"dd/mm/yyyy hh:nn:ss"), "dd/mm/yyyy hh:mm:ss");
    EXPECT_EQ(excelDateFormat(u"hh:mm"), "hh:mm");
    // Quoted text changes from single to double quotes, the form Excel uses for literals.
    EXPECT_EQ(excelDateFormat(u"'dia' d"), "\"dia\" d");
    // Long runs are cut as in formatDateTime: twelve d give two short dates, written out in full,
    // and "dd". The six m stay as they are, since "mmmm" and "mm" side by side make the same run,
    // and seven y shrink to one four-digit year.
    EXPECT_EQ(excelDateFormat(u"dddddddddddd mmmmmm yyyyyyy hhh"), "dd/mm/yyyydd/mm/yyyydd mmmmmm yyyy hhh");
}

} // namespace
