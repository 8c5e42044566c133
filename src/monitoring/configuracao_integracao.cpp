#include "configuracao_integracao.h"

#include "consultas_monitoramento.h"
#include "formatos.h"

namespace zepra::monitoring {
namespace {

std::optional<int> Inteiro(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toInt();
}

std::optional<QString> Texto(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace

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
    p.codigoPgrPadraoNulo = col("CODIGO_PGR_PADRAO").isNull();
    p.codigoPgrPadrao = col("CODIGO_PGR_PADRAO").toString();
    p.idApiRavex = Inteiro(col("ID_API_RAVEX"));
    p.idEmpresaRavex = col("ID_EMPRESA_RAVEX").toString();
    p.idEmbarcadorRavex = col("ID_EMBARCADOR_RAVEX").toString();
    return p;
}

RecursoIntegracao LeRecursoIntegracao(const db::Connection& conn, int idApi, const QString& nomeRecurso) {
    RecursoIntegracao rec;
    const db::QueryResult r = conn.query(sql::Q_ParametrosIntegracao,
                                         {{"ID_INTEGRACAO_API", idApi}, {"NOME_RECURSO", nomeRecurso}});
    if (r.rows.empty()) return rec;
    const auto& row = r.rows.front();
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

} // namespace zepra::monitoring
