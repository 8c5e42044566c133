/*
 * Shapes the Trafegus calls on top of the shared client: lookups append an encoded key,
 * registrations are wrapped under a root name, and a status change carries the trip code in its
 * address.
 */
#include "clientes_plataformas.h"
#include "corpos_trafegus.h"

namespace zepra::monitoring {

ChamadaPlataforma ClienteTrafegus::Buscar(const QString& url, const QString& chave) {
    return Get(url + CodificaChave(chave));
}

ChamadaPlataforma ClienteTrafegus::Enviar(const QString& url, const char* raiz, const Json& objeto) {
    return PostJson(url, CorpoCadastroTrafegus(raiz, objeto));
}

ChamadaPlataforma ClienteTrafegus::InserirViagem(const QString& url, const Json& corpo) {
    // Written here with two-space indentation and sent as text, because PostJson would make it
    // compact.
    return PostTextoJson(url, corpo.dump(2, ' ', false, Json::error_handler_t::replace));
}

ChamadaPlataforma ClienteTrafegus::MudaStatusViagem(const QString& url, const QString& idViagem, int novoStatus) {
    // never ".../viagem/0/status": a manifest without its trip code sends nothing
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o código da viagem"), idViagem);
    return PutJson(SubstituiMarcador(url, QStringLiteral(":id_viagem"), idViagem), CorpoStatusViagem(novoStatus));
}

} // namespace zepra::monitoring
