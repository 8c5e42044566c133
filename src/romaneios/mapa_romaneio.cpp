/*
 * Draws the map of one trip, its route, depot and numbered stops, on a painter, and writes it to a
 * device or file as PNG or SVG. DesenhaMapa does the drawing: it gets the line from TracaRota,
 * fits the points into the map frame with a projection, then paints from back to front, so later
 * steps cover earlier ones. Labels come after the markers and avoid a shared list of occupied
 * rectangles, which includes corners reserved before the scale bar, north arrow and legend are
 * drawn. EscreveMapa wraps that drawing in an image or an SVG generator. GravaMapa reads the trip,
 * picks the format and hands the writing to GravaArquivo; GeoJSON and KML skip the drawing.
 */
#include "mapa_romaneio.h"

#include "gravacao_arquivo.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zepra::romaneios {
namespace {

// Kilometres in one degree along a great circle, near enough for a scale bar. It applies to the
// projection's vertical axis, which is in plain degrees of latitude.
constexpr double kKmPorGrau = 111.32;
const QColor kCorRota(31, 106, 192);
const QColor kCorParada(201, 42, 42);
const QColor kCorDeposito(43, 110, 62);
const QColor kCorFundo(246, 248, 250);
const QColor kCorGrade(220, 226, 232);

// Sized in pixels, not points, so text keeps its proportion to the layout, which is computed in
// the painter's units. Below 6 it is held at 6.
QFont fonte(double px, bool negrito = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(6, static_cast<int>(std::lround(px))));
    f.setBold(negrito);
    return f;
}

/// Equirectangular projection around the middle latitude: at the scale of a route the
/// distortion is far below what a drawing shows.
class Projecao {
public:
    // Needs at least one point: with none, the starting limits stay inverted (90 above -90) and
    // the box means nothing. DesenhaMapa returns before building it in that case.
    Projecao(const std::vector<PontoGeo>& pontos, const QRectF& area) {
        double minLat = 90, maxLat = -90, minLng = 180, maxLng = -180;
        for (const auto& p : pontos) {
            minLat = std::min(minLat, p.latitude);
            maxLat = std::max(maxLat, p.latitude);
            minLng = std::min(minLng, p.longitude);
            maxLng = std::max(maxLng, p.longitude);
        }
        // A degree of longitude narrows away from the equator, so longitudes are multiplied by
        // this cosine. At latitude -23 it is about 0.92, and a degree east is drawn 0.92 as long
        // as a degree north.
        cos_ = std::cos((minLat + maxLat) / 2 * std::numbers::pi / 180.0);
        // Near the poles the cosine goes to zero; the floor keeps the division in Inversa finite.
        if (cos_ < 0.05) cos_ = 0.05;
        double x0 = minLng * cos_, x1 = maxLng * cos_, y0 = minLat, y1 = maxLat;
        // at least about 1 km across, and a margin around the points
        const double minimo = 0.01;
        // A single point, or points in line along one axis, gives a span of zero, which would
        // divide by zero in the scale below. The box is widened around its centre instead.
        if (x1 - x0 < minimo) { const double c = (x0 + x1) / 2; x0 = c - minimo / 2; x1 = c + minimo / 2; }
        if (y1 - y0 < minimo) { const double c = (y0 + y1) / 2; y0 = c - minimo / 2; y1 = c + minimo / 2; }
        const double mx = (x1 - x0) * 0.08, my = (y1 - y0) * 0.08;
        x0 -= mx; x1 += mx; y0 -= my; y1 += my;
        // One scale for both axes, the smaller of the two that fit, so the whole box is visible
        // and shapes are not stretched.
        escala_ = std::min(area.width() / (x1 - x0), area.height() / (y1 - y0));
        // centred in the area
        origemX_ = area.left() + (area.width() - (x1 - x0) * escala_) / 2 - x0 * escala_;
        // Painter y grows downwards while latitude grows northwards, so the northern limit y1 is
        // tied to the top and latitude is subtracted when projecting.
        origemY_ = area.top() + (area.height() - (y1 - y0) * escala_) / 2 + y1 * escala_;
    }

    QPointF operator()(const PontoGeo& g) const {
        return {origemX_ + g.longitude * cos_ * escala_, origemY_ - g.latitude * escala_};
    }
    // Undoes operator() step by step, including the cosine. The graticule uses it to learn which
    // degrees the frame's corners show.
    PontoGeo Inversa(const QPointF& p) const {
        return {(origemY_ - p.y()) / escala_, (p.x() - origemX_) / escala_ / cos_};
    }
    // The scale is pixels per degree of latitude, and the cosine already shortened x, so one
    // figure serves both directions. At 1000 pixels per degree a pixel is about 0.111 km.
    double KmPorPixel() const { return kKmPorGrau / escala_; }

private:
    double cos_ = 1, escala_ = 1, origemX_ = 0, origemY_ = 0;
};

/// 1, 2 or 5 times a power of ten, the largest not above `v`.
double redondo(double v) {
    // The logarithm below needs a positive value, so zero or less gives 0, which callers can test.
    // For v = 0.37 the power is 0.1; 0.5 is too large, so the result is 0.2.
    if (v <= 0) return 0;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * p <= v) return m * p;
    // A fallback for rounding that leaves the power itself a hair above v.
    return p;
}

// Below 1 km the text is in metres: 0.5 gives "500 m" and 2 gives "2 km". Whole values drop the
// decimal.
QString textoKm(double km) {
    if (km < 1) return QStringLiteral("%1 m").arg(std::lround(km * 1000));
    return (km == std::floor(km) ? QString::number(static_cast<long long>(km)) : Numero(km, 1)) + QStringLiteral(" km");
}

// Uses as few decimals as the value needs, up to two: -47, then -46.5, then -46.25. The tolerance
// is there because a multiple such as 3 * 0.1 is not exactly 0.3 in binary.
QString grau(double v) { return Numero(v, v == std::round(v) ? 0 : (std::fabs(v * 10 - std::round(v * 10)) < 1e-9 ? 1 : 2)) + u'°'; }

QString rotuloParada(const ParadaRomaneio& s) {
    QString nome = s.fantasia.isEmpty() ? s.cliente : s.fantasia;
    // Cuts to 25 characters plus the ellipsis, so a long name still stays within 26 and its label
    // does not crowd the map.
    if (nome.size() > 26) nome = nome.left(25).trimmed() + QStringLiteral("…");
    return QStringLiteral("%1. %2").arg(s.numero).arg(nome);
}

// Shared area of two rectangles, 0 when they are apart. Label placement adds these areas up as the
// cost of a position.
double sobreposicao(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return i.isEmpty() ? 0 : i.width() * i.height();
}

} // namespace

// Positions returned are in the painter's coordinates; marcadores and rotulos follow the order of
// the stops that have coordinates, index for index. Sizes are multiples of u: an area of 1600 by
// 1000 gives min(22.2, 22.9), so u is about 22.2. With nothing to place, both lists stay empty.
DesenhoMapa DesenhaMapa(QPainter& p, const QRectF& area, const DadosRomaneio& d) {
    DesenhoMapa out;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(area, Qt::white);

    // the drawing's unit, a line of text: readable on a small window, in proportion on a file
    const double u = std::max(12.5, std::min(area.height() / 45.0, area.width() / 70.0));
    const TracadoRota tracado = TracaRota(d);
    // True only for a polyline that could not be used. A trip with no polyline at all leaves it
    // false and gets the neutral subtitle further down.
    out.semTracado = tracado.polylineInvalida;
    const auto semCoordenada = d.ParadasSemCoordenada();

    // title band
    const QFont fTitulo = fonte(u * 1.15, true), fTexto = fonte(u * 0.8), fPequeno = fonte(u * 0.68);
    double com = 0;
    for (const auto& s : d.paradas) com += s.coordenada ? 1 : 0;
    QString titulo = QStringLiteral("Romaneio %1").arg(d.romaneio);
    if (!d.placa.isEmpty()) titulo += QStringLiteral(" - ") + d.placa;
    titulo += QStringLiteral(" - %1 paradas").arg(d.paradas.size());
    if (d.km) titulo += QStringLiteral(" - ") + Numero(*d.km, 1) + QStringLiteral(" km");
    QString subtitulo;
    QColor corSubtitulo(90, 90, 90);
    if (tracado.daPolyline) {
        subtitulo = QStringLiteral("Rota traçada pelo roteirizador; paradas numeradas na ordem de entrega.");
    } else if (tracado.polylineInvalida) {
        subtitulo = QStringLiteral("rota sem traçado (%1): paradas ligadas por segmentos retos.").arg(tracado.erroPolyline);
        corSubtitulo = kCorParada;
    } else {
        subtitulo = QStringLiteral("Sem traçado do roteirizador: paradas ligadas por segmentos retos, na ordem de entrega.");
    }
    // The band's 3.2 units hold the title (1.6) and the subtitle, which starts at 1.7 and is 1.3
    // high.
    const QRectF faixa(area.left() + u, area.top() + u * 0.6, area.width() - 2 * u, u * 3.2);
    p.setPen(Qt::black);
    p.setFont(fTitulo);
    p.drawText(QRectF(faixa.left(), faixa.top(), faixa.width(), u * 1.6), Qt::AlignLeft | Qt::AlignVCenter, titulo);
    p.setFont(fTexto);
    p.setPen(corSubtitulo);
    p.drawText(QRectF(faixa.left(), faixa.top() + u * 1.7, faixa.width(), u * 1.3), Qt::AlignLeft | Qt::AlignVCenter,
               subtitulo);

    // side panel of the stops without coordinates
    QRectF mapa(area.left() + u, faixa.bottom() + u * 0.4, area.width() - 2 * u, area.bottom() - faixa.bottom() - u * 1.4);
    // The panel is cut out of the map's frame before the projection is built, so the route is
    // scaled to the narrower space and not covered.
    if (!semCoordenada.empty()) {
        const double largura = area.width() * 0.27;
        const QRectF painel(area.right() - largura - u, mapa.top(), largura, mapa.height());
        mapa.setRight(painel.left() - u);
        p.setPen(Qt::NoPen);
        p.setBrush(kCorFundo);
        p.drawRect(painel);
        p.setPen(Qt::black);
        p.setFont(fonte(u * 0.85, true));
        double y = painel.top() + u * 0.5;
        p.drawText(QRectF(painel.left() + u * 0.6, y, painel.width() - u * 1.2, u * 1.3), Qt::AlignLeft,
                   QStringLiteral("Paradas sem coordenadas"));
        y += u * 1.6;
        for (const ParadaRomaneio* s : semCoordenada) {
            // Both texts go in through a single arg call, so a name that happens to contain "%3"
            // is not taken for the address placeholder.
            const QString linha = QStringLiteral("%1. %2\n%3")
                                      .arg(s->numero)
                                      .arg(s->fantasia.isEmpty() ? s->cliente : s->fantasia, s->EnderecoCompleto());
            p.setFont(fPequeno);
            const QRectF caixa(painel.left() + u * 0.6, y, painel.width() - u * 1.2, painel.bottom() - y);
            const QRectF usado = p.boundingRect(caixa, Qt::TextWordWrap | Qt::AlignLeft, linha);
            // Measured before drawing: the list ends at the first entry that would run past the
            // panel's bottom edge.
            if (usado.bottom() > painel.bottom()) break;
            p.drawText(caixa, Qt::TextWordWrap | Qt::AlignLeft, linha);
            y = usado.bottom() + u * 0.5;
        }
    }
    p.setPen(QPen(kCorGrade, std::max(1.0, u * 0.06)));
    p.setBrush(kCorFundo);
    p.drawRect(mapa);

    // The projection must cover everything drawn, so the depot and stops join the route's points.
    // Repeated points do no harm, since only the extremes count.
    std::vector<PontoGeo> todos = tracado.pontos;
    if (d.deposito) todos.push_back(*d.deposito);
    for (const auto& s : d.paradas)
        if (s.coordenada) todos.push_back(*s.coordenada);
    // Guards the projection, which needs a point. This exit must restore the painter itself; only
    // the first save is open here.
    if (todos.empty()) {
        p.setPen(QColor(90, 90, 90));
        p.setFont(fTexto);
        p.drawText(mapa, Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Nenhuma parada deste romaneio tem coordenadas: não há o que desenhar."));
        p.restore();
        return out;
    }
    // The inset of 1.5 units leaves room for a marker, 0.6 in radius, on an outermost point.
    const QRectF util = mapa.adjusted(u * 1.5, u * 1.5, -u * 1.5, -u * 1.5);
    const Projecao proj(todos, util);
    // A second save, for the clip alone: route, markers and labels stay inside the frame, and the
    // matching restore lifts it before the scale bar.
    p.save();
    p.setClipRect(mapa);

    // graticule: 4 to 8 lines each way, labelled on the left and the bottom
    {
        // Taken from the full frame, not the inset, so the lines reach its edges. Corner a is the
        // north-west, with the larger latitude and the smaller longitude.
        const PontoGeo a = proj.Inversa(mapa.topLeft()), b = proj.Inversa(mapa.bottomRight());
        // The longer span sets one step for both directions: 1.2 degrees over 5 is 0.24, rounded
        // down to 0.2, about six lines.
        const double passo = redondo(std::max((a.latitude - b.latitude), (b.longitude - a.longitude)) / 5.0);
        if (passo > 0) {
            p.setPen(QPen(kCorGrade, std::max(1.0, u * 0.05)));
            p.setFont(fonte(u * 0.55));
            // multiples of the step counted, not added up, so -47 is -47 and not -46.9999…
            for (long long k = static_cast<long long>(std::ceil(b.latitude / passo)); k * passo <= a.latitude; ++k) {
                const double lat = static_cast<double>(k) * passo;
                // Height depends on latitude alone, so the longitude passed is irrelevant; the
                // vertical lines below do the same with latitude.
                const double y = proj({lat, 0}).y();
                p.setPen(QPen(kCorGrade, std::max(1.0, u * 0.05)));
                p.drawLine(QPointF(mapa.left(), y), QPointF(mapa.right(), y));
                p.setPen(QColor(150, 158, 166));
                p.drawText(QPointF(mapa.left() + u * 0.2, y - u * 0.15), grau(lat));
            }
            for (long long k = static_cast<long long>(std::ceil(a.longitude / passo)); k * passo <= b.longitude; ++k) {
                const double lng = static_cast<double>(k) * passo;
                const double x = proj({0, lng}).x();
                p.setPen(QPen(kCorGrade, std::max(1.0, u * 0.05)));
                p.drawLine(QPointF(x, mapa.top()), QPointF(x, mapa.bottom()));
                p.setPen(QColor(150, 158, 166));
                p.drawText(QPointF(x + u * 0.15, mapa.top() + u * 0.75), grau(lng));
            }
        }
    }

    // the route
    if (tracado.pontos.size() >= 2) {
        QPainterPath caminho;
        caminho.moveTo(proj(tracado.pontos.front()));
        for (size_t i = 1; i < tracado.pontos.size(); ++i) caminho.lineTo(proj(tracado.pontos[i]));
        // drawPath fills with the current brush, which is still the frame's background, so it has
        // to be cleared for an open line.
        p.setBrush(Qt::NoBrush);
        if (tracado.daPolyline) {
            p.setPen(QPen(Qt::white, u * 0.45, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(caminho);
            p.setPen(QPen(kCorRota, u * 0.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        } else {
            p.setPen(QPen(QColor(110, 120, 130), u * 0.15, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
        }
        p.drawPath(caminho);
    }

    const double raio = u * 0.6;
    // Rectangles that labels should avoid: the corners, the depot, the markers, and then the
    // labels already placed.
    std::vector<QRectF> ocupados;

    // what the corners hold, kept free of labels: the scale bar, the north, the legend
    const double kmPx = proj.KmPorPixel();
    // The bar takes at most a fifth of the map's width. At 1000 pixels and 0.03 km per pixel, that
    // is 6 km, rounded down to 5 km, or about 167 pixels.
    const double kmEscala = redondo(mapa.width() * 0.2 * kmPx);
    const double larguraEscala = kmEscala / kmPx;
    const QPointF baseEscala(mapa.left() + u, mapa.bottom() - u * 1.4);
    const QPointF norte(mapa.right() - u * 1.6, mapa.top() + u * 2.6);
    // The legend picks its symbols by comparing these texts, so a change of wording here must be
    // matched in the drawing code at the end.
    QStringList itensLegenda = {QStringLiteral("Parada (nº = ordem de entrega)")};
    if (d.deposito) itensLegenda << QStringLiteral("Depósito");
    if (!tracado.pontos.empty())
        itensLegenda << (tracado.daPolyline ? QStringLiteral("Rota do roteirizador") : QStringLiteral("Segmentos retos"));
    double larguraLegenda = 0;
    {
        const QFontMetricsF mp(fPequeno);
        for (const QString& s : itensLegenda) larguraLegenda = std::max(larguraLegenda, mp.horizontalAdvance(s));
    }
    // Sized here, before any label is placed, and reused unchanged when the legend is drawn, so
    // the reserved and the painted box are the same.
    const QRectF caixaLegenda(mapa.right() - larguraLegenda - u * 3.2,
                              mapa.bottom() - itensLegenda.size() * u * 1.05 - u * 0.9, larguraLegenda + u * 2.7,
                              itensLegenda.size() * u * 1.05 + u * 0.5);
    ocupados.push_back(QRectF(baseEscala.x(), baseEscala.y() - u * 1.2, larguraEscala + u * 4, u * 1.7));
    ocupados.push_back(QRectF(norte.x() - u, norte.y() - u * 2.6, 2 * u, u * 3));
    ocupados.push_back(caixaLegenda);

    // the depot
    if (d.deposito) {
        const QPointF c = proj(*d.deposito);
        const double l = raio * 1.1;
        QPainterPath casa;
        casa.moveTo(c.x() - l, c.y() + l);
        casa.lineTo(c.x() - l, c.y() - l * 0.2);
        casa.lineTo(c.x(), c.y() - l * 1.2);
        casa.lineTo(c.x() + l, c.y() - l * 0.2);
        casa.lineTo(c.x() + l, c.y() + l);
        casa.closeSubpath();
        p.setPen(QPen(Qt::white, u * 0.1));
        p.setBrush(kCorDeposito);
        p.drawPath(casa);
        ocupados.push_back(casa.boundingRect());
    }

    // the stops: markers first (a marker never hides under a label), spread when they coincide
    std::vector<const ParadaRomaneio*> comCoordenada;
    for (const auto& s : d.paradas)
        if (s.coordenada) comCoordenada.push_back(&s);
    // Both run parallel to comCoordenada: reais holds the true projected points, posicoes where
    // the markers are drawn.
    std::vector<QPointF> posicoes, reais;
    for (const ParadaRomaneio* s : comCoordenada) {
        const QPointF real = proj(*s->coordenada);
        QPointF pos = real;
        int vizinhos = 0;
        // Counts earlier stops at nearly the same true point. Comparing with the shifted positions
        // instead would miss stops that share an address once the first ones moved.
        for (const QPointF& q : reais)
            if (std::hypot(q.x() - real.x(), q.y() - real.y()) < raio * 1.8) ++vizinhos;
        reais.push_back(real);
        if (vizinhos > 0) {
            const double ang = vizinhos * 2.4;  // golden-angle-like spread
            // The first stop stays put. The next goes 2.2 radii away at 2.4 radians, the third
            // about 3.1 radii away at 4.8, so a cluster opens as a spiral. A thin line ties each
            // moved marker to its true point.
            pos = real + QPointF(std::cos(ang), std::sin(ang)) * raio * 2.2 * std::sqrt(static_cast<double>(vizinhos));
            p.setPen(QPen(QColor(90, 90, 90), u * 0.06));
            p.drawLine(real, pos);
        }
        posicoes.push_back(pos);
        ocupados.push_back(QRectF(pos.x() - raio, pos.y() - raio, 2 * raio, 2 * raio));
    }
    const QFont fNumero = fonte(u * 0.62, true);
    // A separate pass, so the circles cover the ends of the tie lines and all marker rectangles
    // are known before labels are placed.
    for (size_t i = 0; i < comCoordenada.size(); ++i) {
        const QPointF& c = posicoes[i];
        p.setPen(QPen(Qt::white, u * 0.1));
        p.setBrush(kCorParada);
        p.drawEllipse(c, raio, raio);
        p.setPen(Qt::white);
        p.setFont(fNumero);
        p.drawText(QRectF(c.x() - raio, c.y() - raio, 2 * raio, 2 * raio), Qt::AlignCenter,
                   QString::number(comCoordenada[i]->numero));
        out.marcadores.push_back(c);
    }

    // labels: the first free place around the marker, then farther, else the least covered
    const QFont fRotulo = fonte(u * 0.66);
    // Must measure the same font that is set on the painter next; colocaRotulo relies on that font
    // and does not set it.
    const QFontMetricsF m(fRotulo);
    p.setFont(fRotulo);
    // Tries eight positions at three distances and takes the first with no cost, or else the
    // cheapest. It draws the label, records its rectangle for the following ones and returns it.
    const auto colocaRotulo = [&](const QPointF& c, const QString& texto) {
        const QSizeF t(m.horizontalAdvance(texto) + u * 0.5, m.height() + u * 0.2);
        QRectF melhor;
        double menor = 1e300;
        bool livre = false;
        for (double dist : {raio * 1.25, raio * 2.6, raio * 4.5}) {
            const QPointF cantos[] = {
                {c.x() + dist, c.y() - t.height() / 2},            // east
                {c.x() - dist - t.width(), c.y() - t.height() / 2},  // west
                {c.x() - t.width() / 2, c.y() - dist - t.height()},  // north
                {c.x() - t.width() / 2, c.y() + dist},               // south
                {c.x() + dist * 0.7, c.y() - dist * 0.7 - t.height()},
                {c.x() - dist * 0.7 - t.width(), c.y() - dist * 0.7 - t.height()},
                {c.x() + dist * 0.7, c.y() + dist * 0.7},
                {c.x() - dist * 0.7 - t.width(), c.y() + dist * 0.7},
            };
            for (const QPointF& canto : cantos) {
                const QRectF r(canto, t);
                double coberto = 0;
                for (const QRectF& o : ocupados) coberto += sobreposicao(r, o);
                // Leaving the frame costs the label's whole area, so such a position does not
                // count as free but can still win when the others are covered more.
                if (!mapa.contains(r)) coberto += t.width() * t.height();
                // Strictly less, so on a tie the earlier candidate stays: the nearer ring, and
                // east before west.
                if (coberto < menor) {
                    menor = coberto;
                    melhor = r;
                }
                if (coberto == 0) {
                    livre = true;
                    break;
                }
            }
            if (livre) break;
        }
        // A leader line is drawn only when the label sits far off. Due east, the first ring leaves
        // a gap of 0.75 units and the second 1.56, against a limit of 1.5, so the line starts with
        // the second.
        if (std::hypot(melhor.center().x() - c.x(), melhor.center().y() - c.y()) > raio * 2.5 + t.width() / 2) {
            p.setPen(QPen(QColor(120, 120, 120), u * 0.05));
            // Clamping the marker's centre to the rectangle gives the nearest point of the label,
            // where the line ends.
            const QPointF alvo(std::clamp(c.x(), melhor.left(), melhor.right()),
                               std::clamp(c.y(), melhor.top(), melhor.bottom()));
            p.drawLine(c, alvo);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 225));
        p.drawRoundedRect(melhor, u * 0.15, u * 0.15);
        p.setPen(QColor(30, 30, 30));
        p.drawText(melhor, Qt::AlignCenter, texto);
        ocupados.push_back(melhor);
        return melhor;
    };
    // The depot's label goes first and gets the freest choice; the stops follow in their order.
    if (d.deposito) colocaRotulo(proj(*d.deposito), QStringLiteral("Depósito"));
    for (size_t i = 0; i < comCoordenada.size(); ++i)
        out.rotulos.push_back(colocaRotulo(posicoes[i], rotuloParada(*comCoordenada[i])));
    // Ends the clip and brings back the painter state from before the graticule; the corner items
    // below set their own pens, brushes and fonts.
    p.restore();

    // scale bar (bottom left) and north (top right)
    {
        const double km = kmEscala;
        out.kmEscala = km;
        const double largura = larguraEscala;
        const QPointF base = baseEscala;
        p.setPen(QPen(Qt::black, u * 0.08));
        for (int i = 0; i < 4; ++i) {
            // Four quarters, black and white in turn, so the bar can also be read at a quarter,
            // half and three quarters of its length.
            p.setBrush(i % 2 ? Qt::white : Qt::black);
            p.drawRect(QRectF(base.x() + largura * i / 4, base.y(), largura / 4, u * 0.35));
        }
        p.setFont(fPequeno);
        p.setPen(Qt::black);
        p.drawText(QRectF(base.x(), base.y() - u * 1.1, largura + u * 4, u), Qt::AlignLeft | Qt::AlignBottom,
                   QStringLiteral("0 ") + QChar(0x2013) + u' ' + textoKm(km));

        const QPointF n = norte;
        QPainterPath seta;
        seta.moveTo(n.x(), n.y() - u * 1.2);
        seta.lineTo(n.x() + u * 0.5, n.y() + u * 0.3);
        seta.lineTo(n.x(), n.y());
        seta.lineTo(n.x() - u * 0.5, n.y() + u * 0.3);
        seta.closeSubpath();
        p.setPen(QPen(Qt::black, u * 0.06));
        p.setBrush(Qt::black);
        p.drawPath(seta);
        p.setFont(fonte(u * 0.8, true));
        p.drawText(QRectF(n.x() - u, n.y() - u * 2.5, 2 * u, u * 1.2), Qt::AlignCenter, QStringLiteral("N"));
    }

    // legend (bottom right of the map)
    {
        const QStringList& itens = itensLegenda;
        p.setFont(fPequeno);
        const double largura = larguraLegenda;
        const QRectF& caixa = caixaLegenda;
        p.setPen(QPen(kCorGrade, u * 0.05));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRect(caixa);
        double y = caixa.top() + u * 0.25;
        for (const QString& s : itens) {
            const QPointF c(caixa.left() + u * 0.9, y + u * 0.5);
            if (s.startsWith(QStringLiteral("Parada"))) {
                p.setPen(Qt::NoPen);
                p.setBrush(kCorParada);
                p.drawEllipse(c, u * 0.3, u * 0.3);
            } else if (s == QStringLiteral("Depósito")) {
                p.setPen(Qt::NoPen);
                p.setBrush(kCorDeposito);
                p.drawRect(QRectF(c.x() - u * 0.3, c.y() - u * 0.3, u * 0.6, u * 0.6));
            } else {
                // Repeats the route's colours and line style, so the legend's sample looks like
                // what was drawn.
                p.setPen(tracado.daPolyline ? QPen(kCorRota, u * 0.25) : QPen(QColor(110, 120, 130), u * 0.15, Qt::DashLine));
                p.drawLine(QPointF(c.x() - u * 0.5, c.y()), QPointF(c.x() + u * 0.5, c.y()));
            }
            p.setPen(Qt::black);
            p.drawText(QRectF(caixa.left() + u * 1.6, y, largura + u, u), Qt::AlignLeft | Qt::AlignVCenter, s);
            y += u * 1.05;
        }
    }
    // Closes the save at the start, so the caller's painter comes back with the state it had.
    p.restore();
    return out;
}

// Returns an empty text on success and the reason otherwise, the same convention as the callback
// in GravaMapa. A format other than PNG is written as SVG.
QString EscreveMapa(const DadosRomaneio& d, FormatoImagem formato, QIODevice& destino, QSize tamanho) {
    const QRectF area(0, 0, tamanho.width(), tamanho.height());
    if (formato == FormatoImagem::Png) {
        QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so it is filled before painting.
        imagem.fill(Qt::white);
        QPainter p(&imagem);
        DesenhaMapa(p, area, d);
        // Painting must be finished before the image is read for saving.
        p.end();
        return imagem.save(&destino, "PNG") ? QString() : QStringLiteral("o gravador de PNG falhou");
    }
    QSvgGenerator svg;
    // The generator's device, size and view box have to be set before the painter begins, since
    // the SVG header depends on them.
    svg.setOutputDevice(&destino);
    svg.setSize(tamanho);
    svg.setViewBox(area);
    svg.setTitle(QStringLiteral("Romaneio %1").arg(d.romaneio));
    svg.setDescription(QStringLiteral("Paradas e rota do romaneio %1").arg(d.romaneio));
    QPainter p;
    if (!p.begin(&svg)) return QStringLiteral("o gravador de SVG não abriu o arquivo");
    DesenhaMapa(p, area, d);
    // Ending the painter completes the SVG document on the device, so it has to happen before
    // returning success.
    p.end();
    return {};
}

// The trip is read in full before the file is touched, so a failed read returns its own outcome
// and writes nothing.
Desfecho GravaMapa(const Contexto& ctx, long long romaneio, FormatoMapa formato, const QString& caminho) {
    const ResultadoDadosRomaneio lido = LeDadosRomaneio(ctx, romaneio);
    if (!lido.desfecho.ok()) return lido.desfecho;
    // The last point where a cancel is heeded; the writing below does not check again.
    if (ctx.cancelado()) return {Classe::Cancelado, QStringLiteral("Gravação cancelada; nenhum arquivo foi gravado."), {}};
    return GravaArquivo(caminho, [&](QIODevice& destino) -> QString {
        switch (formato) {
        case FormatoMapa::Png: return EscreveMapa(lido.dados, FormatoImagem::Png, destino);
        case FormatoMapa::Svg: return EscreveMapa(lido.dados, FormatoImagem::Svg, destino);
        case FormatoMapa::GeoJson:
        case FormatoMapa::Kml: {
            const QByteArray bytes =
                formato == FormatoMapa::GeoJson ? GeoJsonRomaneio(lido.dados) : KmlRomaneio(lido.dados);
            // A short write counts as a failure and reports the device's own message.
            return destino.write(bytes) == bytes.size() ? QString() : destino.errorString();
        }
        }
        // Reached only with a value outside the four formats handled above.
        return QStringLiteral("formato desconhecido");
    });
}

} // namespace zepra::romaneios
