#pragma once
// Outside text (peers' answers, database values, file names) printed on a terminal: control
// characters are shown as visible escapes, so an answer cannot move the cursor, recolour the
// terminal, erase what was printed or forge lines that look like the program's own.
#include <QString>

namespace zepra {

/// What becomes of line breaks (CR LF, LF, a lone CR).
enum class QuebrasDeLinha {
    Escapa,  ///< shown as \r and \n like every other control character
    Mantem,  ///< each break becomes one '\n' followed by the indent
};

/// The text with every control character escaped: \a \b \t \n \v \f \r, \e for ESC, \xHH
/// for the other C0 characters, DEL and the C1 range, \u{HHHH} for the Unicode line and
/// paragraph separators and the bidirectional overrides. With QuebrasDeLinha::Mantem the
/// line breaks stay breaks and every continuation line starts with `recuo`, so it cannot
/// pass for a line of its own.
QString EscapaTextoTerminal(const QString& texto, QuebrasDeLinha quebras = QuebrasDeLinha::Escapa,
                            const QString& recuo = {});

} // namespace zepra
