#pragma once
// The routing window joins the module through the host's window hook; the host names the
// window, the window knows nothing of the host.
namespace zepra::host::janelas {

/// Makes Ex_F_IntegracaoPedidosRoteirizacao open TF_IntegracaoPedidosRoteirizacao on the data
/// module's connection, and the SEFAZ check of its "&Gerar" show the window "Consulta Cliente
/// Sefaz" over it. Done once when the module loads; callable again (tests).
void RegistraJanelaRoteirizacao();

} // namespace zepra::host::janelas
