/*
 * Builds the SOAP request and the JSON authentication text, and extracts the result text from an
 * answer. MontaEnvelope checks each value before it enters the pugixml tree; LeResultado goes from
 * size to syntax, envelope, body, fault and result, stopping at the first step that fails.
 * Elements are recognised by local name and namespace, so the prefixes a server picks do not
 * matter. Refusals go through falha as ErroVisilog, and Utf8Valido guards text in both directions.
 * No state is kept between calls.
 */
#include "soap_visilog.h"

#include "configuracao_visilog.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <sstream>

namespace zepra::returns::visilog {
namespace {

// Being noreturn, it lets the checks below carry on without a return or else after a refusal.
[[noreturn]] void falha(const QString& motivo) { throw ErroVisilog(motivo.toStdString()); }

// XML 1.0 cannot carry these control characters even as references. The unsigned char matters:
// where char is signed, the bytes of "é" would be negative, fall below 0x20 and be refused. Bytes
// from 0x80 up are left to Utf8Valido.
bool caracteresXmlValidos(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// "soap:Body" gives "soap"; a name without a colon gives an empty prefix, which namespaceDe takes
// as the default namespace.
std::string_view prefixo(std::string_view nome) {
    const auto p = nome.find(':');
    return p == std::string_view::npos ? std::string_view{} : nome.substr(0, p);
}

std::string_view local(std::string_view nome) {
    const auto p = nome.find(':');
    return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

/// The namespace of an element, from the xmlns declarations of it and its ancestors.
std::string namespaceDe(pugi::xml_node no) {
    const std::string_view pfx = prefixo(no.name());
    const std::string atributo = pfx.empty() ? std::string("xmlns") : "xmlns:" + std::string(pfx);
    // The nearest declaration wins, as XML scoping requires. The climb ends at the document node,
    // which is not an element; an undeclared prefix yields an empty text and so matches neither
    // namespace constant.
    for (pugi::xml_node n = no; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(atributo.c_str())) return a.value();
    return {};
}

// A null node has type node_null and gives false, so LeResultado may pass the content of an empty
// body without testing it first.
bool eh(pugi::xml_node no, std::string_view nomeLocal, std::string_view ns) {
    return no.type() == pugi::node_element && local(no.name()) == nomeLocal && namespaceDe(no) == ns;
}

pugi::xml_node primeiroElemento(pugi::xml_node pai) {
    for (pugi::xml_node n : pai.children())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// Looks at direct children only and gives a null node when none matches; callers test that before
// use.
pugi::xml_node filho(pugi::xml_node pai, std::string_view nomeLocal, std::string_view ns) {
    for (pugi::xml_node n : pai.children())
        if (eh(n, nomeLocal, ns)) return n;
    return {};
}

// Text may be split between plain and CDATA pieces, and reading only the first would cut the
// result short: "ab", a CDATA "c" and "d" give "abcd".
std::string textoDe(pugi::xml_node no) {
    std::string texto;
    for (pugi::xml_node n : no.children()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) texto += n.value();
    }
    return texto;
}

// Keeps a server's long or multi-line fault readable in one message: whitespace runs collapse
// first, then at most 300 characters plus the ellipsis remain.
QString textoCurto(const std::string& s) {
    QString t = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).simplified();
    if (t.size() > 300) t = t.left(300) + QStringLiteral("…");
    return t;
}

} // namespace

std::string AcaoSoap(std::string_view operacao) {
    return std::string(NamespaceServico) + std::string(operacao);
}

std::string MontaEnvelope(std::string_view operacao, const ParametrosSoap& parametros) {
    pugi::xml_document doc;
    // Without a declaration of its own in the tree, pugixml would write a default one that does
    // not state the encoding.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = NamespaceEnvelope;
    pugi::xml_node corpo = env.append_child("soap:Body");
    pugi::xml_node op = corpo.append_child(std::string(operacao).c_str());
    // Declared as the default namespace, so the unprefixed parameter elements below inherit it.
    op.append_attribute("xmlns") = NamespaceServico;
    for (const auto& [nome, valor] : parametros) {
        // The message names parameter and operation but not the value, which may be the record
        // holding the password.
        if (!caracteresXmlValidos(valor) || !Utf8Valido(valor))
            falha(QStringLiteral("O parâmetro %1 da chamada %2 ao serviço Visilog tem caracteres que não podem ir num documento XML.")
                      .arg(QString::fromStdString(nome), QString::fromUtf8(operacao.data(), static_cast<qsizetype>(operacao.size()))));
        pugi::xml_node p = op.append_child(nome.c_str());
        // pugixml escapes markup characters on save, so a value with an ampersand or an angle
        // bracket stays text.
        p.append_child(pugi::node_pcdata).set_value(valor.c_str());
    }
    std::ostringstream out;
    // Raw format adds no indentation or line breaks between elements.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

std::string LeResultado(std::string_view xml, std::string_view operacao) {
    if (xml.size() > TamanhoMaximoRespostaSoap)
        falha(QStringLiteral("A resposta do serviço Visilog tem %1 bytes; o limite é %2.")
                  .arg(xml.size())
                  .arg(TamanhoMaximoRespostaSoap));
    if (xml.empty()) falha(QStringLiteral("O serviço Visilog respondeu sem conteúdo."));

    pugi::xml_document doc;
    // parse_doctype keeps a DOCTYPE as a node so that it can be refused below; pugixml never
    // expands an entity it was not born knowing and never reads anything outside the buffer
    const unsigned opcoes = pugi::parse_default | pugi::parse_doctype;
    // load_buffer works on its own copy, so the view need not end in a null. Other encodings are
    // converted to UTF-8 while loading.
    const pugi::xml_parse_result lido = doc.load_buffer(xml.data(), xml.size(), opcoes, pugi::encoding_auto);
    if (!lido)
        falha(QStringLiteral("A resposta do serviço Visilog não é um XML válido (%1, posição %2).")
                  .arg(QString::fromLatin1(lido.description()))
                  .arg(lido.offset));
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_doctype)
            falha(QStringLiteral("A resposta do serviço Visilog traz uma declaração DOCTYPE, que não é aceita."));

    const pugi::xml_node env = doc.document_element();
    if (!eh(env, "Envelope", NamespaceEnvelope))
        falha(QStringLiteral("A resposta do serviço Visilog não é um envelope SOAP 1.1."));
    const pugi::xml_node corpo = filho(env, "Body", NamespaceEnvelope);
    if (!corpo) falha(QStringLiteral("A resposta do serviço Visilog não tem soap:Body."));
    const pugi::xml_node conteudo = primeiroElemento(corpo);
    const QString op = QString::fromUtf8(operacao.data(), static_cast<qsizetype>(operacao.size()));
    // Tested before the response element; otherwise a fault would be reported as a missing
    // response and its reason lost.
    if (eh(conteudo, "Fault", NamespaceEnvelope)) {
        // faultcode and faultstring are unqualified children of the fault
        const std::string texto = conteudo.child("faultstring").text().get();
        const std::string codigo = conteudo.child("faultcode").text().get();
        falha(QStringLiteral("O serviço Visilog recusou a chamada %1 (%2): %3")
                  .arg(op, textoCurto(codigo), textoCurto(texto)));
    }
    // For getRotas the expected elements are getRotasResponse and, directly inside it,
    // getRotasResult.
    const std::string resposta = std::string(operacao) + "Response";
    if (!eh(conteudo, resposta, NamespaceServico))
        falha(QStringLiteral("A resposta do serviço Visilog não traz %1Response.").arg(op));
    const std::string nomeResultado = std::string(operacao) + "Result";
    const pugi::xml_node resultado = filho(conteudo, nomeResultado, NamespaceServico);
    if (!resultado) falha(QStringLiteral("A resposta do serviço Visilog não traz o elemento %1Result.").arg(op));
    // textoDe skips child elements, so without this check their content would vanish unnoticed.
    if (primeiroElemento(resultado))
        falha(QStringLiteral("O elemento %1Result da resposta do serviço Visilog deveria ter só texto.").arg(op));
    std::string texto = textoDe(resultado);
    // pugixml does not verify UTF-8 while parsing, so malformed bytes can get this far.
    if (!Utf8Valido(texto)) falha(QStringLiteral("O texto da resposta do serviço Visilog não é UTF-8 válido."));
    return texto;
}

std::string MontaSeacAut(long long conta, const QString& local, const QString& senha,
                         const QString& usuario) {
    // ordered_json writes keys in the order they are set here, and dump escapes quotes and
    // backslashes in the texts. Account 7 with "A", "s" and "u" gives
    // [{"AUT_CONTA":7,"AUT_LOCAL":"A","AUT_SENHA":"s","AUT_USUARIO":"u"}].
    nlohmann::ordered_json objeto;
    objeto["AUT_CONTA"] = conta;
    objeto["AUT_LOCAL"] = local.toStdString();
    objeto["AUT_SENHA"] = senha.toStdString();
    objeto["AUT_USUARIO"] = usuario.toStdString();
    return nlohmann::ordered_json::array({objeto}).dump();
}

bool Utf8Valido(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        unsigned long cp;
        // Leads 0xC0 and 0xC1 could only start overlong forms, so they fall through to the
        // refusal, as do stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last byte needed. "é" is C3 A9: with both bytes 0 + 1 < 2
        // passes, cut after C3 the test is 1 >= 1 and fails.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Rules the lead byte alone cannot settle: E0 80 AF decodes to 0x2F, an overlong form; ED
        // A0 80 to 0xD800, a surrogate; F4 90 80 80 to 0x110000, beyond Unicode.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace zepra::returns::visilog
