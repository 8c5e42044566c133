#include "grid_printer.h"

#include "grid_table_model.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zepra::views {
namespace {

constexpr double kScreenDpi = 96.0;

bool isNumberColumn(const db::Dataset& data, const QString& field) {
    const int i = data.columnIndex(field);
    if (i < 0) return false;
    const auto kind = data.columns().at(static_cast<size_t>(i)).kind;
    return kind == db::ValueKind::Integer || kind == db::ValueKind::Number;
}

Qt::Alignment horizontal(const grid::ColumnSpec& c, bool number) {
    switch (c.alignment) {
    case grid::Alignment::Left: return Qt::AlignLeft;
    case grid::Alignment::Center: return Qt::AlignHCenter;
    case grid::Alignment::Right: return Qt::AlignRight;
    case grid::Alignment::Default: break;
    }
    if (c.kind == grid::ColumnKind::CheckBox) return Qt::AlignHCenter;
    return number ? Qt::AlignRight : Qt::AlignLeft;
}

void drawCheck(QPainter& p, const QRectF& cell, bool ticked, double size) {
    const QRectF box(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
    p.save();
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, std::max(1.0, size / 12)));
    p.drawRect(box);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(box.left() + size * 0.2, box.top() + size * 0.5);
        tick.lineTo(box.left() + size * 0.42, box.top() + size * 0.75);
        tick.lineTo(box.left() + size * 0.8, box.top() + size * 0.25);
        p.setPen(QPen(Qt::black, std::max(1.5, size / 7)));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.restore();
}

} // namespace

GridPrinter::GridPrinter(const grid::Grid& grid, QFont font) : grid_(&grid), font_(std::move(font)) {}

QFont GridPrinter::defaultFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8);
    return f;
}

void GridPrinter::preparePrinter(QPrinter& printer, const grid::PrintSettings& s) {
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(s.marginMm, s.marginMm, s.marginMm, s.marginMm),
                             QPageLayout::Millimeter);
    printer.setPageLayout(layout);
    printer.setFullPage(false);
}

std::vector<double> GridPrinter::naturalWidths(const QPaintDevice& device) const {
    const QFontMetricsF fm(font_, &device);
    const double toDevice = device.logicalDpiX() / kScreenDpi;
    const double pad = fm.averageCharWidth() * 1.5;
    const auto columns = grid_->definition().visibleColumns();
    const auto& rows = grid_->view().rows();
    const size_t sample = std::min<size_t>(rows.size(), 300);
    std::vector<double> out;
    for (const grid::ColumnSpec* c : columns) {
        if (c->width > 0) {
            out.push_back(c->width * toDevice);
            continue;
        }
        double w = fm.horizontalAdvance(c->caption);
        for (size_t i = 0; i < sample; ++i)
            w = std::max(w, fm.horizontalAdvance(grid_->displayText(rows[i], *c)));
        out.push_back(w + pad);
    }
    return out;
}

GridPrinter::Layout GridPrinter::layout(const QPaintDevice& device, const QRectF& area) const {
    Layout l;
    l.area = area;
    const QFontMetricsF fm(font_, &device);
    l.rowHeight = std::ceil(fm.height() * 1.5);
    l.headerHeight = l.rowHeight;
    if (!grid_->definition().print().title.isEmpty()) l.titleHeight = std::ceil(fm.height() * 2.5);
    if (!grid_->definition().summaries().empty()) l.footerHeight = l.rowHeight;

    l.widths = naturalWidths(device);
    const double total = std::accumulate(l.widths.begin(), l.widths.end(), 0.0);
    if (grid_->definition().print().fitToPageWidth && total > 0) {
        const double k = area.width() / total;
        for (double& w : l.widths) w *= k;
    }

    const double body = area.height() - l.titleHeight - l.headerHeight;
    l.rowsPerPage = std::max(1, static_cast<int>(std::floor(body / l.rowHeight)));
    const int rows = static_cast<int>(grid_->view().size());
    l.pageCount = std::max(1, (rows + l.rowsPerPage - 1) / l.rowsPerPage);
    const int onLast = rows - (l.pageCount - 1) * l.rowsPerPage;
    if (l.footerHeight > 0 && onLast * l.rowHeight + l.footerHeight > body) ++l.pageCount;
    return l;
}

void GridPrinter::paintPage(QPainter& p, const Layout& l, int page) const {
    const grid::GridDefinition& def = grid_->definition();
    const grid::GridStyle& style = def.style();
    const auto columns = def.visibleColumns();
    const db::Dataset& data = grid_->dataset();
    const auto& rows = grid_->view().rows();
    const double pad = QFontMetricsF(font_, p.device()).averageCharWidth() * 0.6;
    const QPen gridPen(QColor(160, 160, 160), 0);

    p.save();
    p.setFont(font_);
    double y = l.area.top();
    if (l.titleHeight > 0) {
        QFont bold = font_;
        bold.setBold(true);
        bold.setPointSizeF(font_.pointSizeF() * 1.4);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRectF(l.area.left(), y, l.area.width(), l.titleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, def.print().title);
        p.setFont(font_);
        y += l.titleHeight;
    }

    auto cellRect = [&](size_t col, double top, double height) {
        double x = l.area.left();
        for (size_t k = 0; k < col; ++k) x += l.widths[k];
        return QRectF(x, top, l.widths[col], height);
    };
    auto text = [&](const QRectF& r, Qt::Alignment a, const QString& s) {
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        const QString shown = QFontMetricsF(p.font(), p.device()).elidedText(s, Qt::ElideRight, inner.width());
        p.drawText(inner, a | Qt::AlignVCenter, shown);
    };

    // header, on every page
    for (size_t c = 0; c < columns.size(); ++c) {
        const QRectF r = cellRect(c, y, l.headerHeight);
        p.fillRect(r, toQColor(style.header));
        p.setPen(gridPen);
        p.drawRect(r);
        p.setPen(toQColor(style.headerText));
        Qt::Alignment a = Qt::AlignLeft;
        if (columns[c]->headerAlignment == grid::Alignment::Center) a = Qt::AlignHCenter;
        else if (columns[c]->headerAlignment == grid::Alignment::Right) a = Qt::AlignRight;
        text(r, a, columns[c]->caption);
    }
    y += l.headerHeight;

    std::vector<bool> numbers;
    for (const auto* c : columns) numbers.push_back(isNumberColumn(data, c->field));
    const size_t first = static_cast<size_t>(page) * static_cast<size_t>(l.rowsPerPage);
    const size_t last = std::min(rows.size(), first + static_cast<size_t>(l.rowsPerPage));
    for (size_t i = first; i < last; ++i) {
        const size_t row = rows[i];
        const QColor ink = [&] {
            if (auto c = grid_->rowTextColor(row)) return toQColor(*c);
            return toQColor(style.contentText);
        }();
        for (size_t c = 0; c < columns.size(); ++c) {
            const QRectF r = cellRect(c, y, l.rowHeight);
            p.fillRect(r, toQColor(i % 2 == 0 ? style.contentEven : style.content));
            p.setPen(gridPen);
            p.drawRect(r);
            if (columns[c]->kind == grid::ColumnKind::CheckBox) {
                if (data.columnIndex(columns[c]->field) >= 0)
                    drawCheck(p, r, grid::isTicked(data, row, columns[c]->field), l.rowHeight * 0.55);
                continue;
            }
            p.setPen(ink);
            text(r, horizontal(*columns[c], numbers[c]), grid_->displayText(row, *columns[c]));
        }
        y += l.rowHeight;
    }

    if (l.footerHeight > 0 && page == l.pageCount - 1) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const QRectF r = cellRect(c, y, l.footerHeight);
            p.fillRect(r, toQColor(style.footer));
            p.setPen(gridPen);
            p.drawRect(r);
            QStringList parts;
            for (const auto& s : def.summaries())
                if (s.field.compare(columns[c]->field, Qt::CaseInsensitive) == 0) parts << grid_->summaryText(s);
            p.setPen(Qt::black);
            text(r, horizontal(*columns[c], numbers[c]), parts.join(u' '));
        }
    }
    p.restore();
}

void GridPrinter::print(QPrinter* printer) const {
    QPainter p;
    if (!p.begin(printer)) return;
    const QRectF area(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    const Layout l = layout(*printer, area);
    for (int page = 0; page < l.pageCount; ++page) {
        if (page > 0) printer->newPage();
        paintPage(p, l, page);
    }
    p.end();
}

QPrintPreviewDialog* GridPrinter::openPreview(const grid::Grid& grid, QWidget* parent) {
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    preparePrinter(*dialog->printer(), grid.definition().print());
    const grid::Grid* g = &grid;
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [g](QPrinter* printer) { GridPrinter(*g).print(printer); });
    if (grid.definition().print().previewMaximized) dialog->showMaximized();
    else dialog->show();
    return dialog;
}

} // namespace zepra::views
