#pragma once
// The history of one order across the module, read from what the imports, the remittances,
// the SEFAZ check, the undo and the trip-monitoring calls store: one timeline in order, each
// step saying what is known and what is not kept (a remittance row keeps no date or user and
// is overwritten by a re-send; a file name may carry the day).
#include "operacao.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace zepra::romaneios {

enum class PrecisaoData {
    Hora,         ///< date and time kept
    Dia,          ///< only the day is known (from a file name or a date column)
    Desconhecida, ///< not kept at all
};

enum class EtapaHistorico {
    Emissao,         ///< the order was issued
    Sefaz,           ///< its client was checked at SEFAZ
    Bloqueio,        ///< its client was blocked
    Remessa,         ///< sent to the routing system
    Roteirizado,     ///< a return put it on a manifest
    Inconsistencia,  ///< a return refused it
    Desfeito,        ///< it left a manifest (the return undone, or moved)
    Monitoramento,   ///< a call to a trip-monitoring platform about it
    Situacao,        ///< where it stands now (no date)
};

struct EventoHistorico {
    EtapaHistorico etapa = EtapaHistorico::Situacao;
    QDateTime data;                          ///< invalid when not kept
    PrecisaoData precisao = PrecisaoData::Hora;
    QString descricao;                       ///< one sentence
    QString observacao;                      ///< what is not known, when something is not
    std::vector<std::pair<QString, QVariant>> campos;  ///< the values behind the sentence (JSON)
    bool atencao = false;                    ///< a failure or refusal worth noticing
};

struct HistoricoPedido {
    long long pedido = 0;
    int empresa = 0;
    long long cliente = 0;
    QString razaoSocial;
    QString situacao;        ///< the order's status now
    std::vector<EventoHistorico> eventos;  ///< in the order they happened; Situacao last
};

struct ResultadoHistorico {
    Desfecho desfecho;
    HistoricoPedido historico;
};

/// The history of the order of the context's company (two statements). Refused when the order
/// is not the company's. Never throws.
ResultadoHistorico LeHistoricoPedido(const Contexto& ctx, long long pedido);

/// Name of a step as the user reads it ("Remessa", "Roteirização"…).
QString NomeEtapa(EtapaHistorico etapa);
/// The date as the user reads it: "15/12/2026 10:15:00", "15/12/2026" or "não registrada".
QString TextoData(const EventoHistorico& e);
/// The history as JSON (pedido, empresa, cliente, eventos with their fields), UTF-8.
QByteArray HistoricoJson(const HistoricoPedido& h);

/// What a remittance file name tells: the layout that writes such names and the day (and the
/// time, for the stamped names) it was written. Pure.
struct NomeRemessa {
    QString sistema;         ///< "Pathfind", "Roadnet", "Roteirizador", "Visilog", "Ravex 2.0"; empty: unknown
    QDateTime data;          ///< invalid when the name carries none
    PrecisaoData precisao = PrecisaoData::Desconhecida;
};
NomeRemessa LeNomeRemessa(const QString& nomeArquivo);

} // namespace zepra::romaneios
