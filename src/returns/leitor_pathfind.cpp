#include "leitor_pathfind.h"

#include "leitura_texto.h"

namespace zepra::retornos {
namespace {

constexpr qsizetype kTamanhoCabecalho = 90;

/// Positions `inicio`..`fim` (1-based, inclusive), trimmed; what lies beyond the line is empty.
QStringView Campo(QStringView linha, qsizetype inicio, qsizetype fim) {
    const qsizetype de = inicio - 1;
    if (de >= linha.size()) return {};
    return Apara(linha.sliced(de, std::min(fim - inicio + 1, linha.size() - de)));
}

QString Nome(qsizetype inicio, qsizetype fim, const char* campo) {
    return QStringLiteral("posições %1-%2 (%3)").arg(inicio).arg(fim).arg(QString::fromUtf8(campo));
}

double Numero(int numero, QStringView linha, qsizetype inicio, qsizetype fim, const char* campo) {
    return NumeroDoCampo(numero, Nome(inicio, fim, campo), Campo(linha, inicio, fim));
}

} // namespace

bool EhCabecalhoPathfind(QStringView linha) {
    return Apara(linha.first(std::min<qsizetype>(7, linha.size()))) == u"HEADER";
}

std::optional<QString> RecusaPrimeiraLinhaPathfind(QStringView linha) {
    if (linha.size() != kTamanhoCabecalho) return MsgCabecalhoTamanho;
    if (!EhCabecalhoPathfind(linha)) return MsgCabecalhoSemHeader;
    return std::nullopt;
}

QString PolylineDaLinha(QStringView linha) {
    // from after the accent, as many characters as the line has less one, cut at its end
    const qsizetype acento = linha.indexOf(QChar(0x00B4));
    const qsizetype de = acento + 1;
    const qsizetype quantos = std::max<qsizetype>(0, std::min(linha.size() - 1, linha.size() - de));
    return linha.sliced(de, quantos).toString();
}

LinhaPathfind LeLinhaPathfind(int numero, QStringView linha, LayoutPathfind layout) {
    LinhaPathfind l;
    l.numero = numero;
    if (EhCabecalhoPathfind(linha)) {
        l.tipo = LinhaPathfind::Tipo::Cabecalho;
        auto& c = l.cabecalho;
        c.placa = Campo(linha, 8, 15).toString();
        c.entregas = Numero(numero, linha, 25, 26, "entregas");
        c.distancia = Numero(numero, linha, 76, 83, "distância");
        c.pedagio = Numero(numero, linha, 84, 90, "pedágio");
        return l;
    }
    if (linha.contains(u"POLY")) {
        l.tipo = LinhaPathfind::Tipo::Polyline;
        l.polyline = PolylineDaLinha(linha);
        return l;
    }
    l.tipo = LinhaPathfind::Tipo::Pedido;
    auto& p = l.pedido;
    if (layout == LayoutPathfind::Padrao) {
        p.placa = Campo(linha, 8, 15).toString();
        p.ordemCarregamento = Numero(numero, linha, 17, 19, "ordem de carregamento");
        p.codigoCliente = Numero(numero, linha, 20, 34, "cliente");
        p.pedido = Numero(numero, linha, 44, 58, "pedido");
        p.latitude = Campo(linha, 62, 71).toString();
        p.longitude = Campo(linha, 73, 82).toString();
    } else {
        p.rotaCodigo = Campo(linha, 1, 9).toString();
        p.rotaId = Campo(linha, 10, 34).toString();
        p.placa = Campo(linha, 35, 42).toString();
        p.ordemCarregamento = Numero(numero, linha, 44, 46, "ordem de carregamento");
        p.codigoCliente = Numero(numero, linha, 47, 61, "cliente");
        p.pedido = Numero(numero, linha, 71, 85, "pedido");
        p.poi = Campo(linha, 87, 101).toString();
        p.latitude = Campo(linha, 105, 114).toString();
        p.longitude = Campo(linha, 116, 125).toString();
    }
    return l;
}

std::vector<LinhaPathfind> LeArquivoPathfind(const std::vector<QString>& linhas, LayoutPathfind layout) {
    std::vector<LinhaPathfind> out;
    out.reserve(linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i)
        out.push_back(LeLinhaPathfind(static_cast<int>(i + 1), linhas[i], layout));
    return out;
}

} // namespace zepra::retornos
