// libFuzzer target: the Roadnet return file reader on any bytes. It must give typed lines and
// a plan, or a conversion error, never crash, hang or read out of bounds; the plan the import
// builds straight from the bytes must be the one built from the typed lines.
#include "returns/leitor_roadnet.h"
#include "returns/leitura_texto.h"
#include "returns/planos.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::retornos;
    const QByteArrayView bytes(dados, static_cast<qsizetype>(tamanho));
    const auto linhas = LinhasWindows1252(bytes);
    std::optional<PlanoImportacao> porLinhas, direto;
    std::string erroLinhas, erroDireto;
    try {
        const auto lidas = LeArquivoRoadnet(linhas);
        for (const LinhaRoadnet& l : lidas)
            if (!l.dataRota.isValid() || LinhaRoadnetEmBranco(linhas.at(static_cast<size_t>(l.numero - 1))))
                __builtin_trap();
        porLinhas = PlanoRoadnet(lidas);
        if (porLinhas->pedidos.size() != lidas.size()) __builtin_trap();
        for (const PedidoPlano& p : porLinhas->pedidos)
            if (p.rota >= porLinhas->rotas.size() || p.placa.size() > kTamanhoPlaca) __builtin_trap();
    } catch (const ErroConversao& e) {
        erroLinhas = e.what();
    }
    try {
        direto = PlanoRoadnet(bytes);
    } catch (const ErroConversao& e) {
        erroDireto = e.what();
    }
    if (erroLinhas != erroDireto || porLinhas.has_value() != direto.has_value()) __builtin_trap();
    if (porLinhas) {
        if (porLinhas->rotas.size() != direto->rotas.size() || porLinhas->pedidos.size() != direto->pedidos.size())
            __builtin_trap();
        for (size_t i = 0; i < direto->pedidos.size(); ++i) {
            const PedidoPlano &a = porLinhas->pedidos[i], &b = direto->pedidos[i];
            if (a.rota != b.rota || a.placa != b.placa || a.recusa != b.recusa || a.pedido != b.pedido) __builtin_trap();
        }
        for (size_t k = 0; k < direto->rotas.size(); ++k)
            if (porLinhas->rotas[k].recusa != direto->rotas[k].recusa) __builtin_trap();
    }
    return 0;
}
