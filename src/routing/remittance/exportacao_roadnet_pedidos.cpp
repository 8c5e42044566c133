// U_ExportacaoRoadnetPedidos
#include "escrita_comum.h"
#include "exportacao_roadnet.h"

#include "common/grid/display_format.h"
#include "common/u_zepra.h"

namespace zepra::remessa {
namespace {

// The query renders with a point; Roadnet wants the comma.
QString comVirgula(const QString& numero) { return TrocaCaractere(numero, u'.', u','); }

// Groups thousands and keeps three decimals, with the separators of formato: 1234.5 becomes
// "1.234,500" where those are point and comma. The result must not pass through comVirgula, which
// would turn the grouping points into commas too.
QString agrupado(const QVariant& valor, const grid::FormatSettings& formato) {
    return grid::formatFloat(u",0.000", NumeroDoCampo(valor), formato);
}

} // namespace

// Writes both files in one pass over the orders: each order line goes to Pedido, then its item
// lines go to Produto before the next order is read. Names, progress and item grouping are set up
// first, and both files are closed before either is concluded. A std::exception at any step
// abandons both files, so a failure in one never leaves the other published alone by this block's
// normal path.
ResultadoArquivo ExportaPedidosRoadnet(const db::Connection& conn, UserInteraction& ui,
                                       const QString& pasta, int empresa, db::Dataset& pedidos,
                                       db::Dataset& itens, const grid::FormatSettings& formato,
                                       ConjuntoArquivos* conjunto) {
    ResultadoArquivo resultado;
    // Declared outside the try so that the catch block and the cleanup after it can still reach
    // both files.
    ArquivoTextoRemessa arquivoPedidos, arquivoItens;
    const QString sep = QStringLiteral(";");
    try {
        detalhe::AbreConsulta(conn, pedidos, empresa);
        CriaPasta(pasta);
        // One date serves both names, so the pair matches even when midnight passes between the
        // two creations.
        const QDate hoje = detalhe::DataDosArquivos(conn, conjunto);
        arquivoPedidos.criaDatado(pasta, QStringLiteral("Pedido"), hoje, formato);
        // Recorded as soon as the file exists, so a later failure still returns the path that was
        // intended.
        resultado.caminho = arquivoPedidos.caminho();
        arquivoItens.criaDatado(pasta, QStringLiteral("Produto"), hoje, formato);
        resultado.caminhoItens = arquivoItens.caminho();
        const auto total = static_cast<long long>(pedidos.rowCount());
        detalhe::IniciaProgresso(ui, total, resultado.caminho);
        detalhe::ItensPorPedido itensPorPedido(conn, itens, empresa);
        const int colunaPedido = pedidos.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
        // Lives outside the order loop: if the first order has three items they get 1 to 3, and
        // the next order starts at 4.
        long long linhaItem = 1;
        for (long long i = 0; i < total; ++i) {
            const auto p = static_cast<size_t>(i);
            auto pedido = [&](const char* nome) {
                return detalhe::Campo(pedidos, p, QString::fromLatin1(nome), formato);
            };
            // Reports the orders already finished, so it runs from 0 to total - 1.
            ui.setProgress(i, total);
            const QString cco = agrupado(pedidos.value(p, QStringLiteral("PESO_CCO")), formato);
            arquivoPedidos.escreve(pedido("SEQUENCIAL_PEDIDO") + sep + pedido("CODIGO_CLIENTE") +
                                   sep + pedido("CODIGO_REPRESENTANTE") + sep +
                                   pedido("NOME_REPRESENTANTE") + sep +
                                   comVirgula(pedido("TOTAL_PESO")) + sep + cco + sep +
                                   comVirgula(pedido("TOTAL_QTDE")));
            arquivoPedidos.terminaLinha();
            // A half-open range of rows in itens. Equal bounds mean an order without items, which
            // still has its Pedido line but adds nothing to Produto.
            const auto [inicio, fim] =
                itensPorPedido.itensDe(pedidos.value(p, colunaPedido).toLongLong());
            for (size_t it = inicio; it < fim; ++it) {
                auto item = [&](const char* nome) {
                    return detalhe::Campo(itens, it, QString::fromLatin1(nome), formato);
                };
                const QString cco = agrupado(itens.value(it, QStringLiteral("PESO_CCO")), formato);
                arquivoItens.escreve(item("SEQUENCIAL_PEDIDO") + sep + item("CODIGO_PRODUTO") +
                                     sep + comVirgula(item("PESO_BRUTO")) + sep + cco + sep +
                                     comVirgula(item("QUANTIDADE_CAIXA")) + sep +
                                     QString::number(linhaItem));
                arquivoItens.terminaLinha();
                ++linhaItem;
            }
            ui.processEvents();
        }
        // both complete before either takes its name
        arquivoPedidos.fecha();
        arquivoItens.fecha();
        arquivoPedidos.conclui(conjunto);
        arquivoItens.conclui(conjunto);
        detalhe::OcultaProgresso(ui);
        ui.message(MessageKind::Information, QStringLiteral("Arquivos gerados com sucesso!"));
        // Set last, so an exception in any earlier step leaves the result marked incomplete.
        resultado.completo = true;
    } catch (const std::exception& erro) {
        resultado.parcial = arquivoPedidos.abandona();
        resultado.parcialItens = arquivoItens.abandona();
        ui.message(MessageKind::Error,
                   detalhe::MensagemFalha(QStringLiteral("pedidos"), erro,
                                          {resultado.parcial, resultado.parcialItens}));
    }
    // Reached after success and after a caught failure alike, so abandona has to accept a file
    // that was already concluded or abandoned.
    arquivoPedidos.abandona();
    arquivoItens.abandona();
    // The caller's datasets are closed on both paths; their rows must not be read after this
    // function returns.
    pedidos.close();
    itens.close();
    return resultado;
}

} // namespace zepra::remessa
