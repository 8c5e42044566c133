// libFuzzer target: the Pathfind return file reader on any bytes, in both layouts. It must
// give typed lines and a plan, or a conversion error, never crash, hang or read out of bounds.
#include "returns/leitor_pathfind.h"
#include "returns/leitura_texto.h"
#include "returns/planos.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    using namespace zepra::retornos;
    const auto linhas = LinhasWindows1252(QByteArrayView(dados, static_cast<qsizetype>(tamanho)));
    qsizetype caracteres = 0;
    for (const QString& l : linhas) {
        if (l.contains(u'\n')) __builtin_trap();
        caracteres += l.size();
    }
    if (caracteres > static_cast<qsizetype>(tamanho)) __builtin_trap();
    if (!linhas.empty()) (void)RecusaPrimeiraLinhaPathfind(linhas.front());
    for (LayoutPathfind layout : {LayoutPathfind::Padrao, LayoutPathfind::Monitoramento}) {
        try {
            const PlanoImportacao plano = PlanoPathfind(LeArquivoPathfind(linhas, layout));
            for (const PedidoPlano& p : plano.pedidos)
                if (p.rota >= plano.rotas.size() || p.linha < 1 || p.linha > static_cast<int>(linhas.size()))
                    __builtin_trap();
        } catch (const ErroConversao&) {
        }
    }
    return 0;
}
