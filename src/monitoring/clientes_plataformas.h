#pragma once
// One client per platform, one method per operation the window makes: Ravex (routing and
// monitoring), Pathfind and Trafegus (trip monitoring). The request bodies of the Ravex calls
// are built here, members in the order the platform documents them.
#include "cliente_rest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace zepra::monitoring {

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

/// Trafegus: basic credentials on every request, no login call.
class ClienteTrafegus : public ClienteRest {
public:
    using ClienteRest::ClienteRest;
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

/// The JSON text of a body as sent and logged.
QString TextoJson(const Json& corpo);

} // namespace zepra::monitoring
