/*
 * Turns one manifest into bytes for map tools, as GeoJSON or as KML. Both writers place a point
 * for the depot, when its position is known, and one for each stop with coordinates, then take the
 * route line from TracaRota, so the two formats draw the same path. Stops without coordinates are
 * still reported: GeoJSON keeps their full properties in a separate list, and KML names them in
 * the document's description. Nothing is kept between calls.
 */
#include "geo_romaneio.h"

#include <QXmlStreamWriter>

#include <nlohmann/json.hpp>

#include <cmath>

namespace zepra::romaneios {
namespace {

using Json = nlohmann::ordered_json;

std::string u8(const QString& s) { return s.toStdString(); }

/// Six decimals (about 10 cm) is what the coordinates hold; fewer digits keep files small.
double arredonda(double v) { return std::round(v * 1e6) / 1e6; }

Json posicao(const PontoGeo& p) { return Json::array({arredonda(p.longitude), arredonda(p.latitude)}); }

Json listaTexto(const QStringList& l) {
    Json a = Json::array();
    for (const QString& s : l) a.push_back(u8(s));
    return a;
}

// Builds KML's longitude,latitude,altitude tuple: -46.6333 and -23.55 give
// "-46.633300,-23.550000,0". It must hold no spaces, since KML separates the tuples of a line by
// white space.
QString coordKml(const PontoGeo& p) {
    return QString::number(arredonda(p.longitude), 'f', 6) + u',' + QString::number(arredonda(p.latitude), 'f', 6) +
           QStringLiteral(",0");
}

// Falls back to the client's name when there is no trade name, so the label never ends after the
// number: stop 3 becomes "3. " and whichever name was found.
QString nomeParada(const ParadaRomaneio& s) {
    return QStringLiteral("%1. %2").arg(s.numero).arg(s.fantasia.isEmpty() ? s.cliente : s.fantasia);
}

QString descricaoParada(const ParadaRomaneio& s) {
    QStringList l;
    l << s.cliente << s.EnderecoCompleto()
      << QStringLiteral("Pedidos: ") + s.NumerosPedidos().join(QStringLiteral(", "));
    if (!s.Notas().isEmpty()) l << QStringLiteral("Notas: ") + s.Notas().join(QStringLiteral(", "));
    l << QStringLiteral("Peso bruto: %1 kg; volumes: %2; valor: R$ %3")
             .arg(Numero(s.pesoBruto), Numero(s.volumes, 0), Numero(s.valor));
    return l.join(u'\n');
}

} // namespace

TracadoRota TracaRota(const DadosRomaneio& d) {
    TracadoRota t;
    // A blank polyline counts as none at all, so it is not reported as invalid.
    if (!d.polyline.trimmed().isEmpty()) {
        const PolylineDecodificada p = d.Tracado();
        // Neither a decoding error nor a polyline of fewer than two points ends the function: both
        // go on to the straight segments below. Only the error is flagged, so the result can carry
        // an error text and usable points together.
        if (!p.ok()) {
            t.polylineInvalida = true;
            t.erroPolyline = QString::fromStdString(TextoErroPolyline(*p.erro, p.posicao));
        } else if (p.pontos.size() >= 2) {
            t.pontos = p.pontos;
            t.daPolyline = true;
            return t;
        }
    }
    if (d.deposito) t.pontos.push_back(*d.deposito);
    // Follows the order of the stops in the manifest. A stop without coordinates is passed over,
    // and the line then joins its two neighbours directly.
    for (const auto& s : d.paradas)
        if (s.coordenada) t.pontos.push_back(*s.coordenada);
    // A line needs two points. With only the depot located, the single point is dropped, so
    // callers need to test just for an empty list.
    if (t.pontos.size() < 2) t.pontos.clear();
    return t;
}

QByteArray GeoJsonRomaneio(const DadosRomaneio& d) {
    Json features = Json::array();
    if (d.deposito) {
        Json f;
        f["type"] = "Feature";
        f["geometry"] = {{"type", "Point"}, {"coordinates", posicao(*d.deposito)}};
        f["properties"] = {{"tipo", "deposito"},
                           {"nome", u8(d.fantasiaEmpresa.isEmpty() ? d.razaoSocialEmpresa : d.fantasiaEmpresa)}};
        features.push_back(std::move(f));
    }
    // Filled in the same loop as the features, but written as its own member after the route is
    // known.
    Json semCoordenada = Json::array();
    for (const auto& s : d.paradas) {
        Json props;
        props["tipo"] = "parada";
        props["parada"] = s.numero;
        props["cliente"] = u8(s.cliente);
        props["fantasia"] = u8(s.fantasia);
        props["endereco"] = u8(s.EnderecoCompleto());
        props["pedidos"] = Json::array();
        for (const auto& p : s.pedidos) props["pedidos"].push_back(p.pedido);
        props["notas"] = listaTexto(s.Notas());
        // Weight and volumes keep three decimals and the value two: 12.34567 kg becomes 12.346,
        // and 10.006 becomes 10.01.
        props["peso_bruto_kg"] = std::round(s.pesoBruto * 1000) / 1000;
        props["volumes"] = std::round(s.volumes * 1000) / 1000;
        props["valor"] = std::round(s.valor * 100) / 100;
        // The properties are built before this test, so a stop carries the same ones in either
        // list. They are moved out here, hence the jump to the next stop.
        if (!s.coordenada) {
            semCoordenada.push_back(std::move(props));
            continue;
        }
        Json f;
        f["type"] = "Feature";
        f["geometry"] = {{"type", "Point"}, {"coordinates", posicao(*s.coordenada)}};
        f["properties"] = std::move(props);
        features.push_back(std::move(f));
    }
    const TracadoRota t = TracaRota(d);
    if (!t.pontos.empty()) {
        Json linha = Json::array();
        for (const auto& p : t.pontos) linha.push_back(posicao(p));
        Json f;
        f["type"] = "Feature";
        f["geometry"] = {{"type", "LineString"}, {"coordinates", std::move(linha)}};
        // Tells the reader of the map whether the line follows the decoded polyline or merely
        // joins the stops.
        f["properties"] = {{"tipo", "rota"}, {"origem", t.daPolyline ? "polyline" : "segmentos retos"}};
        features.push_back(std::move(f));
    }
    Json doc;
    doc["type"] = "FeatureCollection";
    doc["romaneio"] = d.romaneio;
    doc["placa"] = u8(d.placa);
    // Present only when the manifest's polyline did not decode. The features may still hold a
    // route of straight segments in that case.
    if (t.polylineInvalida) doc["rota_sem_tracado"] = u8(t.erroPolyline);
    doc["paradas_sem_coordenada"] = std::move(semCoordenada);
    doc["features"] = std::move(features);
    // With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
    // default handler would throw instead.
    return QByteArray::fromStdString(doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

// The elements are opened and closed by hand, so each start needs its end at the right depth. The
// writer escapes names and addresses itself.
QByteArray KmlRomaneio(const DadosRomaneio& d) {
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(2);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("kml"));
    x.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    x.writeStartElement(QStringLiteral("Document"));
    x.writeTextElement(QStringLiteral("name"), QStringLiteral("Romaneio %1").arg(d.romaneio) +
                                                   (d.placa.isEmpty() ? QString() : QStringLiteral(" - ") + d.placa));
    const auto sem = d.ParadasSemCoordenada();
    if (!sem.empty()) {
        QStringList l;
        for (const ParadaRomaneio* s : sem) l << nomeParada(*s) + QStringLiteral(" - ") + s->EnderecoCompleto();
        x.writeTextElement(QStringLiteral("description"),
                           QStringLiteral("Paradas sem coordenadas: ") + l.join(QStringLiteral("; ")));
    }
    x.writeStartElement(QStringLiteral("Style"));
    // The route's styleUrl refers to this id as "#rota"; the two must change together.
    x.writeAttribute(QStringLiteral("id"), QStringLiteral("rota"));
    x.writeStartElement(QStringLiteral("LineStyle"));
    // KML orders the hexadecimal pairs as alpha, blue, green, red, not as in HTML colours.
    x.writeTextElement(QStringLiteral("color"), QStringLiteral("ffc06a1f"));
    x.writeTextElement(QStringLiteral("width"), QStringLiteral("4"));
    x.writeEndElement();
    x.writeEndElement();

    // Writes one point placemark. The depot passes an empty description, and the element is then
    // left out.
    const auto ponto = [&x](const QString& nome, const QString& descricao, const PontoGeo& p) {
        x.writeStartElement(QStringLiteral("Placemark"));
        x.writeTextElement(QStringLiteral("name"), nome);
        if (!descricao.isEmpty()) x.writeTextElement(QStringLiteral("description"), descricao);
        x.writeStartElement(QStringLiteral("Point"));
        x.writeTextElement(QStringLiteral("coordinates"), coordKml(p));
        x.writeEndElement();
        x.writeEndElement();
    };
    if (d.deposito)
        ponto(QStringLiteral("Depósito - ") + (d.fantasiaEmpresa.isEmpty() ? d.razaoSocialEmpresa : d.fantasiaEmpresa),
              {}, *d.deposito);
    for (const auto& s : d.paradas)
        if (s.coordenada) ponto(nomeParada(s), descricaoParada(s), *s.coordenada);

    const TracadoRota t = TracaRota(d);
    if (!t.pontos.empty()) {
        x.writeStartElement(QStringLiteral("Placemark"));
        x.writeTextElement(QStringLiteral("name"), t.daPolyline ? QStringLiteral("Rota")
                                                                : QStringLiteral("Rota (segmentos retos)"));
        x.writeTextElement(QStringLiteral("styleUrl"), QStringLiteral("#rota"));
        x.writeStartElement(QStringLiteral("LineString"));
        // Makes the line follow the terrain between its points instead of running straight through
        // it.
        x.writeTextElement(QStringLiteral("tessellate"), QStringLiteral("1"));
        QStringList coords;
        for (const auto& p : t.pontos) coords << coordKml(p);
        x.writeTextElement(QStringLiteral("coordinates"), coords.join(u' '));
        x.writeEndElement();
        x.writeEndElement();
    }
    // Closes Document, then kml.
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    return out;
}

} // namespace zepra::romaneios
