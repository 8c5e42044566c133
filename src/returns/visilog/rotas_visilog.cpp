/*
 * Turns the JSON text of a route list into RotaVisilog values, or throws with a Portuguese message
 * that says where the problem is. The text passes a size limit, then a parse with a nesting limit,
 * then a check of each route and order member by member. The first structural problem rejects the
 * whole list, so a caller gets either all routes or none. Whether a plate or a sequence is
 * acceptable for import is left to PlanoVisilog.
 */
#include "rotas_visilog.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace zepra::returns::visilog {
namespace {

using nlohmann::json;

// Thrown from the parser callback to abandon the parse. It is unrelated to the library's exception
// types, so only its own catch clause takes it.
struct ProfundidadeExcedida {};

QString tipoJson(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return QStringLiteral("null");
    case json::value_t::object: return QStringLiteral("um objeto");
    case json::value_t::array: return QStringLiteral("uma lista");
    case json::value_t::string: return QStringLiteral("um texto");
    case json::value_t::boolean: return QStringLiteral("um valor lógico");
    case json::value_t::number_float:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return QStringLiteral("um número");
    default: return QStringLiteral("um valor de outro tipo");
    }
}

// The message is stored as UTF-8, which processaRetorno decodes again with fromUtf8. Being
// noreturn, it lets inteiro end in a call to it without a return value.
[[noreturn]] void falha(const QString& texto) { throw ErroListaRotas(texto.toStdString()); }

// Positions are counted from 1 in messages: ondePedido(0, 2) gives "pedido 3 da rota 1".
QString ondeRota(size_t r) { return QStringLiteral("rota %1").arg(r + 1); }
QString ondePedido(size_t r, size_t p) {
    return QStringLiteral("pedido %1 da rota %2").arg(p + 1).arg(r + 1);
}

// The reference points into the parsed tree and is valid only while that tree lives. A member
// present with the value null counts as found; the caller's type test then refuses it.
const json& membro(const json& objeto, const char* nome, const QString& onde) {
    auto it = objeto.find(nome);
    if (it == objeto.end()) falha(QStringLiteral("Falta o membro %1 na lista de rotas (%2).").arg(QLatin1String(nome), onde));
    return *it;
}

// Accepts a number with an integral value that fits; a text such as "20013" is refused. Each
// branch whose test fails falls through to the error at the end.
long long inteiro(const json& objeto, const char* nome, const QString& onde) {
    const json& v = membro(objeto, nome, onde);
    // is_number_integer() holds for unsigned numbers too: look at those first
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            return static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        // The parser stores literals without a minus sign as unsigned, so this branch takes those
        // like -1. Negative values are not refused here; PlanoVisilog refuses such a sequence for
        // its order alone.
        return v.get<long long>();
    } else if (v.is_number_float()) {
        // 20013.0 is the number 20013; 20013.5 is no order
        const double d = v.get<double>();
        // The bound lies just under 2^53 (about 9.007e15), up to which a double holds every
        // integer exactly, so the cast loses nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9.0e15) return static_cast<long long>(d);
    }
    // A number is quoted as it reads, so 20013.5 appears in the message; other values are named by
    // their kind.
    falha(QStringLiteral("%1 deve ser um número inteiro, mas é %2 (%3).")
              .arg(QLatin1String(nome), v.is_number() ? QString::fromStdString(v.dump()) : tipoJson(v), onde));
}

/// A JSON text as stored: one with a NUL character ("\u0000") is no value a column can hold.
QString textoJson(const json& v, const char* nome, const QString& onde) {
    // get_ref throws when v is not a string, so callers test is_string() first.
    const std::string& t = v.get_ref<const std::string&>();
    if (t.find('\0') != std::string::npos)
        falha(QStringLiteral("%1 contém um caractere nulo (\\u0000): não é um valor legível (%2).")
                  .arg(QLatin1String(nome), onde));
    return QString::fromStdString(t);
}

QString linhaColuna(std::string_view texto, std::size_t byte) {
    // byte is 1-based and points just past the character that failed
    std::size_t linha = 1, coluna = 1;
    const std::size_t fim = byte > 0 ? std::min(byte - 1, texto.size()) : 0;
    for (std::size_t i = 0; i < fim; ++i) {
        if (texto[i] == '\n') {
            ++linha;
            // UTF-8 continuation bytes (10xxxxxx) are skipped, so "ção" advances three columns
            // although it takes five bytes.
            coluna = 1;
        } else if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80) {
            ++coluna;
        }
    }
    return QStringLiteral("linha %1, coluna %2").arg(linha).arg(coluna);
}

} // namespace

std::vector<RotaVisilog> LeRotasVisilog(std::string_view texto) {
    // Tested before parsing, so an oversized text never gets a tree built for it. A text of
    // exactly the limit is accepted.
    if (texto.size() > TamanhoMaximoListaRotas)
        falha(QStringLiteral("A lista de rotas tem %1 bytes; o limite é %2 bytes.")
                  .arg(texto.size())
                  .arg(TamanhoMaximoListaRotas));

    json raiz;
    try {
        const json::parser_callback_t limita = [](int profundidade, json::parse_event_t, json&) {
            // Throwing stops the parse at once, whereas returning false would merely drop the
            // value and carry on.
            if (profundidade > ProfundidadeMaximaListaRotas) throw ProfundidadeExcedida{};
            return true;
        };
        raiz = json::parse(texto.begin(), texto.end(), limita);
    } catch (const ProfundidadeExcedida&) {
        falha(QStringLiteral("A lista de rotas tem mais de %1 níveis de aninhamento.").arg(ProfundidadeMaximaListaRotas));
    } catch (const json::out_of_range&) {
        // well-formed but beyond a double ("1e999"): no order number or sequence can be that
        falha(QStringLiteral("A lista de rotas tem um número fora do intervalo representável."));
    } catch (const json::parse_error& e) {
        const std::string motivo = e.what();
        // The library's own message is not shown; it is only searched to tell badly encoded text
        // from bad syntax. The separate exception type keeps text that is no JSON distinct from
        // JSON of the wrong shape.
        const bool utf8 = motivo.find("UTF-8") != std::string::npos;
        throw ErroTextoNaoJson(QStringLiteral("O texto recebido não é JSON válido (%1%2).")
                                   .arg(linhaColuna(texto, e.byte),
                                        utf8 ? QStringLiteral(": UTF-8 inválido") : QString())
                                   .toStdString());
    }

    // An empty array passes and yields an empty vector.
    if (!raiz.is_array())
        falha(QStringLiteral("A lista de rotas deve ser uma lista JSON, mas é %1.").arg(tipoJson(raiz)));

    std::vector<RotaVisilog> rotas;
    rotas.reserve(raiz.size());
    for (size_t r = 0; r < raiz.size(); ++r) {
        const json& rota = raiz[r];
        if (!rota.is_object())
            falha(QStringLiteral("Cada rota deve ser um objeto, mas é %1 (%2).").arg(tipoJson(rota), ondeRota(r)));
        RotaVisilog lida;
        const json& placa = membro(rota, "ROT_PLACA", ondeRota(r));
        if (!placa.is_string())
            falha(QStringLiteral("ROT_PLACA deve ser um texto, mas é %1 (%2).").arg(tipoJson(placa), ondeRota(r)));
        lida.ROT_PLACA = textoJson(placa, "ROT_PLACA", ondeRota(r));

        // The orders of such a route are never looked at, so malformed ones do not reject the
        // list. A plate made of blanks is not empty and takes the normal path below.
        if (lida.ROT_PLACA.isEmpty()) {
            // a refused route: only its code is read
            const json& codigo = membro(rota, "ROT_CODROTA", ondeRota(r));
            // The code is required here because PlanoVisilog quotes it in the refusal. A numeric
            // code is kept as its JSON text, so 17 becomes "17".
            if (codigo.is_string())
                lida.ROT_CODROTA = textoJson(codigo, "ROT_CODROTA", ondeRota(r));
            else if (codigo.is_number())
                lida.ROT_CODROTA = QString::fromStdString(codigo.dump());
            else
                falha(QStringLiteral("ROT_CODROTA deve ser um texto ou um número, mas é %1 (%2).")
                          .arg(tipoJson(codigo), ondeRota(r)));
            rotas.push_back(std::move(lida));
            continue;
        }
        // With a plate the code is optional: when it is missing or of another type it stays empty,
        // since PlanoVisilog quotes it only for routes without a plate.
        if (auto c = rota.find("ROT_CODROTA"); c != rota.end()) {
            if (c->is_string()) lida.ROT_CODROTA = QString::fromStdString(c->get<std::string>());
            else if (c->is_number()) lida.ROT_CODROTA = QString::fromStdString(c->dump());
        }

        auto lista = rota.find("ROT_LISTPED");
        // A missing or null order list leaves the route without orders, and the route is still
        // returned.
        if (lista != rota.end() && !lista->is_null()) {
            if (!lista->is_array())
                falha(QStringLiteral("ROT_LISTPED deve ser uma lista, mas é %1 (%2).").arg(tipoJson(*lista), ondeRota(r)));
            lida.ROT_LISTPED.reserve(lista->size());
            for (size_t p = 0; p < lista->size(); ++p) {
                const json& pedido = (*lista)[p];
                if (!pedido.is_object())
                    falha(QStringLiteral("Cada pedido deve ser um objeto, mas é %1 (%2).").arg(tipoJson(pedido), ondePedido(r, p)));
                PedidoVisilog pv;
                pv.PED_DOC = inteiro(pedido, "PED_DOC", ondePedido(r, p));
                // The range is not tested here, because that would reject the whole list. In a
                // route of three orders, sequence 4 is read normally and PlanoVisilog refuses just
                // that order.
                pv.PED_ROTA_SEQ = inteiro(pedido, "PED_ROTA_SEQ", ondePedido(r, p));
                pv.PED_ROTA = inteiro(pedido, "PED_ROTA", ondePedido(r, p));
                lida.ROT_LISTPED.push_back(pv);
            }
        }
        rotas.push_back(std::move(lida));
    }
    return rotas;
}

} // namespace zepra::returns::visilog
