// U_ExportacaoRoadnetClientes
#include "escrita_comum.h"
#include "exportacao_roadnet.h"

namespace zepra::remessa {

// Describes the client file in an ArquivoDeLinhas and hands the writing, query and folder to
// EscreveArquivoDeLinhas; nothing is opened here. The record callback captures formato by
// reference, so it must not be kept beyond this call. The closing callback only shows the message,
// without the OcultaProgresso call that the product export makes.
ResultadoArquivo ExportaClientesRoadnet(const db::Connection& conn, UserInteraction& ui,
                                        const QString& pasta, int empresa,
                                        db::Dataset& consulta,
                                        const grid::FormatSettings& formato,
                                        ConjuntoArquivos* conjunto) {
    detalhe::ArquivoDeLinhas d;
    d.base = QStringLiteral("REMESSA_CLIENTE");
    d.objeto = QStringLiteral("clientes");
    d.empresa = empresa;
    d.registro = [&formato](ArquivoTextoRemessa& a, const db::Dataset& q, size_t i) {
        detalhe::EscreveRegistroCliente(a, q, i, formato, true);
    };
    d.aoConcluir = [](UserInteraction& u) {
        u.message(MessageKind::Information, QStringLiteral("Arquivo gerado com sucesso!"));
    };
    return detalhe::EscreveArquivoDeLinhas(conn, ui, pasta, consulta, formato, d, conjunto);
}

} // namespace zepra::remessa
