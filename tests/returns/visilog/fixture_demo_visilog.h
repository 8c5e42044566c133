#pragma once
// What the Visilog import tests share: this program's database holds the demo data (loaded
// once), and each test runs inside a transaction that is rolled back.
#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <string>

namespace zepra::test {

/// Loads db/demo/*.sql into this program's database once.
inline void CarregaDemo(const db::Connection& conn) {
    if (conn.queryValue("SELECT count(*) FROM zepra_fis.empresa").toLongLong() > 0) return;
    const QDir pasta(QStringLiteral(ZEPRA_DEMO_DIR));
    for (const QString& nome : pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(pasta.filePath(nome));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("demo: " + nome.toStdString());
        conn.executeScript("BEGIN;\n" + QString::fromUtf8(f.readAll()).toStdString() + "\nCOMMIT;");
    }
}

class DemoVisilog : public ::testing::Test {
protected:
    db::Connection conn = connect();
    std::unique_ptr<db::Transaction> transacao;

    static void SetUpTestSuite() { CarregaDemo(connect()); }

    void SetUp() override {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(2)");
        transacao = std::make_unique<db::Transaction>(conn);
    }
    void TearDown() override { transacao.reset(); }

    long long contagem(const std::string& sql, const db::Params& p = {}) {
        return conn.queryValue(sql, p).toLongLong();
    }
    long long proximoRomaneio() {
        return conn.queryValue("SELECT last_value + 1 FROM zepra_ven.sq_romaneio").toLongLong();
    }
};

} // namespace zepra::test
