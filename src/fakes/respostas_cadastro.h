#pragma once
// Registry answers (retConsCad) as the NF-e manager service relays them from SEFAZ, built for
// the fake service and for tests that need an answer of their own.
#include <string>
#include <vector>

namespace zepra::fakes {

/// One registration (infCad) of a taxpayer.
struct Inscricao {
    std::string IE;
    std::string CNPJ;  ///< digits
    std::string UF;
    std::string cSit;  ///< "1" enabled, "0" not enabled, "2"…
    std::string xNome;
    std::string xFant;
    std::string xRegApur = "NORMAL - REGIME PERI&#211;DICO DE APURA&#199;&#195;O";
    std::string CNAE = "4711302";
    bool ender = true;  ///< whether the address element is written
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    std::string cMun;
    std::string xMun;  ///< empty: no xMun element (the town comes from cMun)
    std::string CEP;
};

/// A complete answer: infCons with cStat, xMotivo, UF and CNPJ, then the registrations.
/// Texts are written as given (entities already in them stay entities).
std::string RetConsCad(const std::string& cStat, const std::string& xMotivo,
                       const std::string& uf, const std::string& cnpjDigitos,
                       const std::vector<Inscricao>& inscricoes);

/// The IBGE code of a state's abbreviation ("SP" -> "35"); empty when unknown.
std::string CodigoUf(const std::string& uf);

/// Digits of a text.
std::string Digitos(const std::string& texto);

} // namespace zepra::fakes
