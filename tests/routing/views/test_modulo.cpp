// The routing window reached the way the host reaches it: the module registers it when it is
// loaded, DBSync adopts the host's connection, Ex_F_IntegracaoPedidosRoteirizacao opens it.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "demo_teste.h"
#include "fakes/fake_nfe_manager.h"
#include "host/modulo.h"
#include "registry/views/f_consulta_cliente_sefaz_multi_selecao.h"
#include "routing/geracao_remessa.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "host/janelas/registro_janela.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;
using JanelaConsultaSefaz = registry::views::TF_ConsultaClienteSefazMultiSelecao;

namespace {

// Each test gets a fresh instance, so it has its own connection, modal recorder and preferences
// folder. SetUp points the window's preferences at that folder. TearDown shuts the host down
// before it closes the connection, because the host may still hold a window that uses it.
class ModuloRoteirizacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
        // Taken before the first SetUp replaces the function. The guard matters when the suite
        // runs again in one process: by then ArquivoPreferencias() holds a test's lambda, which
        // must not overwrite the module's own.
        if (!arquivoDoModulo()) arquivoDoModulo() = TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias();
    }

    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs; PQfinish accepts a
        // connection that failed.
        ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
        PQsetClientEncoding(pg, "UTF8");
        // each test starts as a user who never opened the window
        ASSERT_TRUE(preferencias.isValid());
        // The path is captured by value, so the function stays callable after this fixture and its
        // folder are gone.
        TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias() = [arquivo = preferencias.filePath(QStringLiteral("roteirizacao.ini"))] {
            return arquivo;
        };
    }

    /// What the module set when it was loaded.
    static std::function<QString()>& arquivoDoModulo() {
        // Empty until SetUpTestSuite fills it, then shared by the tests of the suite. The accessor
        // returns a reference so that it can be assigned through the call.
        static std::function<QString()> arquivo;
        return arquivo;
    }

    void TearDown() override {
        // Frees a window left open while its connection is still valid, so it has to come before
        // PQfinish.
        host::LibExit();
        host::DefineRelogios({});
        PQfinish(pg);
    }

    /// The host's own session: its formats and current company.
    void sessaoDoHost(int empresa) {
        // The first element is spelled std::string because the braced list needs one element type;
        // the second already is one, through operator+. For empresa 3 it reads "SELECT
        // zepra_pkg_zepra.set_empresa(3)". Both settings belong to the session of pg, so this runs
        // before a window is opened on it.
        for (const std::string& sql : {std::string("SELECT zepra.set_nls_parameters()"),
                                      "SELECT zepra_pkg_zepra.set_empresa(" + std::to_string(empresa) + ")"}) {
            PGresult* r = PQexec(pg, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(pg);
            PQclear(r);
        }
    }

    // PQconnectdb reports failure through the status of the object it returns, which is why SetUp
    // checks it first.
    PGconn* pg = PQconnectdb(test::conninfo().c_str());
    // A modal dialog is handed to acao instead of waiting for a user. The value acao returns
    // becomes the dialog's result, and exibidas keeps a record of what was shown.
    test::ExecutorGravador executor;
    QTemporaryDir preferencias;
};

TEST_F(ModuloRoteirizacao, OModuloGuardaAsPreferenciasNaPastaDoUsuario) {
    // Calling an empty std::function throws, so the test stops here if nothing was captured.
    ASSERT_TRUE(arquivoDoModulo());
    // asked when the window opens, once the host's application names the folder
    EXPECT_EQ(arquivoDoModulo()(), TF_IntegracaoPedidosRoteirizacao::ArquivoPreferenciasPadrao());
    EXPECT_TRUE(arquivoDoModulo()().endsWith(QStringLiteral("/zepra_teste/roteirizacao.ini"))) << arquivoDoModulo()().toStdString();
}

TEST_F(ModuloRoteirizacao, RegistradaQuandoOModuloCarrega) {
    // nothing in this program registers it: loading the module's code did
    EXPECT_TRUE(host::JanelaRoteirizacaoRegistrada());
}

TEST_F(ModuloRoteirizacao, RegistrarDeNovoSubstituiOutraJanela) {
    // An empty function counts as no registration. The registration is shared by the whole
    // process, so the call below also puts the window back for the tests that follow.
    host::RegistraJanelaRoteirizacao({});
    EXPECT_FALSE(host::JanelaRoteirizacaoRegistrada());
    host::janelas::RegistraJanelaRoteirizacao();
    EXPECT_TRUE(host::JanelaRoteirizacaoRegistrada());
}

TEST_F(ModuloRoteirizacao, AberturaModalMostraAJanelaDeRoteirizacao) {
    // The company has to be set before the window opens, since its show handler selects it: 3 is
    // expected in cmbEmpresa and brings the Pathfind title.
    sessaoDoHost(3);
    host::DBSync(pg);
    bool viu = false;
    executor.acao = [&](QDialog& d) {
        auto* janela = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(&d);
        // ASSERT_ macros return void and do not compile in a lambda that returns a value, hence
        // EXPECT_ followed by an explicit null check.
        EXPECT_NE(janela, nullptr) << d.metaObject()->className();
        if (!janela) return QDialog::Rejected;
        viu = true;
        // Two globals follow the window: the host's QPointer to the form itself and the routing
        // pointer to the core inside it.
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
    // Without this flag the test could pass with the lambda never run, its expectations silently
    // skipped.
    EXPECT_TRUE(viu);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    // freed when the modal opening returns
    EXPECT_TRUE(host::F_IntegracaoPedidosRoteirizacao.isNull());
    // Unlike the host's QPointer, a plain pointer does not clear itself when its object dies, so
    // it is checked separately.
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, nullptr);
}

TEST_F(ModuloRoteirizacao, AberturaNaoModalViveAteOLibExit) {
    sessaoDoHost(4);
    host::DBSync(pg);
    host::Ex_F_IntegracaoPedidosRoteirizacao(false);
    test::Processa();
    // A non-modal opening does not go through the modal runner, so the window is examined here
    // rather than in acao.
    EXPECT_TRUE(executor.exibidas.empty());
    // A separate QPointer shows that the window was really destroyed, not merely that the host's
    // global was reset.
    QPointer<forms::TF_Single_Form5> janela = host::F_IntegracaoPedidosRoteirizacao;
    ASSERT_FALSE(janela.isNull());
    auto* roteirizacao = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(janela.data());
    ASSERT_NE(roteirizacao, nullptr);
    EXPECT_TRUE(roteirizacao->isVisible());
    EXPECT_EQ(roteirizacao->windowTitle(), QStringLiteral("Integração Pedidos Ravex 2.0"));
    EXPECT_EQ(roteirizacao->B_Gerar->text(), QStringLiteral("Enviar"));
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, &roteirizacao->Nucleo());
    // TearDown calls LibExit again, so it must cope with a second call when no window is left.
    host::LibExit();
    EXPECT_TRUE(janela.isNull());
    EXPECT_EQ(routing::F_IntegracaoPedidosRoteirizacao, nullptr);
}

TEST_F(ModuloRoteirizacao, GerarNosPendentesMostraAConsultaSefaz) {
    // everything the check writes goes away with the host's transaction
    PGresult* inicio = PQexec(pg, "BEGIN");
    ASSERT_EQ(PQresultStatus(inicio), PGRES_COMMAND_OK) << PQerrorMessage(pg);
    PQclear(inicio);
    fakes::FakeNfeManager servico;
    // Started with 0, so the port in use is read back and written to the parameters before the
    // window opens. The update is uncommitted, but the host sees it because it shares this
    // connection.
    servico.inicia(0);
    const std::string porta = std::to_string(servico.porta());
    PQclear(PQexec(pg, ("UPDATE zepra_nfe.parametros SET edoc_porta = " + porta +
                        " WHERE edoc_host = '127.0.0.1'").c_str()));
    sessaoDoHost(1);
    host::DBSync(pg);

    struct Linha {
        QString pedido, situacao;
        QColor cor;
    };
    std::vector<Linha> linhas;
    QString titulo, rotulo;
    // Impossible starting values, so the checks for 10 fail if the SEFAZ window never appears.
    int progresso = -1, maximo = -1;
    bool concluida = false;
    QStringList ordem;  // objectName or text of every window shown, in order
    // Re-entrant: the click on B_Gerar below opens further dialogs, which come back into this same
    // lambda before the outer call returns. The explicit int is needed because the branches return
    // different enum types.
    executor.acao = [&](QDialog& d) -> int {
        if (auto* caixa = qobject_cast<QMessageBox*>(&d)) {
            ordem << caixa->text();
            return QMessageBox::No;  // no files: the check is what is looked at
        }
        ordem << d.objectName();
        if (auto* consulta = qobject_cast<JanelaConsultaSefaz*>(&d)) {
            concluida = consulta->Concluida();
            titulo = consulta->windowTitle();
            rotulo = consulta->lblConsultandoPedido->text();
            progresso = consulta->barraProgressoConsulta->value();
            maximo = consulta->barraProgressoConsulta->maximum();
            // Cells are copied out while the dialog is open and compared after the modal opening
            // has returned.
            views::GridTableModel* m = consulta->cxGridConsulta->model();
            const int situacao = m->columnOf(QStringLiteral("SITUACAO"));
            for (int r = 0; r < m->rowCount(); ++r)
                linhas.push_back({m->data(m->index(r, 0)).toString(), m->data(m->index(r, situacao)).toString(),
                                  m->data(m->index(r, situacao), Qt::ForegroundRole).value<QColor>()});
            test::salvaTela(*consulta, QStringLiteral("consulta_sefaz_gerar"));
            return QDialog::Accepted;
        }
        auto* janela = qobject_cast<TF_IntegracaoPedidosRoteirizacao*>(&d);
        EXPECT_NE(janela, nullptr) << d.metaObject()->className();
        if (!janela) return QDialog::Rejected;
        // The order matters: orders are loaded, then selected, then generated from the selection.
        janela->B_Localizar->click();
        test::Processa();
        janela->b_SelecionarTodos->click();
        test::Processa();
        janela->B_Gerar->click();
        test::Processa();
        return QDialog::Accepted;
    };
    host::Ex_F_IntegracaoPedidosRoteirizacao(true);

    // the routing window, the check's window, then the generation's question
    ASSERT_EQ(ordem.size(), 3) << ordem.join(u'|').toStdString();
    EXPECT_EQ(ordem[0], QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    EXPECT_EQ(ordem[1], QStringLiteral("F_ConsultaClienteSefazMultiSelecao"));
    EXPECT_EQ(ordem[2], routing::TGeracaoRemessa::MsgConfirmaPendentes);
    EXPECT_EQ(titulo, QStringLiteral("Consulta Cliente Sefaz"));
    EXPECT_TRUE(concluida);
    EXPECT_EQ(rotulo, QStringLiteral("Consultando o Pedido... 10010"));
    // The bar counts ten orders although seven rows are listed: 10005 to 10007 are passed over but
    // still advance it.
    EXPECT_EQ(maximo, 10);
    EXPECT_EQ(progresso, 10);
    // one coloured row per order checked (profiles 5 to 7 need no check), blocked ones in red
    const std::vector<std::pair<const char*, const char*>> esperadas = {
        {"10001", "HABILITADO"}, {"10002", "HABILITADO"}, {"10003", "BLOQUEADO"}, {"10004", "HABILITADO"},
        {"10008", "HABILITADO"}, {"10009", "ISENTO"},     {"10010", "BLOQUEADO"}};
    ASSERT_EQ(linhas.size(), esperadas.size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].pedido, QString::fromUtf8(esperadas[i].first));
        EXPECT_EQ(linhas[i].situacao, QString::fromUtf8(esperadas[i].second));
        // ISENTO (10009) shares the green of HABILITADO; red is expected for 10003 and 10010.
        EXPECT_EQ(linhas[i].cor, linhas[i].situacao == QLatin1String("BLOQUEADO") ? QColor(255, 0, 0)
                                                                                  : QColor(0, 128, 0))
            << i;
    }
    // The window goes before the ROLLBACK, so anything it does while closing is still undone. If
    // an assertion leaves the test earlier, closing the connection in TearDown makes the server
    // drop the open transaction.
    host::LibExit();
    PQclear(PQexec(pg, "ROLLBACK"));
}

} // namespace
