#pragma once
// One client per platform, one method per operation the window makes: Ravex (routing and
// monitoring), Pathfind and Trafegus (trip monitoring). The request bodies of the Ravex calls
// are built here, members in the order the platform documents them. A request whose address
// (or Pathfind route) needs a record's id is not sent when the id is empty or zero.
#include "cliente_rest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace zepra::monitoring {

/// An id that cannot name a record on the platform: empty, or zero (a null column read as 0).
bool IdAusente(const QString& id);
/// A request that needs an id the record does not have, not sent (it would reach
/// ".../routes/0/..." or another record's address): no answer, never sent, the reason naming
/// `oque` and the value.
ChamadaPlataforma SemId(const QString& url, const QString& oque, const QString& id);

class ClienteRavex : public ClienteRest {
public:
    using ClienteRest::ClienteRest;

    /// OAuth2 password grant: form fields username, password, grant_type=password. The
    /// request text kept for the log is "{}".
    ChamadaPlataforma Autentica(const QString& url, const QString& usuario, const QString& senha);

    // ---- master data (POST of a JSON object) ----
    ChamadaPlataforma EnviarGrupoReferencia(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    ChamadaPlataforma EnviarPontoReferencia(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    ChamadaPlataforma EnviarProdutos(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    ChamadaPlataforma EnviarTipoVeiculo(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    ChamadaPlataforma EnviarVeiculo(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    /// GET of the address with the owner's document appended (percent-encoded).
    ChamadaPlataforma LocalizarTransportadora(const QString& url, const QString& documento);

    // ---- orders ----
    ChamadaPlataforma EnviarPedido(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    /// POST to the address with ":id_pedido" replaced by the order's Ravex id (encoded).
    ChamadaPlataforma EnviarItensPedido(const QString& url, const QString& idPedido, const Json& corpo);

    // ---- routes ----
    /// GET of the address + "pDataInicial=" + start + "&pDataFinal=" + end (ISO texts, encoded).
    ChamadaPlataforma ObterRotas(const QString& url, const QDateTime& inicio, const QDateTime& fim);
    /// GET of the address with ":id_rota" replaced by the route id (encoded).
    ChamadaPlataforma ObterItensRota(const QString& url, const QString& idRota);
    /// PUT of {} to the address with ":roteiro_integracao_ravex" replaced (route or its orders).
    ChamadaPlataforma CancelarRoteiro(const QString& url, const QString& roteiro);

    // ---- invoiced trips (keys percent-encoded) ----
    /// GET of the address with the manifest number appended.
    ChamadaPlataforma LocalizarViagemFaturada(const QString& url, const QString& identificador);
    ChamadaPlataforma EnviarViagemFaturada(const QString& url, const Json& corpo) { return PostJson(url, corpo); }
    /// PUT of {"motivoId":20020} to the address with ":id_viagem_monitoramento" replaced.
    ChamadaPlataforma CancelarViagemFaturada(const QString& url, const QString& idViagem);
    /// GET of the address with ":id_viagem_monitoramento" and ":id_integracao_ravex_pedido"
    /// (the delivery's reference point) replaced.
    ChamadaPlataforma LocalizarEntrega(const QString& url, const QString& idViagem, const QString& pontoReferencia);
    /// POST to the address with ":id_viagem_monitoramento" replaced.
    ChamadaPlataforma EnviarEntrega(const QString& url, const QString& idViagem, const Json& corpo);
    /// POST to the address with the trip and the invoice's own delivery replaced.
    ChamadaPlataforma EnviarNotaFiscal(const QString& url, const QString& idViagem, const QString& idEntrega,
                                       const Json& corpo);
    /// POST to the address with the trip, the invoice's delivery and the invoice replaced.
    ChamadaPlataforma EnviarItemNotaFiscal(const QString& url, const QString& idViagem, const QString& idEntrega,
                                           const QString& idNota, const Json& corpo);
};

/// Pathfind: the login is a JSON body whose answer carries the token in "token".
class ClientePathfind : public ClienteRest {
public:
    using ClienteRest::ClienteRest;
    /// POST {"operationCode","userCode","uuid"} (all strings); the log keeps the body with the
    /// password masked.
    ChamadaPlataforma Autentica(const QString& url, const QString& operador, const QString& usuario,
                                const QString& senha);
    /// POST of "[" + {"idRoute", "pois": [...]} + "]".
    ChamadaPlataforma ConfirmarCarregamento(const QString& url, const QString& idRota, const QStringList& pois);
    /// POST of {} to the address with ":idRoute" replaced (encoded).
    ChamadaPlataforma LiberarViagem(const QString& url, const QString& idRota);
    /// GET of the address with ":idRoute" replaced.
    ChamadaPlataforma ConsultarLiberacaoViagem(const QString& url, const QString& idRota);
    /// POST of {} to the address with ":idRoute" replaced.
    ChamadaPlataforma ReverterLiberacaoViagem(const QString& url, const QString& idRota);
};

/// Trafegus: basic credentials and the installation's X-App-Trafegus header on every request,
/// no login call (cliente_trafegus.cpp).
class ClienteTrafegus : public ClienteRest {
public:
    using ClienteRest::ClienteRest;
    /// GET of the address with the key appended (percent-encoded).
    ChamadaPlataforma Buscar(const QString& url, const QString& chave);
    /// POST of {"<raiz>":[objeto]}.
    ChamadaPlataforma Enviar(const QString& url, const char* raiz, const Json& objeto);
    /// POST of the trip, written with indentation.
    ChamadaPlataforma InserirViagem(const QString& url, const Json& corpo);
    /// PUT of {"status_viagem":{"id_novo_status":N}} to the address with ":id_viagem" replaced.
    ChamadaPlataforma MudaStatusViagem(const QString& url, const QString& idViagem, int novoStatus);
};

// ---- request bodies, in the order of their members ------------------------------------------

/// Reads one field of a source row.
using CampoFonte = std::function<QVariant(const QString& campo)>;

Json CorpoGrupoReferencia(const QString& nome);
/// From the order query: codigo, tipoPessoa "F", cnPjCpf, numeroIdentificacao, nome, telefone,
/// email, contato (the e-mail, as the platform has always received it), endereco,
/// complemento "", bairro, cep, latitude "0", longitude "0", grupoReferenciaId.
Json CorpoPontoReferencia(const CampoFonte& pedido);
/// From an item row: codigo, descricao, unidade, pesoLiquido, pesoBruto.
Json CorpoProduto(const CampoFonte& item);
/// From the vehicle-type query: nome, peso (kg), cubagem (m3), tara, descricao "", ehCavalo false.
Json CorpoTipoVeiculo(const CampoFonte& tipo);
/// From the vehicle query: transportadoraId, tipoVeiculoId, frota, placa, peso (kg), cubagem
/// (m3), tara, eixos, spot false, estrangeiro false.
Json CorpoVeiculo(const CampoFonte& veiculo);
/// From the order query and the weight query: numero, estimativaEntrega, dataPedido,
/// pesoBruto, pesoLiquido (the gross weight, as the platform has always received it),
/// valorPedido, observacoes, unidadeId, pontoReferenciaId.
Json CorpoPedido(const CampoFonte& pedido, const QString& pesoBruto, const QString& unidadeId);
/// From an item row: quantidade, valorUnitario, produtoId.
Json CorpoItemPedido(const CampoFonte& item);
/// From the invoiced-trip query: identificador, estimativaInicio and estimativaFim (ISO texts
/// given), the temperatures, produto "", observacoes "", tipo, the totals, km and boxes,
/// possuiOrdemEspecial false, computarIndicador true, the ids; embarcadorId and unidadeId
/// from the settings.
Json CorpoViagemFaturada(const CampoFonte& viagem, const QString& inicio, const QString& fim,
                         const QString& embarcadorId, const QString& unidadeId);
/// From a delivery row; the estimated dates and the scheduling JSON null, cubagem the number 0.
Json CorpoEntrega(const CampoFonte& entrega);
/// From an invoice row; the transport document's three members only when it has one;
/// remetenteId from the settings (the shipper).
Json CorpoNotaFiscal(const CampoFonte& nota, const QString& remetenteId);
/// From an invoice item row; validoAte and dataFabricacao JSON null.
Json CorpoItemNotaFiscal(const CampoFonte& item);
/// Pathfind's loading confirmation: [{"idRoute", "pois": [...]}].
Json CorpoConfirmarCarregamento(const QString& idRota, const QStringList& pois);

/// The JSON text of a body as sent and logged.
QString TextoJson(const Json& corpo);

} // namespace zepra::monitoring
