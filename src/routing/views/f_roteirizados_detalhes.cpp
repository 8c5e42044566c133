/*
 * Builds the window that shows one routing return: its manifests, the orders of the focused
 * manifest, and that manifest's route drawn on a second page. The data stay in the core object
 * held by reference; the widgets read from it, and every action first asks it which manifest is
 * focused. A refresh fills the header and grids, forgets which manifest was drawn, then focuses
 * the core's current row. From there each change of manifest row takes one path: core selection
 * first, then the orders grid, then the map. Printing and map export share one file-naming step
 * and end in a message or an error report.
 */
#include "f_roteirizados_detalhes.h"

#include "common/forms/excecao.h"
#include "common/forms/views/execucao_modal.h"
#include "common/views/grid_widget.h"
#include "foco_grade.h"
#include "romaneios/folha_carga.h"
#include "romaneios/mapa_romaneio.h"
#include "romaneios/views/f_historico_pedido.h"
#include "romaneios/views/mapa_widget.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zepra::routing::views {

// Creates the widgets first and connects signals last, because QTabWidget already emits
// currentChanged when its first page is added and the handlers use widgets created further down.
// Nothing is loaded from the return here; Atualiza does that. The widgets belong to their Qt
// parents, while the core is only referenced.
TF_RoteirizadosDetalhes::TF_RoteirizadosDetalhes(routing::TF_RoteirizadosDetalhes& nucleo,
                                                 QWidget* parent)
    : TF_Single_Form5(parent), nucleo_(nucleo), interacao_(this) {
    setObjectName(QStringLiteral("F_RoteirizadosDetalhes"));
    setWindowTitle(nucleo_.Caption);
    // The window opens maximized; this is the size it takes when the user restores it.
    resize(1000, 600);
    setWindowState(Qt::WindowMaximized);

    pnlTop = new QFrame(AreaCliente());
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblRetorno = new QLabel(QStringLiteral("Retorno: "), pnlTop);
    lblRetorno->setObjectName(QStringLiteral("lblRetorno"));
    edtRetorno = new QLineEdit(pnlTop);
    edtRetorno->setObjectName(QStringLiteral("edtRetorno"));
    edtRetorno->setReadOnly(true);
    // With no focus and no frame the field reads as plain text, and the Tab key skips it.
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

    btnImprimirRomaneio = AdicionaBotao(QStringLiteral("btnImprimirRomaneio"), QStringLiteral("Imprimir Romaneio"),
                                        QStringLiteral("Folha de carga do romaneio focado (PDF)"), 130);

    // Added after the stretch, so the load summary sits at the right end of the panel.
    lblCarga = new QLabel(pnlTop);
    lblCarga->setObjectName(QStringLiteral("lblCarga"));
    topo->addWidget(lblCarga);

    pgDetalhes = new QTabWidget(AreaCliente());
    pgDetalhes->setObjectName(QStringLiteral("pgDetalhes"));
    tabPedidos = new QWidget(pgDetalhes);
    tabPedidos->setObjectName(QStringLiteral("tabPedidos"));
    tabMapa = new QWidget(pgDetalhes);
    tabMapa->setObjectName(QStringLiteral("tabMapa"));
    pgDetalhes->addTab(tabPedidos, QStringLiteral("Pedidos"));
    pgDetalhes->addTab(tabMapa, QStringLiteral("Mapa"));

    cxGrid = new QSplitter(Qt::Vertical, tabPedidos);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGridRomaneios = new zepra::views::GridWidget(nucleo_.cxGridRomaneiosDBTV, cxGrid);
    cxGridRomaneios->setObjectName(QStringLiteral("cxGridRomaneios"));
    cxGridPedidos = new zepra::views::GridWidget(nucleo_.cxGridPedidosDBTV, cxGrid);
    cxGridPedidos->setObjectName(QStringLiteral("cxGridPedidos"));
    cxGridRomaneios->setFilterRowVisible(false);
    cxGridPedidos->setFilterRowVisible(false);
    cxGrid->addWidget(cxGridRomaneios);
    auto* painelPedidos = new QWidget(cxGrid);
    auto* pedidos = new QVBoxLayout(painelPedidos);
    pedidos->setContentsMargins(0, 0, 0, 0);
    // The grid was created as a child of the splitter, which adopts such children as panes. Adding
    // it to this layout moves it into painelPedidos, leaving two panes: manifests at index 0 and
    // this panel at index 1, the indexes the stretch factors below rely on.
    pedidos->addWidget(cxGridPedidos, 1);
    btnHistoricoPedido = new QPushButton(QStringLiteral("Histórico"), painelPedidos);
    btnHistoricoPedido->setObjectName(QStringLiteral("btnHistoricoPedido"));
    btnHistoricoPedido->setToolTip(QStringLiteral("Histórico do pedido focado"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnHistoricoPedido);
    botoes->addStretch(1);
    pedidos->addLayout(botoes);
    cxGrid->addWidget(painelPedidos);
    cxGrid->setStretchFactor(0, 1);
    cxGrid->setStretchFactor(1, 2);
    auto* paginaPedidos = new QVBoxLayout(tabPedidos);
    paginaPedidos->setContentsMargins(0, 0, 0, 0);
    paginaPedidos->addWidget(cxGrid);

    mapa = new romaneios::views::MapaRomaneioWidget(tabMapa);
    btnExportarPng = new QPushButton(QStringLiteral("Exportar PNG"), tabMapa);
    btnExportarPng->setObjectName(QStringLiteral("btnExportarPng"));
    btnExportarSvg = new QPushButton(QStringLiteral("Exportar SVG"), tabMapa);
    btnExportarSvg->setObjectName(QStringLiteral("btnExportarSvg"));
    auto* paginaMapa = new QVBoxLayout(tabMapa);
    paginaMapa->setContentsMargins(0, 0, 0, 0);
    paginaMapa->addWidget(mapa, 1);
    auto* exporta = new QHBoxLayout;
    exporta->addWidget(btnExportarPng);
    exporta->addWidget(btnExportarSvg);
    exporta->addStretch(1);
    paginaMapa->addLayout(exporta);

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(pnlTop);
    layout->addWidget(pgDetalhes, 1);

    connect(cxGridRomaneios, &zepra::views::GridWidget::currentRowChanged, this,
            [this](long linha) { forms::Protegido(this, [&] { RomaneioFocado(linha); }); });
    connect(pgDetalhes, &QTabWidget::currentChanged, this,
            [this] { forms::Protegido(this, [&] { AtualizaMapa(); }); });
    connect(btnImprimirRomaneio, &QToolButton::clicked, this,
            [this] { forms::Protegido(this, [&] { btnImprimirRomaneioClick(); }); });
    connect(btnHistoricoPedido, &QPushButton::clicked, this,
            [this] { forms::Protegido(this, [&] { btnHistoricoPedidoClick(); }); });
    connect(btnExportarPng, &QPushButton::clicked, this, [this] { forms::Protegido(this, [&] { ExportaMapa(false); }); });
    connect(btnExportarSvg, &QPushButton::clicked, this, [this] { forms::Protegido(this, [&] { ExportaMapa(true); }); });
}

// The raw widget pointers need no delete, since Qt parents destroy their children.
TF_RoteirizadosDetalhes::~TF_RoteirizadosDetalhes() = default;

// The order matters: the core must select the manifest before the orders grid reloads, or the grid
// would show the previous manifest's orders, and AtualizaMapa asks the core for the focused
// number.
void TF_RoteirizadosDetalhes::RomaneioFocado(long linha) {
    nucleo_.SelecionaRomaneio(linha);
    cxGridPedidos->reload();
    AtualizaMapa();
}

// Builds the label from the core's load results. A load warning replaces the counts altogether;
// with no warning and no manifest over a limit, the text is left empty.
void TF_RoteirizadosDetalhes::AtualizaCarga() {
    QString texto;
    QString cor = QStringLiteral("#000000");
    if (!nucleo_.avisoCarga.isEmpty()) {
        texto = QStringLiteral("Carga não calculada: ") + nucleo_.avisoCarga;
        cor = QStringLiteral("#c80000");
    } else {
        int acima = 0, alerta = 0;
        // nivel gives one level per manifest, so a manifest over capacity is not counted again as
        // an alert. Each comparison adds 1 or 0.
        for (const auto& c : nucleo_.cargas) {
            const auto n = c.nivel(nucleo_.limiarAlerta);
            acima += n == romaneios::NivelCapacidade::Excedida;
            alerta += n == romaneios::NivelCapacidade::Alerta;
        }
        if (acima > 0) {
            texto = acima == 1 ? QStringLiteral("1 romaneio acima da capacidade do veículo")
                               : QStringLiteral("%1 romaneios acima da capacidade do veículo").arg(acima);
            cor = QStringLiteral("#c80000");
        }
        // With 2 manifests over capacity, 1 in alert and a threshold of 90, the text is "2
        // romaneios acima da capacidade do veículo; 1 romaneio acima de 90 % da capacidade".
        if (alerta > 0)
            texto += (texto.isEmpty() ? QString() : QStringLiteral("; ")) +
                     (alerta == 1 ? QStringLiteral("1 romaneio") : QStringLiteral("%1 romaneios").arg(alerta)) +
                     QStringLiteral(" acima de %1 % da capacidade").arg(romaneios::Numero(nucleo_.limiarAlerta, 0));
        // Amber is for alerts alone; when some manifest is over capacity the red set above stays.
        if (acima == 0 && alerta > 0) cor = QStringLiteral("#be6e00");
    }
    lblCarga->setText(texto);
    lblCarga->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(cor));
}

// Reads the manifest only while the map page is visible, so moving through the rows on the orders
// page costs no map query. Switching to the map page calls this again and catches up.
void TF_RoteirizadosDetalhes::AtualizaMapa() {
    if (pgDetalhes->currentWidget() != tabMapa) return;
    const long long romaneio = nucleo_.RomaneioFocado();
    if (romaneio == romaneioDoMapa_) return;
    // Recorded before the read, so a manifest that failed to load keeps its message and is not
    // queried again on each page switch; another manifest or Atualiza brings a new attempt.
    romaneioDoMapa_ = romaneio;
    if (romaneio <= 0) {
        mapa->MostraAviso(QStringLiteral("O retorno não tem romaneios."));
        return;
    }
    const romaneios::ResultadoDadosRomaneio r =
        romaneios::LeDadosRomaneio({nucleo_.Conexao(), nucleo_.EmpresaRetorno(), &interacao_, nullptr}, romaneio);
    if (r.desfecho.ok())
        mapa->MostraRomaneio(r.dados);
    else
        mapa->MostraAviso(r.desfecho.mensagem);
}

// An empty result means either a cancelled dialog or a refused replacement, and callers then stop
// without a message.
QString TF_RoteirizadosDetalhes::EscolheArquivo(const QString& titulo, const QString& filtro, const QString& extensao) {
    QString caminho = interacao_.chooseSaveFile(titulo, filtro);
    if (caminho.isEmpty()) return {};
    // Only a name without a suffix is completed: "rota" becomes "rota.pdf", while "rota.v2" stays
    // as typed. This comes before the existence check so that the question concerns the name
    // really written.
    if (QFileInfo(caminho).suffix().isEmpty()) caminho += u'.' + extensao;
    if (QFileInfo::exists(caminho) && !interacao_.confirm(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return caminho;
}

// A focused number of zero or less means no manifest, so the user is told before any file dialog
// opens. The success message comes only after the sheet was written, and its page word follows the
// count: "1 página", "3 páginas".
void TF_RoteirizadosDetalhes::btnImprimirRomaneioClick() {
    const long long romaneio = nucleo_.RomaneioFocado();
    if (romaneio <= 0) {
        interacao_.message(MessageKind::Information, QStringLiteral("Escolha um romaneio para imprimir."));
        return;
    }
    const QString caminho = EscolheArquivo(QStringLiteral("Imprimir Romaneio %1").arg(romaneio),
                                           QStringLiteral("PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"));
    if (caminho.isEmpty()) return;
    const romaneios::ResultadoFolhaCarga r =
        romaneios::GravaFolhaCarga({nucleo_.Conexao(), nucleo_.EmpresaRetorno(), &interacao_, nullptr}, romaneio, caminho);
    if (!r.desfecho.ok()) {
        romaneios::views::InformaDesfecho(interacao_, r.desfecho);
        return;
    }
    interacao_.message(MessageKind::Information,
                       QStringLiteral("Folha de carga do romaneio %1 gravada em %2 (%3 %4).")
                           .arg(romaneio)
                           .arg(caminho)
                           .arg(r.paginas)
                           .arg(r.paginas == 1 ? QStringLiteral("página") : QStringLiteral("páginas")));
}

// The picture is produced from the manifest number, not from the map widget, so the export does
// not depend on what the page has drawn. The flag picks extension, dialog filter and format
// together, which must agree.
void TF_RoteirizadosDetalhes::ExportaMapa(bool svg) {
    const long long romaneio = nucleo_.RomaneioFocado();
    if (romaneio <= 0) {
        interacao_.message(MessageKind::Information, QStringLiteral("Escolha um romaneio para exportar o mapa."));
        return;
    }
    const QString extensao = svg ? QStringLiteral("svg") : QStringLiteral("png");
    const QString caminho =
        EscolheArquivo(QStringLiteral("Exportar Mapa do Romaneio %1").arg(romaneio),
                       svg ? QStringLiteral("SVG (*.svg)|*.svg") : QStringLiteral("PNG (*.png)|*.png"), extensao);
    if (caminho.isEmpty()) return;
    const romaneios::Desfecho d =
        romaneios::GravaMapa({nucleo_.Conexao(), nucleo_.EmpresaRetorno(), &interacao_, nullptr}, romaneio,
                             svg ? romaneios::FormatoMapa::Svg : romaneios::FormatoMapa::Png, caminho);
    if (!d.ok()) {
        romaneios::views::InformaDesfecho(interacao_, d);
        return;
    }
    interacao_.message(MessageKind::Information,
                       QStringLiteral("Mapa do romaneio %1 gravado em %2.").arg(romaneio).arg(caminho));
}

void TF_RoteirizadosDetalhes::btnHistoricoPedidoClick() {
    const long linha = cxGridPedidos->currentDatasetRow();
    // The test for a negative row comes before the cast, which would turn -1 into a huge index. A
    // null or non-numeric SEQUENCIAL_PEDIDO converts to 0 and ends in the same message as no row.
    const long long pedido =
        linha < 0 ? 0
                  : nucleo_.qryPedidos.value(static_cast<size_t>(linha), QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    if (pedido <= 0) {
        interacao_.message(MessageKind::Information, QStringLiteral("Escolha um pedido para ver o seu histórico."));
        return;
    }
    romaneios::views::MostraHistoricoPedido(nucleo_.Conexao(), nucleo_.EmpresaRetorno(), pedido, interacao_, this);
}

// Expects the core's lists to be open already, as it only rereads them. A null return number
// leaves the field empty.
void TF_RoteirizadosDetalhes::Atualiza() {
    setWindowTitle(nucleo_.Caption);
    const QVariant retorno = nucleo_.RetornoAtual();
    edtRetorno->setText(retorno.isNull() ? QString() : retorno.toString());
    cxGridRomaneios->reload();
    cxGridPedidos->reload();
    AtualizaCarga();
    // Real manifest numbers are above zero, so -1 matches none of them and the map is drawn again
    // even if the same manifest is focused after the refresh.
    romaneioDoMapa_ = -1;
    // the first manifest is the focused one, its orders below it
    RomaneioFocado(nucleo_.qryRomaneios.currentRow());
    FocaLinhaAtual(*cxGridRomaneios);
}

// The refresh must come first, because the modal call returns only once the window is closed.
void TF_RoteirizadosDetalhes::Mostra() {
    Atualiza();
    forms::ExecutaModal(*this);
}

} // namespace zepra::routing::views
