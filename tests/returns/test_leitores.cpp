// The return files' readers, without a database: lines of Windows-1252 bytes, numbers read
// with '.', the Pathfind and Roadnet fields by position (golden fixtures written by hand from
// the format tables, every unread position filled with 'x' so that an off-by-one reads a
// letter) and the plans built from them.
#include "returns/importacao_rotas.h"
#include "returns/leitor_pathfind.h"
#include "returns/leitor_roadnet.h"
#include "returns/leitura_texto.h"
#include "returns/planos.h"

#include <gtest/gtest.h>

#include <QFile>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <future>
#include <unistd.h>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

using namespace zepra::retornos;

// GoogleTest finds PrintTo by argument-dependent lookup, so this has to sit in QString's own
// namespace, the global one; inside the unnamed namespace below it would not be found and failures
// would show a generic dump instead of the quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Reads a whole golden file as raw bytes, with no decoding, since the encoding is part of what is
// tested. The check is EXPECT because ASSERT cannot be used in a function that returns a value; a
// file that cannot be opened gives an empty array and the size assertions in the caller stop the
// test.
QByteArray Fixture(const char* nome) {
    QFile f(QStringLiteral(ZEPRA_FIXTURES_RETORNOS "/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// Runs the callable and turns its ErroConversao into text, so that a test can compare the whole
// message. Another exception type passes through and fails the test by itself; no exception gives
// a fixed text that matches none of the expected messages.
std::string Erro(auto&& funcao) {
    try {
        funcao();
    } catch (const ErroConversao& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// ---- lines -------------------------------------------------------------------------------------

struct CasoLinhas {
    const char* nome;
    // A QByteArray and not a char pointer, because a case may hold a NUL in the middle; such a
    // case must give the length explicitly, as "a\0b" with 3 does, or the construction would stop
    // at the NUL.
    QByteArray bytes;
    std::vector<QString> linhas;
};

class Linhas : public ::testing::TestWithParam<CasoLinhas> {};

// Compares the whole vector, so a missing or an extra line fails as much as a wrong character.
TEST_P(Linhas, DividemComoOArquivoTexto) {
    EXPECT_EQ(LinhasWindows1252(GetParam().bytes), GetParam().linhas);
}

// LF ends a line and one CR right before it goes with it: "a\r\r\n" keeps the first CR and "a\rb"
// is one line. A terminator at the end opens no further line, so "a\r\n" would be one line, while
// "a\r\n\r\n" is "a" and an empty one. Bytes are mapped one by one, 0x80 to U+20AC for instance;
// 0x81 and 0x9D, which have no character in the table, become the code points of the same value
// and are not an error.
INSTANTIATE_TEST_SUITE_P(
    Casos, Linhas,
    ::testing::Values(
        CasoLinhas{"vazio", QByteArray(), {}},
        CasoLinhas{"sem_fim_de_linha", "a", {"a"}},
        CasoLinhas{"crlf", "a\r\nb\r\n", {"a", "b"}},
        CasoLinhas{"lf_sozinho", "a\nb", {"a", "b"}},
        CasoLinhas{"linha_vazia_no_fim", "a\r\n\r\n", {"a", ""}},
        CasoLinhas{"cr_no_meio_fica", "a\rb\r\n", {QStringLiteral("a\rb")}},
        CasoLinhas{"so_um_cr_antes_do_lf", "a\r\r\n", {QStringLiteral("a\r")}},
        CasoLinhas{"acento_que_utf8_recusa", QByteArray("S\xC3O JO\xC3O \xE9"),
                   {QStringLiteral("SÃO JOÃO é")}},
        CasoLinhas{"tabela_80_9f", QByteArray("\x80\x8A\x9F\xB4"),
                   {QString(QChar(0x20AC)) + QChar(0x0160) + QChar(0x0178) + QChar(0x00B4)}},
        CasoLinhas{"byte_sem_caractere", QByteArray("\x81\x9D"),
                   {QString(QChar(0x81)) + QChar(0x9D)}},
        CasoLinhas{"nul", QByteArray("a\0b", 3), {QString(QStringLiteral("a")) + QChar(0) + u'b'}}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- numbers -----------------------------------------------------------------------------------

struct CasoNumero {
    const char* nome;
    const char16_t* texto;
    // Empty means that the text must be refused, which is different from being read as zero.
    std::optional<double> valor;
};

class Numeros : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(Numeros, LidosComPontoDecimal) {
    const auto v = LeNumeroDecimal(QString::fromUtf16(GetParam().texto));
    // The presence is compared first and fatally: below, a value in v then guarantees a value in
    // the expected one, so both can be dereferenced.
    ASSERT_EQ(v.has_value(), GetParam().valor.has_value());
    if (v) {
        EXPECT_DOUBLE_EQ(*v, *GetParam().valor);
    }
}

// The whole text must be a number: "12a", "1 0" and "1e" are refused and not read up to the bad
// character. A sign, a bare point on either side of the digits, an exponent and leading zeros are
// accepted. "inf" and "0x10", which strtod would take, are refused, and so is "1e999", whose value
// overflows a double.
INSTANTIATE_TEST_SUITE_P(
    Casos, Numeros,
    ::testing::Values(CasoNumero{"inteiro", u"30014", 30014}, CasoNumero{"decimal", u"95.60", 95.6},
                      CasoNumero{"negativo", u"-13.0110", -13.011}, CasoNumero{"mais", u"+5", 5},
                      CasoNumero{"ponto_no_inicio", u".5", 0.5}, CasoNumero{"ponto_no_fim", u"5.", 5},
                      CasoNumero{"expoente", u"1E3", 1000}, CasoNumero{"zeros", u"000000000001009", 1009},
                      CasoNumero{"vazio", u"", std::nullopt}, CasoNumero{"virgula", u"1,5", std::nullopt},
                      CasoNumero{"letra", u"12a", std::nullopt}, CasoNumero{"dois_pontos", u"1.2.3", std::nullopt},
                      CasoNumero{"so_sinal", u"-", std::nullopt}, CasoNumero{"so_ponto", u".", std::nullopt},
                      CasoNumero{"expoente_vazio", u"1e", std::nullopt},
                      CasoNumero{"fora_do_alcance", u"1e999", std::nullopt},
                      CasoNumero{"espaco_dentro", u"1 0", std::nullopt},
                      CasoNumero{"infinito", u"inf", std::nullopt}, CasoNumero{"hexa", u"0x10", std::nullopt}),
    [](const auto& i) { return std::string(i.param.nome); });

/// Makes a decimal-comma locale the process's LC_NUMERIC (compiling pt_BR into a temporary
/// folder when the machine has none); false when that cannot be done.
bool LocaleComVirgula() {
    if (std::setlocale(LC_NUMERIC, "pt_BR.UTF-8")) return true;
    // The static is initialised once per process, so localedef runs at most once however often
    // this is called. The process id in the folder name keeps test processes running side by side
    // from writing to the same folder. An empty array records that the compilation failed.
    static const QByteArray pasta = [] {
        QByteArray p = QDir::tempPath().toUtf8() + "/zepra-locale-" + QByteArray::number(getpid());
        QDir().mkpath(QString::fromUtf8(p));
        const QByteArray cmd = "localedef -i pt_BR -f UTF-8 " + p + "/pt_BR.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.constData()) != 0) return QByteArray();
        return p;
    }();
    if (pasta.isEmpty()) return false;
    // glibc looks for compiled locales in the folder named by LOCPATH, so it must be set before
    // the second setlocale, which would otherwise fail just like the first.
    setenv("LOCPATH", pasta.constData(), 1);
    return std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") != nullptr;
}

TEST(NumerosLocale, UmLocaleComVirgulaNaoMudaALeituraNemEMudado) {
    // Copied into a string at once: the pointer setlocale returns may be overwritten by the next
    // call, and the name is needed at the end to restore the locale.
    const std::string guardado = std::setlocale(LC_NUMERIC, nullptr);
    if (!LocaleComVirgula()) GTEST_SKIP() << "não foi possível ter um locale com vírgula decimal";
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    const auto v = LeNumeroDecimal(u"123.45");
    // The comma here belongs to the data and has nothing to do with the locale: the Roadnet
    // distance accepts "120,5" as 120.5, although LeNumeroDecimal refuses "1,5". Together with the
    // value above, this covers both separators while the process's own decimal separator is a
    // comma.
    const auto linha = LeLinhaRoadnet(1, u"P;120,5;1;2025-06-02;50014;101");
    // The locale in force is captured and the saved one put back before the assertions on the
    // results, because a fatal assertion leaves the function at once and the tests that follow
    // would run with the comma locale.
    const std::string depois = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, guardado.c_str());
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(*v, 123.45);
    EXPECT_DOUBLE_EQ(linha.distancia, 120.5);
    EXPECT_EQ(depois, "pt_BR.UTF-8");  // the reader left the process's locale alone
}

// The quoting used in error messages: control characters become \xHH with upper-case digits, so
// that a terminal sequence in a file cannot act when the message is shown, and a long value is
// cut. 100 nines come out as 40 followed by an ellipsis (U+2026).
TEST(ValorCitado, CortaEEscapaControles) {
    EXPECT_EQ(ValorCitado(u"a\x01\x1b[2J"), QStringLiteral("a\\x01\\x1B[2J"));
    EXPECT_EQ(ValorCitado(QString(100, u'9')), QString(40, u'9') + QChar(0x2026));
}

// ---- Pathfind -----------------------------------------------------------------------------------

TEST(PathfindPosicoes, CabecalhoPolylinesEPedidoPadrao) {
    const auto linhas = LeArquivoPathfind(LinhasWindows1252(Fixture("pathfind_posicoes.txt")),
                                          LayoutPathfind::Padrao);
    // Fatal, because the lines are indexed below.
    ASSERT_EQ(linhas.size(), 4u);

    ASSERT_EQ(linhas[0].tipo, LinhaPathfind::Tipo::Cabecalho);
    EXPECT_EQ(linhas[0].numero, 1);
    EXPECT_EQ(linhas[0].cabecalho.placa, QStringLiteral("ABC-1234"));
    // The numeric fields are doubles even where they hold counts or codes, hence the
    // floating-point comparison.
    EXPECT_DOUBLE_EQ(linhas[0].cabecalho.entregas, 7);
    EXPECT_DOUBLE_EQ(linhas[0].cabecalho.distancia, 123.45);
    EXPECT_DOUBLE_EQ(linhas[0].cabecalho.pedagio, 67.89);

    ASSERT_EQ(linhas[1].tipo, LinhaPathfind::Tipo::Polyline);
    // The polyline starts after an acute accent, and a further accent inside it is kept as part of
    // the text.
    EXPECT_EQ(linhas[1].polyline, QStringLiteral("abc´def"));

    ASSERT_EQ(linhas[2].tipo, LinhaPathfind::Tipo::Pedido);
    const PedidoPathfind& p = linhas[2].pedido;
    // The space inside the plate survives; no normalisation to the form with a hyphen takes place
    // in the reader.
    EXPECT_EQ(p.placa, QStringLiteral("DEF 5678"));
    EXPECT_DOUBLE_EQ(p.ordemCarregamento, 12);
    EXPECT_DOUBLE_EQ(p.codigoCliente, 1009);
    EXPECT_DOUBLE_EQ(p.pedido, 30014);
    // Coordinates stay as text, with the trailing zeros of the file; converting them to a number
    // and back would lose these.
    EXPECT_EQ(p.latitude, QStringLiteral("-13.011000"));
    EXPECT_EQ(p.longitude, QStringLiteral("-38.490000"));
    // The standard layout has no route identifier: the field exists in the shared struct and is
    // left empty. The monitoring layout fills it, as the next test shows.
    EXPECT_TRUE(p.rotaId.isEmpty());

    // no accent: the whole line less its last character
    ASSERT_EQ(linhas[3].tipo, LinhaPathfind::Tipo::Polyline);
    EXPECT_EQ(linhas[3].polyline, QStringLiteral("xxPOLYLINEXY"));
}

// The same line type under the other layout: the order also carries a route code, a route
// identifier and a POI, and the fields common to both layouts sit at other positions. The layout
// is chosen by the caller, so a wrong argument would read the wrong columns.
TEST(PathfindPosicoes, PedidoDoMonitoramento) {
    const auto linhas = LeArquivoPathfind(
        LinhasWindows1252(Fixture("pathfind_monitoramento_posicoes.txt")), LayoutPathfind::Monitoramento);
    ASSERT_EQ(linhas.size(), 2u);
    ASSERT_EQ(linhas[1].tipo, LinhaPathfind::Tipo::Pedido);
    const PedidoPathfind& p = linhas[1].pedido;
    EXPECT_EQ(p.rotaCodigo, QStringLiteral("RC0000123"));
    EXPECT_EQ(p.rotaId, QStringLiteral("ROUTE-ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(p.placa, QStringLiteral("GHI-2J34"));
    EXPECT_DOUBLE_EQ(p.ordemCarregamento, 3);
    EXPECT_DOUBLE_EQ(p.codigoCliente, 1004);
    EXPECT_DOUBLE_EQ(p.pedido, 30005);
    EXPECT_EQ(p.poi, QStringLiteral("POI-30005-ABCDE"));
    EXPECT_EQ(p.latitude, QStringLiteral("-30.004900"));
    EXPECT_EQ(p.longitude, QStringLiteral("-51.158900"));
}

TEST(PathfindPosicoes, OArquivoDaDemoLido) {
    QFile f(QStringLiteral(ZEPRA_PASTA_RETORNOS_DEMO "/retorno_pathfind_empresa3.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto texto = LinhasWindows1252(f.readAll());
    // The refusal is an optional message, so false means that the first line is accepted. This
    // check is separate from the reading and is made on the decoded lines before they are parsed.
    ASSERT_FALSE(RecusaPrimeiraLinhaPathfind(texto.front()));
    const auto plano = PlanoPathfind(LeArquivoPathfind(texto, LayoutPathfind::Padrao));
    ASSERT_EQ(plano.rotas.size(), 2u);
    EXPECT_EQ(plano.rotas[0].placa, QStringLiteral("DEF-5678"));
    EXPECT_DOUBLE_EQ(plano.rotas[0].distancia, 95.6);
    EXPECT_DOUBLE_EQ(*plano.rotas[0].pedagio, 12.8);
    EXPECT_EQ(plano.rotas[0].polyline, QStringLiteral("~rdkCbgq}G{@iB_AoC"));
    // A route without a polyline has an empty optional, not an empty string.
    EXPECT_FALSE(plano.rotas[1].polyline);
    ASSERT_EQ(plano.pedidos.size(), 4u);
    std::vector<double> pedidos;
    for (const auto& p : plano.pedidos) pedidos.push_back(p.pedido);
    // Comparing the whole list checks the sequence too: the plan does not sort the orders by
    // number.
    EXPECT_EQ(pedidos, (std::vector<double>{30014, 30013, 30005, 30001}));
    // An order points to its route by index in plano.rotas, so the third order belongs to the
    // second route.
    EXPECT_EQ(plano.pedidos[2].rota, 1u);
}

struct CasoPrimeiraLinha {
    const char* nome;
    QString linha;
    std::optional<QString> recusa;
};

class PathfindPrimeiraLinha : public ::testing::TestWithParam<CasoPrimeiraLinha> {};

// The length is judged before the content. The empty line fails both conditions and must give the
// length message; 90 blanks pass the length and give the one about the missing HEADER.
TEST_P(PathfindPrimeiraLinha, TamanhoAntesDoHeader) {
    EXPECT_EQ(RecusaPrimeiraLinhaPathfind(GetParam().linha), GetParam().recusa);
}

// A valid header of exactly 90 characters, from which the cases below are cut. Counting from 1:
// HEADER and a blank take 1-7, the plate 8-15, the deliveries 25-26, the distance 76-83 and the
// toll 84-90. In the last piece "  182.40" fills 8 places and "  23.50" fills 7, so changing its
// blanks would shift the fields.
const QString kCabecalho90 = QStringLiteral("HEADER ABC1D23          02") + QString(49, u' ') +
                             QStringLiteral("  182.40  23.50");

// The word must be in upper case and followed by a blank. The two replaced prefixes have 7
// characters and are joined to mid(7), so the line still has 90 and the refusal can only come from
// the word.
INSTANTIATE_TEST_SUITE_P(
    Casos, PathfindPrimeiraLinha,
    ::testing::Values(CasoPrimeiraLinha{"noventa", kCabecalho90, std::nullopt},
                      CasoPrimeiraLinha{"oitenta_e_nove", kCabecalho90.left(89), MsgCabecalhoTamanho},
                      CasoPrimeiraLinha{"noventa_e_um", kCabecalho90 + u' ', MsgCabecalhoTamanho},
                      CasoPrimeiraLinha{"vazia", QString(), MsgCabecalhoTamanho},
                      CasoPrimeiraLinha{"sem_header", QString(90, u' '), MsgCabecalhoSemHeader},
                      CasoPrimeiraLinha{"header_colado", QStringLiteral("HEADERX") + kCabecalho90.mid(7),
                                        MsgCabecalhoSemHeader},
                      CasoPrimeiraLinha{"header_minusculo", QStringLiteral("header ") + kCabecalho90.mid(7),
                                        MsgCabecalhoSemHeader}),
    [](const auto& i) { return std::string(i.param.nome); });

struct CasoErroPathfind {
    const char* nome;
    QString linha;
    const char* erro;
};

class PathfindErros : public ::testing::TestWithParam<CasoErroPathfind> {};

// The 3 is just the line number handed to the reader, which must appear in the message; the reader
// of one line does not count lines itself.
TEST_P(PathfindErros, NomeiamLinhaCampoEValor) {
    EXPECT_EQ(Erro([&] { LeLinhaPathfind(3, GetParam().linha, LayoutPathfind::Padrao); }),
              std::string(GetParam().erro));
}

// Builds an order line in the standard layout: plate at 8-15, loading order at 17-19, client at
// 20-34, order number at 44-58, then the two coordinates in 11 places each. rightJustified pads
// but does not cut, so an argument longer than its field would push the later fields to the right.
QString Pedido(const QString& ordem, const QString& cliente, const QString& pedido) {
    return QString(7, u' ') + QStringLiteral("DEF-5678 ") + ordem.rightJustified(3) +
           cliente.rightJustified(15) + QString(9, u' ') + pedido.rightJustified(15) +
           QStringLiteral("   -23.1010   -47.0120");
}

// A blank line is not skipped here: it counts as an order and fails at its first number, the
// loading order. Message positions count from 1 while replace() counts from 0, so index 9 is
// position 10, the F of "DEF-5678", and the plate is quoted as "DE\x00-5678". left(83) removes
// exactly the 7 places of the toll, which then reads as empty.
INSTANTIATE_TEST_SUITE_P(
    Casos, PathfindErros,
    ::testing::Values(
        CasoErroPathfind{"linha_em_branco", QString(),
                         "Linha 3, posições 17-19 (ordem de carregamento): \"\" não é um número válido."},
        CasoErroPathfind{"pedido_com_virgula", Pedido("1", "1001", "30,01"),
                         "Linha 3, posições 44-58 (pedido): \"30,01\" não é um número válido."},
        CasoErroPathfind{"cliente_vazio", Pedido("1", "", "30001"),
                         "Linha 3, posições 20-34 (cliente): \"\" não é um número válido."},
        CasoErroPathfind{"cabecalho_sem_pedagio", kCabecalho90.left(83),
                         "Linha 3, posições 84-90 (pedágio): \"\" não é um número válido."},
        CasoErroPathfind{"cabecalho_sem_entregas",
                         kCabecalho90.left(24) + QStringLiteral("  ") + kCabecalho90.mid(26),
                         "Linha 3, posições 25-26 (entregas): \"\" não é um número válido."},
        CasoErroPathfind{"controle_escapado", Pedido("1", "1001", QStringLiteral("3\x1b[1m")),
                         "Linha 3, posições 44-58 (pedido): \"3\\x1B[1m\" não é um número válido."},
        // a NUL cut the plate in the database's array literal ("malformed array literal")
        CasoErroPathfind{"placa_com_nulo", Pedido("1", "1001", "30001").replace(9, 1, QChar(0)),
                         "Linha 3, posições 8-15 (placa): \"DE\\x00-5678\" contém um byte nulo (0x00): não é um "
                         "valor legível."},
        CasoErroPathfind{"cabecalho_com_nulo", QString(kCabecalho90).replace(8, 1, QChar(0)),
                         "Linha 3, posições 8-15 (placa): \"A\\x00C1D23\" contém um byte nulo (0x00): não é um "
                         "valor legível."},
        CasoErroPathfind{"polyline_com_nulo", QStringLiteral("POLY   ´ab") + QChar(0) + QStringLiteral("cd"),
                         "Linha 3, polyline: \"ab\\x00cd\" contém um byte nulo (0x00): não é um valor legível."}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---- numbers that cannot be stored: the route or the order is refused, never read as valid ----

struct CasoForaDoCampo {
    const char* nome;
    QString linha;
    std::optional<QString> recusa;  ///< the header's or the order's
};

class PathfindForaDoCampo : public ::testing::TestWithParam<CasoForaDoCampo> {};

// A number that can be read but not stored does not throw, unlike the cases above: the line is
// returned with a reason in recusa, so the rest of the file can still be read.
TEST_P(PathfindForaDoCampo, RecusaComOMotivo) {
    const LinhaPathfind l = LeLinhaPathfind(2, GetParam().linha, LayoutPathfind::Padrao);
    // The refusal lives in the part of the struct that matches the line type, so the type decides
    // which of the two is compared.
    EXPECT_EQ(l.tipo == LinhaPathfind::Tipo::Cabecalho ? l.cabecalho.recusa : l.pedido.recusa, GetParam().recusa);
}

// Takes the position as the layout and the messages count it, from 1, and overwrites that field in
// a copy of the valid header. CabecalhoCom(84, 7, "1e9") replaces indexes 83 to 89 with "    1e9"
// and the line keeps its 90 characters; a value wider than the field would lengthen it.
QString CabecalhoCom(qsizetype de, qsizetype tamanho, const QString& valor) {
    return QString(kCabecalho90).replace(de - 1, tamanho, valor.rightJustified(tamanho));
}

// What counts is the value and not the characters written: "9e3" takes three places but is 9000,
// above the 999 that three digits can hold, and is refused. The largest values without an
// exponent, 999 and 99999999, are accepted.
INSTANTIATE_TEST_SUITE_P(
    Casos, PathfindForaDoCampo,
    ::testing::Values(
        CasoForaDoCampo{"cabecalho_valido", kCabecalho90, std::nullopt},
        CasoForaDoCampo{"pedagio_negativo", CabecalhoCom(84, 7, "-999999"),
                        QStringLiteral("Pedágio negativo: \"-999999\".")},
        CasoForaDoCampo{"pedagio_1e9", CabecalhoCom(84, 7, "1e9"),
                        QStringLiteral("Pedágio \"1e9\" não cabe no campo de 7 posições.")},
        CasoForaDoCampo{"distancia_1e300", CabecalhoCom(76, 8, "1e300"),
                        QStringLiteral("Distância \"1e300\" não cabe no campo de 8 posições.")},
        CasoForaDoCampo{"distancia_cheia", CabecalhoCom(76, 8, "99999999"), std::nullopt},
        CasoForaDoCampo{"ordem_999", Pedido("999", "1001", "30001"), std::nullopt},
        CasoForaDoCampo{"ordem_1e9", Pedido("1e9", "1001", "30001"),
                        QStringLiteral("Ordem de carregamento \"1e9\" não cabe no campo de 3 posições.")},
        CasoForaDoCampo{"ordem_9e3", Pedido("9e3", "1001", "30001"),
                        QStringLiteral("Ordem de carregamento \"9e3\" não cabe no campo de 3 posições.")}),
    [](const auto& i) { return std::string(i.param.nome); });

// A refusal stays where it arose: the order under the refused first route is not refused itself,
// and the refused second order leaves its route valid.
TEST(PathfindPlano, RecusasVaoParaARotaOuOPedido) {
    const std::vector<QString> texto = {CabecalhoCom(84, 7, "-5"), Pedido("1", "1001", "1"), kCabecalho90,
                                        Pedido("1e9", "1001", "2")};
    const auto plano = PlanoPathfind(LeArquivoPathfind(texto, LayoutPathfind::Padrao));
    ASSERT_EQ(plano.rotas.size(), 2u);
    EXPECT_EQ(plano.rotas[0].recusa, QStringLiteral("Pedágio negativo: \"-5\"."));
    EXPECT_FALSE(plano.rotas[1].recusa);
    ASSERT_EQ(plano.pedidos.size(), 2u);
    EXPECT_FALSE(plano.pedidos[0].recusa);
    EXPECT_EQ(plano.pedidos[1].recusa, QStringLiteral("Ordem de carregamento \"1e9\" não cabe no campo de 3 posições."));
    // the same plan straight from the bytes
    QByteArray bytes;
    // Encodes the same lines back to the bytes of a file, to feed the overload that takes bytes.
    // Both paths must agree, so a rule changed in one has to be changed in the other.
    for (const QString& l : texto) bytes += CodificaWindows1252(l) + "\r\n";
    const auto direto = PlanoPathfind(bytes, LayoutPathfind::Padrao);
    ASSERT_EQ(direto.pedidos.size(), 2u);
    EXPECT_EQ(direto.rotas[0].recusa, plano.rotas[0].recusa);
    EXPECT_EQ(direto.pedidos[1].recusa, plano.pedidos[1].recusa);
    ASSERT_EQ(direto.detalhes.size(), 2u);
    // detalhes has as many entries as pedidos here and is read with the same index: entry 1 is the
    // second order's, with its latitude as text.
    EXPECT_EQ(direto.detalhes[1].latitude, QStringLiteral("-23.1010"));
}

TEST(PathfindPlano, RotaDeMonitoramentoDoPrimeiroPedido) {
    // A monitoring line as far as the order number: 9 characters of route code, 25 of route
    // identifier, the plate padded to 9, the loading order in 3, the client in 15, a gap of 9 and
    // the order number in 15. The coordinates that would follow are left out, and the line is
    // still accepted.
    auto linha = [](const QString& rotaId, const QString& pedido) {
        return QStringLiteral("RC0000001") + rotaId.leftJustified(25) + QStringLiteral("ABC1D23  001") +
               QString(15, u'1') + QString(9, u' ') + pedido.rightJustified(15);
    };
    const std::vector<QString> texto = {kCabecalho90, linha("R1", "1"), linha("R1", "2"),
                                        kCabecalho90, linha("R2", "3")};
    const auto plano = PlanoPathfind(LeArquivoPathfind(texto, LayoutPathfind::Monitoramento));
    ASSERT_EQ(plano.pedidos.size(), 3u);
    EXPECT_FALSE(plano.pedidos[0].rotaMonitoramentoDiferente);
    EXPECT_FALSE(plano.pedidos[1].rotaMonitoramentoDiferente);
    // The reference is the identifier of the first order in the file and does not start again at a
    // new HEADER: R2 is the first order of the second route and is marked all the same, because it
    // differs from R1.
    EXPECT_TRUE(plano.pedidos[2].rotaMonitoramentoDiferente);
    EXPECT_EQ(plano.pedidos[2].rota, 1u);
    EXPECT_EQ(plano.pedidos[2].placaInconsistencia, QStringLiteral("ABC1D23"));
}

TEST(PathfindPlano, DoArquivoOMesmoPrimeiroErroQueDasLinhas) {
    // found by fuzz_retorno_pathfind: an order line before any header, a bad number further on
    const std::vector<QString> texto = {Pedido("1", "1001", "1"), QStringLiteral("xxxxxxxDEF")};
    QByteArray bytes;
    for (const QString& l : texto) bytes += CodificaWindows1252(l) + "\r\n";
    const std::string porLinhas = Erro([&] { PlanoPathfind(LeArquivoPathfind(texto, LayoutPathfind::Padrao)); });
    EXPECT_EQ(porLinhas, "Linha 2, posições 17-19 (ordem de carregamento): \"\" não é um número válido.");
    EXPECT_EQ(Erro([&] { PlanoPathfind(bytes, LayoutPathfind::Padrao); }), porLinhas);
}

// The quoted text is empty because the first seven positions of an order line, where HEADER would
// stand, are blank.
TEST(PathfindPlano, PedidoAntesDoCabecalhoNaoTemRota) {
    EXPECT_EQ(Erro([] { PlanoPathfind(LeArquivoPathfind({Pedido("1", "1", "1")}, LayoutPathfind::Padrao)); }),
              std::string("Linha 1, tipo de linha: \"\" vem antes do primeiro HEADER."));
}

// ---- Roadnet ------------------------------------------------------------------------------------

TEST(RoadnetPosicoes, CamposAparadosLinhaEmBrancoIgnorada) {
    const auto linhas = LeArquivoRoadnet(LinhasWindows1252(Fixture("roadnet_posicoes.txt")));
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas[0].numero, 1);
    EXPECT_EQ(linhas[0].placa, QStringLiteral("BRA-2E19"));
    EXPECT_DOUBLE_EQ(linhas[0].distancia, 64.25);
    EXPECT_DOUBLE_EQ(linhas[0].ordemCarregamento, 3);
    EXPECT_EQ(linhas[0].dataRota, QDate(2025, 6, 2));
    EXPECT_DOUBLE_EQ(linhas[0].pedido, 50002);
    EXPECT_DOUBLE_EQ(linhas[0].rota, 102);
    EXPECT_DOUBLE_EQ(linhas[1].distancia, 120.5);
    // A leap day, valid in 2024; the calendar is really checked, as the refusal of 2025-02-30
    // further down shows.
    EXPECT_EQ(linhas[1].dataRota, QDate(2024, 2, 29));
    EXPECT_EQ(linhas[2].numero, 3);
    EXPECT_EQ(linhas[2].dataRota, QDate(2025, 1, 9));
    // Zero is a valid route number here, not a sign of a missing field; an empty field would be an
    // error.
    EXPECT_DOUBLE_EQ(linhas[2].rota, 0);
}

struct CasoErroRoadnet {
    const char* nome;
    const char16_t* linha;
    const char* erro;
};

class RoadnetErros : public ::testing::TestWithParam<CasoErroRoadnet> {};

TEST_P(RoadnetErros, NomeiamLinhaCampoEValor) {
    EXPECT_EQ(Erro([&] { LeLinhaRoadnet(2, QString::fromUtf16(GetParam().linha)); }),
              std::string(GetParam().erro));
}

// Fields are split at ';' and the sixth takes the rest of the line, so "101;x" is one value.
// Missing fields read as empty and the error names the first one that needs a number: field 5 when
// four are present, field 2 when there is no separator at all. A decimal comma is refused in the
// loading order and in the order number; in the distance it is accepted, but not along with a
// thousands point, as in "1.200,5".
INSTANTIATE_TEST_SUITE_P(
    Casos, RoadnetErros,
    ::testing::Values(
        CasoErroRoadnet{"data_inexistente", u"P;1;1;2025-02-30;5;1",
                        "Linha 2, campo 4 (data da rota): \"2025-02-30\" não é uma data válida (aaaa-mm-dd)."},
        CasoErroRoadnet{"mes_13", u"P;1;1;2025-13-01;5;1",
                        "Linha 2, campo 4 (data da rota): \"2025-13-01\" não é uma data válida (aaaa-mm-dd)."},
        CasoErroRoadnet{"data_com_duas_partes", u"P;1;1;2025-06;5;1",
                        "Linha 2, campo 4 (data da rota): \"2025-06\" não é uma data válida (aaaa-mm-dd)."},
        CasoErroRoadnet{"data_em_barras", u"P;1;1;02/06/2025;5;1",
                        "Linha 2, campo 4 (data da rota): \"02/06/2025\" não é uma data válida (aaaa-mm-dd)."},
        CasoErroRoadnet{"ano_zero", u"P;1;1;0-01-01;5;1",
                        "Linha 2, campo 4 (data da rota): \"0-01-01\" não é uma data válida (aaaa-mm-dd)."},
        CasoErroRoadnet{"pedido_com_virgula", u"P;1;1;2025-06-02;50,01;1",
                        "Linha 2, campo 5 (pedido): \"50,01\" não é um número válido."},
        CasoErroRoadnet{"ordem_com_virgula", u"P;1;1,5;2025-06-02;5;1",
                        "Linha 2, campo 3 (ordem de carregamento): \"1,5\" não é um número válido."},
        CasoErroRoadnet{"distancia_com_milhar", u"P;1.200,5;1;2025-06-02;5;1",
                        "Linha 2, campo 2 (distância): \"1.200,5\" não é um número válido."},
        CasoErroRoadnet{"sexto_campo_vai_ao_fim", u"P;1;1;2025-06-02;5;101;x",
                        "Linha 2, campo 6 (rota): \"101;x\" não é um número válido."},
        CasoErroRoadnet{"campos_faltando", u"P;1;1;2025-06-02",
                        "Linha 2, campo 5 (pedido): \"\" não é um número válido."},
        CasoErroRoadnet{"sem_separador", u"qualquer coisa",
                        "Linha 2, campo 2 (distância): \"\" não é um número válido."}),
    [](const auto& i) { return std::string(i.param.nome); });

// A new route starts when the route number differs from that of the line before, not when the
// number is new to the file: 0, 0, 102, 0 gives three routes.
TEST(RoadnetPlano, RotasPorNumeroConsecutivo) {
    const std::vector<QString> texto = {
        "AAA1111;10;1;2025-06-02;1;0",   "BBB2222;20;2;2025-06-02;2;0",  // one route whatever the plate
        "CCC3333;30;1;2025-06-02;3;102", "DDD4444;40;1;2025-06-02;4;0",  // 0 again: a new route
    };
    const auto plano = PlanoRoadnet(LeArquivoRoadnet(texto));
    ASSERT_EQ(plano.rotas.size(), 3u);
    // The route takes its plate and distance from the line that opens it; the second line's 20 is
    // neither added nor kept as the route's distance.
    EXPECT_EQ(plano.rotas[0].placa, QStringLiteral("AAA1111"));
    EXPECT_DOUBLE_EQ(plano.rotas[0].distancia, 10);
    // The Roadnet line has no toll field, and the plan carries a zero instead of an empty
    // optional.
    EXPECT_DOUBLE_EQ(*plano.rotas[0].pedagio, 0);
    EXPECT_EQ(plano.rotas[2].placa, QStringLiteral("DDD4444"));
    ASSERT_EQ(plano.pedidos.size(), 4u);
    EXPECT_EQ(plano.pedidos[1].rota, 0u);
    // The order keeps the plate of its own line, even though it belongs to the route opened with
    // AAA1111.
    EXPECT_EQ(plano.pedidos[1].placa, QStringLiteral("BBB2222"));
    EXPECT_EQ(plano.pedidos[1].placaInconsistencia, QStringLiteral("BBB2222"));
    EXPECT_EQ(plano.pedidos[3].rota, 2u);
}

TEST(RoadnetErroNulo, PlacaComNuloNaoLegivel) {
    // it reached the database as "malformed array literal"
    const QByteArray linha("AB\0C;1;1;2025-06-02;5;1", 24);
    // The overload for a single line of bytes reports the number it is given, 2; the plan below
    // counts the lines itself and reports 1 for the same bytes.
    EXPECT_EQ(Erro([&] { LeLinhaRoadnet(2, QByteArrayView(linha)); }),
              "Linha 2, campo 1 (placa): \"AB\\x00C\" contém um byte nulo (0x00): não é um valor legível.");
    EXPECT_EQ(Erro([&] { PlanoRoadnet(linha); }),
              "Linha 1, campo 1 (placa): \"AB\\x00C\" contém um byte nulo (0x00): não é um valor legível.");
}

// Five orders in three routes, numbered 7, 8 and 9. The refusals show who answers for each value:
// the loading order and the plate of a later line affect that order alone, while the plate and the
// distance of an opening line affect the route.
TEST(RoadnetPlano, PlacaLongaOuNumeroForaDaColunaRecusaRotaOuPedido) {
    const QString longa = QString(60, u'P');
    QByteArray bytes = "AAA1111;10;1;2025-06-02;1;7\r\n";
    bytes += "AAA1111;10;1e10;2025-06-02;2;7\r\n";                             // loading order beyond an integer
    bytes += CodificaWindows1252(longa) + ";10;3;2025-06-02;3;7\r\n";          // same route, its own plate too long
    bytes += CodificaWindows1252(longa) + ";10;1;2025-06-02;4;8\r\n";          // a route opened by that plate
    bytes += "BBB2222;1e10;1;2025-06-02;5;9\r\n";                              // distance beyond KM_FINAL
    const auto plano = PlanoRoadnet(bytes);
    ASSERT_EQ(plano.rotas.size(), 3u);
    const QString placaLonga = QStringLiteral("A placa tem 60 caracteres; cabem no máximo 20.");
    // Route 7 stays valid although its second and third lines are refused as orders.
    EXPECT_FALSE(plano.rotas[0].recusa);
    EXPECT_EQ(plano.rotas[1].recusa, placaLonga);
    // 19 characters and the ellipsis make 20, the limit given in the message, so the shortened
    // plate itself fits.
    EXPECT_EQ(plano.rotas[1].placa, QString(19, u'P') + QChar(0x2026)) << "listed cut to the column";
    // The message shows the parsed value written out, 10000000000, and not the "1e10" of the file,
    // unlike the Pathfind refusals, which quote the text.
    EXPECT_EQ(plano.rotas[2].recusa,
              QStringLiteral("Distância \"10000000000\" fora do intervalo de -999999999 a 999999999."));
    ASSERT_EQ(plano.pedidos.size(), 5u);
    EXPECT_FALSE(plano.pedidos[0].recusa);
    EXPECT_EQ(plano.pedidos[1].recusa,
              QStringLiteral("Ordem de carregamento \"10000000000\" fora do intervalo de -2147483647 a 2147483647."));
    EXPECT_EQ(plano.pedidos[2].recusa, placaLonga);
    EXPECT_EQ(plano.pedidos[2].placa.size(), 20);
    // the typed lines give the same plan
    const auto porLinhas = PlanoRoadnet(LeArquivoRoadnet(LinhasWindows1252(bytes)));
    ASSERT_EQ(porLinhas.pedidos.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(porLinhas.pedidos[i].recusa, plano.pedidos[i].recusa) << i;
    EXPECT_EQ(porLinhas.rotas[1].placa, plano.rotas[1].placa);
}

// ---- the return file itself: only a regular file is read, and nothing waits for a writer ----

struct CasoArquivo {
    const char* nome;
    /// Makes the path in the folder; returns it.
    std::function<QString(const QString& pasta)> prepara;
    const char* motivo;  ///< after the quoted path
};

class ArquivoDeRetorno : public ::testing::TestWithParam<CasoArquivo> {};

// Covers paths that must be refused with a message rather than read. Opening a FIFO for reading
// normally blocks until a writer appears, which is why the time limit is needed.
TEST_P(ArquivoDeRetorno, RecusadoSemEsperar) {
    QTemporaryDir pasta;
    const QString caminho = GetParam().prepara(pasta.path());
    // a read that blocks would hang the test: it runs aside and is given 10 s
    auto leitura = std::async(std::launch::async, [&]() -> std::string {
        try {
            zepra::retornos::LeArquivoRetorno(caminho);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(nenhum erro)";
    });
    // The failure is not fatal, because returning here would still block in the future's
    // destructor; the read has to be released first.
    if (leitura.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read of " << GetParam().nome << " is still waiting";
        // give a FIFO its writer, so the read ends
        const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    // The path goes through ValorCitado here too, since the message quotes it cut to 40 characters
    // and a temporary path can be longer than that.
    EXPECT_EQ(leitura.get(), "o arquivo \"" + ValorCitado(caminho).toStdString() + "\" " + GetParam().motivo);
}

QString NaPasta(const QString& pasta, const char* nome) { return pasta + u'/' + QString::fromLatin1(nome); }

INSTANTIATE_TEST_SUITE_P(
    Casos, ArquivoDeRetorno,
    ::testing::Values(
        CasoArquivo{"fifo",
                    [](const QString& p) {
                        const QString c = NaPasta(p, "fila.txt");
                        EXPECT_EQ(::mkfifo(QFile::encodeName(c).constData(), 0600), 0);
                        return c;
                    },
                    "é um FIFO, não um arquivo comum."},
        CasoArquivo{"dispositivo", [](const QString&) { return QStringLiteral("/dev/null"); },
                    "é um dispositivo, não um arquivo comum."},
        CasoArquivo{"pasta", [](const QString& p) { return p; }, "é uma pasta, não um arquivo."},
        CasoArquivo{"laco_de_links",
                    [](const QString& p) {
                        // Two links that point to each other. The first can be created before its
                        // target exists, because symlink does not check the target; following
                        // either one never reaches a file.
                        const QString a = NaPasta(p, "a.txt"), b = NaPasta(p, "b.txt");
                        EXPECT_EQ(::symlink(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
                        EXPECT_EQ(::symlink(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
                        return a;
                    },
                    "não pode ser aberto (laço de links simbólicos)."},
        CasoArquivo{"inexistente", [](const QString& p) { return NaPasta(p, "nada.txt"); }, "não existe."},
        CasoArquivo{"dentro_de_um_arquivo",
                    [](const QString& p) {
                        // An ordinary file used as if it were a folder. The system reports this
                        // differently from a missing name, but the message must be the same, "não
                        // existe.".
                        QFile f(NaPasta(p, "comum.txt"));
                        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                        return NaPasta(p, "comum.txt/nada.txt");
                    },
                    "não existe."}),
    [](const auto& i) { return std::string(i.param.nome); });

// The counterpart of the refusals: a link is followed and judged by what it leads to, and the
// bytes come back untouched, CR and LF included.
TEST(ArquivoDeRetorno, LinkParaArquivoComumELido) {
    QTemporaryDir pasta;
    const QString alvo = NaPasta(pasta.path(), "retorno.txt"), link = NaPasta(pasta.path(), "link.txt");
    {
        // The inner block destroys the QFile before the read, which flushes its buffer and closes
        // it; without that the content might not yet be on disk.
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("linha\r\n");
    }
    ASSERT_EQ(::symlink(QFile::encodeName(alvo).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_EQ(zepra::retornos::LeArquivoRetorno(link), QByteArray("linha\r\n"));
}

} // namespace

// ---- UTF-8 of a kept route list ----

struct CasoUtf8 {
    const char* nome;
    QByteArray bytes;
    // Index of the byte where the first invalid sequence starts, or -1 when all of it is valid
    // UTF-8.
    qsizetype primeiroRuim;
};

class Utf8 : public ::testing::TestWithParam<CasoUtf8> {};

TEST_P(Utf8, PrimeiroByteRuim) {
    EXPECT_EQ(zepra::retornos::PrimeiroByteNaoUtf8(GetParam().bytes), GetParam().primeiroRuim);
}

// The index is where the sequence begins, not the byte that spoils it: E2 82 28 gives 0 although
// the third byte is the wrong one, and a sequence cut at the end of "ab" gives 2. Overlong forms
// are refused (C0 AF would be '/'), as are surrogates (ED A0 80 is U+D800) and values above
// U+10FFFF: F4 8F BF BF is that last code point and passes, F4 90 80 80 is one more and fails. A
// NUL is valid and does not end the check.
INSTANTIATE_TEST_SUITE_P(
    Casos, Utf8,
    ::testing::Values(CasoUtf8{"vazio", QByteArray(), -1}, CasoUtf8{"ascii", "[]", -1},
                      CasoUtf8{"acentos", "S\xC3\xA3o Jo\xC3\xA3o", -1},
                      CasoUtf8{"quatro_bytes", "\xF0\x9F\x9A\x9A", -1},
                      CasoUtf8{"maior_valido", "\xF4\x8F\xBF\xBF", -1},
                      CasoUtf8{"latin1", "S\xE3o", 1},
                      CasoUtf8{"continuacao_solta", "a\x80", 1},
                      CasoUtf8{"sobrelongo_2", "\xC0\xAF", 0},
                      CasoUtf8{"sobrelongo_3", "x\xE0\x80\xAF", 1},
                      CasoUtf8{"surrogate", "\xED\xA0\x80", 0},
                      CasoUtf8{"acima_de_10ffff", "\xF4\x90\x80\x80", 0},
                      CasoUtf8{"f5", "\xF5\x80\x80\x80", 0},
                      CasoUtf8{"cortado_no_fim", "ab\xE2\x82", 2},
                      CasoUtf8{"terceiro_byte_ruim", "\xE2\x82\x28", 0},
                      CasoUtf8{"nul_vale", QByteArray("a\0b", 3), -1}),
    [](const auto& i) { return std::string(i.param.nome); });
