#include "f_roteirizados_detalhes.h"

#include "common/forms/excecao.h"
#include "common/forms/views/execucao_modal.h"
#include "common/views/grid_widget.h"
#include "foco_grade.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace zepra::routing::views {

TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(routing::TF_RoteirizadosDetalhes& nucleo,
                                                 QWidget* parent)
    : TF_Single_Form5(parent), nucleo_(nucleo) {
    setObjectName(QStringLiteral("F_RoteirizadosDetalhes"));
    setWindowTitle(nucleo_.Caption);
    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);

    pnlTop = new QFrame(AreaCliente());
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblRetorno = new QLabel(QStringLiteral("Retorno: "), pnlTop);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    edtRetorno = new QLineEdit(pnlTop);
    edtRetorno->setObjectName(QStringLiteral("edtRetorno"));
    edtRetorno->setReadOnly(true);
    edtRetorno->setFocusPolicy(Qt::NoFocus);
    edtRetorno->setFrame(false);
    edtRetorno->setMaximumWidth(160);
    {
        QFont negrito = edtRetorno->font();
        negrito.setBold(true);
        edtRetorno->setFont(negrito);
        lblRetorno->setFont(negrito);
    }
    auto* topo = new QHBoxLayout(pnlTop);
    topo->setContentsMargins(8, 4, 8, 4);
    topo->addWidget(lblRetorno);
    topo->addWidget(edtRetorno);
    topo->addStretch(1);

    cxGrid = new QSplitter(Qt::Vertical, AreaCliente());
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGridRomaneios = new zepra::views::GridWidget(nucleo_.cxGridRomaneiosDBTV, cxGrid);
    cxGridRomaneios->setObjectName(QStringLiteral("cxGridRomaneios"));
    cxGridPedidos = new zepra::views::GridWidget(nucleo_.cxGridPedidosDBTV, cxGrid);
    cxGridPedidos->setObjectName(QStringLiteral("cxGridPedidos"));
    cxGridRomaneios->setFilterRowVisible(false);
    cxGridPedidos->setFilterRowVisible(false);
    cxGrid->addWidget(cxGridRomaneios);
    cxGrid->addWidget(cxGridPedidos);
    cxGrid->setStretchFactor(0, 1);
    cxGrid->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(pnlTop);
    layout->addWidget(cxGrid, 1);

    connect(cxGridRomaneios, &zepra::views::GridWidget::currentRowChanged, this,
            [this](long linha) { forms::Protegido(this, [&] { RomaneioFocado(linha); }); });
}

TF_RoteirizadosDetalhes::~TF_RoteirizadosDetalhes() = default;

void TF_RoteirizadosDetalhes::RomaneioFocado(long linha) {
    nucleo_.SelecionaRomaneio(linha);
    cxGridPedidos->reload();
}

void TF_RoteirizadosDetalhes::Atualiza() {
    setWindowTitle(nucleo_.Caption);
    const QVariant retorno = nucleo_.RetornoAtual();
    edtRetorno->setText(retorno.isNull() ? QString() : retorno.toString());
    cxGridRomaneios->reload();
    cxGridPedidos->reload();
    // the first manifest is the focused one, its orders below it
    RomaneioFocado(nucleo_.qryRomaneios.currentRow());
    FocaLinhaAtual(*cxGridRomaneios);
}

void TF_RoteirizadosDetalhes::Mostra() {
    Atualiza();
    forms::ExecutaModal(*this);
}

} // namespace zepra::routing::views
