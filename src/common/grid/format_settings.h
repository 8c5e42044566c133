#pragma once
// Number and date conventions used to turn values into the texts a user reads. The defaults
// are the Brazilian workstation's: decimal comma, group point, dd/mm/yyyy, hh:nn:ss.
#include <QChar>
#include <QString>

namespace zepra::grid {

struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString shortTimeFormat = QStringLiteral("hh:nn");

    /// The Brazilian workstation's conventions (the defaults above).
    static FormatSettings brazilian() { return {}; }
};

} // namespace zepra::grid
