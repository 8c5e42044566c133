#pragma once
// The trip-monitoring settings: the monitoring columns of a company's parameters and the
// "Console de Integração" rows (ZEPRA_MAT.INTEGRACAO_API and INTEGRACAO_RECURSO) of one API's
// resource: credentials, the stored token, the resource's full address and its pointer.
#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>
#include <optional>
#include <vector>

namespace zepra::monitoring {

/// Trip-monitoring layouts (LAYOUT_INTEGRACAO).
inline const QString kLayoutPathfind = QStringLiteral("P");
inline const QString kLayoutTrafegus = QStringLiteral("T");
inline const QString kLayoutRavex = QStringLiteral("X");

/// The monitoring columns of one company's parameter row (none: every field empty).
struct ParametrosMonitoramento {
    bool existe = false;
    QString layoutIntegracao;
    std::optional<int> idApiCargaPathfind;
    std::optional<int> idApiCargaTrafegus;
    QString codigoPgrPadrao;  ///< "" when null
    bool codigoPgrPadraoNulo = true;
    std::optional<int> idApiRavex;
    QString idEmpresaRavex;
    QString idEmbarcadorRavex;

    /// The API id of a layout ("P", "T", "X"); 0 when not configured.
    int IdApiDoLayout(const QString& layout) const;
};

ParametrosMonitoramento LeParametrosMonitoramento(const db::Connection& conn, int codigoEmpresa);

/// The resource record (Q_ParametrosIntegracao) of one API and resource name.
struct RecursoIntegracao {
    bool existe = false;            ///< false: no such resource (an empty record)
    int idIntegracaoApi = 0;
    QString integracao;             ///< the API's name
    QString operador;               ///< trimmed DOMINIO
    std::optional<QString> usuario; ///< trimmed; nullopt when null or blank
    std::optional<QString> senha;
    std::optional<QString> token;
    QString nomeRecurso;            ///< upper case
    QString recurso;                ///< full address: url + path
    int idIntegracaoRecurso = 0;
    QString ponteiro;               ///< PONTEIRO_INTEGRACAO as stored
    QDateTime dataInicial;          ///< the pointer read as a date and time (invalid when unreadable)
};

RecursoIntegracao LeRecursoIntegracao(const db::Connection& conn, int idApi, const QString& nomeRecurso);

/// The resource records one operation uses, read once: the first request for an API reads
/// every resource of it in one statement; later ones cost nothing. What the operation itself
/// stores (the token a login got, the pointer a good call moved) is kept up to date here;
/// Esquece() before the next operation, which reads the settings in force again.
class RecursosOperacao {
public:
    /// The record of the API and resource name (compared in upper case); empty when the
    /// resource has no configuration row.
    const RecursoIntegracao& Le(const db::Connection& conn, int idApi, const QString& nomeRecurso);
    /// The API's token as the operation stored it.
    void TokenGravado(int idApi, const QString& token);
    /// The resource's pointer as the operation stored it.
    void PonteiroMovido(int idIntegracaoRecurso, const QString& ponteiro);
    void Esquece();

private:
    struct Api {
        std::vector<RecursoIntegracao> recursos;
    };
    std::map<int, Api> apis_;
    RecursoIntegracao vazio_;
};

/// How long a token counts as valid after the login's pointer.
inline constexpr int kValidadeTokenMinutos = 120;

} // namespace zepra::monitoring
