/*
 * Holds the module's one format settings object and turns dates into text with it. The settings
 * are returned by mutable reference, so a change made through FormatoModulo() shows in later
 * conversions.
 */
#include "configuracao_modulo.h"

#include "common/grid/display_format.h"

namespace zepra::forms {

grid::FormatSettings& FormatoModulo() {
    static grid::FormatSettings configuracao = grid::FormatSettings::brazilian();
    return configuracao;
}

QString DateToStr(const QDate& data) {
    if (!data.isValid()) return {};
    return grid::formatDateTime(FormatoModulo().shortDateFormat, QDateTime(data, QTime(0, 0)),
                                FormatoModulo());
}

QString DateTimeToStr(const QDateTime& dataHora) {
    if (!dataHora.isValid()) return {};
    const auto& f = FormatoModulo();
    // Exactly 00:00:00 counts as a date without a time, while one second past midnight prints both
    // parts.
    if (dataHora.time() == QTime(0, 0)) return DateToStr(dataHora.date());
    return grid::formatDateTime(f.shortDateFormat + QLatin1Char(' ') + f.longTimeFormat, dataHora, f);
}

} // namespace zepra::forms
