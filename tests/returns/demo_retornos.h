#pragma once
// The demo data set in this program's database (loaded once and committed, every db/demo
// file in name order, each in one transaction, as the demo command does), the demo's return
// files, and what the import tests share: a connection inside a transaction that each test
// rolls back, temporary files and a few lookups.
#include "common/db/connection.h"
#include "common/interaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

/// Readable QString values in the assertions' messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zepra::test {

inline void CarregaDemoRetornos(db::Connection& c) {
    static bool carregada = false;
    if (carregada) return;
    const QDir pasta(QStringLiteral(ZEPRA_PASTA_DEMO));
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty()) << ZEPRA_PASTA_DEMO;
    for (const QString& nome : arquivos) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        c.executeScript("BEGIN;\n" + f.readAll().toStdString() + "\nCOMMIT;");
    }
    carregada = true;
}

/// Path of a file of db/demo/retornos.
inline QString RetornoDemo(const char* nome) {
    return QStringLiteral(ZEPRA_PASTA_DEMO "/retornos/") + QString::fromLatin1(nome);
}

inline QByteArray Bytes(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << caminho.toStdString();
    return f.readAll();
}

/// Base of the import tests: the demo loaded, a transaction of the test's own.
class RetornoTest : public ::testing::Test {
protected:
    db::Connection conn = connect();
    ScriptedInteraction ui;
    QTemporaryDir pasta;

    void SetUp() override {
        CarregaDemoRetornos(conn);
        conn.executeScript("BEGIN");
    }
    void TearDown() override {
        if (conn.inTransaction()) conn.executeScript("ROLLBACK");
    }

    /// Writes bytes to a file of the test's folder and gives its path.
    QString Arquivo(const QString& nome, const QByteArray& bytes) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return caminho;
    }

    long long Conta(const std::string& sql, const db::Params& p = {}) {
        return conn.queryValue(sql, p).toLongLong();
    }
    QVariant Valor(const std::string& sql, const db::Params& p = {}) { return conn.queryValue(sql, p); }

    /// What changes when an import writes something: returns, manifests, linked orders,
    /// expense launches and items, stored inconsistencies, coordinates.
    std::string Estado() {
        return conn.queryValue(R"SQL(
SELECT concat_ws('|',
  (SELECT count(*) FROM zepra_ven.retorno_roteirizador),
  (SELECT count(*) FROM zepra_ven.retorno_roteirizador_pedido),
  (SELECT count(*) FROM zepra_ven.romaneio),
  (SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_romaneio IS NOT NULL),
  (SELECT string_agg(sequencial_pedido || ':' || coalesce(ordem_carregamento::text, '-') || ':'
                     || coalesce(sequencia_entrega::text, '-'), ',' ORDER BY sequencial_pedido)
     FROM zepra_ven.pedido WHERE sequencial_romaneio IS NOT NULL),
  (SELECT count(*) FROM zepra_fro.lancamento_despesa),
  (SELECT count(*) FROM zepra_fro.item_lancamento_despesa),
  (SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis),
  (SELECT md5(string_agg(codigo_cliente || latitude || longitude, ',' ORDER BY codigo_cliente))
     FROM zepra_fin.cliente WHERE latitude IS NOT NULL),
  (SELECT md5(string_agg(sequencial_local_entrega || coalesce(latitude, '') || coalesce(longitude, ''), ','
                         ORDER BY sequencial_local_entrega)) FROM zepra_fin.local_entrega))
)SQL").toString().toStdString();
    }
};

} // namespace zepra::test
