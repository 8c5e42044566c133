#pragma once
// The Visilog route list: the JSON array of routes the service answers, each with its plate,
// route code and orders. Bytes in, typed routes out; nothing here touches the database.
#include <QString>

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zepra::returns::visilog {

struct PedidoVisilog {
    long long PED_DOC = 0;       ///< the order number (SEQUENCIAL_PEDIDO)
    long long PED_ROTA_SEQ = 0;  ///< position in the route's delivery sequence, from 1
    long long PED_ROTA = 0;      ///< Visilog's route id
};

struct RotaVisilog {
    QString ROT_PLACA;    ///< empty: the route is refused
    QString ROT_CODROTA;  ///< the route code as text (a number in its JSON form); read only for a refused route
    std::vector<PedidoVisilog> ROT_LISTPED;  ///< in the list's order; not read for a refused route
};

/// The text is not JSON (syntax, invalid UTF-8). The message says where.
class ErroTextoNaoJson : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The text is JSON but not a route list (another shape, a member missing or of another type,
/// too large, too deeply nested). The message names the route and order at fault.
class ErroListaRotas : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Longest route list read (32 MiB: about three million orders).
inline constexpr std::size_t TamanhoMaximoListaRotas = 32u * 1024u * 1024u;
/// Deepest nesting accepted; a route list needs four levels.
inline constexpr int ProfundidadeMaximaListaRotas = 16;

/// Reads the route list (UTF-8). Members not used are ignored. Every route needs ROT_PLACA
/// (text); a route with an empty plate needs ROT_CODROTA (text or number) and nothing else; a
/// route with a plate may lack ROT_LISTPED or have it empty, and each of its orders needs
/// PED_DOC, PED_ROTA_SEQ and PED_ROTA as whole numbers.
std::vector<RotaVisilog> LeRotasVisilog(std::string_view texto);

} // namespace zepra::returns::visilog
