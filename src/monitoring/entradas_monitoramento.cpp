#include "entradas_monitoramento.h"

namespace zepra::monitoring {
namespace {

// The opening sequence: the window for the company, panels hidden, shown, the action run,
// shown again modally; released on every path.
template <class Prepara, class Acao>
ResultadoMonitoramento Abre(const operacao::Contexto& ctx, Prepara prepara, Acao acao) {
    ResultadoMonitoramento r;
    TF_IntegracaoMonitoramentoViagens monitor(ctx.conn, ctx.Interacao());
    monitor.vCodigoEmpresa = ctx.empresa;
    prepara(monitor);
    monitor.ExecutaComoProgresso([&] { acao(monitor); });
    r.executado = true;
    r.houveErro = monitor.HouveErro();
    r.linhas = monitor.memoRetorno();
    r.chamadaParada = monitor.ChamadaParada();
    return r;
}

// The manifest operations: the window shown (settings of the company's layout), then the button.
template <class Prepara, class Acao>
ResultadoMonitoramento Mostra(const operacao::Contexto& ctx, Prepara prepara, Acao acao) {
    ResultadoMonitoramento r;
    TF_IntegracaoMonitoramentoViagens monitor(ctx.conn, ctx.Interacao());
    monitor.vCodigoEmpresa = ctx.empresa;
    prepara(monitor);
    monitor.FormShow();
    const size_t antes = monitor.memoRetorno().size();
    acao(monitor);
    r.executado = true;
    r.houveErro = monitor.HouveErro();
    r.linhas = monitor.memoRetorno();
    r.linhasDaOperacao = r.linhas.size() - antes;
    r.chamadaParada = monitor.ChamadaParada();
    return r;
}

} // namespace

ResultadoMonitoramento OperaRomaneio(const operacao::Contexto& ctx, OperacaoRomaneio operacao, long long romaneio,
                                     const std::set<long long>& reenviar) {
    return Mostra(
        ctx,
        [&](TF_IntegracaoMonitoramentoViagens& m) {
            m.vSequencialRomaneio = static_cast<double>(romaneio);
            if (operacao == OperacaoRomaneio::Envia) m.vReenviarChamadas = reenviar;
        },
        [operacao](TF_IntegracaoMonitoramentoViagens& m) {
            switch (operacao) {
            case OperacaoRomaneio::Envia: m.btn_EnviaClick(); break;
            case OperacaoRomaneio::Resolve: m.btnCorrigeClick(); break;
            case OperacaoRomaneio::Cancela: m.btnCancelaClick(); break;
            }
        });
}

ResultadoMonitoramento CancelaRotaRavex(const operacao::Contexto& ctx, long long retorno) {
    return Mostra(
        ctx, [retorno](TF_IntegracaoMonitoramentoViagens& m) { m.vidRetornoRoteirizador = static_cast<double>(retorno); },
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnCancelaRotaClick(); });
}

bool RegistraIdChamada(const operacao::Contexto& ctx, long long chamada, const QString& id) {
    TF_IntegracaoMonitoramentoViagens monitor(ctx.conn, ctx.Interacao());
    monitor.vCodigoEmpresa = ctx.empresa;
    return monitor.RegistraIdChamada(chamada, id);
}

ResultadoMonitoramento EnviaPedidoRavex(const operacao::Contexto& ctx, long long pedido,
                                  const std::set<long long>& reenviar) {
    return Abre(
        ctx,
        [pedido, &reenviar](TF_IntegracaoMonitoramentoViagens& m) {
            m.vSequencialPedido = static_cast<double>(pedido);
            m.vReenviarChamadas = reenviar;
        },
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnEnviaPedidosClick(); });
}

ResultadoMonitoramento BuscaRotasRavex(const operacao::Contexto& ctx) {
    return Abre(
        ctx, [](TF_IntegracaoMonitoramentoViagens&) {},
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnProcessaRetornoClick(); });
}

ResultadoMonitoramento EnviaVeiculosRavex(const operacao::Contexto& ctx, const std::vector<int>& veiculos,
                                    const std::function<void(size_t)>& aoEnviar) {
    return Abre(
        ctx, [](TF_IntegracaoMonitoramentoViagens&) {},
        [&](TF_IntegracaoMonitoramentoViagens& m) {
            for (size_t i = 0; i < veiculos.size(); ++i) {
                if (aoEnviar) aoEnviar(i);
                m.vCodigoEquipamento = veiculos[i];
                m.btnEnviaCargaClick();
            }
        });
}

} // namespace zepra::monitoring
