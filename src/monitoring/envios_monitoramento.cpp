/*
 * Turns the life of a recorded platform call into SQL on one connection. Abre inserts the open row
 * and hands back its number, which the caller keeps for Fecha or Conclui; those change the row
 * while SITUACAO is still 'A', so the first close wins. The reading methods share one column list
 * and one row mapper, DaLinha, and the enum goes to and from its stored text through kCodigos. No
 * method opens a transaction of its own, so the writes follow whatever transaction the connection
 * has.
 */
#include "envios_monitoramento.h"

#include <array>
#include <utility>

namespace zepra::monitoring {
namespace {

// Read in both directions, by CodigoRegistro and RegistroDeCodigo. The texts are stored in the
// REGISTRO column and NOTA_FISCAL and ITEM_NOTA are also spelled out in kCancelaDoRomaneio, so
// changing one here leaves existing rows and that statement behind. A new enumerator needs its own
// entry and a larger array size, or its code comes out empty.
constexpr std::array<std::pair<RegistroEnvio, const char*>, 6> kCodigos{{
    {RegistroEnvio::Pedido, "PEDIDO"},
    {RegistroEnvio::ItemPedido, "ITEM_PEDIDO"},
    {RegistroEnvio::NotaFiscal, "NOTA_FISCAL"},
    {RegistroEnvio::ItemNota, "ITEM_NOTA"},
    {RegistroEnvio::ViagemTrafegus, "VIAGEM_TRAFEGUS"},
    {RegistroEnvio::CarregamentoPathfind, "CARREGAMENTO_PATHFIND"},
}};

// DaLinha reads these columns by position, from ID_INTEGRACAO_ENVIO at 0 to USUARIO_ENVIO at 13.
// Adding, removing or moving one means renumbering there.
constexpr char kColunas[] =
    "SELECT E.ID_INTEGRACAO_ENVIO, E.ID_INTEGRACAO_API, E.RECURSO, E.REGISTRO, E.CHAVE, E.CODIGO_EMPRESA,"
    " E.SEQUENCIAL_ROMANEIO, E.SEQUENCIAL_PEDIDO, E.JSON_ENVIO, E.SITUACAO, E.STATUS, E.ID_PLATAFORMA,"
    " E.DATA_ENVIO, E.USUARIO_ENVIO FROM ZEPRA_MAT.INTEGRACAO_ENVIO E";

// The ON CONFLICT target needs a partial unique index on (REGISTRO, CHAVE) for rows with SITUACAO
// 'A'; without it PostgreSQL rejects the statement. Closed rows fall outside that condition, so a
// record can be sent again once its earlier call is closed. SITUACAO, DATA_ENVIO and USUARIO_ENVIO
// are not given here and come from the table itself.
constexpr char kAbre[] = R"SQL(
INSERT INTO ZEPRA_MAT.INTEGRACAO_ENVIO (ID_INTEGRACAO_API, RECURSO, REGISTRO, CHAVE, CODIGO_EMPRESA,
    SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, JSON_ENVIO)
VALUES (:ID_API, :RECURSO, :REGISTRO, CAST(:CHAVE AS bigint), :EMPRESA, CAST(:ROMANEIO AS integer),
        CAST(:PEDIDO AS bigint), :ENVIO)
ON CONFLICT (REGISTRO, CHAVE) WHERE SITUACAO = 'A' DO NOTHING
RETURNING ID_INTEGRACAO_ENVIO
)SQL";

// The test on SITUACAO 'A' keeps a second close from overwriting the first outcome. An empty
// platform id is stored as NULL.
constexpr char kFecha[] = R"SQL(
UPDATE ZEPRA_MAT.INTEGRACAO_ENVIO
   SET SITUACAO = :SITUACAO, STATUS = CAST(:STATUS AS integer), ID_PLATAFORMA = NULLIF(:ID_PLATAFORMA, ''),
       DATA_CONCLUSAO = LOCALTIMESTAMP(0), USUARIO_CONCLUSAO = SESSION_USER
 WHERE ID_INTEGRACAO_ENVIO = :ID AND SITUACAO = 'A'
)SQL";

// the call's close as a data-modifying WITH in front of the statement that stores the id: one
// statement, so the id and the close go together
constexpr char kConcluiAntes[] = R"SQL(
WITH ENVIO_CONCLUIDO AS (
  UPDATE ZEPRA_MAT.INTEGRACAO_ENVIO
     SET SITUACAO = 'C', STATUS = CAST(:ENVIO_STATUS AS integer), ID_PLATAFORMA = NULLIF(:ENVIO_ID_PLATAFORMA, ''),
         DATA_CONCLUSAO = LOCALTIMESTAMP(0), USUARIO_CONCLUSAO = SESSION_USER
   WHERE ID_INTEGRACAO_ENVIO = :ENVIO_ID AND SITUACAO = 'A'
  RETURNING 1)
)SQL";

// Limited to the two invoice codes, so an open trip or loading confirmation of the same manifest
// stays open.
constexpr char kCancelaDoRomaneio[] = R"SQL(
UPDATE ZEPRA_MAT.INTEGRACAO_ENVIO
   SET SITUACAO = 'X', DATA_CONCLUSAO = LOCALTIMESTAMP(0), USUARIO_CONCLUSAO = SESSION_USER
 WHERE SITUACAO = 'A' AND SEQUENCIAL_ROMANEIO = :ROMANEIO AND REGISTRO IN ('NOTA_FISCAL', 'ITEM_NOTA')
)SQL";

// toInt would turn a NULL into 0; the optional keeps "no value" apart from a real 0.
std::optional<int> Inteiro(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

// Indexes follow the order of kColunas, so a row from a query with another column list must not be
// passed here.
EnvioMonitoramento DaLinha(const std::vector<QVariant>& l) {
    EnvioMonitoramento e;
    e.id = l[0].toLongLong();
    e.idApi = l[1].toInt();
    e.recurso = l[2].toString();
    e.registro = RegistroDeCodigo(l[3].toString()).value_or(RegistroEnvio::Pedido);
    e.chave = l[4].toLongLong();
    e.empresa = l[5].toInt();
    e.romaneio = Inteiro(l[6]);
    if (!l[7].isNull()) e.pedido = l[7].toLongLong();
    e.envio = l[8].toString();
    const QString s = l[9].toString();
    // at(0) on an empty string is out of range, hence the null QChar for an empty or NULL column.
    e.situacao = s.isEmpty() ? QChar() : s.at(0);
    e.status = Inteiro(l[10]);
    e.idPlataforma = l[11].toString();
    e.dataEnvio = l[12].toDateTime();
    e.usuarioEnvio = l[13].toString();
    return e;
}

} // namespace

QString CodigoRegistro(RegistroEnvio registro) {
    for (const auto& [r, c] : kCodigos)
        if (r == registro) return QString::fromLatin1(c);
    return {};
}

// Blanks around the code are dropped, so a padded "PEDIDO  " still matches, but case counts:
// "pedido" gives nothing.
std::optional<RegistroEnvio> RegistroDeCodigo(const QString& codigo) {
    for (const auto& [r, c] : kCodigos)
        if (codigo.trimmed() == QLatin1String(c)) return r;
    return std::nullopt;
}

// The default covers the four Ravex records, so a new enumerator for another platform must get its
// own case.
QString PlataformaRegistro(RegistroEnvio registro) {
    switch (registro) {
    case RegistroEnvio::ViagemTrafegus: return QStringLiteral("Trafegus");
    case RegistroEnvio::CarregamentoPathfind: return QStringLiteral("Pathfind");
    default: return QStringLiteral("Ravex");
    }
}

bool RegistroTemId(RegistroEnvio registro) { return registro != RegistroEnvio::CarregamentoPathfind; }

bool RegistroFeminino(RegistroEnvio registro) {
    return registro == RegistroEnvio::NotaFiscal || registro == RegistroEnvio::ViagemTrafegus ||
           registro == RegistroEnvio::CarregamentoPathfind;
}

// The manifest or order is added when the call carries one; without it, item 7 is just "item 7".
// For the trip and the loading confirmation the key is the manifest itself, so romaneio is not
// consulted.
QString EnvioMonitoramento::Descricao() const {
    const QString n = QString::number(chave);
    const QString doRomaneio = romaneio ? QStringLiteral(" do romaneio %1").arg(*romaneio) : QString();
    switch (registro) {
    case RegistroEnvio::Pedido: return QStringLiteral("pedido ") + n;
    case RegistroEnvio::ItemPedido:
        return QStringLiteral("item ") + n + (pedido ? QStringLiteral(" do pedido %1").arg(*pedido) : QString());
    case RegistroEnvio::NotaFiscal: return QStringLiteral("nota fiscal ") + n + doRomaneio;
    case RegistroEnvio::ItemNota: return QStringLiteral("item ") + n + QStringLiteral(" da nota fiscal") + doRomaneio;
    case RegistroEnvio::ViagemTrafegus: return QStringLiteral("viagem do romaneio ") + n;
    case RegistroEnvio::CarregamentoPathfind: return QStringLiteral("confirmação de carregamento do romaneio ") + n;
    }
    return n;
}

// The unique index behind kAbre allows one open call per record and key, so the first row is the
// whole answer.
std::optional<EnvioMonitoramento> EnviosMonitoramento::EmAndamento(RegistroEnvio registro, long long chave) const {
    const auto r = conn_.query(std::string(kColunas) +
                                   " WHERE E.REGISTRO = :REGISTRO AND E.CHAVE = CAST(:CHAVE AS bigint)"
                                   " AND E.SITUACAO = 'A'",
                               {{"REGISTRO", CodigoRegistro(registro)}, {"CHAVE", chave}});
    if (r.rows.empty()) return std::nullopt;
    return DaLinha(r.rows[0]);
}

// No test on SITUACAO, so a closed call is returned as well.
std::optional<EnvioMonitoramento> EnviosMonitoramento::Le(long long id) const {
    const auto r = conn_.query(std::string(kColunas) + " WHERE E.ID_INTEGRACAO_ENVIO = :ID", {{"ID", id}});
    if (r.rows.empty()) return std::nullopt;
    return DaLinha(r.rows[0]);
}

// Of the struct, id, situacao, status, idPlataforma and the sending date and user are ignored. A
// missing manifest or order is bound as a null QVariant, and the casts in kAbre give that null its
// type.
std::optional<long long> EnviosMonitoramento::Abre(const EnvioMonitoramento& e) const {
    const auto r = conn_.query(kAbre, {{"ID_API", e.idApi},
                                       {"RECURSO", e.recurso},
                                       {"REGISTRO", CodigoRegistro(e.registro)},
                                       {"CHAVE", e.chave},
                                       {"EMPRESA", e.empresa},
                                       {"ROMANEIO", e.romaneio ? QVariant(*e.romaneio) : QVariant()},
                                       {"PEDIDO", e.pedido ? QVariant(*e.pedido) : QVariant()},
                                       {"ENVIO", e.envio}});
    // DO NOTHING returns no row, which is how a call already open for the same record shows up.
    if (r.rows.empty()) return std::nullopt;
    return r.rows[0][0].toLongLong();
}

bool EnviosMonitoramento::Fecha(long long id, char situacao, std::optional<int> status,
                                const QString& idPlataforma) const {
    return conn_.execute(kFecha, {{"ID", id},
                                  {"SITUACAO", QString(QLatin1Char(situacao))},
                                  {"STATUS", status ? QVariant(*status) : QVariant()},
                                  {"ID_PLATAFORMA", idPlataforma}}) > 0;
}

// The close goes in front as a WITH, so gravacao must be a plain statement without a WITH of its
// own. PostgreSQL runs a data-modifying WITH to its end even though gravacao does not read it. The
// two parts are not tied by a condition: if the call was closed already, the WITH changes no row
// and gravacao still runs.
std::pair<std::string, db::Params> EnviosMonitoramento::Conclusao(long long id, std::optional<int> status,
                                                                  const QString& idPlataforma,
                                                                  const std::string& gravacao, db::Params parametros) {
    parametros.set("ENVIO_ID", id);
    parametros.set("ENVIO_STATUS", status ? QVariant(*status) : QVariant());
    parametros.set("ENVIO_ID_PLATAFORMA", idPlataforma);
    return {kConcluiAntes + gravacao, std::move(parametros)};
}

// The affected row count is dropped, so unlike Fecha this does not tell the caller whether the
// call was still open.
void EnviosMonitoramento::Conclui(long long id, std::optional<int> status, const QString& idPlataforma,
                                  const std::string& gravacao, db::Params parametros) const {
    const auto [sql, p] = Conclusao(id, status, idPlataforma, gravacao, std::move(parametros));
    conn_.execute(sql, p);
}

void EnviosMonitoramento::CancelaDoRomaneio(int romaneio) const {
    conn_.execute(kCancelaDoRomaneio, {{"ROMANEIO", romaneio}});
}

// A null or blank filter switches its own condition off, so an empty filter lists every open call.
// The key is compared as text with three columns: "42" finds a call whose key, manifest or order
// is 42, while "abc" finds nothing instead of failing on a cast, and "042" does not match 42. Both
// date limits are inclusive.
std::vector<EnvioMonitoramento> EnviosMonitoramento::ListaEmAndamento(const FiltroEnvios& f) const {
    const auto r = conn_.query(
        std::string(kColunas) +
            " WHERE E.SITUACAO = 'A'"
            " AND (CAST(:API AS integer) IS NULL OR E.ID_INTEGRACAO_API = CAST(:API AS integer))"
            " AND (COALESCE(:RECURSO, '') = '' OR UPPER(E.RECURSO) = UPPER(:RECURSO))"
            " AND (COALESCE(:CHAVE, '') = '' OR CAST(E.CHAVE AS text) = :CHAVE OR CAST(E.SEQUENCIAL_ROMANEIO AS text) = :CHAVE"
            "      OR CAST(E.SEQUENCIAL_PEDIDO AS text) = :CHAVE)"
            " AND (CAST(:EMPRESA AS integer) IS NULL OR E.CODIGO_EMPRESA = CAST(:EMPRESA AS integer))"
            " AND (CAST(:DE AS timestamp) IS NULL OR E.DATA_ENVIO >= CAST(:DE AS timestamp))"
            " AND (CAST(:ATE AS timestamp) IS NULL OR E.DATA_ENVIO <= CAST(:ATE AS timestamp))"
            " ORDER BY E.ID_INTEGRACAO_ENVIO",
        {{"API", f.idApi ? QVariant(*f.idApi) : QVariant()},
         {"RECURSO", f.recurso.trimmed()},
         {"CHAVE", f.chave.trimmed()},
         {"EMPRESA", f.empresa ? QVariant(*f.empresa) : QVariant()},
         {"DE", f.de ? QVariant(*f.de) : QVariant()},
         {"ATE", f.ate ? QVariant(*f.ate) : QVariant()}});
    std::vector<EnvioMonitoramento> out;
    out.reserve(r.rows.size());
    for (const auto& l : r.rows) out.push_back(DaLinha(l));
    return out;
}

} // namespace zepra::monitoring
