#include "roteirizados_detalhes.h"

#include "consultas_integracao.h"

namespace zepra::routing {
namespace {

constexpr int kLayoutRavex = 4;

grid::GridDefinition definicaoRomaneios() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DATA_SAIDA", QStringLiteral("Data Saída"));
    d.addColumn("HORA_SAIDA", QStringLiteral("Hora Saída"));
    d.addColumn("NUMERO_PLACA", QStringLiteral("Placa"));
    d.addColumn("MODELO", QStringLiteral("Modelo"));
    d.addColumn("PROPRIETARIO", QStringLiteral("Proprietário"));
    return d;
}

grid::GridDefinition definicaoPedidos() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DATA_EMISSAO", QStringLiteral("Emissão"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Cliente"));
    d.addColumn("VALOR", QStringLiteral("Valor"));
    d.addColumn("ORDEM_CARREGAMENTO", QStringLiteral("Ordem"));
    d.addHiddenColumn("SEQUENCIAL_ROMANEIO");
    return d;
}

bool mesmoValor(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return false;
    return db::DatasetView::compare(a, b) == 0;
}

} // namespace

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(const db::Connection& conn,
                                                 std::function<int()> layout)
    : qryRomaneios(sql::qryRomaneios),
      qryPedidos(sql::qryPedidosDetalhes),
      cxGridRomaneiosDBTV(qryRomaneios, definicaoRomaneios()),
      cxGridPedidosDBTV(qryPedidos, definicaoPedidos()),
      conn_(conn),
      layout_(std::move(layout)) {}

QVariant TF_RoteirizadosDetalhes::RetornoAtual() const {
    if (!dsrRetorno || dsrRetorno->currentRow() < 0) return {};
    return dsrRetorno->value(static_cast<size_t>(dsrRetorno->currentRow()),
                             QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
}

void TF_RoteirizadosDetalhes::FormShow() {
    const QVariant id = RetornoAtual();
    qryPedidos.close();
    qryPedidos.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryPedidos.open(conn_);
    qryRomaneios.close();
    qryRomaneios.params().set("ID_RETORNO_ROTEIRIZADOR", id);
    qryRomaneios.open(conn_);

    const bool ravex = layout_ && layout_() == kLayoutRavex;
    cxGridRomaneiosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    cxGridPedidosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    SelecionaRomaneio(qryRomaneios.currentRow());
}

std::vector<size_t> TF_RoteirizadosDetalhes::PedidosDoRomaneio(size_t linhaRomaneio) const {
    std::vector<size_t> out;
    const QVariant chave = qryRomaneios.value(linhaRomaneio, QStringLiteral("SEQUENCIAL_ROMANEIO"));
    const int coluna = qryPedidos.requireColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"));
    for (size_t r = 0; r < qryPedidos.rowCount(); ++r)
        if (mesmoValor(qryPedidos.value(r, coluna), chave)) out.push_back(r);
    return out;
}

void TF_RoteirizadosDetalhes::SelecionaRomaneio(long linhaRomaneio) {
    QVariant chave;
    if (linhaRomaneio >= 0 && static_cast<size_t>(linhaRomaneio) < qryRomaneios.rowCount()) {
        qryRomaneios.setCurrentRow(linhaRomaneio);
        chave = qryRomaneios.value(static_cast<size_t>(linhaRomaneio),
                                   QStringLiteral("SEQUENCIAL_ROMANEIO"));
    }
    cxGridPedidosDBTV.setBaseFilter([chave](const db::Dataset& d, size_t row) {
        return mesmoValor(d.value(row, QStringLiteral("SEQUENCIAL_ROMANEIO")), chave);
    });
}

} // namespace zepra::routing
