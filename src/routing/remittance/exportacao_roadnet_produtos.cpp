// U_ExportacaoRoadnetProdutos
#include "escrita_comum.h"
#include "exportacao_roadnet.h"

namespace zepra::remessa {

// Describes the product file in an ArquivoDeLinhas and passes it to EscreveArquivoDeLinhas, which
// calls back for each record and at the end. The record callback borrows formato, so it is valid
// only during this call.
ResultadoArquivo ExportaProdutosRoadnet(const db::Connection& conn, UserInteraction& ui,
                                        const QString& pasta, int empresa, int modo,
                                        db::Dataset& consulta,
                                        const grid::FormatSettings& formato,
                                        ConjuntoArquivos* conjunto) {
    detalhe::ArquivoDeLinhas d;
    d.base = QStringLiteral("REMESSA_PRODUTO");
    d.objeto = QStringLiteral("produtos");
    // Any other mode leaves the member at its default, and empresa is then ignored.
    if (modo == 0) d.empresa = empresa;
    // The last field also ends with a semicolon: code 15 with description ARROZ gives "15;ARROZ;".
    d.registro = [&formato](ArquivoTextoRemessa& a, const db::Dataset& q, size_t i) {
        a.escreve(detalhe::Campo(q, i, QStringLiteral("CODIGO_PRODUTO"), formato));
        a.escreve(QStringLiteral(";"));
        a.escreve(detalhe::Campo(q, i, QStringLiteral("DESCRICAO"), formato));
        a.escreve(QStringLiteral(";"));
    };
    d.aoConcluir = [](UserInteraction& u) {
        // The panel goes away before the message is shown.
        detalhe::OcultaProgresso(u);
        u.message(MessageKind::Information, QStringLiteral("Arquivo gerado com sucesso!"));
    };
    return detalhe::EscreveArquivoDeLinhas(conn, ui, pasta, consulta, formato, d, conjunto);
}

} // namespace zepra::remessa
