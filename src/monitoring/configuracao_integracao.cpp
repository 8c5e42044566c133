/*
 * Turns rows of the settings queries into structs and holds the resource records of each API in a
 * map between requests. Columns are found by name, and a query without rows gives a struct whose
 * existe is false. RecursosOperacao::Le fills the entry of an API at its first request and answers
 * from memory afterwards. TokenGravado and PonteiroMovido change that memory and not the database,
 * so the caller stores the value itself. Esquece empties the map, and the next Le queries again.
 */
#include "configuracao_integracao.h"

#include "consultas_monitoramento.h"
#include "formatos.h"

namespace zepra::monitoring {
namespace {

std::optional<int> Inteiro(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toInt();
}

// Blank text counts as absent: "  " gives nullopt and " abc " gives "abc".
std::optional<QString> Texto(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// One row of the settings query as a resource record.
RecursoIntegracao RecursoDaLinha(const db::QueryResult& r, size_t linha) {
    RecursoIntegracao rec;
    const auto& row = r.rows.at(linha);
    auto col = [&](const char* nome) -> const QVariant& {
        return row.at(static_cast<size_t>(r.columnIndex(QString::fromLatin1(nome))));
    };
    rec.existe = true;
    rec.idIntegracaoApi = col("ID_INTEGRACAO_API").toInt();
    rec.integracao = col("INTEGRACAO").toString();
    rec.operador = col("OPERADOR").toString();
    rec.usuario = Texto(col("USUARIO"));
    rec.senha = Texto(col("SENHA"));
    rec.token = Texto(col("TOKEN"));
    rec.nomeRecurso = col("NOME_RECURSO").toString();
    rec.recurso = col("RECURSO").toString();
    rec.idIntegracaoRecurso = col("ID_INTEGRACAO_RECURSO").toInt();
    rec.ponteiro = col("PONTEIRO_INTEGRACAO").toString();
    rec.dataInicial = LeDataHora(rec.ponteiro);
    return rec;
}

} // namespace

// An unknown layout and a layout whose id is null both end as 0; the match is exact, so "t" is not
// "T".
int ParametrosMonitoramento::IdApiDoLayout(const QString& layout) const {
    std::optional<int> id;
    if (layout == kLayoutPathfind) id = idApiCargaPathfind;
    else if (layout == kLayoutTrafegus) id = idApiCargaTrafegus;
    else if (layout == kLayoutRavex) id = idApiRavex;
    return id.value_or(0);
}

ParametrosMonitoramento LeParametrosMonitoramento(const db::Connection& conn, int codigoEmpresa) {
    ParametrosMonitoramento p;
    const db::QueryResult r = conn.query(sql::Q_Parametros, {{"CODIGO_EMPRESA", codigoEmpresa}});
    if (r.rows.empty()) return p;
    const auto& row = r.rows.front();
    auto col = [&](const char* nome) -> const QVariant& {
        return row.at(static_cast<size_t>(r.columnIndex(QString::fromLatin1(nome))));
    };
    p.existe = true;
    p.layoutIntegracao = col("LAYOUT_INTEGRACAO").toString().trimmed();
    p.idApiCargaPathfind = Inteiro(col("ID_API_CARGA_PATHFIND"));
    p.idApiCargaTrafegus = Inteiro(col("ID_API_CARGA_TRAFEGUS"));
    // toString turns null into "", so this flag is what still tells a null code from an empty one.
    p.codigoPgrPadraoNulo = col("CODIGO_PGR_PADRAO").isNull();
    p.codigoPgrPadrao = col("CODIGO_PGR_PADRAO").toString();
    p.idApiRavex = Inteiro(col("ID_API_RAVEX"));
    p.idEmpresaRavex = col("ID_EMPRESA_RAVEX").toString();
    p.idEmbarcadorRavex = col("ID_EMBARCADOR_RAVEX").toString();
    return p;
}

// Queries at each call, without the map of RecursosOperacao.
RecursoIntegracao LeRecursoIntegracao(const db::Connection& conn, int idApi, const QString& nomeRecurso) {
    const db::QueryResult r = conn.query(sql::Q_ParametrosIntegracao,
                                         {{"ID_INTEGRACAO_API", idApi}, {"NOME_RECURSO", nomeRecurso}});
    if (r.rows.empty()) return {};
    return RecursoDaLinha(r, 0);
}

const RecursoIntegracao& RecursosOperacao::Le(const db::Connection& conn, int idApi, const QString& nomeRecurso) {
    auto api = apis_.find(idApi);
    if (api == apis_.end()) {
        const db::QueryResult r = conn.query(sql::Q_RecursosIntegracao, {{"ID_INTEGRACAO_API", idApi}});
        Api lida;
        lida.recursos.reserve(r.rows.size());
        for (size_t i = 0; i < r.rows.size(); ++i) lida.recursos.push_back(RecursoDaLinha(r, i));
        // An API without rows is stored too, with an empty list, so asking again does not repeat
        // the query.
        api = apis_.emplace(idApi, std::move(lida)).first;
    }
    const QString nome = nomeRecurso.toUpper();
    for (const RecursoIntegracao& rec : api->second.recursos)
        if (rec.nomeRecurso == nome) return rec;
    // A returned reference stays usable until Esquece: map nodes do not move and the lists are not
    // resized after the insert.
    return vazio_;
}

void RecursosOperacao::TokenGravado(int idApi, const QString& token) {
    const auto api = apis_.find(idApi);
    // An API not read yet needs nothing here, as its first Le takes the token from the database.
    if (api == apis_.end()) return;
    // read back as the settings query reads it: trimmed, blank as null
    const QString t = token.trimmed();
    // The token belongs to the API, and each of its resource records carries a copy.
    for (RecursoIntegracao& rec : api->second.recursos) rec.token = t.isEmpty() ? std::nullopt : std::optional(t);
}

void RecursosOperacao::PonteiroMovido(int idIntegracaoRecurso, const QString& ponteiro) {
    for (auto& [id, api] : apis_)
        for (RecursoIntegracao& rec : api.recursos)
            if (rec.idIntegracaoRecurso == idIntegracaoRecurso) {
                rec.ponteiro = ponteiro;
                // The parsed date has to follow the text, or the two would disagree.
                rec.dataInicial = LeDataHora(ponteiro);
            }
}

void RecursosOperacao::Esquece() { apis_.clear(); }

} // namespace zepra::monitoring
