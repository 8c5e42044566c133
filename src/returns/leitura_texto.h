#pragma once
// Reading the routing systems' return files: Windows-1252 bytes into lines, numbers read the
// way the return formats write them ('.' as the decimal separator, whatever the process
// locale says), and the error that names the line and field a value came from. Pure
// functions: no database, no file system.
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <vector>

namespace zepra::retornos {

/// Windows-1252 bytes as text, one character per byte, so positions in the text are the
/// positions in the file. 0x80–0x9F follow the code page's table; its five unassigned bytes
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value, as the
/// workstation's conversion gives them.
QString DecodificaWindows1252(QByteArrayView bytes);

/// The text back into Windows-1252 bytes, one byte per character (the inverse of
/// DecodificaWindows1252); a character the code page lacks becomes '?'.
QByteArray CodificaWindows1252(QStringView texto);

/// Calls f(numero, linha) for each line of a text file, numbered from 1, each a view of the
/// file's own bytes (nothing is copied): a line ends at LF, and one CR right before the LF is
/// dropped (a CR elsewhere stays in the line). The last line counts without a line end; a file
/// that ends with its line end has no empty line after it. An empty file has no line.
template <class F>
void ParaCadaLinha(QByteArrayView bytes, F&& f) {
    qsizetype inicio = 0;
    int numero = 0;
    while (inicio < bytes.size()) {
        qsizetype fim = bytes.indexOf('\n', inicio);
        const bool temFim = fim >= 0;
        if (!temFim) fim = bytes.size();
        qsizetype corte = fim;
        if (temFim && corte > inicio && bytes[corte - 1] == '\r') --corte;
        f(++numero, bytes.sliced(inicio, corte - inicio));
        inicio = fim + 1;
    }
}

/// The lines of a text file as text (ParaCadaLinha's division).
std::vector<QString> LinhasWindows1252(QByteArrayView bytes);

/// Offset of the first byte that is not part of well-formed UTF-8 (the lead byte of a bad or
/// cut sequence; overlong forms, surrogates and values above U+10FFFF are bad), or -1 when all
/// of it is. For route lists a user kept, which must be UTF-8.
qsizetype PrimeiroByteNaoUtf8(QByteArrayView bytes);

/// The text without the characters up to U+0020 at both ends (blanks and control characters).
QStringView Apara(QStringView texto);
/// The same on Windows-1252 bytes (the bytes up to 0x20 are those characters).
QByteArrayView Apara(QByteArrayView bytes);

/// A decimal number: optional sign, digits with an optional '.' and decimals (".5" and "5."
/// too), an optional exponent; nothing else, no group separator. Empty text, text that is no
/// number and values beyond the range of a double give nothing.
std::optional<double> LeNumeroDecimal(QStringView texto);
std::optional<double> LeNumeroDecimal(QByteArrayView bytes);
/// A whole number that fits 32 bits: optional sign and digits only.
std::optional<int> LeNumeroInteiro(QStringView texto);

/// A value of the file that is not what its format asks for ("conversion error"). The text
/// names the line, the field and the value (cut and with control characters shown escaped).
class ErroConversao : public std::runtime_error {
public:
    ErroConversao(int linha, const QString& campo, QStringView valor, const QString& motivo);
    ErroConversao(int linha, const QString& campo, QByteArrayView valor, const QString& motivo);
    int linha() const noexcept { return linha_; }

private:
    int linha_;
};

/// A value as it is quoted in a message: at most 40 characters (then "…"), control
/// characters written as \xNN.
QString ValorCitado(QStringView valor);
/// The same for a value still in the file's bytes (only its start is decoded).
QString ValorCitado(QByteArrayView valor);

/// The number of a field, or ErroConversao ("… não é um número válido").
double NumeroDoCampo(int linha, const QString& campo, QStringView valor);
double NumeroDoCampo(int linha, const QString& campo, QByteArrayView valor);

/// The text of a field, or ErroConversao when it holds a NUL byte: no column can store one, and
/// a value cut at it would not be the value the file gave.
QString TextoDoCampo(int linha, const QString& campo, QByteArrayView valor);

/// Why a number read from the file cannot be stored: wider than the `posicoes` characters of its
/// fixed-width field (1e9 in a field of three), or beyond `maximo` in absolute value. Nothing
/// when it fits. `nome` starts the sentence ("Ordem de carregamento").
std::optional<QString> ForaDoCampo(const QString& nome, QByteArrayView texto, double valor, int posicoes);
std::optional<QString> ForaDoIntervalo(const QString& nome, QByteArrayView texto, double valor, double maximo);

} // namespace zepra::retornos
