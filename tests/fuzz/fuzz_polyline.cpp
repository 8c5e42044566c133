// libFuzzer target: the route polyline decoder on any bytes (a manifest's stored polyline is
// whatever the routing system sent). It never crashes; a text that decodes gives points on the
// globe, and encoding them again and decoding gives the same points; a text that does not
// decode gives no point and a position inside the text.
#include "romaneios/polyline.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace zepra::romaneios;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    for (int precisao : {5, 6}) {
        const PolylineDecodificada r = DecodificaPolyline(texto, precisao);
        if (!r.ok()) {
            if (!r.pontos.empty() || r.posicao > tamanho) __builtin_trap();
            (void)TextoErroPolyline(*r.erro, r.posicao);
            continue;
        }
        for (const PontoGeo& p : r.pontos)
            if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::fabs(p.latitude) > 90 ||
                std::fabs(p.longitude) > 180)
                __builtin_trap();
        const PolylineDecodificada volta = DecodificaPolyline(CodificaPolyline(r.pontos, precisao), precisao);
        if (!volta.ok() || volta.pontos.size() != r.pontos.size()) __builtin_trap();
        const double passo = precisao == 5 ? 1e-5 : 1e-6;
        for (size_t i = 0; i < r.pontos.size(); ++i)
            if (std::fabs(volta.pontos[i].latitude - r.pontos[i].latitude) > passo / 2 ||
                std::fabs(volta.pontos[i].longitude - r.pontos[i].longitude) > passo / 2)
                __builtin_trap();
    }
    return 0;
}
