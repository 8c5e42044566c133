// The error window: translated text shown, raw text kept for copying, fallback to the raw text,
// the clipboard after two errors, closing keys, and its picture.
#include "aplicacao_teste.h"
#include "common/forms/views/f_erro.h"
#include "executor_gravador.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

using namespace zepra;
using namespace zepra::forms;

namespace {

class FErro : public ::testing::Test {
protected:
    // Declared before erro, which is handed its address in SetUp. Members are destroyed in reverse
    // order, so the connection outlives the window that points to it.
    db::Connection conn = test::connect();
    test::ExecutorGravador executor;

    void SetUp() override {
        test::garanteAplicacao();
        // Clears rows left under the test marker before inserting them again, so that repeated
        // setups do not pile up duplicates. Patterns without the marker stay untouched.
        conn.execute("DELETE FROM zepra.mensagem_erro WHERE padrao LIKE '%(teste janela)%'");
        // One row for each kind of pattern. In the REGEX row, {1} takes the first captured group:
        // "cliente 315 inativo (teste janela)" is shown as "O cliente 315 está inativo."
        conn.execute(
            "INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem) VALUES "
            "(1, 'LIKE', '%pedido bloqueado (teste janela)%', 'O pedido está bloqueado. Por favor verifique.'),"
            "(2, 'REGEX', 'cliente ([0-9]+) inativo \\(teste janela\\)', 'O cliente {1} está inativo.')");
        erro.DefineConexao(&conn);
    }

    QString memo() const { return erro.Memo1->toPlainText(); }

    TF_Erro erro;
};

} // namespace

TEST_F(FErro, Janela) {
    EXPECT_EQ(erro.windowTitle(), QStringLiteral("Mensagem"));
    EXPECT_EQ(erro.size(), QSize(479, 208));
    EXPECT_TRUE(erro.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(erro.Memo1->isReadOnly());
    EXPECT_EQ(erro.Memo1->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_EQ(erro.SpeedButton1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(erro.Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
    EXPECT_EQ(erro.Fechar1->text(), QStringLiteral("Fechar"));
    EXPECT_EQ(erro.Fechar1->shortcut(), QKeySequence(Qt::Key_Return));
}

TEST_F(FErro, MostraTextoTraduzidoEGuardaOTecnico) {
    const QString tecnica = QStringLiteral("ERRO: pedido bloqueado (teste janela) no lote 7");
    // The action runs while the window is being displayed and takes the place of the user. Its
    // return value is the dialog's result, so no modal loop waits for input.
    executor.acao = [&](QDialog& j) {
        test::salvaTela(j, QStringLiteral("f_erro"));
        return QDialog::Accepted;
    };
    erro.Translate(nullptr, tecnica);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
    EXPECT_EQ(executor.exibidas[0].texto, QStringLiteral("O pedido está bloqueado. Por favor verifique."));
    EXPECT_EQ(erro.sMensagemTecnica(), tecnica);
    EXPECT_TRUE(QFile::exists(QStringLiteral(ZEPRA_PASTA_TELAS "/f_erro.png")));
}

TEST_F(FErro, DuasMensagensSeguidasCopiaASegunda) {
    erro.Translate(nullptr, QStringLiteral("ERRO: pedido bloqueado (teste janela)"));
    erro.Translate(nullptr, QStringLiteral("ERRO: cliente 315 inativo (teste janela)"));
    ASSERT_EQ(executor.exibidas.size(), 2u);
    EXPECT_EQ(memo(), QStringLiteral("O cliente 315 está inativo."));  // replaced, not appended
    // The copied text pairs the second translation with the second raw message. A leftover from
    // the first error in either half would break the comparison.
    erro.Copiarinformaestcnicas1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\nO cliente 315 está inativo.\r\n\r\n"
                             "****** Mensagem Técnica ******\r\nERRO: cliente 315 inativo (teste janela)\r\n"));
}

TEST_F(FErro, SemTraducaoMostraOTextoOriginal) {
    // the translating function is missing
    conn.execute("ALTER FUNCTION zepra_pkg_erro.mensagem_erro(text) RENAME TO mensagem_erro_fora");
    erro.Translate(nullptr, QStringLiteral("ERRO: pedido bloqueado (teste janela)"));
    // The function gets its name back before the first assertion. An ASSERT that fails leaves the
    // test at once and would otherwise keep the function renamed for the tests that follow.
    conn.execute("ALTER FUNCTION zepra_pkg_erro.mensagem_erro_fora(text) RENAME TO mensagem_erro");
    // no connection at all
    erro.DefineConexao(nullptr);
    erro.Translate(nullptr, QStringLiteral("connection to server was lost"));
    // a closed connection
    db::Connection fechada;
    erro.DefineConexao(&fechada);
    erro.Translate(nullptr, QStringLiteral("terceira"));

    ASSERT_EQ(executor.exibidas.size(), 3u);
    EXPECT_EQ(executor.exibidas[0].texto, QStringLiteral("ERRO: pedido bloqueado (teste janela)"));
    EXPECT_EQ(executor.exibidas[1].texto, QStringLiteral("connection to server was lost"));
    EXPECT_EQ(executor.exibidas[2].texto, QStringLiteral("terceira"));
    EXPECT_EQ(erro.sMensagemTecnica(), QStringLiteral("terceira"));
}

TEST_F(FErro, MensagemDeExcecao) {
    // The exception overload must send what() through the same lookup as plain text: the group
    // captures 9 and the message is translated.
    erro.Translate(nullptr, std::runtime_error("ERRO: cliente 9 inativo (teste janela)"));
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].texto, QStringLiteral("O cliente 9 está inativo."));
}

TEST_F(FErro, FechamComResultadoOk) {
    // "&OK", and Enter (the "Fechar" item)
    std::vector<int> resultados;
    executor.acao = [&](QDialog& j) {
        // -1 is neither Accepted nor Rejected, so the value read after the click can only have
        // been set by the closing itself.
        j.setResult(-1);
        erro.SpeedButton1->click();
        resultados.push_back(j.result());
        // Accepting a QDialog hides it, so it is shown again before the second way of closing is
        // tried.
        j.show();
        j.setResult(-1);
        // The key goes to the read-only memo and not to the button, so this checks that Enter
        // closes the window even with the memo as its target.
        QTest::keyClick(erro.Memo1, Qt::Key_Return);
        resultados.push_back(j.result());
        return j.result();
    };
    erro.Translate(nullptr, QStringLiteral("qualquer"));
    EXPECT_EQ(resultados, (std::vector<int>{QDialog::Accepted, QDialog::Accepted}));
}

TEST_F(FErro, ErroDuranteAExibicaoSoTrocaOTexto) {
    int exibicoes = 0;
    executor.acao = [&](QDialog&) {
        ++exibicoes;
        // Reports a second error from inside the display of the first. If the nested call opened
        // its own window, this action would run again and call itself without end; exibicoes
        // staying at 1 shows that only the text changed.
        erro.Translate(nullptr, QStringLiteral("ERRO: cliente 2 inativo (teste janela)"));
        return QDialog::Accepted;
    };
    erro.Translate(nullptr, QStringLiteral("primeira"));
    EXPECT_EQ(exibicoes, 1);
    EXPECT_EQ(memo(), QStringLiteral("O cliente 2 está inativo."));
}
