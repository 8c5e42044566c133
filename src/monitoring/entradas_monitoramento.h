#pragma once
// The trip-monitoring operations as entries: a manifest moved through the company's platform
// (Envia, Resolve, Cancela), a Ravex route cancelled, a call left without an answer recorded;
// and those of routing layout 4 that the routing window hands over (one order, the planned
// routes, vehicles). Each opens the window's core for the company, runs its button with what
// is given here, and says what the window wrote; the windows, the command line and a service
// call them. The trip-monitoring window itself keeps one core while it is open and runs the
// same buttons on it.
#include "integracao_monitoramento_viagens.h"

#include "common/operacao.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace zepra::monitoring {

/// What the trip-monitoring window wrote while it ran.
struct ResultadoMonitoramento {
    bool executado = false;  ///< the window was opened (not refused before)
    bool houveErro = false;  ///< a red line was written
    std::vector<LinhaProgresso> linhas;
    /// The platform call left without an answer that stopped the window, if any.
    std::optional<EnvioMonitoramento> chamadaParada;
    /// Lines the operation wrote (those of the show step not counted).
    size_t linhasDaOperacao = 0;
};

enum class OperacaoRomaneio {
    Envia,    ///< "Envia"
    Resolve,  ///< "Resolve": the step after the last that worked
    Cancela,  ///< "Cancela", after the question "Atenção! Confirma o cancelamento?!"
};

/// A manifest of the company through the platform of its integration layout. `reenviar` (Envia
/// only): calls left without an answer that the user chose to send again.
ResultadoMonitoramento OperaRomaneio(const operacao::Contexto& ctx, OperacaoRomaneio operacao, long long romaneio,
                                     const std::set<long long>& reenviar = {});

/// The Ravex route of return `retorno` and its orders cancelled.
ResultadoMonitoramento CancelaRotaRavex(const operacao::Contexto& ctx, long long retorno);

/// What the platform holds for call `chamada` left without an answer, recorded by hand (see
/// TF_IntegracaoMonitoramentoViagens::RegistraIdChamada); false with a red line when refused.
bool RegistraIdChamada(const operacao::Contexto& ctx, long long chamada, const QString& id);

/// "Enviar" of one order (SEQUENCIAL_PEDIDO). `reenviar`: calls left without an answer that
/// the user chose to send again.
ResultadoMonitoramento EnviaPedidoRavex(const operacao::Contexto& ctx, long long pedido,
                                  const std::set<long long>& reenviar = {});

/// The routes of the period after the last retrieval become manifests.
ResultadoMonitoramento BuscaRotasRavex(const operacao::Contexto& ctx);

/// Each vehicle (CODIGO of the fleet), in order, in one window; `aoEnviar(i)` runs before the
/// i-th is sent (the routing window moves its list's row there).
ResultadoMonitoramento EnviaVeiculosRavex(const operacao::Contexto& ctx, const std::vector<int>& veiculos,
                                    const std::function<void(size_t)>& aoEnviar = {});

} // namespace zepra::monitoring
