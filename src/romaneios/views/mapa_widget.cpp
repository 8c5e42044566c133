/*
 * Holds either a manifest or a notice and paints whichever is current. Setting one discards the
 * other and schedules a repaint.
 */
#include "mapa_widget.h"

#include <QPainter>

namespace zepra::romaneios::views {

MapaRomaneioWidget::MapaRomaneioWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MapaRomaneio"));
    setMinimumSize(320, 220);
    // The paint handler fills the whole background itself.
    setAutoFillBackground(false);
}

void MapaRomaneioWidget::MostraRomaneio(const DadosRomaneio& dados) {
    dados_ = dados;
    aviso_.clear();
    update();
}

void MapaRomaneioWidget::MostraAviso(const QString& aviso) {
    dados_.reset();
    aviso_ = aviso;
    update();
}

void MapaRomaneioWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (dados_) {
        desenho_ = DesenhaMapa(p, QRectF(rect()), *dados_);
        return;
    }
    // Clears the recorded positions, so a notice doesn't leave those of an earlier map behind.
    desenho_ = {};
    p.setPen(QColor(90, 90, 90));
    p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
               aviso_.isEmpty() ? QStringLiteral("Escolha um romaneio para ver a sua rota.") : aviso_);
}

} // namespace zepra::romaneios::views
