#include "monitoramento.h"

#include "localizar.h"

#include "common/grid/grid.h"
#include "monitoring/integracao_monitoramento_viagens.h"
#include "monitoring/log_integracao.h"
#include "routing/handoff_ravex.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <iostream>

namespace zepra::cli {

using routing::PaginaPedidos;
using routing::PaginaPrincipal;
using routing::TF_IntegracaoPedidosRoteirizacao;

namespace {

long long numeroPositivo(const QString& texto, const char* opcao) {
    bool ok = false;
    const long long n = texto.trimmed().toLongLong(&ok);
    if (!ok || n <= 0)
        throw UsageError(std::string("valor inválido em --") + opcao + ": " + terminalText(texto));
    return n;
}

} // namespace

int enviarPedido(Context& ctx) {
    const auto texto = takeOption(ctx.args, "pedido");
    requireNoMoreArgs(ctx, "enviar-pedido");
    if (!texto) throw UsageError("enviar-pedido precisa de --pedido N");
    const long long pedido = numeroPositivo(*texto, "pedido");

    TF_IntegracaoPedidosRoteirizacao janela(ctx.conn, ctx.ui);
    janela.FormCreate();
    janela.FormShow();
    const int empresa = requireEmpresa(ctx);
    janela.SelecionaEmpresa(empresa);
    if (janela.Layout() != routing::LayoutRavex) {
        std::cerr << "Erro: a empresa " << empresa
                  << " não usa o Ravex 2.0 (LAYOUT_EXPORTACAO_DADOS deve ser 4)\n";
        return kSaidaFalha;
    }
    auto& e = janela.estado;
    e.pgPrincipal = PaginaPrincipal::Pedidos;
    e.pgPedidos = PaginaPedidos::Pendentes;
    if (ctx.de) e.edtDataInicial = *ctx.de;
    if (ctx.ate) e.edtDataFinal = *ctx.ate;
    if (!janela.B_LocalizarClick()) return kSaidaFalha;
    if (!janela.Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido)) {
        std::cerr << "Erro: o pedido " << pedido << " não está na lista Pendentes da empresa " << empresa
                  << " no período\n";
        return kSaidaFalha;
    }
    const routing::ResultadoHandoff r = routing::EnviaPedidoRavex(janela);
    return r.executado && !r.houveErro ? kSaidaSucesso : kSaidaFalha;
}

Command comandoEnviarPedido() {
    return {"enviar-pedido",
            "envia ao Ravex um pedido pendente com os cadastros que lhe faltam (o \"Enviar\" do layout 4)",
            "--pedido N",
            {{"--pedido N", "o pedido (precisa estar na página Pendentes da empresa no período)"}},
            "Só para empresas do layout Ravex 2.0 (LAYOUT_EXPORTACAO_DADOS = 4). Pela janela de\n"
            "monitoramento: envia o tipo de cliente, o cliente e os produtos que o Ravex ainda não\n"
            "conhece, o pedido e seus itens, e marca o pedido como enviado (\"API\"). As linhas de\n"
            "progresso vão para stderr; cada chamada fica no log de integração (log-integracao).\n"
            "Período (--de/--ate): o da página Pendentes, por padrão os últimos 30 dias.",
            exitCodes("o pedido foi enviado e marcado",
                      "a empresa não é do layout 4, o pedido não está na lista, ou uma chamada falhou "
                      "(linha vermelha)"),
            enviarPedido};
}

int logIntegracao(Context& ctx) {
    monitoring::FiltroLog f;
    if (const auto api = takeOption(ctx.args, "api")) f.idApi = static_cast<int>(numeroPositivo(*api, "api"));
    if (const auto r = takeOption(ctx.args, "recurso")) f.recurso = r->trimmed();
    if (const auto s = takeOption(ctx.args, "situacao")) {
        f.situacao = s->trimmed().toLower();
        if (f.situacao != QLatin1String("concluida") && f.situacao != QLatin1String("pendente"))
            throw UsageError("--situacao deve ser concluida ou pendente");
    }
    if (const auto c = takeOption(ctx.args, "chave")) f.chave = c->trimmed();
    if (const auto t = takeOption(ctx.args, "texto")) f.texto = t->trimmed();
    if (const auto u = takeOption(ctx.args, "ultimos")) f.limite = numeroPositivo(*u, "ultimos");
    const bool csv = takeFlag(ctx.args, "csv");
    const bool json = takeFlag(ctx.args, "json");
    requireNoMoreArgs(ctx, "log-integracao");
    if (ctx.de) f.de = QDateTime(*ctx.de, QTime(0, 0));
    if (ctx.ate) f.ate = QDateTime(*ctx.ate, QTime(23, 59, 59));

    const auto linhas = monitoring::ConsultaLog(ctx.conn, f);

    // the rows as a grid, printed the way the other lists are
    db::Dataset ds;
    std::vector<db::Column> colunas;
    auto coluna = [&colunas](const char* nome, db::ValueKind tipo = db::ValueKind::Text) {
        colunas.push_back(db::Column{QString::fromLatin1(nome), 0, tipo});
    };
    coluna("ID", db::ValueKind::Integer);
    coluna("TIMESTAMP_LOG");
    coluna("API");
    coluna("RECURSO");
    coluna("IDENTIFICADOR");
    coluna("CHAVE");
    coluna("SITUACAO");
    coluna("JSON_ENVIO");
    coluna("JSON_RETORNO");
    ds.defineColumns(colunas);
    for (const auto& l : linhas)
        ds.appendRow({QVariant(l.id), l.timestamp, l.api, l.recurso, l.identificador, l.chave, l.situacao,
                      l.envio, l.retorno});
    grid::GridDefinition d;
    d.addColumn(QStringLiteral("ID"), QStringLiteral("Id"));
    d.addColumn(QStringLiteral("TIMESTAMP_LOG"), QStringLiteral("Data"));
    d.addColumn(QStringLiteral("API"), QStringLiteral("API"));
    d.addColumn(QStringLiteral("RECURSO"), QStringLiteral("Recurso"));
    d.addColumn(QStringLiteral("IDENTIFICADOR"), QStringLiteral("Identificador"));
    d.addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave"));
    d.addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"));
    if (json) {
        d.addColumn(QStringLiteral("JSON_ENVIO"), QStringLiteral("Enviado"));
        d.addColumn(QStringLiteral("JSON_RETORNO"), QStringLiteral("Recebido"));
    }
    grid::Grid grade(ds, std::move(d));
    imprimeGrid(grade, std::cout, csv);
    std::cout.flush();
    return kSaidaSucesso;
}

int monitoramento(Context& ctx) {
    if (ctx.args.isEmpty() || ctx.args.front().startsWith(QLatin1String("--")))
        throw UsageError("monitoramento precisa da operação: envia, resolve, cancela ou cancela-rota");
    const QString operacao = ctx.args.takeFirst().trimmed().toLower();
    const bool rota = operacao == QLatin1String("cancela-rota");
    if (!rota && operacao != QLatin1String("envia") && operacao != QLatin1String("resolve") &&
        operacao != QLatin1String("cancela"))
        throw UsageError("operação de monitoramento desconhecida: " + terminalText(operacao) +
                         " (envia, resolve, cancela ou cancela-rota)");
    const auto romaneio = takeOption(ctx.args, "romaneio");
    const auto retorno = takeOption(ctx.args, "retorno");
    requireNoMoreArgs(ctx, "monitoramento");
    if (rota && !retorno) throw UsageError("monitoramento cancela-rota precisa de --retorno N");
    if (!rota && !romaneio) throw UsageError("monitoramento " + operacao.toStdString() + " precisa de --romaneio N");
    if (rota && romaneio) throw UsageError("--romaneio não se aplica a cancela-rota");
    if (!rota && retorno) throw UsageError("--retorno só se aplica a cancela-rota");

    monitoring::TF_IntegracaoMonitoramentoViagens janela(ctx.conn, ctx.ui);
    janela.vCodigoEmpresa = requireEmpresa(ctx);
    if (rota)
        janela.vidRetornoRoteirizador = static_cast<double>(numeroPositivo(*retorno, "retorno"));
    else
        janela.vSequencialRomaneio = static_cast<double>(numeroPositivo(*romaneio, "romaneio"));
    janela.FormShow();
    if (operacao == QLatin1String("envia")) {
        janela.btn_EnviaClick();
    } else if (operacao == QLatin1String("resolve")) {
        janela.btnCorrigeClick();
    } else if (operacao == QLatin1String("cancela")) {
        const size_t antes = janela.memoRetorno().size();
        janela.btnCancelaClick();
        if (janela.memoRetorno().size() == antes) {
            std::cerr << "Cancelamento não confirmado: nada foi feito\n";
            return kSaidaFalha;
        }
    } else {
        janela.btnCancelaRotaClick();
    }
    return janela.HouveErro() ? kSaidaFalha : kSaidaSucesso;
}

Command comandoMonitoramento() {
    return {"monitoramento",
            "move um romaneio pela plataforma de monitoramento (Envia, Resolve, Cancela) ou cancela uma rota do Ravex",
            "envia|resolve|cancela --romaneio N | cancela-rota --retorno N",
            {{"envia --romaneio N", "o \"Envia\" da janela de monitoramento para o romaneio N da empresa"},
             {"resolve --romaneio N", "o \"Resolve\": retoma o passo seguinte ao último que deu certo"},
             {"cancela --romaneio N", "o \"Cancela\", depois da pergunta de confirmação (--sim responde Sim)"},
             {"cancela-rota --retorno N", "cancela no Ravex a rota N e seus pedidos"}},
            "A plataforma é a do layout de integração da empresa 1 (LAYOUT_INTEGRACAO: P Pathfind,\n"
            "T Trafegus, X Ravex), como na janela. As linhas de progresso vão para stderr; cada\n"
            "chamada fica no log de integração (log-integracao). No Ravex, envia manda a viagem\n"
            "faturada, as entregas, as notas fiscais e seus itens, retomando do ponto em que parou;\n"
            "cancela cancela a viagem e limpa os ids, para o próximo envia começar do zero. No\n"
            "Trafegus, o código da aplicação (cabeçalho X-App-Trafegus) vem da seção [Trafegus],\n"
            "chave aplicacao, do zepra.ini (ZEPRA_INI); sem ele nada é enviado.",
            exitCodes("a operação terminou sem linha vermelha",
                      "uma verificação ou chamada falhou (linha vermelha, o motivo nela e no log de "
                      "integração; no Trafegus também a inclusão recusada do ajudante, embora a viagem "
                      "siga), falta o código da aplicação Trafegus, ou o cancelamento não foi confirmado"),
            monitoramento};
}

Command comandoLogIntegracao() {
    return {"log-integracao",
            "mostra o log de integração das plataformas (uma linha por chamada)",
            "[--api N] [--recurso R] [--situacao concluida|pendente] [--chave K] [--texto T] "
            "[--ultimos N] [--csv] [--json]",
            {{"--api N", "só a API N do Console de Integração (1 Pathfind, 2 Trafegus, 3 Ravex no demo)"},
             {"--recurso R", "só o recurso R (enviarPedido, obterRotas…; maiúsculas não importam)"},
             {"--situacao S", "concluida (status 200 a 299) ou pendente (as que pedem atenção)"},
             {"--chave K", "só a chave K (pedido, romaneio, id da plataforma…)"},
             {"--texto T", "só as linhas cujo identificador contém T"},
             {"--ultimos N", "só as N linhas mais recentes"},
             {"--csv", "separado por ';' em vez da tabela alinhada"},
             {"--json", "acrescenta o que foi enviado e o que foi recebido em cada chamada"}},
            "Mais antigas primeiro. --de/--ate filtram pela data e hora de cada linha (sem elas,\n"
            "todas). Senhas e tokens aparecem como \"***\".",
            exitCodes("a consulta foi feita (mesmo sem linhas)", "a consulta falhou"),
            logIntegracao};
}

} // namespace zepra::cli
