/*
 * Prints a grid's visible columns and the rows of its view on A4 pages, and opens the preview
 * window for them. print() has layout() measure the grid for the actual printer, which yields the
 * font, column widths, bands of columns and page count; paintPage() then draws single pages from
 * that plan. The plan holds only for the device and grid contents it was measured on. Columns too
 * wide for the page even in the smallest font are split into bands, and each slice of rows takes
 * one page per band.
 */
#include "grid_printer.h"

#include "grid_table_model.h"

#include "common/forms/localizador_grade.h"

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
#include <optional>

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

// The tick is a path in fractions of the box size, so it needs no symbol font. The painter state
// is restored because a white brush left behind would make the next cell's drawRect cover its
// background.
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

// Keeps a pointer to the grid, not a copy, so the grid must outlive this object. The font needs a
// point size: layout() shrinks it in points, and pointSizeF() is -1 for a font sized in pixels.
GridPrinter::GridPrinter(const grid::Grid& grid, QFont font, Heading heading)
    : grid_(&grid), font_(std::move(font)), heading_(std::move(heading)) {}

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
    // Without full-page mode the painter's origin lies inside the margins, which is why print()
    // starts its area at (0, 0).
    printer.setFullPage(false);
}

QString GridPrinter::pageText(int page, int pageCount) {
    return forms::TextoGrade(QStringLiteral("PrintPageNofM"), QStringLiteral("Página %1 de %2"))
        .arg(page + 1)
        .arg(pageCount);
}

QString GridPrinter::printedText(const QDateTime& when) {
    return forms::TextoGrade(QStringLiteral("PrintDate"), QStringLiteral("Impresso em %1"))
        .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

// Without any title the first non-empty line takes its place and gets paintPage()'s large bold
// style. layout() and paintPage() both call this, so the height reserved matches what is drawn.
QStringList GridPrinter::headingTexts() const {
    QStringList out;
    const QString title = heading_.title.isEmpty() ? grid_->definition().print().title : heading_.title;
    if (!title.isEmpty()) out << title;
    for (const QString& l : heading_.lines)
        if (!l.isEmpty()) out << l;
    return out;
}

double GridPrinter::padding(const QPaintDevice& device, const QFont& font) const {
    return QFontMetricsF(font, &device).averageCharWidth() * 0.6;
}

// Width each visible column needs for its caption and longest text, in device units. Every row of
// the view is measured, and layout() repeats that for each font size it tries, so long lists make
// this the costly step.
std::vector<double> GridPrinter::naturalWidths(const QPaintDevice& device, const QFont& font) const {
    const QFontMetricsF fm(font, &device);
    const double toDevice = device.logicalDpiX() / kScreenDpi;
    // both sides' padding and a little air, so that no text touches the grid lines
    const double pad = padding(device, font) * 2.5;
    const auto columns = grid_->definition().visibleColumns();
    const auto& rows = grid_->view().rows();
    std::vector<double> out;
    for (const grid::ColumnSpec* c : columns) {
        double w = fm.horizontalAdvance(c->caption);
        if (c->kind != grid::ColumnKind::CheckBox)
            for (size_t r : rows) w = std::max(w, fm.horizontalAdvance(grid_->displayText(r, *c)));
        else
            w = std::max(w, fm.height());
        // Only checkbox columns use the defined width, and as a minimum: 30 pixels on a 1200 dpi
        // printer become 375 device units.
        out.push_back(std::max(w + pad, c->width > 0 && c->kind == grid::ColumnKind::CheckBox
                                            ? c->width * toDevice
                                            : 0.0));
    }
    return out;
}

GridPrinter::Layout GridPrinter::layout(const QPaintDevice& device, const QRectF& area) const {
    Layout l;
    l.area = area;
    l.printedAt = heading_.printedAt.isValid() ? heading_.printedAt : QDateTime::currentDateTime();
    const double width = area.width();

    // whole texts: a smaller font first, then further pages
    l.font = font_;
    l.widths = naturalWidths(device, l.font);
    double total = std::accumulate(l.widths.begin(), l.widths.end(), 0.0);
    // Cuts the size in proportion to the overflow, by at least 0.25 pt a round unless the minimum
    // stops it: 8 pt with a total of 1200 on a width of 1000 gives 6.67 pt. Texts do not shrink
    // exactly in proportion and checkbox columns may keep their minimum width, so the widths are
    // measured again.
    for (int i = 0; i < 40 && total > width && l.font.pointSizeF() > kMinimumPointSize; ++i) {
        const double size = l.font.pointSizeF();
        l.font.setPointSizeF(std::max(kMinimumPointSize, std::min(size - 0.25, size * width / total)));
        l.widths = naturalWidths(device, l.font);
        total = std::accumulate(l.widths.begin(), l.widths.end(), 0.0);
    }
    const size_t n = l.widths.size();
    // One band holds everything. Stretching uses one factor for all columns, so a total of 800 on
    // a width of 1000 widens each by a quarter; without columns the total is 0 and must not be a
    // divisor.
    if (total <= width) {
        std::vector<size_t> all(n);
        std::iota(all.begin(), all.end(), size_t{0});
        l.bands.push_back(std::move(all));
        // a narrow list spreads over the page width
        if (grid_->definition().print().fitToPageWidth && total > 0)
            for (double& w : l.widths) w *= width / total;
    } else {
        // the first data column (the order number) starts every further band
        const auto columns = grid_->definition().visibleColumns();
        std::optional<size_t> key;
        for (size_t c = 0; c < n && !key; ++c)
            if (columns[c]->kind != grid::ColumnKind::CheckBox) key = c;
        for (double& w : l.widths) w = std::min(w, width);  // one column beyond the page is cut
        std::vector<size_t> band;
        double used = 0;
        // Fills bands from left to right. On a width of 1000, columns of 300 (the key), 400, 500
        // and 200 give a first band of columns 0 and 1; column 2 would reach 1200, so a second
        // band takes 0, 2 and 3, exactly 1000.
        for (size_t c = 0; c < n; ++c) {
            if (!band.empty() && used + l.widths[c] > width) {
                l.bands.push_back(std::move(band));
                band.clear();
                used = 0;
                // The key is repeated only where it leaves room for the column that opens the
                // band; a wider column goes without it.
                if (key && c != *key && l.widths[*key] + l.widths[c] <= width) {
                    band.push_back(*key);
                    used = l.widths[*key];
                }
            }
            band.push_back(c);
            used += l.widths[c];
        }
        if (!band.empty()) l.bands.push_back(std::move(band));
    }
    // paintPage() divides by the number of bands, so there must be one, even if empty.
    if (l.bands.empty()) l.bands.push_back({});

    const QFontMetricsF fm(l.font, &device);
    // The heading and page foot keep the original font, as paintPage() draws them; only the table
    // uses the reduced one.
    const QFontMetricsF base(font_, &device);
    l.rowHeight = std::ceil(fm.height() * 1.5);
    l.headerHeight = l.rowHeight;
    const QStringList heading = headingTexts();
    // In line heights: 2.2 for the first line, 1.4 for each further one and 0.6 free below, so
    // three lines take 5.6. paintPage() steps through the same factors, so change both together.
    if (!heading.isEmpty())
        l.titleHeight = std::ceil(base.height() * 2.2 + (heading.size() - 1) * base.height() * 1.4 +
                                  base.height() * 0.6);
    l.pageFooterHeight = std::ceil(base.height() * 1.8);
    if (!grid_->definition().summaries().empty()) l.footerHeight = l.rowHeight;

    const double body = area.height() - l.titleHeight - l.headerHeight - l.pageFooterHeight;
    l.rowsPerPage = std::max(1, static_cast<int>(std::floor(body / l.rowHeight)));
    const int rows = static_cast<int>(grid_->view().size());
    // Rounds up: 45 rows at 20 per page give 3 pages with 5 rows on the last. An empty view still
    // gets one page.
    l.rowPages = std::max(1, (rows + l.rowsPerPage - 1) / l.rowsPerPage);
    const int onLast = rows - (l.rowPages - 1) * l.rowsPerPage;
    // A summary row that does not fit under the last rows gets a page of its own: 40 rows at 20
    // per page fill two pages, and the summary makes a third.
    if (l.footerHeight > 0 && onLast * l.rowHeight + l.footerHeight > body) ++l.rowPages;
    l.pageCount = l.rowPages * static_cast<int>(l.bands.size());
    return l;
}

// Counts the captions and cell texts that paintPage() would shorten with an ellipsis, using the
// same room: the column width less the padding on both sides. naturalWidths() allows 2.5 paddings,
// so cuts are to be expected where layout() capped a column at the page width.
int GridPrinter::cutTexts(const QPaintDevice& device, const Layout& l) const {
    const QFontMetricsF fm(l.font, &device);
    const double pad = padding(device, l.font);
    const auto columns = grid_->definition().visibleColumns();
    const auto& rows = grid_->view().rows();
    int cut = 0;
    for (size_t c = 0; c < columns.size() && c < l.widths.size(); ++c) {
        if (columns[c]->kind == grid::ColumnKind::CheckBox) continue;
        const double room = l.widths[c] - 2 * pad;
        if (fm.horizontalAdvance(columns[c]->caption) > room) ++cut;
        for (size_t r : rows)
            if (fm.horizontalAdvance(grid_->displayText(r, *columns[c])) > room) ++cut;
    }
    return cut;
}

void GridPrinter::paintPage(QPainter& p, const Layout& l, int page) const {
    const grid::GridDefinition& def = grid_->definition();
    const grid::GridStyle& style = def.style();
    const auto columns = def.visibleColumns();
    const db::Dataset& data = grid_->dataset();
    const auto& rows = grid_->view().rows();
    const double pad = padding(*p.device(), l.font);
    const QPen gridPen(QColor(160, 160, 160), 0);
    const int bandCount = static_cast<int>(l.bands.size());
    // Pages run through the bands before moving on to further rows: with 2 bands, page 3 (counted
    // from 0) shows the second band of the second slice.
    const int rowPage = page / bandCount;
    const std::vector<size_t>& band = l.bands[static_cast<size_t>(page % bandCount)];

    p.save();
    double y = l.area.top();
    const QStringList heading = headingTexts();
    if (l.titleHeight > 0) {
        const double lineHeight = QFontMetricsF(font_, p.device()).height();
        QFont bold = font_;
        bold.setBold(true);
        bold.setPointSizeF(font_.pointSizeF() * 1.4);
        p.setPen(Qt::black);
        double ty = y;
        for (qsizetype i = 0; i < heading.size(); ++i) {
            const double h = i == 0 ? lineHeight * 2.2 : lineHeight * 1.4;
            p.setFont(i == 0 ? bold : font_);
            p.drawText(QRectF(l.area.left(), ty, l.area.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                       heading[i]);
            ty += h;
        }
        y += l.titleHeight;
    }
    p.setFont(l.font);

    // Indexed by column number like the widths, not by place in the band.
    std::vector<double> left(columns.size(), l.area.left());
    {
        double x = l.area.left();
        for (size_t c : band) {
            left[c] = x;
            x += l.widths[c];
        }
    }
    auto cellRect = [&](size_t col, double top, double height) {
        return QRectF(left[col], top, l.widths[col], height);
    };
    auto text = [&](const QRectF& r, Qt::Alignment a, const QString& s) {
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        const QString shown = QFontMetricsF(p.font(), p.device()).elidedText(s, Qt::ElideRight, inner.width());
        p.drawText(inner, a | Qt::AlignVCenter, shown);
    };

    // header, on every page
    for (size_t c : band) {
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
    const size_t first = static_cast<size_t>(rowPage) * static_cast<size_t>(l.rowsPerPage);
    // On a page made only for the summary row, `first` is not below `last`, so no row is drawn.
    const size_t last = std::min(rows.size(), first + static_cast<size_t>(l.rowsPerPage));
    for (size_t i = first; i < last; ++i) {
        const size_t row = rows[i];
        const QColor ink = [&] {
            if (auto c = grid_->rowTextColor(row)) return toQColor(*c);
            return toQColor(style.contentText);
        }();
        for (size_t c : band) {
            const QRectF r = cellRect(c, y, l.rowHeight);
            // Shading follows the row's place in the view, not on the page, so the stripes run on
            // across page breaks.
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

    // The summary row follows the last slice of rows, once per band. Several summaries of one
    // column share a cell, and a repeated key column shows its own again in each band.
    if (l.footerHeight > 0 && rowPage == l.rowPages - 1) {
        for (size_t c : band) {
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

    // print date and page number at the foot of every page
    p.setFont(font_);
    p.setPen(Qt::black);
    // Anchored to the bottom of the area rather than to `y`, so it stays in place on a half-filled
    // page.
    const QRectF foot(l.area.left(), l.area.bottom() - l.pageFooterHeight, l.area.width(), l.pageFooterHeight);
    p.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, printedText(l.printedAt));
    p.drawText(foot, Qt::AlignRight | Qt::AlignBottom, pageText(page, l.pageCount));
    p.restore();
}

void GridPrinter::print(QPrinter* printer) const {
    QPainter p;
    if (!p.begin(printer)) return;
    const QRectF area(QPointF(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    // Measured anew on every run, so a change of paper or orientation in the preview gives a new
    // page plan.
    const Layout l = layout(*printer, area);
    for (int page = 0; page < l.pageCount; ++page) {
        if (page > 0) printer->newPage();
        paintPage(p, l, page);
    }
    p.end();
}

// Returns at once while the window stays open. The window holds only a pointer to the grid and
// reads it again at each repaint, so the grid must outlive it. It deletes itself on closing, which
// ends the life of the returned pointer.
QPrintPreviewDialog* GridPrinter::openPreview(const grid::Grid& grid, QWidget* parent, Heading heading) {
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    dialog->setWindowTitle(
        forms::TextoGrade(QStringLiteral("PrintPreviewCaption"), QStringLiteral("Visualizar Impressão")));
    preparePrinter(*dialog->printer(), grid.definition().print());
    const grid::Grid* g = &grid;
    // one moment of printing for every page the preview draws
    if (!heading.printedAt.isValid()) heading.printedAt = QDateTime::currentDateTime();
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [g, heading](QPrinter* printer) { GridPrinter(*g, defaultFont(), heading).print(printer); });
    if (grid.definition().print().previewMaximized) dialog->showMaximized();
    else dialog->show();
    return dialog;
}

} // namespace zepra::views
