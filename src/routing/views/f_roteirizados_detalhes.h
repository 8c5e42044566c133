#pragma once
// "Pedidos Detalhes": the manifests that hold the orders of the routing window's current
// return, and under them the orders of the focused manifest.
#include "common/forms/views/global_form5.h"
#include "common/qtui/qt_interaction.h"
#include "routing/roteirizados_detalhes.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace zepra::views {
class GridWidget;
}
namespace zepra::romaneios::views {
class MapaRomaneioWidget;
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
    /// The load of the manifests: how many are above the capacity or the alert threshold, or
    /// why the loads could not be computed.
    QLabel* lblCarga;
    QTabWidget* pgDetalhes;  ///< "Pedidos" (the grids) and "Mapa" (the focused manifest's route)
    QWidget* tabPedidos;
    QWidget* tabMapa;
    QSplitter* cxGrid;
    zepra::views::GridWidget* cxGridRomaneios;  ///< manifests (master), coloured by their load
    zepra::views::GridWidget* cxGridPedidos;    ///< orders of the focused manifest (detail)
    QPushButton* btnHistoricoPedido;             ///< "Histórico" of the focused order
    romaneios::views::MapaRomaneioWidget* mapa;
    QPushButton* btnExportarPng;
    QPushButton* btnExportarSvg;
    QToolButton* btnImprimirRomaneio;            ///< "Imprimir Romaneio": the load sheet (PDF)

    /// The channel of this window's messages and file dialogs.
    qtui::QtInteraction& Interacao() noexcept { return interacao_; }

    /// Shows what the core's lists hold now (they were reopened before), modally.
    void Mostra();
    /// Makes the widgets follow the core's lists again: the return, both grids, the first
    /// manifest focused.
    void Atualiza();

    /// "Imprimir Romaneio": asks where, writes the focused manifest's load sheet, says where it went.
    void btnImprimirRomaneioClick();
    /// "Histórico" of the focused order.
    void btnHistoricoPedidoClick();
    /// Exports the focused manifest's picture.
    void ExportaMapa(bool svg);

private:
    routing::TF_RoteirizadosDetalhes& nucleo_;
    qtui::QtInteraction interacao_;
    long long romaneioDoMapa_ = -1;

    void RomaneioFocado(long linha);
    /// Draws the focused manifest on the "Mapa" page when the page is shown.
    void AtualizaMapa();
    void AtualizaCarga();
    /// The file the user names for saving, after the replace question; empty when cancelled.
    QString EscolheArquivo(const QString& titulo, const QString& filtro, const QString& extensao);
};

} // namespace zepra::routing::views
