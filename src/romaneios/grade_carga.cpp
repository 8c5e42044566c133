/*
 * Defines the load columns once for the grids: the dataset fields, the values of one manifest, and
 * the captions, masks and row colours. Fields and values are matched by position alone, so a
 * column added or moved in one list must be changed in the other too, while the grid definition
 * refers to the fields by name. The level code worked out along with the values is what the row
 * colours test.
 */
#include "grade_carga.h"

namespace zepra::romaneios {
namespace {

// An absent figure becomes a null value, not 0, so an unknown distance stays distinct from a
// distance of zero.
QVariant numero(const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); }

} // namespace

std::vector<db::Column> ColunasCarga() {
    std::vector<db::Column> out;
    const auto coluna = [&](const char* nome, db::ValueKind tipo) { out.push_back({QString::fromLatin1(nome), 0, tipo}); };
    for (const char* n : {"PEDIDOS", "ENTREGAS"}) coluna(n, db::ValueKind::Integer);
    for (const char* n : {"PESO_BRUTO", "VOLUMES", "CUBAGEM", "VALOR_CARGA", "KM", "PEDAGIO", "CAPACIDADE_KG",
                          "CAPACIDADE_M3", "USO"})
        coluna(n, db::ValueKind::Number);
    for (const char* n : {"SITUACAO_CARGA", "NIVEL_CARGA"}) coluna(n, db::ValueKind::Text);
    return out;
}

std::vector<QVariant> ValoresCarga(const CargaRomaneio& c, double limiarAlerta) {
    const NivelCapacidade nivel = c.nivel(limiarAlerta);
    // Indexed by the numeric value of the level, so the letters must stay in the order of the
    // enumerators; a new level needs a letter here.
    static const char* const niveis[] = {"S", "N", "A", "E"};
    return {c.pedidos, c.entregas, c.pesoBruto, c.volumes, numero(c.cubagem), c.valor, numero(c.km),
            numero(c.pedagio), numero(c.capacidadeKg), numero(c.capacidadeM3), numero(c.uso()), TextoNivel(nivel),
            QString::fromLatin1(niveis[static_cast<int>(nivel)])};
}

void DefineColunasCarga(grid::GridDefinition& d) {
    d.addColumn("PEDIDOS", QStringLiteral("Pedidos"));
    d.addColumn("ENTREGAS", QStringLiteral("Entregas"));
    d.addColumn("PESO_BRUTO", QStringLiteral("Peso Bruto (kg)"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("VOLUMES", QStringLiteral("Volumes"), 0, QStringLiteral("##,##0"));
    d.addColumn("CUBAGEM", QStringLiteral("Cubagem (m³)"), 0, QStringLiteral("##,##0.000"));
    d.addColumn("VALOR_CARGA", QStringLiteral("Valor"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("KM", QStringLiteral("Km"), 0, QStringLiteral("##,##0.0"));
    d.addColumn("PEDAGIO", QStringLiteral("Pedágio"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("CAPACIDADE_KG", QStringLiteral("Capacidade (kg)"), 0, QStringLiteral("##,##0.00"));
    d.addColumn("CAPACIDADE_M3", QStringLiteral("Capacidade (m³)"), 0, QStringLiteral("##,##0.000"));
    d.addColumn("USO", QStringLiteral("Uso (%)"), 0, QStringLiteral("##,##0.0"));
    d.addColumn("SITUACAO_CARGA", QStringLiteral("Carga"));
    // Hidden, yet needed in the definition's data, since the colour rules below test it. Levels
    // "S" and "N" match no rule and keep the normal colour.
    d.addHiddenColumn("NIVEL_CARGA");
    d.addRowColorWhen("NIVEL_CARGA", {QStringLiteral("E")}, grid::Color{200, 0, 0});
    d.addRowColorWhen("NIVEL_CARGA", {QStringLiteral("A")}, grid::Color{190, 110, 0});
}

} // namespace zepra::romaneios
