/*
 * Supplies what the line readers build on: conversion between Windows-1252 bytes and text,
 * trimming, strict number parsing, and messages that quote a bad value. Parsers report failure
 * with an empty optional; NumeroDoCampo turns that into an ErroConversao naming line and field,
 * and TextoDoCampo throws the same error for a NUL byte. ForaDoCampo and ForaDoIntervalo work on
 * numbers already parsed and return a sentence instead of throwing, leaving the decision to the
 * caller. Nothing here keeps state between calls.
 */
#include "leitura_texto.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zepra::retornos {
namespace {

// 0x80–0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr char16_t kTabela80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Outside 0x80-0x9F the byte value is already the Unicode value (0xB4 is U+00B4), so only that
// range needs the table.
QChar caractere(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kTabela80[b - 0x80];
        return QChar(c ? c : char16_t(b));
    }
    return QChar(char16_t(b));
}

// Limited to ASCII digits; QChar::isDigit() would also accept digits of other scripts, which the
// arithmetic in LeNumeroInteiro could not handle.
bool digito(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString DecodificaWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    // The cast matters where char is signed: 0xB4 would otherwise be negative. Each position is
    // written, as the uninitialised string requires.
    for (qsizetype i = 0; i < bytes.size(); ++i) d[i] = caractere(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray CodificaWindows1252(QStringView texto) {
    QByteArray out(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        // Stays in place when no table entry matches. Output length always equals input length, so
        // column positions survive even for a surrogate pair, which becomes two '?'.
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = static_cast<char>(c);
        } else {
            // Searches the table backwards: U+20AC matches entry 0 and gives 0x80. A zero entry
            // stands for its own byte value, so U+0081 gives 0x81, while U+0080, whose slot
            // belongs to another character, stays '?'.
            for (int k = 0; k < 32; ++k)
                if (kTabela80[k] ? kTabela80[k] == c : 0x80 + k == c) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
        }
        out[i] = b;
    }
    return out;
}

std::vector<QString> LinhasWindows1252(QByteArrayView bytes) {
    std::vector<QString> linhas;
    // The line number is dropped because the index in the vector plus one gives it again.
    ParaCadaLinha(bytes, [&](int, QByteArrayView linha) { linhas.push_back(DecodificaWindows1252(linha)); });
    return linhas;
}

QStringView Apara(QStringView texto) {
    // The second loop stops at `a`, so a text of blanks only ends as an empty view and not a
    // negative length. U+00A0 is above the limit and is kept.
    qsizetype a = 0, b = texto.size();
    while (a < b && texto[a].unicode() <= 0x20) ++a;
    while (b > a && texto[b - 1].unicode() <= 0x20) --b;
    return texto.sliced(a, b - a);
}

QByteArrayView Apara(QByteArrayView bytes) {
    // The bytes are compared as unsigned; as signed chars, accented letters would be negative and
    // trimmed away with the blanks.
    qsizetype a = 0, b = bytes.size();
    while (a < b && static_cast<unsigned char>(bytes[a]) <= 0x20) ++a;
    while (b > a && static_cast<unsigned char>(bytes[b - 1]) <= 0x20) --b;
    return bytes.sliced(a, b - a);
}

// Works in two passes: the scan below accepts or refuses the whole text by its form, then
// from_chars computes the value. The scan is what keeps out "inf", "nan" and trailing characters,
// and from_chars ignores the process locale.
std::optional<double> LeNumeroDecimal(QByteArrayView texto) {
    const auto dig = [](char c) { return c >= '0' && c <= '9'; };
    const qsizetype n = texto.size();
    qsizetype i = 0;
    if (i < n && (texto[i] == '+' || texto[i] == '-')) ++i;
    const qsizetype inicioMantissa = i;
    qsizetype digitos = 0;
    while (i < n && dig(texto[i])) ++i, ++digitos;
    if (i < n && texto[i] == '.') {
        ++i;
        while (i < n && dig(texto[i])) ++i, ++digitos;
    }
    // Digits before and after the point are counted together, so "5." and ".5" pass while ".", "+"
    // and empty text do not. Past this test the text has at least one character, which the
    // indexing of texto[0] below relies on.
    if (digitos == 0) return std::nullopt;
    if (i < n && (texto[i] == 'e' || texto[i] == 'E')) {
        ++i;
        if (i < n && (texto[i] == '+' || texto[i] == '-')) ++i;
        qsizetype expoente = 0;
        while (i < n && dig(texto[i])) ++i, ++expoente;
        // An exponent mark needs digits: "1e" and "1e+" are refused.
        if (expoente == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;

    // from_chars reads no '+' and wants a digit before the point: only ".5" needs a copy
    const bool negativo = texto[0] == '-';
    // A minus is left for from_chars to read; a plus is stepped over.
    const char* de = negativo ? texto.data() : texto.data() + inicioMantissa;
    const char* ate = texto.data() + n;
    std::string ajustado;
    // "-.5" becomes "-0.5" and "+.5" becomes "0.5". The string is declared outside this block
    // because the pointers must stay valid until from_chars has run.
    if (texto[inicioMantissa] == '.') {
        ajustado = negativo ? "-0" : "0";
        ajustado.append(texto.data() + inicioMantissa, ate);
        de = ajustado.data();
        ate = de + ajustado.size();
    }
    double valor = 0;
    const auto [fim, erro] = std::from_chars(de, ate, valor, std::chars_format::general);
    // Catches what the form alone cannot: "1e999" is well written but beyond a double.
    if (erro != std::errc() || fim != ate || !std::isfinite(valor)) return std::nullopt;
    return valor == 0 ? 0.0 : valor;  // no negative zero
}

std::optional<double> LeNumeroDecimal(QStringView texto) {
    // a number is plain ASCII; anything else is no number
    for (QChar c : texto)
        if (c.unicode() > 0x7F) return std::nullopt;
    return LeNumeroDecimal(QByteArrayView(CodificaWindows1252(texto)));
}

std::optional<int> LeNumeroInteiro(QStringView texto) {
    const qsizetype n = texto.size();
    qsizetype i = 0;
    bool negativo = false;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-')) negativo = texto[i++] == u'-';
    // Refuses empty text as well as a sign standing alone.
    if (i == n) return std::nullopt;
    long long valor = 0;
    for (; i < n; ++i) {
        if (!digito(texto[i])) return std::nullopt;
        valor = valor * 10 + (texto[i].unicode() - u'0');
        // Checked after each digit, so the accumulator cannot overflow however long the text is.
        // The limit is one above the largest int to let -2147483648 through; the positive
        // 2147483648 is refused after the sign has been applied.
        if (valor > 2147483648LL) return std::nullopt;
    }
    if (negativo) valor = -valor;
    if (valor > 2147483647LL) return std::nullopt;
    return static_cast<int>(valor);
}

QString ValorCitado(QStringView valor) {
    constexpr qsizetype kMaximo = 40;
    QString out;
    const qsizetype n = std::min(valor.size(), kMaximo);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = valor[i];
        // A carriage return shows as \x0D. The cut counts characters of the value, not of the
        // output, so a quote with escapes can be longer than 40.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            out += QStringLiteral("\\x") +
                   QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            out += c;
    }
    if (valor.size() > kMaximo) out += QChar(0x2026);
    return out;
}

QString ValorCitado(QByteArrayView valor) {
    // one character past the cut, so the ellipsis still tells a longer value
    return ValorCitado(DecodificaWindows1252(valor.first(std::min<qsizetype>(valor.size(), 41))));
}

ErroConversao::ErroConversao(int linha, const QString& campo, QStringView valor, const QString& motivo)
    : std::runtime_error(QStringLiteral("Linha %1, %2: \"%3\" %4")
                             .arg(linha)
                             .arg(campo, ValorCitado(valor), motivo)
                             .toStdString()),
      linha_(linha) {}

ErroConversao::ErroConversao(int linha, const QString& campo, QByteArrayView valor, const QString& motivo)
    : std::runtime_error(QStringLiteral("Linha %1, %2: \"%3\" %4")
                             .arg(linha)
                             .arg(campo, ValorCitado(valor), motivo)
                             .toStdString()),
      linha_(linha) {}

double NumeroDoCampo(int linha, const QString& campo, QStringView valor) {
    if (auto v = LeNumeroDecimal(valor)) return *v;
    throw ErroConversao(linha, campo, valor, QStringLiteral("não é um número válido."));
}

double NumeroDoCampo(int linha, const QString& campo, QByteArrayView valor) {
    if (auto v = LeNumeroDecimal(valor)) return *v;
    throw ErroConversao(linha, campo, valor, QStringLiteral("não é um número válido."));
}

QString TextoDoCampo(int linha, const QString& campo, QByteArrayView valor) {
    // Tested on the raw bytes, where a NUL is still the single byte 0x00.
    if (valor.contains('\0'))
        throw ErroConversao(linha, campo, valor,
                            QStringLiteral("contém um byte nulo (0x00): não é um valor legível."));
    return DecodificaWindows1252(valor);
}

std::optional<QString> ForaDoCampo(const QString& nome, QByteArrayView texto, double valor, int posicoes) {
    // For 3 positions the limit is 1000: 999 fits, 1000 and 1e9 do not. The sign takes no part in
    // it.
    if (std::fabs(valor) < std::pow(10.0, posicoes)) return std::nullopt;
    return QStringLiteral("%1 \"%2\" não cabe no campo de %3 posições.").arg(nome, ValorCitado(texto)).arg(posicoes);
}

std::optional<QString> ForaDoIntervalo(const QString& nome, QByteArrayView texto, double valor, double maximo) {
    // Here the bound itself is allowed, unlike in ForaDoCampo.
    if (std::fabs(valor) <= maximo) return std::nullopt;
    return QStringLiteral("%1 \"%2\" fora do intervalo de -%3 a %3.")
        .arg(nome, ValorCitado(texto), QString::number(maximo, 'g', 12));
}

qsizetype PrimeiroByteNaoUtf8(QByteArrayView b) {
    const auto u = [&](qsizetype i) { return static_cast<unsigned char>(b[i]); };
    qsizetype i = 0;
    while (i < b.size()) {
        const unsigned c = u(i);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        // Narrowing only the second byte is enough to refuse the bad forms: E0 80 would be
        // overlong, ED A0 a surrogate, F4 90 a value above U+10FFFF. Later bytes have the plain
        // range 80-BF.
        unsigned min2 = 0x80, max2 = 0xBF;  // the bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            if (c == 0xE0) min2 = 0xA0;
            if (c == 0xED) max2 = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            if (c == 0xF0) min2 = 0x90;
            if (c == 0xF4) max2 = 0x8F;
        } else
            return i;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= b.size()) return i;  // cut short at the end
            const unsigned d = u(i + k);
            if (k == 1 ? (d < min2 || d > max2) : (d < 0x80 || d > 0xBF)) return i;
        }
        // Steps over the lead byte and its continuations: E2 82 AC has n = 2 and advances by 3.
        i += n + 1;
    }
    return -1;
}


} // namespace zepra::retornos
