#pragma once
// The Ravex 2.0 hand-offs of the routing window (routing layout 4): "Enviar" sends the
// focused pending order, "&Processar Retorno" fetches the planned routes, and the vehicle
// initial load sends the ticked vehicles, each through the trip-monitoring window, which
// talks to the platform, shows its progress lines and logs every call (monitoring's entries in
// entradas_monitoramento.h). Here the routing window's state is gathered and its lists
// searched again.
#include "integracao_pedidos_roteirizacao.h"

#include "monitoring/entradas_monitoramento.h"

#include <set>

namespace zepra::routing {

/// What the trip-monitoring window wrote while it ran (for the command line).
using ResultadoHandoff = monitoring::ResultadoMonitoramento;

/// "Enviar" under layout 4: the current order of the pending list, whatever page is active
/// and whatever is ticked; then the lists are searched again. Refused (message) when the
/// pending list has no current order. `reenviar`: calls left without an answer that the user
/// chose to send again.
ResultadoHandoff EnviaPedidoRavex(TF_IntegracaoPedidosRoteirizacao& janela,
                                  const std::set<long long>& reenviar = {});

/// The layout-4 branch of "&Processar Retorno": the routes of the period after the last
/// retrieval become manifests; then the lists are searched again.
ResultadoHandoff ProcessaRetornoRavex(TF_IntegracaoPedidosRoteirizacao& janela);

/// The Ravex branch of the vehicle initial load: every ticked vehicle of qryVeiculos, in
/// list order, in one window; then the vehicle list is read again (ticks cleared, Ravex ids
/// shown).
ResultadoHandoff EnviaVeiculosRavex(TF_IntegracaoPedidosRoteirizacao& janela);

} // namespace zepra::routing
