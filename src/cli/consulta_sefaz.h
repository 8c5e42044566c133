#pragma once
// "consulta-sefaz": the taxpayer registry query of one CNPJ and state, as the batch check
// runs it, through the NF-e manager settings of the session's company.
#include "cli.h"

namespace zepra::cli {

/// roteirizacao [--empresa N] consulta-sefaz --cnpj CNPJ --uf UF [--xml]
/// Prints the result code, the answer code and reason and the fields read (and with --xml the
/// answer itself), outside text escaped. Exit code 0 when the registry answered (enabled or
/// not), 1 when the query got no registration answer (-1) or the database failed.
int consultaSefaz(Context& ctx);
/// Its description for the command line.
Command comandoConsultaSefaz();

} // namespace zepra::cli
