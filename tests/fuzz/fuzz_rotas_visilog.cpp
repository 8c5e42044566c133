// libFuzzer target: the Visilog route list reader on any bytes. It must give routes or one of
// its two refusals, never crash, hang or read out of bounds.
#include "returns/visilog/rotas_visilog.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::returns::visilog;
    try {
        const auto rotas = LeRotasVisilog(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
        for (const auto& r : rotas)
            if (!r.ROT_PLACA.isEmpty() && r.ROT_CODROTA.size() > static_cast<qsizetype>(tamanho)) __builtin_trap();
    } catch (const ErroTextoNaoJson&) {
    } catch (const ErroListaRotas&) {
    }
    return 0;
}
