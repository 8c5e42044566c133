#pragma once
// The accounting-inconsistency window: the inconsistencies of the failed accounting run in a
// grid with a row count, and their printed list.
#include "common/forms/inconsistencia_contabil.h"
#include "global_form5.h"
#include "relatorio_inconsistencias.h"

#include <functional>
#include <memory>

class QPrinter;
class QToolButton;

namespace zepra::views {
class GridWidget;
}

namespace zepra::forms {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5, public JanelaInconsistencias {
    Q_OBJECT
    // first: the report below keeps a reference to its dataset
    ProcessarContabilizacaoInconsistencia nucleo_;

public:
    /// Creates the window on the connection; its creation fills the company and the period.
    explicit TF_ProcessarContabilizacaoInconsistencia(const db::Connection& conexao,
                                                      QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QToolButton* B_Imprime;
    views::GridWidget* cxGrid_Inconsistencia;
    RelatorioInconsistencias Relatorio;

    /// Where B_Imprime prints; by default the workstation's default printer. Replaced by a
    /// PDF file printer in tests and unattended runs.
    std::function<std::unique_ptr<QPrinter>()> CriaImpressora;

    ProcessarContabilizacaoInconsistencia& Nucleo() override { return nucleo_; }
    const QString& sEmpresaContabil() const noexcept { return nucleo_.sEmpresaContabil; }
    const QString& sPeriodoContabil() const noexcept { return nucleo_.sPeriodoContabil; }

    /// Shows the grid on the current rows of Q_Inconsistencia, then the window modally.
    void MostraModal() override;
    /// Makes the grid and its footer follow Q_Inconsistencia again.
    void AtualizaGrade();
    /// Text of the row-count footer under Empresa ("Total:" and the count).
    QString TextoRodape() const;

    /// Prints the report; returns the number of pages.
    int B_ImprimeClick();
    void RelatorioBeforePrint();

};

} // namespace zepra::forms
