#pragma once
// The Roadnet return file: one routed order per line, fields separated by ";" and trimmed
// (the sixth runs to the line's end): plate; route distance (a "," read as "."); loading
// order; route date yyyy-mm-dd; order number; route number. Consecutive lines with the same
// route number form one route. Pure functions: text in, typed lines out.
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

namespace zepra::retornos {

struct LinhaRoadnet {
    int numero = 0;                ///< line number in the file, from 1
    QString placa;                 ///< field 1
    double distancia = 0;          ///< field 2, km
    double ordemCarregamento = 0;  ///< field 3
    QDate dataRota;                ///< field 4 (tested, never stored)
    double pedido = 0;             ///< field 5, SEQUENCIAL_PEDIDO
    double rota = 0;               ///< field 6
};

/// Whether a line carries nothing but blanks (skipped: a trailing empty line is no order).
bool LinhaRoadnetEmBranco(QStringView linha);
bool LinhaRoadnetEmBranco(QByteArrayView linha);

/// One line. Throws ErroConversao for a numeric field that is empty or no number, a date
/// whose three parts are no whole numbers or no calendar date, or a plate holding a NUL byte.
LinhaRoadnet LeLinhaRoadnet(int numero, QStringView linha);
LinhaRoadnet LeLinhaRoadnet(int numero, QByteArrayView linha);
/// The same, the plate left in the file's bytes (`placa` of the result stays empty): a plate
/// can be as long as the file, and its length decides whether it is read at all.
LinhaRoadnet LeLinhaRoadnet(int numero, QByteArrayView linha, QByteArrayView& placa);

/// Every line that is not blank, in order, numbered as in the file. Throws ErroConversao at
/// the first bad field.
std::vector<LinhaRoadnet> LeArquivoRoadnet(const std::vector<QString>& linhas);

} // namespace zepra::retornos
