// libFuzzer target: display masks and the reading of database values. The input is
// "<byte><mask>\n<cell text>": the byte's high half picks the column type the cell text is read
// as, its low half the workstation conventions; the value goes through the mask as the grids,
// footers and Excel exports use it, and the cell read as a number and the mask as a date mask.
// Nothing may crash; a number or date read back from its own parameter form is the same value.
#include "common/db/error.h"
#include "common/db/value.h"
#include "common/grid/display_format.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

using namespace zepra;

// bool, bytea, int8, int2, int4, oid, text, float4, float8, date, timestamp, timestamptz,
// numeric, varchar
constexpr Oid Tipos[] = {16, 17, 20, 21, 23, 26, 25, 700, 701, 1082, 1114, 1184, 1700, 1043};
constexpr Oid Float8 = 701, Date = 1082;

grid::FormatSettings configuracao(uint8_t b) {
    grid::FormatSettings fs;
    if (b & 1) {
        fs.decimalSeparator = u'.';
        fs.thousandSeparator = u',';
    }
    if (b & 2) fs.dateSeparator = u'-';
    if (b & 4) fs.shortDateFormat = QStringLiteral("dddd, d 'de' mmmm 'de' yyyy");
    if (b & 8) fs.longTimeFormat = QStringLiteral("hh:nn:ss.zzz");
    return fs;
}

void confereIdaEVolta(const QVariant& v, Oid tipo) {
    db::ParamValue p;
    try {
        p = db::toParam(v);
    } catch (const db::UsageError&) {
        if (tipo == Float8 || tipo == 700 || tipo == 1700) {
            if (std::isfinite(v.toDouble())) __builtin_trap();  // only NaN and infinities are refused
        }
        return;
    }
    if (!p.data) return;
    if (tipo == Float8) {
        const QVariant volta = db::fromText(p.data->data(), static_cast<int>(p.data->size()), Float8);
        if (volta.toDouble() != v.toDouble()) __builtin_trap();
    } else if (tipo == Date && v.toDate().isValid() && v.toDate().year() >= 1000 && v.toDate().year() <= 9999) {
        const QVariant volta = db::fromText(p.data->data(), static_cast<int>(p.data->size()), Date);
        if (volta.toDate() != v.toDate()) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return 0;
    const grid::FormatSettings fs = configuracao(dados[0]);
    const std::string_view resto(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
    const size_t quebra = resto.find('\n');
    const std::string_view mascaraBytes = resto.substr(0, quebra);
    const std::string_view celula = quebra == std::string_view::npos ? std::string_view() : resto.substr(quebra + 1);
    const QString mascara = QString::fromUtf8(mascaraBytes.data(), static_cast<qsizetype>(mascaraBytes.size()));

    grid::excelNumberFormat(mascara);
    grid::excelDateFormat(mascara);
    const Oid tipo = Tipos[(dados[0] >> 4) % std::size(Tipos)];
    const QVariant v = db::fromText(celula.data(), static_cast<int>(celula.size()), tipo);
    grid::formatValue(v, mascara, fs);
    grid::formatValue(v, {}, fs);
    try {
        db::displayText(v);
    } catch (const db::UsageError&) {  // NaN and infinities have no parameter form
    }
    confereIdaEVolta(v, tipo);
    const double numero = db::fromText(celula.data(), static_cast<int>(celula.size()), Float8).toDouble();
    grid::formatFloat(mascara, numero, fs);
    grid::formatFloat(mascara, -numero, fs);
    grid::formatDateTime(mascara, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)), fs);
    return 0;
}
