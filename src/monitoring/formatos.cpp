/*
 * Converts dates and numbers to and from the fixed texts used by the platforms and the log,
 * without using the workstation's locale. The DataIsoRavex overloads all end in the QDateTime one,
 * and NumeroTexto sends doubles and numeric texts through the same trimming of zeros. Bad or null
 * input gives an empty or invalid result, not an exception.
 */
#include "formatos.h"

#include <cmath>

namespace zepra::monitoring {

QString DataIsoRavex(const QDateTime& valor) {
    if (!valor.isValid()) return {};
    return valor.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString DataIsoRavex(const QDate& dia) {
    if (!dia.isValid()) return {};
    return DataIsoRavex(QDateTime(dia, QTime(0, 0)));
}

QString DataIsoRavex(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return {};
    if (valor.typeId() == QMetaType::QDate) return DataIsoRavex(valor.toDate());
    return DataIsoRavex(valor.toDateTime());
}

QString TextoDataHora(const QDateTime& valor) {
    return valor.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime LeDataHora(const QString& texto) {
    const QString t = texto.trimmed();
    // fromString must match the whole text, so "05/03/2024 10:20" fails the first format and is
    // read by the second; a bare day becomes midnight.
    for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid()) return d;
    }
    return {};
}

namespace {

// "12.500" -> "12.5", "1500.000" -> "1500", "-0.0" -> "0"
QString SemZerosFinais(QString t) {
    // Without the test for a point, "1500" would lose its own zeros and become "15".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0')) t.chop(1);
        if (t.endsWith(u'.')) t.chop(1);
    }
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

} // namespace

QString NumeroTexto(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return {};
    switch (valor.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(valor.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valor.toDouble();
        if (!std::isfinite(d)) return {};
        // 12.5 is first written "12.5000000000" and then trimmed to "12.5"; 'f' keeps large values
        // out of exponent form.
        return SemZerosFinais(QString::number(d, 'f', 10));
    }
    default:
        break;
    }
    const QString t = valor.toString().trimmed();
    // a numeric text of the database ("1500.000"): only digits, sign and one point
    bool numerico = !t.isEmpty();
    int pontos = 0;
    for (qsizetype i = 0; i < t.size() && numerico; ++i) {
        const QChar c = t[i];
        if (c == u'.') ++pontos;
        else if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == u'-')) numerico = false;
    }
    // "1500.000" becomes "1500"; a text such as "1,50" or "1.2.0" is not taken as a number and
    // keeps its zeros.
    return numerico && pontos <= 1 ? SemZerosFinais(t) : t;
}

bool Vazio(const QVariant& valor) {
    return valor.isNull() || !valor.isValid() || valor.toString().trimmed().isEmpty();
}

} // namespace zepra::monitoring
