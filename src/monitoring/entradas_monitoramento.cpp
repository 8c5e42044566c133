/*
 * Runs monitoring operations, each call on its own TF_IntegracaoMonitoramentoViagens that lives
 * only until the call returns. Most entries go through Executa: it sets the company, lets the
 * first lambda fill in the inputs, shows the window or starts the progress run, lets the second
 * lambda press the button, and gathers what was written into the result. The order matters, since
 * the show step must already find the company and inputs set.
 */
#include "entradas_monitoramento.h"

namespace zepra::monitoring {
namespace {

// How the window runs the action: behind its progress panel (the Ravex hand-offs: panels hidden,
// shown, the action run, shown again modally), or shown first with its company's settings and
// the button pressed (the manifest operations; the show step's lines are not the operation's).
enum class Modo { Progresso, Mostrada };

// The window for the company, prepared, the action run; released on every path.
template <class Prepara, class Acao>
ResultadoMonitoramento Executa(const operacao::Contexto& ctx, Modo modo, Prepara prepara, Acao acao) {
    ResultadoMonitoramento r;
    TF_IntegracaoMonitoramentoViagens monitor(ctx.conn, ctx.Interacao());
    monitor.vCodigoEmpresa = ctx.empresa;
    prepara(monitor);
    size_t antes = 0;
    if (modo == Modo::Progresso) {
        monitor.ExecutaComoProgresso([&] { acao(monitor); });
    } else {
        monitor.FormShow();
        // Marks where the show step's lines end: with 3 lines now and 8 after the action,
        // linhasDaOperacao is 5. The subtraction is unsigned, so it relies on the action not
        // shortening the memo.
        antes = monitor.memoRetorno().size();
        acao(monitor);
    }
    r.executado = true;
    r.houveErro = monitor.HouveErro();
    r.linhas = monitor.memoRetorno();
    // In Progresso the count keeps its default 0, even when linhas has entries.
    if (modo == Modo::Mostrada) r.linhasDaOperacao = r.linhas.size() - antes;
    r.chamadaParada = monitor.ChamadaParada();
    return r;
}

} // namespace

ResultadoMonitoramento OperaRomaneio(const operacao::Contexto& ctx, OperacaoRomaneio operacao, long long romaneio,
                                     const std::set<long long>& reenviar) {
    return Executa(
        ctx, Modo::Mostrada,
        [&](TF_IntegracaoMonitoramentoViagens& m) {
            // The core holds its keys as double, which is exact for whole numbers up to 2^53.
            m.vSequencialRomaneio = static_cast<double>(romaneio);
            if (operacao == OperacaoRomaneio::Envia) m.vReenviarChamadas = reenviar;
        },
        [operacao](TF_IntegracaoMonitoramentoViagens& m) {
            // A new OperacaoRomaneio value needs its case here: without one the window would be
            // shown, nothing pressed, and executado would still be true.
            switch (operacao) {
            case OperacaoRomaneio::Envia: m.btn_EnviaClick(); break;
            case OperacaoRomaneio::Resolve: m.btnCorrigeClick(); break;
            case OperacaoRomaneio::Cancela: m.btnCancelaClick(); break;
            }
        });
}

ResultadoMonitoramento CancelaRotaRavex(const operacao::Contexto& ctx, long long retorno) {
    return Executa(
        ctx, Modo::Mostrada,
        [retorno](TF_IntegracaoMonitoramentoViagens& m) { m.vidRetornoRoteirizador = static_cast<double>(retorno); },
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnCancelaRotaClick(); });
}

bool RegistraIdChamada(const operacao::Contexto& ctx, long long chamada, const QString& id) {
    // Does not use Executa: no window is shown and no progress run started, and only the bool
    // leaves this function.
    TF_IntegracaoMonitoramentoViagens monitor(ctx.conn, ctx.Interacao());
    monitor.vCodigoEmpresa = ctx.empresa;
    return monitor.RegistraIdChamada(chamada, id);
}

ResultadoMonitoramento EnviaPedidoRavex(const operacao::Contexto& ctx, long long pedido,
                                  const std::set<long long>& reenviar) {
    return Executa(
        ctx, Modo::Progresso,
        [pedido, &reenviar](TF_IntegracaoMonitoramentoViagens& m) {
            m.vSequencialPedido = static_cast<double>(pedido);
            m.vReenviarChamadas = reenviar;
        },
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnEnviaPedidosClick(); });
}

ResultadoMonitoramento BuscaRotasRavex(const operacao::Contexto& ctx) {
    return Executa(
        ctx, Modo::Progresso, [](TF_IntegracaoMonitoramentoViagens&) {},
        [](TF_IntegracaoMonitoramentoViagens& m) { m.btnProcessaRetornoClick(); });
}

ResultadoMonitoramento EnviaVeiculosRavex(const operacao::Contexto& ctx, const std::vector<int>& veiculos,
                                    const std::function<void(size_t)>& aoEnviar) {
    return Executa(
        ctx, Modo::Progresso, [](TF_IntegracaoMonitoramentoViagens&) {},
        [&](TF_IntegracaoMonitoramentoViagens& m) {
            // All vehicles share one core, so their lines accumulate in a single result. The code
            // must be set before each click, as the button takes no argument. An empty list
            // presses nothing and still returns executado true.
            for (size_t i = 0; i < veiculos.size(); ++i) {
                // The callback is optional, and calling an empty std::function would throw
                // std::bad_function_call.
                if (aoEnviar) aoEnviar(i);
                m.vCodigoEquipamento = veiculos[i];
                m.btnEnviaCargaClick();
            }
        });
}

} // namespace zepra::monitoring
