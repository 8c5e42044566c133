/*
 * Generates the shipment for a choice of orders from the command line: it reads the choice from
 * the arguments, hands it to the routing code and reports what came back. The --pedidos text
 * becomes a set of numbers before the company is resolved, so a mistyped number ends in a
 * UsageError with no search made. A single GeraRemessa call then does the work, and the rest
 * translates its result into report lines on stdout, error messages on stderr and an exit code.
 * The command description binds the handler to its help text.
 */
#include "gerar.h"

#include "common/operacao.h"
#include "routing/operacoes_roteirizacao.h"

#include <iostream>
#include <set>

namespace zepra::cli {

namespace {

// Empty pieces are skipped and the set removes duplicates, so "12, 7,,12" gives {7, 12}. A piece
// holding just blanks is not empty to the split: it fails the number conversion and is reported,
// like zero, negatives and values too large for long long.
std::set<long long> listaPedidos(const QString& texto) {
    std::set<long long> out;
    for (const QString& parte : texto.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long n = parte.trimmed().toLongLong(&ok);
        if (!ok || n <= 0) throw UsageError("pedido inválido em --pedidos: " + terminalText(parte));
        out.insert(n);
    }
    // Reached with text such as "," or an empty value, where the split leaves no piece to reject.
    if (out.empty()) throw UsageError("--pedidos precisa de ao menos um número");
    return out;
}

} // namespace

int gerar(Context& ctx) {
    const bool enviados = takeFlag(ctx.args, "enviados");
    const bool todos = takeFlag(ctx.args, "todos");
    const auto pedidosTexto = takeOption(ctx.args, "pedidos");
    requireNoMoreArgs(ctx, "gerar");
    // The two booleans are equal when both choices were given or neither was, so this one test
    // refuses both mistakes.
    if (todos == pedidosTexto.has_value())
        throw UsageError("gerar precisa de --pedidos N,N,… ou de --todos (um dos dois)");
    const std::set<long long> pedidos = pedidosTexto ? listaPedidos(*pedidosTexto) : std::set<long long>{};

    const int empresa = requireEmpresa(ctx);
    const operacao::Contexto contexto{ctx.conn, empresa, &ctx.ui, nullptr};
    routing::PedidosRemessa escolha{enviados, {ctx.de, ctx.ate}, std::nullopt};
    if (!todos) escolha.pedidos = pedidos;
    const routing::ResultadoRemessa remessa = routing::GeraRemessa(contexto, escolha);
    // Tested before the refusal below, because that path returns without printing and the message
    // about unlisted orders has to be written here.
    if (!remessa.foraDaLista.empty()) {
        std::cerr << "Erro: " << remessa.desfecho.mensagem.toStdString() << "\n";
        return kSaidaFalha;
    }
    // a refused search was told on the way
    if (remessa.desfecho.classe == operacao::Classe::Recusado && !remessa.geracao.interrompida)
        return kSaidaFalha;

    // A refusal that interrupted the generation also gets here, so that files already written are
    // still reported before the failure code is returned.
    const auto& r = remessa.geracao;
    for (const auto& a : r.arquivos) {
        std::cout << terminalText(a.caminho);
        // An unpublished file is in one of three states: incomplete, with the name holding its
        // lines if there is one; complete but still under its provisional name; or complete with
        // no provisional name left, reported as discarded.
        if (!a.publicado) {
            if (!a.completo)
                std::cout << "  (incompleto" << (a.parcial.isEmpty() ? std::string()
                                                                    : "; linhas em " + terminalText(a.parcial))
                          << ")";
            else if (!a.parcial.isEmpty())
                std::cout << "  (completo, mas com o nome provisório " << terminalText(a.parcial) << ")";
            else
                std::cout << "  (descartado: a geração parou)";
        }
        std::cout << '\n';
    }
    std::cout << "pedidos marcados como enviados: " << r.pedidosMarcados << '\n';
    if (r.clientesMarcados) std::cout << "clientes marcados como enviados: " << r.clientesMarcados << '\n';
    if (!r.retidos.empty()) {
        std::cout << "pedidos não enviados: " << r.retidos.size() << '\n';
        for (const auto& p : r.retidos)
            std::cout << "  " << p.pedido << ": " << terminalText(p.motivo) << '\n';
    }
    // Flushed before stderr is written, so that on a shared terminal the error appears after the
    // list it refers to.
    std::cout.flush();
    if (!r.erro.isEmpty()) std::cerr << "Erro: " << terminalMessage(r.erro) << '\n';
    // Interruption is tested before held-back orders: a run that stopped with two orders held back
    // returns kSaidaFalha, not kSaidaPedidosRetidos.
    if (r.interrompida) return kSaidaFalha;
    return r.retidos.empty() ? kSaidaSucesso : kSaidaPedidosRetidos;
}

// kSaidaUso is described here although gerar never returns it: wrong usage leaves the handler as a
// thrown UsageError.
Command comandoGerar() {
    return {"gerar",
            "gera a remessa dos pedidos marcados (o \"&Gerar\" da janela)",
            "[--enviados] (--pedidos N,N,… | --todos)",
            {{"--pedidos N,N,…", "marca esses pedidos da lista (todos precisam estar nela)"},
             {"--todos", "marca todos os pedidos da lista"},
             {"--enviados", "regera pedidos da página Enviados (sem ela, a página Pendentes)"}},
            "Busca a página Pendentes (ou Enviados) da empresa e do período, marca os pedidos,\n"
            "roda a consulta SEFAZ dos clientes (só em Pendentes) e a remessa do layout da\n"
            "empresa. Mostra os arquivos gravados, quantos pedidos foram marcados como enviados\n"
            "e os pedidos marcados que ficaram de fora, com o motivo.\n"
            "Os arquivos são gravados com o nome final + \".parcial\" e só recebem o nome final\n"
            "depois que os pedidos foram registrados; um arquivo que falha para a geração e\n"
            "guarda as linhas gravadas no nome \".parcial\".\n"
            "Período (--de/--ate): por padrão os últimos 30 dias até a data do servidor, sobre a\n"
            "data que o parâmetro ROTEIRIZAR_PEDIDOS_FILTRO da empresa escolhe (F faturamento,\n"
            "E emissão, T entrega), em qualquer layout.\n"
            "--sim confirma a geração; sem ele e sem terminal a resposta é Não (nada é gerado).",
            {{kSaidaSucesso, "a remessa foi gerada e todos os pedidos marcados foram enviados"},
             {kSaidaFalha, "a geração parou (recusa, resposta Não, outra geração da empresa em "
                           "andamento, arquivo que falhou, falha do banco): nenhum pedido foi "
                           "registrado, salvo quando a mensagem diz o contrário; ou um pedido de "
                           "--pedidos não está na lista"},
             {kSaidaUso, "uso incorreto"},
             {kSaidaPedidosRetidos, "a remessa foi gerada, mas algum pedido marcado ficou de "
                                    "fora (bloqueado na SEFAZ, já enviado por outra geração); "
                                    "eles são listados com o motivo"}},
            gerar};
}

} // namespace zepra::cli
