/*
 * Takes field values out of XML by searching its text, with no parser and no tree. GetValueTag and
 * ElementosTag both rely on abreTag to find where an element's content starts, then look for the
 * literal closing tag; the first returns one value, the second walks on from each match. They
 * return the raw text between the tags, so character references stay encoded until a caller uses
 * DecodificaEntidadesHtml. Nothing is kept between calls except the entity table, which is built
 * once and then only read.
 */
#include "tags_xml.h"

#include <QHash>

namespace zepra::registry {
namespace {

// Longest name of a reference between '&' and ';' ("&#x10FFFF;", "&thinsp;").
constexpr qsizetype ReferenciaMaxima = 12;

// Position just after the opening tag of `tag` found at or after `from`, -1 when none;
// `fim` receives whether the tag closes itself (<tag/>).
qsizetype abreTag(const QString& tag, const QString& texto, qsizetype from, bool& vazio,
                  qsizetype* inicio = nullptr) {
    const QString abre = u'<' + tag;
    for (qsizetype p = texto.indexOf(abre, from); p >= 0; p = texto.indexOf(abre, p + 1)) {
        const qsizetype depois = p + abre.size();
        // The text ends right after the tag name, so no later match can exist either.
        if (depois >= texto.size()) return -1;
        const QChar c = texto.at(depois);
        // <CNPJ> must not match <CNPJConsCad>
        if (c != u'>' && c != u'/' && !c.isSpace()) continue;
        const qsizetype fecha = texto.indexOf(u'>', depois);
        if (fecha < 0) return -1;
        // The character just before '>' tells a self-closing tag, with or without attributes in
        // between.
        vazio = texto.at(fecha - 1) == u'/';
        if (inicio) *inicio = p;
        return fecha + 1;
    }
    return -1;
}

const QHash<QString, char16_t>& entidades() {
    // Built on the first call and shared afterwards. Keys are case-sensitive, which keeps "Dagger"
    // apart from "dagger" and "Agrave" apart from "agrave".
    static const QHash<QString, char16_t> tabela = [] {
        QHash<QString, char16_t> t{
            {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''},
            {"OElig", 0x152}, {"oelig", 0x153}, {"Scaron", 0x160}, {"scaron", 0x161},
            {"Yuml", 0x178}, {"fnof", 0x192}, {"circ", 0x2C6}, {"tilde", 0x2DC},
            {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009}, {"ndash", 0x2013},
            {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
            {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020},
            {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030},
            {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC}, {"trade", 0x2122},
        };
        // ISO 8859-1 entities of HTML 4, U+00A0 to U+00FF in order
        static const char* const latin1[] = {
            "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect", "uml", "copy",
            "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2", "sup3",
            "acute", "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14",
            "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml",
            "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute",
            "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml",
            "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig",
            "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil", "egrave",
            "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth", "ntilde",
            "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
            "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};
        char16_t code = 0xA0;
        // The code comes from the position in the list: "nbsp" gets 0xA0, "iexcl" 0xA1, "copy",
        // the tenth, 0xA9. Adding, dropping or moving a name would shift every one after it.
        for (const char* nome : latin1) t.insert(QString::fromLatin1(nome), code++);
        return t;
    }();
    return tabela;
}

} // namespace

// For a UF element holding SP at the start of the text, the content starts at 4 and the closing
// tag is at 6, so mid(4, 2) gives "SP". A caller can't tell a missing element from an empty one.
QString GetValueTag(const QString& tag, const QString& texto) {
    bool vazio = false;
    const qsizetype inicio = abreTag(tag, texto, 0, vazio);
    if (inicio < 0 || vazio) return {};
    const qsizetype fim = texto.indexOf(QStringLiteral("</") + tag + u'>', inicio);
    if (fim < 0) return {};
    return texto.mid(inicio, fim - inicio);
}

// A plain substring search that ignores tag boundaries; an empty `parte` is found in any text.
bool FindString(const QString& parte, const QString& texto) {
    return texto.contains(parte, Qt::CaseSensitive);
}

QStringList ElementosTag(const QString& tag, const QString& texto) {
    QStringList elementos;
    const QString fecha = QStringLiteral("</") + tag + u'>';
    qsizetype pos = 0;
    for (;;) {
        bool vazio = false;
        const qsizetype inicio = abreTag(tag, texto, pos, vazio);
        if (inicio < 0) break;
        if (vazio) {
            // An empty element still takes its place in the list, so the entries keep the order
            // and number of the elements.
            elementos << QString();
            pos = inicio;
            continue;
        }
        const qsizetype fim = texto.indexOf(fecha, inicio);
        // An element that is never closed ends the walk; those already collected are returned.
        if (fim < 0) break;
        elementos << texto.mid(inicio, fim - inicio);
        pos = fim + fecha.size();
    }
    return elementos;
}

// One pass from left to right, and decoded output is never read again: "&amp;lt;" becomes "&lt;",
// not "<".
QString DecodificaEntidadesHtml(const QString& texto) {
    if (!texto.contains(u'&')) return texto;
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size();) {
        const QChar c = texto.at(i);
        // references are short: the ';' is looked for only that far, so a text full of lone
        // '&' costs one short look each, not a search to the end of the text
        const qsizetype pv =
            c == u'&' ? QStringView(texto).mid(i + 1, ReferenciaMaxima).indexOf(u';') : -1;
        if (pv < 0) {
            saida += c;
            ++i;
            continue;
        }
        const QString nome = texto.mid(i + 1, pv);
        bool ok = false;
        char32_t codigo = 0;
        if (nome.startsWith(u'#')) {
            const bool hex = nome.size() > 1 && (nome.at(1) == u'x' || nome.at(1) == u'X');
            const uint v = nome.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, values above the Unicode limit and the surrogate range are no characters of
            // their own, so such a reference stays as written.
            ok = ok && v > 0 && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF);
            codigo = v;
        } else {
            auto it = entidades().constFind(nome);
            if (it != entidades().constEnd()) {
                ok = true;
                codigo = it.value();
            }
        }
        // Only the '&' is copied here; the rest of the unknown reference follows as ordinary text
        // in the next rounds.
        if (!ok) {
            saida += c;
            ++i;
            continue;
        }
        saida += QString::fromUcs4(&codigo, 1);
        // Skips the name plus '&' and ';': for "&#195;" pv is 4 and i moves on by 6.
        i += pv + 2;
    }
    return saida;
}

// Compares with '0' to '9' instead of using isDigit, which would also let in digits of other
// scripts. "12.345-6" gives "123456".
QString SoNumeros(const QString& texto) {
    QString d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9') d += c;
    return d;
}

} // namespace zepra::registry
