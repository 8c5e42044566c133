/*
 * Prints one page of the routing lists, and supplies the grid printer that other commands can
 * reuse. The handler maps the page name to a list, runs the search and passes the resulting grid
 * to imprimeGrid. The printer takes the output columns and the row order from the grid, then
 * writes either CSV in one pass or an aligned table in two, the first to measure and the second to
 * write. Text passes through terminal escaping in both forms; they differ in how line breaks
 * inside a value are treated.
 */
#include "localizar.h"

#include "common/texto_terminal.h"
#include "common/operacao.h"
#include "routing/operacoes_roteirizacao.h"

#include <iostream>
#include <string>
#include <vector>

namespace zepra::cli {
namespace {

// An alignment set on the column wins over the data type, and the dataset is consulted just for
// Default. A field the dataset doesn't have gives a negative index and falls back to left, which
// also keeps the index below in range.
bool alinhaDireita(const grid::Grid& grade, const grid::ColumnSpec& coluna) {
    if (coluna.kind == grid::ColumnKind::CheckBox) return false;
    if (coluna.alignment == grid::Alignment::Right) return true;
    if (coluna.alignment != grid::Alignment::Default) return false;
    const int c = grade.dataset().columnIndex(coluna.field);
    if (c < 0) return false;
    const auto kind = grade.dataset().columns()[static_cast<size_t>(c)].kind;
    return kind == db::ValueKind::Integer || kind == db::ValueKind::Number;
}

// Quotes a field when it holds the separator, a quote or a line break: a;"b" becomes "a;""b""",
// while plain text is returned unchanged.
QString campoCsv(const QString& texto) {
    if (!texto.contains(u';') && !texto.contains(u'"') && !texto.contains(u'\n') &&
        !texto.contains(u'\r'))
        return texto;
    QString t = texto;
    // Inner quotes are doubled before the outer pair is added; in the other order the enclosing
    // quotes would be doubled too.
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// The CRLF pair is replaced first so that it becomes one space; handled as single characters it
// would become two. Table rows depend on this to stay on one line.
QString umaLinha(QString texto) {
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return EscapaTextoTerminal(texto);
}

// A quoted CSV field keeps its line feeds; every other control character is escaped.
QString csvNaTela(const QString& campo) {
    // Splitting takes the line feeds out of the escaping's reach and the join puts back the same
    // number of them.
    QStringList partes = campo.split(u'\n');
    for (QString& p : partes) p = EscapaTextoTerminal(p);
    return partes.join(u'\n');
}

} // namespace

size_t imprimeGrid(const grid::Grid& grade, std::ostream& out, bool csv, size_t maximoLinhas) {
    const auto colunas = grade.definition().outputColumns();
    const auto& todas = grade.view().rows();
    std::vector<size_t> parte;
    // The row list is copied just when the limit really cuts it, which also keeps the end iterator
    // in range. The default SIZE_MAX never does.
    if (maximoLinhas < todas.size()) parte.assign(todas.begin(), todas.begin() + static_cast<std::ptrdiff_t>(maximoLinhas));
    const auto& linhas = maximoLinhas < todas.size() ? parte : todas;
    // The texts are made again for each pass instead of kept: a list of 100,000 rows would
    // otherwise hold a string per cell.
    auto linha = [&](size_t r) {
        // r is a row number taken from the view, not a position in the printed list, so the view's
        // order and filtering carry over to the output.
        std::vector<QString> t;
        t.reserve(colunas.size());
        for (const auto* c : colunas) t.push_back(grade.displayText(r, *c));
        return t;
    };
    std::vector<QString> cabecalho;
    for (const auto* c : colunas) cabecalho.push_back(c->caption);

    if (csv) {
        auto escreve = [&](const std::vector<QString>& campos) {
            QString texto;
            for (size_t i = 0; i < campos.size(); ++i) {
                if (i) texto += u';';
                // Quoting has to see the raw text: after escaping, a carriage return might no
                // longer be recognised as a reason to quote.
                texto += csvNaTela(campoCsv(campos[i]));
            }
            out << texto.toStdString() << '\n';
        };
        // The header is written even when there are no rows, so an empty list still yields its
        // captions.
        escreve(cabecalho);
        for (size_t r : linhas) escreve(linha(r));
        return linhas.size();
    }

    // Widths are measured on the text as umaLinha returns it, since escaping can change the
    // length. A caption "Id" over the values 37 and 1200 gives a width of 4.
    std::vector<qsizetype> largura(colunas.size(), 0);
    auto mede = [&](const std::vector<QString>& campos) {
        for (size_t i = 0; i < campos.size(); ++i)
            largura[i] = std::max(largura[i], umaLinha(campos[i]).size());
    };
    mede(cabecalho);
    for (size_t r : linhas) mede(linha(r));
    std::vector<bool> direita;
    for (const auto* c : colunas) direita.push_back(alinhaDireita(grade, *c));
    auto escreve = [&](const std::vector<QString>& campos, bool titulo) {
        QString texto;
        for (size_t i = 0; i < colunas.size(); ++i) {
            if (i) texto += QStringLiteral("  ");
            // Must be the same conversion that was measured, or the columns would drift apart.
            const QString v = umaLinha(campos[i]);
            // The last column gets no padding on its right. Captions are left-aligned even above
            // right-aligned values: with width 4, "Id" is padded to the right and 37 to the left.
            // Blanks left at the end by empty last cells are cut before writing.
            const bool ultima = i + 1 == colunas.size();
            if (direita[i] && !titulo)
                texto += v.rightJustified(largura[i]);
            else
                texto += ultima ? v : v.leftJustified(largura[i]);
        }
        while (texto.endsWith(u' ')) texto.chop(1);
        out << texto.toStdString() << '\n';
    };
    escreve(cabecalho, true);
    for (size_t r : linhas) escreve(linha(r), false);
    return linhas.size();
}

int localizar(Context& ctx) {
    const auto pagina = takeOption(ctx.args, "pagina");
    const bool csv = takeFlag(ctx.args, "csv");
    requireNoMoreArgs(ctx, "localizar");
    if (!pagina)
        throw UsageError("localizar precisa de --pagina pendentes|enviados|inconsistentes|roteirizados|clientes");

    using routing::ListaRoteirizacao;
    // Left without an initial value because each branch below either assigns it or throws.
    ListaRoteirizacao lista;
    if (*pagina == QLatin1String("clientes"))
        lista = ListaRoteirizacao::ClientesCarga;
    else if (*pagina == QLatin1String("pendentes"))
        lista = ListaRoteirizacao::Pendentes;
    else if (*pagina == QLatin1String("enviados"))
        lista = ListaRoteirizacao::Enviados;
    else if (*pagina == QLatin1String("inconsistentes"))
        lista = ListaRoteirizacao::Inconsistentes;
    else if (*pagina == QLatin1String("roteirizados"))
        lista = ListaRoteirizacao::Roteirizados;
    else
        throw UsageError("página desconhecida: " + terminalText(*pagina));

    const operacao::Contexto contexto{ctx.conn, requireEmpresa(ctx), &ctx.ui, nullptr};
    const routing::ListaLocalizada localizada = routing::LocalizaLista(contexto, lista, {ctx.de, ctx.ate});
    // a refusal was told on the way
    if (!localizada.desfecho.ok()) return kSaidaFalha;
    // No row limit is passed and the returned count is ignored, so an empty page prints its header
    // and counts as success.
    imprimeGrid(localizada.Grade(), std::cout, csv);
    std::cout.flush();
    return kSaidaSucesso;
}

// The page names are spelled out here, in the usage error and in the comparisons of localizar; a
// new page has to be added to all of them.
Command comandoLocalizar() {
    return {
        "localizar",
        "lista uma página da janela (pendentes, enviados, inconsistentes, roteirizados, clientes)",
        "--pagina pendentes|enviados|inconsistentes|roteirizados|clientes [--csv]",
        {{"--pagina P", "a página da janela cuja lista é mostrada (obrigatória)"},
         {"--csv", "separa as colunas com ';' (campos com ';', aspas ou quebras entre aspas); "
                   "sem ela, uma tabela alinhada"}},
        "Mostra as colunas visíveis da grade da página, com os valores como a janela os mostra.\n"
        "Período (--de/--ate): por padrão os últimos 30 dias até a data do servidor; para\n"
        "--pagina clientes, os últimos 360 dias.\n"
        "Data filtrada: em pendentes, inconsistentes e enviados, a que o parâmetro\n"
        "ROTEIRIZAR_PEDIDOS_FILTRO da empresa escolhe: F a data de faturamento, E a de emissão,\n"
        "T a de entrega do pedido (qualquer layout); em roteirizados, a data da importação do\n"
        "retorno; em clientes, a de faturamento quando o filtro é F e a de emissão nos outros\n"
        "casos.",
        exitCodes("a lista foi mostrada",
                  "busca recusada (empresa, período) ou falha do banco; o motivo vai para stderr"),
        localizar};
}

} // namespace zepra::cli
