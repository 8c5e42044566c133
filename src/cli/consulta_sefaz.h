#pragma once
// "consulta-sefaz": the taxpayer registry query of one CNPJ and state, as the batch check
// runs it, through the NF-e manager settings of the session's company.
#include "cli.h"

namespace zepra::cli {

/// roteirizacao [--empresa N] consulta-sefaz --cnpj CNPJ --uf UF [--xml]
/// Prints the result code, the answer code and reason and the fields read (and with --xml the
/// answer itself). Exit code 0 whenever the query ran, whatever its result; database errors
/// exit 1.
int consultaSefaz(Context& ctx);

} // namespace zepra::cli
