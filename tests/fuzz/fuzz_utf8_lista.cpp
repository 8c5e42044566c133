// libFuzzer target: the UTF-8 check of a route list a user kept. Its answer must agree with a
// round trip through Qt's decoder (well-formed UTF-8 comes back byte for byte, anything else
// gets replacement characters), the bytes before the offset it names must be well-formed, and
// it must never read out of bounds.
#include "returns/leitura_texto.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {
bool Valido(QByteArrayView b) { return QString::fromUtf8(b).toUtf8() == b; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArrayView b(dados, static_cast<qsizetype>(tamanho));
    const qsizetype ruim = zepra::retornos::PrimeiroByteNaoUtf8(b);
    if (ruim < -1 || ruim >= b.size()) __builtin_trap();
    if ((ruim == -1) != Valido(b)) __builtin_trap();
    if (ruim >= 0 && !Valido(b.first(ruim))) __builtin_trap();
    return 0;
}
