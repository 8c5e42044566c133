#pragma once
// "Pedidos Detalhes": the manifests that hold the orders of the routing window's current
// return, and under them the orders of the focused manifest.
#include "common/forms/views/global_form5.h"
#include "routing/roteirizados_detalhes.h"

class QFrame;
class QLabel;
class QLineEdit;
class QSplitter;

namespace zepra::views {
class GridWidget;
}

namespace zepra::routing::views {

class TF_RoteirizadosDetalhes : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    /// A window over the core's lists; the core must outlive it.
    explicit TF_RoteirizadosDetalhes(routing::TF_RoteirizadosDetalhes& nucleo,
                                     QWidget* parent = nullptr);
    ~TF_RoteirizadosDetalhes() override;

    routing::TF_RoteirizadosDetalhes& Nucleo() noexcept { return nucleo_; }

    QFrame* pnlTop;
    QLabel* lblRetorno;
    QLineEdit* edtRetorno;  ///< ID_RETORNO_ROTEIRIZADOR of the followed return
    QSplitter* cxGrid;
    zepra::views::GridWidget* cxGridRomaneios;  ///< manifests (master)
    zepra::views::GridWidget* cxGridPedidos;    ///< orders of the focused manifest (detail)

    /// Shows what the core's lists hold now (they were reopened before), modally.
    void Mostra();
    /// Makes the widgets follow the core's lists again: the return, both grids, the first
    /// manifest focused.
    void Atualiza();

private:
    routing::TF_RoteirizadosDetalhes& nucleo_;

    void RomaneioFocado(long linha);
};

} // namespace zepra::routing::views
