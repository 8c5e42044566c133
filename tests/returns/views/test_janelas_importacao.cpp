// The import windows on screen, reached as a user reaches them: "&Processar Retorno" of the
// routing window on the demo data, the question answered, the file chosen in the dialog.
// Pictures of the Pathfind and Roadnet inconsistency windows and of the details window of an
// imported return go to <build>/telas.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/excecao.h"
#include "common/forms/executor_gravador.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "fakes/fake_visilog.h"
#include "returns/demo_retornos.h"
#include "returns/views/f_importacao_rotas.h"
#include "routing/views/f_integracao_pedidos_roteirizacao.h"
#include "routing/views/f_roteirizados_detalhes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace zepra;
using routing::views::TF_IntegracaoPedidosRoteirizacao;

namespace {

// Delivers posted events first, then runs whatever else is pending, so that windows are laid out
// and painted before a test reads or pictures them.
void Processa() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Runs the real widgets while the executor answers each dialog in place of a user. A test sets the
// file and the hooks, clicks, and then checks what the hooks collected and which dialogs the
// executor recorded.
class JanelasImportacao : public test::RetornoTest {
protected:
    test::ExecutorGravador executor;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<QString> erros;
    // Read at the moment a file dialog opens, so a test may change it between two dialogs of the
    // same click.
    QString arquivoEscolhido;                          ///< what the user picks in a file dialog
    // Both hooks are optional and run while their dialog is being handled, which is the time to
    // read its grid or take its picture. They must be set before the click that opens the dialog.
    std::function<void(retornos::views::TF_ImportacaoRotas&)> naJanelaDeImportacao;
    std::function<void(QDialog&)> naOutraJanela;

    static void SetUpTestSuite() { test::garanteAplicacao(); }

    void SetUp() override {
        RetornoTest::SetUp();
        // Exceptions that reach the handler are gathered instead of shown, and TearDown fails the
        // test if there were any.
        forms::InstalaManipuladorExcecao([this](QObject*, const QString& m) { erros.push_back(m); });
        executor.acao = [this](QDialog& d) -> int {
            // A box that offers Yes is answered Yes, any other gets OK, so every question in these
            // tests is confirmed.
            if (auto* caixa = qobject_cast<QMessageBox*>(&d))
                return caixa->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            if (auto* dialogo = qobject_cast<QFileDialog*>(&d)) {
                // While the file dialog is visible, Qt does not overwrite a name field that has
                // the focus. Without dropping the focus first, selectFile could leave the field
                // without the chosen name.
                if (QWidget* foco = dialogo->focusWidget()) foco->clearFocus();
                dialogo->selectFile(arquivoEscolhido);
                return QDialog::Accepted;
            }
            if (auto* importacao = qobject_cast<retornos::views::TF_ImportacaoRotas*>(&d)) {
                // Lets the window finish its layout before the hook reads or pictures it.
                Processa();
                if (naJanelaDeImportacao) naJanelaDeImportacao(*importacao);
                return QDialog::Accepted;
            }
            // Reached by dialogs that are none of the three kinds above, such as the details of a
            // return.
            if (naOutraJanela) naOutraJanela(d);
            return QDialog::Accepted;
        };
    }

    void TearDown() override {
        // The window closes and its last events run while the handler is still installed, so an
        // error raised on closing is counted too.
        janela.reset();
        Processa();
        forms::RemoveManipuladorExcecao();
        RetornoTest::TearDown();
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(erros.empty()) << erros.front().toStdString();
    }

    TF_IntegracaoPedidosRoteirizacao& Abre(int empresa) {
        // Set before the window is built, so that it opens on the data of this company.
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn);
        // Window state is cleared and the size fixed, so that the pictures do not depend on the
        // size of the screen.
        janela->setWindowState(Qt::WindowNoState);
        janela->resize(1366, 740);
        janela->show();
        Processa();
        return *janela;
    }

    /// The texts of the import window's grid, row by row (Pedido | Placa | Mensagem).
    static std::vector<QString> Linhas(retornos::views::TF_ImportacaoRotas& j) {
        std::vector<QString> out;
        auto* m = j.cxGridInconsistencias->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList celulas;
            // Reads the display text of each cell, that is, what the user sees. An empty cell
            // leaves its separators in place, as in "0 |  | Placa não Cadastrada para a Rota:
            // 7802".
            for (int c = 0; c < m->columnCount(); ++c) celulas << m->data(m->index(r, c)).toString();
            out.push_back(celulas.join(QStringLiteral(" | ")));
        }
        return out;
    }
};

TEST_F(JanelasImportacao, PathfindInconsistenteMostraAListaEExporta) {
    auto& j = Abre(3);
    arquivoEscolhido = test::RetornoDemo("retorno_pathfind_inconsistente.txt");
    // The folder and the workbook in it are removed when the test ends, so the file size has to be
    // checked inside this test.
    QTemporaryDir saida;
    const QString planilha = saida.filePath(QStringLiteral("inconsistencias.xlsx"));
    std::vector<QString> linhas;
    naJanelaDeImportacao = [&](retornos::views::TF_ImportacaoRotas& importacao) {
        EXPECT_EQ(importacao.windowTitle(), QStringLiteral("Importação Pathfind Inconsistências"));
        linhas = Linhas(importacao);
        test::salvaTela(importacao, QStringLiteral("importacao_pathfind_inconsistencias"));
        // the export asks for the workbook, writes it and says so
        const QString anterior = arquivoEscolhido;
        // The export opens a file dialog of its own, answered by the same executor. The choice is
        // switched to the workbook for that one click and put back afterwards.
        arquivoEscolhido = planilha;
        importacao.btnExportarExcel->click();
        arquivoEscolhido = anterior;
    };
    j.B_ProcessarRetorno->click();
    Processa();
    // An unknown vehicle is a row of its own with order 0, since it concerns the plate and not one
    // order.
    const std::vector<QString> esperado = {
        QStringLiteral("30015 | BRA-2E19 | O pedido está cancelado ou reprovado."),
        QStringLiteral("30024 | BRA-2E19 | O pedido já está vinculado ao romaneio 31."),
        QStringLiteral("20001 | BRA-2E19 | O pedido não é da empresa selecionada."),
        QStringLiteral("0 | ZZZ9Z99 | Veículo não cadastrado."),
    };
    EXPECT_EQ(linhas, esperado);
    EXPECT_EQ(executor.quantas(QStringLiteral("F_ImportacaoRotas")), 1);
    // A missing file also has size 0, so this covers both a workbook not written and an empty one.
    EXPECT_GT(QFile(planilha).size(), 0);
    // Dialogs without text are skipped. The remaining texts must match in number and order: the
    // question, the warning about inconsistent orders, then the end of the export started from the
    // import window.
    std::vector<QString> textos;
    for (const auto& e : executor.exibidas)
        if (!e.texto.isEmpty()) textos.push_back(e.texto);
    EXPECT_EQ(textos, (std::vector<QString>{QStringLiteral("Deseja Confirmar o Processo de Retorno?"),
                                            retornos::MsgPedidosInconsistentes,
                                            QStringLiteral("Exportação do grid concluída.")}));
}

TEST_F(JanelasImportacao, RoadnetInconsistenteMostraAJanela) {
    auto& j = Abre(5);
    // The plate comes first and the order number fifth on each line. The first line has a known
    // vehicle with a refused order; the second has both an unknown vehicle and an order already
    // linked.
    arquivoEscolhido = Arquivo(QStringLiteral("roadnet.txt"),
                               "PQR5S67;10;1;2025-06-02;50015;7\r\nXXX0000;10;1;2025-06-02;50024;8\r\n");
    std::vector<QString> linhas;
    naJanelaDeImportacao = [&](retornos::views::TF_ImportacaoRotas& importacao) {
        EXPECT_EQ(importacao.windowTitle(), QStringLiteral("Importação Roadnet Inconsistências"));
        linhas = Linhas(importacao);
        test::salvaTela(importacao, QStringLiteral("importacao_roadnet_inconsistencias"));
    };
    j.B_ProcessarRetorno->click();
    Processa();
    // The second line of the file yields two rows, one for the vehicle with order 0 and one for
    // order 50024: an unknown vehicle does not stop the check of its order.
    const std::vector<QString> esperado = {
        QStringLiteral("50015 | PQR5S67 | O pedido está cancelado ou reprovado."),
        QStringLiteral("0 | XXX0000 | Veículo não cadastrado."),
        QStringLiteral("50024 | XXX0000 | O pedido já está vinculado ao romaneio 51."),
    };
    EXPECT_EQ(linhas, esperado);
}

TEST_F(JanelasImportacao, PathfindImportadoApareceNosRoteirizadosComSeusRomaneios) {
    auto& j = Abre(3);
    arquivoEscolhido = test::RetornoDemo("retorno_pathfind_empresa3.txt");
    j.B_ProcessarRetorno->click();
    Processa();
    EXPECT_EQ(executor.quantas(QStringLiteral("F_ImportacaoRotas")), 0);
    // The success message must be the last dialog shown, so nothing may open after it.
    EXPECT_EQ(executor.exibidas.back().texto, retornos::MsgImportadoSucesso);

    // the returns page lists the new return; its details show the two manifests
    const long long novo = Valor("SELECT max(id_retorno_roteirizador) FROM zepra_ven.retorno_roteirizador").toLongLong();
    j.pgPedidos->setCurrentWidget(j.tabPedidoRoteirizado);
    Processa();
    auto& retornos = j.Nucleo().qryRetorno;
    // Moves the list to the new return, the row the details button is meant to open. The test
    // stops if it is missing, because the details would then belong to another return.
    ASSERT_TRUE(retornos.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), novo));
    std::vector<long long> romaneios;
    // Set only after the import, so it sees just the dialogs opened by the details button.
    naOutraJanela = [&](QDialog& d) {
        auto* detalhes = qobject_cast<routing::views::TF_RoteirizadosDetalhes*>(&d);
        // Other kinds of dialog are let through without being read.
        if (!detalhes) return;
        Processa();
        const auto& q = detalhes->Nucleo().qryRomaneios;
        for (size_t r = 0; r < q.rowCount(); ++r)
            romaneios.push_back(q.value(r, QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong());
        test::salvaTela(*detalhes, QStringLiteral("importacao_pathfind_detalhes"));
    };
    j.btnDetalhesRota->click();
    Processa();
    EXPECT_EQ(romaneios.size(), 2u);
}

TEST_F(JanelasImportacao, RoadnetDaDemoImportaNaEmpresa5) {
    auto& j = Abre(5);
    arquivoEscolhido = test::RetornoDemo("retorno_roadnet_empresa5.txt");
    j.B_ProcessarRetorno->click();
    Processa();
    EXPECT_EQ(executor.quantas(QStringLiteral("F_ImportacaoRotas")), 0);
    EXPECT_EQ(executor.exibidas.back().texto, retornos::MsgImportadoSucesso);
    const long long novo = Valor("SELECT max(id_retorno_roteirizador) FROM zepra_ven.retorno_roteirizador "
                                 "WHERE codigo_empresa = 5").toLongLong();
    EXPECT_TRUE(j.Nucleo().qryRetorno.locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), novo));
    // Several orders can share a manifest, so distinct manifests are counted instead of order
    // rows.
    EXPECT_EQ(Valor("SELECT count(DISTINCT p.sequencial_romaneio) FROM zepra_ven.retorno_roteirizador_pedido r "
                    "JOIN zepra_ven.pedido p ON p.sequencial_pedido = r.sequencial_pedido "
                    "WHERE r.id_retorno_roteirizador = :r",
                    {{"r", novo}})
                  .toLongLong(),
              2);
}

// Layout 2: the routes of the period asked of the fake Visilog service (the installation file
// names it), the accepted orders committed and the stored inconsistencies listed by order.
TEST_F(JanelasImportacao, VisilogDoServicoMostraAsInconsistenciasGravadas) {
    // The server must be running before the installation file is written, because the file carries
    // its port.
    fakes::FakeVisilog servico;
    servico.inicia(0);
    const QString ini = Arquivo(QStringLiteral("zepra.ini"),
                                QStringLiteral("[Visilog]\nhost=127.0.0.1:%1\nconta=4321\nlocal=001\ntempo_limite=5\n")
                                    .arg(servico.porta())
                                    .toUtf8());
    const QByteArray anterior = qgetenv("ZEPRA_INI");
    // Set before the window opens, so that the installation file written above is the one found
    // from then on.
    qputenv("ZEPRA_INI", ini.toLocal8Bit());
    auto& j = Abre(2);
    std::vector<QString> linhas;
    naJanelaDeImportacao = [&](retornos::views::TF_ImportacaoRotas& importacao) {
        EXPECT_EQ(importacao.windowTitle(), QStringLiteral("Importação de Rotas Visilog"));
        linhas = Linhas(importacao);
        test::salvaTela(importacao, QStringLiteral("importacao_visilog_inconsistencias"));
    };
    j.B_ProcessarRetorno->click();
    Processa();
    // A null value means the variable was not set at all, so it is removed again instead of being
    // left empty. This comes before the first ASSERT, which would leave the test early and let the
    // setting reach later tests.
    if (anterior.isNull())
        qunsetenv("ZEPRA_INI");
    else
        qputenv("ZEPRA_INI", anterior);
    // The whole period is fetched with a single request.
    EXPECT_EQ(servico.total(), 1);
    EXPECT_EQ(executor.quantas(QStringLiteral("F_ImportacaoRotas")), 1);
    ASSERT_EQ(linhas.size(), 2u);
    // the route without a plate is refused as a whole: one row without order
    EXPECT_EQ(linhas[0], QStringLiteral("0 |  | Placa não Cadastrada para a Rota: 7802"));
    // Only the order and the plate are fixed here; the wording of the reason is left open.
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("20016 | GHI2J34 | "))) << linhas[1].toStdString();
    // The refusals do not undo the rest: the two accepted orders keep their manifests.
    EXPECT_EQ(Valor("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (20013, 20014) "
                    "AND sequencial_romaneio IS NOT NULL").toLongLong(),
              2);
}

} // namespace
