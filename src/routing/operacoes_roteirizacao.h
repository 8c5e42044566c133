#pragma once
// The routing window's operations as entries for a caller without the window (the command
// line, a service): a list searched for a company and period, the check of a pending order
// before it goes to Ravex, the remittance of listed orders and the initial loads. Each opens
// the window's core for the context's company as a user opens the window and presses the same
// buttons, so what it writes and tells is what the window writes and tells.
#include "geracao_remessa.h"
#include "handoff_ravex.h"
#include "integracao_pedidos_roteirizacao.h"

#include "common/operacao.h"

#include <QDate>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zepra::routing {

/// The lists of the window a caller can search.
enum class ListaRoteirizacao { Pendentes, Inconsistentes, Enviados, Roteirizados, ClientesCarga };

/// A period; an unset end keeps the window's default (30 days up to the server's date, 360 for
/// the client load).
struct Periodo {
    std::optional<QDate> de, ate;
};

/// A list searched: its rows, and the grid that shows them as the window does. Holds the
/// window's core (no widgets) for what comes next (a tick, a hand-off).
class ListaLocalizada {
public:
    ListaLocalizada(std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela, ListaRoteirizacao lista);
    ListaLocalizada(ListaLocalizada&&) noexcept;
    ListaLocalizada& operator=(ListaLocalizada&&) noexcept;
    ~ListaLocalizada();

    /// Refused (the message already told through the context's channel, or in `mensagem`).
    operacao::Desfecho desfecho;

    const grid::Grid& Grade() const;
    db::Dataset& Linhas() const;
    TF_IntegracaoPedidosRoteirizacao& Janela() const noexcept { return *janela_; }

private:
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela_;
    ListaRoteirizacao lista_;
};

/// Searches `lista` of the context's company in `periodo`. Refused when the window refuses the
/// search (company, period); database errors propagate.
ListaLocalizada LocalizaLista(const operacao::Contexto& ctx, ListaRoteirizacao lista, const Periodo& periodo);

/// The pending list of a Ravex 2.0 company (layout 4) searched with `pedido` as its current
/// row, ready for EnviaPedidoRavex. Refused, with the reason in `mensagem`, when the company
/// uses another layout or the order is not listed.
ListaLocalizada LocalizaPedidoPendente(const operacao::Contexto& ctx, long long pedido, const Periodo& periodo);

/// The orders of a remittance: the pending page's (or the sent page's) list of the period,
/// every row or those named.
struct PedidosRemessa {
    bool enviados = false;  ///< regeneration of the sent page; else the pending page
    Periodo periodo;
    std::optional<std::set<long long>> pedidos;  ///< unset: every row listed
};

struct ResultadoRemessa {
    /// Done when the remittance was generated (held-back orders counted in `recusados`, the
    /// orders recorded in `feitos`); refused when the search was refused, a named order is not
    /// listed or the generation stopped without an error (declined, lock taken); failed on an
    /// error, transient when the database connection failed.
    operacao::Desfecho desfecho;
    ResultadoGeracao geracao;
    std::vector<long long> foraDaLista;  ///< named orders not listed (nothing generated)
};

/// "&Gerar" for orders of the context's company: search, ticks, the SEFAZ check (pending page)
/// and the remittance of the company's layout. Never throws for the generation itself; the
/// search's database errors propagate.
ResultadoRemessa GeraRemessa(const operacao::Contexto& ctx, const PedidosRemessa& pedidos);

/// The records of an initial load: the product groups (FAMÍLIA, GRUPO) or the vehicle codes
/// ticked (or all of them); the client load ticks nothing and takes the period.
struct RegistrosCarga {
    PaginaCargaInicial carga = PaginaCargaInicial::Produtos;
    bool todos = false;
    std::set<std::pair<int, int>> grupos;
    std::set<long long> veiculos;
    Periodo periodo;  ///< the client list's period
};

struct ResultadoCargaInicial {
    /// Done when the file was written (or the vehicles sent); refused when the layout does not
    /// offer the load, the search was refused, a named record is not listed or the load itself
    /// was refused; failed when the writer (or a Ravex call) failed.
    operacao::Desfecho desfecho;
    ResultadoCarga carga;
    size_t clientes = 0;  ///< rows of the client list (client load)
};

/// An initial load of the context's company, as its button on the "Carga Inicial" page.
ResultadoCargaInicial GeraCargaInicial(const operacao::Contexto& ctx, const RegistrosCarga& registros);

} // namespace zepra::routing
