#pragma once
// The module's workstation formats: one settings object with Brazilian defaults (decimal
// comma, group point, dd/mm/yyyy, hh:nn:ss), the same type the grids use; the short date
// format is set again at load time.
#include "common/grid/format_settings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zepra::forms {

/// The module-wide settings object.
grid::FormatSettings& FormatoModulo();

/// A date in the module's short date format; empty for an invalid date.
QString DateToStr(const QDate& data);
/// A date-time as short date and long time (the time left out at midnight).
QString DateTimeToStr(const QDateTime& dataHora);

} // namespace zepra::forms
