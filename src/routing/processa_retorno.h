#pragma once
// "&Processar Retorno" of the routing window (B_ProcessarRetornoClick): the window gathers what
// each import needs and hands it over; the imports live in returns/ and monitoring/.
#include "integracao_pedidos_roteirizacao.h"

#include "returns/operacoes_retorno.h"
#include "returns/visilog/processa_retorno_visilog.h"

namespace zepra::routing {

/// The company's return parameters as the window holds them (its open parameters row).
retornos::ParametrosRetorno ParametrosRetornoDa(const TF_IntegracaoPedidosRoteirizacao& janela);

/// Layout 2's request from the window: its company, its period and the company's Visilog
/// credentials (USUARIO_WS_VISILOG, SENHA_WS_VISILOG).
returns::visilog::PedidoRetornoVisilog PedidoRetornoVisilogDa(const TF_IntegracaoPedidosRoteirizacao& janela);

} // namespace zepra::routing
