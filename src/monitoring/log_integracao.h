#pragma once
// The integration log ZEPRA_MAT.INTEGRACAO_LOG: one row per platform call, with the
// resource, the identification and operation word, the outcome text of the status code, the
// request and the answer (secrets masked), and the business key. Writing a row of a
// successful call also moves the resource's pointer (the time of its last good call).
#include "configuracao_integracao.h"
#include "textos_resposta.h"

#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zepra::monitoring {

/// Operation kinds of a log row.
enum TipoOperacao : int {
    Inclusao = 0,
    Alteracao = 1,
    Consulta = 2,
    Exclusao = 3,
    Patch = 4,
};

/// "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH" (empty for other values).
QString PalavraOperacao(int tipo);
/// The identification text followed by a blank and the operation word (the word alone when
/// the text is empty).
QString IdentificadorLog(const QString& texto, int tipo);

/// The system's own status for a failure detected before or without an HTTP answer.
inline constexpr int kStatusFalha = 999;

/// Outcome text of a status code: 200..299 "Integração Concluida", 300..414 "Integração
/// Pendente (Cliente)", 500..511 "Integração Pendente (Servidor)", 999 "Integração Pendente
/// (Falha)", anything else "ERRO DESCONHECIDO".
QString SituacaoLog(int status);
/// 1 when the call needs attention (status outside 200..299), else 0.
int ResolveIntegracao(int status);
/// Whether a status counts as a completed call.
inline bool StatusSucesso(int status) { return status >= 200 && status <= 299; }

/// One row to write.
struct RegistroLog {
    QString recurso;        ///< resource name (looked up ignoring case)
    int tipo = Inclusao;    ///< operation kind 0..4
    QString identificacao;  ///< caller's identification text (without the word)
    QString retorno;        ///< answer body or error text
    QString envio;          ///< request body (or the address of a lookup)
    QString chave;          ///< business key
    int status = 0;
    int idApi = 0;
};

/// What the rows of a call after its first one hold instead of its answer:
/// "[resposta no registro N do log]".
QString ReferenciaResposta(long long idLog);

/// Writes log rows on a connection. Secrets (the tokens in use, the API's configured password
/// and token, any token or password member, Bearer values) are masked in every text it stores.
/// A request or an answer is kept up to LimiteTexto characters (then cut with a marker); the
/// rows of many records at once run under a statement time-out and stop when the client goes
/// away.
class EscritorLog {
public:
    explicit EscritorLog(const db::Connection& conn) : conn_(conn) {}

    /// Where the present local time comes from (stamps and pointers).
    std::function<QDateTime()> Agora = [] { return QDateTime::currentDateTime(); };
    /// Values masked in every stored text besides the secret JSON members.
    QStringList Segredos;
    /// Characters of a request or an answer one row keeps.
    qsizetype LimiteTexto = kLimiteTextoLog;
    /// The operation's settings: resources read through it (none: read each time), pointers
    /// moved kept up to date in it.
    RecursosOperacao* Recursos = nullptr;

    /// A statement of the caller's that belongs with the row (the record's id stored, the
    /// call's in-flight record closed): sent with it in one round trip, so both or neither
    /// are kept. An UPDATE, or a data-modifying WITH in front of one; its parameters must not
    /// start with "LOG_".
    struct Junto {
        std::string sql;
        db::Params parametros;
    };

    /// Writes one row for the named resource of the API and, for a completed call (status
    /// 200..299), moves the resource's pointer to the present time, in one statement with
    /// `junto` when given. Returns the resource record (empty when the resource has no
    /// configuration row: then only `junto` runs). Database errors propagate.
    RecursoIntegracao Registra(const RegistroLog& registro, const Junto* junto = nullptr);

    /// Several rows of one call of a resource (the items of a route), in one statement: the
    /// first keeps the request and the answer, the others the request and a reference to
    /// the first (ReferenciaResposta); each its own message. The pointer moves as for
    /// Registra.
    struct Linha {
        QString identificacao;
        QString chave;
        int status = 0;
        QString mensagem;  ///< what happened to this row's record (MENSAGEM_RETORNO)
    };
    RecursoIntegracao RegistraVarios(const QString& recurso, int tipo, const QString& retorno,
                                     const QString& envio, int idApi,
                                     const std::vector<Linha>& linhas);

private:
    const db::Connection& conn_;
    QStringList segredosEmUso_;
    void PreparaSegredos(const RecursoIntegracao& rec);
    QString Mascara(const QString& texto) const;
    void MovePonteiro(const RecursoIntegracao& rec);
    RecursoIntegracao LeRecurso(int idApi, const QString& recurso);
};

// ---- reading the log (command line "log-integracao") ----------------------------------------

struct FiltroLog {
    std::optional<int> idApi;
    QString recurso;      ///< resource name, any case ("" = all)
    QString situacao;     ///< "concluida", "pendente" (every outcome that needs attention) or ""
    QString chave;        ///< exact key ("" = all)
    QString texto;        ///< part of the identification, any case ("" = all)
    QDateTime de, ate;    ///< stamp range (invalid = open)
    long long limite = 0; ///< most recent rows only (0 = all)
};

struct LinhaLog {
    long long id = 0;
    QString api;
    QString recurso;
    QString timestamp;
    QString identificador;
    QString chave;
    QString situacao;
    int resolve = 0;
    QString envio;
    QString retorno;
};

/// The log rows that match, oldest first.
std::vector<LinhaLog> ConsultaLog(const db::Connection& conn, const FiltroLog& filtro);

} // namespace zepra::monitoring
