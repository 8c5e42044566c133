// Files the user names for the module to write: never over something that is not a plain file,
// whole or not at all, with the permissions the target had (0600 for a new one).
#include "common/arquivo_saida.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace zepra;

namespace {

// The POSIX calls need the path in the file system's own encoding. The returned array lives until
// the end of the full expression, so constData() on it is valid inside a call but must not be
// kept.
QByteArray Nome(const QString& caminho) { return QFile::encodeName(caminho); }

// Uses lstat, which looks at the link itself: a link reports S_IFLNK even when it is broken or
// part of a loop. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
mode_t Tipo(const QString& caminho) {
    struct stat st {};
    EXPECT_EQ(::lstat(Nome(caminho).constData(), &st), 0) << caminho.toStdString();
    return st.st_mode & S_IFMT;
}

// Uses stat, which follows links, so for a link this gives the mode of the file behind it. The
// mask 07777 keeps setuid, setgid and sticky along with the nine permission bits.
mode_t Permissoes(const QString& caminho) {
    struct stat st {};
    EXPECT_EQ(::stat(Nome(caminho).constData(), &st), 0) << caminho.toStdString();
    return st.st_mode & 07777;
}

QByteArray Conteudo(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

// Prepares a file with plain QFile, so the starting state does not depend on the function under
// test. The bytes are flushed when f is closed on leaving the scope.
void Grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Turns the outcome into text, so that a missing error shows up as a plain mismatch. An exception
// that is not a runtime_error passes through and fails the test.
std::string Erro(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// ---- targets that are refused ----

struct CasoEspecial {
    const char* nome;
    /// Makes the target in the folder; returns its path.
    std::function<QString(const QString& pasta)> prepara;
    mode_t tipo;          ///< what it still is afterwards
    const char* motivo;   ///< in the message, after the quoted path
};

class AlvoEspecial : public ::testing::TestWithParam<CasoEspecial> {};

TEST_P(AlvoEspecial, RecusadoEDeixadoComoEstava) {
    QTemporaryDir pasta;
    const auto& c = GetParam();
    const QString alvo = c.prepara(pasta.path());
    // Hidden brings in dot files, where a temporary could sit, and System brings in FIFOs and
    // broken links, which QDir otherwise leaves out. The listing is taken after the target is
    // made, so the target belongs to both sides of the comparison.
    const QStringList antes = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    const std::string erro = Erro([&] { GravaArquivoSaida(alvo, "[]"); });
    EXPECT_EQ(erro, "o arquivo \"" + alvo.toStdString() + "\" " + c.motivo + "; nada foi gravado.");
    // Replacing the target by a rename would leave a plain file here, even if the message were
    // right.
    EXPECT_EQ(Tipo(alvo), c.tipo);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              antes)
        << "no temporary file left";
}

// Nobody reads from this FIFO: an ordinary open for writing would block until a reader came, so a
// writer that did not check the type first would hang the test.
QString Fifo(const QString& pasta) {
    const QString c = pasta + QStringLiteral("/fila");
    EXPECT_EQ(::mkfifo(Nome(c).constData(), 0644), 0);
    return c;
}

// symlink does not ask whether its target exists, which is what lets the broken-link case point at
// a missing name.
QString Link(const QString& pasta, const QString& para) {
    const QString c = pasta + QStringLiteral("/link");
    EXPECT_EQ(::symlink(Nome(para).constData(), Nome(c).constData()), 0);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, AlvoEspecial,
    ::testing::Values(
        CasoEspecial{"fifo", Fifo, S_IFIFO, "existe e é um FIFO, não um arquivo comum"},
        CasoEspecial{"pasta",
                     [](const QString& p) {
                         QDir(p).mkdir(QStringLiteral("sub"));
                         return p + QStringLiteral("/sub");
                     },
                     S_IFDIR, "existe e é uma pasta, não um arquivo comum"},
        CasoEspecial{"link_para_fifo", [](const QString& p) { return Link(p, Fifo(p)); }, S_IFLNK,
                     "é um link simbólico para um FIFO, não para um arquivo comum"},
        CasoEspecial{"link_quebrado", [](const QString& p) { return Link(p, p + QStringLiteral("/nada")); },
                     S_IFLNK, "é um link simbólico quebrado"},
        CasoEspecial{"laco_de_links",
                     [](const QString& p) {
                         // The two links point at each other, a to b and b to a, so resolving
                         // either one never reaches a file, while lstat on a still succeeds.
                         const QString a = p + QStringLiteral("/a"), b = p + QStringLiteral("/b");
                         EXPECT_EQ(::symlink(Nome(b).constData(), Nome(a).constData()), 0);
                         EXPECT_EQ(::symlink(Nome(a).constData(), Nome(b).constData()), 0);
                         return a;
                     },
                     S_IFLNK, "é um laço de links simbólicos"}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- what is written ----

class Gravacao : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Runs while the fixture is built, before the test body, and keeps the previous mask for
    // TearDown, since the mask belongs to the whole process. With a mask of 0, a file created with
    // 0666 would show as 0666, so the expected 0600 has to be asked for explicitly.
    mode_t mascara = ::umask(0);  // a permissive mask: the mode must come from the target, not from it
    void TearDown() override { ::umask(mascara); }
    QString Caminho(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
};

TEST_F(Gravacao, ArquivoNovoSoDoUsuario) {
    const QString alvo = Caminho("rotas.json");
    GravaArquivoSaida(alvo, "[1]");
    EXPECT_EQ(Conteudo(alvo), QByteArray("[1]"));
    EXPECT_EQ(Permissoes(alvo), 0600u);
}

TEST_F(Gravacao, ArquivoExistenteSubstituidoComSuasPermissoes) {
    const QString alvo = Caminho("rotas.json");
    // The old text has 29 bytes and the new one 3, so writing over it without truncating would
    // leave a visible tail.
    Grava(alvo, "antigo, mais longo que o novo");
    // 0640 differs from the 0600 of a new file, so the test can tell kept permissions from fresh
    // ones.
    ASSERT_EQ(::chmod(Nome(alvo).constData(), 0640), 0);
    GravaArquivoSaida(alvo, "[2]");
    EXPECT_EQ(Conteudo(alvo), QByteArray("[2]"));
    EXPECT_EQ(Permissoes(alvo), 0640u);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("rotas.json")});
}

TEST_F(Gravacao, LinkParaArquivoComumSubstituiOArquivoEMantemOLink) {
    const QString alvo = Caminho("real.json");
    Grava(alvo, "antigo");
    ASSERT_EQ(::chmod(Nome(alvo).constData(), 0604), 0);
    const QString link = Link(pasta.path(), alvo);
    GravaArquivoSaida(link, "[3]");
    // A rename onto the link's own path would turn it into a plain file and leave real.json with
    // the old text; the checks here and below catch both.
    EXPECT_EQ(Tipo(link), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(Conteudo(alvo), QByteArray("[3]"));
    EXPECT_EQ(Permissoes(alvo), 0604u);
}

TEST_F(Gravacao, PastaInexistenteDizPorque) {
    const QString alvo = Caminho("nao/existe.json");
    // rfind with position 0 works as a starts-with test. The reason inside the parentheses is left
    // open, as it is not part of the comparison.
    EXPECT_EQ(Erro([&] { GravaArquivoSaida(alvo, "[]"); }).rfind("o arquivo \"" + alvo.toStdString() + "\" não pode ser criado (", 0),
              0u);
}

} // namespace
