// libFuzzer target: the trip-monitoring platforms' answers read by every parser of the
// window (the field lookup, the Ravex answer, routes and route items, the login's token,
// the masking of secrets in what is logged). Any input must end in a value or a refusal,
// never a crash, a hang or unbounded memory.
#include "monitoring/campos_json.h"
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
