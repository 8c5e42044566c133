#pragma once
// "Histórico do Pedido": the timeline of one order (remittance, SEFAZ, returns, undos, trip
// calls, where it stands now), read by LeHistoricoPedido.
#include "common/forms/views/global_form5.h"
#include "romaneios/historico_pedido.h"

class QLabel;
class QTableWidget;

namespace zepra::romaneios::views {

class TF_HistoricoPedido : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_HistoricoPedido(const HistoricoPedido& historico, QWidget* parent = nullptr);

    QLabel* lblPedido;
    QTableWidget* grdEventos;  ///< Data, Etapa, Descrição, Observação; one row per step

    const HistoricoPedido& Historico() const noexcept { return historico_; }

private:
    HistoricoPedido historico_;
};

/// Tells the user an entry's outcome that is not done: a refusal as a warning, a failure as an
/// error (its technical text goes to the program's log, not to the box), a stop as information.
void InformaDesfecho(UserInteraction& ui, const Desfecho& desfecho);

/// Reads the order's history for the company and shows it modally; a refusal or failure is
/// told through `ui` instead. The handler of every "Histórico" button.
void MostraHistoricoPedido(const db::Connection& conn, int empresa, long long pedido, UserInteraction& ui,
                           QWidget* parent);

} // namespace zepra::romaneios::views
