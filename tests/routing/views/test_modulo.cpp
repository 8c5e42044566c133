// The routing window reached the way the host reaches it: the module registers it when it is
// loaded, DBSync adopts the host's connection, Ex_F_IntegracaoPedidosRoteirizacao opens it.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "demo_teste.h"
#include "host/modulo.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "routing/views/registro_janela.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;

namespace {

class ModuloRoteirizacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
    }

    void SetUp() override {
        ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
        PQsetClientEncoding(pg, "UTF8");
    }

    void TearDown() override {
        host::LibExit();
        host::DefineRelogios({});
        PQfinish(pg);
    }

    /// The host's own session: its formats and current company.
    void sessaoDoHost(int empresa) {
        for (const std::string& sql : {std::string("SELECT zepra.set_nls_parameters()"),
                                      "SELECT zepra_pkg_zepra.set_empresa(" + std::to_string(empresa) + ")"}) {
            PGresult* r = PQexec(pg, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(pg);
            PQclear(r);
        }
    }

    PGconn* pg = PQconnectdb(test::conninfo().c_str());
    test::ExecutorGravador executor;
};

TEST_F(ModuloRoteirizacao, RegistradaQuandoOModuloCarrega) {
    // nothing in this program registers it: loading the module's code did
    EXPECT_TRUE(host::JanelaRoteirizacaoRegistrada());
}

TEST_F(ModuloRoteirizacao, RegistrarDeNovoSubstituiOutraJanela) {
    host::RegistraJanelaRoteirizacao({});
    EXPECT_FALSE(host::JanelaRoteirizacaoRegistrada());
    routing::views::RegistraJanelaRoteirizacao();
    EXPECT_TRUE(host::JanelaRoteirizacaoRegistrada());
}

TEST_F(ModuloRoteirizacao, AberturaModalMostraAJanelaDeRoteirizacao) {
    sessaoDoHost(3);
    host::DBSync(pg);
    bool viu = false;
    executor.acao = [&](QDialog& d) {
        auto* janela = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(&d);
        EXPECT_NE(janela, nullptr) << d.metaObject()->className();
        if (!janela) return QDialog::Rejected;
        viu = true;
        EXPECT_EQ(host::F_IntegracaoPedidosRoteirizacao.data(), janela);
        EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, &janela->Nucleo());
        // its show handler ran on the host's connection
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Integração Pedidos Pathfind"));
        EXPECT_EQ(janela->cmbEmpresa->currentData().toInt(), 3);
        EXPECT_TRUE(janela->B_ProcessarRetorno->isVisible());
        janela->B_Localizar->click();
        EXPECT_GT(janela->Nucleo().Q_Pedidos.rowCount(), 0u);
        return QDialog::Accepted;
    };
    host::Ex_F_IntegracaoPedidosRoteirizacao(true);
    EXPECT_TRUE(viu);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    // freed when the modal opening returns
    EXPECT_TRUE(host::F_IntegracaoPedidosRoteirizacao.isNull());
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, nullptr);
}

TEST_F(ModuloRoteirizacao, AberturaNaoModalViveAteOLibExit) {
    sessaoDoHost(4);
    host::DBSync(pg);
    host::Ex_F_IntegracaoPedidosRoteirizacao(false);
    test::Processa();
    EXPECT_TRUE(executor.exibidas.empty());
    QPointer<forms::TF_Single_Form5> janela = host::F_IntegracaoPedidosRoteirizacao;
    ASSERT_FALSE(janela.isNull());
    auto* roteirizacao = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(janela.data());
    ASSERT_NE(roteirizacao, nullptr);
    EXPECT_TRUE(roteirizacao->isVisible());
    EXPECT_EQ(roteirizacao->windowTitle(), QStringLiteral("Integração Pedidos Ravex 2.0"));
    EXPECT_EQ(roteirizacao->B_Gerar->text(), QStringLiteral("Enviar"));
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, &roteirizacao->Nucleo());
    host::LibExit();
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, nullptr);
}

} // namespace
