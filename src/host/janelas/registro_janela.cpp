#include "registro_janela.h"

#include "host/modulo.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "registry/views/f_consulta_cliente_sefaz_multi_selecao.h"

#include <memory>

namespace zepra::host::janelas {

void RegistraJanelaRoteirizacao() {
    host::RegistraJanelaRoteirizacao(
        [](host::TDataModule_Library& dm) -> std::unique_ptr<forms::TF_Single_Form5> {
            return std::make_unique<routing::views::TF_IntegracaoPedidosRoteirizacao>(dm.Database1.Conexao());
        });
    // the window remembers its user's choices between openings
    using routing::views::TF_IntegracaoPedidosRoteirizacao;
    TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias() = &TF_IntegracaoPedidosRoteirizacao::ArquivoPreferenciasPadrao;
    // the SEFAZ check of "&Gerar" shows its window over the module's routing window
    registry::views::RegistraJanelaConsultaSefaz(
        [] { return static_cast<QWidget*>(host::F_IntegracaoPedidosRoteirizacao.data()); });
}

namespace {

// when the module is loaded, before the host calls any entry point
[[maybe_unused]] const bool g_registrada = (RegistraJanelaRoteirizacao(), true);

} // namespace

} // namespace zepra::host::janelas
