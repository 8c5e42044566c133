#include "trava_empresa.h"

#include <QDateTime>

#include <thread>

namespace zepra {
namespace {

// The first key of the two-key advisory lock: a tag of this module in the high half, so the
// locks do not meet other users of advisory locks in the same database, and the kind of work.
constexpr int kEspaco = 0x5A520000;  // "ZR"

int chaveDe(OperacaoExclusiva operacao) { return kEspaco | static_cast<int>(operacao); }

constexpr char kTenta[] = "SELECT pg_try_advisory_lock(CAST(:K1 AS integer), CAST(:K2 AS integer))";
constexpr char kLibera[] = "SELECT pg_advisory_unlock(CAST(:K1 AS integer), CAST(:K2 AS integer))";

// The two-key form shows the keys as classid and objid with objsubid 2. Other sessions' rows
// of pg_stat_activity show only the user, the application and the process to ordinary roles.
constexpr char kDetentor[] =
    "SELECT L.PID, A.USENAME, A.APPLICATION_NAME, A.BACKEND_START"
    " FROM PG_CATALOG.PG_LOCKS L"
    " LEFT JOIN PG_CATALOG.PG_STAT_ACTIVITY A ON A.PID = L.PID"
    " WHERE L.LOCKTYPE = 'advisory' AND L.GRANTED AND L.OBJSUBID = 2"
    " AND L.DATABASE = (SELECT OID FROM PG_CATALOG.PG_DATABASE WHERE DATNAME = CURRENT_DATABASE())"
    " AND L.CLASSID = CAST(CAST(:K1 AS bigint) AS oid) AND L.OBJID = CAST(CAST(:K2 AS bigint) AS oid)"
    " ORDER BY L.PID LIMIT 1";

} // namespace

QString DescricaoOperacao(OperacaoExclusiva operacao) {
    switch (operacao) {
    case OperacaoExclusiva::GeracaoRemessa: return QStringLiteral("geração da remessa");
    case OperacaoExclusiva::ImportacaoRetorno: return QStringLiteral("importação do retorno");
    case OperacaoExclusiva::CargaInicial: return QStringLiteral("carga inicial");
    }
    return QStringLiteral("operação %1").arg(static_cast<int>(operacao));
}

TravaEmpresa::TravaEmpresa(const db::Connection& conn, OperacaoExclusiva operacao, int empresa,
                           UserInteraction* ui, std::chrono::milliseconds espera)
    : conn_(conn), chave_(chaveDe(operacao)), empresa_(empresa) {
    const db::Params chaves{{"K1", chave_}, {"K2", empresa_}};
    const auto limite = std::chrono::steady_clock::now() + espera;
    bool avisado = false;
    while (!(tomada_ = conn_.queryValue(kTenta, chaves).toBool())) {
        if (std::chrono::steady_clock::now() >= limite) {
            if (ui && avisado) ui->setProgressLabel(QString());
            QString quem = Detentor(conn_, operacao, empresa_);
            throw TravaOcupada(
                (QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A ") + DescricaoOperacao(operacao) +
                 QStringLiteral(" da empresa %1 já está em andamento em outra sessão").arg(empresa_) +
                 (quem.isEmpty() ? QString() : QStringLiteral(" (") + quem + u')') +
                 QStringLiteral(". Aguarde o término e tente novamente. Por favor verifique."))
                    .toStdString());
        }
        if (ui) {
            if (!avisado)
                ui->setProgressLabel(QStringLiteral("Aguardando o término da ") +
                                     DescricaoOperacao(operacao) +
                                     QStringLiteral(" da empresa %1 em outra sessão...").arg(empresa_));
            ui->processEvents();
        }
        avisado = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ui && avisado) ui->setProgressLabel(QString());
}

TravaEmpresa::~TravaEmpresa() {
    try {
        libera();
    } catch (...) {
        // a lost session has released the lock already
    }
}

void TravaEmpresa::libera() {
    if (!tomada_) return;
    tomada_ = false;
    if (conn_.isOpen()) conn_.queryValue(kLibera, {{"K1", chave_}, {"K2", empresa_}});
}

bool TravaEmpresa::Ocupada(const db::Connection& conn, OperacaoExclusiva operacao, int empresa) {
    return !conn.query(kDetentor, {{"K1", chaveDe(operacao)}, {"K2", empresa}}).rows.empty();
}

QString TravaEmpresa::Detentor(const db::Connection& conn, OperacaoExclusiva operacao, int empresa) {
    const auto r = conn.query(kDetentor, {{"K1", chaveDe(operacao)}, {"K2", empresa}});
    if (r.rows.empty()) return {};
    const auto& l = r.rows[0];
    QStringList partes;
    if (!l[1].isNull() && !l[1].toString().isEmpty()) partes << QStringLiteral("usuário ") + l[1].toString();
    if (!l[2].isNull() && !l[2].toString().isEmpty()) partes << QStringLiteral("aplicação ") + l[2].toString();
    partes << QStringLiteral("processo ") + l[0].toString();
    if (!l[3].isNull())
        partes << QStringLiteral("conectado desde ") +
                      l[3].toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return partes.join(QStringLiteral(", "));
}

} // namespace zepra
