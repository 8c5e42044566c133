/*
 * Shows an order's history in a modal window and reports operation outcomes to the user. The
 * history is read first; only a successful read builds the window, which fills its table once in
 * the constructor from its own copy of the data. Any other outcome goes to the message helper and
 * no window opens.
 */
#include "f_historico_pedido.h"

#include "common/forms/views/execucao_modal.h"

#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zepra::romaneios::views {

TF_HistoricoPedido::TF_HistoricoPedido(const HistoricoPedido& historico, QWidget* parent)
    : TF_Single_Form5(parent), historico_(historico) {
    setObjectName(QStringLiteral("F_HistoricoPedido"));
    setWindowTitle(QStringLiteral("Histórico do Pedido %1").arg(historico_.pedido));
    redimensionavel_ = true;
    resize(1100, 520);

    lblPedido = new QLabel(AreaCliente());
    lblPedido->setObjectName(QStringLiteral("lblPedido"));
    QFont negrito = lblPedido->font();
    negrito.setBold(true);
    lblPedido->setFont(negrito);
    // The company name is substituted last, so a "%1" inside it is not taken for a placeholder.
    lblPedido->setText(QStringLiteral("Pedido %1 - cliente %2 - %3")
                           .arg(historico_.pedido)
                           .arg(historico_.cliente)
                           .arg(historico_.razaoSocial));

    // The row count comes from the events, which keeps the index in the loop below within the
    // vector.
    grdEventos = new QTableWidget(static_cast<int>(historico_.eventos.size()), 4, AreaCliente());
    grdEventos->setObjectName(QStringLiteral("grdEventos"));
    grdEventos->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Etapa"), QStringLiteral("Descrição"),
                                           QStringLiteral("Observação")});
    grdEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEventos->setWordWrap(true);
    grdEventos->verticalHeader()->setVisible(false);
    // The last column takes the remaining width, so only the first three get fixed widths below.
    grdEventos->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < grdEventos->rowCount(); ++i) {
        const EventoHistorico& e = historico_.eventos[static_cast<size_t>(i)];
        const QStringList celulas = {TextoData(e), NomeEtapa(e.etapa), e.descricao, e.observacao};
        for (int c = 0; c < celulas.size(); ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            // The tooltip repeats the text for cells too narrow to show it whole.
            item->setToolTip(celulas[c]);
            // Red for attention and bold for the situation step are independent, so a row may
            // carry both.
            if (e.atencao) item->setForeground(QColor(200, 0, 0));
            if (e.etapa == EtapaHistorico::Situacao) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            // The table takes ownership of the item.
            grdEventos->setItem(i, c, item);
        }
    }
    grdEventos->setColumnWidth(0, 140);
    grdEventos->setColumnWidth(1, 110);
    grdEventos->setColumnWidth(2, 520);
    // Row heights depend on how the text wraps, so this must follow the column widths.
    grdEventos->resizeRowsToContents();

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(8, 6, 8, 8);
    layout->addWidget(lblPedido);
    layout->addWidget(grdEventos, 1);
}

// Does nothing for a completed outcome, so callers may pass any outcome without testing it first.
void InformaDesfecho(UserInteraction& ui, const Desfecho& desfecho) {
    switch (desfecho.classe) {
    case Classe::Concluido: return;
    case Classe::Recusado: ui.message(MessageKind::Warning, desfecho.mensagem); return;
    case Classe::Cancelado: ui.message(MessageKind::Information, desfecho.mensagem); return;
    case Classe::Falhou:
        // Passing the details through "%s" keeps percent signs in them from being read as format
        // codes.
        if (!desfecho.detalhes.isEmpty()) qWarning("%s", qUtf8Printable(desfecho.detalhes));
        ui.message(MessageKind::Error, desfecho.mensagem);
        return;
    }
}

void MostraHistoricoPedido(const db::Connection& conn, int empresa, long long pedido, UserInteraction& ui,
                           QWidget* parent) {
    const ResultadoHistorico r = LeHistoricoPedido({conn, empresa, &ui, nullptr}, pedido);
    if (!r.desfecho.ok()) {
        // Leaves before the window is built, as there is no history to show.
        InformaDesfecho(ui, r.desfecho);
        return;
    }
    // The window lives on the stack and is destroyed when this function returns, even with a
    // parent set.
    TF_HistoricoPedido janela(r.historico, parent);
    forms::ExecutaModal(janela);
}

} // namespace zepra::romaneios::views
