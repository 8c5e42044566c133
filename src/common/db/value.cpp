/*
 * Converts values between PostgreSQL's wire forms and QVariant, and formats them for display.
 * Result cells go through fromText, chosen by type OID, while bound values go through toParam,
 * chosen by the variant's own type. kindOfType, valueTypeOf and fromText each switch on the same
 * OIDs, so a newly supported type has to be added to all three. An OID they don't list is handled
 * as text.
 */
#include "value.h"

#include "error.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zepra::db {
namespace {

// Type OIDs of pg_type (stable across PostgreSQL versions).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26,
              kFloat4 = 700, kFloat8 = 701, kNumeric = 1700, kDate = 1082, kTimestamp = 1114,
              kTimestampTz = 1184;

// Doesn't validate: the caller must point at count decimal digits.
int digits(const char* p, int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

// Text under ten characters, such as "infinity", gives a null QDate.
QDate parseDate(const char* t, int len) {
    // ISO output: YYYY-MM-DD (years beyond 9999 and BC dates are not used by the ERP)
    if (len < 10) return {};
    return QDate(digits(t, 4), digits(t + 5, 2), digits(t + 8, 2));
}

QDateTime parseTimestamp(const char* t, int len) {
    QDate d = parseDate(t, len);
    // Without a full time part the result is midnight of the date.
    if (len < 19) return QDateTime(d, QTime(0, 0));
    int ms = 0;
    // Scales the fraction to milliseconds and drops further digits: ".5" gives 500, ".123456"
    // gives 123. A zone offset after the time isn't read.
    if (len > 20 && t[19] == '.') {
        int scale = 100;
        for (int i = 20; i < len && i < 23 && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
            ms += (t[i] - '0') * scale;
            scale /= 10;
        }
    }
    return QDateTime(d, QTime(digits(t + 11, 2), digits(t + 14, 2), digits(t + 17, 2), ms));
}

std::string formatDouble(double d) {
    // toParam and displayText both format through here, so either throws on NaN or infinity.
    if (!std::isfinite(d)) throw UsageError("número inválido para o banco de dados");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);  // shortest exact form, "." decimal point
    return std::string(buf, r.ptr);
}

} // namespace

ValueKind kindOfType(Oid type) {
    switch (type) {
    case kInt2: case kInt4: case kInt8: case kOid: return ValueKind::Integer;
    case kFloat4: case kFloat8: case kNumeric: return ValueKind::Number;
    case kDate: return ValueKind::Date;
    case kTimestamp: case kTimestampTz: return ValueKind::DateTime;
    case kBytea: return ValueKind::Bytes;
    case kBool: return ValueKind::Boolean;
    default: return ValueKind::Text;
    }
}

// The kind doesn't carry the column's width, so a null for an int4 column is typed qlonglong
// although fromText yields int for its other cells.
QVariant nullOf(ValueKind kind) {
    switch (kind) {
    case ValueKind::Integer: return QVariant(QMetaType::fromType<qlonglong>());
    case ValueKind::Number: return QVariant(QMetaType::fromType<double>());
    case ValueKind::Date: return QVariant(QMetaType::fromType<QDate>());
    case ValueKind::DateTime: return QVariant(QMetaType::fromType<QDateTime>());
    case ValueKind::Bytes: return QVariant(QMetaType::fromType<QByteArray>());
    case ValueKind::Boolean: return QVariant(QMetaType::fromType<bool>());
    case ValueKind::Text: return QVariant(QMetaType::fromType<QString>());
    case ValueKind::Null: break;
    }
    return {};
}

// Has to name the same type that fromText returns for each OID.
QMetaType valueTypeOf(Oid type) {
    switch (type) {
    case kInt2: case kInt4: return QMetaType::fromType<int>();
    case kInt8: case kOid: return QMetaType::fromType<qlonglong>();
    case kFloat4: case kFloat8: case kNumeric: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTimestamp: case kTimestampTz: return QMetaType::fromType<QDateTime>();
    case kBool: return QMetaType::fromType<bool>();
    case kBytea: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

QVariant fromText(const char* t, int len, Oid type) {
    switch (type) {
    case kInt2: case kInt4: {
        int v = 0;
        // from_chars leaves v untouched on failure, so text that doesn't parse reads as 0.
        std::from_chars(t, t + len, v);
        return v;
    }
    case kInt8: case kOid: {
        qlonglong v = 0;
        std::from_chars(t, t + len, v);
        return v;
    }
    case kFloat4: case kFloat8: case kNumeric: {
        double v = 0;
        auto r = std::from_chars(t, t + len, v);
        // A value outside the range of double also lands here. The temporary string supplies the
        // terminator strtod needs, since t comes only with a length.
        if (r.ec != std::errc()) v = std::strtod(std::string(t, len).c_str(), nullptr);  // NaN, Infinity
        return v;
    }
    case kDate: return parseDate(t, len);
    case kTimestamp: case kTimestampTz: return parseTimestamp(t, len);
    case kBool: return len > 0 && t[0] == 't';
    case kBytea: {
        // hex output format: \x0a1b…
        QByteArray out;
        // fromRawData wraps the digits without copying, which is enough because fromHex builds its
        // own bytes: \x0a1b gives 0x0A 0x1B. Text without the \x prefix gives an empty array.
        if (len >= 2 && t[0] == '\\' && t[1] == 'x')
            out = QByteArray::fromHex(QByteArray::fromRawData(t + 2, len - 2));
        return out;
    }
    default: return QString::fromUtf8(t, len);
    }
}

ParamValue toParam(const QVariant& v) {
    ParamValue p;
    // Leaves data as nullopt, which stands for SQL NULL, with no type OID even for a typed null.
    if (!v.isValid() || v.isNull()) return p;
    switch (v.typeId()) {
    case QMetaType::Bool: p.data = v.toBool() ? "true" : "false"; break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Char:
        p.data = v.toString().toStdString();
        break;
    case QMetaType::Double: case QMetaType::Float: p.data = formatDouble(v.toDouble()); break;
    case QMetaType::QDate: p.data = v.toDate().toString(Qt::ISODate).toStdString(); break;
    case QMetaType::QDateTime:
        // The text carries no zone offset, so for a timestamptz the server interprets it in the
        // session's time zone.
        p.data = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
        break;
    case QMetaType::QTime: p.data = v.toTime().toString(Qt::ISODateWithMs).toStdString(); break;
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        // The explicit length keeps zero bytes inside the data.
        p.data = std::string(b.constData(), static_cast<size_t>(b.size()));
        // Raw bytes are the one case that sets a type and the binary flag; the other values go as
        // text with the type left to the server.
        p.type = kBytea;
        p.binary = true;
        break;
    }
    case QMetaType::QString: case QMetaType::QChar: p.data = v.toString().toStdString(); break;
    default:
        throw UsageError(std::string("tipo de valor não suportado como parâmetro: ") +
                         v.metaType().name());
    }
    return p;
}

QString displayText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        // Midnight is shown as a bare date: 5 March 2024 00:00 gives "05/03/2024", while 14:30
        // gives "05/03/2024 14:30:00".
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double: case QMetaType::Float: {
        // workstation style: decimal comma, no grouping, shortest exact digits
        QString s = QString::fromStdString(formatDouble(v.toDouble()));
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Each element is quoted, so commas, braces, empty strings and the word NULL stay plain text. The
// items a"b and an empty string give {"a\"b",""}; an empty list gives {}.
QString textArray(const QStringList& items) {
    QString out;
    out.reserve(items.size() * 8 + 2);
    out += QLatin1Char('{');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i) out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (QChar ch : items[i]) {
            // Inside a quoted element, a quote or backslash must be escaped or the server would
            // misread where the element ends.
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += ch;
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace zepra::db
