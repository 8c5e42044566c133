#pragma once
// What the system sends to Trafegus: the master-data inserts ({"veiculo":[{...}]} and the
// like), the trip (InserirViagem) with its vehicles, drivers, origin, stops, transport
// documents, invoices and destination, and the trip's status change. Members in the order
// the platform receives them; every value a JSON string except the two forecast dates.
#include "campos_json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zepra::monitoring {

/// One invoice a transport document covers.
struct NotaConhecimentoTrafegus {
    QString numero, pedido, valor;
};

/// One authorised transport document (CT-e) of a stop.
struct ConhecimentoTrafegus {
    QString numero, valor;
    std::vector<NotaConhecimentoTrafegus> notas;
};

/// A place of the trip: the origin, a stop or the destination.
struct LocalTrafegus {
    QString descricao, logradouro, cep, numero, bairro, cidade, uf, latitude, longitude;
    /// Written only when not empty (a stop without authorised CT-e has no member).
    std::vector<ConhecimentoTrafegus> conhecimentos;
};

/// One trip of the body's "viagem" array.
struct ViagemTrafegus {
    QString codigoExterno, tipoTransporte, pgr, documentoTransportador;
    QStringList placas;
    QStringList cpfsMotoristas;
    QDateTime previsaoInicio, previsaoFim;
    QString coordenadas;
    LocalTrafegus origem;
    std::vector<LocalTrafegus> locais;
    LocalTrafegus destino;
};

/// The body of InserirViagem: {"viagem":[{...}, ...]}.
Json CorpoInserirViagem(const std::vector<ViagemTrafegus>& viagens);
/// A place as the body carries it (vloc_descricao, logradouro, complemento "", cep, numero,
/// bairro, cida_descricao_ibge, sigla_estado, pais "", refe_latitude, refe_longitude
/// [, conhecimentos]).
Json LocalJson(const LocalTrafegus& local);
/// The text form of a forecast date: local date and time with milliseconds and the UTC
/// offset ("2026-12-15T13:10:00.000-03:00").
QString DataHoraTrafegus(const QDateTime& quando);

/// A master-data insert: {"<raiz>":[objeto]}.
Json CorpoCadastroTrafegus(const char* raiz, const Json& objeto);
/// The status change of a trip: {"status_viagem":{"id_novo_status":N}} (1 effective, 2 cancelled).
Json CorpoStatusViagem(int novoStatus);

/// The text of an answer's "error" member as shown to the user (an array as its JSON text);
/// the whole answer when it has none.
QString TextoErroTrafegus(const QString& resposta);

/// Whether a code answered by Trafegus can be stored (digits only, at most 18).
bool CodigoTrafegusValido(const QString& codigo);

/// The Trafegus application code of the installation: the key "aplicacao" of the section
/// [Trafegus] of the installation settings file, three digits. Throws std::runtime_error
/// naming the file, the section and the key when it is missing or malformed.
QString LeCodigoAplicacaoTrafegus(const QString& caminhoIni);

} // namespace zepra::monitoring
