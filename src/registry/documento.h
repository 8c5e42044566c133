#pragma once
// Checks made before a registry query leaves the workstation: the taxpayer number must be a
// CNPJ or CPF with valid check digits and the state one of the 27 federal units, so nothing
// malformed is sent to the service or kept in the cache under a made-up key.
#include <QString>

#include <stdexcept>

namespace zepra::registry {

/// A taxpayer number or state that cannot be queried; the message says what is wrong
/// without repeating the value.
class DocumentoInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Empty when `documento` is a CNPJ (14 positions; the first 12 digits or capital letters,
/// the last two digits) or a CPF (11 digits) with valid check digits, written with or
/// without the separators ". / -"; otherwise what is wrong with it. Numbers made of one
/// repeated digit are refused.
QString ProblemaDocumento(const QString& documento);

/// Empty when `uf` (blanks around it ignored, any case) is one of the 27 federal units;
/// otherwise what is wrong with it.
QString ProblemaUf(const QString& uf);

/// The state in capitals, blanks removed.
QString NormalizaUf(const QString& uf);

/// Throws DocumentoInvalido when the number or the state cannot be queried.
void ValidaConsulta(const QString& documento, const QString& uf);

} // namespace zepra::registry
