// Remittance files reach their final names only complete: written under ".parcial", renamed
// at the end (or with their set), never over another file unless allowed, and a dated name is
// claimed by exactly one writer.
#include "routing/remittance/publicacao_arquivos.h"
#include "routing/remittance/texto_remessa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace zepra::remessa;

namespace {

// A file that cannot be opened reads as "<ausente>", so a missing file never passes for an empty
// one and the failure output says which it was.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// ASSERT_TRUE needs a function returning void and leaves only this helper: a failed open is
// reported, but the calling test goes on. The bytes are flushed when f is destroyed on return, so
// the caller can read the file at once.
void grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets a fresh fixture and with it an empty folder of its own, which is why the tests
// can share one fixed day and the same base names.
class Publicacao : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const zepra::grid::FormatSettings br;
    const QDate dia{2026, 12, 13};
    QString nome(const QString& n) const { return dir.path() + u'/' + n; }
    // Sorted by name, so the lists compare equal whatever order the file system returns. Folders
    // are left out.
    QStringList arquivos() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(Publicacao, SoOArquivoCompletoGanhaONomeFinal) {
    ArquivoTextoRemessa a;
    a.criaDatado(dir.path(), "REMESSA_PEDIDO", dia, br);
    EXPECT_EQ(a.caminho(), nome("REMESSA_PEDIDO-13-12-2026.txt"));
    EXPECT_EQ(a.temporario(), nome("REMESSA_PEDIDO-13-12-2026.txt.parcial"));
    a.escreve("linha");
    a.terminaLinha();
    // caminho() already answers the final name, but nothing exists under it until conclui.
    EXPECT_EQ(arquivos(), QStringList{"REMESSA_PEDIDO-13-12-2026.txt.parcial"});
    // With a null set the rename happens inside conclui; with a set it waits for publica.
    a.conclui(nullptr);
    EXPECT_EQ(arquivos(), QStringList{"REMESSA_PEDIDO-13-12-2026.txt"});
    EXPECT_EQ(le(a.caminho()), QByteArray("linha\r\n"));
}

// abandona closes a writer that cannot finish. It returns the path of the kept provisional file,
// or an empty string when nothing was written and the file was removed. The last line here has no
// CR LF, so even a half line must reach the disk.
TEST_F(Publicacao, ArquivoQueFalhaGuardaAsLinhasComoParcial) {
    ArquivoTextoRemessa a;
    a.criaDatado(dir.path(), "REMESSA_CLIENTE", dia, br);
    a.escreve("10 primeira");
    a.terminaLinha();
    a.escreve("10 pela met");
    EXPECT_EQ(a.abandona(), nome("REMESSA_CLIENTE-13-12-2026.txt.parcial"));
    EXPECT_EQ(arquivos(), QStringList{"REMESSA_CLIENTE-13-12-2026.txt.parcial"});
    EXPECT_EQ(le(nome("REMESSA_CLIENTE-13-12-2026.txt.parcial")), QByteArray("10 primeira\r\n10 pela met"));

    // nothing written: nothing kept
    ArquivoTextoRemessa b;
    b.criaDatado(dir.path(), "REMESSA_PRODUTO", dia, br);
    EXPECT_EQ(b.abandona(), QString());
    EXPECT_EQ(arquivos(), QStringList{"REMESSA_CLIENTE-13-12-2026.txt.parcial"});
}

// conclui hands the provisional file to the set. Destroying an unpublished set deletes the files
// it holds, while publica renames them and leaves the set empty.
TEST_F(Publicacao, ConjuntoRenomeiaJuntoOuRemoveTudo) {
    {
        ConjuntoArquivos conjunto;
        // The writer dies at the end of each pass, yet its provisional file stays, because from
        // conclui on the set answers for it.
        for (const char* base : {"REMESSA_CLIENTE", "REMESSA_PEDIDO"}) {
            ArquivoTextoRemessa a;
            a.criaDatado(dir.path(), base, dia, br);
            a.escreve(base);
            a.conclui(&conjunto);
        }
        EXPECT_EQ(arquivos(), (QStringList{"REMESSA_CLIENTE-13-12-2026.txt.parcial",
                                           "REMESSA_PEDIDO-13-12-2026.txt.parcial"}));
        // not published: the generation stopped before recording anything
    }
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(' ').toStdString();

    ConjuntoArquivos conjunto;
    ArquivoTextoRemessa a;
    a.criaDatado(dir.path(), "REMESSA_PEDIDO", dia, br);
    a.escreve("x");
    a.conclui(&conjunto);
    // publica returns the files it could not rename, so an empty result means the whole set went
    // through.
    EXPECT_TRUE(conjunto.publica().empty());
    EXPECT_TRUE(conjunto.vazio());
    EXPECT_EQ(arquivos(), QStringList{"REMESSA_PEDIDO-13-12-2026.txt"});
}

// A name counts as taken when its final file or its ".parcial" exists. "Pedido-13-12-2026.txt" is
// there, so the first writer gets _1; its provisional file then pushes the second to _2, although
// no _1.txt exists yet.
TEST_F(Publicacao, NomeDatadoNuncaSobrescreveNemEhDividido) {
    grava(nome("Pedido-13-12-2026.txt"), "anterior");
    NomeReservado r = ReservaNomeDatado(dir.path(), "Pedido", dia, br);
    EXPECT_EQ(r.final, nome("Pedido-13-12-2026_1.txt"));
    // a second writer while the first is still writing gets the next name
    NomeReservado s = ReservaNomeDatado(dir.path(), "Pedido", dia, br);
    EXPECT_EQ(s.final, nome("Pedido-13-12-2026_2.txt"));
    ::close(r.fd);
    ::close(s.fd);

    // another program creates the final name while ours writes: ours does not replace it
    grava(nome("Pedido-13-12-2026_1.txt"), "de outro");
    try {
        // The false forbids replacing an existing file. Publica must then throw and leave both
        // files as they were: the other program's under the final name and ours under the
        // provisional one.
        Publica({r.temporario, r.final, false});
        ADD_FAILURE() << "publicou sobre um arquivo existente";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("já existe um arquivo com esse nome")) << e.what();
    }
    EXPECT_EQ(le(nome("Pedido-13-12-2026_1.txt")), QByteArray("de outro"));
    EXPECT_TRUE(QFileInfo::exists(r.temporario));
}

// Looking for a free name and claiming it must be one step. Otherwise two threads could both see
// the same name free and one file would be lost.
TEST_F(Publicacao, EscritoresSimultaneosRecebemNomesDistintos) {
    constexpr int kEscritores = 8;
    // Sized beforehand so that each thread writes only its own element and needs no lock. The
    // elements are read after the joins.
    std::vector<QString> nomes(kEscritores);
    std::vector<std::thread> threads;
    for (int i = 0; i < kEscritores; ++i)
        threads.emplace_back([&, i] {
            NomeReservado r = ReservaNomeDatado(dir.path(), "REMESSA_PEDIDO", dia, br);
            ::close(r.fd);
            Publica({r.temporario, r.final, false});
            nomes[static_cast<size_t>(i)] = r.final;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<QString>(nomes.begin(), nomes.end()).size(), size_t{kEscritores});
    // Eight files in all also proves that no ".parcial" was left behind, which the set of names
    // alone would not show.
    EXPECT_EQ(arquivos().size(), kEscritores);
}

// criaSubstituindo takes the name exactly as given, with no _1 suffix, and the old content stays
// readable until conclui replaces it.
TEST_F(Publicacao, NomeCarimbadoSubstituiQuandoPermitido) {
    grava(nome("PED13122026_231507.txt"), "anterior");
    ArquivoTextoRemessa a;
    a.criaSubstituindo(nome("PED13122026_231507.txt"));
    a.escreve("novo");
    EXPECT_EQ(le(nome("PED13122026_231507.txt")), QByteArray("anterior"));  // untouched meanwhile
    a.conclui(nullptr);
    EXPECT_EQ(le(nome("PED13122026_231507.txt")), QByteArray("novo"));
    EXPECT_EQ(arquivos(), QStringList{"PED13122026_231507.txt"});
}

TEST_F(Publicacao, FalhaDaRenomeacaoDeixaOProvisorioENomeiaOsDois) {
    ConjuntoArquivos conjunto;
    ArquivoTextoRemessa a, b;
    a.criaSubstituindo(nome("CLI1.txt"));
    a.escreve("c");
    a.conclui(&conjunto);
    b.criaSubstituindo(nome("PED1.txt"));
    b.escreve("p");
    b.conclui(&conjunto);
    // a folder where the client file should go: that rename fails, the other goes on
    ASSERT_TRUE(QDir().mkpath(nome("CLI1.txt/ocupado")));
    // One failed rename neither throws nor stops the rest. The folder CLI1.txt is not empty, so
    // the file cannot take its place; PED1.txt is published all the same.
    const auto falhas = conjunto.publica();
    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_EQ(falhas[0].arquivo.temporario, nome("CLI1.txt.parcial"));
    EXPECT_EQ(falhas[0].arquivo.final, nome("CLI1.txt"));
    EXPECT_TRUE(falhas[0].motivo.contains(nome("CLI1.txt.parcial"))) << falhas[0].motivo.toStdString();
    // The file of a failed rename is kept, unlike those of a set that was never published, and the
    // reason given has to carry its path.
    EXPECT_EQ(le(nome("CLI1.txt.parcial")), QByteArray("c"));
    EXPECT_EQ(le(nome("PED1.txt")), QByteArray("p"));
}

} // namespace
