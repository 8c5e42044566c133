// The accounting road of the error window: the inconsistency window only when there are rows,
// no error window, the table emptied on every path; the window's grid, footer and report.
#include "aplicacao_teste.h"
#include "common/forms/inconsistencia_contabil.h"
#include "common/forms/views/f_erro.h"
#include "common/forms/views/f_processar_contabilizacao_inconsistencia.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"
#include "executor_gravador.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>

#include <stdexcept>

using namespace zepra;
using namespace zepra::forms;

namespace {

// Object names of the two windows, by which the recorder's entries are told apart.
const QString kJanela = QStringLiteral("F_ProcessarContabilizacaoInconsistencia");
const QString kErro = QStringLiteral("F_Erro");

class Inconsistencias : public ::testing::Test {
protected:
    db::Connection conn = test::connect();
    test::ExecutorGravador executor;
    TF_Erro erro;

    void SetUp() override {
        test::garanteAplicacao();
        // Company 1 gives the window its heading, which the tests expect in capitals. A row that
        // already exists is kept.
        conn.execute("INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Alimentos Zepra Ltda') "
                     "ON CONFLICT (codigo_empresa) DO NOTHING");
        erro.DefineConexao(&conn);
    }

    // What the failed accounting run left behind (committed, as the run does before raising).
    void pendentes(int quantidade, int descricaoLonga = 0) {
        // Dates cycle through three days and kinds alternate, so six rows cover each pair of date
        // and kind once: i = 0 is 1 May NFS, i = 3 is 1 May CTE. They are created out of the order
        // the grid must show.
        for (int i = 0; i < quantidade; ++i)
            conn.execute(
                "SELECT zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia("
                "1, DATE '2024-05-01' + CAST(:dias AS integer), :chave, :especie, :documento, :d)",
                {{"dias", i % 3},
                 {"chave", QStringLiteral("NF %1").arg(i)},
                 {"especie", i % 2 == 0 ? QStringLiteral("NFS") : QStringLiteral("CTE")},
                 {"documento", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                 {"d", QStringLiteral("Conta contábil não encontrada para o documento. ").repeated(descricaoLonga + 1)}});
    }

    // A table name cannot be a bound parameter, so it is joined to the statement; the callers pass
    // literals.
    int linhas(const char* tabela) {
        return conn.queryValue(std::string("SELECT count(*)::int FROM ") + tabela).toInt();
    }
    int pendentesRestantes() {
        // the pending list has no view; the test connection is a superuser
        return conn.queryValue("SELECT count(*)::int FROM zepra_fis.inconsistencia_contabil_pendente "
                               "WHERE sessao = zepra.sessao_atual()").toInt();
    }

    // The CTB_ONLINE marker is what selects the accounting road. The number in the text is not
    // used as a count: the same message with no pending rows must show nothing.
    static constexpr const char* kMensagem = "CTB_ONLINE: a contabilização encontrou 3 inconsistência(s).";
};

} // namespace

TEST_F(Inconsistencias, ComLinhasMostraAJanelaENaoOErro) {
    pendentes(3);
    // Starts at a value no row count can have, so an action that did not run cannot pass for an
    // empty grid.
    int linhasNaGrade = -1;
    QString rodape, empresa, periodo;
    executor.acao = [&](QDialog& j) {
        // The cast is unchecked; it relies on the marked message leading to the inconsistency
        // window and to no other. Values are copied out here because the test has no hold on the
        // window once Translate returns.
        auto& w = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(j);
        linhasNaGrade = w.cxGrid_Inconsistencia->model()->rowCount();
        rodape = w.TextoRodape();
        empresa = w.sEmpresaContabil();
        periodo = w.sPeriodoContabil();
        test::salvaTela(j, QStringLiteral("f_processar_contabilizacao_inconsistencia"));
        return QDialog::Accepted;
    };
    erro.Translate(nullptr, QString::fromUtf8(kMensagem));

    EXPECT_EQ(executor.quantas(kJanela), 1);
    EXPECT_EQ(executor.quantas(kErro), 0);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(linhasNaGrade, 3);
    EXPECT_EQ(rodape, QStringLiteral("Total:3"));
    EXPECT_EQ(empresa, QStringLiteral("ALIMENTOS ZEPRA LTDA"));
    // The expected day comes from the database clock, not from this machine's. The period runs
    // from today to today although the rows are dated May 2024, so it does not follow the rows'
    // dates.
    const QString hoje = conn.queryValue("SELECT to_char(clock_timestamp(), 'DD/MM/YYYY')").toString();
    EXPECT_EQ(periodo, hoje + QStringLiteral(" a ") + hoje);
    // Both the table behind the grid and this session's pending list must be empty, or the next
    // run would show these rows again.
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(pendentesRestantes(), 0);
    EXPECT_TRUE(erro.sMensagemTecnica().isEmpty());  // the error's own text is not kept either
}

TEST_F(Inconsistencias, SemLinhasNaoMostraNada) {
    erro.Translate(nullptr, QString::fromUtf8(kMensagem));
    EXPECT_TRUE(executor.exibidas.empty());
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
}

TEST_F(Inconsistencias, FalhaAoMostrarAindaLimpa) {
    pendentes(2);
    executor.acao = [](QDialog& j) -> int {
        // Throws for the inconsistency window only, so the error window that reports this failure
        // can still be displayed.
        if (j.objectName() == kJanela) throw std::runtime_error("Falha ao desenhar a grade.");
        return QDialog::Accepted;
    };
    erro.Translate(nullptr, QString::fromUtf8(kMensagem));
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(pendentesRestantes(), 0);
    // the failure of the road itself is told through the message window
    ASSERT_EQ(executor.exibidas.size(), 2u);
    // The failed window was recorded before the action threw, so it holds index 0 and the error
    // window index 1.
    EXPECT_EQ(executor.exibidas[1].objeto, kErro);
    EXPECT_EQ(erro.sMensagemTecnica(), QStringLiteral("Falha ao desenhar a grade."));
}

TEST_F(Inconsistencias, FalhaAoCriarAJanelaAindaLimpa) {
    pendentes(2);
    // creation reads the current company's name: make that statement fail
    conn.execute("ALTER TABLE zepra_fis.empresa RENAME TO empresa_fora");
    bool mostrou = true;
    std::string mensagem;
    try {
        // Calls the road directly and not through Translate, which would catch the exception and
        // show it. The factory lets the road decide when to create the window, so a failing
        // constructor happens inside the part that must clean up.
        mostrou = RamoContabil(conn, [this]() -> std::unique_ptr<JanelaInconsistencias> {
            return std::make_unique<TF_ProcessarContabilizacaoInconsistencia>(conn);
        });
    } catch (const std::exception& e) {
        mensagem = e.what();
    }
    // The table is renamed back before the expectations, as other tests and the window itself need
    // it.
    conn.execute("ALTER TABLE zepra_fis.empresa_fora RENAME TO empresa");
    EXPECT_TRUE(mostrou);  // never assigned: the road threw
    // The database names the missing table in its error, which ties the exception to the statement
    // broken above and not to some other failure.
    EXPECT_NE(mensagem.find("empresa"), std::string::npos) << mensagem;
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(pendentesRestantes(), 0);
    EXPECT_TRUE(executor.exibidas.empty());
}

TEST_F(Inconsistencias, GradeOrdenadaPorDataEEspecie) {
    pendentes(6);
    // Without the road, the test does its steps by hand, in this order: the pending rows are
    // written to the table the window reads, the window's core opens them, then the grid is
    // refreshed.
    ProcessarContabilizacaoInconsistencia::GravaInconsistencia(conn);
    TF_ProcessarContabilizacaoInconsistencia janela(conn);
    ASSERT_TRUE(janela.Nucleo().AbreInconsistencias());
    janela.AtualizaGrade();
    auto* m = janela.cxGrid_Inconsistencia->model();
    ASSERT_EQ(m->rowCount(), 6);
    const QStringList titulos{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"};
    for (int c = 0; c < titulos.size(); ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), titulos[c]);
        EXPECT_EQ(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // Joins the date and kind columns of each row into one text, so a single comparison checks
    // both sort keys: the date first, then CTE before NFS within a day.
    QStringList ordem;
    for (int l = 0; l < m->rowCount(); ++l)
        ordem << m->index(l, 1).data().toString() + QLatin1Char(' ') + m->index(l, 3).data().toString();
    EXPECT_EQ(ordem, QStringList({"01/05/2024 CTE", "01/05/2024 NFS", "02/05/2024 CTE",
                                  "02/05/2024 NFS", "03/05/2024 CTE", "03/05/2024 NFS"}));
    EXPECT_EQ(janela.TextoRodape(), QStringLiteral("Total:6"));
    // The road normally empties the table; a test that goes around it has to do so itself.
    ProcessarContabilizacaoInconsistencia::ZeraInconsistencia(conn);
}

TEST_F(Inconsistencias, RodapeAgrupaMilhares) {
    // Writes straight to the table the window reads, so there is no pending list to transfer. 1234
    // rows are enough to need one thousands separator.
    conn.execute("INSERT INTO zepra_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave) "
                 "SELECT 1, DATE '2024-01-01', g::text FROM generate_series(1, 1234) g");
    TF_ProcessarContabilizacaoInconsistencia janela(conn);
    ASSERT_TRUE(janela.Nucleo().AbreInconsistencias());
    EXPECT_EQ(janela.TextoRodape(), QStringLiteral("Total:1.234"));
    ProcessarContabilizacaoInconsistencia::ZeraInconsistencia(conn);
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
}

TEST_F(Inconsistencias, ImprimeORelatorio) {
    // The second argument repeats the description three more times, four in all.
    pendentes(60, 3);  // long descriptions grow the lines: several pages
    const QString pdf = QStringLiteral(ZEPRA_PASTA_TELAS "/relatorio_inconsistencias.pdf");
    QDir().mkpath(QStringLiteral(ZEPRA_PASTA_TELAS));
    // Removes the result of an earlier run, so the checks below cannot pass on an old file.
    QFile::remove(pdf);
    int paginas = 0;
    QString empresa;
    executor.acao = [&](QDialog& j) {
        auto& w = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(j);
        // Replaces the window's printer factory before the button's handler runs, so the report
        // goes to a PDF file without a printer or a print dialog.
        w.CriaImpressora = [&] {
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            p->setOutputFileName(pdf);
            return p;
        };
        EXPECT_EQ(w.B_Imprime->text(), QStringLiteral("&Imprime"));
        EXPECT_EQ(w.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
        paginas = w.B_ImprimeClick();
        empresa = w.Relatorio.pplbEmpresa;
        // the same pages as pictures
        const std::vector<QImage> imagens = w.Relatorio.Paginas();
        // Drawing to pictures and printing must break the pages at the same places, so their
        // counts have to agree.
        EXPECT_EQ(static_cast<int>(imagens.size()), paginas);
        if (!imagens.empty())
            imagens.front().save(QStringLiteral(ZEPRA_PASTA_TELAS "/relatorio_inconsistencias_p1.png"));
        return QDialog::Accepted;
    };
    erro.Translate(nullptr, QString::fromUtf8(kMensagem));
    EXPECT_EQ(empresa, QStringLiteral("ALIMENTOS ZEPRA LTDA"));
    EXPECT_GT(paginas, 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    EXPECT_TRUE(conteudo.startsWith("%PDF"));
    // Counts the page objects by the character that follows the name; without it, "/Type /Pages",
    // the node of the page tree, would be counted as well.
    EXPECT_EQ(conteudo.count("/Type /Page\n") + conteudo.count("/Type /Page\r") +
                  conteudo.count("/Type /Page "),
              paginas);
    EXPECT_EQ(linhas("zepra_fis.inconsistencia_contabilizacao"), 0);
}
