// libFuzzer target: the registry query's answer as it comes from the NF-e manager service.
// The input is "Content-Type line\nbody"; the body is decoded as the query decodes it, then
// read the way the query reads it: the exception text, the whole answer, and every infCad
// element as the walk over several registrations does. Only the reader's refusal
// (std::runtime_error) may come out; the decoded texts obey what the readers promise.
#include "common/http/http_client.h"
#include "registry/resposta_cadastro.h"
#include "registry/tags_xml.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace {

using namespace zepra::registry;

// A decoded reference is never longer than the reference itself, and a text without '&'
// comes back unchanged.
void confereDecodificacao(const QString& texto) {
    const QString saida = DecodificaEntidadesHtml(texto);
    if (saida.size() > texto.size()) __builtin_trap();
    if (!texto.contains(u'&') && saida != texto) __builtin_trap();
}

void confereCampos(const TXMLCadastro& c) {
    // single elements of the answer, decoded: never longer than the answer
    for (const QString* campo : {&c.Nome, &c.Fantasia, &c.Bairro, &c.Cidade, &c.IE, &c.UF})
        if (campo->size() > c.XML.size()) __builtin_trap();
    for (QChar ch : c.CEP)
        if (ch < u'0' || ch > u'9') __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
    const size_t quebra = entrada.find('\n');
    const std::string_view tipo = quebra == std::string_view::npos ? std::string_view() : entrada.substr(0, quebra);
    const std::string_view corpo = quebra == std::string_view::npos ? entrada : entrada.substr(quebra + 1);

    const QString resposta = zepra::http::decodeText(corpo, tipo);
    confereDecodificacao(resposta);

    if (RespostaDeExcecao(resposta)) {
        const QString motivo = MotivoDaExcecao(resposta);
        if (motivo.contains(u'|') || motivo.contains(u';')) __builtin_trap();
    }

    TXMLCadastro cadastro;
    cadastro.XML = resposta;
    try {
        LeResposta(resposta, cadastro);
        confereCampos(cadastro);
    } catch (const std::runtime_error&) {
    }

    // several registrations: each element read on its own, into the same record
    TXMLCadastro varias;
    varias.XML = resposta;
    for (const QString& elemento : ElementosTag(QStringLiteral("infCad"), resposta)) {
        if (elemento.size() > resposta.size()) __builtin_trap();
        const bool endereco = FindString(QStringLiteral("<ender>"), elemento);
        LeCamposInfCad(elemento, varias, endereco, FindString(QStringLiteral("<xMun>"), elemento));
        if (endereco) varias.CEP = FormataCep(varias.CEP);
    }
    return 0;
}
