#pragma once
// From a return file's typed lines to what the importer core imports: routes (manifests to
// create) and their order lines. Pure functions.
#include "importador_retorno.h"
#include "leitor_pathfind.h"
#include "leitor_roadnet.h"

namespace zepra::retornos {

/// Every header opens a route (plate, distance, toll, deliveries); a polyline line gives the
/// current route its polyline (the last one wins); an order line belongs to the current route,
/// its inconsistency rows carry the header's plate. Monitoring layout: the route id of the
/// file's first order line is the file's; an order line with another one is marked.
/// Throws ErroConversao for a line before the first header.
PlanoImportacao PlanoPathfind(const std::vector<LinhaPathfind>& linhas);

/// A route starts at the first line and wherever the route number changes from the line
/// before (so the same number later again is another route); its plate and distance are its
/// first line's, its toll 0. Each line is an order with the line's own plate.
PlanoImportacao PlanoRoadnet(const std::vector<LinhaRoadnet>& linhas);

} // namespace zepra::retornos
