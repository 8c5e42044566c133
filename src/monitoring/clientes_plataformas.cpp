/*
 * Turns each Ravex and Pathfind operation into at most one request: it checks the ids, fills them
 * into the address, builds the body where needed and hands over to the verb methods of
 * ClienteRest. An operation that finds a missing id returns through SemId without touching the
 * network. The two logins only return the answer; the caller has to take the token from it and
 * install it with DefineToken before the calls that need it.
 */
#include "clientes_plataformas.h"

#include "segredos.h"

namespace zepra::monitoring {
// Compares the number of zeros with the length after trimming: "", "0" and " 000 " are absent,
// while "10" has one zero in two characters and counts as an id.
bool IdAusente(const QString& id) {
    const QString t = id.trimmed();
    return t.isEmpty() || t.count(u'0') == t.size();
}

// respondeu and status keep their defaults (false and 0), so Texto() yields the reason set here.
// The url is returned as given, with its placeholders still in it.
ChamadaPlataforma SemId(const QString& url, const QString& oque, const QString& id) {
    ChamadaPlataforma c;
    c.url = url;
    c.resposta.naoEnviada = true;
    // The two-argument arg() fills both places in one pass, so a "%1" inside the id stays plain
    // text.
    c.resposta.erro = QStringLiteral("Requisição não enviada: %1 \"%2\" não identifica um registro da plataforma.")
                          .arg(oque, id.trimmed());
    return c;
}

// The "{}" takes the place of the form fields in the log, which keeps the password out of it.
ChamadaPlataforma ClienteRavex::Autentica(const QString& url, const QString& usuario, const QString& senha) {
    return PostForm(url,
                    {{"username", usuario.toStdString()}, {"password", senha.toStdString()}, {"grant_type", "password"}},
                    QStringLiteral("{}"));
}

ChamadaPlataforma ClienteRavex::LocalizarTransportadora(const QString& url, const QString& documento) {
    return Get(url + CodificaChave(documento));
}

ChamadaPlataforma ClienteRavex::EnviarItensPedido(const QString& url, const QString& idPedido, const Json& corpo) {
    if (IdAusente(idPedido)) return SemId(url, QStringLiteral("o id do pedido no Ravex"), idPedido);
    return PostJson(SubstituiMarcador(url, QStringLiteral(":id_pedido"), idPedido), corpo);
}

ChamadaPlataforma ClienteRavex::ObterRotas(const QString& url, const QDateTime& inicio, const QDateTime& fim) {
    // The quotes make T and Z literal text. After encoding, a time such as 08:30:00.000 goes out
    // as 08%3A30%3A00.000.
    const QString formato = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
    // The parameter names are appended directly, so the address must already end in "?" or "&".
    return Get(url + QStringLiteral("pDataInicial=") + CodificaChave(inicio.toString(formato)) +
               QStringLiteral("&pDataFinal=") + CodificaChave(fim.toString(formato)));
}

ChamadaPlataforma ClienteRavex::ObterItensRota(const QString& url, const QString& idRota) {
    if (IdAusente(idRota)) return SemId(url, QStringLiteral("o id da rota"), idRota);
    return Get(SubstituiMarcador(url, QStringLiteral(":id_rota"), idRota));
}

ChamadaPlataforma ClienteRavex::CancelarRoteiro(const QString& url, const QString& roteiro) {
    if (IdAusente(roteiro)) return SemId(url, QStringLiteral("o roteiro"), roteiro);
    return PutJson(SubstituiMarcador(url, QStringLiteral(":roteiro_integracao_ravex"), roteiro), Json::object());
}

// The key goes at the very end of the address instead of into a placeholder, so the address must
// end where the key belongs.
ChamadaPlataforma ClienteRavex::LocalizarViagemFaturada(const QString& url, const QString& identificador) {
    if (IdAusente(identificador)) return SemId(url, QStringLiteral("o romaneio"), identificador);
    return Get(url + CodificaChave(identificador));
}

ChamadaPlataforma ClienteRavex::CancelarViagemFaturada(const QString& url, const QString& idViagem) {
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o id da viagem faturada"), idViagem);
    Json corpo = Json::object();
    corpo["motivoId"] = 20020;  // the cancellation reason the ERP sends for every trip
    return PutJson(SubstituiMarcador(url, QStringLiteral(":id_viagem_monitoramento"), idViagem), corpo);
}

ChamadaPlataforma ClienteRavex::LocalizarEntrega(const QString& url, const QString& idViagem,
                                                 const QString& pontoReferencia) {
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o id da viagem faturada"), idViagem);
    if (IdAusente(pontoReferencia)) return SemId(url, QStringLiteral("o ponto de referência"), pontoReferencia);
    // The second replacement runs over the result of the first. Encoding turns ":" into "%3A", so
    // a trip id cannot introduce a placeholder for the next pass to replace.
    const QString u = SubstituiMarcador(url, QStringLiteral(":id_viagem_monitoramento"), idViagem);
    return Get(SubstituiMarcador(u, QStringLiteral(":id_integracao_ravex_pedido"), pontoReferencia));
}

ChamadaPlataforma ClienteRavex::EnviarEntrega(const QString& url, const QString& idViagem, const Json& corpo) {
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o id da viagem faturada"), idViagem);
    return PostJson(SubstituiMarcador(url, QStringLiteral(":id_viagem_monitoramento"), idViagem), corpo);
}

ChamadaPlataforma ClienteRavex::EnviarNotaFiscal(const QString& url, const QString& idViagem,
                                                 const QString& idEntrega, const Json& corpo) {
    // The checks run from the outer record to the inner one, so when both ids are missing the
    // error names the trip.
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o id da viagem faturada"), idViagem);
    if (IdAusente(idEntrega)) return SemId(url, QStringLiteral("o id da entrega"), idEntrega);
    const QString u = SubstituiMarcador(url, QStringLiteral(":id_viagem_monitoramento"), idViagem);
    return PostJson(SubstituiMarcador(u, QStringLiteral(":id_entrega_monitoramento"), idEntrega), corpo);
}

ChamadaPlataforma ClienteRavex::EnviarItemNotaFiscal(const QString& url, const QString& idViagem,
                                                     const QString& idEntrega, const QString& idNota,
                                                     const Json& corpo) {
    if (IdAusente(idViagem)) return SemId(url, QStringLiteral("o id da viagem faturada"), idViagem);
    if (IdAusente(idEntrega)) return SemId(url, QStringLiteral("o id da entrega"), idEntrega);
    if (IdAusente(idNota)) return SemId(url, QStringLiteral("o id da nota fiscal"), idNota);
    // Each pass fills one level of the address (trip, delivery, invoice) and feeds the next. The
    // order does not affect the result, because SubstituiMarcador matches whole placeholders only.
    QString u = SubstituiMarcador(url, QStringLiteral(":id_viagem_monitoramento"), idViagem);
    u = SubstituiMarcador(u, QStringLiteral(":id_entrega_monitoramento"), idEntrega);
    return PostJson(SubstituiMarcador(u, QStringLiteral(":id_integracao_monitoramento_nota"), idNota), corpo);
}

ChamadaPlataforma ClientePathfind::Autentica(const QString& url, const QString& operador, const QString& usuario,
                                             const QString& senha) {
    Json corpo = Json::object();
    corpo["operationCode"] = operador.toStdString();
    corpo["userCode"] = usuario.toStdString();
    // The password travels under the name "uuid".
    corpo["uuid"] = senha.toStdString();
    ChamadaPlataforma c = PostJson(url, corpo);
    // Masked after the call, on the kept copy only: the platform has to receive the real value.
    c.envio = MascaraSegredos(c.envio);  // the login's password never reaches the log
    return c;
}

// For route "12" with pois "a" and "b" the result is [{"idRoute":"12","pois":["a","b"]}]. The
// outer array is there even though it holds a single route.
Json CorpoConfirmarCarregamento(const QString& idRota, const QStringList& pois) {
    Json rota = Json::object();
    rota["idRoute"] = idRota.toStdString();
    // Starting as an array makes an empty list come out as [], where a default Json value would be
    // written as null.
    Json lista = Json::array();
    for (const QString& p : pois) lista.push_back(p.toStdString());
    rota["pois"] = lista;
    Json corpo = Json::array();
    corpo.push_back(rota);
    return corpo;
}

ChamadaPlataforma ClientePathfind::ConfirmarCarregamento(const QString& url, const QString& idRota,
                                                         const QStringList& pois) {
    // The id goes into the body here, not the address, but it is checked all the same so that a
    // confirmation without a route is not sent.
    if (IdAusente(idRota)) return SemId(url, QStringLiteral("a rota"), idRota);
    return PostJson(url, CorpoConfirmarCarregamento(idRota, pois));
}

ChamadaPlataforma ClientePathfind::LiberarViagem(const QString& url, const QString& idRota) {
    if (IdAusente(idRota)) return SemId(url, QStringLiteral("a rota"), idRota);
    return PostJson(SubstituiMarcador(url, QStringLiteral(":idRoute"), idRota), Json::object());
}

ChamadaPlataforma ClientePathfind::ConsultarLiberacaoViagem(const QString& url, const QString& idRota) {
    if (IdAusente(idRota)) return SemId(url, QStringLiteral("a rota"), idRota);
    return Get(SubstituiMarcador(url, QStringLiteral(":idRoute"), idRota));
}

// Builds the same request as LiberarViagem, a POST of {} with the route filled in; only the
// address passed by the caller tells a reversal from a release.
ChamadaPlataforma ClientePathfind::ReverterLiberacaoViagem(const QString& url, const QString& idRota) {
    if (IdAusente(idRota)) return SemId(url, QStringLiteral("a rota"), idRota);
    return PostJson(SubstituiMarcador(url, QStringLiteral(":idRoute"), idRota), Json::object());
}

} // namespace zepra::monitoring
