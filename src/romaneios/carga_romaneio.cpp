/*
 * Works out how full each romaneio's vehicle is and words the warnings. CalculaCarga settles the
 * alert threshold, checks the request, queries by return or by single romaneio and turns rows into
 * CargaRomaneio values. Their usage and level are computed on demand from the stored loads and
 * capacities, so they follow any change to those fields. AvisosCapacidade takes such a list with a
 * threshold and reports the rows near or above capacity, fullest first.
 */
#include "carga_romaneio.h"

#include "configuracao_romaneios.h"
#include "consultas_carga.h"

#include <algorithm>
#include <cmath>

namespace zepra::romaneios {
namespace {

// A missing, zero or negative capacity means unknown, not infinitely full, and avoids dividing by
// zero. 750 of 1000 gives 75.
std::optional<double> percentual(double carga, const std::optional<double>& capacidade) {
    if (!capacidade || *capacidade <= 0) return std::nullopt;
    return carga / *capacidade * 100.0;
}

CargaRomaneio Linha(const db::QueryResult& r, const std::vector<QVariant>& l) {
    // Columns are found by name, so their order in the query is free. at() throws on an index
    // outside the row, and CalculaCarga turns that into a failure.
    const auto v = [&](const char* nome) { return l.at(static_cast<size_t>(r.columnIndex(QString::fromLatin1(nome)))); };
    CargaRomaneio c;
    c.romaneio = v("SEQUENCIAL_ROMANEIO").toLongLong();
    c.codigoVeiculo = v("CODIGO_VEICULO").toLongLong();
    c.placa = v("PLACA").toString();
    c.tipoVeiculo = v("TIPO_VEICULO").toString();
    c.pedidos = v("PEDIDOS").toLongLong();
    c.entregas = v("ENTREGAS").toLongLong();
    c.pesoLiquido = v("PESO_LIQUIDO").toDouble();
    c.pesoBruto = v("PESO_BRUTO").toDouble();
    c.volumes = v("VOLUMES").toDouble();
    c.cubagem = NumeroOpcional(v("CUBAGEM"));
    c.itensSemCubagem = v("ITENS_SEM_CUBAGEM").toLongLong();
    c.valor = v("VALOR").toDouble();
    c.km = NumeroOpcional(v("KM_FINAL"));
    c.pedagio = NumeroOpcional(v("VALOR_PEDAGIO"));
    c.capacidadeKg = NumeroOpcional(v("CAPACIDADE_KG"));
    c.capacidadeM3 = NumeroOpcional(v("CAPACIDADE_M3"));
    return c;
}

} // namespace

std::optional<double> CargaRomaneio::usoPeso() const { return percentual(pesoBruto, capacidadeKg); }

// An unknown volume gives no usage; counting it as 0 % would make the vehicle look empty.
std::optional<double> CargaRomaneio::usoCubagem() const {
    if (!cubagem) return std::nullopt;
    return percentual(*cubagem, capacidadeM3);
}

// The tighter measure rules: 80 % by weight and 95 % by volume give 95. With one measure known
// that one counts, with none there is no result.
std::optional<double> CargaRomaneio::uso() const {
    const auto p = usoPeso(), m = usoCubagem();
    if (p && m) return std::max(*p, *m);
    return p ? p : m;
}

NivelCapacidade CargaRomaneio::nivel(double limiarAlerta) const {
    const auto u = uso();
    if (!u) return NivelCapacidade::SemCapacidade;
    // compared as shown (one decimal), so a row never reads "100,0 %" in red
    const double mostrado = std::round(*u * 10.0) / 10.0;
    if (mostrado > 100.0) return NivelCapacidade::Excedida;
    if (mostrado > limiarAlerta) return NivelCapacidade::Alerta;
    return NivelCapacidade::Normal;
}

ResultadoCarga CalculaCarga(const Contexto& ctx, const ConsultaCarga& consulta) {
    ResultadoCarga out;
    try {
        // The threshold has its own try because a failure here is a refusal carrying the setting's
        // message, not a failed calculation. The installation's value is read only if the request
        // brings none.
        out.limiarAlerta = consulta.limiarAlerta ? *consulta.limiarAlerta
                                                 : LimiarAlertaCapacidadeInstalacao(ctx.empresa);
    } catch (const std::exception& e) {
        out.desfecho = Desfecho::Recusa(QString::fromUtf8(e.what()));
        return out;
    }
    try {
        db::QueryResult r;
        // A positive retorno takes precedence and romaneio is then ignored. Either way the check
        // must pass before the load query runs.
        if (consulta.retorno > 0) {
            out.desfecho = ConfereRetorno(ctx, consulta.retorno);
            if (!out.desfecho.ok()) return out;
            r = ctx.conn.query(sql::CargaRetorno, {{"CODIGO_EMPRESA", ctx.empresa},
                                                   {"ID_RETORNO_ROTEIRIZADOR", consulta.retorno}});
        } else {
            out.desfecho = ConfereRomaneio(ctx, consulta.romaneio);
            if (!out.desfecho.ok()) return out;
            r = ctx.conn.query(sql::CargaRomaneio, {{"CODIGO_EMPRESA", ctx.empresa},
                                                    {"SEQUENCIAL_ROMANEIO", consulta.romaneio}});
        }
        out.romaneios.reserve(r.rows.size());
        for (const auto& l : r.rows) out.romaneios.push_back(Linha(r, l));
    } catch (const std::exception& e) {
        // A row that fails midway leaves earlier ones in the list; clearing keeps a partial result
        // from passing for a complete one.
        out.romaneios.clear();
        out.desfecho = Desfecho::Falha(QStringLiteral("Não foi possível calcular a carga dos romaneios."),
                                       QString::fromUtf8(e.what()));
    }
    return out;
}

QString TextoNivel(NivelCapacidade nivel) {
    switch (nivel) {
    case NivelCapacidade::SemCapacidade: return QStringLiteral("sem capacidade cadastrada");
    case NivelCapacidade::Normal: return QStringLiteral("dentro da capacidade");
    case NivelCapacidade::Alerta: return QStringLiteral("perto da capacidade");
    case NivelCapacidade::Excedida: return QStringLiteral("acima da capacidade");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::vector<QString> AvisosCapacidade(const std::vector<CargaRomaneio>& cargas, double limiarAlerta) {
    // Points into cargas, which stays unchanged while the pointers are used.
    std::vector<const CargaRomaneio*> acima;
    for (const auto& c : cargas) {
        const auto n = c.nivel(limiarAlerta);
        if (n == NivelCapacidade::Alerta || n == NivelCapacidade::Excedida) acima.push_back(&c);
    }
    // Both levels kept above imply a usage, so dereferencing uso() holds. Equal usages keep the
    // order of the input.
    std::stable_sort(acima.begin(), acima.end(),
                     [](const CargaRomaneio* a, const CargaRomaneio* b) { return *a->uso() > *b->uso(); });
    std::vector<QString> out;
    for (const CargaRomaneio* c : acima) {
        // Picks the measure that uso() returned, weight on a tie, so the quantities shown explain
        // the percentage. In the other branch volume and its capacity are therefore present.
        const bool peso = c->usoPeso() && (!c->usoCubagem() || *c->usoPeso() >= *c->usoCubagem());
        const QString medida =
            peso ? QStringLiteral("%1 kg de %2 kg").arg(Numero(c->pesoBruto), Numero(*c->capacidadeKg))
                 : QStringLiteral("%1 m³ de %2 m³").arg(Numero(*c->cubagem, 3), Numero(*c->capacidadeM3, 3));
        out.push_back(QStringLiteral("Romaneio %1%2: %3 % da capacidade (%4), %5.")
                          .arg(c->romaneio)
                          .arg(c->placa.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(c->placa))
                          .arg(Numero(*c->uso(), 1), medida, TextoNivel(c->nivel(limiarAlerta))));
    }
    return out;
}

} // namespace zepra::romaneios
