#pragma once
// From a return file's typed lines to what the importer core imports: routes (manifests to
// create) and their order lines. Pure functions.
//
// The file overloads read the file's bytes line by line, each line a view of them, and keep
// only what the import needs of it: a file of a million lines is never also held as a million
// line texts, nor as typed lines beside the plan.
#include "importador_retorno.h"
#include "leitor_pathfind.h"
#include "leitor_roadnet.h"

#include <QByteArrayView>

namespace zepra::retornos {

/// The most characters a plate can have: the PLACA columns of the return's rows.
inline constexpr qsizetype kTamanhoPlaca = 20;

/// "A placa tem N caracteres; cabem no máximo 20." for a plate too long to be stored, else
/// nothing.
std::optional<QString> RecusaPlacaLonga(qsizetype caracteres);
/// A plate as it can be listed: at most kTamanhoPlaca characters, the last an ellipsis when cut.
QString PlacaListavel(QStringView placa);

/// Every header opens a route (plate, distance, toll, deliveries); a polyline line gives the
/// current route its polyline (the last one wins); an order line belongs to the current route,
/// its inconsistency rows carry the header's plate. Monitoring layout: the route id of the
/// file's first order line is the file's; an order line with another one is marked. A number
/// that cannot be stored refuses its route (header) or its order.
/// Throws ErroConversao for a line before the first header.
PlanoImportacao PlanoPathfind(const std::vector<LinhaPathfind>& linhas);
/// The same straight from the file's bytes.
PlanoImportacao PlanoPathfind(QByteArrayView arquivo, LayoutPathfind layout);

/// A route starts at the first line and wherever the route number changes from the line
/// before (so the same number later again is another route); its plate and distance are its
/// first line's, its toll 0. Each line is an order with the line's own plate. A plate longer
/// than kTamanhoPlaca refuses its route (first line) or its order, and a distance or loading
/// order beyond its column refuses the route or the order.
PlanoImportacao PlanoRoadnet(const std::vector<LinhaRoadnet>& linhas);
/// The same straight from the file's bytes (blank lines skipped).
PlanoImportacao PlanoRoadnet(QByteArrayView arquivo);

/// The first line of a file, as a view of its bytes (empty for an empty file).
QByteArrayView PrimeiraLinha(QByteArrayView arquivo);

} // namespace zepra::retornos
