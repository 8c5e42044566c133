/*
 * Turns numbers and dates into display text, and turns the same masks into Excel format codes.
 * formatValue picks the route by the variant's type: numbers go to formatFloat and dates to
 * formatDateTime. A number is broken into decimal digits, rounded to the places of the chosen mask
 * section and laid out by applySection, so rounding works on decimal digits and not on the binary
 * value. Date masks are read letter by letter at each call, while parsed number masks are kept in
 * a small cache per thread. The Excel functions reuse the same section parser and run counter, so
 * a change to the mask syntax there affects both outputs.
 */
#include "display_format.h"

#include <QDate>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace zepra::grid {
namespace {

// ---- decimal digits of a double -------------------------------------------------------

// value = 0.digits x 10^exponent; digits has no leading or trailing zeros, empty for zero.
struct Decimal {
    std::string digits;
    // Where the decimal point falls relative to the digits: 1234.5 is "12345" with exponent 4, and
    // 0.05 is "5" with exponent -1. When positive, it is also the number of integer digits.
    int exponent = 0;
};

// Finite values only (the callers answer NaN and infinities themselves).
Decimal toDecimal(double v) {
    Decimal d;
    // Zero, negative zero included, keeps its digits empty, which is what the other functions test
    // for. The sign of other values is dropped below by fabs, so callers must look at the original
    // value to restore it.
    if (v == 0.0) return d;
    char buf[48];
    // 15 significant digits, as printf's "%.14e" writes them (without its cost)
    const auto fim = std::to_chars(buf, buf + sizeof buf, std::fabs(v),
                                   std::chars_format::scientific, 14).ptr;
    const std::string_view s(buf, static_cast<size_t>(fim - buf));
    const auto e = s.find('e');
    d.digits.reserve(15);
    // Character 1 is the decimal point, so the first digit and the 14 after the point are copied
    // separately.
    d.digits.assign(s.substr(0, 1));
    d.digits.append(s.substr(2, e - 2));
    int expoente = 0;  // "e+02" / "e-07": from_chars takes no '+'
    std::from_chars(s.data() + e + 2, s.data() + s.size(), expoente);
    // The printed form has the point after the first digit and Decimal has it before, hence the
    // extra 1: 1234.5 prints as 1.23450000000000e+03 and gets exponent 4.
    d.exponent = (s[e + 1] == '-' ? -expoente : expoente) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Rounds half away from zero to `decimals` places after the point.
void roundTo(Decimal& d, int decimals) {
    if (d.digits.empty()) return;
    // How many leading digits survive. For 2.675 at 2 places, the digits "2675" with exponent 1
    // give 1 + 2 = 3, so "267" stays and the 5 after it decides the rounding.
    const long keep = static_cast<long>(d.exponent) + decimals;
    // A negative count means the first digit lies at least one place beyond the rounding digit, so
    // the result is zero: 0.001 at 1 place gives -1. A count of exactly 0 must go on, because
    // 0.006 at 2 places still rounds up to 0.01.
    if (keep < 0) {
        d = {};
        return;
    }
    // The value has no digits beyond the requested places; missing ones are padded later by
    // applySection.
    if (keep >= static_cast<long>(d.digits.size())) return;
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        // The carry runs left over the nines. If it passes the first digit, or no digit was kept,
        // a new leading 1 is inserted and the exponent grows: 9.995 at 2 places goes from "999" to
        // "1000" with exponent 2, which is 10.
        long i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Rounding down may leave no digits, as 0.001 at 2 places does; resetting the exponent too
    // restores the single form of zero.
    if (d.digits.empty()) d = {};
}

// Digits before the decimal point, or empty when the value is below 1, leaving the caller to
// decide whether a 0 is shown. Trailing zeros stripped from the digits are put back: "12" with
// exponent 4 gives "1200".
QString integerDigits(const Decimal& d) {
    if (d.exponent <= 0 || d.digits.empty()) return {};
    std::string s = d.digits.substr(0, std::min<size_t>(d.digits.size(), static_cast<size_t>(d.exponent)));
    s.append(static_cast<size_t>(d.exponent) - s.size(), '0');
    return QString::fromStdString(s);
}

// Digits after the decimal point without trailing zeros. A negative exponent stands for zeros
// right after the point, so "5" with exponent -1 gives "05".
QString fractionDigits(const Decimal& d) {
    if (d.digits.empty()) return {};
    std::string s;
    if (d.exponent < 0) s.append(static_cast<size_t>(-d.exponent), '0');
    if (static_cast<long>(d.digits.size()) > d.exponent)
        s += d.digits.substr(static_cast<size_t>(std::max(0, d.exponent)));
    return QString::fromStdString(s);
}

// Counts from the right: a separator goes before a digit when the digits left, that one included,
// are a multiple of three. With seven digits the breaks fall before the second and the fifth.
QString grouped(const QString& digits, QChar separator) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The shortest text of up to 15 significant digits, as the ERP shows a number without mask.
QString generalText(double v, const FormatSettings& fs) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    Decimal d = toDecimal(v);
    if (d.digits.empty()) return QStringLiteral("0");
    QString out = v < 0 ? QStringLiteral("-") : QString();
    // The exponent here is one more than the printed one. So 1e15 (exponent 16) shows as "1E15"
    // and 0.000001 (exponent -5) as "1E-6", while 0.00001 (exponent -4) is still written out in
    // full.
    if (d.exponent > 15 || d.exponent < -4) {
        out += QChar::fromLatin1(d.digits[0]);
        if (d.digits.size() > 1)
            out += fs.decimalSeparator + QString::fromStdString(d.digits.substr(1));
        out += u'E' + QString::number(d.exponent - 1);
        return out;
    }
    QString i = integerDigits(d), f = fractionDigits(d);
    out += i.isEmpty() ? QStringLiteral("0") : i;
    if (!f.isEmpty()) out += fs.decimalSeparator + f;
    return out;
}

// ---- number masks ---------------------------------------------------------------------

enum class Tok { Literal, Zero, Hash, Point, Comma };
struct Token {
    Tok kind;
    QString text;  // literal text
};

// One section of a number mask, ready for applySection. Text before the first placeholder, point
// or comma goes to the prefix and text after the last one to the suffix. A section without any of
// them is plain text, held in the prefix alone with placeholders false.
struct NumberSection {
    QString prefix, suffix;
    std::vector<Token> intTokens, fracTokens;  // placeholders and interior literals
    bool placeholders = false;
    bool grouping = false;
    bool interiorLiterals = false;
    // minInt is the number of integer digits always shown, counted from the leftmost '0': 1 for
    // "#,##0" and 3 for "0##". decimals is the number of places rounded to, and minDec the places
    // kept even when zero: "0.0##" gives 3 and 1.
    int minInt = 0, decimals = 0, minDec = 0;
};

// Splits at ';' outside quotes.
std::vector<QString> splitSections(QStringView mask) {
    std::vector<QString> out(1);
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.emplace_back();
            continue;
        }
        // Quote marks stay in the text because tokenize needs them later. Empty sections are kept
        // as well, so that the position of a section still tells which values it serves.
        out.back() += c;
    }
    return out;
}

// Neighbouring literals are merged into one token. A quote that is never closed takes the rest of
// the section as literal text.
std::vector<Token> tokenize(QStringView section) {
    std::vector<Token> toks;
    auto literal = [&](const QString& s) {
        if (!toks.empty() && toks.back().kind == Tok::Literal) toks.back().text += s;
        else toks.push_back({Tok::Literal, s});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            literal(section.mid(i + 1, stop - i - 1).toString());
            i = stop;
        } else if (c == u'0') {
            toks.push_back({Tok::Zero, {}});
        } else if (c == u'#') {
            toks.push_back({Tok::Hash, {}});
        } else if (c == u'.') {
            toks.push_back({Tok::Point, {}});
        } else if (c == u',') {
            toks.push_back({Tok::Comma, {}});
        } else {
            literal(QString(c));
        }
    }
    return toks;
}

NumberSection parseSection(QStringView text) {
    NumberSection s;
    const std::vector<Token> toks = tokenize(text);
    // The outermost tokens that are not literals mark the borders between prefix, number and
    // suffix: in "(#,##0.00)" the parentheses fall outside them.
    long first = -1, last = -1;
    for (size_t i = 0; i < toks.size(); ++i)
        if (toks[i].kind != Tok::Literal) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    if (first < 0) {
        for (const auto& t : toks) s.prefix += t.text;
        return s;
    }
    bool afterPoint = false;
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        const long li = static_cast<long>(i);
        if (li < first) { s.prefix += t.text; continue; }
        if (li > last) { s.suffix += t.text; continue; }
        switch (t.kind) {
        case Tok::Literal:
            s.interiorLiterals = true;
            (afterPoint ? s.fracTokens : s.intTokens).push_back(t);
            break;
        case Tok::Comma: s.grouping = true; break;
        case Tok::Point:
            // A second point is dropped; the placeholders after it keep counting as decimals.
            if (!afterPoint) {
                afterPoint = true;
                s.placeholders = true;
            }
            break;
        case Tok::Zero:
        case Tok::Hash:
            s.placeholders = true;
            (afterPoint ? s.fracTokens : s.intTokens).push_back(t);
            break;
        }
    }
    int count = 0;
    bool zeroSeen = false;
    for (const auto& t : s.intTokens) {
        if (t.kind == Tok::Zero) zeroSeen = true;
        if ((t.kind == Tok::Zero || t.kind == Tok::Hash) && zeroSeen) ++count;
    }
    s.minInt = count;
    int pos = 0;
    for (const auto& t : s.fracTokens) {
        if (t.kind == Tok::Literal) continue;
        ++pos;
        if (t.kind == Tok::Zero) s.minDec = pos;
    }
    s.decimals = pos;
    return s;
}

// The texts and the sections run in parallel by index. The raw text is kept because formatFloat
// must tell an empty section from a filled one.
struct ParsedMask {
    QString mask;
    std::vector<QString> texts;
    std::vector<NumberSection> sections;
};

// Files and grids format thousands of values with the same few masks: each is parsed once
// per thread.
const ParsedMask& parsedMask(QStringView mask) {
    // Being thread_local, the cache needs no lock. The entries sit behind unique_ptr so that a
    // returned reference stays valid when the vector grows or shifts; it ends when its own entry
    // is evicted, so don't hold it across later calls.
    thread_local std::vector<std::unique_ptr<ParsedMask>> cache;
    for (const auto& p : cache)
        if (p->mask == mask) return *p;
    // Evicts the entry added first, whether or not it was used recently.
    if (cache.size() >= 32) cache.erase(cache.begin());
    auto p = std::make_unique<ParsedMask>();
    p->mask = mask.toString();
    p->texts = splitSections(mask);
    for (const QString& t : p->texts) p->sections.push_back(parseSection(t));
    cache.push_back(std::move(p));
    return *cache.back();
}

// Lays out the digits of an already rounded value, without a sign, which formatFloat adds. With a
// minInt of 0, a value below 1 has no integer digit at all, so 0.5 under "#.00" starts with the
// decimal separator.
QString applySection(const NumberSection& s, const Decimal& d, const FormatSettings& fs) {
    if (!s.placeholders) return s.prefix;
    QString intPart = integerDigits(d);
    if (intPart.size() < s.minInt) intPart = QString(s.minInt - intPart.size(), u'0') + intPart;
    QString frac = fractionDigits(d);
    // Pads to the full number of places, then drops zeros down to minDec: 1.5 under "0.0##" goes
    // from "5" to "500" and back to "5". If nothing is left, the decimal separator is left out
    // too.
    if (frac.size() < s.decimals) frac += QString(s.decimals - frac.size(), u'0');
    frac.truncate(s.decimals);
    while (frac.size() > s.minDec && frac.endsWith(u'0')) frac.chop(1);

    if (!s.interiorLiterals) {
        QString out = s.prefix;
        out += s.grouping ? grouped(intPart, fs.thousandSeparator) : intPart;
        if (!frac.isEmpty()) out += fs.decimalSeparator + frac;
        return out + s.suffix;
    }
    // Literals between placeholders keep their place: the integer digits fill the
    // placeholders from the right (the leftmost one takes any excess), the fraction digits
    // fill them from the left.
    QString intOut;
    qsizetype remaining = intPart.size();
    // Index of the first integer placeholder, which takes all digits still unplaced. With 12345
    // under "00-00", the 5 and 4 go right of the dash, 3 goes left of it and the first placeholder
    // takes "12", giving "123-45".
    long leftmost = -1;
    for (size_t i = 0; i < s.intTokens.size(); ++i)
        if (s.intTokens[i].kind != Tok::Literal) { leftmost = static_cast<long>(i); break; }
    for (long i = static_cast<long>(s.intTokens.size()) - 1; i >= 0; --i) {
        const Token& t = s.intTokens[static_cast<size_t>(i)];
        if (t.kind == Tok::Literal) {
            intOut.prepend(t.text);
        } else if (i == leftmost) {
            intOut.prepend(intPart.left(remaining));
            remaining = 0;
        } else if (remaining > 0) {
            intOut.prepend(intPart[remaining - 1]);
            --remaining;
        }
    }
    QString fracOut;
    qsizetype next = 0;
    for (const auto& t : s.fracTokens) {
        if (t.kind == Tok::Literal) fracOut += t.text;
        else if (next < frac.size()) fracOut += frac[next++];
    }
    QString out = s.prefix + intOut;
    if (!frac.isEmpty()) out += fs.decimalSeparator + fracOut;
    return out + s.suffix;
}

// ---- dates ----------------------------------------------------------------------------

const std::array<const char*, 12> kMonthNames = {
    "janeiro", "fevereiro", "março", "abril", "maio", "junho",
    "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
const std::array<const char*, 12> kMonthShort = {
    "jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
// Starts on Monday because QDate::dayOfWeek() returns 1 for Monday and 7 for Sunday; the short
// list below must keep the same order.
const std::array<const char*, 7> kDayNames = {
    "segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado",
    "domingo"};
const std::array<const char*, 7> kDayShort = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

// Name number `n` (1-based) of the list; none for an invalid date (day and month 0), such as
// a database date out of the supported range.
template <size_t N>
QString nome(const std::array<const char*, N>& nomes, int n) {
    if (n < 1 || n > static_cast<int>(N)) return {};
    return QString::fromUtf8(nomes[static_cast<size_t>(n - 1)]);
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

// Only a year takes its whole run; every other letter takes at most five and tells runs apart
// up to five, so counting stops there (a long run is otherwise counted again at each step).
qsizetype runLength(QStringView mask, qsizetype i) {
    // Case is folded, so "DD/MM" and a mixed "Dd" read like their lower-case forms.
    const QChar c = mask[i].toLower();
    const qsizetype limite = c == u'y' ? mask.size() : 5;
    qsizetype n = 1;
    while (n < limite && i + n < mask.size() && mask[i + n].toLower() == c) ++n;
    return n;
}

// An invalid time counts as midnight, so such a value is shown as a date alone.
bool isMidnight(const QTime& t) { return !t.isValid() || t == QTime(0, 0); }

// Wraps literal text for a format code, escaping inner quotes with a backslash. Empty text gives
// nothing, so that no stray pair of quotes is written.
QString quotedExcel(const QString& literal) {
    if (literal.isEmpty()) return {};
    QString esc = literal;
    esc.replace(u'"', QStringLiteral("\\\""));
    return u'"' + esc + u'"';
}

} // namespace

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool isNumeric(const QVariant& v) {
    if (isNull(v)) return false;
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default: return false;
    }
}

bool isDateLike(const QVariant& v) {
    if (isNull(v)) return false;
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

QString formatFloat(QStringView mask, double value, const FormatSettings& fs) {
    // NaN and infinities must leave here, since toDecimal handles finite values and its exponent
    // parsing relies on that.
    if (mask.isEmpty() || !std::isfinite(value)) return generalText(value, fs);
    const ParsedMask& parsed = parsedMask(mask);
    const std::vector<QString>& sections = parsed.texts;
    auto usable = [&](size_t i) { return sections.size() > i && !sections[i].isEmpty(); };
    // Negative values use the second section and zero the third; when that section is absent or
    // empty they fall back to the first.
    size_t index = value > 0 ? 0 : (value < 0 ? (usable(1) ? 1 : 0) : (usable(2) ? 2 : 0));
    Decimal d = toDecimal(value);
    roundTo(d, parsed.sections[index].decimals);
    bool negative = value < 0;
    // The section was chosen before rounding, so a value that vanishes is moved to the zero
    // section. With "#,##0.00;(#,##0.00);'zero'", -0.001 shows "zero" and not an empty amount in
    // parentheses; under plain "0.00" it shows no minus. The digits are empty by now, so no second
    // rounding is needed.
    if (d.digits.empty() && value != 0) {
        // rounds to zero: shown as zero, without a sign
        negative = false;
        if (index != 0 || usable(2)) index = usable(2) ? 2 : 0;
    }
    QString out = applySection(parsed.sections[index], d, fs);
    // The minus is added when a negative value uses the first section. A section of its own brings
    // its own marks, as the parentheses do for -1234.5 in the mask above.
    if (negative && index == 0) out.prepend(u'-');
    return out;
}

QString formatDateTime(QStringView mask, const QDateTime& value, const FormatSettings& fs) {
    const QDate date = value.date();
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    QString out;
    // Decides whether "m" or "mm" means minutes. It is set by an hour token, survives separators
    // and literals, and is cleared by the next other token: in "hh:mm dd/mm" the first "mm" is
    // minutes and the second is the month.
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype run = runLength(mask, i);
        // How much of the run this token consumes. What remains of a longer run is read as a new
        // token on the next pass.
        qsizetype used = run;
        bool hourToken = false;
        if (lc == u'd') {
            if (run >= 5) {
                used = 5;
                // Here, and for 'c' and 't' below, the settings' own masks are formatted by
                // recursion. Those masks must not contain the token that leads back to them, or
                // the recursion would not end.
                out += formatDateTime(fs.shortDateFormat, value, fs);
            } else if (run == 4) {
                out += nome(kDayNames, date.dayOfWeek());
            } else if (run == 3) {
                out += nome(kDayShort, date.dayOfWeek());
            } else {
                out += run == 2 ? twoDigits(date.day()) : QString::number(date.day());
            }
        } else if (lc == u'm') {
            if (afterHour && run <= 2) {
                out += run == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            } else if (run >= 4) {
                used = 4;
                out += nome(kMonthNames, date.month());
            } else if (run == 3) {
                out += nome(kMonthShort, date.month());
            } else {
                out += run == 2 ? twoDigits(date.month()) : QString::number(date.month());
            }
        } else if (lc == u'y') {
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))
                            : twoDigits(date.year() % 100);
        } else if (lc == u'h') {
            used = std::min<qsizetype>(run, 2);
            out += used == 2 ? twoDigits(time.hour()) : QString::number(time.hour());
            hourToken = true;
        } else if (lc == u'n') {
            used = std::min<qsizetype>(run, 2);
            out += used == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
        } else if (lc == u's') {
            used = std::min<qsizetype>(run, 2);
            out += used == 2 ? twoDigits(time.second()) : QString::number(time.second());
        } else if (lc == u'z') {
            used = run >= 3 ? 3 : 1;
            out += used == 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QChar(u'0'))
                             : QString::number(time.msec());
        } else if (lc == u'c') {
            used = 1;
            out += formatDateTime(fs.shortDateFormat, value, fs);
            // The time is added unless it is midnight, the same rule formatValue applies to a
            // date-time without a mask.
            if (!isMidnight(time)) out += u' ' + formatDateTime(fs.longTimeFormat, value, fs);
        } else if (lc == u't') {
            used = std::min<qsizetype>(run, 2);
            out += formatDateTime(used == 2 ? fs.longTimeFormat : fs.shortTimeFormat, value, fs);
        } else if (c == u'/') {
            used = 1;
            out += fs.dateSeparator;
        } else if (c == u':') {
            used = 1;
            out += fs.timeSeparator;
        } else {
            used = 1;
            out += c;
        }
        // a literal or separator keeps "minutes after hours" alive ("hh:mm")
        const bool literal = !(lc == u'd' || lc == u'm' || lc == u'y' || lc == u'h' ||
                               lc == u'n' || lc == u's' || lc == u'z' || lc == u'c' || lc == u't');
        if (hourToken) afterHour = true;
        else if (!literal) afterHour = false;
        i += used;
    }
    return out;
}

QString formatValue(const QVariant& value, QStringView mask, const FormatSettings& fs) {
    if (isNull(value)) return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatFloat(mask, value.toDouble(), fs);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        // Without a mask an integer is printed directly and keeps all its digits; the
        // floating-point route stops at 15 significant ones.
        if (mask.isEmpty()) return value.toString();
        return formatFloat(mask, value.toDouble(), fs);
    case QMetaType::QDate:
        // A plain date gets a start-of-day time because formatDateTime takes a date-time. Without
        // a mask the short date format alone is used, so no time is added.
        return formatDateTime(mask.isEmpty() ? QStringView(fs.shortDateFormat) : mask,
                              value.toDate().startOfDay(), fs);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!mask.isEmpty()) return formatDateTime(mask, dt, fs);
        QString out = formatDateTime(fs.shortDateFormat, dt, fs);
        if (!isMidnight(dt.time())) out += u' ' + formatDateTime(fs.longTimeFormat, dt, fs);
        return out;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

// Rebuilds each section from its parsed counts instead of copying the mask. Comma and point are
// fixed by the format code syntax, so the display settings play no part. "#,##0.00;(#,##0.00)"
// becomes #,##0.00;"("#,##0.00")".
QString excelNumberFormat(QStringView mask) {
    if (mask.isEmpty()) return {};
    QStringList parts;
    for (const QString& text : splitSections(mask)) {
        const NumberSection s = parseSection(text);
        if (!s.placeholders) {
            // An empty section still adds an empty part, which keeps the later sections in their
            // positions.
            parts << quotedExcel(s.prefix);
            continue;
        }
        QString intPart;
        if (s.grouping) {
            // Pads with '#' to a full group of three, so one forced digit gives "#,##0". With more
            // than three forced digits the zeros themselves are grouped: four give "0,000".
            if (s.minInt <= 3) {
                intPart = QStringLiteral("#,") + QString(3 - s.minInt, u'#') + QString(s.minInt, u'0');
            } else {
                intPart = grouped(QString(s.minInt, u'0'), u',');
            }
        } else {
            intPart = s.minInt > 0 ? QString(s.minInt, u'0') : QStringLiteral("#");
        }
        QString frac;
        if (s.decimals > 0)
            frac = u'.' + QString(s.minDec, u'0') + QString(s.decimals - s.minDec, u'#');
        parts << quotedExcel(s.prefix) + intPart + frac + quotedExcel(s.suffix);
    }
    return parts.join(u';');
}

QString excelDateFormat(QStringView mask) {
    QString out;
    // Collects literal text across passes until the next code or separator flushes it, so that
    // neighbouring characters share one pair of quotes: "dd 'de' mmmm" gives dd "de" mmmm.
    QString literal;
    auto flush = [&] {
        out += quotedExcel(literal);
        literal.clear();
    };
    // Follows the same rule as in formatDateTime; the two loops must agree on it, or a cell and
    // its exported copy would read "mm" differently.
    bool afterHour = false;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = mask.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            literal += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype run = runLength(mask, i);
        qsizetype used = run;
        QString code;
        bool hourToken = false, token = true;
        if (lc == u'd') {
            if (run >= 5) { used = 5; code = QStringLiteral("dd/mm/yyyy"); }
            else code = QString(run, u'd');
        } else if (lc == u'm') {
            if (afterHour && run <= 2) code = QString(run, u'm');
            else { used = std::min<qsizetype>(run, 4); code = QString(used, u'm'); }
        } else if (lc == u'y') {
            code = run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (lc == u'h') {
            used = std::min<qsizetype>(run, 2);
            code = QString(used, u'h');
            hourToken = true;
        } else if (lc == u'n') {
            used = std::min<qsizetype>(run, 2);
            // Excel has no letter of its own for minutes: it reads "m" as minutes when it stands
            // next to hours or seconds.
            code = QString(used, u'm');
        } else if (lc == u's') {
            used = std::min<qsizetype>(run, 2);
            code = QString(used, u's');
        } else if (lc == u'z') {
            used = run >= 3 ? 3 : 1;
            // Milliseconds are written as zeros in Excel, so "ss.zzz" becomes "ss.000".
            code = QString(used, u'0');
        } else if (lc == u'c') {
            used = 1;
            // A format code cannot depend on the value, so the time is always part of it, whereas
            // formatDateTime leaves it out at midnight.
            code = QStringLiteral("dd/mm/yyyy hh:mm:ss");
        } else if (lc == u't') {
            used = std::min<qsizetype>(run, 2);
            code = used == 2 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
        } else if (c == u'/' || c == u':' || c == u' ' || c == u'-' || c == u'.') {
            used = 1;
            code = QString(c);
            token = false;
        } else {
            used = 1;
            literal += c;
            i += used;
            continue;
        }
        flush();
        out += code;
        if (hourToken) afterHour = true;
        else if (token) afterHour = false;
        i += used;
    }
    // Writes text that ends the mask, since no code follows to flush it.
    flush();
    return out;
}

} // namespace zepra::grid
