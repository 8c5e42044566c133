/*
 * Classifies each route line as header, polyline or order, cuts its fields by 1-based column and
 * converts them into a LinhaPathfind. LeArquivoPathfind hands the lines one by one to
 * LeLinhaPathfind; decoded text is first encoded back to Windows-1252, so the parsing is written
 * once, on bytes. Two kinds of failure are kept apart: a field that cannot be read throws
 * ErroConversao and ends the whole read, while a number that reads but cannot be stored leaves its
 * reason in `recusa` and the line is still returned. No state passes between lines, so an order is
 * tied to its header only by its place in the result.
 */
#include "leitor_pathfind.h"

#include "leitura_texto.h"

namespace zepra::retornos {
namespace {

constexpr qsizetype kTamanhoCabecalho = 90;
constexpr char kAcento = '\xB4';  // "´" in Windows-1252

/// Positions `inicio`..`fim` (1-based, inclusive), trimmed; what lies beyond the line is empty.
QByteArrayView Campo(QByteArrayView linha, qsizetype inicio, qsizetype fim) {
    // Columns are 1-based and the view 0-based: columns 84-90 start at offset 83 and span 7 bytes.
    // On an 86-byte line only 3 bytes remain there, so the length is cut to 3; sliced() must not
    // be asked for more than the view holds.
    const qsizetype de = inicio - 1;
    if (de >= linha.size()) return {};
    return Apara(linha.sliced(de, std::min(fim - inicio + 1, linha.size() - de)));
}

QString Nome(qsizetype inicio, qsizetype fim, const char* campo) {
    // The numbers are filled in before the name, so a '%' in the name could not be taken for a
    // placeholder.
    return QStringLiteral("posições %1-%2 (%3)").arg(inicio).arg(fim).arg(QString::fromUtf8(campo));
}

double Numero(int numero, QByteArrayView linha, qsizetype inicio, qsizetype fim, const char* campo) {
    return NumeroDoCampo(numero, Nome(inicio, fim, campo), Campo(linha, inicio, fim));
}

QString Texto(int numero, QByteArrayView linha, qsizetype inicio, qsizetype fim, const char* campo) {
    return TextoDoCampo(numero, Nome(inicio, fim, campo), Campo(linha, inicio, fim));
}

/// A number of a fixed-width field that is stored: it must fit the width it was given, so that
/// "1e9" in three positions is no loading order of a billion.
std::optional<QString> NaoCabe(QByteArrayView linha, qsizetype inicio, qsizetype fim, double valor,
                               const char* nome) {
    // The width is derived from the same columns the value was read from, so the limit follows
    // when the columns are changed: 17-19 gives 3 positions.
    return ForaDoCampo(QString::fromUtf8(nome), Campo(linha, inicio, fim), valor, static_cast<int>(fim - inicio + 1));
}

} // namespace

bool EhCabecalhoPathfind(QByteArrayView linha) {
    // Seven characters are taken so that one neighbouring character counts: "HEADER " and "
    // HEADER" pass, "HEADERX" does not. The minimum keeps first() within a shorter line, which
    // then simply fails the comparison.
    return Apara(linha.first(std::min<qsizetype>(7, linha.size()))) == QByteArrayView("HEADER");
}

bool EhCabecalhoPathfind(QStringView linha) {
    return Apara(linha.first(std::min<qsizetype>(7, linha.size()))) == u"HEADER";
}

std::optional<QString> RecusaPrimeiraLinhaPathfind(QByteArrayView linha) {
    // The length is tested first, so a line that fails both tests gets the size message.
    if (linha.size() != kTamanhoCabecalho) return MsgCabecalhoTamanho;
    if (!EhCabecalhoPathfind(linha)) return MsgCabecalhoSemHeader;
    return std::nullopt;
}

std::optional<QString> RecusaPrimeiraLinhaPathfind(QStringView linha) {
    if (linha.size() != kTamanhoCabecalho) return MsgCabecalhoTamanho;
    if (!EhCabecalhoPathfind(linha)) return MsgCabecalhoSemHeader;
    return std::nullopt;
}

QByteArrayView PolylineDaLinha(QByteArrayView linha) {
    // from after the accent, as many characters as the line has less one, cut at its end
    const qsizetype acento = linha.indexOf(kAcento);
    // Without an accent indexOf gives -1, so this becomes 0 and the slice starts at the line's
    // first byte.
    const qsizetype de = acento + 1;
    // With an accent at offset 4 of a 20-byte line, 15 bytes follow it and min(19, 15) takes them
    // all. Without one, min(19, 20) drops the last byte. On an empty line the minimum is -1, which
    // the outer max turns into an empty slice.
    const qsizetype quantos = std::max<qsizetype>(0, std::min(linha.size() - 1, linha.size() - de));
    return linha.sliced(de, quantos);
}

QString PolylineDaLinha(QStringView linha) {
    // The encoded temporary lives until the end of this full expression, so the view into it is
    // still valid while it is decoded into an owned QString. Splitting this into statements needs
    // a named QByteArray.
    return DecodificaWindows1252(PolylineDaLinha(QByteArrayView(CodificaWindows1252(linha))));
}

LinhaPathfind LeLinhaPathfind(int numero, QByteArrayView linha, LayoutPathfind layout) {
    LinhaPathfind l;
    l.numero = numero;
    // The header test comes before the search for "POLY", so a header that happens to contain
    // those letters stays a header. The layout plays no part in either of these two kinds of line.
    if (EhCabecalhoPathfind(linha)) {
        l.tipo = LinhaPathfind::Tipo::Cabecalho;
        auto& c = l.cabecalho;
        c.placa = Texto(numero, linha, 8, 15, "placa");
        c.entregas = Numero(numero, linha, 25, 26, "entregas");
        c.distancia = Numero(numero, linha, 76, 83, "distância");
        c.pedagio = Numero(numero, linha, 84, 90, "pedágio");
        // The numbers have all been read by now; from here on problems are recorded, not thrown.
        // Only the first reason is kept, in the order deliveries, distance, toll.
        c.recusa = NaoCabe(linha, 25, 26, c.entregas, "Entregas");
        if (!c.recusa) c.recusa = NaoCabe(linha, 76, 83, c.distancia, "Distância");
        if (!c.recusa) c.recusa = NaoCabe(linha, 84, 90, c.pedagio, "Pedágio");
        // "-0" is no negative toll, because LeNumeroDecimal turns a negative zero into plain zero.
        if (!c.recusa && c.pedagio < 0)
            c.recusa = QStringLiteral("Pedágio negativo: \"%1\".").arg(ValorCitado(Campo(linha, 84, 90)));
        return l;
    }
    if (linha.contains("POLY")) {
        l.tipo = LinhaPathfind::Tipo::Polyline;
        // The polyline goes straight to TextoDoCampo and not through Campo, so blanks at its ends
        // are kept.
        l.polyline = TextoDoCampo(numero, QStringLiteral("polyline"), PolylineDaLinha(linha));
        return l;
    }
    // Whatever is neither header nor polyline is read as an order, a blank line included: its
    // empty numeric fields then throw.
    l.tipo = LinhaPathfind::Tipo::Pedido;
    auto& p = l.pedido;
    if (layout == LayoutPathfind::Padrao) {
        p.placa = Texto(numero, linha, 8, 15, "placa");
        p.ordemCarregamento = Numero(numero, linha, 17, 19, "ordem de carregamento");
        p.codigoCliente = Numero(numero, linha, 20, 34, "cliente");
        p.pedido = Numero(numero, linha, 44, 58, "pedido");
        p.latitude = Texto(numero, linha, 62, 71, "latitude");
        p.longitude = Texto(numero, linha, 73, 82, "longitude");
        p.recusa = NaoCabe(linha, 17, 19, p.ordemCarregamento, "Ordem de carregamento");
    } else {
        p.rotaCodigo = Texto(numero, linha, 1, 9, "código da rota");
        p.rotaId = Texto(numero, linha, 10, 34, "idRoute");
        p.placa = Texto(numero, linha, 35, 42, "placa");
        p.ordemCarregamento = Numero(numero, linha, 44, 46, "ordem de carregamento");
        p.codigoCliente = Numero(numero, linha, 47, 61, "cliente");
        p.pedido = Numero(numero, linha, 71, 85, "pedido");
        p.poi = Texto(numero, linha, 87, 101, "ponto de interesse");
        p.latitude = Texto(numero, linha, 105, 114, "latitude");
        p.longitude = Texto(numero, linha, 116, 125, "longitude");
        p.recusa = NaoCabe(linha, 44, 46, p.ordemCarregamento, "Ordem de carregamento");
    }
    return l;
}

LinhaPathfind LeLinhaPathfind(int numero, QStringView linha, LayoutPathfind layout) {
    return LeLinhaPathfind(numero, QByteArrayView(CodificaWindows1252(linha)), layout);
}

std::vector<LinhaPathfind> LeArquivoPathfind(const std::vector<QString>& linhas, LayoutPathfind layout) {
    std::vector<LinhaPathfind> out;
    out.reserve(linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i)
        out.push_back(LeLinhaPathfind(static_cast<int>(i + 1), linhas[i], layout));
    return out;
}

} // namespace zepra::retornos
