#pragma once
// The demo data set in this program's database (loaded once, the way the demo command loads
// it: every db/demo file in name order, each in one transaction), and the small helpers the
// window tests share.
#include "common/db/connection.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTableView>

#include <vector>

namespace zepra::test {

inline void CarregaDemo() {
    static bool carregada = false;
    if (carregada) return;
    db::Connection c = connect();
    const QDir pasta(QStringLiteral(ZEPRA_PASTA_DEMO));
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty()) << ZEPRA_PASTA_DEMO;
    for (const QString& nome : arquivos) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        const std::string sql = f.readAll().toStdString();
        try {
            c.executeScript("BEGIN;\n" + sql + "\nCOMMIT;");
        } catch (const std::exception& e) {
            FAIL() << nome.toStdString() << ": " << e.what();
        }
    }
    carregada = true;
}

/// Lets the offscreen windows lay out and paint.
inline void Processa() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// A field of every row a grid widget shows, in the order shown.
inline std::vector<QVariant> ValoresMostrados(views::GridWidget& grade, const QString& campo) {
    std::vector<QVariant> out;
    views::GridTableModel* m = grade.model();
    if (!m) return out;
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(grade.grid()->dataset().value(m->datasetRow(r), campo));
    return out;
}

inline std::vector<long long> Inteiros(const std::vector<QVariant>& v) {
    std::vector<long long> out;
    for (const auto& x : v) out.push_back(x.toLongLong());
    return out;
}

} // namespace zepra::test
