// libFuzzer target: the Pathfind return file reader on any bytes, in both layouts. It must
// give typed lines and a plan, or a conversion error, never crash, hang or read out of bounds;
// the plan the import builds straight from the bytes must be the one built from the typed lines.
#include "returns/leitor_pathfind.h"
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
    qsizetype caracteres = 0;
    for (const QString& l : linhas) {
        if (l.contains(u'\n')) __builtin_trap();
        caracteres += l.size();
    }
    if (caracteres > static_cast<qsizetype>(tamanho)) __builtin_trap();
    if (!linhas.empty() && RecusaPrimeiraLinhaPathfind(linhas.front()) != RecusaPrimeiraLinhaPathfind(PrimeiraLinha(bytes)))
        __builtin_trap();
    for (LayoutPathfind layout : {LayoutPathfind::Padrao, LayoutPathfind::Monitoramento}) {
        std::optional<PlanoImportacao> porLinhas, direto;
        std::string erroLinhas, erroDireto;
        try {
            porLinhas = PlanoPathfind(LeArquivoPathfind(linhas, layout));
            for (const PedidoPlano& p : porLinhas->pedidos)
                if (p.rota >= porLinhas->rotas.size() || p.linha < 1 || p.linha > static_cast<int>(linhas.size()))
                    __builtin_trap();
        } catch (const ErroConversao& e) {
            erroLinhas = e.what();
        }
        try {
            direto = PlanoPathfind(bytes, layout);
        } catch (const ErroConversao& e) {
            erroDireto = e.what();
        }
        if (erroLinhas != erroDireto || porLinhas.has_value() != direto.has_value()) __builtin_trap();
        if (!porLinhas) continue;
        if (porLinhas->rotas.size() != direto->rotas.size() || porLinhas->pedidos.size() != direto->pedidos.size() ||
            direto->detalhes.size() != direto->pedidos.size())
            __builtin_trap();
        for (size_t i = 0; i < direto->pedidos.size(); ++i) {
            const PedidoPlano &a = porLinhas->pedidos[i], &b = direto->pedidos[i];
            if (a.rota != b.rota || a.placa != b.placa || a.recusa != b.recusa ||
                a.rotaMonitoramentoDiferente != b.rotaMonitoramentoDiferente ||
                porLinhas->detalhes[i].latitude != direto->detalhes[i].latitude)
                __builtin_trap();
        }
        for (size_t k = 0; k < direto->rotas.size(); ++k)
            if (porLinhas->rotas[k].recusa != direto->rotas[k].recusa ||
                porLinhas->rotas[k].polyline != direto->rotas[k].polyline)
                __builtin_trap();
    }
    return 0;
}
