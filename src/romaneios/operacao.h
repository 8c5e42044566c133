#pragma once
// The manifest views' entries share the shape of every operation (common/operacao.h). The
// routing window, the command line and a service call the same entries.
#include "common/operacao.h"

#include <QString>

#include <optional>

namespace zepra::romaneios {

using operacao::Classe;
using operacao::Contexto;
using operacao::Desfecho;

/// Refused unless the manifest exists and is the context's company's; done otherwise.
Desfecho ConfereRomaneio(const Contexto& ctx, long long romaneio);
/// Refused unless the route return exists and is the context's company's.
Desfecho ConfereRetorno(const Contexto& ctx, long long retorno);

/// A nullable number of a query (none for a null).
std::optional<double> NumeroOpcional(const QVariant& valor);

/// A number as the user reads it: decimal comma, group point, `casas` decimals.
QString Numero(double valor, int casas = 2);

} // namespace zepra::romaneios
