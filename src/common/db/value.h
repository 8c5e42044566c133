#pragma once
// Typed values crossing the database boundary. A value is a QVariant holding one of:
// null (invalid or null variant), integer (int, qlonglong), number (double), text (QString),
// date (QDate), date-time (QDateTime), bytes (QByteArray) or a boolean.
#include <QStringList>
#include <QVariant>

#include <optional>
#include <string>

using Oid = unsigned int;

namespace zepra::db {

enum class ValueKind { Null, Integer, Number, Text, Date, DateTime, Bytes, Boolean };

/// The kind a result column of the given PostgreSQL type yields.
ValueKind kindOfType(Oid type);

/// A parameter ready for libpq: text form (or raw bytes), its type OID (0 lets the server infer
/// it from the statement, so an integer bound against a numeric column still uses its index),
/// and whether it is binary.
struct ParamValue {
    std::optional<std::string> data;  ///< nullopt = SQL NULL
    Oid type = 0;
    bool binary = false;
};

/// Converts a bound QVariant to its wire form. Throws UsageError for types it cannot send.
ParamValue toParam(const QVariant& v);

/// The variant type that fromText gives for a result column of the given PostgreSQL type.
QMetaType valueTypeOf(Oid type);

/// Converts the text form of a result cell of the given type to a QVariant.
QVariant fromText(const char* text, int length, Oid type);

/// A typed null of the kind (what a NULL cell of a column of that type reads as).
QVariant nullOf(ValueKind kind);

/// The text form of a value as the workstation shows it (dates dd/mm/yyyy), used where a
/// value is "converted to its text form" before binding.
QString displayText(const QVariant& v);

/// A PostgreSQL array literal of texts ({"a","b"}), to bind a whole list as one parameter
/// (CAST(:LISTA AS text[])) instead of running one statement per element.
QString textArray(const QStringList& items);

} // namespace zepra::db
