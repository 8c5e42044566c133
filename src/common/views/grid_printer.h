#pragma once
// Paper output of a grid: the visible columns of the rows the grid shows, under a header row
// repeated on every page, with the footer summaries after the last row. Columns are fitted to
// the printable width (A4 landscape, 12.7 mm margins unless the grid's print settings say
// otherwise); the preview is QtPrintSupport's, not modal.
#include "common/grid/grid.h"

#include <QFont>
#include <QRectF>

#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace zepra::views {

class GridPrinter {
public:
    /// Where everything goes on a page, in the device's units.
    struct Layout {
        QRectF area;                 ///< printable rectangle
        std::vector<double> widths;  ///< per visible column
        double titleHeight = 0;
        double headerHeight = 0;
        double rowHeight = 0;
        double footerHeight = 0;     ///< 0 when the grid has no summaries
        int rowsPerPage = 1;
        int pageCount = 1;
    };

    explicit GridPrinter(const grid::Grid& grid, QFont font = defaultFont());

    /// The font of the printed cells (8 points).
    static QFont defaultFont();
    /// A4, the settings' orientation and margins, on the printer.
    static void preparePrinter(QPrinter& printer, const grid::PrintSettings& settings);

    /// Layout of the grid's rows on pages of `area` of the device.
    Layout layout(const QPaintDevice& device, const QRectF& area) const;
    /// Paints one page (0-based) of the layout.
    void paintPage(QPainter& painter, const Layout& layout, int page) const;
    /// Prints every page (what the preview asks for).
    void print(QPrinter* printer) const;

    /// Opens the grid's print preview, not modal (maximised when the settings say so); the
    /// dialog deletes itself when closed. The grid must outlive it.
    static QPrintPreviewDialog* openPreview(const grid::Grid& grid, QWidget* parent);

private:
    const grid::Grid* grid_;
    QFont font_;

    std::vector<double> naturalWidths(const QPaintDevice& device) const;
};

} // namespace zepra::views
