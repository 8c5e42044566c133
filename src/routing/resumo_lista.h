#pragma once
// The line under each order list: how many orders it holds and how many are ticked, with the
// weight, volumes and value of the ticked ones (of all of them in a list without ticks) — what
// a planner checks against a truck's capacity before sending.
#include "common/grid/grid.h"

#include <QString>

#include <cstddef>

namespace zepra::routing {

struct ResumoLista {
    bool aberta = false;     ///< the list was searched
    bool comMarcacao = false;  ///< the list has a tick column
    size_t linhas = 0;       ///< orders in the list
    size_t mostradas = 0;    ///< of them, shown under the grid's filter
    size_t marcadas = 0;     ///< ticked (filtered out or not: "&Gerar" sends them all)
    double peso = 0;         ///< TOTAL_PESO of the ticked orders (all orders without ticks)
    double volumes = 0;      ///< TOTAL_QTDE, likewise
    double valor = 0;        ///< VALOR_TOTAL, likewise
};

/// Counts and totals of a list's grid (fields it lacks count 0).
ResumoLista ResumeLista(const grid::Grid& grade);

/// The line shown under the list, e.g. "12 pedidos · 3 marcados: peso 1.234,50 kg · 40 volumes
/// · valor R$ 5.432,10" (totals of the ticked orders); empty before the first search.
QString TextoResumo(const ResumoLista& resumo, const grid::FormatSettings& formato);

} // namespace zepra::routing
