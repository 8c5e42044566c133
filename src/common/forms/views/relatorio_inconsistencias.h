#pragma once
// The printed list of accounting inconsistencies (A4 portrait): title, company and period,
// one line per inconsistency with its full description wrapped, and a footer with the print
// date and the page number on every page.
#include "common/db/dataset.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace zepra::forms {

class RelatorioInconsistencias {
public:
    explicit RelatorioInconsistencias(const db::Dataset& dados) : dados_(dados) {}

    /// Texts of the header labels after "Empresa:" and "Período:".
    QString pplbEmpresa;
    QString pplbPeriodo;
    /// Date printed after "Emissão:".
    QDate DataEmissao;
    /// Runs right before the pages are painted (fills the labels).
    std::function<void()> BeforePrint;

    /// Paints every page on the printer, set to A4 portrait; returns the number of pages.
    /// Throws std::runtime_error when the printer cannot be opened.
    int Print(QPrinter& impressora);
    /// The same pages as pictures (A4 portrait, same margins) at the given resolution.
    std::vector<QImage> Paginas(double pontosPorPolegada = 96);

private:
    const db::Dataset& dados_;

    // Paints the report on a page of `largura` x `altura` points (the painter already scaled
    // to points); `novaPagina` starts the next page on the painter. Returns the page count.
    int pinta(QPainter& p, double largura, double altura, const std::function<void()>& novaPagina);
};

} // namespace zepra::forms
