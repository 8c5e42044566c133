// The data module: a connection of its own (installation settings, role, formats, company) and
// the grid translation file.
#include "common/db/error.h"
#include "common/forms/localizador_grade.h"
#include "host/datamodule_library.h"
#include "modulo_teste.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

using namespace zepra;

namespace {

// The assertion needs a void function and, when it fails, leaves only this helper, so the calling
// test goes on although it is already marked as failed. The QFile destructor closes the file, so
// the bytes are on disk before the caller reads them.
void escreve(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// A workstation login, member of the application role, for the connections the module opens.
class ConexaoPropria : public ::testing::Test {
protected:
    // Runs once for each suite built on this fixture, so the roles are created again for the
    // parameterised one. Dropping first also clears roles that an interrupted run with the same
    // process id left. The _fora login gets no membership in zepra_user, which is what its test
    // relies on.
    static void SetUpTestSuite() {
        db::Connection admin = test::connect();
        admin.executeScript("DROP ROLE IF EXISTS " + login() + "; CREATE ROLE " + login() +
                            " LOGIN PASSWORD 'senha-da-estacao'; GRANT zepra_user TO " + login() + ";"
                            "DROP ROLE IF EXISTS " + login() + "_fora; CREATE ROLE " + login() + "_fora LOGIN;");
    }
    static void TearDownTestSuite() {
        db::Connection admin = test::connect();
        admin.executeScript("DROP ROLE IF EXISTS " + login() + "; DROP ROLE IF EXISTS " + login() + "_fora;");
    }
    // PostgreSQL roles belong to the whole server, not to one database; the process id keeps test
    // programs running at the same time from dropping each other's logins.
    static std::string login() { return "t_estacao_" + std::to_string(getpid()); }

    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        ini = pasta.filePath(QStringLiteral("zepra.ini"));
    }

    // Has to run before Open(): SetUp only works out the path, and no file exists there until this
    // writes it.
    void configura(const std::string& usuario) {
        escreve(ini, QByteArray("[Banco]\ndbname=") + QByteArray::fromStdString(test::databaseName()) +
                         "\nuser=" + QByteArray::fromStdString(usuario) +
                         "\npassword=senha-da-estacao\napplication_name=zepra_teste\n");
    }

    QTemporaryDir pasta;
    QString ini;
};

struct CasoEmpresa {
    const char* nome;
    const char* valor;  ///< nullptr: no DEFAULT COMPANY line
    // What get_empresa() must return on the connection once Open() has finished.
    int empresa;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one ConexaoPropria already has.
class EmpresaPadraoTeste : public ConexaoPropria, public ::testing::WithParamInterface<CasoEmpresa> {};

} // namespace

TEST_P(EmpresaPadraoTeste, DepoisDeConectar) {
    configura(login());
    host::TDataModule_Library dm(pasta.path());
    dm.Database1.ArquivoConfiguracao = ini;
    dm.Database1.Params = {QStringLiteral("LANGUAGE=2")};
    // A null value adds no line at all, while an empty one adds "DEFAULT COMPANY=" with nothing
    // after it. Both cases are expected to end in company 1.
    if (GetParam().valor) dm.Database1.Params << QStringLiteral("DEFAULT COMPANY=") + QString::fromUtf8(GetParam().valor);
    dm.Database1.Open();
    ASSERT_TRUE(dm.Database1.Connected());
    EXPECT_FALSE(dm.Database1.HandleAdotado());
    const db::Connection& c = dm.Database1.Conexao();
    // Read together with session_user below: the login stays the workstation's and only the
    // current role changes, which shows a role switch rather than a direct login as zepra_user.
    EXPECT_EQ(c.queryValue("SELECT current_user::text").toString(), QStringLiteral("zepra_user"));
    EXPECT_EQ(c.queryValue("SELECT session_user::text").toString(), QString::fromStdString(login()));
    // DMY makes the server read an ambiguous date day first: 03/04/2024 is 3 April.
    EXPECT_EQ(c.queryValue("SELECT current_setting('datestyle')").toString(), QStringLiteral("ISO, DMY"));
    EXPECT_EQ(c.queryValue("SELECT zepra_pkg_zepra.get_empresa()").toInt(), GetParam().empresa);
    // the role works: the session table is reachable through its view
    EXPECT_EQ(c.queryValue("SELECT count(*)::int FROM zepra.zepra_session").toInt(), 0);
    dm.Database1.Close();
    EXPECT_FALSE(dm.Database1.Connected());
}

// "7,9" gives 7, so the comma counts as a decimal separator and the fraction is cut, not rounded
// to 8. Text, an empty value and a missing line all fall back to 1.
INSTANTIATE_TEST_SUITE_P(Casos, EmpresaPadraoTeste,
                         ::testing::Values(CasoEmpresa{"inteira", "5", 5},
                                           CasoEmpresa{"decimal_com_virgula", "7,9", 7},
                                           CasoEmpresa{"nao_numero", "matriz", 1},
                                           CasoEmpresa{"vazia", "", 1},
                                           CasoEmpresa{"ausente", nullptr, 1}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The login itself succeeds and the failure comes afterwards, at the role switch, so Open() has a
// live connection to give up before the exception reaches the caller.
TEST_F(ConexaoPropria, LoginForaDoPapelNaoFicaConectado) {
    configura(login() + "_fora");
    host::TDataModule_Library dm(pasta.path());
    dm.Database1.ArquivoConfiguracao = ini;
    try {
        dm.Database1.Open();
        ADD_FAILURE() << "SET ROLE should have failed";
    } catch (const db::DbError& e) {
        // 42501 is PostgreSQL's insufficient_privilege. The code stays the same whatever language
        // the server writes its messages in.
        EXPECT_EQ(e.sqlstate(), "42501") << e.what();
    }
    EXPECT_FALSE(dm.Database1.Connected());
}

TEST_F(ConexaoPropria, SemArquivoDeConfiguracao) {
    host::TDataModule_Library dm(pasta.path());
    dm.Database1.ArquivoConfiguracao = pasta.filePath(QStringLiteral("nao_existe.ini"));
    EXPECT_THROW(dm.Database1.Open(), std::runtime_error);
    EXPECT_FALSE(dm.Database1.Connected());
}

// Walks through the order SetHandle() demands: refused while the module's own connection is open,
// accepted after Close().
TEST_F(ConexaoPropria, AdotarExigeConexaoPropriaFechada) {
    configura(login());
    host::TDataModule_Library dm(pasta.path());
    dm.Database1.ArquivoConfiguracao = ini;
    dm.Database1.Open();
    test::ConexaoHost outro;
    EXPECT_THROW(dm.Database1.SetHandle(outro.pg()), db::UsageError);
    dm.Database1.Close();
    dm.Database1.SetHandle(outro.pg());
    EXPECT_TRUE(dm.Database1.HandleAdotado());
    // an adopted connection is never opened again by Open, and no after-connect runs on it
    dm.Database1.Open();
    EXPECT_EQ(dm.Database1.Handle(), outro.pg());
    EXPECT_EQ(dm.Database1.Conexao().queryValue("SELECT current_user::text").toString(),
              QString::fromStdString(outro.valor("SELECT current_user")));
}

TEST(DataModule, FecharDatabase1FechaOsDatasets) {
    host::TDataModule_Library dm(QStringLiteral("/nao/existe"));
    test::ConexaoHost h;
    dm.Database1.SetHandle(h.pg());
    db::Dataset q("SELECT 1 AS um");
    q.open(dm.Database1.Conexao());
    // Database1 receives the dataset's address, so q has to stay alive until Close() below has
    // closed it through that pointer.
    dm.Database1.AnexaDataset(&q);
    dm.Database1.Close();
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(dm.Database1.Connected());
    EXPECT_EQ(PQstatus(h.pg()), CONNECTION_OK);
}

// The first "=" splits name from value, so "SENHA=a=b" yields "a=b". Names are found whatever
// their case, and the final line break adds no empty entry, which lets the text survive the round
// trip unchanged.
TEST(DataModule, ListaDeParametros) {
    host::TDatabase db;
    db.SetParamsText(QStringLiteral("USER NAME=ana\r\nLANGUAGE=2\r\nSENHA=a=b\r\n"));
    EXPECT_EQ(db.Params, QStringList({"USER NAME=ana", "LANGUAGE=2", "SENHA=a=b"}));
    EXPECT_EQ(db.ParamValue(QStringLiteral("language")), QStringLiteral("2"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("SENHA")), QStringLiteral("a=b"));
    EXPECT_EQ(db.ParamValue(QStringLiteral("AUSENTE")), QString());
    EXPECT_EQ(db.ParamsText(), QStringLiteral("USER NAME=ana\r\nLANGUAGE=2\r\nSENHA=a=b\r\n"));
    db.SetParamsText(QString());
    EXPECT_TRUE(db.Params.isEmpty());
}

// ---- translation file ----

struct CasoArquivoTraducao {
    const char* nome;
    const char* conteudo;  ///< nullptr: no file
    bool ativo;
    const char* texto;     ///< TextoGrade("Vazio", "<padrão>")
};

class ArquivoTraducaoTeste : public ::testing::TestWithParam<CasoArquivoTraducao> {};

// The constructor is what loads the translation, so the file must be in the folder before dm is
// created.
TEST_P(ArquivoTraducaoTeste, CriacaoDoDataModule) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    if (GetParam().conteudo)
        escreve(pasta.filePath(QStringLiteral("traducaodevexpress.ini")), GetParam().conteudo);
    host::TDataModule_Library dm(pasta.path());
    EXPECT_EQ(dm.cxLocalizer.Active(), GetParam().ativo);
    // The second argument is the fallback, returned when no translation is active. The function
    // takes no data module, so the loaded texts reach it through state shared outside dm.
    EXPECT_EQ(forms::TextoGrade(QStringLiteral("Vazio"), QStringLiteral("<padrão>")),
              QString::fromUtf8(GetParam().texto));
}

// With three sections the second one is used, hence "<Sem dados>"; with a single section, that
// one. A key standing before any section makes the whole file count as inactive.
INSTANTIATE_TEST_SUITE_P(
    Casos, ArquivoTraducaoTeste,
    ::testing::Values(
        CasoArquivoTraducao{"ausente", nullptr, false, "<padrão>"},
        CasoArquivoTraducao{"segundo_idioma",
                            "[English]\nVazio=<No data>\n[Português]\nVazio=<Sem dados>\n[Español]\nVazio=<Sin datos>\n",
                            true, "<Sem dados>"},
        CasoArquivoTraducao{"um_idioma_so", "[Português]\nVazio=<Nada>\n", true, "<Nada>"},
        CasoArquivoTraducao{"malformado", "Vazio=<fora de seção>\n[A]\n", false, "<padrão>"}),
    [](const auto& info) { return std::string(info.param.nome); });
