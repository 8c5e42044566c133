#include "trava_empresa.h"

#include <QDateTime>

#include <thread>

namespace zepra {
namespace {

// The first key of the two-key advisory lock: a tag of this module in the high half, so the
// locks do not meet other users of advisory locks in the same database, and the kind of work.
constexpr int kEspaco = 0x5A520000;  // "ZR"

int tipoDe(OperacaoExclusiva operacao) { return kEspaco | static_cast<int>(operacao); }

// the second key is an integer: an order number beyond it shares its lock with another order
int chaveDe(long long chave) { return static_cast<int>(chave & 0x7FFFFFFF); }

bool Feminina(OperacaoExclusiva operacao) { return operacao != OperacaoExclusiva::EnvioPedido; }

/// "geração da remessa da empresa 7", "operação de monitoramento do romaneio 52", "envio do pedido 9".
QString Objeto(OperacaoExclusiva operacao, long long chave) {
    QString de;
    switch (operacao) {
    case OperacaoExclusiva::OperacaoRomaneio: de = QStringLiteral(" do romaneio "); break;
    case OperacaoExclusiva::EnvioPedido: de = QStringLiteral(" do pedido "); break;
    default: de = QStringLiteral(" da empresa "); break;
    }
    return DescricaoOperacao(operacao) + de + QString::number(chave);
}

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
    case OperacaoExclusiva::OperacaoRomaneio: return QStringLiteral("operação de monitoramento");
    case OperacaoExclusiva::EnvioPedido: return QStringLiteral("envio");
    }
    return QStringLiteral("operação %1").arg(static_cast<int>(operacao));
}

TravaExclusiva::TravaExclusiva(const db::Connection& conn, OperacaoExclusiva operacao, long long chave,
                               UserInteraction* ui, std::chrono::milliseconds espera)
    : conn_(conn), tipo_(tipoDe(operacao)), chave_(chaveDe(chave)) {
    const db::Params chaves{{"K1", tipo_}, {"K2", chave_}};
    const auto limite = std::chrono::steady_clock::now() + espera;
    const bool feminina = Feminina(operacao);
    bool avisado = false;
    while (!(tomada_ = conn_.queryValue(kTenta, chaves).toBool())) {
        if (std::chrono::steady_clock::now() >= limite) {
            if (ui && avisado) ui->setProgressLabel(QString());
            QString quem = Detentor(conn_, operacao, chave);
            throw TravaOcupada((QStringLiteral("OPERAÇÃO NÃO PERMITIDA! ") +
                                (feminina ? QStringLiteral("A ") : QStringLiteral("O ")) + Objeto(operacao, chave) +
                                QStringLiteral(" já está em andamento em outra sessão") +
                                (quem.isEmpty() ? QString() : QStringLiteral(" (") + quem + u')') +
                                QStringLiteral(". Aguarde o término e tente novamente. Por favor verifique."))
                                   .toStdString());
        }
        if (ui) {
            if (!avisado)
                ui->setProgressLabel(QStringLiteral("Aguardando o término ") +
                                     (feminina ? QStringLiteral("da ") : QStringLiteral("do ")) +
                                     Objeto(operacao, chave) + QStringLiteral(" em outra sessão..."));
            ui->processEvents();
        }
        avisado = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ui && avisado) ui->setProgressLabel(QString());
}

TravaExclusiva::~TravaExclusiva() {
    try {
        libera();
    } catch (...) {
        // a lost session has released the lock already
    }
}

void TravaExclusiva::libera() {
    if (!tomada_) return;
    tomada_ = false;
    if (conn_.isOpen()) conn_.queryValue(kLibera, {{"K1", tipo_}, {"K2", chave_}});
}

bool TravaExclusiva::Ocupada(const db::Connection& conn, OperacaoExclusiva operacao, long long chave) {
    return !conn.query(kDetentor, {{"K1", tipoDe(operacao)}, {"K2", chaveDe(chave)}}).rows.empty();
}

QString TravaExclusiva::Detentor(const db::Connection& conn, OperacaoExclusiva operacao, long long chave) {
    const auto r = conn.query(kDetentor, {{"K1", tipoDe(operacao)}, {"K2", chaveDe(chave)}});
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
