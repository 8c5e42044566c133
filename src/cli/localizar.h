#pragma once
// "localizar": the list of one page of the routing window, printed as the grid shows it.
#include "cli.h"

#include "common/grid/grid.h"

#include <cstdint>
#include <ostream>

namespace zepra::cli {

/// roteirizacao [--empresa N] [--de dd/mm/aaaa] [--ate dd/mm/aaaa] localizar
///   --pagina pendentes|enviados|inconsistentes|roteirizados|clientes [--csv]
/// The period defaults to the window's (last 30 days; last 360 for "clientes"). Exit code 1
/// when the search was refused (the reason is on stderr).
int localizar(Context& ctx);
/// Its description for the command line.
Command comandoLocalizar();

/// The rows the grid shows under its visible columns, captions as header: an aligned table,
/// or CSV separated by ';' with fields quoted when needed; at most `maximoLinhas` rows (the
/// first ones). Returns how many rows were printed.
size_t imprimeGrid(const grid::Grid& grade, std::ostream& out, bool csv, size_t maximoLinhas = SIZE_MAX);

} // namespace zepra::cli
