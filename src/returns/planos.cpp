#include "planos.h"

#include "leitura_texto.h"

#include <limits>

namespace zepra::retornos {
namespace {

/// KM_FINAL is numeric(12,3) (whole kilometres up to nine digits); ORDEM_CARREGAMENTO an integer.
constexpr double kMaximoDistancia = 999999999;
constexpr double kMaximoOrdem = std::numeric_limits<int>::max();

/// The plan of a Pathfind file, line by line.
class MontaPathfind {
public:

    void Adiciona(LinhaPathfind&& l) {
        switch (l.tipo) {
        case LinhaPathfind::Tipo::Cabecalho: {
            RotaPlano r;
            r.linha = l.numero;
            r.placa = std::move(l.cabecalho.placa);
            r.distancia = l.cabecalho.distancia;
            r.pedagio = l.cabecalho.pedagio;
            r.entregas = l.cabecalho.entregas;
            r.recusa = std::move(l.cabecalho.recusa);
            plano_.rotas.push_back(std::move(r));
            atual_ = plano_.rotas.size() - 1;
            break;
        }
        case LinhaPathfind::Tipo::Polyline:
            if (!TemRota(l)) break;
            plano_.rotas[*atual_].polyline = std::move(l.polyline);
            break;
        case LinhaPathfind::Tipo::Pedido: {
            if (!TemRota(l)) break;
            PedidoPathfind& o = l.pedido;
            const QString& placaRota = plano_.rotas[*atual_].placa;
            PedidoPlano p;
            p.linha = l.numero;
            p.rota = *atual_;
            // the header's text when it is the same plate, so a route's orders share one
            p.placa = o.placa == placaRota ? placaRota : std::move(o.placa);
            p.placaInconsistencia = placaRota;
            p.pedido = o.pedido;
            p.ordemCarregamento = o.ordemCarregamento;
            p.recusa = std::move(o.recusa);
            if (!idRotaArquivo_) idRotaArquivo_ = o.rotaId;
            p.rotaMonitoramentoDiferente = o.rotaId != *idRotaArquivo_;
            plano_.pedidos.push_back(std::move(p));
            DetalhePedido d;
            d.codigoCliente = o.codigoCliente;
            d.latitude = std::move(o.latitude);
            d.longitude = std::move(o.longitude);
            d.rotaCodigo = std::move(o.rotaCodigo);
            d.rotaId = o.rotaId == *idRotaArquivo_ ? *idRotaArquivo_ : std::move(o.rotaId);
            d.poi = std::move(o.poi);
            plano_.detalhes.push_back(std::move(d));
            break;
        }
        }
    }

    /// Room for `pedidos` order lines at most: a plan as large as its file never doubles.
    void Reserva(size_t pedidos) {
        plano_.pedidos.reserve(pedidos);
        plano_.detalhes.reserve(pedidos);
    }

    /// The plan; throws ErroConversao when a line came before the first header (only once every
    /// line was read, so a value that does not convert further on is told first, as when the
    /// lines are read before the plan is made).
    PlanoImportacao Fim() {
        if (semRota_)
            throw ErroConversao(*semRota_, QStringLiteral("tipo de linha"), u"",
                                QStringLiteral("vem antes do primeiro HEADER."));
        return std::move(plano_);
    }

private:
    PlanoImportacao plano_;
    std::optional<size_t> atual_;
    std::optional<QString> idRotaArquivo_;
    std::optional<int> semRota_;  // the first line before any header

    bool TemRota(const LinhaPathfind& l) {
        if (atual_) return true;
        if (!semRota_) semRota_ = l.numero;
        return false;
    }
};

/// The plan of a Roadnet file, line by line.
class MontaRoadnet {
public:
    /// `bruta`: the line's plate still in the file's bytes, or null when `l.placa` holds it.
    void Adiciona(const LinhaRoadnet& l, const QByteArrayView* bruta) {
        QString placa;
        const std::optional<QString> recusaPlaca = RecusaPlacaLonga(bruta ? bruta->size() : l.placa.size());
        if (recusaPlaca) {
            // only the start of a plate that long is read, to list it
            placa = bruta ? PlacaListavel(DecodificaWindows1252(bruta->first(kTamanhoPlaca + 1))) : PlacaListavel(l.placa);
        } else {
            placa = bruta ? DecodificaWindows1252(*bruta) : l.placa;
        }
        // one text per plate while it repeats
        if (placa == anterior_) placa = anterior_;
        anterior_ = placa;

        if (!rotaAnterior_ || l.rota != *rotaAnterior_) {
            RotaPlano r;
            r.linha = l.numero;
            r.placa = placa;
            r.distancia = l.distancia;
            r.pedagio = 0.0;
            r.recusa = recusaPlaca;
            if (!r.recusa)
                r.recusa = ForaDoIntervalo(QStringLiteral("Distância"), Texto(l.distancia), l.distancia, kMaximoDistancia);
            plano_.rotas.push_back(std::move(r));
        }
        rotaAnterior_ = l.rota;
        PedidoPlano p;
        p.linha = l.numero;
        p.rota = plano_.rotas.size() - 1;
        p.placa = placa;
        p.placaInconsistencia = placa;
        p.pedido = l.pedido;
        p.ordemCarregamento = l.ordemCarregamento;
        p.recusa = recusaPlaca;
        if (!p.recusa)
            p.recusa = ForaDoIntervalo(QStringLiteral("Ordem de carregamento"), Texto(l.ordemCarregamento),
                                       l.ordemCarregamento, kMaximoOrdem);
        plano_.pedidos.push_back(std::move(p));
    }

    void Reserva(size_t pedidos) { plano_.pedidos.reserve(pedidos); }

    PlanoImportacao Fim() { return std::move(plano_); }

private:
    PlanoImportacao plano_;
    std::optional<double> rotaAnterior_;
    QString anterior_;

    static QByteArray Texto(double v) { return QByteArray::number(v, 'g', 17); }
};

/// How many lines a file has at most (each ends at a LF, the last may not).
size_t Linhas(QByteArrayView arquivo) { return static_cast<size_t>(arquivo.count('\n')) + 1; }

} // namespace

std::optional<QString> RecusaPlacaLonga(qsizetype caracteres) {
    if (caracteres <= kTamanhoPlaca) return std::nullopt;
    return QStringLiteral("A placa tem %1 caracteres; cabem no máximo %2.").arg(caracteres).arg(kTamanhoPlaca);
}

QString PlacaListavel(QStringView placa) {
    if (placa.size() <= kTamanhoPlaca) return placa.toString();
    return placa.first(kTamanhoPlaca - 1).toString() + QChar(0x2026);
}

QByteArrayView PrimeiraLinha(QByteArrayView arquivo) {
    QByteArrayView primeira;
    qsizetype fim = arquivo.indexOf('\n');
    if (fim < 0) fim = arquivo.size();
    primeira = arquivo.first(fim);
    if (fim < arquivo.size() && primeira.endsWith('\r')) primeira.chop(1);
    return primeira;
}

PlanoImportacao PlanoPathfind(const std::vector<LinhaPathfind>& linhas) {
    MontaPathfind monta;
    for (LinhaPathfind l : linhas) monta.Adiciona(std::move(l));
    return monta.Fim();
}

PlanoImportacao PlanoPathfind(QByteArrayView arquivo, LayoutPathfind layout) {
    MontaPathfind monta;
    monta.Reserva(Linhas(arquivo));
    ParaCadaLinha(arquivo, [&](int numero, QByteArrayView linha) { monta.Adiciona(LeLinhaPathfind(numero, linha, layout)); });
    return monta.Fim();
}

PlanoImportacao PlanoRoadnet(const std::vector<LinhaRoadnet>& linhas) {
    MontaRoadnet monta;
    for (const LinhaRoadnet& l : linhas) monta.Adiciona(l, nullptr);
    return monta.Fim();
}

PlanoImportacao PlanoRoadnet(QByteArrayView arquivo) {
    MontaRoadnet monta;
    monta.Reserva(Linhas(arquivo));
    ParaCadaLinha(arquivo, [&](int numero, QByteArrayView linha) {
        if (LinhaRoadnetEmBranco(linha)) return;
        QByteArrayView placa;
        const LinhaRoadnet l = LeLinhaRoadnet(numero, linha, placa);
        monta.Adiciona(l, &placa);
    });
    return monta.Fim();
}

} // namespace zepra::retornos
