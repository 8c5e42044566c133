// libFuzzer target: the trip-monitoring platforms' answers read by every parser of the
// window (the field lookup, the Ravex answer, routes and route items, the login's token,
// the masking of secrets in what is logged, Trafegus's codes and "error" arrays). Any input must end in a value or a refusal,
// never a crash, a hang or unbounded memory.
#include "monitoring/campos_json.h"
#include "monitoring/corpos_trafegus.h"
#include "monitoring/formatos.h"
#include "monitoring/segredos.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::monitoring;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));

    for (const char* campo : {"success", "data", "id", "token", "access_token", "Placa"})
        (void)getCamposJsonString(texto, QString::fromLatin1(campo));
    // Trafegus: the code fields of lookups, inserts and the trip, the error text shown
    for (const char* campo : {"codigo", "codigo_veiculo", "codigo_motorista", "codigo_embarcador",
                              "codigo_transportador", "cod_viagem"})
        (void)CodigoTrafegusValido(getCamposJsonString(texto, QString::fromLatin1(campo)).trimmed());
    (void)TextoErroTrafegus(texto);
    (void)LeRespostaRavex(texto);

    std::vector<RotaRavex> rotas;
    (void)LeRotasRavex(texto, rotas);
    std::vector<ItemRotaRavex> itens;
    (void)LeItensRotaRavex(texto, itens);

    (void)MascaraSegredos(texto, {QStringLiteral("segredo-1234")});
    (void)LeDataHora(texto);
    if (auto j = LeJson(texto); j && j->is_object()) {
        if (const Json* d = MembroJson(*j, QStringLiteral("data"))) {
            (void)NumeroJson(*d);
            (void)InteiroJson(*d);
        }
    }
    return 0;
}
