// U_ExportacaoPathFindVeiculos
#include "escrita_comum.h"
#include "exportacao_pathfind.h"

namespace zepra::remessa {

// Describes the vehicle file and hands it to the common line writer, which calls the record lambda
// once per row and the closing lambda after the file is concluded.
ResultadoArquivo ExportaVeiculosPathFind(const db::Connection& conn, UserInteraction& ui,
                                         const QString& pasta, db::Dataset& consulta,
                                         const grid::FormatSettings& formato,
                                         ConjuntoArquivos* conjunto) {
    detalhe::ArquivoDeLinhas d;
    d.base = QStringLiteral("REMESSA_VEICULO");
    d.objeto = QStringLiteral("veículos");
    // d.empresa is left unset, so the query is opened without binding CODIGO_EMPRESA.
    d.registro = [&formato](ArquivoTextoRemessa& a, const db::Dataset& q, size_t i) {
        auto campo = [&](const char* nome) {
            return detalhe::Campo(q, i, QString::fromLatin1(nome), formato);
        };
        a.escreve(FormataCampo(campo("NUMERO_PLACA"), TipoCampo::A, 20));
        a.escreve(FormataCampo(campo("CODIGO"), TipoCampo::N, 15));
        a.escreve(FormataCampo(campo("SITUACAO"), TipoCampo::N, 3));
        a.escreve(FormataCampo(campo("CAPACIDADE_CARGA"), TipoCampo::N, 9));
        // The three blank fields, 4 + 3 + 7, hold columns 48 to 61 so that CAPACIDADE_M3 ends the
        // 71-character record in columns 62 to 71.
        a.escreve(FormataCampo(Espacos(4), TipoCampo::N, 4));
        a.escreve(FormataCampo(Espacos(3), TipoCampo::N, 3));
        a.escreve(FormataCampo(Espacos(7), TipoCampo::N, 7));
        a.escreve(FormataCampo(campo("CAPACIDADE_M3"), TipoCampo::N, 10));
    };
    // Skipped on failure, so the success message cannot follow the error one.
    d.aoConcluir = [](UserInteraction& u) {
        detalhe::OcultaProgresso(u);
        u.message(MessageKind::Information, QStringLiteral("Arquivo gerado com sucesso!"));
    };
    return detalhe::EscreveArquivoDeLinhas(conn, ui, pasta, consulta, formato, d, conjunto);
}

} // namespace zepra::remessa
