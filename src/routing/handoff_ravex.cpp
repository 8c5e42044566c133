/*
 * Passes the routing window's company, connection and interaction to the monitoring calls that
 * exchange data with Ravex, and returns their result to the caller. Each hand-off goes through one
 * helper that refreshes the window afterwards, on success and on exception alike. The order number
 * or the ticked vehicles are read before the call, because the refresh can reopen the lists they
 * come from.
 */
#include "handoff_ravex.h"

namespace zepra::routing {
namespace {

const QString kSemPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

operacao::Contexto ContextoDa(const TF_IntegracaoPedidosRoteirizacao& janela) {
    return {janela.Conexao(), janela.estado.cmbEmpresa.value_or(0), &janela.Interacao(), nullptr};
}

// The action, then `depois` on every path (the lists follow what the platform changed).
template <class Acao, class Depois>
ResultadoHandoff DepoisSempre(Acao acao, Depois depois) {
    ResultadoHandoff r;
    try {
        r = acao();
    } catch (...) {
        // The exception goes on to the caller only after the refresh, so the window does not keep
        // showing the state from before the call.
        depois();
        throw;
    }
    depois();
    return r;
}

} // namespace

ResultadoHandoff EnviaPedidoRavex(TF_IntegracaoPedidosRoteirizacao& janela, const std::set<long long>& reenviar) {
    db::Dataset& pedidos = janela.Q_Pedidos;
    if (!pedidos.isOpen() || pedidos.currentRow() < 0) {
        janela.Interacao().message(MessageKind::Error, kSemPedido);
        return {};
    }
    const qlonglong pedido = pedidos.field(QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
    return DepoisSempre([&] { return monitoring::EnviaPedidoRavex(ContextoDa(janela), pedido, reenviar); },
                   [&] { janela.B_LocalizarClick(); });
}

ResultadoHandoff ProcessaRetornoRavex(TF_IntegracaoPedidosRoteirizacao& janela) {
    return DepoisSempre([&] { return monitoring::BuscaRotasRavex(ContextoDa(janela)); },
                   [&] { janela.B_LocalizarClick(); });
}

ResultadoHandoff EnviaVeiculosRavex(TF_IntegracaoPedidosRoteirizacao& janela) {
    db::Dataset& veiculos = janela.qryVeiculos;
    // the ticked rows, in list order
    std::vector<int> codigos;
    std::vector<size_t> linhas;
    const int selecionado = veiculos.columnIndex(QStringLiteral("SELECIONADO"));
    const int codigo = veiculos.columnIndex(QStringLiteral("CODIGO"));
    // Without both columns the code list stays empty, and the monitoring call is still made with
    // no vehicles.
    if (selecionado >= 0 && codigo >= 0)
        for (size_t linha = 0; linha < veiculos.rowCount(); ++linha) {
            if (veiculos.value(linha, selecionado).toInt() != 1) continue;
            codigos.push_back(veiculos.value(linha, codigo).toInt());
            linhas.push_back(linha);
        }
    return DepoisSempre(
        [&] {
            // `i` is a position in `codigos`; `linhas` is filled in step with it, so linhas[i] is
            // the list row of that vehicle.
            return monitoring::EnviaVeiculosRavex(ContextoDa(janela), codigos, [&](size_t i) {
                veiculos.setCurrentRow(static_cast<long>(linhas[i]));
            });
        },
        [&] {
            if (veiculos.isOpen()) {
                veiculos.open(janela.Conexao());
                janela.pgCargaInicialChange();  // the grid follows the list read again
            }
        });
}

} // namespace zepra::routing
