/*
 * Obtains one route list text, from the caller or from the service, and passes that same text to a
 * single import object. The import's result decides whether its window is shown. Failures in the
 * settings, the service or the saving leave as exceptions before any import starts.
 */
#include "processa_retorno_visilog.h"

#include "importacao_visilog_rotas.h"
#include "servico_visilog.h"

#include "common/arquivo_saida.h"

#include <memory>

namespace zepra::returns::visilog {

ResultadoRetornoVisilog ProcessaRetornoVisilog(const db::Connection& conn, UserInteraction& ui,
                                               const PedidoRetornoVisilog& pedido,
                                               const OpcoesRetornoVisilog& opcoes) {
    // the window is released on every path, an exception included
    auto importacao = std::make_unique<TF_ImportacaoVisilogRotas>(conn, ui);

    QString lista;
    if (opcoes.rotas) {
        // With a list given by the caller, the settings are not read, the service is not called
        // and salvarEm is ignored.
        lista = *opcoes.rotas;
    } else {
        const ConfiguracaoVisilog config = opcoes.arquivoConfiguracao.isEmpty()
                                               ? ConfiguracaoVisilogInstalacao()
                                               : LeConfiguracaoVisilog(opcoes.arquivoConfiguracao);
        auto cliente = std::make_shared<ClienteSoapVisilog>();
        // The setting is in seconds and the client takes milliseconds: 30 becomes 30000.
        cliente->TempoLimiteMs = config.tempoLimiteS * 1000;
        cliente->AoAguardar = [&ui] { ui.processEvents(); };
        auto servico = CriaServicoVisilog(false, config.EnderecoServico(), cliente, &config);
        const PedidoRotasVisilog rotas{pedido.senha, pedido.usuario,
                                       pedido.de.toString(QStringLiteral("dd/MM/yyyy")),
                                       pedido.ate.toString(QStringLiteral("dd/MM/yyyy"))};
        lista = BuscaRotasVisilog(*servico, config, rotas);
        if (!opcoes.salvarEm.isEmpty()) {
            try {
                // Saved before the import runs, so the answer stays on disk whatever the import
                // does with it, a "[]" answer included.
                GravaArquivoSaida(opcoes.salvarEm, lista.toUtf8());
            } catch (const std::exception& e) {
                throw ErroVisilog(QStringLiteral("Não foi possível gravar a lista de rotas em %1: %2")
                                      .arg(opcoes.salvarEm, QString::fromUtf8(e.what()))
                                      .toStdString());
            }
        }
    }

    ResultadoRetornoVisilog r;
    // The whole text is compared, so "[ ]" goes on to the importer. Neither callback runs on this
    // early return.
    if (lista == QStringLiteral("[]")) {
        ui.message(MessageKind::Warning, MsgSemRotasNoPeriodo);
        r.semRotas = true;
        return r;
    }
    if (opcoes.antesDeImportar) opcoes.antesDeImportar(*importacao);
    r.resultado = importacao->processaRetorno(lista, pedido.empresa);
    r.pedidosAceitos = importacao->Resultado().pedidosAceitos;
    r.inconsistencias = importacao->Resultado().contador;
    // A new return id or -1 opens no window here.
    if (r.resultado == 0) {
        if (opcoes.mostraJanela)
            opcoes.mostraJanela(*importacao);
        else
            importacao->MostraModal();
    }
    if (opcoes.depoisDeImportar) opcoes.depoisDeImportar(*importacao);
    return r;
}

} // namespace zepra::returns::visilog
