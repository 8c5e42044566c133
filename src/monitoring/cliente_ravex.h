#pragma once
// The Ravex routing and monitoring API: one method per operation the window makes. A call
// returns its outcome (the address, the request text as logged, the status and body, or why
// no answer came), never an exception: whether a 200, a refusal or a time-out fails the
// operation is the caller's decision. Keys pasted into addresses are percent-encoded;
// requests after the login carry the bearer token; bodies are ordered JSON in the order of
// their members.
#include "campos_json.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace zepra::monitoring {

/// The outcome of one request.
struct RespostaPlataforma {
    bool respondeu = false;  ///< an HTTP answer came back
    int status = 0;          ///< its status (0 when none)
    QString corpo;           ///< its body as text
    QString erro;            ///< why no answer came (Portuguese), when none did

    /// The text shown and logged for the answer: the body, or the reason there was none.
    QString Texto() const { return respondeu ? corpo : erro; }
};

/// A request made: where it went, what was sent (as the log keeps it), what came back.
struct ChamadaRavex {
    QString url;
    QString envio;
    RespostaPlataforma resposta;
};

class ClienteRavex {
public:
    struct Opcoes {
        long tempoLimiteMs = 10000;            ///< whole request, connection included
        size_t limiteCorpo = 16u * 1024u * 1024u;  ///< larger answers fail the call
        std::function<void()> aoAguardar;      ///< called while waiting (repaints)
    };

    explicit ClienteRavex(Opcoes opcoes);
    ~ClienteRavex();
    ClienteRavex(const ClienteRavex&) = delete;
    ClienteRavex& operator=(const ClienteRavex&) = delete;

    /// The bearer token every request after the login carries.
    void DefineToken(const QString& token);

    /// OAuth2 password grant: form fields username, password, grant_type=password. The
    /// request text kept for the log is "{}".
    ChamadaRavex Autentica(const QString& url, const QString& usuario, const QString& senha);

    // ---- master data (POST of a JSON object) ----
    ChamadaRavex EnviarGrupoReferencia(const QString& url, const Json& corpo);
    ChamadaRavex EnviarPontoReferencia(const QString& url, const Json& corpo);
    ChamadaRavex EnviarProdutos(const QString& url, const Json& corpo);
    ChamadaRavex EnviarTipoVeiculo(const QString& url, const Json& corpo);
    ChamadaRavex EnviarVeiculo(const QString& url, const Json& corpo);
    /// GET of the address with the owner's document appended (percent-encoded).
    ChamadaRavex LocalizarTransportadora(const QString& url, const QString& documento);

    // ---- orders ----
    ChamadaRavex EnviarPedido(const QString& url, const Json& corpo);
    /// POST to the address with ":id_pedido" replaced by the order's Ravex id (encoded).
    ChamadaRavex EnviarItensPedido(const QString& url, const QString& idPedido, const Json& corpo);

    // ---- routes ----
    /// GET of the address + "pDataInicial=" + start + "&pDataFinal=" + end (ISO texts, encoded).
    ChamadaRavex ObterRotas(const QString& url, const QDateTime& inicio, const QDateTime& fim);
    /// GET of the address with ":id_rota" replaced by the route id (encoded).
    ChamadaRavex ObterItensRota(const QString& url, const QString& idRota);

    /// Percent-encoding of one key pasted into an address (RFC 3986 unreserved kept).
    static QString CodificaChave(const QString& chave);
    /// The address with each occurrence of the placeholder replaced by the encoded key.
    static QString SubstituiMarcador(const QString& url, const QString& marcador, const QString& chave);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;

    ChamadaRavex PostJson(const QString& url, const Json& corpo);
    ChamadaRavex Get(const QString& url);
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
