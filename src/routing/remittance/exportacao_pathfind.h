#pragma once
// Pathfind remittance files: clients (REMESSA_CLIENTE), products (REMESSA_PRODUTO), orders
// with their items (REMESSA_PEDIDO) and vehicles (REMESSA_VEICULO), fixed-width records in
// Windows-1252 with CR LF line ends, under dated names that never overwrite an earlier file.
//
// Every writer closes, binds and opens the query it is given, creates the export folder with
// its parents, writes one record per row with progress on `ui`, and closes the query again.
// A failure shows "Não foi possível gerar o arquivo de remessa para <clientes|produtos|
// pedidos|veículos>! \rOcorreu o seguinte erro: <text>", keeps the lines written and returns
// normally with `completo` false and the lines in `parcial`. Hiding the progress panel is
// setProgress(0, 0).
//
// Files are written under final name + ".parcial" and renamed when complete; with a
// `conjunto` they are renamed only when the set is published (a generation records the
// orders first), so the success messages then come before the files have their names.
#include "publicacao_arquivos.h"
#include "resultado_arquivo.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/forms/configuracao_modulo.h"
#include "common/grid/format_settings.h"
#include "common/interaction.h"

#include <QString>

namespace zepra::remessa {

/// Mode of ExportaProdutosPathFind.
enum class ModoProdutos {
    Geracao = 0,      ///< qryRemessaProduto: binds the company, no message at the end
    CargaInicial = 1, ///< qryCargaInicialProduto: no company, "Arquivo gerado com sucesso!"
};

/// Client file from `consulta` (qryRemessaCliente or Q_CargaIinicialCliente, company bound).
/// Shows nothing on success and leaves the progress panel as it is.
ResultadoArquivo ExportaClientesPathFind(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa,
    db::Dataset& consulta, const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

/// Product file from `consulta` (qryRemessaProduto in Geracao, qryCargaInicialProduto in
/// CargaInicial). Hides the progress panel at the end.
ResultadoArquivo ExportaProdutosPathFind(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa,
    ModoProdutos modo, db::Dataset& consulta,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

/// Order file: one line per row of `pedidos` (qryRemessaPedido), a 118-character header and a
/// 68-character group per item row of `itens` for that order. `itens` is either
/// qryRemessaItensPedido (run per order) or qryRemessaItensPedidos (all orders at once); the
/// file is the same. Hides the panel and shows "Arquivos gerados com sucesso!".
ResultadoArquivo ExportaPedidosPathFind(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa,
    db::Dataset& pedidos, db::Dataset& itens,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

/// Vehicle file from `consulta` (qryRemessaVeiculo, no company). Hides the panel and shows
/// "Arquivo gerado com sucesso!".
ResultadoArquivo ExportaVeiculosPathFind(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, db::Dataset& consulta,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

} // namespace zepra::remessa
