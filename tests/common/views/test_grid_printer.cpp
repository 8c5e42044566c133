/*
 * Checks how a grid is laid out, painted, sent to PDF and previewed. Orders go into a dataset, a
 * grid is built over it, and GridPrinter first turns the grid and a paint device into a layout,
 * which paintPage() then needs for each page it draws. The layout tests measure against a blank A4
 * image from a4Page(), so they need no real printer, while the PDF test counts the pages in the
 * written file. Some tests also save pictures under ZEPRA_ARTIFACT_DIR for a person to look at.
 */
#include "common/views/grid_printer.h"
#include "grid/sample_orders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <numeric>

using namespace zepra;
using views::GridPrinter;

namespace {

// An A4 landscape page at screen resolution, margins of 12.7 mm taken off.
QImage a4Page() {
    // A4 landscape is 297 x 210 mm; less 12.7 mm on each side that leaves 271.6 x 184.6 mm,
    // roughly 1026 x 698 pixels at 96 dpi.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                             QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    QImage img(layout.paintRectPixels(96).size(), QImage::Format_RGB32);
    // Font sizes in points become pixels through the image's own resolution, so it is fixed at 96
    // dpi to make the layout independent of the screen the tests run on.
    img.setDotsPerMeterX(static_cast<int>(96 / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(96 / 0.0254));
    // A new QImage has undefined pixels, and the footer test expects white where nothing was
    // painted.
    img.fill(Qt::white);
    return img;
}

// fillOrders() is called for its columns; its rows are then dropped. Values go in by position, so
// the nine entries must stay in the order of those columns. Every seventh row, from the first,
// gets "C" and the others "A".
void manyOrders(db::Dataset& d, int count) {
    testdata::fillOrders(d);
    d.clearRows();
    for (int i = 0; i < count; ++i)
        d.appendRow({qlonglong(0), qlonglong(1000 + i), QString("Cliente %1").arg(i), QString(i % 7 ? "A" : "C"),
                     QDate(2024, 1, 1).addDays(i), 10.5 * i, double(i % 9), QString(), QDateTime()});
}

TEST(GridPrinter, PreparesA4LandscapeWithMargins) {
    QPrinter printer;
    grid::PrintSettings s;
    GridPrinter::preparePrinter(printer, s);
    const QPageLayout l = printer.pageLayout();
    EXPECT_EQ(l.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(l.orientation(), QPageLayout::Landscape);
    const QMarginsF m = l.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 12.7, 0.01);
    EXPECT_NEAR(m.top(), 12.7, 0.01);
    EXPECT_NEAR(m.right(), 12.7, 0.01);
    EXPECT_NEAR(m.bottom(), 12.7, 0.01);
}

TEST(GridPrinter, ColumnsFitThePageWidthAndRowsFillPages) {
    // The counts run from a list shorter than a page to one that needs several.
    for (int count : {5, 40, 300}) {
        db::Dataset data;
        manyOrders(data, count);
        grid::Grid g(data, testdata::ordersGrid());
        const QImage page = a4Page();
        const auto l = GridPrinter(g).layout(page, QRectF(QPointF(0, 0), page.size()));
        EXPECT_EQ(l.widths.size(), 7u);
        EXPECT_NEAR(std::accumulate(l.widths.begin(), l.widths.end(), 0.0), page.width(), 0.5);
        // The pages before the last may hold at most all the rows, so one extra page is tolerated
        // when the rows end exactly at a page end. With 40 rows at 20 a page, 3 pages pass (40 <
        // 41) and 4 fail (60).
        EXPECT_LT((l.pageCount - 1) * l.rowsPerPage, count + 1) << count << " rows";
        EXPECT_GE(l.pageCount * l.rowsPerPage, count) << count << " rows";
        // header and rows of a full page stay inside the printable height
        EXPECT_LE(l.headerHeight + l.rowsPerPage * l.rowHeight, page.height());
    }
}

TEST(GridPrinter, RendersHeaderRowsAndFooter) {
    db::Dataset data;
    testdata::fillOrders(data);
    grid::Grid g(data, testdata::ordersGrid());
    // The tick is there for the saved picture; the pixel checks below all sample the second
    // column.
    g.setTicked(1, true);
    QImage page = a4Page();
    const GridPrinter printer(g);
    const auto l = printer.layout(page, QRectF(QPointF(0, 0), page.size()));
    // The checks below look for all five rows and the footer on page 0, so going on with more
    // pages would make no sense.
    ASSERT_EQ(l.pageCount, 1);
    {
        // The inner block ends the painter before the image is saved and its pixels are read.
        QPainter p(&page);
        printer.paintPage(p, l, 0);
    }
    ASSERT_TRUE(page.save(QStringLiteral(ZEPRA_ARTIFACT_DIR "/grid_print_page1.png")));
    auto at = [&](double x, double y) { return page.pixelColor(static_cast<int>(x), static_cast<int>(y)); };
    // Three pixels into the second column keeps the sample off the cell's edge. No heading was
    // given to this printer, so the header starts at y = 0 and the sums leave titleHeight out.
    EXPECT_EQ(at(l.widths[0] + 3, l.headerHeight / 2), QColor(222, 222, 188));           // header
    EXPECT_EQ(at(l.widths[0] + 3, l.headerHeight + 3), QColor(241, 240, 237));         // first row
    EXPECT_EQ(at(l.widths[0] + 3, l.headerHeight + l.rowHeight + 3), QColor(255, 255, 255));
    // The footer follows the last of the five sample rows directly instead of sitting at the
    // bottom of the page.
    const double footerTop = l.headerHeight + 5 * l.rowHeight;
    EXPECT_EQ(at(l.widths[0] + 3, footerTop + 3), QColor(212, 208, 200));               // footer
    EXPECT_EQ(at(l.widths[0] + 3, footerTop + l.footerHeight + 3), QColor(255, 255, 255)); // nothing below
}

TEST(GridPrinter, PrintsEveryPageToPdf) {
    db::Dataset data;
    manyOrders(data, 120);
    grid::Grid g(data, testdata::ordersGrid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = QStringLiteral(ZEPRA_ARTIFACT_DIR "/grid_print.pdf");
    printer.setOutputFileName(file);
    // The page layout must be set before the printable area is read from it, or the expected page
    // count would be worked out for another paper.
    GridPrinter::preparePrinter(printer, g.definition().print());
    const GridPrinter gp(g);
    // The area starts at the origin because the margins are already taken off its size; it is in
    // the printer's own pixels, the unit layout() measures in for this device.
    const QRectF area(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const int expectedPages = gp.layout(printer, area).pageCount;
    // The file is read while the printer object still exists, so print() has to finish the
    // document itself.
    gp.print(&printer);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // Each page has a "/Type /Page" entry, while the page tree has "/Type /Pages"; the [^s] leaves
    // the latter out. Latin-1 maps every byte to one character, so binary parts of the file do no
    // harm.
    const auto pages = QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]"));
    // Without this, a list that fitted on one page would pass without testing any page break.
    EXPECT_GT(expectedPages, 1);
    EXPECT_EQ(pages, expectedPages);
}

TEST(GridPrinter, PreviewIsNotModalAndUsesThePrintSettings) {
    db::Dataset data;
    testdata::fillOrders(data);
    grid::Grid g(data, testdata::ordersGrid());
    QPrintPreviewDialog* dialog = GridPrinter::openPreview(g, nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(dialog->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), QPageSize::A4);
    dialog->close();  // deletes itself
}


// A list as wide as the routing window's pending list, with the long texts real clients have.
struct CasoLargo {
    // Used as the test's name suffix and in the picture's file name, so it must be unique and hold
    // only letters, digits and underscores.
    const char* nome;
    // Includes the order number, which is column 0.
    int colunas;
    int linhas;
    bool fonteMenor;      ///< the page is too narrow for the printer's 8 points
    bool maisDeUmaFaixa;  ///< the columns need further pages even at the smallest font
};

class ImpressaoLarga : public ::testing::TestWithParam<CasoLargo> {};

// The layout has two ways to avoid cutting text: a smaller font, and splitting the columns into
// bands printed on further pages. Each case states which of them it must use, and the test checks
// both that they are used when needed and that they are not used otherwise.
TEST_P(ImpressaoLarga, TodoTextoInteiroComPaginasNumeradas) {
    const CasoLargo& c = GetParam();
    db::Dataset data;
    std::vector<db::Column> cols;
    cols.push_back({"SEQUENCIAL_PEDIDO", 0, db::ValueKind::Integer});
    for (int k = 1; k < c.colunas; ++k) cols.push_back({QString("C%1").arg(k), 0, db::ValueKind::Text});
    data.defineColumns(cols);
    for (int i = 0; i < c.linhas; ++i) {
        // The tail of x's has 6, 12 or 0 letters for k % 3 of 1, 2 or 0, so neighbouring columns
        // need different widths.
        std::vector<QVariant> row{qlonglong(1000000 + i)};
        for (int k = 1; k < c.colunas; ++k)
            row.push_back(QString("Texto longo da coluna %1 linha %2 %3").arg(k).arg(i).arg(QString(k % 3 * 6, u'x')));
        data.appendRow(row);
    }
    grid::GridDefinition def;
    def.addColumn("SEQUENCIAL_PEDIDO", "Pedido", 40);  // a screen width that would cut the number
    for (int k = 1; k < c.colunas; ++k) def.addColumn(QString("C%1").arg(k), QString("Coluna %1").arg(k), 60);
    grid::Grid g(data, def);

    const QImage page = a4Page();
    // A fixed print time makes the "Impresso em" text predictable.
    GridPrinter::Heading h{QStringLiteral("Pedidos Inconsistentes"),
                           {QStringLiteral("Empresa: 1 - ZEPRA"), QStringLiteral("Período: 01/12/2026 a 31/12/2026")},
                           QDateTime(QDate(2026, 12, 15), QTime(9, 30))};
    const GridPrinter printer(g, GridPrinter::defaultFont(), h);
    const auto l = printer.layout(page, QRectF(QPointF(0, 0), page.size()));
    EXPECT_EQ(printer.cutTexts(page, l), 0) << "font " << l.font.pointSizeF();
    EXPECT_GE(l.font.pointSizeF(), GridPrinter::kMinimumPointSize);
    EXPECT_EQ(l.font.pointSizeF() < 8, c.fonteMenor) << l.font.pointSizeF();
    EXPECT_EQ(l.bands.size() > 1, c.maisDeUmaFaixa) << l.bands.size();
    // every column once; further bands open with the order number
    std::vector<int> vezes(static_cast<size_t>(c.colunas), 0);
    // A band is the list of columns printed side by side on one page. Later bands repeat column 0,
    // and that repeat is not counted: bands {0,1,2} and {0,3,4} give a count of 1 for each of the
    // five columns.
    for (size_t b = 0; b < l.bands.size(); ++b) {
        double largura = 0;
        for (size_t col : l.bands[b]) largura += l.widths[col];
        EXPECT_LE(largura, page.width() + 0.5) << "band " << b;
        if (b > 0) {
            EXPECT_EQ(l.bands[b].front(), 0u) << "band " << b;
        }
        for (size_t col : l.bands[b]) vezes[col] += (b > 0 && col == 0) ? 0 : 1;
    }
    for (int k = 0; k < c.colunas; ++k) EXPECT_EQ(vezes[static_cast<size_t>(k)], 1) << "column " << k;
    // Every band prints all the rows, so 4 pages of rows in 2 bands make 8 pages.
    EXPECT_EQ(l.pageCount, l.rowPages * static_cast<int>(l.bands.size()));
    EXPECT_GE(l.rowPages * l.rowsPerPage, c.linhas);
    // heading, date and page number fit above and below the rows
    EXPECT_LE(l.titleHeight + l.headerHeight + l.rowsPerPage * l.rowHeight + l.pageFooterHeight, page.height());
    EXPECT_EQ(printer.headingTexts(), (QStringList{h.title, h.lines[0], h.lines[1]}));
    EXPECT_EQ(GridPrinter::printedText(h.printedAt), QStringLiteral("Impresso em 15/12/2026 09:30"));
    // pageText() takes a page index from zero: index 7 of 8 reads "Página 8 de 8".
    EXPECT_EQ(GridPrinter::pageText(l.pageCount - 1, l.pageCount),
              QStringLiteral("Página %1 de %1").arg(l.pageCount));

    QImage first = page;
    {
        QPainter p(&first);
        printer.paintPage(p, l, 0);
    }
    ASSERT_TRUE(first.save(QStringLiteral(ZEPRA_ARTIFACT_DIR "/impressao_larga_%1.png").arg(c.nome)));
}

// One case for each outcome: shrinking is enough, shrinking still needs bands, and nothing has to
// change.
INSTANTIATE_TEST_SUITE_P(Casos, ImpressaoLarga,
                         ::testing::Values(CasoLargo{"cabe_com_fonte_menor", 6, 80, true, false},
                                           CasoLargo{"treze_colunas_em_faixas", 13, 120, true, true},
                                           CasoLargo{"cabe_inteira", 3, 10, false, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST(GridPrinter, PreviewOfALongListForAPerson) {
    db::Dataset data;
    manyOrders(data, 200);
    const char* clientes[] = {"SUPERMERCADO SÃO JOÃO LTDA", "PADARIA PÃO & CIA LTDA", "AÇOUGUE IRMÃOS GONÇALVES LTDA ME",
                              "DISTRIBUIDORA ÑANDÚ IMPORTACIÓN S.A.", "EMPÓRIO ÔMEGA COMÉRCIO DE ALIMENTOS LTDA"};
    // Delivery days wrap after 28, so row 27 gets 28 December and row 28 the 1st again, all inside
    // the period named in the heading.
    for (size_t r = 0; r < data.rowCount(); ++r) {
        data.setValue(r, "RAZAO_SOCIAL", QString::fromUtf8(clientes[r % 5]));
        data.setValue(r, "DATA_ENTREGA", QDateTime(QDate(2026, 12, 1).addDays(int(r % 28)), QTime(0, 0)));
    }
    grid::Grid g(data, testdata::ordersGrid());
    QPrintPreviewDialog* dialog = GridPrinter::openPreview(
        g, nullptr, {QStringLiteral("Pedidos Inconsistentes"),
                   {QStringLiteral("Empresa: 03 - ZEPRA ALIMENTOS S.A. - FILIAL CAMPINAS"),
                    QStringLiteral("Período: 01/12/2026 a 31/12/2026")},
                   {}});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Visualizar Impressão"));
    // The preview opens maximized; a set size keeps the picture the same on any screen.
    dialog->resize(1200, 800);
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    ASSERT_TRUE(dialog->grab().save(QStringLiteral(ZEPRA_ARTIFACT_DIR "/impressao_previa.png")));
    dialog->close();
}

} // namespace
