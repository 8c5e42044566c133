#pragma once
// "Pedidos Detalhes" without its widgets: the manifests that now hold the orders of one route
// return (master) and those orders (detail, linked by SEQUENCIAL_ROMANEIO).
#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/grid.h"
#include "romaneios/carga_romaneio.h"
#include "romaneios/configuracao_romaneios.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace zepra::routing {

class TF_RoteirizadosDetalhes {
public:
    /// `layout` gives the owner's current LAYOUT_EXPORTACAO_DADOS when the window is shown.
    TF_RoteirizadosDetalhes(const db::Connection& conn, std::function<int()> layout);
    TF_RoteirizadosDetalhes(const TF_RoteirizadosDetalhes&) = delete;
    TF_RoteirizadosDetalhes& operator=(const TF_RoteirizadosDetalhes&) = delete;

    QString Caption = QStringLiteral("Pedidos Detalhes");

    /// The owner's return list; the window follows its current row.
    const db::Dataset* dsrRetorno = nullptr;

    db::Dataset qryRomaneios;  ///< master: manifests
    db::Dataset qryPedidos;    ///< detail: the return's orders
    grid::Grid cxGridRomaneiosDBTV;
    grid::Grid cxGridPedidosDBTV;

    /// ID_RETORNO_ROTEIRIZADOR of the followed return (shown after "Retorno: "); null when none.
    QVariant RetornoAtual() const;

    /// Reopens the orders, then the manifests, of the followed return; "ID Ravex" columns
    /// visible only under layout 4. The manifests get their load against the vehicle's
    /// capacity (the columns after the Part's), coloured amber above the installation's alert
    /// threshold and red above the capacity.
    void FormShow();

    /// The loads of the followed return's manifests, as FormShow computed them.
    std::vector<romaneios::CargaRomaneio> cargas;
    double limiarAlerta = romaneios::AlertaCapacidadePadrao;
    /// Why the loads are missing (a malformed setting, a database error); empty when computed.
    QString avisoCarga;

    const db::Connection& Conexao() const noexcept { return conn_; }

    /// Company of the followed return (0 when none).
    int EmpresaRetorno() const;
    /// SEQUENCIAL_ROMANEIO of the focused manifest (0 when none).
    long long RomaneioFocado() const;

    /// Rows of qryPedidos under a manifest row of qryRomaneios, in order-number order.
    std::vector<size_t> PedidosDoRomaneio(size_t linhaRomaneio) const;
    /// Narrows the detail grid to the orders of a manifest row (-1: no manifest, no orders).
    void SelecionaRomaneio(long linhaRomaneio);

private:
    const db::Connection& conn_;
    std::function<int()> layout_;

    /// Adds the load columns to qryRomaneios' rows (nulls when the loads are missing).
    void AcrescentaCarga();
};

} // namespace zepra::routing
