// U_ExportacaoPathFindClientes
#include "escrita_comum.h"
#include "exportacao_pathfind.h"

namespace zepra::remessa {

// Describes the client file and hands it to the common line writer, with coordinates keeping their
// '.' separator. No aoConcluir is set, so success stays silent. The record lambda holds formato by
// reference, which works because the writer finishes before this function returns.
ResultadoArquivo ExportaClientesPathFind(const db::Connection& conn, UserInteraction& ui,
                                         const QString& pasta, int empresa,
                                         db::Dataset& consulta,
                                         const grid::FormatSettings& formato,
                                         ConjuntoArquivos* conjunto) {
    detalhe::ArquivoDeLinhas d;
    d.base = QStringLiteral("REMESSA_CLIENTE");
    d.objeto = QStringLiteral("clientes");
    d.empresa = empresa;
    d.registro = [&formato](ArquivoTextoRemessa& a, const db::Dataset& q, size_t i) {
        detalhe::EscreveRegistroCliente(a, q, i, formato, false);
    };
    return detalhe::EscreveArquivoDeLinhas(conn, ui, pasta, consulta, formato, d, conjunto);
}

} // namespace zepra::remessa
