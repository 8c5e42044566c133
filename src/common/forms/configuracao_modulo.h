#pragma once
// The module's workstation formats: one object, Brazilian defaults, set at load time.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace zepra::forms {

struct ConfiguracaoRegional {
    /// Short date format in the ERP's notation (d, m = month, y).
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    /// Long time format in the ERP's notation (h, n = minutes, s).
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QChar DecimalSeparator = QLatin1Char(',');
    QChar ThousandSeparator = QLatin1Char('.');

    /// A date in the short date format; empty for an invalid date.
    QString DateToStr(const QDate& data) const;
    /// A date-time as "short date long time" (time left out at midnight).
    QString DateTimeToStr(const QDateTime& dataHora) const;
    /// The short date format as a QDate pattern.
    QString padraoDataQt() const;
    /// The long time format as a QTime pattern.
    QString padraoHoraQt() const;
};

/// The module-wide settings object.
ConfiguracaoRegional& FormatoModulo();

/// An ERP date/time pattern (d, m, y, h, n, s, z) turned into Qt's (d, M, y, H, m, s, z).
QString PadraoQt(const QString& padraoErp, bool data);

} // namespace zepra::forms
