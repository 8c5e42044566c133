#pragma once
// The Pathfind return file: fixed-width lines in Windows-1252. A line whose first seven
// characters, trimmed, are "HEADER" starts a route (plate, deliveries, distance, toll); a
// line that is no header and holds "POLY" carries the route's polyline after the first "´";
// every other line is a routed order. Two order layouts: the standard one and the one of the
// trip-monitoring integration (monitoring route code, route id and point of interest).
// Pure functions: text in, typed lines out.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace zepra::retornos {

enum class LayoutPathfind {
    Padrao,         ///< read by processaRetorno
    Monitoramento,  ///< read by processaRetorno14_6
};

/// Refusal of a first line 89 or 91 characters long (the header has exactly 90).
inline const QString MsgCabecalhoTamanho = QStringLiteral(
    "Não foi possível importar o arquivo!\rO arquivo selecionado não é válido. "
    "Cabeçalho com tamanho diferente de 90");
/// Refusal of a first line that is no header.
inline const QString MsgCabecalhoSemHeader = QStringLiteral(
    "Não foi possível importar o arquivo!\rO arquivo selecionado não é um arquivo de retorno. "
    "Cabeçalho não inicia como HEADER");

struct CabecalhoPathfind {
    QString placa;         ///< 8-15
    double entregas = 0;   ///< 25-26
    double distancia = 0;  ///< 76-83, km
    double pedagio = 0;    ///< 84-90
    /// A number that cannot be stored (wider than its field, a negative toll): the route is
    /// refused with this text.
    std::optional<QString> recusa;
};

struct PedidoPathfind {
    QString placa;                ///< standard 8-15, monitoring 35-42
    double ordemCarregamento = 0; ///< standard 17-19, monitoring 44-46
    double codigoCliente = 0;     ///< standard 20-34, monitoring 47-61
    double pedido = 0;            ///< SEQUENCIAL_PEDIDO: standard 44-58, monitoring 71-85
    QString latitude;             ///< standard 62-71, monitoring 105-114 (text as written)
    QString longitude;            ///< standard 73-82, monitoring 116-125
    QString rotaCodigo;           ///< monitoring 1-9 (ROTA_MONITORAMENTO_CODIGO)
    QString rotaId;               ///< monitoring 10-34 ("idRoute")
    QString poi;                  ///< monitoring 87-101 (ROTA_MONITORAMENTO_POI)
    /// A loading order wider than its field: the order is refused with this text.
    std::optional<QString> recusa;
};

struct LinhaPathfind {
    enum class Tipo { Cabecalho, Polyline, Pedido };
    int numero = 0;  ///< line number in the file, from 1
    Tipo tipo = Tipo::Pedido;
    CabecalhoPathfind cabecalho;  ///< Cabecalho
    QString polyline;             ///< Polyline
    PedidoPathfind pedido;        ///< Pedido
};

/// Whether a line is a header: its first seven characters, trimmed, are "HEADER".
bool EhCabecalhoPathfind(QStringView linha);
bool EhCabecalhoPathfind(QByteArrayView linha);

/// The refusal of the file's first line (MsgCabecalhoTamanho, then MsgCabecalhoSemHeader), or
/// nothing when it is a 90-character header.
std::optional<QString> RecusaPrimeiraLinhaPathfind(QStringView linha);
std::optional<QString> RecusaPrimeiraLinhaPathfind(QByteArrayView linha);

/// The polyline of a polyline line: from the character after the first "´" to the line's end;
/// without a "´" the whole line less its last character.
QString PolylineDaLinha(QStringView linha);
QByteArrayView PolylineDaLinha(QByteArrayView linha);

/// One line, its fields taken by position and trimmed; numeric fields read with '.' as the
/// decimal separator. Throws ErroConversao for a numeric field that is empty or no number
/// (a header too short for its fields included) and for a text field holding a NUL byte.
LinhaPathfind LeLinhaPathfind(int numero, QByteArrayView linha, LayoutPathfind layout);
/// The same for a line already decoded (each character one byte of the file).
LinhaPathfind LeLinhaPathfind(int numero, QStringView linha, LayoutPathfind layout);

/// Every line of the file, numbered from 1, in order. Throws ErroConversao at the first bad
/// field. The first line's header test is RecusaPrimeiraLinhaPathfind's business.
std::vector<LinhaPathfind> LeArquivoPathfind(const std::vector<QString>& linhas, LayoutPathfind layout);

} // namespace zepra::retornos
