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

/// The lines of a text file: a line ends at LF, and one CR right before the LF is dropped (a
/// CR elsewhere stays in the line). The last line counts without a line end; a file that ends
/// with its line end has no empty line after it. An empty file has no line.
std::vector<QString> LinhasWindows1252(QByteArrayView bytes);

/// Offset of the first byte that is not part of well-formed UTF-8 (the lead byte of a bad or
/// cut sequence; overlong forms, surrogates and values above U+10FFFF are bad), or -1 when all
/// of it is. For route lists a user kept, which must be UTF-8.
qsizetype PrimeiroByteNaoUtf8(QByteArrayView bytes);

/// The text without the characters up to U+0020 at both ends (blanks and control characters).
QStringView Apara(QStringView texto);

/// A decimal number: optional sign, digits with an optional '.' and decimals (".5" and "5."
/// too), an optional exponent; nothing else, no group separator. Empty text, text that is no
/// number and values beyond the range of a double give nothing.
std::optional<double> LeNumeroDecimal(QStringView texto);
/// A whole number that fits 32 bits: optional sign and digits only.
std::optional<int> LeNumeroInteiro(QStringView texto);

/// A value of the file that is not what its format asks for ("conversion error"). The text
/// names the line, the field and the value (cut and with control characters shown escaped).
class ErroConversao : public std::runtime_error {
public:
    ErroConversao(int linha, const QString& campo, QStringView valor, const QString& motivo);
    int linha() const noexcept { return linha_; }

private:
    int linha_;
};

/// A value as it is quoted in a message: at most 40 characters (then "…"), control
/// characters written as \xNN.
QString ValorCitado(QStringView valor);

/// The number of a field, or ErroConversao ("… não é um número válido").
double NumeroDoCampo(int linha, const QString& campo, QStringView valor);

} // namespace zepra::retornos
