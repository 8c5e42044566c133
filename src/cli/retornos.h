#pragma once
// The return import, the undo of an imported return and the initial loads, without a window.
#include "cli.h"

namespace zepra::cli {

/// Exit code of an operation that failed (an error, not a refusal).
inline constexpr int kSaidaErro = 3;

/// roteirizacao [--empresa N] importar-retorno --arquivo F [--monitoramento] [--verificar] [--csv]
/// The company's layout chooses the import (3 Pathfind, 5 Roadnet), as "&Processar Retorno".
int importarRetorno(Context& ctx);
Command comandoImportarRetorno();

/// roteirizacao [--empresa N] [--sim] desfazer-retorno --retorno N
int desfazerRetorno(Context& ctx);
Command comandoDesfazerRetorno();

/// roteirizacao [--empresa N] [--sim] [--de/--ate] carga-inicial produtos|veiculos|clientes
///   [--todos | --grupos F:G,… | --veiculos N,…]
int cargaInicial(Context& ctx);
Command comandoCargaInicial();

} // namespace zepra::cli
