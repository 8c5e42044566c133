// DBSync: the host's connection adopted (never closed), the session parameters read in order
// and deleted, the language, and the failures that end in the error window.
#include "common/forms/configuracao_modulo.h"
#include "common/forms/excecao.h"
#include "modulo_teste.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

#include <unistd.h>

using namespace zepra;
using zepra::test::ModuloTeste;

// The rows are inserted out of order on purpose: the list must follow the third value, 1 to 5.
// Every "*BDE*" is removed from a name, not just the leading one, so "*BDE*A*BDE*B" becomes "AB".
// The row without the marker has order 0 and would come first if it were taken by mistake.
TEST_F(ModuloTeste, LeOsParametrosEmOrdemEApagaOs) {
    host.sessao({{"*BDE*LANGUAGE", "2", 3},
                 {"*BDE*USER NAME", "estacao01", 1},
                 {"*BDE*DEFAULT COMPANY", "5", 2},
                 {"*BDE*A*BDE*B", "marcador no meio", 4},
                 {"*BDE*VAZIO", "", 5},
                 {"OUTRO SISTEMA", "não é do módulo", 0}});
    ::DBSync(nullptr, host.pg(), nullptr);

    // Failures inside DBSync do not reach the caller as exceptions; they show a window, which the
    // executor records. An empty list therefore means no error was reported.
    EXPECT_TRUE(executor.exibidas.empty());
    EXPECT_EQ(parametros(), QStringList({"USER NAME=estacao01", "DEFAULT COMPANY=5", "LANGUAGE=2",
                                         "AB=marcador no meio", "VAZIO="}));
    EXPECT_EQ(idioma(), 2);
    EXPECT_EQ(host::DataModule_Library->Database1.ParamValue("default company"), QStringLiteral("5"));
    // only the module's rows are gone
    EXPECT_EQ(host.linhasSessao(), 1);
    EXPECT_EQ(host.valor("SELECT name FROM zepra.zepra_session"), "OUTRO SISTEMA");
    // the module works on the host's own connection
    const auto& db = host::DataModule_Library->Database1;
    EXPECT_TRUE(db.HandleAdotado());
    EXPECT_EQ(db.Handle(), host.pg());
    // Equal backend process ids prove that the module's statements run in the host's own server
    // session, not in a second connection to the same database.
    EXPECT_EQ(db.Conexao().queryValue("SELECT pg_backend_pid()").toInt(), PQbackendPID(host.pg()));
    EXPECT_TRUE(forms::ManipuladorExcecaoInstalado());
    EXPECT_EQ(forms::FormatoModulo().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
}

struct CasoIdioma {
    const char* nome;
    const char* valor;  ///< nullptr: no LANGUAGE row
    int idioma;
};

class IdiomaTeste : public ModuloTeste, public ::testing::WithParamInterface<CasoIdioma> {};

// A bad language is not an error: the fallback to 1 happens without a window.
TEST_P(IdiomaTeste, IdiomaAtivo) {
    if (GetParam().valor) host.sessao({{"*BDE*LANGUAGE", GetParam().valor, 1}});
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_EQ(idioma(), GetParam().idioma);
    EXPECT_TRUE(executor.exibidas.empty());
}

// Blanks around the number are ignored, but "2.5" is not cut to 2 as a decimal company number
// would be; it counts as invalid and gives 1. Numbers outside 1 to 3, such as 0 and 7, also give
// 1.
INSTANTIATE_TEST_SUITE_P(Casos, IdiomaTeste,
                         ::testing::Values(CasoIdioma{"portugues", "1", 1},
                                           CasoIdioma{"espanhol", "2", 2},
                                           CasoIdioma{"ingles", "3", 3},
                                           CasoIdioma{"com_espacos", " 3 ", 3},
                                           CasoIdioma{"nao_numero", "inglês", 1},
                                           CasoIdioma{"fracionario", "2.5", 1},
                                           CasoIdioma{"vazio", "", 1},
                                           CasoIdioma{"fora_da_faixa", "7", 1},
                                           CasoIdioma{"zero", "0", 1},
                                           CasoIdioma{"ausente", nullptr, 1}),
                         [](const auto& info) { return std::string(info.param.nome); });

struct CasoTraducao {
    const char* nome;
    const char* idioma;  ///< the session's LANGUAGE
    const char* sim;
    const char* nao;
    const char* cancelar;
};

class TraducaoQtTeste : public ModuloTeste, public ::testing::WithParamInterface<CasoTraducao> {};

// Qt's own buttons speak the session's language; a later DBSync in another language replaces
// the first one's texts.
TEST_P(TraducaoQtTeste, BotoesPadraoNoIdiomaDaSessao) {
    const CasoTraducao& c = GetParam();
    host.sessao({{"*BDE*LANGUAGE", c.idioma, 1}});
    ::DBSync(nullptr, host.pg(), nullptr);
    // Created after DBSync so that its buttons take their texts from the translation just
    // installed.
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Qt marks the keyboard shortcut with "&" inside the text, as in "&Yes". The removal works on
    // the copy text() returns, so the button keeps its shortcut.
    auto texto = [&](QMessageBox::StandardButton b) { return caixa.button(b)->text().remove(u'&'); };
    EXPECT_EQ(texto(QMessageBox::Yes), QString::fromUtf8(c.sim));
    EXPECT_EQ(texto(QMessageBox::No), QString::fromUtf8(c.nao));
    EXPECT_EQ(texto(QMessageBox::Cancel), QString::fromUtf8(c.cancelar));
}

// In the default order these run in one process, so each language has to replace the one before
// it; run alone, a case checks only its own. The Yes button is the telling one: "Cancelar" is the
// same in Portuguese and Spanish, and "No" in English and Spanish.
INSTANTIATE_TEST_SUITE_P(Casos, TraducaoQtTeste,
                         ::testing::Values(CasoTraducao{"portugues", "1", "Sim", "Não", "Cancelar"},
                                           CasoTraducao{"ingles_depois", "3", "Yes", "No", "Cancel"},
                                           CasoTraducao{"espanhol", "2", "Sí", "No", "Cancelar"},
                                           CasoTraducao{"invalido_e_portugues", "x", "Sim", "Não", "Cancelar"}),
                         [](const auto& info) { return std::string(info.param.nome); });

struct CasoLocale {
    const char* nome;
    const char* idioma;  ///< the session's LANGUAGE
    const char* local;   ///< QLocale's name
    const char* mes;     ///< December in the calendars
    const char* pasta;   ///< a folder's type in the file dialogs
};

class LocaleQtTeste : public ModuloTeste, public ::testing::WithParamInterface<CasoLocale> {};

// Dates, calendars and file dialogs speak the session's language whatever the machine's
// own locale is.
TEST_P(LocaleQtTeste, DatasECalendariosNoIdiomaDaSessao) {
    const CasoLocale& c = GetParam();
    host.sessao({{"*BDE*LANGUAGE", c.idioma, 1}});
    ::DBSync(nullptr, host.pg(), nullptr);
    // A default-constructed QLocale is the application's default locale, which widgets without a
    // locale of their own take over, as the date field below does.
    EXPECT_EQ(QLocale().name(), QString::fromLatin1(c.local));
    QDateEdit data;
    // Without the popup, calendarWidget() returns null and the month check below would dereference
    // it.
    data.setCalendarPopup(true);
    EXPECT_EQ(data.locale().name(), QString::fromLatin1(c.local));
    EXPECT_EQ(data.calendarWidget()->locale().monthName(12), QString::fromUtf8(c.mes));
    // The word for a folder comes from Qt's translation files, not from QLocale, so this covers
    // the translator while the checks above cover the locale.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QString::fromUtf8(c.pasta));
}

INSTANTIATE_TEST_SUITE_P(Casos, LocaleQtTeste,
                         ::testing::Values(CasoLocale{"portugues", "1", "pt_BR", "dezembro", "Pasta"},
                                           CasoLocale{"ingles", "3", "en_US", "December", "Folder"},
                                           CasoLocale{"sem_idioma_e_portugues", "", "pt_BR", "dezembro", "Pasta"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Three calls in a row on one connection: each must rebuild the list from the rows present at that
// moment and keep nothing from the call before.
TEST_F(ModuloTeste, SessaoVaziaESegundoDBSyncSemLinhas) {
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_TRUE(parametros().isEmpty());
    EXPECT_EQ(idioma(), 1);

    host.sessao({{"*BDE*LANGUAGE", "3", 1}});
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_EQ(parametros(), QStringList({"LANGUAGE=3"}));
    EXPECT_EQ(idioma(), 3);

    // the rows were deleted: without new ones the list empties and the language falls back
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_TRUE(parametros().isEmpty());
    EXPECT_EQ(idioma(), 1);
    EXPECT_TRUE(executor.exibidas.empty());
}

// TearDown calls LibExit again after this test has already done so, so a second call with nothing
// left to free has to be harmless.
TEST_F(ModuloTeste, ConexaoDoHostSobrevive) {
    host.sessao({{"*BDE*LANGUAGE", "2", 1}});
    ::DBSync(nullptr, host.pg(), nullptr);
    ::DBSync(nullptr, host.pg(), nullptr);  // closing Database1 before adopting again
    ::LibExit();
    EXPECT_EQ(host::DataModule_Library, nullptr);
    EXPECT_EQ(host::F_Erro, nullptr);
    EXPECT_FALSE(forms::ManipuladorExcecaoInstalado());
    // A fatal check, because the query after it means something only on a live connection.
    ASSERT_EQ(PQstatus(host.pg()), CONNECTION_OK);
    EXPECT_EQ(host.valor("SELECT 40 + 2"), "42");
}

TEST_F(ModuloTeste, DentroDaTransacaoDoHost) {
    // Written before BEGIN, so these rows are already committed. Inside the transaction, the
    // rollback would undo them too and the final count would be 0 instead of 2.
    host.sessao({{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "3", 2}});
    ASSERT_EQ(host.executa("BEGIN"), "");
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_EQ(parametros(), QStringList({"LANGUAGE=2", "DEFAULT COMPANY=3"}));
    // The same connection sees its own deletion before any commit.
    EXPECT_EQ(host.linhasSessao(), 0);
    // the host's transaction is still open and usable; its rollback brings the rows back
    EXPECT_EQ(PQtransactionStatus(host.pg()), PQTRANS_INTRANS);
    ASSERT_EQ(host.executa("ROLLBACK"), "");
    EXPECT_EQ(host.linhasSessao(), 2);
}

TEST_F(ModuloTeste, SemConexaoDoHostVaiAJanelaDeErro) {
    ::DBSync(nullptr, nullptr, nullptr);
    // Fatal because the lines below index the first entry.
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
    EXPECT_EQ(executor.exibidas[0].texto,
              QStringLiteral("O aplicativo não informou a conexão com o banco de dados."));
    // The data module exists even though DBSync failed; only its connection is missing, which is
    // why a later call can succeed.
    EXPECT_FALSE(host::DataModule_Library->Database1.Connected());
    // the module is still usable afterwards
    ::DBSync(nullptr, host.pg(), nullptr);
    EXPECT_TRUE(host::DataModule_Library->Database1.Connected());
    // The executor keeps its entries across calls, so a count still at 1 means the second DBSync
    // showed nothing.
    EXPECT_EQ(executor.exibidas.size(), 1u);
}

TEST_F(ModuloTeste, ConexaoDoHostFechada) {
    // libpq returns an object even when the connection fails. The module thus gets a pointer that
    // is not null but has a bad status, unlike the test above, and the object still has to be
    // released with PQfinish.
    PGconn* morta = PQconnectdb("dbname=banco_que_nao_existe_zepra");
    ASSERT_NE(PQstatus(morta), CONNECTION_OK);
    ::DBSync(nullptr, morta, nullptr);
    PQfinish(morta);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
    EXPECT_FALSE(host::DataModule_Library->Database1.Connected());
}

// A workstation login that may write the session rows but not delete them.
TEST_F(ModuloTeste, SemPermissaoDeApagarASessao) {
    db::Connection admin = test::connect();
    const std::string papel = "t_sem_delete_" + std::to_string(getpid());
    // The REVOKE changes the shared role, not just the new login, and lasts until the GRANT at the
    // end of the test. INSERT stays allowed, so the session rows can still be written.
    admin.executeScript("DROP ROLE IF EXISTS " + papel + "; CREATE ROLE " + papel +
                        " LOGIN; GRANT zepra_user TO " + papel + ";"
                        "REVOKE DELETE ON zepra.zepra_session FROM zepra_user;");
    {
        // The block ends this login's connection before its role is dropped. LibExit is called
        // inside it, while the adopted connection is still open.
        test::ConexaoHost estacao(test::conninfo() + " user=" + papel);
        ASSERT_TRUE(estacao.aberta()) << estacao.erro();
        estacao.sessao({{"*BDE*LANGUAGE", "2", 1}, {"*BDE*USER NAME", papel, 2}});
        ::DBSync(nullptr, estacao.pg(), nullptr);

        ASSERT_EQ(executor.exibidas.size(), 1u);
        EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
        // the user reads the database's text for a refused permission; the technical text
        // names the step that failed
        const QString texto = executor.exibidas[0].texto;
        EXPECT_TRUE(texto.contains(QStringLiteral("zepra_session"))) << texto.toStdString();
        // F_Erro outlives the display of its window, so the technical text can still be read here.
        const QString tecnica = host::F_Erro->sMensagemTecnica();
        EXPECT_TRUE(tecnica.startsWith(QStringLiteral(
            "Não foi possível ler e apagar os parâmetros da sessão (zepra.zepra_session): ")))
            << tecnica.toStdString();
        // nothing was deleted, the language was not set, the host's connection still works
        EXPECT_EQ(estacao.linhasSessao(), 2);
        // The row asked for language 2; 1 shows that the failure came before the language was
        // applied.
        EXPECT_EQ(idioma(), 1);
        // Idle means that no transaction, open or failed, was left behind on the host's
        // connection.
        EXPECT_EQ(PQtransactionStatus(estacao.pg()), PQTRANS_IDLE);
        ::LibExit();
    }
    admin.executeScript("GRANT DELETE ON zepra.zepra_session TO zepra_user; DROP ROLE " + papel + ";");
}
