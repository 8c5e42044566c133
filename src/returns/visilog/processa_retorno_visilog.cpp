#include "processa_retorno_visilog.h"

#include "importacao_visilog_rotas.h"
#include "servico_visilog.h"

#include "common/arquivo_saida.h"

#include <memory>

namespace zepra::returns::visilog {

ResultadoRetornoVisilog ProcessaRetornoVisilog(routing::TF_IntegracaoPedidosRoteirizacao& janela,
                                               const OpcoesRetornoVisilog& opcoes) {
    UserInteraction& ui = janela.Interacao();
    const int empresa = janela.estado.cmbEmpresa.value_or(0);
    // the window is released on every path, an exception included
    auto importacao = std::make_unique<TF_ImportacaoVisilogRotas>(janela.Conexao(), ui);

    QString lista;
    if (opcoes.rotas) {
        lista = *opcoes.rotas;
    } else {
        const ConfiguracaoVisilog config = opcoes.arquivoConfiguracao.isEmpty()
                                               ? ConfiguracaoVisilogInstalacao()
                                               : LeConfiguracaoVisilog(opcoes.arquivoConfiguracao);
        auto cliente = std::make_shared<ClienteSoapVisilog>();
        cliente->TempoLimiteMs = config.tempoLimiteS * 1000;
        cliente->AoAguardar = [&ui] { ui.processEvents(); };
        auto servico = CriaServicoVisilog(false, config.EnderecoServico(), cliente, &config);
        const PedidoRotasVisilog pedido{janela.Parametro(QStringLiteral("SENHA_WS_VISILOG")).toString(),
                                        janela.Parametro(QStringLiteral("USUARIO_WS_VISILOG")).toString(),
                                        janela.estado.edtDataInicial.toString(QStringLiteral("dd/MM/yyyy")),
                                        janela.estado.edtDataFinal.toString(QStringLiteral("dd/MM/yyyy"))};
        lista = BuscaRotasVisilog(*servico, config, pedido);
        if (!opcoes.salvarEm.isEmpty()) {
            try {
                GravaArquivoSaida(opcoes.salvarEm, lista.toUtf8());
            } catch (const std::exception& e) {
                throw ErroVisilog(QStringLiteral("Não foi possível gravar a lista de rotas em %1: %2")
                                      .arg(opcoes.salvarEm, QString::fromUtf8(e.what()))
                                      .toStdString());
            }
        }
    }

    ResultadoRetornoVisilog r;
    if (lista == QStringLiteral("[]")) {
        ui.message(MessageKind::Warning, MsgSemRotasNoPeriodo);
        r.semRotas = true;
        return r;
    }
    if (opcoes.antesDeImportar) opcoes.antesDeImportar(*importacao);
    r.resultado = importacao->processaRetorno(lista, empresa);
    r.pedidosAceitos = importacao->Resultado().pedidosAceitos;
    r.inconsistencias = importacao->Resultado().contador;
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
