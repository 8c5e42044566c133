#pragma once
// The trip-monitoring settings: the monitoring columns of a company's parameters and the
// "Console de Integração" rows (ZEPRA_MAT.INTEGRACAO_API and INTEGRACAO_RECURSO) of one API's
// resource: credentials, the stored token, the resource's full address and its pointer.
#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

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

/// How long a token counts as valid after the login's pointer.
inline constexpr int kValidadeTokenMinutos = 120;

} // namespace zepra::monitoring
