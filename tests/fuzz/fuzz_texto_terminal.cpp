// libFuzzer target: outside text made safe for a terminal, on any bytes taken as UTF-8 (as the
// command line receives them). Whatever comes in, nothing that drives a terminal comes out:
// no C0 or C1 control character (except the kept line feeds), no DEL, no bidirectional
// override or Unicode line separator.
#include "common/texto_terminal.h"

#include <cstddef>
#include <cstdint>

namespace {

bool proibido(char16_t c, bool quebrasMantidas) {
    if (c == u'\n') return !quebrasMantidas;
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void confere(const QString& saida, bool quebrasMantidas) {
    for (QChar q : saida)
        if (proibido(q.unicode(), quebrasMantidas)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    confere(zepra::EscapaTextoTerminal(texto), false);
    confere(zepra::EscapaTextoTerminal(texto, zepra::QuebrasDeLinha::Mantem, QStringLiteral("  ")), true);
    return 0;
}
