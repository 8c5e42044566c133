#pragma once
// The encoded polyline of the routing systems (Google's "Encoded Polyline Algorithm Format"):
// a route's points as signed deltas of latitude and longitude, each scaled by 10^precision,
// zig-zag encoded and written as 5-bit chunks plus 63. Pure: no database, no toolkit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zepra::romaneios {

struct PontoGeo {
    double latitude = 0;
    double longitude = 0;
    friend bool operator==(const PontoGeo&, const PontoGeo&) = default;
};

/// Why a text is not a polyline.
enum class ErroPolyline {
    CaractereInvalido,  ///< a byte outside '?'..'~'
    Truncada,           ///< ends inside a value, or a latitude without its longitude
    ValorGrande,        ///< a value of more than 32 bits
    ForaDoGlobo,        ///< a point outside ±90° latitude or ±180° longitude
};

struct PolylineDecodificada {
    std::vector<PontoGeo> pontos;
    std::optional<ErroPolyline> erro;  ///< set: the text does not decode (pontos is empty)
    size_t posicao = 0;                ///< byte where the error was found
    bool ok() const noexcept { return !erro; }
};

/// Decodes an encoded polyline of the given precision (5: the published format; 6 for the
/// services that use it). Surrounding blanks and line ends are ignored; an empty text gives
/// no point. Never throws; a text that is not a polyline gives its error and no point.
PolylineDecodificada DecodificaPolyline(std::string_view texto, int precisao = 5);

/// Encodes points with the given precision (the inverse of DecodificaPolyline for points
/// rounded to that precision).
std::string CodificaPolyline(const std::vector<PontoGeo>& pontos, int precisao = 5);

/// Portuguese text of an error ("caractere inválido na posição 12"…).
std::string TextoErroPolyline(ErroPolyline erro, size_t posicao);

} // namespace zepra::romaneios
