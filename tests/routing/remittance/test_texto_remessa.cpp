/*
 * Checks the text side of the remittance files: fields padded and cut to width, accents folded,
 * characters encoded to single bytes, date stamps, dated file names and the line writer. The pure
 * functions are driven by tables or literals. The last two tests work on real files in a temporary
 * folder, because there the result depends on what is already on disk.
 */
#include "routing/remittance/texto_remessa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zepra::remessa;

namespace {

// nome becomes part of the GoogleTest name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct CasoCampo {
    const char* nome;
    QString texto;
    TipoCampo tipo;
    int largura;
    bool corta;
    QString esperado;
};

class FormataCampoCasos : public ::testing::TestWithParam<CasoCampo> {};

// The text is trimmed first, control characters included, then filled: A on the right with blanks,
// N on the left with zeros. With corta the first largura characters are kept; without it a longer
// text passes whole.
TEST_P(FormataCampoCasos, PadsAndCuts) {
    const CasoCampo& c = GetParam();
    EXPECT_EQ(FormataCampo(c.texto, c.tipo, c.largura, c.corta), c.esperado);
}

// Cutting drops the end even of a number: "100.00" in 5 gives "100.0". Zeros go before the sign,
// so "-12.50" in 15 is nine zeros and then the six characters. Fifteen blanks as N are trimmed to
// nothing and come out as fifteen zeros.
INSTANTIATE_TEST_SUITE_P(
    Tabela, FormataCampoCasos,
    ::testing::Values(
        CasoCampo{"alfa_com_brancos", " abc ", TipoCampo::A, 5, true, "abc  "},
        CasoCampo{"numero_zeros_a_esquerda", "abc", TipoCampo::N, 5, true, "00abc"},
        CasoCampo{"menor_que_um", ".50", TipoCampo::N, 9, true, "000000.50"},
        CasoCampo{"negativo_zeros_antes_do_sinal", "-12.50", TipoCampo::N, 15, true,
                  "000000000-12.50"},
        CasoCampo{"caixa_100_nao_cabe", "100.00", TipoCampo::N, 5, true, "100.0"},
        CasoCampo{"valor_de_sete_digitos", "1234567.80", TipoCampo::N, 9, true, "1234567.8"},
        CasoCampo{"brancos_como_numero", "               ", TipoCampo::N, 15, true,
                  "000000000000000"},
        CasoCampo{"brancos_como_texto", "  ", TipoCampo::A, 2, true, "  "},
        CasoCampo{"controles_aparados", "\tX\r\n", TipoCampo::A, 3, true, "X  "},
        CasoCampo{"vazio_numero", "", TipoCampo::N, 8, true, "00000000"},
        CasoCampo{"sem_corte", "abcdef", TipoCampo::A, 3, false, "abcdef"}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoAcento {
    const char* nome;
    QString texto;
    bool apaga;
    QString esperado;
};

class RemoveAcentosCasos : public ::testing::TestWithParam<CasoAcento> {};

// Folding replaces accented letters and happens in both modes; apaga also deletes the listed
// symbols, putting nothing in their place.
TEST_P(RemoveAcentosCasos, FoldsAndDeletes) {
    const CasoAcento& c = GetParam();
    EXPECT_EQ(RemoveAcentos(c.texto, c.apaga), c.esperado);
}

// Deleting "&" leaves the blanks on both sides, hence two in "PAO  CIA", and deleting a comma
// joins its neighbours, as in FLORES123. Ê, ê, î and û stay as they are although Â and Ô are
// folded, and ý is deleted, not turned into y.
INSTANTIATE_TEST_SUITE_P(
    Tabela, RemoveAcentosCasos,
    ::testing::Values(
        CasoAcento{"e_comercial_entre_palavras", "PÃO & CIA", true, "PAO  CIA"},
        CasoAcento{"circunflexo_fica", "ÊXITO êxito", true, "ÊXITO êxito"},
        CasoAcento{"agudo_maiusculo", "ÚRSULA JOSÉ", true, "URSULA JOSE"},
        CasoAcento{"tabela_de_letras", "áàãâäÁÀÃÂÄéèÉÈíìÍÌóòöõôÓÒÖÕÔúùüÚÙÜçÇñÑ", true,
                   "aaaaaAAAAAeeEEiiIIoooooOOOOOuuuUUUcCnN"},
        CasoAcento{"os_48_simbolos", "<>!@#$%¨&*()_+={}[]?;:,|*\"~^´`¨æÆø£ØƒªºX¿®½¼ßµþýÝ", true,
                   "X"},
        CasoAcento{"virgula_do_numero", "RUA DAS FLORES,123", true, "RUA DAS FLORES123"},
        CasoAcento{"o_que_fica", "D'AVILA-S/A. 12 îû", true, "D'AVILA-S/A. 12 îû"},
        CasoAcento{"sem_apagar", "PÃO & CIA, LTDA", false, "PAO & CIA, LTDA"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Both sides cut from the end, so PreencheEsquerda also keeps the first characters of a long text.
// With the fill "ab", "1" grows to "ab1", then "abab1", and the cut to 4 leaves "abab", without
// the value.
TEST(Preenche, PadsWithTheFillThenCuts) {
    const QString sp = QStringLiteral(" ");
    EXPECT_EQ(PreencheEsquerda("123", 5, sp), "  123");
    EXPECT_EQ(PreencheDireita("ABCDEFG", 5, sp), "ABCDE");
    EXPECT_EQ(PreencheEsquerda("ABCDEFG", 5, sp), "ABCDE");
    EXPECT_EQ(PreencheDireita("AB", 5, sp), "AB   ");
    EXPECT_EQ(PreencheEsquerda("", 3, sp), "   ");
    // a longer fill is prepended whole, then the first characters kept
    EXPECT_EQ(PreencheEsquerda("1", 4, QStringLiteral("ab")), "abab");
    EXPECT_EQ(Espacos(3), "   ");
    EXPECT_EQ(TrocaCaractere("13/12/2026", u'/', u'-'), "13-12-2026");
}

TEST(CodificadorWindows1252, BytesOfTheCodePage) {
    CodificadorWindows1252 c;
    // Characters outside the code page become one "?" each. The emoji takes two UTF-16 units in
    // the QString but must still give a single "?".
    const QByteArray b = c.codifica(QStringLiteral("AÇéÊ€Ł") + QString::fromUcs4(U"\U0001F600") + "z");
    const QByteArray esperado("A\xC7\xE9\xCA\x80??z", 8);
    EXPECT_EQ(b, esperado);
}

TEST(CarimboDataHora, BrazilianStampAndMidnight) {
    const zepra::grid::FormatSettings br;
    EXPECT_EQ(CarimboDataHora(QDateTime(QDate(2026, 12, 13), QTime(23, 15, 7)), br),
              "13122026_231507");
    // At exactly midnight the time part is dropped; one second later it is back as _000001.
    EXPECT_EQ(CarimboDataHora(QDateTime(QDate(2026, 12, 13), QTime(0, 0, 0)), br), "13122026");
    EXPECT_EQ(CarimboDataHora(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1)), br), "02012026_000001");
}

TEST(NomeArquivoDatado, NeverOverwrites) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDate d(2026, 12, 13);
    const zepra::grid::FormatSettings br;
    const QString base = dir.path() + QStringLiteral("/REMESSA_PEDIDO-13-12-2026");
    EXPECT_EQ(NomeArquivoDatado(dir.path(), "REMESSA_PEDIDO", d, br), base + ".txt");
    // The unnamed QFile closes at the end of the statement and leaves an empty file. Its existence
    // is enough to take the name.
    QFile(base + ".txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(NomeArquivoDatado(dir.path(), "REMESSA_PEDIDO", d, br), base + "_1.txt");
    QFile(base + "_1.txt").open(QIODevice::WriteOnly);
    EXPECT_EQ(NomeArquivoDatado(dir.path(), "REMESSA_PEDIDO", d, br), base + "_2.txt");
    // a name being written (or kept by a failed writer) is taken as well
    QFile(base + "_2.txt.parcial").open(QIODevice::WriteOnly);
    EXPECT_EQ(NomeArquivoDatado(dir.path(), "REMESSA_PEDIDO", d, br), base + "_3.txt");
}

TEST(ArquivoTextoRemessa, CrLfAfterEveryLineAndFolderMustExist) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ArquivoTextoRemessa a;
    a.criaSubstituindo(dir.path() + "/x.txt");
    a.escreve("Ç1");
    a.terminaLinha();
    a.terminaLinha();
    a.conclui(nullptr);
    QFile f(dir.path() + "/x.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split because a hex escape takes in every hex digit after it, and "\xC71"
    // would read as one character. The second terminaLinha writes an empty line.
    EXPECT_EQ(f.readAll(), QByteArray("\xC7" "1\r\n\r\n"));

    ArquivoTextoRemessa b;
    // A missing folder is an error for the caller, not something the writer creates.
    EXPECT_THROW(b.criaSubstituindo(dir.path() + "/nao/existe/y.txt"), std::runtime_error);
}

} // namespace
