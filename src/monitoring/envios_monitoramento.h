#pragma once
// The platform writes that have no lookup (a Ravex order, order item, invoice and invoice
// item, a Trafegus trip, a Pathfind loading confirmation) in the module's own table
// ZEPRA_MAT.INTEGRACAO_ENVIO: each call is recorded before its request and closed with its
// outcome after it. A call still open is one whose answer never came (a time-out, a dropped
// connection, a process that died): the platform may hold the record, so the operation stops
// on it until the user sends it again or records by hand what the platform holds. The ERP's
// tables and the integration log are not touched here.
#include "common/db/connection.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zepra::monitoring {

/// The records whose creating call has no lookup.
enum class RegistroEnvio {
    Pedido,                ///< Ravex order (key: the order)
    ItemPedido,            ///< Ravex order item (key: the item)
    NotaFiscal,            ///< Ravex invoice (key: ID_NOTA_FISCAL)
    ItemNota,              ///< Ravex invoice item (key: ID_ITEM_NOTA)
    ViagemTrafegus,        ///< Trafegus trip (key: the manifest)
    CarregamentoPathfind,  ///< Pathfind loading confirmation (key: the manifest)
};

/// "PEDIDO", "ITEM_PEDIDO", "NOTA_FISCAL", "ITEM_NOTA", "VIAGEM_TRAFEGUS", "CARREGAMENTO_PATHFIND".
QString CodigoRegistro(RegistroEnvio registro);
std::optional<RegistroEnvio> RegistroDeCodigo(const QString& codigo);
/// "Ravex", "Trafegus" or "Pathfind".
QString PlataformaRegistro(RegistroEnvio registro);
/// Whether the platform answers the record with an id (all but the Pathfind confirmation).
bool RegistroTemId(RegistroEnvio registro);
/// Whether the record's name is feminine ("a nota fiscal", "a viagem", "a confirmação").
bool RegistroFeminino(RegistroEnvio registro);

/// Outcome of a call (the column SITUACAO).
namespace situacao_envio {
inline constexpr char EmAndamento = 'A';  ///< sent, no answer (yet)
inline constexpr char Concluido = 'C';    ///< answered and accepted; the id stored
inline constexpr char Recusado = 'R';     ///< answered with a refusal or an error
inline constexpr char NaoEnviado = 'N';   ///< never left (no connection, nothing to send)
inline constexpr char Manual = 'M';       ///< what the platform holds recorded by hand
inline constexpr char Reenviado = 'S';    ///< sent again by the user's choice (a new call)
inline constexpr char Cancelado = 'X';    ///< the trip it belonged to was cancelled
} // namespace situacao_envio

/// One recorded call.
struct EnvioMonitoramento {
    long long id = 0;
    int idApi = 0;
    QString recurso;
    RegistroEnvio registro = RegistroEnvio::Pedido;
    long long chave = 0;
    int empresa = 0;
    std::optional<int> romaneio;       ///< the manifest of the operation that sent it
    std::optional<long long> pedido;   ///< the order of the operation that sent it
    QString envio;                     ///< the request body
    QChar situacao = QLatin1Char(situacao_envio::EmAndamento);
    std::optional<int> status;
    QString idPlataforma;
    QDateTime dataEnvio;
    QString usuarioEnvio;

    /// "pedido 40010", "item 7 do pedido 40010", "nota fiscal 4 do romaneio 42", "item 9 da
    /// nota fiscal do romaneio 42", "viagem do romaneio 52", "confirmação de carregamento do
    /// romaneio 33".
    QString Descricao() const;
};

/// Filter of the calls listed.
struct FiltroEnvios {
    std::optional<int> idApi;
    QString recurso;  ///< compared ignoring case
    QString chave;    ///< the record's key, the manifest or the order
    std::optional<int> empresa;
    std::optional<QDateTime> de, ate;  ///< on the time it was sent
};

/// The table of the recorded calls, on a connection.
class EnviosMonitoramento {
public:
    explicit EnviosMonitoramento(const db::Connection& conn) : conn_(conn) {}

    /// The call left without an answer for the record, if any.
    std::optional<EnvioMonitoramento> EmAndamento(RegistroEnvio registro, long long chave) const;
    /// The call of that number, if any.
    std::optional<EnvioMonitoramento> Le(long long id) const;
    /// Records a call about to be sent (in flight) and returns its number; nothing when a call
    /// of the same record is in flight already. One statement: committed at once unless the
    /// caller has a transaction open (then it goes with that transaction).
    std::optional<long long> Abre(const EnvioMonitoramento& envio) const;
    /// Closes a call in flight with its outcome (a situacao_envio value) and, when it has one,
    /// the platform's id. False when the call was not in flight any more.
    bool Fecha(long long id, char situacao, std::optional<int> status, const QString& idPlataforma = {}) const;
    /// Closes a call in flight as done and, in the same statement, writes the platform's id
    /// where the ERP keeps it: `gravacao` is one of the module's own UPDATE statements, run
    /// with `parametros` (whose names must not start with ENVIO_).
    void Conclui(long long id, std::optional<int> status, const QString& idPlataforma, const std::string& gravacao,
                 db::Params parametros) const;
    /// The statement Conclui runs, for a caller that sends it with other writes of the call.
    static std::pair<std::string, db::Params> Conclusao(long long id, std::optional<int> status,
                                                        const QString& idPlataforma, const std::string& gravacao,
                                                        db::Params parametros);
    /// Closes the Ravex invoice and item calls of a manifest whose trip was cancelled.
    void CancelaDoRomaneio(int romaneio) const;
    /// The calls in flight, oldest first.
    std::vector<EnvioMonitoramento> ListaEmAndamento(const FiltroEnvios& filtro = {}) const;

private:
    const db::Connection& conn_;
};

} // namespace zepra::monitoring
