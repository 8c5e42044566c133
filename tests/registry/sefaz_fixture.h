#pragma once
// What the registry tests share: the fake NF-e manager on an ephemeral port of 127.0.0.1, and
// a company whose NF-e settings point at it. Each test runs inside a transaction that is
// rolled back, so no test sees another's rows.
#include "common/db/connection.h"
#include "common/db/transaction.h"
#include "fakes/fake_nfe_manager.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zepra::test {

inline const char* const CnpjEmpresa = "12.345.678/0001-95";

class RegistroTeste : public ::testing::Test {
protected:
    static inline std::unique_ptr<fakes::FakeNfeManager> servico;

    static void SetUpTestSuite() {
        servico = std::make_unique<fakes::FakeNfeManager>();
        servico->inicia(0);
    }
    static void TearDownTestSuite() { servico.reset(); }

    db::Connection conn = connect();
    std::unique_ptr<db::Transaction> transacao;

    void SetUp() override {
        servico->restauraRespostas();
        servico->zeraContagem();
        transacao = std::make_unique<db::Transaction>(conn);
        conn.executeScript(
            "INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social, cgc) VALUES"
            " (1, 'EMPRESA DE TESTE S.A.', '12.345.678/0001-95'),"
            " (2, 'EMPRESA SEM NFE LTDA', '98.765.432/0001-10');"
            "INSERT INTO zepra_fin.cidade (descricao, uf, codigo_municipio_ibge) VALUES"
            " ('BELO HORIZONTE', 'MG', 3106200), ('BELO HORIZONTE - OUTRA UF', 'SP', 3106200);");
        apontaServico("127.0.0.1", servico->porta(), "DEMO", "demo", "demo");
    }

    void TearDown() override { transacao.reset(); }

    /// (Re)writes company 1's NF-e manager settings.
    void apontaServico(const QString& host, int porta, const QString& grupo,
                       const QString& usuario, const QString& senha) {
        conn.execute("DELETE FROM zepra_nfe.parametros WHERE codigo_empresa = 1");
        conn.execute("INSERT INTO zepra_nfe.parametros (codigo_empresa, edoc_host, edoc_porta,"
                     " edoc_grupo, edoc_usuario, edoc_senha)"
                     " VALUES (1, :host, :porta, :grupo, :usuario, :senha)",
                     {{"host", host}, {"porta", porta}, {"grupo", grupo}, {"usuario", usuario},
                      {"senha", senha}});
    }

    long linhasCache(const QString& cnpj) {
        return conn.queryValue("SELECT count(*) FROM zepra.cache_cadastro WHERE cnpj = :c",
                               {{"c", cnpj}})
            .toLongLong();
    }

    /// A port of 127.0.0.1 on which nothing listens.
    static int portaFechada() {
        fakes::FakeNfeManager f;
        const int p = f.inicia(0);
        f.para();
        return p;
    }
};

} // namespace zepra::test
