#pragma once
// A manifest's stops and route for map tools: GeoJSON (RFC 7946: WGS 84, longitude first)
// and KML (Google Earth). Pure: the bytes come from the manifest's data alone.
#include "dados_romaneio.h"

#include <QByteArray>

namespace zepra::romaneios {

/// The points the route is drawn through: the decoded polyline when it decodes and has at
/// least two points, else the depot (when known) and the stops with coordinates in delivery
/// order, as straight segments.
struct TracadoRota {
    std::vector<PontoGeo> pontos;
    bool daPolyline = false;         ///< from the routing system's polyline
    bool polylineInvalida = false;   ///< the manifest has a polyline that does not decode
    QString erroPolyline;            ///< why, when it does not
};
TracadoRota TracaRota(const DadosRomaneio& d);

/// A FeatureCollection: the depot (when known), one Point per stop with coordinates
/// (properties: stop number, client, address, orders, invoices, weight, volumes, value), and
/// one LineString for the route (property "origem": "polyline" or "segmentos retos"). Stops
/// without coordinates are listed in the collection's "paradas_sem_coordenada" member.
QByteArray GeoJsonRomaneio(const DadosRomaneio& d);

/// A KML document with the same placemarks and the route.
QByteArray KmlRomaneio(const DadosRomaneio& d);

} // namespace zepra::romaneios
