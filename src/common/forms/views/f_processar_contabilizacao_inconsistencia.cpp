/*
 * Shows the inconsistency rows of nucleo_ in a grid and prints them through Relatorio, both
 * working on the same core object. MostraModal reloads the grid before handing the window to the
 * modal runner. Printing takes the printer from CriaImpressora and the issue date over the core's
 * connection, and the report calls back for the company and period.
 */
#include "f_processar_contabilizacao_inconsistencia.h"

#include "common/forms/excecao.h"
#include "common/u_zepra.h"
#include "common/views/grid_widget.h"
#include "execucao_modal.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace zepra::forms {

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    const db::Connection& conexao, QWidget* parent)
    : TF_Single_Form5(parent), nucleo_(conexao), Relatorio(nucleo_.Q_Inconsistencia) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(885, 560);

    B_Imprime = AdicionaBotao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { Protegido(this, [this] { B_ImprimeClick(); }); });

    cxGrid_Inconsistencia = new views::GridWidget(nucleo_.Grade, AreaCliente());
    cxGrid_Inconsistencia->setObjectName(QStringLiteral("cxGrid_Inconsistencia"));
    cxGrid_Inconsistencia->setFilterRowVisible(false);

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrid_Inconsistencia, 1);

    Relatorio.BeforePrint = [this] { RelatorioBeforePrint(); };
    // Throws when no default printer exists, so a click on B_Imprime ends before the report is
    // touched.
    CriaImpressora = [] {
        auto impressora = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        if (padrao.isNull()) throw std::runtime_error("Nenhuma impressora padrão instalada.");
        impressora->setPrinterName(padrao.printerName());
        return impressora;
    };

    // Fills the company and period that RelatorioBeforePrint copies later.
    nucleo_.FormCreate();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade() { cxGrid_Inconsistencia->reload(); }

QString TF_ProcessarContabilizacaoInconsistencia::TextoRodape() const {
    return cxGrid_Inconsistencia->footerText(QStringLiteral("CODIGO_EMPRESA"));
}

// The rows may have changed through Nucleo() since construction, so the grid is reloaded right
// before it is shown.
void TF_ProcessarContabilizacaoInconsistencia::MostraModal() {
    AtualizaGrade();
    ExecutaModal(*this);
}

// Copied at print time rather than in the constructor, so the report carries the current values of
// the core.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio.pplbEmpresa = nucleo_.sEmpresaContabil;
    Relatorio.pplbPeriodo = nucleo_.sPeriodoContabil;
}

// The date must be set before Print, whose page footers show it.
int TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    std::unique_ptr<QPrinter> impressora = CriaImpressora();
    Relatorio.DataEmissao = DataHoraServidor(nucleo_.Conexao()).date();
    return Relatorio.Print(*impressora);
}

} // namespace zepra::forms
