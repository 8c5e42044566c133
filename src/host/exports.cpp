// The module's three entry points, with C linkage. Each argument sits where the host's
// declaration puts it; on x86-64 all three travel in registers, as the host expects. No C++
// exception ever crosses this boundary: what escapes goes to the error window.
#include "exports.h"
#include "modulo.h"

#define ZEPRA_EXPORT extern "C" __attribute__((visibility("default")))

/// Adopts the host's open connection, reads (and deletes) the session parameters, sets the
/// language and installs the error window as the exception handler.
ZEPRA_EXPORT void DBSync(void* /*reservado*/, PGconn* host, void* /*reservado*/) noexcept {
    try {
        zepra::host::DBSync(host);
    } catch (...) {
        zepra::host::ReportaErroEntrada(std::current_exception());
    }
}

/// Opens the routing window: modal (non-zero) after the server clock check, or modeless.
ZEPRA_EXPORT void Ex_F_IntegracaoPedidosRoteirizacao(void* /*reservado*/, unsigned char modal,
                                                     void* /*nao_usado*/) noexcept {
    try {
        zepra::host::Ex_F_IntegracaoPedidosRoteirizacao(modal != 0);
    } catch (...) {
        zepra::host::ReportaErroEntrada(std::current_exception());
    }
}

/// Frees the module-wide objects; the host may unload the module afterwards.
ZEPRA_EXPORT void LibExit() noexcept {
    try {
        zepra::host::LibExit();
    } catch (...) {
        zepra::host::ReportaErroEntrada(std::current_exception());
    }
}
