// libFuzzer target: the reader of the Visilog service's SOAP answer on any bytes, then the
// route list inside it. Only ErroVisilog and the route list's refusals may come out.
#include "returns/visilog/configuracao_visilog.h"
#include "returns/visilog/rotas_visilog.h"
#include "returns/visilog/soap_visilog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::returns::visilog;
    try {
        const std::string texto = LeResultado(std::string_view(reinterpret_cast<const char*>(dados), tamanho), "getRotasPer");
        if (!Utf8Valido(texto)) __builtin_trap();
        LeRotasVisilog(texto);
    } catch (const ErroVisilog&) {
    } catch (const ErroTextoNaoJson&) {
    } catch (const ErroListaRotas&) {
    }
    return 0;
}
