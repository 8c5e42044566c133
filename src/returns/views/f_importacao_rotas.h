#pragma once
// The route import windows on screen ("Importação Pathfind Inconsistências", "Importação
// Roadnet Inconsistências"): the inconsistency grid (Pedido, Placa, Mensagem) and, below it,
// the Excel export button. One view for every import window core.
#include "common/forms/views/global_form5.h"
#include "returns/importacao_rotas.h"

class QFrame;
class QPushButton;

namespace zepra::views {
class GridWidget;
}

namespace zepra::retornos::views {

class TF_ImportacaoRotas : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    /// A window over the core's list; the core must outlive it.
    explicit TF_ImportacaoRotas(retornos::TImportacaoRotas& nucleo, QWidget* parent = nullptr);
    ~TF_ImportacaoRotas() override;

    zepra::views::GridWidget* cxGridInconsistencias;
    QFrame* pnlBotoes;
    QPushButton* btnExportarExcel;  ///< hint "Exportar"

    retornos::TImportacaoRotas& Nucleo() noexcept { return nucleo_; }

private:
    retornos::TImportacaoRotas& nucleo_;
};

/// Shows the window of an import modally (through the module's modal runner).
void MostraImportacaoRotas(retornos::TImportacaoRotas& nucleo, QWidget* parent = nullptr);

/// Makes every import window of the module show on screen, over `parent` (the routing window).
void RegistraJanelasImportacao(QWidget* parent);

} // namespace zepra::retornos::views
