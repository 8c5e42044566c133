#pragma once
// Paper output of a grid: the visible columns of the rows the grid shows, under a header row
// repeated on every page, with the footer summaries after the last row, a heading (title,
// company, period) and on every page the print date and "Página N de M". Every cell prints
// its whole text: columns wider than the page (A4 landscape, 12.7 mm margins unless the
// grid's print settings say otherwise) first get a smaller font, down to 6 points, then go on
// further pages, each repeating the first column. The preview is QtPrintSupport's, not modal.
#include "common/grid/grid.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace zepra::views {

class GridPrinter {
public:
    /// What is printed above the list: a title (the grid's print title when empty) and
    /// further lines (company, period), and the moment of printing.
    struct Heading {
        QString title;
        QStringList lines;
        QDateTime printedAt;  ///< invalid: the moment the pages are laid out
    };

    /// Where everything goes on a page, in the device's units.
    struct Layout {
        QRectF area;                 ///< printable rectangle
        QFont font;                  ///< of the cells (the printer's font, maybe smaller)
        std::vector<double> widths;  ///< per visible column
        /// The visible columns (indices) of each band printed side by side; more than one band
        /// when the columns do not fit the page width even with the smallest font.
        std::vector<std::vector<size_t>> bands;
        double titleHeight = 0;      ///< the heading's block
        double headerHeight = 0;
        double rowHeight = 0;
        double footerHeight = 0;     ///< 0 when the grid has no summaries
        double pageFooterHeight = 0; ///< print date and page number
        int rowsPerPage = 1;
        int rowPages = 1;            ///< pages down the rows, each printed once per band
        int pageCount = 1;
        QDateTime printedAt;
    };

    explicit GridPrinter(const grid::Grid& grid, QFont font = defaultFont(), Heading heading = {});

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

    /// "Página N de M" of a page (0-based) of the layout.
    static QString pageText(int page, int pageCount);
    /// "Impresso em dd/mm/aaaa hh:mm".
    static QString printedText(const QDateTime& when);
    /// Texts of the heading block of the layout's pages: the title first.
    QStringList headingTexts() const;
    /// How many header and cell texts of the layout would not fit their cells (0: every
    /// text prints whole).
    int cutTexts(const QPaintDevice& device, const Layout& layout) const;

    /// Opens the grid's print preview, not modal (maximised when the settings say so); the
    /// dialog deletes itself when closed. The grid must outlive it.
    static QPrintPreviewDialog* openPreview(const grid::Grid& grid, QWidget* parent,
                                            Heading heading = {});

    /// The smallest font size the cells shrink to before columns go on further pages.
    static constexpr double kMinimumPointSize = 6.0;

private:
    const grid::Grid* grid_;
    QFont font_;
    Heading heading_;

    std::vector<double> naturalWidths(const QPaintDevice& device, const QFont& font) const;
    double padding(const QPaintDevice& device, const QFont& font) const;
};

} // namespace zepra::views
