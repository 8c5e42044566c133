#pragma once
// "romaneio" (the load of a return's manifests, the load sheet, the route picture and map
// files) and "historico" (an order's timeline): the entries of src/romaneios on the terminal.
#include "cli.h"

namespace zepra::cli {

Command comandoRomaneio();
Command comandoHistorico();

/// Whether these arguments draw (a PDF, PNG or SVG): main then starts a GUI application
/// (offscreen unless a platform is chosen), which fonts and painting need.
bool PrecisaDeDesenho(int argc, char** argv);

} // namespace zepra::cli
