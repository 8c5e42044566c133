/*
 * Lays out the inconsistency list as A4 portrait pages, either on a printer (Print) or as images
 * (Paginas). Both call BeforePrint first so that the company and period are filled, scale the
 * painter so that one unit is one point, and pass pinta the size of the printable area with a
 * callback that starts a new page. pinta alone decides where pages break, so both outputs share
 * the same layout code.
 */
#include "relatorio_inconsistencias.h"

#include "common/forms/configuracao_modulo.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <stdexcept>
#include <vector>

namespace zepra::forms {
namespace {

struct Coluna {
    const char* titulo;
    const char* campo;
    double largura;  // points; the description takes what is left
};

// The fixed widths add up to 330 points. A4 with 10 mm margins leaves about 538, so the
// description gets about 208. The zero width marks that column.
const Coluna kColunas[] = {{"Empresa", "CODIGO_EMPRESA", 48}, {"Data", "DATA", 58},
                           {"Chave", "CHAVE", 92},            {"Espécie", "ESPECIE", 62},
                           {"Documento", "DOCUMENTO", 70},    {"Descrição", "DESCRICAO_ERRO", 0}};

QFont fonte(double tamanho, bool negrito = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(static_cast<int>(tamanho));  // one pixel = one point under the painter's scale
    f.setBold(negrito);
    return f;
}

// An unknown column and a null value both give an empty text. Date-times lose their time of day.
QString textoCampo(const db::Dataset& d, size_t linha, const QString& campo) {
    int c = d.columnIndex(campo);
    if (c < 0) return {};
    const QVariant& v = d.value(linha, c);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return DateToStr(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) return DateToStr(v.toDateTime().date());
    return v.toString();
}

} // namespace

int RelatorioInconsistencias::Print(QPrinter& impressora) {
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setPageOrientation(QPageLayout::Portrait);
    impressora.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    if (BeforePrint) BeforePrint();

    QPainter p;
    if (!p.begin(&impressora))
        throw std::runtime_error("Não foi possível iniciar a impressão do relatório.");
    // At 600 dots per inch the factor is about 8.33 device dots per point.
    const double escala = impressora.resolution() / 72.0;
    p.scale(escala, escala);
    // Only the size is used: the printer's painter already starts at the corner of the printable
    // area, while Paginas has to move there itself.
    const QRectF area = impressora.pageLayout().paintRect(QPageLayout::Point);
    const int paginas = pinta(p, area.width(), area.height(), [&] { impressora.newPage(); });
    p.end();
    return paginas;
}

std::vector<QImage> RelatorioInconsistencias::Paginas(double pontosPorPolegada) {
    if (BeforePrint) BeforePrint();
    const QPageLayout pagina(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const QRectF inteira = pagina.fullRect(QPageLayout::Point);
    const QRectF area = pagina.paintRect(QPageLayout::Point);
    const double escala = pontosPorPolegada / 72.0;
    std::vector<QImage> imagens;
    QPainter p;
    // Opening a painter on a new image resets its state, so hint, scale and offset are set again
    // for each page. At 96 dots per inch the 595 x 842 point page becomes 793 x 1123 pixels.
    auto comeca = [&] {
        imagens.emplace_back(QSize(qRound(inteira.width() * escala), qRound(inteira.height() * escala)),
                             QImage::Format_RGB32);
        imagens.back().fill(Qt::white);
        p.begin(&imagens.back());
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(escala, escala);
        p.translate(area.topLeft());
    };
    comeca();
    pinta(p, area.width(), area.height(), [&] {
        // The painter must leave the current image first, because appending to the vector can move
        // the images already in it.
        p.end();
        comeca();
    });
    p.end();
    return imagens;
}

// Draws the heading, then each row at the height of its tallest cell, and returns the number of
// pages. An empty dataset still gives one page with heading and footer.
int RelatorioInconsistencias::pinta(QPainter& p, double largura, double altura,
                                    const std::function<void()>& novaPagina) {
    std::vector<double> larguras;
    double fixas = 0;
    for (const auto& c : kColunas) fixas += c.largura;
    for (const auto& c : kColunas) larguras.push_back(c.largura > 0 ? c.largura : largura - fixas);

    // Points reserved at the bottom of each page; rows must end above them.
    const double rodape = 28;
    int pagina = 0;
    double y = 0;

    auto rodapePagina = [&] {
        p.setPen(QPen(Qt::black, 0.5));
        p.drawLine(QPointF(0, altura - rodape + 6), QPointF(largura, altura - rodape + 6));
        p.setFont(fonte(8));
        const QRectF faixa(0, altura - rodape + 9, largura, 14);
        p.drawText(faixa, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Zepra - Sistemas Corporativos - RB"));
        p.drawText(faixa, Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Emissão: ") + DateToStr(DataEmissao));
        p.drawText(faixa, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Pag.: ") + QString::number(pagina));
    };

    // Advances y by 28, 36, 15 and 3, so the first row of a page starts at 82. The page number is
    // raised before the footer is drawn, because the footer prints it.
    auto cabecalho = [&] {
        ++pagina;
        y = 0;
        p.setFont(fonte(14, true));
        p.drawText(QRectF(0, y, largura, 22), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Relação Inconsistências Contabilização"));
        y += 28;
        p.setFont(fonte(9, true));
        p.drawText(QRectF(0, y, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Empresa:"));
        p.drawText(QRectF(0, y + 15, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Período:"));
        p.setFont(fonte(9));
        p.drawText(QRectF(62, y, largura - 62, 14), Qt::AlignLeft | Qt::AlignVCenter, pplbEmpresa);
        p.drawText(QRectF(62, y + 15, largura - 62, 14), Qt::AlignLeft | Qt::AlignVCenter, pplbPeriodo);
        y += 36;
        p.setFont(fonte(8, true));
        double x = 0;
        for (size_t i = 0; i < std::size(kColunas); ++i) {
            p.drawText(QRectF(x + 2, y, larguras[i] - 4, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(kColunas[i].titulo));
            x += larguras[i];
        }
        y += 15;
        p.setPen(QPen(Qt::black, 0.8));
        p.drawLine(QPointF(0, y), QPointF(largura, y));
        y += 3;
        rodapePagina();
    };

    cabecalho();
    p.setFont(fonte(8));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    for (size_t linha = 0; linha < dados_.rowCount(); ++linha) {
        std::vector<QString> textos;
        double alturaLinha = 12;
        for (size_t i = 0; i < std::size(kColunas); ++i) {
            textos.push_back(textoCampo(dados_, linha, QString::fromLatin1(kColunas[i].campo)));
            // Measured with the same width, flags and font as the drawing below, so the text wraps
            // alike. The height of 10000 only keeps the measurement from being cut.
            QRectF r = p.boundingRect(QRectF(0, 0, larguras[i] - 4, 10000), flags, textos.back());
            alturaLinha = std::max(alturaLinha, r.height() + 2);
        }
        // With about 785 points of height, rows must end by 757: one of 24 points at y 740 would
        // reach 764 and moves to the next page. The second test is false only for a page's first
        // row, at 82, since a row is at least 12 high. A row taller than a page is therefore drawn
        // where it is instead of causing an extra blank page.
        if (y + alturaLinha > altura - rodape && y > 90) {
            novaPagina();
            cabecalho();
            // The heading changes the font, and the next rows are measured with whatever the
            // painter holds.
            p.setFont(fonte(8));
        }
        double x = 0;
        for (size_t i = 0; i < std::size(kColunas); ++i) {
            p.drawText(QRectF(x + 2, y + 1, larguras[i] - 4, alturaLinha), flags, textos[i]);
            x += larguras[i];
        }
        y += alturaLinha;
    }
    return pagina;
}

} // namespace zepra::forms
