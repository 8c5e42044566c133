// The module as it ships: exactly three entry points, and zepra_host loading it into a process
// without Qt, which the module then gives an application object of its own.
#include "modulo_teste.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <dlfcn.h>

using namespace zepra;

TEST(ModuloCompilado, ExportaSoAsTresEntradas) {
    void* so = dlopen(ZEPRA_MODULO_SO, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(so, nullptr) << dlerror();
    for (const char* nome : {"DBSync", "Ex_F_IntegracaoPedidosRoteirizacao", "LibExit"})
        EXPECT_NE(dlsym(so, nome), nullptr) << nome;
    // nothing of the module's own code is visible
    for (const char* nome : {"_ZN5zepra4host6DBSyncEP7pg_conn", "_ZN5zepra4host6F_ErroE",
                             "_ZN5zepra4host16InicializaModuloEv"})
        EXPECT_EQ(dlsym(so, nome), nullptr) << nome;
    dlclose(so);
}

namespace {

class ZepraHost : public ::testing::Test {
protected:
    db::Connection admin = test::connect();
    QTemporaryDir configuracao;

    // Rows of the session table left by every connection (the test connects as a superuser
    // and reads the base table behind the per-connection view).
    int linhasDeTodasAsConexoes() {
        return admin.queryValue("SELECT count(*)::int FROM zepra.zepra_session_conexao").toInt();
    }

    int executa(const QStringList& argumentos, QString* saidaErro = nullptr, bool comTela = true) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (comTela) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // the window's remembered choices go to a folder of the test, not the account's
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configuracao.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZEPRA_HOST_EXE), argumentos);
        if (!p.waitForFinished(120000)) return -1;
        if (saidaErro) *saidaErro = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    QStringList base() const {
        return {QStringLiteral("--db"), QString::fromStdString(test::conninfo())};
    }
};

} // namespace

TEST_F(ZepraHost, ModuloLeEApagaASessaoDoHost) {
    admin.execute("DELETE FROM zepra.zepra_session_conexao");
    QString erro;
    EXPECT_EQ(executa(base() << "--idioma" << "3" << "--empresa" << "2" << "--param" << "SERVER NAME=erp"
                             << "--sem-janela",
                      &erro),
              0)
        << erro.toStdString();
    EXPECT_EQ(linhasDeTodasAsConexoes(), 0);
}

TEST_F(ZepraHost, SemModuloAsLinhasFicam) {
    // the same run with a module that cannot be loaded: the rows the host wrote stay behind,
    // which is what the test above shows the module removing
    admin.execute("DELETE FROM zepra.zepra_session_conexao");
    QString erro;
    EXPECT_EQ(executa(base() << "--biblioteca" << "/nao/existe/libzepra_roteirizacao.so" << "--sem-janela", &erro), 1);
    EXPECT_TRUE(erro.contains(QStringLiteral("/nao/existe"))) << erro.toStdString();
    EXPECT_EQ(linhasDeTodasAsConexoes(), 3);  // USER NAME, LANGUAGE, DEFAULT COMPANY
    admin.execute("DELETE FROM zepra.zepra_session_conexao");
}

TEST_F(ZepraHost, SemTelaNaoDerrubaOHost) {
    // no display at all: the module cannot create its windows; it says so and returns, and
    // the host goes on (its connection intact, its rows untouched)
    admin.execute("DELETE FROM zepra.zepra_session_conexao");
    QString erro;
    EXPECT_EQ(executa(base() << "--sem-janela", &erro, false), 0) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("Nenhuma tela disponível"))) << erro.toStdString();
    EXPECT_EQ(linhasDeTodasAsConexoes(), 3);
    admin.execute("DELETE FROM zepra.zepra_session_conexao");
}

TEST_F(ZepraHost, OpcaoInvalida) {
    QString erro;
    EXPECT_EQ(executa({QStringLiteral("--nada")}, &erro), 2);
    EXPECT_TRUE(erro.contains(QStringLiteral("uso: zepra_host")));
}
