/*
 * Converts between route points and their compact text form. Decoding trims blanks, rebuilds
 * signed deltas from 5-bit chunks and adds them to running sums, latitude first and longitude
 * second. Encoding does the reverse over integers already scaled by the precision. Decoding stops
 * at the first error, whose kind and position can then be turned into a message.
 */
#include "polyline.h"

#include <cmath>
#include <cstdint>

namespace zepra::romaneios {
namespace {

bool branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

double escala(int precisao) {
    double e = 1;
    for (int i = 0; i < precisao; ++i) e *= 10;
    return e;
}

// Moves the sign into the lowest bit, then writes 5 bits at a time, low bits first, with 0x20
// marking that more follow. For example 100 becomes 200, written as 8|0x20 and 6, which gives
// "gE"; -2 becomes 3. Working unsigned keeps the shift of a negative value well defined.
void codificaValor(long long v, std::string& out) {
    unsigned long long u = v < 0 ? ~(static_cast<unsigned long long>(v) << 1)
                                 : static_cast<unsigned long long>(v) << 1;
    while (u >= 0x20) {
        out += static_cast<char>((0x20 | (u & 0x1f)) + 63);
        u >>= 5;
    }
    out += static_cast<char>(u + 63);
}

} // namespace

PolylineDecodificada DecodificaPolyline(std::string_view texto, int precisao) {
    PolylineDecodificada r;
    size_t inicio = 0, fim = texto.size();
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    if (precisao < 0 || precisao > 9) precisao = 5;
    const double fator = escala(precisao);

    // Drops the points decoded so far, so a failure never hands back part of a route. Callers pass
    // positions counted from the first non-blank byte.
    const auto falha = [&r](ErroPolyline e, size_t pos) {
        r.pontos.clear();
        r.erro = e;
        r.posicao = pos;
        return r;
    };

    // 32 bits of value (the encoders' limit) take at most 7 chunks
    std::int64_t acumulado[2] = {0, 0};
    int eixo = 0;
    size_t i = inicio;
    while (i < fim) {
        std::uint64_t valor = 0;
        int deslocamento = 0;
        const size_t comeco = i;
        for (;;) {
            if (i >= fim) return falha(ErroPolyline::Truncada, i - inicio);
            const unsigned char c = static_cast<unsigned char>(texto[i]);
            if (c < 63 || c > 126) return falha(ErroPolyline::CaractereInvalido, i - inicio);
            const std::uint64_t pedaco = static_cast<std::uint64_t>(c - 63);
            ++i;
            valor |= (pedaco & 0x1f) << deslocamento;
            deslocamento += 5;
            if (!(pedaco & 0x20)) break;
            // Seven chunks fill 35 bits; one that still asks for more is refused before the shift
            // can grow past the 64-bit value.
            if (deslocamento >= 35) return falha(ErroPolyline::ValorGrande, comeco - inicio);
        }
        // Seven chunks can hold 35 bits, so the 32-bit limit needs its own test.
        if (valor > 0xffffffffULL) return falha(ErroPolyline::ValorGrande, comeco - inicio);
        // Undoes the zig-zag: 3 is odd, so ~1 gives -2, while 200 gives 100.
        const std::int64_t delta = (valor & 1) ? ~static_cast<std::int64_t>(valor >> 1)
                                               : static_cast<std::int64_t>(valor >> 1);
        acumulado[eixo] += delta;
        // A point exists only once its longitude has been added.
        if (eixo == 1) {
            const double lat = static_cast<double>(acumulado[0]) / fator;
            const double lng = static_cast<double>(acumulado[1]) / fator;
            if (std::fabs(lat) > 90 || std::fabs(lng) > 180)
                return falha(ErroPolyline::ForaDoGlobo, comeco - inicio);
            r.pontos.push_back({lat, lng});
        }
        eixo = 1 - eixo;
    }
    // An odd number of values leaves a latitude without its pair.
    if (eixo == 1) return falha(ErroPolyline::Truncada, fim - inicio);
    return r;
}

std::string CodificaPolyline(const std::vector<PontoGeo>& pontos, int precisao) {
    const double fator = escala(precisao);
    std::string out;
    long long antLat = 0, antLng = 0;
    for (const PontoGeo& p : pontos) {
        // Rounding comes before the subtraction, so rounding errors don't pile up along the route.
        const long long lat = std::llround(p.latitude * fator);
        const long long lng = std::llround(p.longitude * fator);
        codificaValor(lat - antLat, out);
        codificaValor(lng - antLng, out);
        antLat = lat;
        antLng = lng;
    }
    return out;
}

std::string TextoErroPolyline(ErroPolyline erro, size_t posicao) {
    // Positions are zero-based inside and shown from one.
    const std::string pos = std::to_string(posicao + 1);
    switch (erro) {
    case ErroPolyline::CaractereInvalido: return "caractere inválido na posição " + pos;
    case ErroPolyline::Truncada: return "traçado interrompido na posição " + pos;
    case ErroPolyline::ValorGrande: return "valor grande demais na posição " + pos;
    case ErroPolyline::ForaDoGlobo: return "ponto fora do globo na posição " + pos;
    }
    return "traçado inválido";
}

} // namespace zepra::romaneios
