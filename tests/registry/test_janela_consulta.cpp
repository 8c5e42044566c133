// The window of the batch SEFAZ check, offscreen: it runs the check when shown, shows the
// progress and the coloured rows, and is shown only when an order needs the check.
#include "lote_fixture.h"

#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "registry/views/f_consulta_cliente_sefaz_multi_selecao.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

#include <stdexcept>

using zepra::registry::views::MostraConsultaClienteSefaz;
using zepra::registry::views::RegistraJanelaConsultaSefaz;
using JanelaConsulta = zepra::registry::views::TF_ConsultaClienteSefazMultiSelecao;

namespace zepra::test {
namespace {

// Adds the real window to the batch fixture. A test registers the window, and the check then opens
// it through the default callback instead of one set on the object.
class JanelaConsultaSefaz : public ConsultaLote {
protected:
    // The application object must exist before any widget is created, so it comes ahead of the
    // fixture's own set-up.
    void SetUp() override {
        garanteAplicacao();
        ConsultaLote::SetUp();
    }
    void TearDown() override {
        // This callback is static and outlives the test. Left set, it would open the window in
        // later tests that expect the check to run without one.
        Consulta::MostraJanelaPadrao = nullptr;
        ConsultaLote::TearDown();
    }
};

TEST_F(JanelaConsultaSefaz, ShowsTheCheckAsItRunsAndItsColouredRows) {
    RegistraJanelaConsultaSefaz();
    // The recorder is handed to nobody: it takes effect by being alive. Instead of waiting for a
    // user it calls acao with the dialog and notes what was shown.
    ExecutorGravador executor;
    QString tela;
    executor.acao = [&](QDialog& d) {
        // The cast to a reference throws if another dialog was opened, so the checks below cannot
        // run on the wrong one.
        auto& janela = dynamic_cast<JanelaConsulta&>(d);
        EXPECT_TRUE(janela.Concluida()) << "the check ran when the window was shown";
        EXPECT_EQ(janela.lblConsultandoPedido->text(), "Consultando o Pedido... 7");
        // The bar counts the nine orders of the list, while the table holds the seven that were
        // checked.
        EXPECT_EQ(janela.barraProgressoConsulta->maximum(), 9);
        EXPECT_EQ(janela.barraProgressoConsulta->value(), 9);

        auto* modelo = janela.cxGridConsulta->model();
        EXPECT_EQ(modelo->rowCount(), 7);
        EXPECT_EQ(modelo->columnCount(), 6) << "CLIENTE and COR are hidden";
        const QStringList titulos = {"Pedido", "Cliente", "CNPJ/CPF", QString::fromUtf8("Situação Sefaz"),
                                     "Bloqueado", "Motivo"};
        for (int c = 0; c < 6; ++c) EXPECT_EQ(modelo->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        EXPECT_EQ(modelo->data(modelo->index(1, 3)).toString(), "BLOQUEADO");
        EXPECT_EQ(modelo->data(modelo->index(1, 0)).toString(), "2");
        // Row 1 is the blocked order 2 and row 0 the enabled order 1. Green is the darker (0, 128,
        // 0), not full green.
        EXPECT_EQ(modelo->data(modelo->index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        EXPECT_EQ(modelo->data(modelo->index(0, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 128, 0));

        // The picture is taken while the window exists; only its path is kept for the checks after
        // the call.
        tela = salvaTela(janela, "consulta_cliente_sefaz");
        return QDialog::Accepted;
    };
    marca({1, 2, 3, 4, 5, 6, 7, 8});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();

    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, "F_ConsultaClienteSefazMultiSelecao");
    EXPECT_EQ(executor.exibidas[0].titulo, "Consulta Cliente Sefaz");
    EXPECT_EQ(marcados(), (std::vector<long long>{1, 3, 4, 6, 8}));
    // The window puts its own progress channel in place while open. It is gone by now, so the
    // check must hold the caller's channel again.
    EXPECT_EQ(&c->Interacao(), &ui) << "the window gave the channel back";
    const QImage imagem(tela);
    ASSERT_FALSE(imagem.isNull()) << tela.toStdString();
    EXPECT_EQ(imagem.size(), QSize(880, 380));
}

// The user reads the client by name and tax number, and each error row says why.
TEST_F(JanelaConsultaSefaz, ClientePeloNomeECnpjEMotivoDeCadaErro) {
    // Client 1001 gets a wrong check digit and client 1011 a state that is no federal unit, so
    // orders 1 and 6 fail before a request while order 2 is still queried.
    conn.executeScript("UPDATE zepra_fin.cliente SET cgc = '40.110.133/0001-36' WHERE codigo_cliente = 1001;"
                       "INSERT INTO zepra_mat.estado (uf, nome) VALUES ('EX', 'Exterior');"
                       "UPDATE zepra_fin.cliente SET uf = 'EX' WHERE codigo_cliente = 1011;");
    // Searched again so that the list carries the changed client data.
    localiza(routing::PaginaPedidos::Pendentes);
    RegistraJanelaConsultaSefaz();
    ExecutorGravador executor;
    executor.acao = [&](QDialog& d) {
        auto& janela = dynamic_cast<JanelaConsulta&>(d);
        auto* modelo = janela.cxGridConsulta->model();
        // Cells are looked up by field name, so the expectations do not hang on the order of the
        // columns.
        const auto celula = [&](int linha, const char* campo) {
            return modelo->data(modelo->index(linha, modelo->columnOf(QString::fromLatin1(campo)))).toString();
        };
        EXPECT_EQ(modelo->columnOf("CLIENTE"), -1) << "code and salesman are no client";
        EXPECT_EQ(modelo->rowCount(), 3);
        EXPECT_EQ(celula(0, "NOME_CLIENTE"), QString::fromUtf8("1001 - SUPERMERCADO SÃO JOÃO LTDA"));
        // The number is shown as stored, wrong digit included, so the user can see what has to be
        // corrected.
        EXPECT_EQ(celula(0, "DOCUMENTO"), "40.110.133/0001-36");
        EXPECT_EQ(celula(0, "SITUACAO"), "***ERRO NA CONSULTA A SEFAZ***");
        EXPECT_TRUE(celula(0, "MOTIVO").contains(QString::fromUtf8("CNPJ"))) << celula(0, "MOTIVO").toStdString();
        EXPECT_EQ(celula(1, "NOME_CLIENTE"), QString::fromUtf8("1002 - PADARIA PÃO & CIA LTDA"));
        EXPECT_EQ(celula(1, "SITUACAO"), "BLOQUEADO");
        // A blocked client is a result, not an error, so the reason column stays empty.
        EXPECT_TRUE(celula(1, "MOTIVO").isEmpty());
        EXPECT_EQ(celula(2, "NOME_CLIENTE"), QString::fromUtf8("1011 - CENTRAL DE DISTRIBUIÇÃO LITORAL LTDA"));
        EXPECT_TRUE(celula(2, "MOTIVO").contains(QString::fromUtf8("UF inválida"))) << celula(2, "MOTIVO").toStdString();
        // the whole reason in the tip, however narrow the column
        const QModelIndex motivo = modelo->index(2, modelo->columnOf("MOTIVO"));
        EXPECT_EQ(modelo->data(motivo, Qt::ToolTipRole).toString(), celula(2, "MOTIVO"));
        salvaTela(janela, "consulta_cliente_sefaz_motivos");
        return QDialog::Accepted;
    };
    marca({1, 2, 6});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    ASSERT_EQ(executor.exibidas.size(), 1u);
}

// The window is opened only after an order needing the check is found. Order 8 is ticked but needs
// none, so even with the window registered nothing is shown.
TEST_F(JanelaConsultaSefaz, NotShownWhenNoTickedOrderNeedsTheCheck) {
    RegistraJanelaConsultaSefaz();
    ExecutorGravador executor;
    marca({8});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    EXPECT_TRUE(executor.exibidas.empty());
    EXPECT_EQ(servico->total(), 0);
}

// Order 3 goes straight to the status update, because a natural person is not queried. The trigger
// makes that update fail, and the error must cross the window and reach the caller.
TEST_F(JanelaConsultaSefaz, AnErrorOfTheCheckReachesTheOpenerAfterTheWindowCloses) {
    // the status of a natural person's order is not caught by the check
    conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.falha() RETURNS trigger LANGUAGE plpgsql AS
  $$ BEGIN RAISE EXCEPTION 'pedido travado'; END $$;
CREATE TRIGGER falha BEFORE UPDATE ON zepra_ven.pedido FOR EACH ROW EXECUTE FUNCTION pg_temp.falha();
)SQL");
    ExecutorGravador executor;
    bool fechada = false;
    executor.acao = [&](QDialog& d) {
        // By the time acao is called the dialog has already closed itself, so the recorder sees it
        // hidden.
        fechada = !d.isVisible();
        return QDialog::Rejected;
    };
    marca({3});
    auto c = consulta();
    // The function that shows the window is set on this object, so no registration is needed.
    c->MostraModal = [](Consulta& n) { MostraConsultaClienteSefaz(n); };
    try {
        c->gerenciaConsultaClienteSefaz();
        // Reached only if nothing was thrown. It records a failure without throwing, so the
        // handler below does not catch it.
        ADD_FAILURE() << "the error was swallowed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("pedido travado"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fechada) << "the window closed itself";
    // The global pointer is cleared on the error path too; otherwise it would name an object about
    // to go away.
    EXPECT_EQ(registry::F_ConsultaClienteSefazMultiSelecao, nullptr);
}

} // namespace
} // namespace zepra::test
