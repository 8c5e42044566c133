// libFuzzer target: the Roadnet return file reader on any bytes. It must give typed lines and
// a plan, or a conversion error, never crash, hang or read out of bounds.
#include "returns/leitor_roadnet.h"
#include "returns/leitura_texto.h"
#include "returns/planos.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::retornos;
    const auto linhas = LinhasWindows1252(QByteArrayView(dados, static_cast<qsizetype>(tamanho)));
    try {
        const auto lidas = LeArquivoRoadnet(linhas);
        for (const LinhaRoadnet& l : lidas)
            if (!l.dataRota.isValid() || LinhaRoadnetEmBranco(linhas.at(static_cast<size_t>(l.numero - 1))))
                __builtin_trap();
        const PlanoImportacao plano = PlanoRoadnet(lidas);
        if (plano.pedidos.size() != lidas.size()) __builtin_trap();
        for (const PedidoPlano& p : plano.pedidos)
            if (p.rota >= plano.rotas.size()) __builtin_trap();
    } catch (const ErroConversao&) {
    }
    return 0;
}
