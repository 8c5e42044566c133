/*
 * Builds the retConsCad XML by appending elements to a single string, so the order of the calls is
 * the order in the document. RetConsCad writes the infCons header and then one infCad per
 * registration, leaving the element syntax to tag and the cUF value to CodigoUf. Digitos stands
 * apart: the builder does not call it, so a caller holding a punctuated CNPJ strips it beforehand.
 */
#include "respostas_cadastro.h"

#include <cctype>
#include <map>

namespace zepra::fakes {
namespace {

// Escaping here would break the character references in the default xRegApur, so a caller with a
// raw ampersand or angle bracket escapes it first.
void tag(std::string& xml, const char* nome, const std::string& valor) {
    xml += '<';
    xml += nome;
    xml += '>';
    xml += valor;
    xml += "</";
    xml += nome;
    xml += '>';
}

} // namespace

std::string CodigoUf(const std::string& uf) {
    static const std::map<std::string, std::string> codigos = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"},
        {"TO", "17"}, {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"},
        {"PE", "26"}, {"AL", "27"}, {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"},
        {"RJ", "33"}, {"SP", "35"}, {"PR", "41"}, {"SC", "42"}, {"RS", "43"}, {"MS", "50"},
        {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
    // The match is exact: "sp" in lower case finds nothing, and RetConsCad then writes an empty
    // cUF.
    auto it = codigos.find(uf);
    return it == codigos.end() ? std::string() : it->second;
}

std::string Digitos(const std::string& texto) {
    std::string d;
    // The cast matters for accented texts, since isdigit is undefined for a negative char.
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) d += c;
    return d;
}

std::string RetConsCad(const std::string& cStat, const std::string& xMotivo,
                       const std::string& uf, const std::string& cnpjDigitos,
                       const std::vector<Inscricao>& inscricoes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<retConsCad versao=\"2.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infCons>";
    tag(xml, "verAplic", uf + "_NFE_PL009_V4");
    tag(xml, "cStat", cStat);
    tag(xml, "xMotivo", xMotivo);
    tag(xml, "UF", uf);
    tag(xml, "CNPJ", cnpjDigitos);
    tag(xml, "dhCons", "2025-01-01T10:00:00-03:00");
    tag(xml, "cUF", CodigoUf(uf));
    for (const Inscricao& i : inscricoes) {
        xml += "<infCad>";
        tag(xml, "IE", i.IE);
        tag(xml, "CNPJ", i.CNPJ);
        tag(xml, "UF", i.UF);
        tag(xml, "cSit", i.cSit);
        // Derived from cSit: "1" gives "1", while "0", "2" or an empty text gives "0".
        tag(xml, "indCredNFe", i.cSit == "1" ? "1" : "0");
        tag(xml, "indCredCTe", "4");
        tag(xml, "xNome", i.xNome);
        // An empty trade name drops the element, unlike xNome or CNAE, which are written even when
        // empty.
        if (!i.xFant.empty()) tag(xml, "xFant", i.xFant);
        tag(xml, "xRegApur", i.xRegApur);
        tag(xml, "CNAE", i.CNAE);
        tag(xml, "dIniAtiv", "2001-05-10");
        if (i.ender) {
            xml += "<ender>";
            tag(xml, "xLgr", i.xLgr);
            tag(xml, "nro", i.nro);
            if (!i.xCpl.empty()) tag(xml, "xCpl", i.xCpl);
            tag(xml, "xBairro", i.xBairro);
            tag(xml, "cMun", i.cMun);
            if (!i.xMun.empty()) tag(xml, "xMun", i.xMun);
            tag(xml, "CEP", i.CEP);
            xml += "</ender>";
        }
        xml += "</infCad>";
    }
    xml += "</infCons></retConsCad>";
    return xml;
}

} // namespace zepra::fakes
