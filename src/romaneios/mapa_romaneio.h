#pragma once
// The route picture of a manifest, drawn plainly (the machines are offline: no map tiles):
// its stops where the ERP places them, numbered in delivery order and labelled without
// overlapping, the route polyline (or straight segments), the depot, a faint graticule, a
// scale bar and the north; stops without coordinates listed beside the picture. The same
// drawing goes to the window's "Mapa" page, to PNG and to SVG.
#include "dados_romaneio.h"
#include "geo_romaneio.h"
#include "operacao.h"

#include <QIODevice>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace zepra::romaneios {

/// Where each thing went, for tests and the window (device coordinates of the last drawing).
struct DesenhoMapa {
    std::vector<QRectF> rotulos;       ///< one label per stop with coordinates, in stop order
    std::vector<QPointF> marcadores;   ///< the stop markers, in stop order
    double kmEscala = 0;               ///< length the scale bar stands for
    bool semTracado = false;           ///< "rota sem traçado" was written
};

/// Draws the manifest's picture into the rectangle.
DesenhoMapa DesenhaMapa(QPainter& p, const QRectF& area, const DadosRomaneio& d);

enum class FormatoImagem { Png, Svg };

/// Writes the picture (1600 × 1100 pixels) into the device.
QString EscreveMapa(const DadosRomaneio& d, FormatoImagem formato, QIODevice& destino,
                    QSize tamanho = QSize(1600, 1100));

/// The entry: reads the manifest of the context's company and writes its picture (PNG or SVG)
/// or its map file (GeoJSON, KML) to `caminho` (see GravaArquivo). The pictures need a Qt
/// application with fonts (QGuiApplication).
enum class FormatoMapa { Png, Svg, GeoJson, Kml };
Desfecho GravaMapa(const Contexto& ctx, long long romaneio, FormatoMapa formato, const QString& caminho);

} // namespace zepra::romaneios
