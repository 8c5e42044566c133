/*
 * Exercises the common helpers against a live test database: server clock and session, company
 * names, sequences, single-value lookups and the stored lists for IN clauses. The fixture opens a
 * new connection for each test, which matters because the current company and the lists belong to
 * the session. List tests write through the helpers and count the rows with plain SQL on the same
 * connection. Text replacement and the scripted interaction are tested without a database, and
 * error translation both with and without one.
 */
#include "common/db/error.h"
#include "common/interaction.h"
#include "common/mensagem_erro.h"
#include "common/u_zepra.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace zepra;

namespace {

class UZepra : public ::testing::Test {
protected:
    db::Connection conn = test::connect();

    // Pastes the condition into the statement as it stands, so it is meant for fixed text written
    // in the tests. It counts what conn sees, not the lists of other connections.
    int count(const std::string& where) {
        return conn.queryValue("SELECT count(*)::int FROM zepra.clausula_in WHERE " + where).toInt();
    }
};

} // namespace

TEST_F(UZepra, ServerClockAndSession) {
    QDateTime server = DataHoraServidor(conn);
    EXPECT_TRUE(server.isValid());
    // The server time comes in whole seconds, so it can be compared with stored values that carry
    // no fraction.
    EXPECT_EQ(server.time().msec(), 0);
    // The company is session state on the server: it is set with SQL here and read back by
    // EmpresaAtual over the same connection.
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", 7}});
    EXPECT_EQ(EmpresaAtual(conn), 7);
    EXPECT_FALSE(UsuarioBanco(conn).isEmpty());
    EXPECT_GT(CodigoUsuarioBanco(conn), 0);
}

TEST_F(UZepra, NomeEmpresa) {
    // No transaction is opened here, so the row outlives the test; deleting it first keeps a
    // second run from colliding with it.
    conn.execute("DELETE FROM zepra_fis.empresa WHERE codigo_empresa = 901");
    conn.execute("INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (901, 'Frigorífico Ação Ltda')");
    EXPECT_EQ(NomeEmpresa(conn, 901), QString("FRIGORÍFICO AÇÃO LTDA"));
    EXPECT_EQ(NomeEmpresa(conn, 98765), QString());
    // no statement at all for 0 or less: works even on a closed connection
    db::Connection closed;
    EXPECT_EQ(NomeEmpresa(closed, 0), QString("<Todas>"));
    EXPECT_EQ(NomeEmpresa(closed, -3), QString("<Todas>"));
}

TEST_F(UZepra, ProximoValorSequencia) {
    double a = ProximoValorSequencia(conn, "  ZEPRA_VEN.SQ_ROMANEIO ");
    // The same sequence without the spaces and in lower case: the name is trimmed and its case
    // ignored. The + 1 holds as long as no other session draws a value in between.
    double b = ProximoValorSequencia(conn, "zepra_ven.sq_romaneio");
    EXPECT_EQ(b, a + 1);
    // A missing sequence, a table, text that is no name and an empty name get the same error. The
    // message quotes the name trimmed but in its original case.
    for (const char* bad : {"ZEPRA_VEN.SQ_NAO_EXISTE", "zepra_ven.pedido", "x; drop table y", ""}) {
        try {
            ProximoValorSequencia(conn, QString("  ") + bad + " ");
            FAIL() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Sequence " + std::string(bad) + " não existe!");
        }
    }
}

// After an error PostgreSQL refuses further statements in the transaction until a rollback. The
// second call can succeed only if the failed lookup left the caller's transaction usable.
TEST_F(UZepra, FailedSequenceDoesNotAbortTheCallersTransaction) {
    conn.executeScript("BEGIN");
    EXPECT_THROW(ProximoValorSequencia(conn, "ZEPRA.NADA"), std::runtime_error);
    EXPECT_NO_THROW(ProximoValorSequencia(conn, "ZEPRA_VEN.SQ_ROMANEIO"));
    conn.executeScript("ROLLBACK");
}

TEST_F(UZepra, BuscaValor) {
    conn.execute("DELETE FROM zepra_fis.empresa WHERE codigo_empresa IN (902, 903)");
    conn.execute("INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (902, 'Um'), (903, 'Dois')");
    EXPECT_EQ(BuscaValor(conn, "ZEPRA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 902).toString(), "Um");
    EXPECT_EQ(BuscaValor(conn, "ZEPRA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 902.0).toString(), "Um");
    // With two columns in the list, the value of the first comes back. The key may be an int, a
    // double or text, and the extra condition is applied together with it.
    EXPECT_EQ(BuscaValor(conn, "ZEPRA_FIS.EMPRESA", "RAZAO_SOCIAL, CODIGO_EMPRESA", "CODIGO_EMPRESA",
                         "RAZAO_SOCIAL LIKE 'D%'", QString("903")).toString(), "Dois");
    QVariant none = BuscaValor(conn, "ZEPRA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                               "RAZAO_SOCIAL LIKE 'X%'", 903);
    // A row excluded by the extra condition gives the same null QVariant as a key that does not
    // exist.
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(BuscaValor(conn, "ZEPRA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", 99999).isNull());
}

TEST_F(UZepra, ClausulaInByValueType) {
    LimpaClausulaIn(conn, 1);
    InsereClausulaIn(conn, 1, 15);
    InsereClausulaIn(conn, 1, 2.0);  // a sequence value arrives as a double
    // A short is accepted while a qlonglong is refused below: the choice goes by the variant's
    // type, not by whether the value would fit.
    InsereClausulaIn(conn, 1, QVariant::fromValue<short>(3));
    InsereClausulaIn(conn, 2, QDate(2026, 12, 15));
    InsereClausulaIn(conn, 3, QString("São Paulo"));
    // Each value lands in the column of its type and the other columns stay NULL.
    EXPECT_EQ(count("chave = 1 AND numero IN (15, 2, 3) AND data IS NULL AND caracter IS NULL"), 3);
    EXPECT_EQ(count("chave = 2 AND data = DATE '2026-12-15' AND numero IS NULL"), 1);
    EXPECT_EQ(count("chave = 3 AND caracter = 'São Paulo'"), 1);

    const std::vector<QVariant> refused = {QVariant(true), QVariant(qlonglong(5)), QVariant(),
                                           QVariant(QMetaType::fromType<int>()), QVariant(QTime(1, 2))};
    for (const auto& v : refused) {
        try {
            InsereClausulaIn(conn, 4, v);
            FAIL() << v.typeName();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
    EXPECT_EQ(count("chave = 4"), 0);

    LimpaClausulaIn(conn, 1);
    EXPECT_EQ(count("chave = 1"), 0);
    // Clearing goes by key, so one row each remains under 2 and 3. Those keys were not cleared
    // beforehand: the count relies on a new connection starting with no lists.
    EXPECT_EQ(count("chave IN (2, 3)"), 2);
}

TEST_F(UZepra, ClausulaInListIsAllOrNothing) {
    LimpaClausulaIn(conn, 1);
    std::vector<QVariant> values;
    for (int i = 1; i <= 5000; ++i) values.emplace_back(i);
    InsereClausulaIn(conn, 1, values);
    EXPECT_EQ(count("chave = 1"), 5000);
    // The sum, 12502500, backs up the count: a lost value made up for by a repeated one would
    // normally change it.
    EXPECT_EQ(conn.queryValue("SELECT sum(numero)::bigint FROM zepra.clausula_in WHERE chave = 1").toLongLong(),
              5000LL * 5001 / 2);
    // The valid 1 comes before the refused bool, so a list written value by value up to the error
    // would leave a row behind.
    EXPECT_THROW(InsereClausulaIn(conn, 2, std::vector<QVariant>{1, QVariant(true)}), std::runtime_error);
    EXPECT_EQ(count("chave = 2"), 0);
}

TEST_F(UZepra, ClausulaInListsAreKeptApartPerConnection) {
    // Both sessions use key 1 on purpose; clearing it in one must leave the 100 of the other in
    // place.
    db::Connection other = test::connect();
    LimpaClausulaIn(conn, 1);
    LimpaClausulaIn(other, 1);
    InsereClausulaIn(conn, 1, 100);
    InsereClausulaIn(other, 1, 200);
    InsereClausulaIn(other, 1, 201);
    EXPECT_EQ(conn.queryValue("SELECT count(*)::int FROM zepra.clausula_in WHERE chave = 1").toInt(), 1);
    EXPECT_EQ(other.queryValue("SELECT count(*)::int FROM zepra.clausula_in WHERE chave = 1").toInt(), 2);
    LimpaClausulaIn(other, 1);
    EXPECT_EQ(conn.queryValue("SELECT min(numero)::int FROM zepra.clausula_in WHERE chave = 1").toInt(), 100);
}

// Replacement goes left to right without overlap: in "aaa" the first two letters become "b" and
// the last stays, giving "ba". An empty search text returns the input unchanged.
TEST(SubstituiTexto, Cases) {
    struct Case {
        const char *text, *from, *to, *expected;
    } cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"a.b.c", ".", ",", "a,b,c"},
        {"xx", "x", "xx", "xxxx"},  // replacements are not scanned again
        {"", "a", "b", ""},
        {"São João", "ã", "a", "Sao Joao"},
        {"abc", "abcd", "z", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituiTexto(c.text, c.from, c.to), QString(c.expected)) << c.text << " " << c.from;
}

TEST_F(UZepra, TranslatedErrorFallsBackToTheRawText) {
    // This connection was never opened, so no translation can be looked up and the raw text has to
    // come back instead of a second error.
    db::Connection closed;
    EXPECT_EQ(MensagemErroTraduzida(closed, "ERRO X"), QString("ERRO X"));
    const QString raw = "texto sem padrão conhecido 12345";
    EXPECT_TRUE(MensagemErroTraduzida(conn, raw).contains("12345"));
}

// Answers are used up in order. Once they run out, confirm() gives false and chooseSaveFile() an
// empty name, and those unanswered calls are still recorded: 3 questions for 2 answers, 2 dialogs
// for 1.
TEST(ScriptedInteractionTest, AnswersInOrderAndRecords) {
    ScriptedInteraction ui;
    ui.confirmAnswers = {true, false};
    ui.fileAnswers = {"/tmp/a.xls"};
    EXPECT_TRUE(ui.confirm("q1"));
    EXPECT_FALSE(ui.confirm("q2"));
    EXPECT_FALSE(ui.confirm("q3"));  // default
    EXPECT_EQ(ui.chooseSaveFile("t", "f"), QString("/tmp/a.xls"));
    EXPECT_EQ(ui.chooseSaveFile("t", "f"), QString());
    ui.message(MessageKind::Warning, "w");
    ui.message(MessageKind::Information, "i");
    EXPECT_EQ(ui.messagesOf(MessageKind::Warning), std::vector<QString>{"w"});
    EXPECT_EQ(ui.questions.size(), 3u);
    EXPECT_EQ(ui.fileDialogs, 2);
}
