/*
 * Rebuilds the timeline of one order from a header row and a list of event rows. The header gives
 * the issue, the last remittance and the current situation; the rows give the other steps; then
 * all are sorted by a key that finds a place even for steps whose date is partial or missing. The
 * date of a remittance comes from its file name or from the integration log. Each date carries its
 * precision, which the text and JSON output use to avoid showing an hour or a day that is not
 * known.
 */
#include "historico_pedido.h"

#include "consultas_historico.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace zepra::romaneios {
namespace {

using Json = nlohmann::ordered_json;

// Ranks the steps in their usual course, to break ties and to place steps without an exact time.
// Steps that share a number, such as Sefaz and Bloqueio, have no order between them beyond their
// dates.
int ordemEtapa(EtapaHistorico e) {
    switch (e) {
    case EtapaHistorico::Emissao: return 0;
    case EtapaHistorico::Sefaz:
    case EtapaHistorico::Bloqueio: return 1;
    case EtapaHistorico::Remessa: return 2;
    case EtapaHistorico::Roteirizado:
    case EtapaHistorico::Inconsistencia: return 3;
    case EtapaHistorico::Desfeito: return 4;
    case EtapaHistorico::Monitoramento: return 5;
    case EtapaHistorico::Situacao: return 9;
    }
    return 9;
}

// Null becomes an empty text and outer blanks go, so one isEmpty test covers null, empty and blank
// columns.
QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString nomeApi(long long id) {
    // the demo's and the generated databases' ids; the name is only a reading aid
    switch (id) {
    case 1: return QStringLiteral("Pathfind");
    case 2: return QStringLiteral("Trafegus");
    case 3: return QStringLiteral("Ravex");
    }
    // An unknown id gives an empty name, and the log event's sentence then leaves out the
    // platform.
    return {};
}

QString descricaoSituacaoPedido(const QString& s) {
    static const std::map<QString, QString> nomes = {
        {QStringLiteral("C"), QStringLiteral("cancelado")}, {QStringLiteral("R"), QStringLiteral("reprovado")},
        {QStringLiteral("F"), QStringLiteral("faturado")},  {QStringLiteral("L"), QStringLiteral("liberado")},
        {QStringLiteral("A"), QStringLiteral("em aberto")},
    };
    // A known code is shown with its meaning, as "F (faturado)"; an unknown one is shown as it is.
    const auto it = nomes.find(s);
    return it == nomes.end() ? s : QStringLiteral("%1 (%2)").arg(s, it->second);
}

/// Trip status of the manifest on its platform.
QString textoViagem(const QString& plataforma, int status, const QVariant& idTrafegus, const QVariant& idRavex) {
    if (plataforma == u'T') {
        static const char* const t[] = {"viagem não enviada ao Trafegus", "viagem inserida (agendada) no Trafegus",
                                        "viagem efetivada no Trafegus", "viagem cancelada no Trafegus"};
        // The clamp keeps the index inside the table: a status below 0 reads as the first text and
        // one above 3 as the last.
        QString s = QString::fromUtf8(t[std::clamp(status, 0, 3)]);
        if (!idTrafegus.isNull()) s += QStringLiteral(" (viagem %1)").arg(idTrafegus.toString());
        return s;
    }
    if (plataforma == u'P') {
        static const char* const t[] = {"viagem não enviada ao Pathfind", "carregamento confirmado no Pathfind",
                                        "liberação da viagem solicitada ao Pathfind", "viagem liberada pelo Pathfind"};
        // Here the text depends on the status alone; neither trip id is used.
        return QString::fromUtf8(t[std::clamp(status, 0, 3)]);
    }
    // Every other platform letter, and an empty one, ends here. The status plays no part: the
    // presence of the id alone decides whether the trip counts as sent.
    if (!idRavex.isNull()) return QStringLiteral("viagem faturada %1 no Ravex").arg(idRavex.toString());
    return QStringLiteral("viagem não enviada ao Ravex");
}

// An invalid date gives an invalid QDateTime, which later code takes as a missing date.
QDateTime juntaDia(const QDate& d, int h = 0, int m = 0, int s = 0) { return QDateTime(d, QTime(h, m, s)); }

} // namespace

// These names are screen text and also the "etapa" value in the JSON, so rewording one changes
// that output too.
QString NomeEtapa(EtapaHistorico etapa) {
    switch (etapa) {
    case EtapaHistorico::Emissao: return QStringLiteral("Emissão");
    case EtapaHistorico::Sefaz: return QStringLiteral("SEFAZ");
    case EtapaHistorico::Bloqueio: return QStringLiteral("Bloqueio SEFAZ");
    case EtapaHistorico::Remessa: return QStringLiteral("Remessa");
    case EtapaHistorico::Roteirizado: return QStringLiteral("Roteirização");
    case EtapaHistorico::Inconsistencia: return QStringLiteral("Inconsistência");
    case EtapaHistorico::Desfeito: return QStringLiteral("Desfeito");
    case EtapaHistorico::Monitoramento: return QStringLiteral("Monitoramento");
    case EtapaHistorico::Situacao: return QStringLiteral("Situação atual");
    }
    return {};
}

QString TextoData(const EventoHistorico& e) {
    // Tested first, because the current situation has no date and would otherwise read as not
    // registered.
    if (e.etapa == EtapaHistorico::Situacao) return QStringLiteral("agora");
    if (!e.data.isValid() || e.precisao == PrecisaoData::Desconhecida) return QStringLiteral("não registrada");
    if (e.precisao == PrecisaoData::Dia) return e.data.date().toString(QStringLiteral("dd/MM/yyyy"));
    return e.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Tells the system and, where possible, the date of a remittance from its file name alone. The
// name "API" gives a system without date, and two patterns give both. A name that fits none leaves
// the result as it was created.
NomeRemessa LeNomeRemessa(const QString& nomeArquivo) {
    NomeRemessa r;
    // Backslashes are turned round first, so that the folder of a Windows path is cut off on every
    // platform: "C:\envio\PED05032024.txt" leaves "PED05032024.txt".
    const QString nome = QFileInfo(QString(nomeArquivo).replace(u'\\', u'/')).fileName();
    if (nome.compare(QStringLiteral("API"), Qt::CaseInsensitive) == 0) {
        r.sistema = QStringLiteral("Ravex 2.0");
        return r;
    }
    // "REMESSA_PEDIDO-05-03-2024_2.txt" gives Pathfind and 5 March 2024, and a name starting with
    // "Pedido-" gives Roadnet. The number after the underscore is accepted but not used.
    static const QRegularExpression datado(QStringLiteral(R"(^(REMESSA_PEDIDO|Pedido)-(\d{2})-(\d{2})-(\d{4})(_\d+)?\.txt$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "PED05032024_143015.txt" gives 5 March 2024 at 14:30:15. The hour, minute and second come
    // together or not at all, and the extension, group 7, decides the system.
    static const QRegularExpression carimbado(QStringLiteral(R"(^PED(\d{2})(\d{2})(\d{4})(?:_(\d{2})(\d{2})(\d{2}))?\.(txt|xls)$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (const auto m = datado.match(nome); m.hasMatch()) {
        r.sistema = m.captured(1).compare(QStringLiteral("Pedido"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Roadnet")
                                                                                               : QStringLiteral("Pathfind");
        // The name has day, month, year, while QDate takes the year first. The pattern checks
        // digits only, so 31-02 gets this far; the date is then left unset and the system is kept.
        const QDate d(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(2).toInt());
        if (d.isValid()) {
            r.data = juntaDia(d);
            r.precisao = PrecisaoData::Dia;
        }
        return r;
    }
    if (const auto m = carimbado.match(nome); m.hasMatch()) {
        r.sistema = m.captured(7).compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Visilog")
                                                                                           : QStringLiteral("Roteirizador");
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (!d.isValid()) return r;
        if (m.captured(4).isEmpty()) {
            // a stamp of exactly midnight renders without its time part
            r.data = juntaDia(d);
            r.precisao = PrecisaoData::Hora;
            return r;
        }
        const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // Digits such as 256199 fit the pattern but are no time of day. The date is then left
        // unset as well, not reduced to its day.
        if (t.isValid()) {
            r.data = QDateTime(d, t);
            r.precisao = PrecisaoData::Hora;
        }
    }
    return r;
}

// Collects the steps in the order header, event rows, remittance, current situation, and sorts
// them last. The remittance has to come after the event rows, because it may take its date from a
// log entry found there. A std::exception on the way does not reach the caller: it becomes a
// failure with no events.
ResultadoHistorico LeHistoricoPedido(const Contexto& ctx, long long pedido) {
    ResultadoHistorico out;
    HistoricoPedido& h = out.historico;
    h.pedido = pedido;
    h.empresa = ctx.empresa;
    try {
        // The company is part of the key of both queries, so an order number found only in another
        // company is refused as not existing.
        const db::Params chave{{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", ctx.empresa}};
        const auto cab = ctx.conn.query(sql::PedidoHistorico, chave);
        if (cab.rows.empty()) {
            out.desfecho = Desfecho::Recusa(
                QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O pedido %1 não existe na empresa %2. Por favor verifique.")
                    .arg(pedido)
                    .arg(ctx.empresa));
            return out;
        }
        const auto& c = cab.rows.front();
        // Reads a header column by its name. The same row serves the issue, the remittance and the
        // current situation.
        const auto v = [&](const char* nome) { return c.at(static_cast<size_t>(cab.columnIndex(QString::fromLatin1(nome)))); };
        h.cliente = v("CODIGO_CLIENTE").toLongLong();
        h.razaoSocial = texto(v("RAZAO_SOCIAL"));
        h.situacao = texto(v("SITUACAO"));

        std::vector<EventoHistorico> eventos;
        {
            EventoHistorico e;
            e.etapa = EtapaHistorico::Emissao;
            e.data = juntaDia(v("DATA_EMISSAO").toDate());
            // Stays at day precision even when the date is missing, so users of the event must
            // also check that the date is valid.
            e.precisao = PrecisaoData::Dia;
            e.descricao = QStringLiteral("Pedido emitido para o cliente %1 - %2").arg(h.cliente).arg(h.razaoSocial);
            // A company name often ends in an abbreviation with its own full stop, as "Ltda.";
            // this avoids a second one.
            if (!e.descricao.endsWith(u'.')) e.descricao += u'.';
            // The raw values behind the sentence, which HistoricoJson writes as members of the
            // event.
            e.campos = {{QStringLiteral("cliente"), h.cliente}, {QStringLiteral("razao_social"), h.razaoSocial}};
            eventos.push_back(std::move(e));
        }

        const auto ev = ctx.conn.query(sql::EventosHistorico, chave);
        // Column positions are looked up once, before the loop, and not again for each row.
        const auto col = [&](const char* nome) { return static_cast<size_t>(ev.columnIndex(QString::fromLatin1(nome))); };
        const size_t iTipo = col("TIPO"), iData = col("DATA"), iN1 = col("N1"), iN2 = col("N2"), iN3 = col("N3"),
                     iT1 = col("T1"), iT2 = col("T2"), iT3 = col("T3"), iT4 = col("T4");
        // Time of the latest successful sending of the order found in the log, invalid while there
        // is none.
        QDateTime envioApi;
        for (const auto& r : ev.rows) {
            const QString tipo = r[iTipo].toString();
            EventoHistorico e;
            e.data = r[iData].toDateTime();
            e.precisao = e.data.isValid() ? PrecisaoData::Hora : PrecisaoData::Desconhecida;
            // The N and T columns have no fixed meaning; it depends on TIPO. For example, N1 is
            // the return for ROTEIRIZADO, the manifest for SAIU and the log record for LOG.
            const QVariant n1 = r[iN1], n2 = r[iN2], n3 = r[iN3];
            const QString t1 = texto(r[iT1]), t2 = texto(r[iT2]), t3 = texto(r[iT3]), t4 = texto(r[iT4]);
            if (tipo == QLatin1String("ROTEIRIZADO") || tipo == QLatin1String("ROTEIRIZADO_D")) {
                e.etapa = EtapaHistorico::Roteirizado;
                QStringList partes;
                if (!n2.isNull()) partes << QStringLiteral("romaneio %1").arg(n2.toLongLong());
                if (!t2.isEmpty()) partes << QStringLiteral("placa %1").arg(t2);
                if (!n3.isNull()) partes << QStringLiteral("ordem de carregamento %1").arg(n3.toLongLong());
                // Parts that are missing leave no trace in the sentence. Return 12 with manifest 5
                // and loading order 7, without file or plate, reads "Roteirizado pelo retorno 12:
                // romaneio 5, ordem de carregamento 7."
                e.descricao = QStringLiteral("Roteirizado pelo retorno %1%2%3.")
                                  .arg(n1.toLongLong())
                                  .arg(t1.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t1))
                                  .arg(partes.isEmpty() ? QString() : QStringLiteral(": ") + partes.join(QStringLiteral(", ")));
                // For a return undone later, that note takes the place of the name of the user who
                // included the order.
                if (tipo == QLatin1String("ROTEIRIZADO_D")) e.observacao = QStringLiteral("Retorno desfeito depois.");
                else if (!t3.isEmpty()) e.observacao = QStringLiteral("Incluído no romaneio por %1.").arg(t3);
                e.campos = {{QStringLiteral("retorno"), n1}, {QStringLiteral("arquivo"), t1},
                            {QStringLiteral("romaneio"), n2}, {QStringLiteral("placa"), t2},
                            {QStringLiteral("ordem_carregamento"), n3}};
            } else if (tipo == QLatin1String("SAIU")) {
                e.etapa = EtapaHistorico::Desfeito;
                const QString romaneio = QStringLiteral("romaneio %1").arg(n1.toLongLong()) +
                                         (t1.isEmpty() ? QString() : QStringLiteral(" (placa %1)").arg(t1));
                // The three ways out of a manifest are tested in this order: T3 of "S" means the
                // whole return was undone, otherwise a number in N2 is the manifest the order
                // moved to, and with neither the order was just taken out.
                if (t3 == u'S')
                    e.descricao = QStringLiteral("Retorno %1 desfeito por %2: o pedido saiu do %3.")
                                      .arg(n3.toLongLong())
                                      .arg(t2, romaneio);
                else if (!n2.isNull())
                    e.descricao = QStringLiteral("Pedido passado do %1 para o romaneio %2 por %3.")
                                      .arg(romaneio)
                                      .arg(n2.toLongLong())
                                      .arg(t2);
                else
                    e.descricao = QStringLiteral("Pedido retirado do %1 por %2.").arg(romaneio, t2);
                e.campos = {{QStringLiteral("romaneio"), n1}, {QStringLiteral("placa"), t1},
                            {QStringLiteral("romaneio_novo"), n2}, {QStringLiteral("retorno"), n3},
                            {QStringLiteral("usuario"), t2}, {QStringLiteral("retorno_desfeito"), t3 == u'S'}};
            } else if (tipo == QLatin1String("INCONSISTENTE")) {
                e.etapa = EtapaHistorico::Inconsistencia;
                e.atencao = true;
                // the Visilog import stores the day only
                if (e.data.isValid() && e.data.time() == QTime(0, 0)) e.precisao = PrecisaoData::Dia;
                // A manifest number that is null or 0 is left out of the sentence, while the
                // fields below keep it as it was read.
                e.descricao = QStringLiteral("Recusado na importação de um retorno%1%2: %3")
                                  .arg(n2.isNull() || n2.toLongLong() == 0 ? QString()
                                                                            : QStringLiteral(" (romaneio %1)").arg(n2.toLongLong()))
                                  .arg(t2.isEmpty() ? QString() : QStringLiteral(", placa %1").arg(t2))
                                  .arg(t1);
                e.campos = {{QStringLiteral("romaneio"), n2}, {QStringLiteral("placa"), t2},
                            {QStringLiteral("mensagem"), t1}};
            } else if (tipo == QLatin1String("SEFAZ")) {
                e.etapa = EtapaHistorico::Sefaz;
                e.descricao = QStringLiteral("Cliente %1 consultado na SEFAZ (%2)%3.")
                                  .arg(h.cliente)
                                  .arg(t1.isEmpty() ? QStringLiteral("consulta") : t1)
                                  .arg(t2.isEmpty() ? QString() : QStringLiteral(" por %1").arg(t2));
                e.observacao = QStringLiteral("Consulta do cliente, feita no \"&Gerar\" de um dos seus pedidos; "
                                              "a resposta fica na ocorrência do cliente%1.")
                                   .arg(t3.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t3));
                e.campos = {{QStringLiteral("historico"), t1}, {QStringLiteral("usuario"), t2},
                            {QStringLiteral("arquivo"), t3}};
            } else if (tipo == QLatin1String("BLOQUEIO")) {
                e.etapa = EtapaHistorico::Bloqueio;
                e.atencao = true;
                e.descricao = QStringLiteral("Cliente %1 bloqueado: %2%3.")
                                  .arg(h.cliente)
                                  .arg(t1)
                                  .arg(t2.isEmpty() ? QString() : QStringLiteral(" (por %1)").arg(t2));
                e.campos = {{QStringLiteral("motivo"), t1}, {QStringLiteral("usuario"), t2}};
            } else if (tipo == QLatin1String("LOG")) {
                e.etapa = EtapaHistorico::Monitoramento;
                // A 1 in N2 marks the entry for attention, which also keeps it from counting as a
                // successful sending below.
                e.atencao = n2.toInt() == 1;
                const QString api = nomeApi(n3.toLongLong());
                e.descricao = QStringLiteral("%1%2: %3 - %4.")
                                  .arg(api.isEmpty() ? QString() : api + QStringLiteral(", "))
                                  .arg(t1, t2, t3);
                e.observacao = QStringLiteral("Chave %1 no log de integração (registro %2).").arg(t4).arg(n1.toLongLong());
                e.campos = {{QStringLiteral("plataforma"), api}, {QStringLiteral("recurso"), t1},
                            {QStringLiteral("identificador"), t2}, {QStringLiteral("situacao"), t3},
                            {QStringLiteral("chave"), t4}, {QStringLiteral("id_integracao_log"), n1}};
                // Compares the dates, so the latest sending wins whatever the order of the rows.
                if (t1.compare(QStringLiteral("enviarPedido"), Qt::CaseInsensitive) == 0 && !e.atencao &&
                    (!envioApi.isValid() || e.data > envioApi))
                    envioApi = e.data;
            } else {
                // A row of an unknown type adds no event. A new type in the query needs its own
                // branch here to appear in the history.
                continue;
            }
            eventos.push_back(std::move(e));
        }

        // the remittance: only the last one is kept, without date or user
        if (!v("SITUACAO_INTEGRACAO").isNull()) {
            EventoHistorico e;
            e.etapa = EtapaHistorico::Remessa;
            const QString arquivo = texto(v("NOME_ARQUIVO"));
            const NomeRemessa nome = LeNomeRemessa(arquivo);
            e.data = nome.data;
            e.precisao = nome.precisao;
            if (nome.sistema == QStringLiteral("Ravex 2.0")) {
                e.descricao = QStringLiteral("Enviado ao Ravex 2.0 pela API%1.")
                                  .arg(v("ID_INTEGRACAO_RAVEX").isNull()
                                           ? QString()
                                           : QStringLiteral(" (pedido %1 no Ravex)").arg(texto(v("ID_INTEGRACAO_RAVEX"))));
                // The name "API" holds no date, so the latest successful log entry supplies it.
                // Without such an entry the remittance stays undated and is placed by its rank.
                if (envioApi.isValid()) {
                    e.data = envioApi;
                    e.precisao = PrecisaoData::Hora;
                }
            } else {
                e.descricao = QStringLiteral("Enviado ao roteirizador%1 no arquivo %2.")
                                  .arg(nome.sistema.isEmpty() ? QString() : u' ' + nome.sistema)
                                  .arg(arquivo.isEmpty() ? QStringLiteral("(sem nome)") : arquivo);
            }
            // Names the source of the date for the notes below, which differs between the API and
            // the file layouts.
            const QString deOnde = nome.sistema == QStringLiteral("Ravex 2.0") ? QStringLiteral("do log de integração")
                                                                                : QStringLiteral("do nome do arquivo");
            // None of these texts ends in a full stop, because the sentence is continued after the
            // switch.
            switch (e.precisao) {
            case PrecisaoData::Desconhecida:
                e.observacao = QStringLiteral("Data, hora e usuário do envio não registrados");
                break;
            case PrecisaoData::Dia:
                e.observacao = QStringLiteral("Hora e usuário do envio não registrados (o dia vem %1)").arg(deOnde);
                break;
            case PrecisaoData::Hora:
                e.observacao = QStringLiteral("Usuário do envio não registrado (a data vem %1)").arg(deOnde);
                break;
            }
            e.observacao += QStringLiteral("; um reenvio substitui este registro, então só o último envio é conhecido.");
            e.campos = {{QStringLiteral("arquivo"), arquivo}, {QStringLiteral("sistema"), nome.sistema},
                        {QStringLiteral("situacao_integracao"), texto(v("SITUACAO_INTEGRACAO"))},
                        {QStringLiteral("situacao_pedido_no_envio"), texto(v("SITUACAO_PEDIDO_ENVIO"))}};
            eventos.push_back(std::move(e));
        }

        // where it stands now
        {
            EventoHistorico e;
            e.etapa = EtapaHistorico::Situacao;
            // There is no date to give; TextoData and the sort recognise this step by its stage
            // instead.
            e.precisao = PrecisaoData::Desconhecida;
            QStringList partes;
            partes << QStringLiteral("pedido %1").arg(descricaoSituacaoPedido(h.situacao));
            const QString sintegra = texto(v("SITUACAO_SINTEGRA"));
            partes << (sintegra == u'B' ? QStringLiteral("bloqueado na SEFAZ")
                       : sintegra == u'H' ? QStringLiteral("cliente habilitado na SEFAZ")
                                          : QStringLiteral("sem consulta SEFAZ registrada no pedido"));
            // The same column decided above whether there is a remittance event, so an order shows
            // either that event or this text.
            if (v("SITUACAO_INTEGRACAO").isNull()) partes << QStringLiteral("pendente (não enviado ao roteirizador)");
            const QVariant romaneio = v("SEQUENCIAL_ROMANEIO");
            if (romaneio.isNull()) {
                partes << QStringLiteral("em nenhum romaneio");
            } else {
                QString plataforma = texto(v("LAYOUT_INTEGRACAO")).toUpper();
                // A trip id outranks the layout letter, and among the ids Trafegus comes before
                // Ravex and Ravex before Pathfind. The "X" is simply a letter textoViagem does not
                // test for, which takes it to its Ravex texts.
                if (!v("ID_VIAGEM_TRAFEGUS").isNull()) plataforma = QStringLiteral("T");
                else if (!v("ID_VIAGEM_MONITORAMENTO").isNull()) plataforma = QStringLiteral("X");
                else if (!v("ROTA_MONITORAMENTO_ID").isNull()) plataforma = QStringLiteral("P");
                partes << QStringLiteral("no romaneio %1%2: %3")
                              .arg(romaneio.toLongLong())
                              .arg(texto(v("PLACA")).isEmpty() ? QString() : QStringLiteral(" (placa %1)").arg(texto(v("PLACA"))))
                              .arg(textoViagem(plataforma, v("STATUS_MONITORAMENTO").toInt(), v("ID_VIAGEM_TRAFEGUS"),
                                               v("ID_VIAGEM_MONITORAMENTO")));
                if (!v("ID_ENTREGA_MONITORAMENTO").isNull())
                    partes << QStringLiteral("entrega %1 no Ravex").arg(v("ID_ENTREGA_MONITORAMENTO").toLongLong());
            }
            QString frase = partes.join(QStringLiteral("; ")) + u'.';
            // The sentence always starts with the order's own part, so it has a first character:
            // "pedido F (faturado); ..." becomes "Pedido F (faturado); ...".
            frase[0] = frase[0].toUpper();
            e.descricao = frase;
            e.campos = {{QStringLiteral("situacao"), h.situacao},
                        {QStringLiteral("situacao_sefaz"), sintegra},
                        {QStringLiteral("romaneio"), romaneio},
                        {QStringLiteral("status_monitoramento"), v("STATUS_MONITORAMENTO")},
                        {QStringLiteral("id_viagem_trafegus"), v("ID_VIAGEM_TRAFEGUS")},
                        {QStringLiteral("id_viagem_monitoramento"), v("ID_VIAGEM_MONITORAMENTO")},
                        {QStringLiteral("id_entrega_monitoramento"), v("ID_ENTREGA_MONITORAMENTO")}};
            eventos.push_back(std::move(e));
        }

        // In order. A day without time goes after that day's steps that come before it and
        // before those that come after; a step without date after every step that precedes it.
        struct Chave {
            QDateTime quando;
            int ordem;
            // Position in the collected list, so the sort moves small keys and the events
            // themselves move only once, at the end.
            size_t indice;
        };
        std::vector<Chave> chaves;
        for (size_t i = 0; i < eventos.size(); ++i) {
            const EventoHistorico& e = eventos[i];
            const int ordem = ordemEtapa(e.etapa);
            QDateTime quando = e.data;
            if (e.etapa == EtapaHistorico::Situacao) {
                // One day later than the date given to undated steps with nothing after them, so
                // the current situation stays last.
                quando = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
            } else if (!quando.isValid() || e.precisao == PrecisaoData::Desconhecida) {
                // just before the first dated step that comes after it, else at the end
                QDateTime limite;
                // Looks for the earliest dated step of a higher rank, leaving out the current
                // situation. An undated remittance, rank 2, with a routing at 10:00:00 is placed
                // at 09:59:59.
                for (const auto& o : eventos)
                    if (ordemEtapa(o.etapa) > ordem && o.precisao != PrecisaoData::Desconhecida && o.data.isValid() &&
                        o.etapa != EtapaHistorico::Situacao && (!limite.isValid() || o.data < limite))
                        limite = o.data;
                quando = limite.isValid() ? limite.addSecs(-1) : QDateTime(QDate(9999, 12, 30), QTime(0, 0));
            } else if (e.precisao == PrecisaoData::Dia && e.etapa != EtapaHistorico::Emissao) {
                // The window starts as the whole day and is narrowed by the steps of that day with
                // a known hour. A remittance known by its day, with a SEFAZ query at 09:00:00 and
                // a routing at 14:00:00, gets 09:00:01. The issue is exempt and stays at midnight,
                // ahead of these.
                QDateTime depoisDe(quando.date(), QTime(0, 0)), antesDe(quando.date(), QTime(23, 59, 59));
                for (const auto& o : eventos) {
                    if (o.precisao != PrecisaoData::Hora || !o.data.isValid() || o.data.date() != quando.date()) continue;
                    if (ordemEtapa(o.etapa) < ordem && o.data > depoisDe) depoisDe = o.data;
                    if (ordemEtapa(o.etapa) > ordem && o.data < antesDe) antesDe = o.data;
                }
                // If a step of lower rank is as late as one of higher rank, the window is empty.
                // The step then shares the time of the lower one, and the rank puts it after that
                // one.
                quando = depoisDe < antesDe ? depoisDe.addSecs(1) : depoisDe;
            }
            // The computed time goes into the key only. The event keeps its own date and
            // precision, so an estimated hour is never shown.
            chaves.push_back({quando, ordem, i});
        }
        // Being stable, the sort leaves steps with equal time and rank in the order they were
        // collected.
        std::stable_sort(chaves.begin(), chaves.end(), [](const Chave& a, const Chave& b) {
            if (a.quando != b.quando) return a.quando < b.quando;
            return a.ordem < b.ordem;
        });
        // Each index occurs once among the keys, so no event is read after it has been moved.
        for (const Chave& k : chaves) h.eventos.push_back(std::move(eventos[k.indice]));
    } catch (const std::exception& e) {
        // A failure during the sort could leave part of the list, and a partial history would pass
        // for a whole one.
        h.eventos.clear();
        out.desfecho = Desfecho::Falha(QStringLiteral("Não foi possível ler o histórico do pedido %1.").arg(pedido),
                                       QString::fromUtf8(e.what()));
    }
    return out;
}

QByteArray HistoricoJson(const HistoricoPedido& h) {
    // Keeps the type of a field: null stays null, and booleans and the listed number types stay
    // what they are. Any other type is written as text.
    const auto valor = [](const QVariant& v) -> Json {
        if (v.isNull() || !v.isValid()) return nullptr;
        switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool();
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short: return v.toLongLong();
        case QMetaType::Double: return v.toDouble();
        default: return v.toString().toStdString();
        }
    };
    Json eventos = Json::array();
    for (const auto& e : h.eventos) {
        Json j;
        j["etapa"] = NomeEtapa(e.etapa).toStdString();
        // The form follows the precision: "2024-03-05" when only the day is known,
        // "2024-03-05T14:30:15" with the hour, and null without a date, as for the current
        // situation.
        if (e.data.isValid() && e.precisao != PrecisaoData::Desconhecida)
            j["data"] = (e.precisao == PrecisaoData::Dia ? e.data.date().toString(Qt::ISODate)
                                                         : e.data.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                            .toStdString();
        else
            j["data"] = nullptr;
        j["precisao"] = e.precisao == PrecisaoData::Hora  ? "hora"
                        : e.precisao == PrecisaoData::Dia ? "dia"
                                                          : "desconhecida";
        j["descricao"] = e.descricao.toStdString();
        // This member and "atencao" are written only when they apply, so a reader must take their
        // absence as empty and false.
        if (!e.observacao.isEmpty()) j["observacao"] = e.observacao.toStdString();
        if (e.atencao) j["atencao"] = true;
        // The fields share the level of the members above and are written last, so one named
        // "data" or "descricao", for example, would overwrite that member. New field names must
        // avoid them.
        for (const auto& [nome, v] : e.campos) j[nome.toStdString()] = valor(v);
        eventos.push_back(std::move(j));
    }
    Json doc;
    doc["pedido"] = h.pedido;
    doc["empresa"] = h.empresa;
    doc["cliente"] = h.cliente;
    doc["razao_social"] = h.razaoSocial.toStdString();
    doc["situacao"] = h.situacao.toStdString();
    doc["eventos"] = std::move(eventos);
    // Text that is not valid UTF-8 gets a replacement character here and does not make the export
    // throw.
    return QByteArray::fromStdString(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

} // namespace zepra::romaneios
