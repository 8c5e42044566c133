#pragma once
// Reading the platforms' JSON answers: the field lookup every call's success test uses
// (getCamposJsonString) and the typed reads of the Ravex answers ({"success":…,"data":…}).
// Pure functions: bytes in, values out; nothing here throws on bad input.
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zepra::monitoring {

using Json = nlohmann::ordered_json;

/// Deepest nesting the field walk follows; deeper answers count as malformed.
inline constexpr int kProfundidadeMaximaJson = 200;

/// The value of the first field named `value` (trimmed name, any case) of the JSON object,
/// depth-first in document order: an object value is searched, an array value's first
/// element is searched (it must be an object). "true"/"false" for booleans, the digits for
/// numbers, the text for strings; characters outside 7-bit ASCII read as "?". A match with
/// an empty value ends only the search of its own object. Text that is no JSON object, an
/// empty array or an array whose first element is not an object on the way: "".
QString getCamposJsonString(const QString& json, const QString& value);

/// The same walk over an already parsed value (which must be an object).
QString CampoJson(const Json& objeto, const QString& nome);

/// Parses text as JSON; nullopt when it is not JSON or nests deeper than the walk follows.
std::optional<Json> LeJson(const std::string& texto);
std::optional<Json> LeJson(const QString& texto);

/// A direct member of an object, its name compared trimmed and ignoring case; null when absent.
const Json* MembroJson(const Json& objeto, const QString& nome);

/// A scalar as the field walk renders it (strings, numbers, booleans; "" for null and for
/// objects and arrays).
QString TextoEscalar(const Json& valor);

/// A Ravex answer read as the calls test it.
struct RespostaRavex {
    bool sucesso = false;   ///< field "success" is "true"
    QString data;           ///< field "data" (the new id of a write), "" when absent or not a scalar
};
RespostaRavex LeRespostaRavex(const QString& corpo);

/// A route of the routes answer.
struct RotaRavex {
    QString id;          ///< field "id" of the route (first match, nested objects included)
    QString placa;       ///< field "Placa" of the member object "veiculo"
    double distanciaMetros = 0;  ///< field "distanciaAjustadaemMetros", locale-free
};

/// An item of a route's items answer.
struct ItemRotaRavex {
    long long numeroPedido = 0;             ///< pedido.numero
    std::optional<long long> ordemCarregamento;  ///< pedido.ordemCarregamento, absent when null
};

/// Why an answer could not be read (Portuguese, for the red line); empty when it could.
struct LeituraRavex {
    QString erro;
    bool ok() const noexcept { return erro.isEmpty(); }
};

/// The routes of an answer whose member "data" must be an array of objects. Fills `rotas`;
/// on a malformed answer returns the reason and leaves `rotas` as far as it got.
LeituraRavex LeRotasRavex(const QString& corpo, std::vector<RotaRavex>& rotas);

/// The items of a route: member "data" an array of objects, each with the member object
/// "pedido" holding "numero" (a whole number, as a number or a text) and "ordemCarregamento"
/// (a whole number or null).
LeituraRavex LeItensRotaRavex(const QString& corpo, std::vector<ItemRotaRavex>& itens);

/// A decimal read without any locale: a JSON number, or a text of digits with an optional
/// sign and "." decimal point. nullopt otherwise.
std::optional<double> NumeroJson(const Json& valor);
/// A whole number: a JSON integer, a float without fraction, or a text of digits.
std::optional<long long> InteiroJson(const Json& valor);

} // namespace zepra::monitoring
