// The module shows the trip-monitoring window for every routing hand-off.
#include "f_integracao_monitoramento_viagens.h"

namespace zepra::monitoring::views {
namespace {

// when the module is loaded, before the host calls any entry point
[[maybe_unused]] const bool g_registrada = (RegistraJanelaMonitoramento(), true);

} // namespace
} // namespace zepra::monitoring::views
