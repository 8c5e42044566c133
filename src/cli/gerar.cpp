#include "gerar.h"

#include "routing/geracao_remessa.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <iostream>
#include <set>

namespace zepra::cli {

using routing::PaginaPedidos;
using routing::PaginaPrincipal;
using routing::TF_IntegracaoPedidosRoteirizacao;
using routing::TGeracaoRemessa;

namespace {

std::set<long long> listaPedidos(const QString& texto) {
    std::set<long long> out;
    for (const QString& parte : texto.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const long long n = parte.trimmed().toLongLong(&ok);
        if (!ok || n <= 0) throw UsageError(("pedido inválido em --pedidos: " + parte).toStdString());
        out.insert(n);
    }
    if (out.empty()) throw UsageError("--pedidos precisa de ao menos um número");
    return out;
}

} // namespace

int gerar(Context& ctx) {
    const bool enviados = takeFlag(ctx.args, "enviados");
    const bool todos = takeFlag(ctx.args, "todos");
    const auto pedidosTexto = takeOption(ctx.args, "pedidos");
    if (!ctx.args.isEmpty())
        throw UsageError(("opção desconhecida em gerar: " + ctx.args.join(' ')).toStdString());
    if (todos == pedidosTexto.has_value())
        throw UsageError("gerar precisa de --pedidos N,N,… ou de --todos (um dos dois)");
    const std::set<long long> pedidos = pedidosTexto ? listaPedidos(*pedidosTexto) : std::set<long long>{};

    TF_IntegracaoPedidosRoteirizacao janela(ctx.conn, ctx.ui);
    janela.FormCreate();
    janela.FormShow();
    janela.SelecionaEmpresa(requireEmpresa(ctx));
    auto& e = janela.estado;
    e.pgPrincipal = PaginaPrincipal::Pedidos;
    e.pgPedidos = enviados ? PaginaPedidos::Enviados : PaginaPedidos::Pendentes;
    if (ctx.de) e.edtDataInicial = *ctx.de;
    if (ctx.ate) e.edtDataFinal = *ctx.ate;
    if (!janela.B_LocalizarClick()) return 1;

    db::Dataset& lista = enviados ? janela.Q_PedidosEnviados : janela.Q_Pedidos;
    if (todos) {
        if (enviados)
            janela.b_SelecionarTodosEnviadosClick();
        else
            janela.b_SelecionarTodosClick();
    } else {
        std::set<long long> faltam = pedidos;
        for (size_t r = 0; r < lista.rowCount(); ++r) {
            const long long n = lista.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong();
            if (pedidos.count(n)) {
                lista.setValue(r, QStringLiteral("SELECIONADO"), 1);
                faltam.erase(n);
            }
        }
        if (!faltam.empty()) {
            std::cerr << "Erro: pedido(s) fora da lista " << (enviados ? "Enviados" : "Pendentes")
                      << " do período:";
            for (long long n : faltam) std::cerr << ' ' << n;
            std::cerr << "\n";
            return 1;
        }
    }

    TGeracaoRemessa geracao(janela);
    geracao.B_GerarClick();
    const auto& r = geracao.Resultado();
    for (const auto& a : r.arquivos)
        std::cout << a.caminho.toStdString() << (a.completo ? "" : "  (incompleto)") << '\n';
    std::cout << "pedidos marcados como enviados: " << r.pedidosMarcados << '\n';
    if (r.clientesMarcados) std::cout << "clientes marcados como enviados: " << r.clientesMarcados << '\n';
    std::cout.flush();
    if (!r.erro.isEmpty()) std::cerr << "Erro: " << r.erro.toStdString() << '\n';
    return r.interrompida ? 1 : 0;
}

} // namespace zepra::cli
