#pragma once
// The load columns as grids show them (the route details, the command line's table): one
// definition of their fields, captions and masks, and of how a manifest's load fills them.
#include "carga_romaneio.h"

#include "common/db/connection.h"
#include "common/grid/grid_definition.h"

#include <QVariant>

#include <vector>

namespace zepra::romaneios {

/// The dataset columns of the load: PEDIDOS, ENTREGAS, PESO_BRUTO, VOLUMES, CUBAGEM,
/// VALOR_CARGA, KM, PEDAGIO, CAPACIDADE_KG, CAPACIDADE_M3, USO, SITUACAO_CARGA (the level's
/// text) and NIVEL_CARGA ("S" without capacity, "N", "A" amber, "E" red).
std::vector<db::Column> ColunasCarga();
/// Their values for one manifest, in the order of ColunasCarga.
std::vector<QVariant> ValoresCarga(const CargaRomaneio& carga, double limiarAlerta);
/// Adds the visible load columns (captions, masks), NIVEL_CARGA hidden, and the row colours:
/// red above the capacity, amber above the alert threshold.
void DefineColunasCarga(grid::GridDefinition& definicao);

} // namespace zepra::romaneios
