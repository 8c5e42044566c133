#pragma once
// The demo data in this program's database (loaded once); each test runs in a transaction that
// is rolled back, so every test starts from the demo as it is.
#include "routing/views/demo_teste.h"
#include "support/test_database.h"

#include "romaneios/operacao.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdlib>
#include <optional>
#include <string>

namespace zepra::test {

class RomaneiosTeste : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CarregaDemo(); }
    void SetUp() override { conn.execute("BEGIN"); }
    void TearDown() override {
        if (conn.inTransaction()) conn.execute("ROLLBACK");
    }

    romaneios::Contexto Ctx(int empresa) { return {conn, empresa, &ui, nullptr}; }

    db::Connection conn = connect();
    ScriptedInteraction ui;
};

/// ZEPRA_INI pointing at a file with the given text while it lives.
class IniTemporario {
public:
    explicit IniTemporario(const QByteArray& conteudo) {
        arquivo_.open();
        arquivo_.write(conteudo);
        arquivo_.flush();
        if (const char* v = std::getenv("ZEPRA_INI")) anterior_ = v;
        ::setenv("ZEPRA_INI", arquivo_.fileName().toLocal8Bit().constData(), 1);
    }
    ~IniTemporario() {
        if (anterior_)
            ::setenv("ZEPRA_INI", anterior_->c_str(), 1);
        else
            ::unsetenv("ZEPRA_INI");
    }
    QString Caminho() const { return arquivo_.fileName(); }

private:
    QTemporaryFile arquivo_;
    std::optional<std::string> anterior_;
};

} // namespace zepra::test
