// U_ExportacaoPathFindProdutos
#include "escrita_comum.h"
#include "exportacao_pathfind.h"

namespace zepra::remessa {

// Describes the product file and hands it to the common line writer. The mode decides two things:
// whether a company is bound and whether success is announced. The caller must pass the query that
// suits the mode, as nothing here checks it.
ResultadoArquivo ExportaProdutosPathFind(const db::Connection& conn, UserInteraction& ui,
                                         const QString& pasta, int empresa, ModoProdutos modo,
                                         db::Dataset& consulta,
                                         const grid::FormatSettings& formato,
                                         ConjuntoArquivos* conjunto) {
    detalhe::ArquivoDeLinhas d;
    d.base = QStringLiteral("REMESSA_PRODUTO");
    d.objeto = QStringLiteral("produtos");
    // In CargaInicial the company stays unset, so AbreConsulta binds nothing and the empresa
    // argument is ignored.
    if (modo == ModoProdutos::Geracao) d.empresa = empresa;
    d.registro = [&formato](ArquivoTextoRemessa& a, const db::Dataset& q, size_t i) {
        auto campo = [&](const char* nome) {
            return detalhe::Campo(q, i, QString::fromLatin1(nome), formato);
        };
        // The widths add up to 153 characters; the two blank 15-character fields take columns 123
        // to 152 and leave SITUACAO in the last one.
        a.escreve(FormataCampo(campo("CODIGO_PRODUTO"), TipoCampo::A, 15));
        a.escreve(FormataCampo(campo("SEQUENCIAL_LINHA"), TipoCampo::A, 10));
        a.escreve(FormataCampo(campo("DESCRICAO"), TipoCampo::A, 60));
        a.escreve(FormataCampo(Espacos(2), TipoCampo::A, 2));
        a.escreve(FormataCampo(campo("QUANTIDADE_CAIXA"), TipoCampo::N, 5));
        a.escreve(FormataCampo(campo("PESO_BRUTO"), TipoCampo::N, 15));
        a.escreve(FormataCampo(campo("PESO_LIQUIDO"), TipoCampo::N, 15));
        a.escreve(FormataCampo(Espacos(15), TipoCampo::N, 15));
        a.escreve(FormataCampo(Espacos(15), TipoCampo::N, 15));
        a.escreve(FormataCampo(campo("SITUACAO"), TipoCampo::A, 1));
    };
    // Captures modo by value and runs only when the file was concluded without an exception.
    d.aoConcluir = [modo](UserInteraction& u) {
        detalhe::OcultaProgresso(u);
        if (modo == ModoProdutos::CargaInicial)
            u.message(MessageKind::Information, QStringLiteral("Arquivo gerado com sucesso!"));
    };
    return detalhe::EscreveArquivoDeLinhas(conn, ui, pasta, consulta, formato, d, conjunto);
}

} // namespace zepra::remessa
