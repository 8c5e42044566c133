#pragma once
// Display masks in the ERP's own syntax, as the grids and footers use them:
//   numbers  "##,##0.00", "##,##0", "Total:,0", "#,##0.00;(#,##0.00);'zero'"
//   dates    "dd/mm/yyyy", "dd/mm/yyyy hh:nn:ss"
// Number masks: '0' forces a digit, '#' shows a digit only when significant, the first '.'
// places the decimal separator, any ',' turns on digit grouping, ';' separates the sections
// for positive, negative and zero values, text in single or double quotes and any other
// character is copied as it stands. Rounding is half away from zero on the value's 15
// significant digits, so 2.675 with "0.00" gives "2,68". Scientific masks ("0.0E+00") are not
// used by the module and are not supported.
#include "format_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace zepra::grid {

/// A number through a number mask; an empty mask gives the shortest text of up to 15
/// significant digits ("1234,5").
QString formatFloat(QStringView mask, double value, const FormatSettings& fs = {});

/// A date (and time) through a date mask: d dd ddd dddd ddddd, m mm mmm mmmm (minutes right
/// after an hour), yy yyyy, h hh, n nn, s ss, z zzz, c, t, tt, '/' and ':' (the settings'
/// separators) and quoted literals. Names of days and months are Portuguese.
QString formatDateTime(QStringView mask, const QDateTime& value, const FormatSettings& fs = {});

/// The text a grid cell shows for a value: null -> empty; numbers through the mask (or the
/// shortest text when there is none); dates through the mask or the short date format
/// (date-times add the long time unless the time is midnight); texts as they are.
QString formatValue(const QVariant& value, QStringView mask, const FormatSettings& fs = {});

/// True when the value is a number (integer or floating point, not a boolean).
bool isNumeric(const QVariant& value);
/// True when the value is a non-null date or date-time.
bool isDateLike(const QVariant& value);
/// True for an invalid or null variant.
bool isNull(const QVariant& value);

/// The Excel number format code (English syntax) that shows numbers as the mask does;
/// empty for an empty mask (Excel's General).
QString excelNumberFormat(QStringView mask);
/// The Excel date format code for a date mask ("dd/mm/yyyy hh:nn" -> "dd/mm/yyyy hh:mm").
QString excelDateFormat(QStringView mask);

} // namespace zepra::grid
