/*
 * Shows an import core's inconsistency list in a window with an export button, and installs that
 * window as the one the cores open by default. The window keeps only a reference to the core: the
 * grid works on the core's own grid object and the button calls back into the core.
 */
#include "f_importacao_rotas.h"

#include "common/forms/excecao.h"
#include "common/forms/views/execucao_modal.h"
#include "common/views/grid_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zepra::retornos::views {

TF_ImportacaoRotas::TF_ImportacaoRotas(retornos::TImportacaoRotas& nucleo, QWidget* parent)
    : TF_Single_Form5(parent), nucleo_(nucleo) {
    setObjectName(QStringLiteral("F_ImportacaoRotas"));
    setWindowTitle(nucleo_.Caption);
    resize(820, 460);
    redimensionavel_ = true;

    cxGridInconsistencias = new zepra::views::GridWidget(nucleo_.cxGridInconsistenciasDBTV, AreaCliente());
    cxGridInconsistencias->setObjectName(QStringLiteral("cxGridInconsistencias"));
    cxGridInconsistencias->setFilterRowVisible(false);

    pnlBotoes = new QFrame(AreaCliente());
    pnlBotoes->setObjectName(QStringLiteral("pnlBotoes"));
    pnlBotoes->setFrameShape(QFrame::StyledPanel);
    btnExportarExcel = new QPushButton(QStringLiteral("Exportar"), pnlBotoes);
    btnExportarExcel->setObjectName(QStringLiteral("btnExportarExcel"));
    btnExportarExcel->setToolTip(QStringLiteral("Exportar"));
    btnExportarExcel->setStyleSheet(QStringLiteral("QPushButton { color: #000080; font-weight: bold; padding: 3px 10px; }"));
    // In a Qt dialog an auto-default button can be pressed by Enter; turning that off leaves the
    // export to a deliberate click.
    btnExportarExcel->setAutoDefault(false);
    auto* botoes = new QHBoxLayout(pnlBotoes);
    botoes->setContentsMargins(4, 3, 4, 3);
    botoes->addStretch(1);
    botoes->addWidget(btnExportarExcel);

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(cxGridInconsistencias, 1);
    layout->addWidget(pnlBotoes);

    connect(btnExportarExcel, &QPushButton::clicked, this,
            [this] { forms::Protegido(this, [this] { nucleo_.btnExportarExcelClick(); }); });
    cxGridInconsistencias->reload();
}

TF_ImportacaoRotas::~TF_ImportacaoRotas() = default;

void MostraImportacaoRotas(retornos::TImportacaoRotas& nucleo, QWidget* parent) {
    // The window lives on the stack and is gone once the modal run returns, so the core has to
    // outlive only this call.
    TF_ImportacaoRotas janela(nucleo, parent);
    forms::ExecutaModal(janela);
}

void RegistraJanelasImportacao(QWidget* parent) {
    // The hook is static and can outlive the parent. QPointer becomes null when the widget is
    // destroyed, so a later import opens its window without a parent instead of using a dangling
    // pointer. Registering again replaces the earlier hook and its parent.
    QPointer<QWidget> pai(parent);
    retornos::TImportacaoRotas::MostraJanelaPadrao = [pai](retornos::TImportacaoRotas& nucleo) {
        MostraImportacaoRotas(nucleo, pai.data());
    };
}

} // namespace zepra::retornos::views
