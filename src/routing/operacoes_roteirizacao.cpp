/*
 * Runs the routing window's searches, remittances and initial loads by setting its state fields
 * and calling its handlers in the order a user would trigger them. AbreJanela builds a fresh
 * window core for each operation, so ticks and dates never carry over from one call to the next.
 * The two search functions hand that core back inside a ListaLocalizada, which owns it; the
 * remittance and load functions drop it on return and keep only result values. The page fields
 * must be set before B_LocalizarClick, which searches whatever page is active, and rows must be
 * ticked before a generating button is pressed. Refusals and failures are reported in `desfecho`,
 * which callers must check because a result object comes back either way.
 */
#include "operacoes_roteirizacao.h"

namespace zepra::routing {

namespace {

/// The window's core opened for the company, as the window opens.
std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> AbreJanela(const operacao::Contexto& ctx) {
    // The order matters: FormCreate makes the details window, FormShow loads the company list and
    // default dates, and only then can SelecionaEmpresa find the company in that list and switch
    // parameters and pages to its layout.
    auto janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(ctx.conn, ctx.Interacao());
    janela->FormCreate();
    janela->FormShow();
    janela->SelecionaEmpresa(ctx.empresa);
    return janela;
}

// An unset end is skipped, leaving the date FormShow put there. With only `de` given, the period
// runs from `de` to the default final date.
void PoePeriodoPedidos(EstadoJanela& e, const Periodo& periodo) {
    if (periodo.de) e.edtDataInicial = *periodo.de;
    if (periodo.ate) e.edtDataFinal = *periodo.ate;
}

} // namespace

ListaLocalizada::ListaLocalizada(std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela, ListaRoteirizacao lista)
    : janela_(std::move(janela)), lista_(lista) {}
// A moved-from object holds a null janela_, so Janela(), Grade() and Linhas() must not be called
// on it.
ListaLocalizada::ListaLocalizada(ListaLocalizada&&) noexcept = default;
ListaLocalizada& ListaLocalizada::operator=(ListaLocalizada&&) noexcept = default;
ListaLocalizada::~ListaLocalizada() = default;

// The reference points into the owned window and dies with it. ClientesCarga breaks out to the
// final return, which keeps every path returning a grid.
const grid::Grid& ListaLocalizada::Grade() const {
    switch (lista_) {
    case ListaRoteirizacao::Pendentes: return janela_->cxGridPendentesDBTV;
    case ListaRoteirizacao::Inconsistentes: return janela_->cxGridInsocnsistentesDBTV;
    case ListaRoteirizacao::Enviados: return janela_->cxGridEnviadosDBTV;
    case ListaRoteirizacao::Roteirizados: return janela_->cxGridRotaDBTableView1;
    case ListaRoteirizacao::ClientesCarga: break;
    }
    return janela_->cxGridCargaClientesDBTV;
}

// Const here covers the pointer, not the window behind it, so callers can tick rows through a
// const ListaLocalizada. The cases must stay paired with those of Grade(), or the grid would show
// a different list from the rows returned.
db::Dataset& ListaLocalizada::Linhas() const {
    switch (lista_) {
    case ListaRoteirizacao::Pendentes: return janela_->Q_Pedidos;
    case ListaRoteirizacao::Inconsistentes: return janela_->Q_PedidosInconsistente;
    case ListaRoteirizacao::Enviados: return janela_->Q_PedidosEnviados;
    case ListaRoteirizacao::Roteirizados: return janela_->qryRetorno;
    case ListaRoteirizacao::ClientesCarga: break;
    }
    return janela_->Q_CargaIinicialCliente;
}

ListaLocalizada LocalizaLista(const operacao::Contexto& ctx, ListaRoteirizacao lista, const Periodo& periodo) {
    ListaLocalizada r(AbreJanela(ctx), lista);
    auto& e = r.Janela().estado;
    if (lista == ListaRoteirizacao::ClientesCarga) {
        e.pgPrincipal = PaginaPrincipal::CargaInicial;
        if (periodo.de) e.cxDtInicialCargaDados = *periodo.de;
        if (periodo.ate) e.cxDtFinalCargaDados = *periodo.ate;
    } else {
        e.pgPrincipal = PaginaPrincipal::Pedidos;
        PoePeriodoPedidos(e, periodo);
        // ClientesCarga was handled above, so the last branch can only be Roteirizados.
        e.pgPedidos = lista == ListaRoteirizacao::Pendentes        ? PaginaPedidos::Pendentes
                      : lista == ListaRoteirizacao::Inconsistentes ? PaginaPedidos::Inconsistentes
                      : lista == ListaRoteirizacao::Enviados       ? PaginaPedidos::Enviados
                                                                   : PaginaPedidos::Roteirizados;
    }
    // the window told why it refused
    if (!r.Janela().B_LocalizarClick()) r.desfecho = operacao::Desfecho::Recusa({});
    // After a refusal the window is still inside the result, but its lists were not searched.
    return r;
}

ListaLocalizada LocalizaPedidoPendente(const operacao::Contexto& ctx, long long pedido, const Periodo& periodo) {
    ListaLocalizada r(AbreJanela(ctx), ListaRoteirizacao::Pendentes);
    TF_IntegracaoPedidosRoteirizacao& janela = r.Janela();
    // Checked before the search, so a company on another layout costs no order query. Layout()
    // gives 0 when there is no parameter row, which is refused here too.
    if (janela.Layout() != LayoutRavex) {
        r.desfecho = operacao::Desfecho::Recusa(
            QStringLiteral("a empresa %1 não usa o Ravex 2.0 (LAYOUT_EXPORTACAO_DADOS deve ser 4)").arg(ctx.empresa));
        return r;
    }
    auto& e = janela.estado;
    e.pgPrincipal = PaginaPrincipal::Pedidos;
    e.pgPedidos = PaginaPedidos::Pendentes;
    PoePeriodoPedidos(e, periodo);
    if (!janela.B_LocalizarClick()) {
        r.desfecho = operacao::Desfecho::Recusa({});
        return r;
    }
    // The search alone is not enough: locate also makes the order the current row, which the later
    // hand-off relies on.
    if (!janela.Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido))
        r.desfecho = operacao::Desfecho::Recusa(
            QStringLiteral("o pedido %1 não está na lista Pendentes da empresa %2 no período").arg(pedido).arg(ctx.empresa));
    return r;
}

ResultadoRemessa GeraRemessa(const operacao::Contexto& ctx, const PedidosRemessa& pedidos) {
    ResultadoRemessa r;
    ListaLocalizada lista = LocalizaLista(
        ctx, pedidos.enviados ? ListaRoteirizacao::Enviados : ListaRoteirizacao::Pendentes, pedidos.periodo);
    if (!lista.desfecho.ok()) {
        r.desfecho = lista.desfecho;
        return r;
    }
    TF_IntegracaoPedidosRoteirizacao& janela = lista.Janela();
    // Unset and empty differ: unset ticks the rows the grid shows, while an empty set ticks none
    // here, finds nothing missing and still goes on to the generation.
    if (!pedidos.pedidos) {
        if (pedidos.enviados)
            janela.b_SelecionarTodosEnviadosClick();
        else
            janela.b_SelecionarTodosClick();
    } else {
        db::Dataset& linhas = lista.Linhas();
        // Starts as a copy of the named orders and loses each one found. Naming 10, 20 and 30 when
        // the list has 10 and 30 leaves {20}: the message ends in " 20" and `recusados` is 1.
        std::set<long long> faltam = *pedidos.pedidos;
        for (size_t l = 0; l < linhas.rowCount(); ++l) {
            const long long n = linhas.value(l, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
            // Tests the full set rather than `faltam`, so a second row with the same order number
            // is ticked as well.
            if (pedidos.pedidos->count(n)) {
                linhas.setValue(l, QStringLiteral("SELECIONADO"), 1);
                faltam.erase(n);
            }
        }
        // One missing order refuses the whole remittance before anything is generated; the ticks
        // already set exist only in memory and go away with the window.
        if (!faltam.empty()) {
            QString m = QStringLiteral("pedido(s) fora da lista %1 do período:")
                            .arg(pedidos.enviados ? QStringLiteral("Enviados") : QStringLiteral("Pendentes"));
            for (long long n : faltam) m += QStringLiteral(" %1").arg(n);
            r.foraDaLista.assign(faltam.begin(), faltam.end());
            r.desfecho = operacao::Desfecho::Recusa(m);
            r.desfecho.recusados = static_cast<long long>(faltam.size());
            return r;
        }
    }

    // Works on the window owned by `lista`, which therefore has to live until the result has been
    // copied out.
    TGeracaoRemessa geracao(janela);
    geracao.B_GerarClick();
    r.geracao = geracao.Resultado();
    const ResultadoGeracao& g = r.geracao;
    // A stop with an error text is a failure and carries the transient flag; a stop without one is
    // a refusal.
    if (g.interrompida && !g.erro.isEmpty())
        r.desfecho = operacao::Desfecho::Falha(g.erro, {}, g.transitorio);
    else if (g.interrompida)
        r.desfecho = operacao::Desfecho::Recusa({});
    // The counts come last because Falha and Recusa replace the whole `desfecho`; set earlier,
    // they would be lost. A stopped generation thus still reports the orders it had marked.
    r.desfecho.feitos = g.pedidosMarcados;
    r.desfecho.recusados = static_cast<long long>(g.retidos.size());
    return r;
}

ResultadoCargaInicial GeraCargaInicial(const operacao::Contexto& ctx, const RegistrosCarga& registros) {
    ResultadoCargaInicial r;
    auto janela = AbreJanela(ctx);
    auto& e = janela->estado;
    e.pgPrincipal = PaginaPrincipal::CargaInicial;
    // The state is plain fields, so assigning a page runs nothing; the change handler has to be
    // called by hand, as the view does.
    janela->pgPrincipalChange();
    const PaginaCargaInicial pagina = registros.carga;
    // Both the outer page and the load's own tab must be visible. This is tested before
    // pgCargaInicial is assigned, since a hidden page must never become the active one.
    const bool oferecida = e.tbCargaInicialVisible &&
                           (pagina == PaginaCargaInicial::Produtos   ? e.tbProdutosVisible
                            : pagina == PaginaCargaInicial::Veiculos ? e.tbVeiculosVisible
                                                                     : e.tbCargaClientesVisible);
    if (!oferecida) {
        r.desfecho = operacao::Desfecho::Recusa(
            QStringLiteral("O layout %1 da empresa não oferece a carga inicial de %2.")
                .arg(janela->Layout())
                .arg(pagina == PaginaCargaInicial::Produtos   ? QStringLiteral("produtos")
                     : pagina == PaginaCargaInicial::Veiculos ? QStringLiteral("veículos")
                                                              : QStringLiteral("clientes")));
        return r;
    }
    e.pgCargaInicial = pagina;
    janela->pgCargaInicialChange();

    // Translates r.carga into `desfecho`, so it must run after r.carga is assigned; before that,
    // the default situation Recusada would be read as a refusal.
    auto conclui = [&r] {
        switch (r.carga.situacao) {
        case ResultadoCarga::Situacao::Gravada:
        case ResultadoCarga::Situacao::Enviada:
            r.desfecho.feitos = r.carga.registros;
            break;
        case ResultadoCarga::Situacao::Recusada: r.desfecho = operacao::Desfecho::Recusa({}); break;
        case ResultadoCarga::Situacao::Falhou: r.desfecho = operacao::Desfecho::Falha({}); break;
        }
    };

    if (pagina == PaginaCargaInicial::Clientes) {
        if (registros.periodo.de) e.cxDtInicialCargaDados = *registros.periodo.de;
        if (registros.periodo.ate) e.cxDtFinalCargaDados = *registros.periodo.ate;
        if (!janela->LocalizaClientesCarga()) {
            r.desfecho = operacao::Desfecho::Recusa({});
            return r;
        }
        r.carga = janela->SpeedButton2Click();
        // Counted after the load, when the button has searched the list again, so it describes the
        // reopened list.
        r.clientes = janela->Q_CargaIinicialCliente.rowCount();
        conclui();
        return r;
    }

    const bool produtos = pagina == PaginaCargaInicial::Produtos;
    db::Dataset& lista = produtos ? janela->qryProdutos : janela->qryVeiculos;
    if (registros.todos) {
        if (produtos)
            janela->btnSelecionarTodosProdutosClick();
        else
            janela->btnSelecionarTodosVeiculosClick();
    } else if (produtos) {
        auto faltam = registros.grupos;
        for (size_t l = 0; l < lista.rowCount(); ++l) {
            // The pair is family first, then group, matching `grupos`. If (1,5) and (2,7) are
            // named and only (1,5) is listed, `faltam` keeps (2,7), the message ends in " 2:7" and
            // the load is refused with `recusados` 1.
            const std::pair<int, int> fg{lista.value(l, QStringLiteral("CODIGO_FAMILIA")).toInt(),
                                         lista.value(l, QStringLiteral("CODIGO_GRUPO")).toInt()};
            if (registros.grupos.count(fg)) {
                lista.setValue(l, QStringLiteral("SELECIONADO"), 1);
                faltam.erase(fg);
            }
        }
        if (!faltam.empty()) {
            QString m = QStringLiteral("grupo(s) fora da lista de grupos ativos:");
            for (const auto& [f, g] : faltam) m += QStringLiteral(" %1:%2").arg(f).arg(g);
            r.desfecho = operacao::Desfecho::Recusa(m);
            r.desfecho.recusados = static_cast<long long>(faltam.size());
            return r;
        }
    } else {
        auto faltam = registros.veiculos;
        for (size_t l = 0; l < lista.rowCount(); ++l) {
            const long long codigo = lista.value(l, QStringLiteral("CODIGO")).toLongLong();
            if (registros.veiculos.count(codigo)) {
                lista.setValue(l, QStringLiteral("SELECIONADO"), 1);
                faltam.erase(codigo);
            }
        }
        // As with groups, a single unlisted code refuses the load before the button is pressed, so
        // no vehicle is written or sent.
        if (!faltam.empty()) {
            QString m = QStringLiteral("veículo(s) fora da lista de veículos ativos:");
            for (long long n : faltam) m += QStringLiteral(" %1").arg(n);
            r.desfecho = operacao::Desfecho::Recusa(m);
            r.desfecho.recusados = static_cast<long long>(faltam.size());
            return r;
        }
    }
    // The button works from the ticks set above. For vehicles under layout 4 it sends to Ravex
    // instead of writing a file, and conclui counts both outcomes as done.
    r.carga = produtos ? janela->btnCargaProdutosClick() : janela->btnCargaVeiculosClick();
    conclui();
    return r;
}

} // namespace zepra::routing
