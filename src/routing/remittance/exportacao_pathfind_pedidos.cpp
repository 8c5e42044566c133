// U_ExportacaoPathFindPedidos
#include "escrita_comum.h"
#include "exportacao_pathfind.h"

#include "common/u_zepra.h"

namespace zepra::remessa {
namespace {

// Writes the order file, where each line is an order header followed directly by one group per
// item. ExportaPedidosPathFind has its own loop instead of the common line writer because two
// queries feed each line: it writes the header from pedidos, asks ItensPorPedido for the matching
// row range, then writes those rows from itens. The line end comes only after the last group, so
// line length varies with the number of items.
void EscreveCabecalho(ArquivoTextoRemessa& a, const db::Dataset& q, size_t i,
                      const grid::FormatSettings& formato) {
    auto campo = [&](const char* nome) {
        return detalhe::Campo(q, i, QString::fromLatin1(nome), formato);
    };
    // Three blank fields fill columns 1 to 19, so CODIGO_CLIENTE starts at column 20. They must
    // keep their widths, since a field's position depends on everything written before it.
    a.escreve(FormataCampo(Espacos(15), TipoCampo::A, 15));
    a.escreve(FormataCampo(Espacos(1), TipoCampo::A, 1));
    a.escreve(FormataCampo(Espacos(3), TipoCampo::A, 3));
    a.escreve(FormataCampo(campo("CODIGO_CLIENTE"), TipoCampo::A, 15));
    a.escreve(FormataCampo(campo("TIPO_ENTREGA"), TipoCampo::A, 1));
    a.escreve(FormataCampo(campo("ANO"), TipoCampo::N, 4));
    a.escreve(FormataCampo(campo("MES"), TipoCampo::N, 2));
    a.escreve(FormataCampo(campo("DIA"), TipoCampo::N, 2));
    a.escreve(FormataCampo(campo("SEQUENCIAL_PEDIDO"), TipoCampo::N, 15));
    a.escreve(FormataCampo(Espacos(3), TipoCampo::A, 3));
    a.escreve(FormataCampo(campo("CODIGO_REPRESENTANTE"), TipoCampo::N, 8));
    a.escreve(FormataCampo(campo("NOME_REPRESENTANTE"), TipoCampo::A, 40));
    a.escreve(FormataCampo(campo("VALOR_TOTAL"), TipoCampo::N, 9));
}

// Adds no separator or line end, so groups follow one another on the order's line: an order with
// two items takes 118 + 2 * 68 = 254 characters.
void EscreveGrupoItem(ArquivoTextoRemessa& a, const db::Dataset& q, size_t i,
                      const grid::FormatSettings& formato) {
    auto campo = [&](const char* nome) {
        return detalhe::Campo(q, i, QString::fromLatin1(nome), formato);
    };
    a.escreve(FormataCampo(campo("CODIGO_PRODUTO"), TipoCampo::A, 15));
    a.escreve(FormataCampo(campo("PESO_BRUTO"), TipoCampo::N, 15));
    a.escreve(FormataCampo(campo("VOLUME"), TipoCampo::N, 15));
    a.escreve(FormataCampo(Espacos(16), TipoCampo::N, 16));
    a.escreve(FormataCampo(campo("QUANTIDADE_CAIXA"), TipoCampo::N, 7));
}

} // namespace

ResultadoArquivo ExportaPedidosPathFind(const db::Connection& conn, UserInteraction& ui,
                                        const QString& pasta, int empresa,
                                        db::Dataset& pedidos, db::Dataset& itens,
                                        const grid::FormatSettings& formato,
                                        ConjuntoArquivos* conjunto) {
    ResultadoArquivo resultado;
    ArquivoTextoRemessa arquivo;
    try {
        detalhe::AbreConsulta(conn, pedidos, empresa);
        CriaPasta(pasta);
        arquivo.criaDatado(pasta, QStringLiteral("REMESSA_PEDIDO"),
                           detalhe::DataDosArquivos(conn, conjunto), formato);
        resultado.caminho = arquivo.caminho();
        const auto total = static_cast<long long>(pedidos.rowCount());
        detalhe::IniciaProgresso(ui, total, resultado.caminho);
        // Keeps references to conn and itens and runs no query yet; with no orders the item query
        // is never opened.
        detalhe::ItensPorPedido itensPorPedido(conn, itens, empresa);
        const int colunaPedido = pedidos.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
        for (long long i = 0; i < total; ++i) {
            const auto linha = static_cast<size_t>(i);
            ui.setProgress(i, total);
            EscreveCabecalho(arquivo, pedidos, linha, formato);
            // The range indexes itens itself, which the next itensDe call may reload, so the
            // groups are written before moving to another order.
            const auto [inicio, fim] =
                itensPorPedido.itensDe(pedidos.value(linha, colunaPedido).toLongLong());
            // An empty range leaves a line with the header alone.
            for (size_t item = inicio; item < fim; ++item)
                EscreveGrupoItem(arquivo, itens, item, formato);
            arquivo.terminaLinha();
            ui.processEvents();
        }
        arquivo.conclui(conjunto);
        detalhe::OcultaProgresso(ui);
        ui.message(MessageKind::Information, QStringLiteral("Arquivos gerados com sucesso!"));
        resultado.completo = true;
    } catch (const std::exception& erro) {
        // Failures of the item query also arrive here, so they are reported under "pedidos" too,
        // and the lines kept may end in an order whose items are incomplete.
        resultado.parcial = arquivo.abandona();
        ui.message(MessageKind::Error,
                   detalhe::MensagemFalha(QStringLiteral("pedidos"), erro, {resultado.parcial}));
    }
    arquivo.abandona();
    // Both queries are closed after success and failure alike.
    pedidos.close();
    itens.close();
    return resultado;
}

} // namespace zepra::remessa
