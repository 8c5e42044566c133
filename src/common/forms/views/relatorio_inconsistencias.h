#pragma once
// The printed list of accounting inconsistencies (A4 portrait): title, company and period,
// one line per inconsistency with its full description wrapped, and a footer with the print
// date and the page number on every page.
#include "common/db/dataset.h"

#include <QDate>
#include <QString>

#include <functional>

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

private:
    const db::Dataset& dados_;
};

} // namespace zepra::forms
