#include "leitor_roadnet.h"

#include "leitura_texto.h"

#include <array>

namespace zepra::retornos {
namespace {

constexpr int kCampos = 6;

QString Nome(int campo, const char* nome) {
    return QStringLiteral("campo %1 (%2)").arg(campo).arg(QString::fromUtf8(nome));
}

QDate Data(int numero, QStringView texto) {
    const QString campo = Nome(4, "data da rota");
    const auto partes = texto.split(u'-');
    auto invalida = [&] {
        return ErroConversao(numero, campo, texto, QStringLiteral("não é uma data válida (aaaa-mm-dd)."));
    };
    if (partes.size() != 3) throw invalida();
    std::array<int, 3> v{};
    for (int i = 0; i < 3; ++i) {
        const auto n = LeNumeroInteiro(Apara(partes[i]));
        if (!n) throw invalida();
        v[static_cast<size_t>(i)] = *n;
    }
    const QDate d(v[0], v[1], v[2]);
    if (v[0] < 1 || v[0] > 9999 || !d.isValid()) throw invalida();
    return d;
}

} // namespace

bool LinhaRoadnetEmBranco(QStringView linha) { return Apara(linha).isEmpty(); }

LinhaRoadnet LeLinhaRoadnet(int numero, QStringView linha) {
    std::array<QStringView, kCampos> campos{};
    QStringView resto = linha;
    for (int i = 0; i < kCampos; ++i) {
        if (i == kCampos - 1) {
            campos[static_cast<size_t>(i)] = Apara(resto);
            break;
        }
        const qsizetype sep = resto.indexOf(u';');
        if (sep < 0) {
            campos[static_cast<size_t>(i)] = Apara(resto);
            resto = {};
            continue;
        }
        campos[static_cast<size_t>(i)] = Apara(resto.first(sep));
        resto = resto.sliced(sep + 1);
    }

    LinhaRoadnet l;
    l.numero = numero;
    l.placa = campos[0].toString();
    QString distancia = campos[1].toString();
    distancia.replace(u',', u'.');
    if (const auto km = LeNumeroDecimal(distancia))
        l.distancia = *km;
    else
        throw ErroConversao(numero, Nome(2, "distância"), campos[1],
                            QStringLiteral("não é um número válido."));
    l.ordemCarregamento = NumeroDoCampo(numero, Nome(3, "ordem de carregamento"), campos[2]);
    l.dataRota = Data(numero, campos[3]);
    l.pedido = NumeroDoCampo(numero, Nome(5, "pedido"), campos[4]);
    l.rota = NumeroDoCampo(numero, Nome(6, "rota"), campos[5]);
    return l;
}

std::vector<LinhaRoadnet> LeArquivoRoadnet(const std::vector<QString>& linhas) {
    std::vector<LinhaRoadnet> out;
    out.reserve(linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        if (LinhaRoadnetEmBranco(linhas[i])) continue;
        out.push_back(LeLinhaRoadnet(static_cast<int>(i + 1), linhas[i]));
    }
    return out;
}

} // namespace zepra::retornos
