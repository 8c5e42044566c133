#pragma once
// Texts the platforms receive: dates in ISO 8601 written from the local value with a "Z"
// (the platforms read it so), numbers with "." and no grouping whatever the workstation's
// settings, and the log's own "dd/mm/yyyy hh:mm:ss".
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace zepra::monitoring {

/// yyyy-mm-ddThh:mm:ss.zzzZ of the local value, unconverted; "" for an invalid value.
QString DataIsoRavex(const QDateTime& valor);
/// The same for a day (midnight).
QString DataIsoRavex(const QDate& dia);
/// A date or date-time read from the database; "" for null.
QString DataIsoRavex(const QVariant& valor);

/// "dd/mm/yyyy hh:mm:ss" (pointers and log stamps).
QString TextoDataHora(const QDateTime& valor);
/// Reads a pointer: "dd/mm/yyyy hh:mm:ss", "dd/mm/yyyy hh:mm" or "dd/mm/yyyy"; invalid
/// otherwise.
QDateTime LeDataHora(const QString& texto);

/// A number as the platforms receive it: "." before the decimals, no grouping, no trailing
/// zeros ("1500", "12.5", "-0.25"); "" for null. Texts coming from the database in that
/// form (numeric columns read as text) pass unchanged; doubles are written with up to 10
/// decimals.
QString NumeroTexto(const QVariant& valor);

/// Whether a key read from the database counts as missing (null, or blanks only).
bool Vazio(const QVariant& valor);

} // namespace zepra::monitoring
