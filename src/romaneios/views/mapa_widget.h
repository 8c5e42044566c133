#pragma once
// The route picture of a manifest on screen (the "Mapa" page of the route details): the same
// drawing as the PNG and SVG files, scaled to the widget.
#include "romaneios/dados_romaneio.h"
#include "romaneios/mapa_romaneio.h"

#include <QWidget>

#include <optional>

namespace zepra::romaneios::views {

class MapaRomaneioWidget : public QWidget {
    Q_OBJECT
public:
    explicit MapaRomaneioWidget(QWidget* parent = nullptr);

    /// The manifest to draw (a copy is kept); none shows `aviso` instead.
    void MostraRomaneio(const DadosRomaneio& dados);
    void MostraAviso(const QString& aviso);

    const std::optional<DadosRomaneio>& Dados() const noexcept { return dados_; }
    const QString& Aviso() const noexcept { return aviso_; }
    /// Where the last paint put the labels and markers.
    const DesenhoMapa& UltimoDesenho() const noexcept { return desenho_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::optional<DadosRomaneio> dados_;
    QString aviso_;
    DesenhoMapa desenho_;
};

} // namespace zepra::romaneios::views
