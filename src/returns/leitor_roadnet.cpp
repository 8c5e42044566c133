/*
 * Splits a semicolon-separated order line into six trimmed views and converts them in field order,
 * so the first bad field is the one an ErroConversao names. LeArquivoRoadnet skips blank lines and
 * passes the others to LeLinhaRoadnet; the overloads for text and for an owned plate both end in
 * the one that leaves the plate as a view. That view points into the caller's bytes, which must
 * outlive it.
 */
#include "leitor_roadnet.h"

#include "leitura_texto.h"

#include <array>

namespace zepra::retornos {
namespace {

constexpr int kCampos = 6;
/// Longer than any date written "aaaa-mm-dd" with blanks around its parts.
constexpr qsizetype kTamanhoMaximoData = 64;

QString Nome(int campo, const char* nome) {
    return QStringLiteral("campo %1 (%2)").arg(campo).arg(QString::fromUtf8(nome));
}

// Checks the parts one after another and builds the error only when one fails. One-digit months
// and days pass, as in "2024-2-5"; "2024-02-30" has three whole numbers but is refused by
// isValid().
QDate Data(int numero, QByteArrayView bytes) {
    const QString campo = Nome(4, "data da rota");
    auto invalida = [&] {
        return ErroConversao(numero, campo, bytes, QStringLiteral("não é uma data válida (aaaa-mm-dd)."));
    };
    // Tested before decoding, so an overlong field is not converted and split just to be refused.
    if (bytes.size() > kTamanhoMaximoData) throw invalida();
    const QString texto = DecodificaWindows1252(bytes);
    // A minus sign is a separator here too: "-2024-01-02" splits into four parts and is refused.
    const auto partes = QStringView(texto).split(u'-');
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
bool LinhaRoadnetEmBranco(QByteArrayView linha) { return Apara(linha).isEmpty(); }

LinhaRoadnet LeLinhaRoadnet(int numero, QByteArrayView linha, QByteArrayView& placa) {
    std::array<QByteArrayView, kCampos> campos{};
    QByteArrayView resto = linha;
    for (int i = 0; i < kCampos; ++i) {
        // The last field takes all that is left, further semicolons included, so a line ending in
        // "12;" gives "12;" as its route, which is no number and throws.
        if (i == kCampos - 1) {
            campos[static_cast<size_t>(i)] = Apara(resto);
            break;
        }
        const qsizetype sep = resto.indexOf(';');
        if (sep < 0) {
            campos[static_cast<size_t>(i)] = Apara(resto);
            // With no separator left, the remaining fields come out empty. They still go through
            // the conversions below, so a short line throws at its first missing field.
            resto = {};
            continue;
        }
        campos[static_cast<size_t>(i)] = Apara(resto.first(sep));
        resto = resto.sliced(sep + 1);
    }

    LinhaRoadnet l;
    l.numero = numero;
    placa = campos[0];
    if (placa.contains('\0'))
        throw ErroConversao(numero, Nome(1, "placa"), placa,
                            QStringLiteral("contém um byte nulo (0x00): não é um valor legível."));
    // "," reads as "."; only such a field is copied
    const QByteArrayView km = campos[1];
    // "10,5" becomes "10.5" and reads as 10.5, but "1.234,5" becomes "1.234.5" and is refused. The
    // error below quotes the field as written, comma included.
    const auto distancia = km.contains(',') ? LeNumeroDecimal(km.toByteArray().replace(',', '.')) : LeNumeroDecimal(km);
    if (!distancia) throw ErroConversao(numero, Nome(2, "distância"), km, QStringLiteral("não é um número válido."));
    l.distancia = *distancia;
    l.ordemCarregamento = NumeroDoCampo(numero, Nome(3, "ordem de carregamento"), campos[2]);
    l.dataRota = Data(numero, campos[3]);
    l.pedido = NumeroDoCampo(numero, Nome(5, "pedido"), campos[4]);
    l.rota = NumeroDoCampo(numero, Nome(6, "rota"), campos[5]);
    return l;
}

LinhaRoadnet LeLinhaRoadnet(int numero, QByteArrayView linha) {
    QByteArrayView placa;
    LinhaRoadnet l = LeLinhaRoadnet(numero, linha, placa);
    // The NUL test has already been made by the overload called above, so the plate only needs
    // decoding.
    l.placa = DecodificaWindows1252(placa);
    return l;
}

LinhaRoadnet LeLinhaRoadnet(int numero, QStringView linha) {
    return LeLinhaRoadnet(numero, QByteArrayView(CodificaWindows1252(linha)));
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
