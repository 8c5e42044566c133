#pragma once
// The load sheet of a manifest ("Imprimir Romaneio"): a PDF in Portuguese, A4 portrait, made
// with Qt's own PDF writer (text selectable): company, manifest, dates, vehicle and its
// capacity, driver, distance and toll; then the stops in delivery order, each with its
// client, address, orders, invoices, weight, volumes, value and a line for the receiver's
// signature; totals and the use of the capacity at the end; "Página N de M" on every page.
#include "dados_romaneio.h"
#include "operacao.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace zepra::romaneios {

/// Writes the sheet of the manifest into the device; `impressoEm` is printed at the foot of
/// every page. Returns the number of pages, 0 when the writer failed.
int EscreveFolhaCarga(const DadosRomaneio& d, const QDateTime& impressoEm, QIODevice& destino);

struct ResultadoFolhaCarga {
    Desfecho desfecho;
    int paginas = 0;
};

/// The entry: reads the manifest of the context's company and writes its load sheet to
/// `caminho` (see GravaArquivo). Needs a Qt application with fonts (QGuiApplication).
ResultadoFolhaCarga GravaFolhaCarga(const Contexto& ctx, long long romaneio, const QString& caminho);

} // namespace zepra::romaneios
