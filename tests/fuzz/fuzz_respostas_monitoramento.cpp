// libFuzzer target: the trip-monitoring platforms' answers read by every parser of the
// window (the field lookup, the Ravex answer, routes and route items, the login's token,
// the masking of secrets in what is logged, what a progress line shows of an answer,
// Trafegus's codes and "error" arrays). Any input must end in a value or a refusal, never a
// crash, a hang or unbounded memory; masking twice changes nothing and a progress line's
// share of an answer stays within a few kilobytes. Seeds start with the selector byte:
// (field index << 3) | reader.
#include "monitoring/campos_json.h"
#include "monitoring/corpos_trafegus.h"
#include "monitoring/formatos.h"
#include "monitoring/segredos.h"
#include "monitoring/textos_resposta.h"

#include <QString>

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using namespace zepra::monitoring;

constexpr const char* Campos[] = {"success", "data", "id", "token", "access_token", "Placa", "codigo",
                                  "codigo_veiculo", "codigo_motorista", "codigo_embarcador",
                                  "codigo_transportador", "cod_viagem"};

} // namespace

// The first byte picks the reader (and the field looked up), the rest is the answer: one parse
// per input keeps the run fast enough for millions of inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    if (tamanho == 0) return 0;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados + 1), static_cast<qsizetype>(tamanho - 1));
    const QString campo = QString::fromLatin1(Campos[(dados[0] >> 3) % std::size(Campos)]);

    switch (dados[0] % 8) {
    case 0:
        (void)getCamposJsonString(texto, campo);
        break;
    case 1:  // Trafegus: the code fields of lookups, inserts and the trip
        (void)CodigoTrafegusValido(getCamposJsonString(texto, campo).trimmed());
        break;
    case 2:
        (void)TextoErroTrafegus(texto);
        break;
    case 3:
        (void)LeRespostaRavex(texto);
        break;
    case 4: {
        std::vector<RotaRavex> rotas;
        (void)LeRotasRavex(texto, rotas);
        break;
    }
    case 5: {
        std::vector<ItemRotaRavex> itens;
        (void)LeItensRotaRavex(texto, itens);
        break;
    }
    case 6: {
        const QString mascarado = MascaraSegredos(texto, {QStringLiteral("segredo-1234")});
        if (MascaraSegredos(mascarado, {QStringLiteral("segredo-1234")}) != mascarado) std::abort();
        if (ResumoResposta(texto).size() > kLimiteExibicao + 64) std::abort();
        (void)LeDataHora(texto);
        break;
    }
    default:
        if (auto j = LeJson(texto); j && j->is_object()) {
            if (const Json* d = MembroJson(*j, campo)) {
                (void)NumeroJson(*d);
                (void)InteiroJson(*d);
            }
        }
        break;
    }
    return 0;
}
