/*
 * Turns the platforms' JSON answers into plain values, reporting bad input through empty results
 * or a reason text instead of exceptions. LeJson parses the text after a nesting check, and two
 * lookups work on the result: CampoJson walks into nested objects and renders the first match as
 * text, while MembroJson sees direct members only. The route and item readers combine both with
 * NumeroJson and InteiroJson, checking each element before storing it. No state is kept between
 * calls.
 */
#include "campos_json.h"

#include <cmath>
#include <limits>

namespace zepra::monitoring {
namespace {

// Deepest bracket nesting of a JSON text, strings skipped; stops counting past `limite`.
int ProfundidadeJson(const std::string& t, int limite) {
    // Works on the raw text so that input nested too deeply is refused before a tree is built from
    // it. Brackets inside strings do not count: [{"a":"[["}] has depth 2. Whether brackets match
    // is left to the parser.
    int nivel = 0, maximo = 0;
    bool emTexto = false, escape = false;
    for (char c : t) {
        if (emTexto) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string.
            if (escape) escape = false;
            else if (c == '\\') escape = true;
            else if (c == '"') emTexto = false;
            continue;
        }
        if (c == '"') emTexto = true;
        else if (c == '{' || c == '[') {
            if (++nivel > maximo) maximo = nivel;
            // Stops at limite + 1, which is enough for the caller to see that the limit was
            // passed.
            if (maximo > limite) return maximo;
        } else if (c == '}' || c == ']') {
            --nivel;
        }
    }
    return maximo;
}

// Every character outside 7-bit ASCII becomes "?", as the platforms' texts were reduced
// before the lookup.
std::string Ascii(const QString& texto) {
    std::string out;
    out.reserve(static_cast<size_t>(texto.size()));
    for (auto it = texto.cbegin(); it != texto.cend(); ++it) {
        const char16_t c = it->unicode();
        // A surrogate pair is one character, so it gives one "?" and not two.
        if (QChar::isHighSurrogate(c) && it + 1 != texto.cend() && (it + 1)->isLowSurrogate()) ++it;
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

QString Ascii(const std::string& utf8) { return QString::fromStdString(Ascii(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())))); }

// Thrown by Busca to abandon the whole walk from any depth; CampoJson catches it and returns an
// empty text.
struct ErroCaminho {};

// The walk of getCamposJsonString over one object; `saida` is set by a match.
void Busca(const Json& objeto, const QString& nome, QString& saida, int profundidade) {
    // Counts objects entered, not brackets. A value from LeJson stays under this limit already, so
    // the check matters for values handed straight to CampoJson.
    if (profundidade > kProfundidadeMaximaJson) throw ErroCaminho{};
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const Json& v = it.value();
        if (v.is_object()) {
            Busca(v, nome, saida, profundidade + 1);
        } else if (v.is_array()) {
            // This applies to whichever array is met before a match, whatever its name: looking
            // for "id" in {"tags":[],"id":5} gives "", but {"id":5,"tags":[]} gives "5".
            if (v.empty() || !v.front().is_object()) throw ErroCaminho{};
            Busca(v.front(), nome, saida, profundidade + 1);
        } else if (QString::fromUtf8(it.key().data(), static_cast<qsizetype>(it.key().size()))
                       .trimmed()
                       .compare(nome, Qt::CaseInsensitive) == 0) {
            // Only scalars are compared by name; objects and arrays are searched instead. In
            // {"a":{"id":null},"id":7} the inner null ends the search of "a" alone, and the outer
            // loop goes on to find "7".
            saida = TextoEscalar(v);
            return;  // the search of this object ends, even with an empty value
        }
        // A non-empty result from a nested object ends the search at each level on the way back
        // up.
        if (!saida.isEmpty()) return;
    }
}

LeituraRavex Erro(const char* texto) { return LeituraRavex{QString::fromUtf8(texto)}; }

// "data" of an answer as an array of objects.
const Json* DadosLista(const Json& raiz, LeituraRavex& leitura) {
    if (!raiz.is_object()) {
        leitura = Erro("a resposta não é um objeto JSON");
        return nullptr;
    }
    // The pointer returned leads into raiz, so the parsed value must stay alive while the list is
    // read. An empty list is accepted and yields no elements.
    const Json* dados = MembroJson(raiz, QStringLiteral("data"));
    if (!dados) {
        leitura = Erro("a resposta não tem o membro \"data\"");
        return nullptr;
    }
    if (!dados->is_array()) {
        leitura = Erro("o membro \"data\" da resposta não é uma lista");
        return nullptr;
    }
    return dados;
}

} // namespace

std::optional<Json> LeJson(const std::string& texto) {
    if (ProfundidadeJson(texto, kProfundidadeMaximaJson) > kProfundidadeMaximaJson) return std::nullopt;
    // With exceptions switched off, the parser marks bad text as a discarded value, which the next
    // line turns into nullopt.
    Json j = Json::parse(texto, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::optional<Json> LeJson(const QString& texto) { return LeJson(texto.toStdString()); }

QString TextoEscalar(const Json& v) {
    if (v.is_string()) return Ascii(v.get_ref<const std::string&>());
    if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Tested before the signed case because the library reports unsigned values as integers too;
    // 18446744073709551615 would not fit a long long.
    if (v.is_number_unsigned()) return QString::number(v.get<unsigned long long>());
    if (v.is_number_integer()) return QString::number(v.get<long long>());
    if (v.is_number_float()) return QString::fromStdString(v.dump());
    return {};
}

QString CampoJson(const Json& objeto, const QString& nome) {
    if (!objeto.is_object()) return {};
    QString saida;
    try {
        Busca(objeto, nome, saida, 0);
    } catch (const ErroCaminho&) {
        return {};
    }
    return saida;
}

// The text is reduced to ASCII before parsing, so field names are affected too: a key "São" can
// only match as "S?o".
QString getCamposJsonString(const QString& json, const QString& value) {
    const auto j = LeJson(Ascii(json));
    if (!j) return {};
    return CampoJson(*j, value);
}

// Returns a pointer into objeto, valid only while that value lives and is unchanged. Of several
// keys that differ only in case or outer blanks, the first in document order wins.
const Json* MembroJson(const Json& objeto, const QString& nome) {
    if (!objeto.is_object()) return nullptr;
    for (auto it = objeto.begin(); it != objeto.end(); ++it)
        if (QString::fromUtf8(it.key().data(), static_cast<qsizetype>(it.key().size()))
                .trimmed()
                .compare(nome, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

RespostaRavex LeRespostaRavex(const QString& corpo) {
    RespostaRavex r;
    const auto j = LeJson(Ascii(corpo));
    if (!j || !j->is_object()) return r;
    // The rendered text is compared, so the boolean true and the string "true" both count as
    // success, while "True" does not. Text that is no JSON object leaves sucesso false and data
    // empty.
    r.sucesso = CampoJson(*j, QStringLiteral("success")) == QLatin1String("true");
    r.data = CampoJson(*j, QStringLiteral("data"));
    return r;
}

// "1234.5" gives 1234.5 and " -7 " gives -7, while "1.234,5", "1e3" and "-" give nullopt. A JSON
// number may be written with an exponent; only texts are held to the strict form.
std::optional<double> NumeroJson(const Json& v) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        return d;
    }
    if (!v.is_string()) return std::nullopt;
    const QString t = QString::fromStdString(v.get_ref<const std::string&>()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    // digits, an optional sign and one "." only: no grouping, no comma, no exponent
    int pontos = 0, digitos = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts the digits of other scripts, hence the ASCII test.
        if (c.isDigit() && c.unicode() < 128) ++digitos;
        else if (c == u'.') ++pontos;
        else if ((c == u'-' || c == u'+') && i == 0) continue;
        else return std::nullopt;
    }
    if (digitos == 0 || pontos > 1) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);  // QString::toDouble is locale-independent
    // A text of several hundred digits passes the character check but overflows a double, and ends
    // here as nullopt.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<long long> InteiroJson(const Json& v) {
    if (v.is_number_integer()) {
        // Above the long long maximum the conversion would change the value, so such numbers are
        // refused.
        if (v.is_number_unsigned() &&
            v.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return std::nullopt;
        return v.get<long long>();
    }
    const auto d = NumeroJson(v);
    // 42.0 and "42" give 42, and 42.5 gives nullopt. The bound lies below 2^53, so whole numbers
    // up to it are exact in a double and the cast cannot overflow. JSON integers return earlier
    // and are not held to it.
    if (!d || std::floor(*d) != *d || std::fabs(*d) > 9.0e15) return std::nullopt;
    return static_cast<long long>(*d);
}

// Appends to rotas without clearing it. After an error the routes before the bad one remain, so
// callers must check ok() before using the list.
LeituraRavex LeRotasRavex(const QString& corpo, std::vector<RotaRavex>& rotas) {
    LeituraRavex leitura;
    const auto j = LeJson(corpo);
    if (!j) return Erro("a resposta não é um texto JSON");
    const Json* dados = DadosLista(*j, leitura);
    if (!dados) return leitura;
    for (const Json& r : *dados) {
        if (!r.is_object()) return Erro("uma rota da resposta não é um objeto JSON");
        RotaRavex rota;
        const Json* veiculo = MembroJson(r, QStringLiteral("veiculo"));
        if (!veiculo || !veiculo->is_object())
            return Erro("uma rota da resposta não tem o objeto \"veiculo\"");
        rota.placa = CampoJson(*veiculo, QStringLiteral("Placa"));
        // the direct member when there is one, else the field found by the walk
        const Json* distancia = MembroJson(r, QStringLiteral("distanciaAjustadaemMetros"));
        // The fallback serves only when the direct member is absent; one that is present but null
        // or not numeric makes the answer an error. The walk returns text, which is wrapped as a
        // JSON string so that NumeroJson applies its text rules.
        const auto metros = distancia ? NumeroJson(*distancia)
                                      : NumeroJson(Json(CampoJson(r, QStringLiteral("distanciaAjustadaemMetros")).toStdString()));
        if (!metros) return Erro("uma rota da resposta não tem uma distância numérica");
        rota.distanciaMetros = *metros;
        rota.id = CampoJson(r, QStringLiteral("id"));
        // The id and the distance are required, whereas an empty placa is let through.
        if (rota.id.isEmpty()) return Erro("uma rota da resposta não tem \"id\"");
        rotas.push_back(std::move(rota));
    }
    return leitura;
}

// Like LeRotasRavex it appends, and stops at the first bad item with the earlier ones kept.
LeituraRavex LeItensRotaRavex(const QString& corpo, std::vector<ItemRotaRavex>& itens) {
    LeituraRavex leitura;
    const auto j = LeJson(corpo);
    if (!j) return Erro("a resposta não é um texto JSON");
    const Json* dados = DadosLista(*j, leitura);
    if (!dados) return leitura;
    for (const Json& i : *dados) {
        const Json* pedido = i.is_object() ? MembroJson(i, QStringLiteral("pedido")) : nullptr;
        if (!pedido || !pedido->is_object())
            return Erro("um item da rota não tem o objeto \"pedido\"");
        ItemRotaRavex item;
        const Json* numero = MembroJson(*pedido, QStringLiteral("numero"));
        const auto n = numero ? InteiroJson(*numero) : std::nullopt;
        // Covers a missing number, one that is not whole, and zero or negative values.
        if (!n || *n <= 0) return Erro("um item da rota não tem um número de pedido válido");
        item.numeroPedido = *n;
        const Json* ordem = MembroJson(*pedido, QStringLiteral("ordemCarregamento"));
        // Absent and null both leave the optional empty, which keeps "no order given" apart from
        // an order of 0.
        if (ordem && !ordem->is_null()) {
            const auto o = InteiroJson(*ordem);
            // The field is a long long, yet values are held to the range of int; negative ones
            // pass.
            if (!o || *o < std::numeric_limits<int>::min() || *o > std::numeric_limits<int>::max())
                return Erro("um item da rota tem uma ordem de carregamento inválida");
            item.ordemCarregamento = *o;
        }
        itens.push_back(item);
    }
    return leitura;
}

} // namespace zepra::monitoring
