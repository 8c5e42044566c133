/*
 * Copies a text one UTF-16 unit at a time and spells out the units a terminal would act on or
 * hide. The main loop settles line breaks first, then sends control and invisible characters to
 * the escape writer; the rest is copied unchanged.
 */
#include "texto_terminal.h"

namespace zepra {
namespace {

bool invisivelUnicode(char16_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void acrescentaEscape(QString& out, char16_t c) {
    switch (c) {
    case u'\a': out += QStringLiteral("\\a"); return;
    case u'\b': out += QStringLiteral("\\b"); return;
    case u'\t': out += QStringLiteral("\\t"); return;
    case u'\n': out += QStringLiteral("\\n"); return;
    case u'\v': out += QStringLiteral("\\v"); return;
    case u'\f': out += QStringLiteral("\\f"); return;
    case u'\r': out += QStringLiteral("\\r"); return;
    case 0x1B: out += QStringLiteral("\\e"); return;
    default: break;
    }
    const QString hex = QString::number(static_cast<unsigned>(c), 16).toUpper();
    if (c < 0x100)
        out += QStringLiteral("\\x") + hex.rightJustified(2, u'0');
    else
        out += QStringLiteral("\\u{") + hex.rightJustified(4, u'0') + u'}';
}

} // namespace

QString EscapaTextoTerminal(const QString& texto, QuebrasDeLinha quebras, const QString& recuo) {
    QString out;
    out.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        if (quebras == QuebrasDeLinha::Mantem && (c == u'\n' || c == u'\r')) {
            // CR LF counts as one break: the LF is skipped here, so the pair adds a single newline
            // and indent.
            if (c == u'\r' && i + 1 < n && texto[i + 1] == u'\n') ++i;
            out += u'\n';
            out += recuo;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || invisivelUnicode(c))
            acrescentaEscape(out, c);
        else
            out += QChar(c);
    }
    return out;
}

} // namespace zepra
