#pragma once
// "gerar": the routing window's "&Gerar" for a company and period, with the orders ticked
// from the command line.
#include "cli.h"

namespace zepra::cli {

/// roteirizacao [--empresa N] [--de dd/mm/aaaa] [--ate dd/mm/aaaa] [--sim] gerar
///   [--enviados] (--pedidos N,N,… | --todos)
/// Searches the pending page (the sent page with --enviados), ticks the named orders (or every
/// row shown), presses the button (the SEFAZ check runs first on the pending page) and prints
/// the files written, one a line, the number of orders recorded as sent and the ticked orders
/// held back with their reason. Exit code 1 when the search was refused, a named order is not
/// listed, or the generation stopped; 3 when it ran but some ticked order was held back.
int gerar(Context& ctx);

/// gerar: the generation ran, but a ticked order did not go out.
inline constexpr int kSaidaPedidosRetidos = 3;
/// Its description for the command line.
Command comandoGerar();

} // namespace zepra::cli
