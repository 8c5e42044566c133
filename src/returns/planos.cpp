#include "planos.h"

#include "leitura_texto.h"

namespace zepra::retornos {

PlanoImportacao PlanoPathfind(const std::vector<LinhaPathfind>& linhas) {
    PlanoImportacao plano;
    std::optional<size_t> atual;
    std::optional<QString> idRotaArquivo;
    auto exigeRota = [&](const LinhaPathfind& l) {
        if (!atual)
            throw ErroConversao(l.numero, QStringLiteral("tipo de linha"), u"",
                                QStringLiteral("vem antes do primeiro HEADER."));
    };
    for (const LinhaPathfind& l : linhas) {
        switch (l.tipo) {
        case LinhaPathfind::Tipo::Cabecalho: {
            RotaPlano r;
            r.linha = l.numero;
            r.placa = l.cabecalho.placa;
            r.distancia = l.cabecalho.distancia;
            r.pedagio = l.cabecalho.pedagio;
            r.entregas = l.cabecalho.entregas;
            plano.rotas.push_back(std::move(r));
            atual = plano.rotas.size() - 1;
            break;
        }
        case LinhaPathfind::Tipo::Polyline:
            exigeRota(l);
            plano.rotas[*atual].polyline = l.polyline;
            break;
        case LinhaPathfind::Tipo::Pedido: {
            exigeRota(l);
            const PedidoPathfind& o = l.pedido;
            PedidoPlano p;
            p.linha = l.numero;
            p.rota = *atual;
            p.placa = o.placa;
            p.placaInconsistencia = plano.rotas[*atual].placa;
            p.pedido = o.pedido;
            p.ordemCarregamento = o.ordemCarregamento;
            p.codigoCliente = o.codigoCliente;
            p.latitude = o.latitude;
            p.longitude = o.longitude;
            p.rotaCodigo = o.rotaCodigo;
            p.rotaId = o.rotaId;
            p.poi = o.poi;
            if (!idRotaArquivo) idRotaArquivo = o.rotaId;
            p.rotaMonitoramentoDiferente = o.rotaId != *idRotaArquivo;
            plano.pedidos.push_back(std::move(p));
            break;
        }
        }
    }
    return plano;
}

PlanoImportacao PlanoRoadnet(const std::vector<LinhaRoadnet>& linhas) {
    PlanoImportacao plano;
    std::optional<double> anterior;
    for (const LinhaRoadnet& l : linhas) {
        if (!anterior || l.rota != *anterior) {
            RotaPlano r;
            r.linha = l.numero;
            r.placa = l.placa;
            r.distancia = l.distancia;
            r.pedagio = 0.0;
            plano.rotas.push_back(std::move(r));
        }
        anterior = l.rota;
        PedidoPlano p;
        p.linha = l.numero;
        p.rota = plano.rotas.size() - 1;
        p.placa = l.placa;
        p.placaInconsistencia = l.placa;
        p.pedido = l.pedido;
        p.ordemCarregamento = l.ordemCarregamento;
        plano.pedidos.push_back(std::move(p));
    }
    return plano;
}

} // namespace zepra::retornos
