/*
 * Shows the manifests and orders that belong to the current row of dsrRetorno. FormShow runs both
 * queries with that row's id, adds the load columns to the manifests and then filters the orders
 * by the focused manifest. Both grids work over the two datasets held here, so the methods share
 * qryRomaneios, qryPedidos and their current rows. AcrescentaCarga depends on qryRomaneios being
 * open, and SelecionaRomaneio on both queries.
 */
#include "roteirizados_detalhes.h"

#include "consultas_integracao.h"
#include "romaneios/grade_carga.h"

#include <map>

namespace zepra::routing {
namespace {

// Value of the layout callback for which FormShow makes the two ID_INTEGRACAO_RAVEX columns
// visible.
constexpr int kLayoutRavex = 4;

grid::GridDefinition definicaoRomaneios() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    // DATA_SAIDA is the server's stamp; the hour the user typed is HORA_SAIDA
    d.addColumn("DATA_SAIDA", QStringLiteral("Data Saída"), 0, QStringLiteral("dd/mm/yyyy"));
    d.addColumn("HORA_SAIDA", QStringLiteral("Hora Saída"));
    d.addColumn("NUMERO_PLACA", QStringLiteral("Placa"));
    d.addColumn("MODELO", QStringLiteral("Modelo"));
    d.addColumn("PROPRIETARIO", QStringLiteral("Proprietário"));
    // the load against the vehicle's capacity
    romaneios::DefineColunasCarga(d);
    return d;
}

grid::GridDefinition definicaoPedidos() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DATA_EMISSAO", QStringLiteral("Emissão"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Cliente"));
    d.addColumn("VALOR", QStringLiteral("Valor"), 0, QStringLiteral("#,##0.00"));
    d.addColumn("ORDEM_CARREGAMENTO", QStringLiteral("Ordem"));
    // The link to the manifest: SelecionaRomaneio and PedidosDoRomaneio match orders by this
    // field.
    d.addHiddenColumn("SEQUENCIAL_ROMANEIO");
    return d;
}

// Null matches nothing, not even another null, so orders without a manifest are not listed when no
// manifest is selected.
bool mesmoValor(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return false;
    return db::DatasetView::compare(a, b) == 0;
}

} // namespace

// `layout` is kept as a function and called on each FormShow, so the columns follow the layout in
// force at that moment. It may be empty.
TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(const db::Connection& conn,
                                                 std::function<int()> layout)
    : qryRomaneios(sql::qryRomaneios),
      qryPedidos(sql::qryPedidosDetalhes),
      cxGridRomaneiosDBTV(qryRomaneios, definicaoRomaneios()),
      cxGridPedidosDBTV(qryPedidos, definicaoPedidos()),
      conn_(conn),
      layout_(std::move(layout)) {}

// Null when there is no dataset or no current row; callers must be ready for that.
QVariant TF_RoteirizadosDetalhes::RetornoAtual() const {
    if (!dsrRetorno || dsrRetorno->currentRow() < 0) return {};
    return dsrRetorno->value(static_cast<size_t>(dsrRetorno->currentRow()),
                             QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
}

// Can run again for another return: both queries are closed, given the new id and reopened. The
// load columns are added after the manifests are opened, because they extend the rows just read,
// and the manifest is selected last, once both datasets are filled.
void TF_RoteirizadosDetalhes::FormShow() {
    const QVariant id = RetornoAtual();
    qryPedidos.close();
    qryPedidos.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryPedidos.open(conn_);
    qryRomaneios.close();
    qryRomaneios.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryRomaneios.open(conn_);
    AcrescentaCarga();

    // the orders as the truck is loaded; the user may sort otherwise
    cxGridPedidosDBTV.sortBy(QStringLiteral("ORDEM_CARREGAMENTO"));

    // An empty callback counts as another layout, which hides the columns.
    const bool ravex = layout_ && layout_() == kLayoutRavex;
    cxGridRomaneiosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    cxGridPedidosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    SelecionaRomaneio(qryRomaneios.currentRow());
}

int TF_RoteirizadosDetalhes::EmpresaRetorno() const {
    if (!dsrRetorno || dsrRetorno->currentRow() < 0) return 0;
    return dsrRetorno->value(static_cast<size_t>(dsrRetorno->currentRow()), QStringLiteral("CODIGO_EMPRESA")).toInt();
}

// Returns 0 when no manifest is focused.
long long TF_RoteirizadosDetalhes::RomaneioFocado() const {
    const long linha = qryRomaneios.currentRow();
    if (linha < 0) return 0;
    return qryRomaneios.value(static_cast<size_t>(linha), QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong();
}

// Rebuilds qryRomaneios with the load's columns appended to its own. It starts from the columns
// the dataset has at that moment, so it expects a freshly opened query; running it twice on the
// same rows would append the load columns twice.
void TF_RoteirizadosDetalhes::AcrescentaCarga() {
    // Cleared first, so that without a return, or after a failed calculation, no load of an
    // earlier one remains.
    cargas.clear();
    avisoCarga.clear();
    const QVariant id = RetornoAtual();
    if (!id.isNull()) {
        const romaneios::ResultadoCarga r =
            romaneios::CalculaCarga({conn_, EmpresaRetorno(), nullptr, nullptr}, {id.toLongLong(), 0, std::nullopt});
        limiarAlerta = r.limiarAlerta;
        if (r.desfecho.ok())
            cargas = r.romaneios;
        else
            avisoCarga = r.desfecho.mensagem;
    }
    // Holds pointers into `cargas`, which must not change until the rows below are built. If a
    // manifest appeared twice, the later entry would win.
    std::map<long long, const romaneios::CargaRomaneio*> porRomaneio;
    for (const auto& c : cargas) porRomaneio[c.romaneio] = &c;

    // the Part's columns as they came, then the load's
    db::QueryResult linhas;
    linhas.columns = qryRomaneios.columns();
    const std::vector<db::Column> colunasCarga = romaneios::ColunasCarga();
    linhas.columns.insert(linhas.columns.end(), colunasCarga.begin(), colunasCarga.end());
    const size_t originais = qryRomaneios.columns().size();
    for (size_t r = 0; r < qryRomaneios.rowCount(); ++r) {
        std::vector<QVariant> l;
        l.reserve(linhas.columns.size());
        for (size_t c = 0; c < originais; ++c) l.push_back(qryRomaneios.value(r, static_cast<int>(c)));
        const auto it = porRomaneio.find(qryRomaneios.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong());
        if (it == porRomaneio.end()) {
            // A manifest without a calculated load gets null cells, which keeps the row as wide as
            // the column list.
            l.resize(linhas.columns.size());
        } else {
            // ValoresCarga must give its values in the order and number of ColunasCarga, since
            // cells and columns are matched by position only.
            const std::vector<QVariant> carga = romaneios::ValoresCarga(*it->second, limiarAlerta);
            l.insert(l.end(), carga.begin(), carga.end());
        }
        linhas.rows.push_back(std::move(l));
    }
    // The focused row is remembered before the rows are replaced and set again afterwards;
    // FormShow reads it to choose the manifest.
    const long atual = qryRomaneios.currentRow();
    qryRomaneios.assign(std::move(linhas));
    if (atual >= 0 && static_cast<size_t>(atual) < qryRomaneios.rowCount()) qryRomaneios.setCurrentRow(atual);
}

// Searches the rows of qryPedidos itself, so the result does not depend on the grid's filter or
// sorting. The indices are dataset rows, and `linhaRomaneio` must be an existing row of
// qryRomaneios.
std::vector<size_t> TF_RoteirizadosDetalhes::PedidosDoRomaneio(size_t linhaRomaneio) const {
    std::vector<size_t> out;
    const QVariant chave = qryRomaneios.value(linhaRomaneio, QStringLiteral("SEQUENCIAL_ROMANEIO"));
    const int coluna = qryPedidos.requireColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    for (size_t r = 0; r < qryPedidos.rowCount(); ++r)
        if (mesmoValor(qryPedidos.value(r, coluna), chave)) out.push_back(r);
    return out;
}

// A row out of range, such as -1 for an empty list, leaves the key null, and the filter then
// rejects every order.
void TF_RoteirizadosDetalhes::SelecionaRomaneio(long linhaRomaneio) {
    QVariant chave;
    if (linhaRomaneio >= 0 && static_cast<size_t>(linhaRomaneio) < qryRomaneios.rowCount()) {
        qryRomaneios.setCurrentRow(linhaRomaneio);
        chave = qryRomaneios.value(static_cast<size_t>(linhaRomaneio),
                                   QStringLiteral("SEQUENCIAL_ROMANEIO"));
    }
    // The key is captured by value because the filter is used after this method has returned.
    cxGridPedidosDBTV.setBaseFilter([chave](const db::Dataset& d, size_t row) {
        return mesmoValor(d.value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")), chave);
    });
}

} // namespace zepra::routing
