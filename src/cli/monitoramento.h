#pragma once
// The trip-monitoring operations of the command line: the Ravex order hand-off and the
// integration log.
#include "cli.h"

namespace zepra::cli {

/// roteirizacao [--empresa N] [--de dd/mm/aaaa] [--ate dd/mm/aaaa] enviar-pedido --pedido N [--reenviar C]
/// "Enviar" of the routing window under layout 4: the order, which must be on the company's
/// pending list of the period, goes to Ravex with the master data it lacks. Prints the
/// progress lines; exit 0 when the order was sent, 1 when it was refused or a red line was
/// written (then, for a call left without an answer, the commands that resolve it).
int enviarPedido(Context& ctx);
/// Its description for the command line.
Command comandoEnviarPedido();

/// roteirizacao [--de dd/mm/aaaa] [--ate dd/mm/aaaa] log-integracao [--api N] [--recurso NOME]
///   [--situacao concluida|pendente] [--chave K] [--texto T] [--ultimos N] [--csv] [--json]
///   [--em-andamento]
/// The integration log, oldest first, filtered (the period by the stamp of each row); --json
/// adds the request and the answer of each call; --em-andamento lists instead the platform
/// writes left without an answer. Exit 0 (also when nothing matched).
int logIntegracao(Context& ctx);
/// Its description for the command line.
Command comandoLogIntegracao();

/// roteirizacao [--empresa N] [--sim] monitoramento envia|resolve|cancela --romaneio N [--reenviar C]
/// roteirizacao [--empresa N] monitoramento cancela-rota --retorno N
/// roteirizacao [--empresa N] monitoramento registra-id --chamada C [--id ID]
/// The manifest operations of the trip-monitoring window on the platform of company 1's
/// monitoring layout (Pathfind, Trafegus or Ravex), and the id recorded by hand for a call
/// left without an answer. Prints the progress lines; exit 0 when no red line was written, 1
/// otherwise (also when Cancela was not confirmed).
int monitoramento(Context& ctx);
/// Its description for the command line.
Command comandoMonitoramento();

} // namespace zepra::cli
