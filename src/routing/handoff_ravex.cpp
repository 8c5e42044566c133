#include "handoff_ravex.h"

namespace zepra::routing {
namespace {

using monitoring::TF_IntegracaoMonitoramentoViagens;

const QString kSemPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

// The opening sequence: the window for the routing window's company, panels hidden, shown,
// the action run, shown again modally; released on every path.
template <class Prepara, class Acao>
ResultadoHandoff Abre(TF_IntegracaoPedidosRoteirizacao& janela, Prepara prepara, Acao acao) {
    ResultadoHandoff r;
    TF_IntegracaoMonitoramentoViagens monitor(janela.Conexao(), janela.Interacao());
    monitor.vCodigoEmpresa = janela.estado.cmbEmpresa.value_or(0);
    prepara(monitor);
    monitor.ExecutaComoProgresso([&] { acao(monitor); });
    r.executado = true;
    r.houveErro = monitor.HouveErro();
    r.linhas = monitor.memoRetorno();
    r.chamadaParada = monitor.ChamadaParada();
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
    ResultadoHandoff r;
    try {
        r = Abre(
            janela,
            [pedido, &reenviar](TF_IntegracaoMonitoramentoViagens& m) {
                m.vSequencialPedido = static_cast<double>(pedido);
                m.vReenviarChamadas = reenviar;
            },
            [](TF_IntegracaoMonitoramentoViagens& m) { m.btnEnviaPedidosClick(); });
    } catch (...) {
        janela.B_LocalizarClick();
        throw;
    }
    janela.B_LocalizarClick();
    return r;
}

ResultadoHandoff ProcessaRetornoRavex(TF_IntegracaoPedidosRoteirizacao& janela) {
    ResultadoHandoff r;
    try {
        r = Abre(
            janela, [](TF_IntegracaoMonitoramentoViagens&) {},
            [](TF_IntegracaoMonitoramentoViagens& m) { m.btnProcessaRetornoClick(); });
    } catch (...) {
        janela.B_LocalizarClick();
        throw;
    }
    janela.B_LocalizarClick();
    return r;
}

ResultadoHandoff EnviaVeiculosRavex(TF_IntegracaoPedidosRoteirizacao& janela) {
    db::Dataset& veiculos = janela.qryVeiculos;
    ResultadoHandoff r;
    auto releLista = [&] {
        if (veiculos.isOpen()) {
            veiculos.open(janela.Conexao());
            janela.pgCargaInicialChange();  // the grid follows the list read again
        }
    };
    try {
        r = Abre(
            janela, [](TF_IntegracaoMonitoramentoViagens&) {},
            [&veiculos](TF_IntegracaoMonitoramentoViagens& m) {
                const int selecionado = veiculos.columnIndex(QStringLiteral("SELECIONADO"));
                const int codigo = veiculos.columnIndex(QStringLiteral("CODIGO"));
                if (selecionado < 0 || codigo < 0) return;
                for (size_t linha = 0; linha < veiculos.rowCount(); ++linha) {
                    if (veiculos.value(linha, selecionado).toInt() != 1) continue;
                    veiculos.setCurrentRow(static_cast<long>(linha));
                    m.vCodigoEquipamento = veiculos.value(linha, codigo).toInt();
                    m.btnEnviaCargaClick();
                }
            });
    } catch (...) {
        releLista();
        throw;
    }
    releLista();
    return r;
}

void RegistraHandoffsRavex() {
    TF_IntegracaoPedidosRoteirizacao::CargaVeiculosRavex = [](TF_IntegracaoPedidosRoteirizacao& janela) {
        const ResultadoHandoff h = EnviaVeiculosRavex(janela);
        ResultadoCarga r;
        r.situacao = h.houveErro ? ResultadoCarga::Situacao::Falhou : ResultadoCarga::Situacao::Enviada;
        return r;
    };
}

} // namespace zepra::routing
