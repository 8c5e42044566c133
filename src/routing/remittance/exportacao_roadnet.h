#pragma once
// Roadnet remittance files: the client file in the Pathfind client record (coordinates with a
// decimal comma), the orders (Pedido) and their items (Produto) as semicolon-separated lines,
// and the short product file of the initial load. Same conventions as the Pathfind writers:
// Windows-1252, CR LF, dated names, progress on `ui`, the writer's message on a failure with
// the lines written kept under final name + ".parcial", and `completo` false then; complete
// files renamed at once, or with the publication of `conjunto` when one is given.
#include "publicacao_arquivos.h"
#include "resultado_arquivo.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/forms/configuracao_modulo.h"
#include "common/grid/format_settings.h"
#include "common/interaction.h"

#include <QString>

namespace zepra::remessa {

/// Client file from `consulta` (qryRemessaCliente or Q_CargaIinicialCliente, company bound);
/// shows "Arquivo gerado com sucesso!" and leaves the progress panel visible.
ResultadoArquivo ExportaClientesRoadnet(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa,
    db::Dataset& consulta, const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

/// Pedido and Produto files from `pedidos` (qryRemessaPedido) and `itens`
/// (qryRemessaItensPedido per order, or qryRemessaItensPedidos for all orders at once: same
/// files). Item lines are numbered from 1 across all orders. Hides the panel and shows
/// "Arquivos gerados com sucesso!". `caminho` is the Pedido file, `caminhoItens` Produto.
ResultadoArquivo ExportaPedidosRoadnet(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa,
    db::Dataset& pedidos, db::Dataset& itens,
    const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

/// Product file (REMESSA_PRODUTO, "code;description;") from `consulta`; mode 0 binds the
/// company, 1 does not. Hides the panel and shows "Arquivo gerado com sucesso!".
ResultadoArquivo ExportaProdutosRoadnet(
    const db::Connection& conn, UserInteraction& ui, const QString& pasta, int empresa, int modo,
    db::Dataset& consulta, const grid::FormatSettings& formato = forms::FormatoModulo(),
    ConjuntoArquivos* conjunto = nullptr);

} // namespace zepra::remessa
