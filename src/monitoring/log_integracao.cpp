#include "log_integracao.h"

#include "consultas_monitoramento.h"
#include "formatos.h"
#include "segredos.h"
#include "textos_resposta.h"

#include "common/db/transaction.h"
#include "common/db/value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zepra::monitoring {
namespace {

// The log read back, oldest first; a NULL filter value leaves that filter off. The stamp is
// text: only well-formed stamps take part in a period filter.
constexpr char kConsultaLog[] = R"SQL(
SELECT * FROM (
SELECT L.ID_INTEGRACAO_LOG, A.NOME AS API, R.NOME_RECURSO, L.TIMESTAMP_LOG, L.IDENTIFICADOR,
       L.CHAVE, L.SITUACAO, L.RESOLVE_INTEGRACAO, L.JSON_ENVIO, L.JSON_RETORNO
  FROM ZEPRA_MAT.INTEGRACAO_LOG L
  JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO
  JOIN ZEPRA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API
 WHERE (CAST(:ID_API AS integer) IS NULL OR R.ID_INTEGRACAO_API = CAST(:ID_API AS integer))
   AND (CAST(:RECURSO AS text) IS NULL OR UPPER(R.NOME_RECURSO) = UPPER(CAST(:RECURSO AS text)))
   AND (CAST(:RESOLVE AS integer) IS NULL OR L.RESOLVE_INTEGRACAO = CAST(:RESOLVE AS integer))
   AND (CAST(:CHAVE AS text) IS NULL OR L.CHAVE = CAST(:CHAVE AS text))
   AND (CAST(:TEXTO AS text) IS NULL
        OR STRPOS(UPPER(L.IDENTIFICADOR), UPPER(CAST(:TEXTO AS text))) > 0)
   AND (CAST(:DE AS timestamp) IS NULL AND CAST(:ATE AS timestamp) IS NULL
        OR (L.TIMESTAMP_LOG ~ '^\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}$'
            AND (CAST(:DE AS timestamp) IS NULL
                 OR TO_TIMESTAMP(L.TIMESTAMP_LOG, 'DD/MM/YYYY HH24:MI:SS')::timestamp
                    >= CAST(:DE AS timestamp))
            AND (CAST(:ATE AS timestamp) IS NULL
                 OR TO_TIMESTAMP(L.TIMESTAMP_LOG, 'DD/MM/YYYY HH24:MI:SS')::timestamp
                    <= CAST(:ATE AS timestamp))))
 ORDER BY L.ID_INTEGRACAO_LOG DESC
 LIMIT CASE WHEN CAST(:LIMITE AS bigint) > 0 THEN CAST(:LIMITE AS bigint) END
) X ORDER BY X.ID_INTEGRACAO_LOG
)SQL";

// `sql` with `itens` (WITH items, without the word) in front: after its own WITH items when it
// has some.
std::string ComItens(const std::string& itens, const std::string& sql) {
    const size_t inicio = sql.find_first_not_of(" \t\r\n");
    if (inicio != std::string::npos && sql.size() >= inicio + 5 &&
        QByteArray::fromRawData(sql.data() + inicio, 5).toUpper() == "WITH ")
        return "WITH " + itens + ",\n" + sql.substr(inicio + 5);
    return "WITH " + itens + "\n" + sql;
}

QVariant TextoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t); }

// What a log write may take on the server, and how often the server checks that the client
// is still there while it runs: a write never goes on alone after the program is gone.
constexpr char kTempoLimiteEscrita[] = "30s";
constexpr char kVerificacaoCliente[] = "1s";

// Reads the settings in force, then sets the log's own for the rest of the transaction.
constexpr char kLimitaEscrita[] = R"SQL(
WITH ANTES AS MATERIALIZED (
    SELECT CURRENT_SETTING('statement_timeout') AS TEMPO,
           CURRENT_SETTING('client_connection_check_interval') AS VERIFICACAO)
SELECT A.TEMPO, A.VERIFICACAO,
       SET_CONFIG('statement_timeout', :TEMPO, true),
       SET_CONFIG('client_connection_check_interval', :VERIFICACAO, true)
  FROM ANTES A
)SQL";

constexpr char kRestauraLimites[] = R"SQL(
SELECT SET_CONFIG('statement_timeout', :TEMPO, true),
       SET_CONFIG('client_connection_check_interval', :VERIFICACAO, true)
)SQL";

/// A long write of the log as one transaction (or inside the caller's) under the log's time
/// limit; a caller's own settings are given back when the writes are done.
class EscritaLimitada {
public:
    explicit EscritaLimitada(const db::Connection& conn) : conn_(conn), t_(conn) {
        if (t_.owner()) {
            conn_.executeScript(std::string("SET LOCAL statement_timeout = '") + kTempoLimiteEscrita +
                                "'; SET LOCAL client_connection_check_interval = '" + kVerificacaoCliente + "'");
            return;
        }
        const db::QueryResult r = conn_.query(kLimitaEscrita, {{"TEMPO", QString::fromLatin1(kTempoLimiteEscrita)},
                                                               {"VERIFICACAO", QString::fromLatin1(kVerificacaoCliente)}});
        tempoAntes_ = r.rows.at(0)[0].toString();
        verificacaoAntes_ = r.rows.at(0)[1].toString();
    }
    void conclui() {
        if (!t_.owner()) conn_.query(kRestauraLimites, {{"TEMPO", tempoAntes_}, {"VERIFICACAO", verificacaoAntes_}});
        t_.commit();
    }

private:
    const db::Connection& conn_;
    db::Transaction t_;
    QString tempoAntes_, verificacaoAntes_;
};

} // namespace

QString PalavraOperacao(int tipo) {
    switch (tipo) {
    case Inclusao: return QStringLiteral("INCLUSÃO");
    case Alteracao: return QStringLiteral("ALTERAÇÃO");
    case Consulta: return QStringLiteral("CONSULTA");
    case Exclusao: return QStringLiteral("EXCLUSÃO");
    case Patch: return QStringLiteral("PATCH");
    default: return {};
    }
}

QString IdentificadorLog(const QString& texto, int tipo) {
    const QString palavra = PalavraOperacao(tipo);
    return texto.isEmpty() ? palavra : texto + u' ' + palavra;
}

QString SituacaoLog(int status) {
    if (status >= 200 && status <= 299) return QStringLiteral("Integração Concluida");
    if (status >= 300 && status <= 414) return QStringLiteral("Integração Pendente (Cliente)");
    if (status >= 500 && status <= 511) return QStringLiteral("Integração Pendente (Servidor)");
    if (status == kStatusFalha) return QStringLiteral("Integração Pendente (Falha)");
    return QStringLiteral("ERRO DESCONHECIDO");
}

int ResolveIntegracao(int status) { return StatusSucesso(status) ? 0 : 1; }

QString EscritorLog::Mascara(const QString& texto) const { return MascaraSegredos(texto, segredosEmUso_); }

void EscritorLog::PreparaSegredos(const RecursoIntegracao& rec) {
    segredosEmUso_ = Segredos;
    // the API's configured password, whoever wrote it into a text
    if (rec.senha) segredosEmUso_ << *rec.senha;
    if (rec.token) segredosEmUso_ << *rec.token;
}

void EscritorLog::MovePonteiro(const RecursoIntegracao& rec) {
    const QString agora = TextoDataHora(Agora());
    conn_.execute(sql::MovePonteiro, {{"PONTEIRO_INTEGRACAO", agora}, {"ID_INTEGRACAO_RECURSO", rec.idIntegracaoRecurso}});
    if (Recursos) Recursos->PonteiroMovido(rec.idIntegracaoRecurso, agora);
}

RecursoIntegracao EscritorLog::LeRecurso(int idApi, const QString& recurso) {
    return Recursos ? Recursos->Le(conn_, idApi, recurso) : LeRecursoIntegracao(conn_, idApi, recurso);
}

RecursoIntegracao EscritorLog::Registra(const RegistroLog& r, const Junto* junto) {
    RecursoIntegracao rec = LeRecurso(r.idApi, r.recurso);
    if (!rec.existe) {
        // no row to write; what the call stored is kept all the same
        if (junto) conn_.execute(junto->sql, junto->parametros);
        return rec;
    }
    PreparaSegredos(rec);
    // masked whole before it is cut: a cut must not leave the start of a secret behind
    const QString retorno = Mascara(r.retorno);
    const QString agora = TextoDataHora(Agora());
    db::Params p = junto ? junto->parametros : db::Params{};
    p.set("LOG_RECURSO", rec.idIntegracaoRecurso);
    p.set("LOG_TIMESTAMP", agora);
    p.set("LOG_IDENTIFICADOR", Mascara(IdentificadorLog(r.identificacao, r.tipo)));
    p.set("LOG_CHAVE", Mascara(r.chave));
    p.set("LOG_SITUACAO", SituacaoLog(r.status));
    p.set("LOG_ENVIO", LimitaTexto(Mascara(r.envio), LimiteTexto));
    p.set("LOG_RETORNO", LimitaTexto(retorno, LimiteTexto));
    // the answer once: the message column keeps what a progress line shows of it (the whole
    // text when it is short)
    p.set("LOG_MENSAGEM", ResumoResposta(retorno));
    p.set("LOG_RESOLVE", ResolveIntegracao(r.status));
    // a failed call leaves the pointer where the last good call put it: a failed login must
    // not extend the token, and a failed route retrieval must not skip its period
    const bool move = StatusSucesso(r.status);
    std::string itens = sql::InsereLogCom;
    if (move) {
        itens += sql::MovePonteiroCom;
        p.set("LOG_PONTEIRO", agora);
    }
    conn_.execute(ComItens(itens, junto ? junto->sql : std::string("SELECT 1")), p);
    if (move && Recursos) Recursos->PonteiroMovido(rec.idIntegracaoRecurso, agora);
    return rec;
}

RecursoIntegracao EscritorLog::RegistraVarios(const QString& recurso, int tipo, const QString& retorno,
                                              const QString& envio, int idApi,
                                              const std::vector<Linha>& linhas) {
    RecursoIntegracao rec = LeRecurso(idApi, recurso);
    if (!rec.existe || linhas.empty()) return rec;
    PreparaSegredos(rec);
    QJsonArray lista;
    bool algumSucesso = false;
    for (const Linha& l : linhas) {
        lista.append(QJsonObject{{QStringLiteral("IDENTIFICADOR"), Mascara(IdentificadorLog(l.identificacao, tipo))},
                                 {QStringLiteral("CHAVE"), Mascara(l.chave)},
                                 {QStringLiteral("SITUACAO"), SituacaoLog(l.status)},
                                 {QStringLiteral("MENSAGEM"), LimitaTexto(Mascara(l.mensagem), kLimiteExibicao)},
                                 {QStringLiteral("RESOLVE_INTEGRACAO"), ResolveIntegracao(l.status)}});
        algumSucesso |= StatusSucesso(l.status);
    }
    // one row per routed order: a long write, which must stop when the program is gone
    EscritaLimitada escrita(conn_);
    // the call's answer on its first row only; the others name that row
    const long long primeiro = conn_.queryValue("SELECT NEXTVAL('zepra_mat.sq_integracao_log')").toLongLong();
    conn_.execute(sql::InsereLogs,
                  {{"ID_INTEGRACAO_RECURSO", rec.idIntegracaoRecurso},
                   {"ID_PRIMEIRO", primeiro},
                   {"TIMESTAMP_LOG", TextoDataHora(Agora())},
                   {"JSON_ENVIO", LimitaTexto(Mascara(envio), LimiteTexto)},
                   {"JSON_RETORNO", LimitaTexto(Mascara(retorno), LimiteTexto)},
                   {"REFERENCIA", ReferenciaResposta(primeiro)},
                   {"LINHAS", QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact))}});
    if (algumSucesso) MovePonteiro(rec);
    escrita.conclui();
    return rec;
}

QString ReferenciaResposta(long long idLog) {
    return QStringLiteral("[resposta no registro %1 do log]").arg(idLog);
}

std::vector<LinhaLog> ConsultaLog(const db::Connection& conn, const FiltroLog& f) {
    QVariant resolve(QMetaType::fromType<int>());
    if (f.situacao.compare(QLatin1String("concluida"), Qt::CaseInsensitive) == 0) resolve = 0;
    else if (f.situacao.compare(QLatin1String("pendente"), Qt::CaseInsensitive) == 0) resolve = 1;
    const db::QueryResult r = conn.query(
        kConsultaLog,
        {{"ID_API", f.idApi ? QVariant(*f.idApi) : QVariant(QMetaType::fromType<int>())},
         {"RECURSO", TextoOuNulo(f.recurso)},
         {"RESOLVE", resolve},
         {"CHAVE", TextoOuNulo(f.chave)},
         {"TEXTO", TextoOuNulo(f.texto)},
         {"DE", f.de.isValid() ? QVariant(f.de) : QVariant(QMetaType::fromType<QDateTime>())},
         {"ATE", f.ate.isValid() ? QVariant(f.ate) : QVariant(QMetaType::fromType<QDateTime>())},
         {"LIMITE", f.limite}});
    std::vector<LinhaLog> out;
    out.reserve(r.rows.size());
    for (const auto& row : r.rows) {
        LinhaLog l;
        l.id = row[0].toLongLong();
        l.api = row[1].toString();
        l.recurso = row[2].toString();
        l.timestamp = row[3].toString();
        l.identificador = row[4].toString();
        l.chave = row[5].toString();
        l.situacao = row[6].toString();
        l.resolve = row[7].toInt();
        // rows written before the masking by pattern may still hold a token
        l.envio = MascaraSegredos(row[8].toString());
        l.retorno = MascaraSegredos(row[9].toString());
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace zepra::monitoring
