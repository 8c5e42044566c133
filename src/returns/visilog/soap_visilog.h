#pragma once
// The SOAP 1.1 document/literal messages of the Visilog routes service: the request envelope
// and the authentication text built, the answer read. XML is built and read with pugixml
// only: values are never pasted into XML text, no DOCTYPE is accepted, no entity of a
// document is expanded and nothing outside the answer is ever read.
#include <QString>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zepra::returns::visilog {

/// Target namespace of the service (the default one ASP.NET gives a web service).
inline constexpr char NamespaceServico[] = "http://tempuri.org/";
/// SOAP 1.1 envelope namespace.
inline constexpr char NamespaceEnvelope[] = "http://schemas.xmlsoap.org/soap/envelope/";
/// Longest answer read (the route list inside it has its own, smaller limit).
inline constexpr std::size_t TamanhoMaximoRespostaSoap = 64u * 1024u * 1024u;

/// Parameters of one operation, in the order the operation declares them.
using ParametrosSoap = std::vector<std::pair<std::string, std::string>>;

/// The SOAPAction of an operation: the namespace followed by the operation's name.
std::string AcaoSoap(std::string_view operacao);

/// The request envelope (UTF-8, with the XML declaration): soap:Envelope/soap:Body/<operacao>
/// in the service namespace, one child element per parameter in the given order. Throws
/// ErroVisilog when a value holds characters XML cannot carry (the value is not shown).
std::string MontaEnvelope(std::string_view operacao, const ParametrosSoap& parametros);

/// The text of <operacao>Result in the answer <operacao>Response (empty when the element is
/// empty). Throws ErroVisilog with the reason: a SOAP fault (its faultstring), a DOCTYPE, XML
/// that does not parse, another envelope, no result element, text that is not UTF-8.
std::string LeResultado(std::string_view xml, std::string_view operacao);

/// The authentication record SeacAut: a JSON array of one object with AUT_CONTA (number),
/// AUT_LOCAL, AUT_SENHA and AUT_USUARIO (texts), in that order, without whitespace.
std::string MontaSeacAut(long long conta, const QString& local, const QString& senha,
                         const QString& usuario);

/// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool Utf8Valido(std::string_view texto);

} // namespace zepra::returns::visilog
