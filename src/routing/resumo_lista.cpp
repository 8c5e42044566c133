/*
 * Adds up an order list and turns the result into one line of text. ResumeLista reads the grid's
 * dataset into a ResumoLista, and TextoResumo formats that structure without going back to the
 * grid.
 */
#include "resumo_lista.h"

#include "common/grid/display_format.h"

#include <cmath>

namespace zepra::routing {
namespace {

// A missing column (index -1), a null, unreadable text and a non-finite number count as 0, so one
// bad field cannot spoil the total.
double numero(const db::Dataset& d, size_t linha, int coluna) {
    if (coluna < 0) return 0;
    bool ok = false;
    const double v = d.value(linha, coluna).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString plural(size_t n, const char* um, const char* varios) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? um : varios));
}

} // namespace

ResumoLista ResumeLista(const grid::Grid& grade) {
    ResumoLista r;
    const db::Dataset& d = grade.dataset();
    r.aberta = d.isOpen();
    if (!r.aberta) return r;
    const QString& campoMarca = grade.definition().tickField();
    // A tick field that is defined but absent from the dataset counts as no ticks, and then every
    // order is totalled.
    r.comMarcacao = !campoMarca.isEmpty() && d.columnIndex(campoMarca) >= 0;
    r.linhas = d.rowCount();
    r.mostradas = grade.view().size();
    const int peso = d.columnIndex(QStringLiteral("TOTAL_PESO"));
    const int volumes = d.columnIndex(QStringLiteral("TOTAL_QTDE"));
    const int valor = d.columnIndex(QStringLiteral("VALOR_TOTAL"));
    // the value in cents, so that thousands of orders add up to the cent
    long double centavos = 0;
    // Goes over the dataset's rows and not the grid's view, so ticked orders hidden by the filter
    // are included.
    for (size_t l = 0; l < r.linhas; ++l) {
        if (r.comMarcacao && !grid::isTicked(d, l, campoMarca)) continue;
        ++r.marcadas;
        r.peso += numero(d, l, peso);
        r.volumes += numero(d, l, volumes);
        // Each value is rounded to whole cents before it is added: 19.99 becomes 1999.
        centavos += std::llround(numero(d, l, valor) * 100.0L);
    }
    r.valor = static_cast<double>(centavos / 100.0L);
    // Without ticks the loop counted every row; the count of ticked orders must then be 0.
    if (!r.comMarcacao) r.marcadas = 0;
    return r;
}

QString TextoResumo(const ResumoLista& r, const grid::FormatSettings& formato) {
    if (!r.aberta) return {};
    QString texto = plural(r.linhas, "pedido", "pedidos");
    // With 12 orders and 5 left by the filter this gives "12 pedidos (5 na tela)".
    if (r.mostradas != r.linhas) texto += QStringLiteral(" (%1 na tela)").arg(r.mostradas);
    if (r.comMarcacao) texto += QStringLiteral(" · ") + plural(r.marcadas, "marcado", "marcados");
    texto += QStringLiteral(": peso %1 kg · %2 volumes · valor R$ %3")
                 .arg(grid::formatValue(r.peso, u"##,##0.00", formato),
                      grid::formatValue(r.volumes, u"##,##0", formato),
                      grid::formatValue(r.valor, u"##,##0.00", formato));
    return texto;
}

} // namespace zepra::routing
