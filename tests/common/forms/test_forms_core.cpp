// Toolkit-free parts of the base windows: the error window's decisions and clipboard text,
// exception routing, module formats, installation settings and the grid translation file.
#include "common/forms/configuracao_instalacao.h"
#include "common/forms/configuracao_modulo.h"
#include "common/forms/erro_core.h"
#include "common/forms/excecao.h"
#include "common/forms/localizador_grade.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

using namespace zepra;
using namespace zepra::forms;

// ---- clipboard text ----

struct CasoInformacoes {
    // Becomes the suffix of the test name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* nome;
    const char* exibida;
    const char* tecnica;
    const char* esperado;
};

class InformacoesTecnicasTeste : public ::testing::TestWithParam<CasoInformacoes> {};

TEST_P(InformacoesTecnicasTeste, LinhasTerminadasPorCrLf) {
    const auto& c = GetParam();
    // Both sources are UTF-8 literals, hence fromUtf8 on each side; the headings contain accented
    // letters that must compare equal.
    EXPECT_EQ(InformacoesTecnicas(QString::fromUtf8(c.exibida), QString::fromUtf8(c.tecnica)),
              QString::fromUtf8(c.esperado));
}

// The layout is heading, text, blank line, heading, text, with CR LF after each part. With two
// empty texts the headings and line ends remain, which gives three CR LF in a row after the first
// heading: one ends the heading, one the empty text, one the blank line.
INSTANTIATE_TEST_SUITE_P(
    Casos, InformacoesTecnicasTeste,
    ::testing::Values(
        CasoInformacoes{"simples", "Cliente bloqueado.", "ERRO: cliente 12 bloqueado",
                        "****** Mensagem Exibida ******\r\nCliente bloqueado.\r\n\r\n"
                        "****** Mensagem Técnica ******\r\nERRO: cliente 12 bloqueado\r\n"},
        // the memo's own lines become CR LF lines; the technical text is kept as it came
        CasoInformacoes{"varias_linhas", "Linha 1\nLinha 2", "a\nb",
                        "****** Mensagem Exibida ******\r\nLinha 1\r\nLinha 2\r\n\r\n"
                        "****** Mensagem Técnica ******\r\na\nb\r\n"},
        CasoInformacoes{"vazias", "", "",
                        "****** Mensagem Exibida ******\r\n\r\n\r\n"
                        "****** Mensagem Técnica ******\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ErroCore, MarcaContabilEmQualquerPosicao) {
    // The marker may stand anywhere in the message, but case and underscore count: "ctb_online"
    // and "CTB ONLINE" both take the ordinary road.
    const std::map<std::string, bool> casos = {
        {"CTB_ONLINE: a contabilização encontrou 2 inconsistência(s).", true},
        {"ERRO: falhou (CTB_ONLINE) no lançamento", true},
        {"ctb_online minúsculo não é a marca", false},
        {"CTB ONLINE", false},
        {"", false}};
    for (const auto& [mensagem, contabil] : casos) {
        SCOPED_TRACE(mensagem);
        EXPECT_EQ(EhErroContabil(QString::fromStdString(mensagem)), contabil);
        // The road chosen must agree with the marker test for the same message, since the road
        // decides which window the user sees.
        EXPECT_EQ(NucleoErro::CaminhoDe(QString::fromStdString(mensagem)),
                  contabil ? NucleoErro::Caminho::Contabil : NucleoErro::Caminho::Mensagem);
    }
}

// ---- translation through the database ----

class NucleoErroBanco : public ::testing::Test {
protected:
    db::Connection conn = test::connect();

    void SetUp() override {
        // Compares with equality and not LIKE: the percent signs are part of the stored pattern,
        // so only the row this fixture inserts is removed.
        conn.execute("DELETE FROM zepra.mensagem_erro WHERE padrao = '%teste núcleo%'");
        conn.execute("INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem) "
                     "VALUES (1, 'LIKE', '%teste núcleo%', 'Texto para o usuário.')");
    }
};

TEST_F(NucleoErroBanco, GuardaTecnicaETraduz) {
    NucleoErro n;
    // The stored LIKE pattern has a wildcard on both sides, so the prefix "ERRO: " and the
    // trailing number do not prevent the match.
    n.Traduz(&conn, QStringLiteral("ERRO: teste núcleo 1"));
    EXPECT_EQ(n.sMensagemTecnica, QStringLiteral("ERRO: teste núcleo 1"));
    EXPECT_EQ(n.MensagemExibida, QStringLiteral("Texto para o usuário."));
}

TEST_F(NucleoErroBanco, SemConexaoMostraTextoOriginal) {
    NucleoErro n;
    // The fixture's row would match this text. Seeing the raw message and not "Texto para o
    // usuário." therefore shows that the null connection led to the fallback.
    n.Traduz(nullptr, QStringLiteral("ERRO: teste núcleo 2"));
    EXPECT_EQ(n.MensagemExibida, QStringLiteral("ERRO: teste núcleo 2"));
    db::Connection fechada;
    // The same object is used again, so both fields must be overwritten by the new message. The
    // connection is an object that was never opened, a different case from the null pointer.
    n.Traduz(&fechada, QStringLiteral("ERRO: teste núcleo 3"));
    EXPECT_EQ(n.MensagemExibida, QStringLiteral("ERRO: teste núcleo 3"));
    EXPECT_EQ(n.sMensagemTecnica, QStringLiteral("ERRO: teste núcleo 3"));
}

// ---- exception routing ----

TEST(Excecao, AbortSilenciosoNuncaChegaAoManipulador) {
    std::vector<QString> recebidas;
    // The handler captures the local vector by reference, so it must be removed before this test
    // returns. That is done ahead of the first ASSERT, which could leave the function early.
    InstalaManipuladorExcecao([&](QObject*, const QString& m) { recebidas.push_back(m); });
    // Three exceptions give two messages: Abort is swallowed, the runtime_error passes on its
    // what() text, and the thrown int, which carries no text, gets the generic one.
    Protegido(nullptr, [] { Abort(); });
    Protegido(nullptr, [] { throw std::runtime_error("Falha de teste"); });
    Protegido(nullptr, [] { throw 42; });
    RemoveManipuladorExcecao();
    ASSERT_EQ(recebidas.size(), 2u);
    EXPECT_EQ(recebidas[0], QStringLiteral("Falha de teste"));
    EXPECT_EQ(recebidas[1], QStringLiteral("Erro desconhecido."));
    EXPECT_FALSE(ManipuladorExcecaoInstalado());
    // without a handler the message goes to stderr and nothing throws
    Protegido(nullptr, [] { throw std::runtime_error("sem manipulador"); });
}

TEST(Excecao, ManipuladorQueFalhaNaoPropaga) {
    InstalaManipuladorExcecao([](QObject*, const QString&) { throw std::runtime_error("dentro"); });
    // Here the handler itself throws while dealing with "fora". TrataExcecao must contain that
    // second exception, or it would escape from the code meant to be the last stop for errors.
    EXPECT_NO_THROW(TrataExcecao(nullptr, std::make_exception_ptr(std::runtime_error("fora"))));
    // Installing and removing take no owner, so a handler left in place would also receive the
    // errors of later tests.
    RemoveManipuladorExcecao();
}

// ---- module formats ----

TEST(ConfiguracaoModulo, FormatoCurtoDeData) {
    EXPECT_EQ(FormatoModulo().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(FormatoModulo().decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(DateToStr(QDate(2024, 3, 7)), QStringLiteral("07/03/2024"));
    // A time of exactly midnight is left out, so a date stored as a date-time reads like a plain
    // date. The next case has a time and shows it to the second, with zeros: 14:05:09.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), QStringLiteral("07/03/2024"));
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9))),
              QStringLiteral("07/03/2024 14:05:09"));
    // An invalid date gives an empty string and not a row of zeros.
    EXPECT_EQ(DateToStr(QDate()), QString());
}

// ---- installation settings ----

TEST(ConfiguracaoInstalacao, ValoresCitadosNaoAcrescentamParametros) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString ini = pasta.filePath(QStringLiteral("zepra.ini"));
    {
        // The inner block ends the file's life before the settings are read; closing it flushes
        // the buffered bytes to disk.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // a password crafted to smuggle another keyword in
        f.write("[Banco]\nhost=/tmp/sock dir\nport=5432\ndbname=erp\nuser=estacao\n"
                "password=\"a' sslmode=disable x\\\\y\"\n\n[Outro]\nuser=ignorado\n");
    }
    // In the file the password is quoted and its backslash doubled; its value is a'
    // sslmode=disable x\y. The connection string must escape the quote and the backslash, or libpq
    // would end the value at the quote and read sslmode as a parameter of its own.
    const std::string conninfo = ConninfoInstalacao(ini);
    char* erro = nullptr;
    // libpq's own parser judges the string, so the test follows the rules that apply on a real
    // connection. It returns null on a syntax error and puts the reason in erro.
    PQconninfoOption* opcoes = PQconninfoParse(conninfo.c_str(), &erro);
    ASSERT_NE(opcoes, nullptr) << (erro ? erro : "");
    std::map<std::string, std::string> lidos;
    // The array ends at the entry whose keyword is null. An option absent from the string has a
    // null val and is skipped, so the map holds just what was given.
    for (PQconninfoOption* o = opcoes; o->keyword; ++o)
        if (o->val) lidos[o->keyword] = o->val;
    // The map holds std::string copies, so the array can be released before the comparisons.
    PQconninfoFree(opcoes);
    EXPECT_EQ(lidos["host"], "/tmp/sock dir");
    EXPECT_EQ(lidos["port"], "5432");
    EXPECT_EQ(lidos["dbname"], "erp");
    // The file has a second user under [Outro]; only the one from [Banco] may reach the
    // connection.
    EXPECT_EQ(lidos["user"], "estacao");
    EXPECT_EQ(lidos["password"], "a' sslmode=disable x\\y");
    // Uses count because operator[] would insert the missing key.
    EXPECT_EQ(lidos.count("sslmode"), 0u);
}

TEST(ConfiguracaoInstalacao, ArquivoAusente) {
    EXPECT_THROW(ConninfoInstalacao(QStringLiteral("/nao/existe/zepra.ini")), std::runtime_error);
}

TEST(ConfiguracaoInstalacao, VariavelDeAmbienteEscolheOArquivo) {
    // The variable belongs to the whole process, so its value is kept here and put back at the
    // end. An unset variable reads as empty and is left unset.
    const QByteArray antes = qgetenv(VariavelConfiguracao);
    qputenv(VariavelConfiguracao, "/etc/zepra/estacao.ini");
    EXPECT_EQ(CaminhoConfiguracaoInstalacao(), QStringLiteral("/etc/zepra/estacao.ini"));
    qunsetenv(VariavelConfiguracao);
    EXPECT_EQ(CaminhoConfiguracaoInstalacao(), PastaExecutavelHost() + QStringLiteral("/zepra.ini"));
    if (!antes.isEmpty()) qputenv(VariavelConfiguracao, antes);
}

// ---- grid translation file ----

struct CasoTraducao {
    const char* nome;
    // A byte array and not a C string, because the cases include bytes that are not UTF-8 and one
    // with embedded zeros, whose length must be given.
    QByteArray conteudo;
    bool carrega;
    int idiomas;
    const char* textoDoSegundo;  ///< text of key "Vazio" after selecting language 1
};

class TraducaoGradeTeste : public ::testing::TestWithParam<CasoTraducao> {};

TEST_P(TraducaoGradeTeste, Le) {
    const auto& c = GetParam();
    LocalizadorGrade l;
    EXPECT_EQ(l.LoadFromData(c.conteudo), c.carrega);
    EXPECT_EQ(l.LanguageCount(), c.idiomas);
    // Index 1 is the second language. It is also selected after a load that failed, where no
    // language exists and the lookup must still return an empty text.
    l.SetLanguageIndex(1);
    EXPECT_EQ(l.Texto(QStringLiteral("Vazio")), QString::fromUtf8(c.textoDoSegundo));
}

// One malformed line rejects the whole file: "linha_sem_igual" has a good [A] section and still
// ends with no languages. Spaces around the equals sign are dropped, and a value is split off at
// the first one, so "Vazio=b=c" gives "b=c".
INSTANTIATE_TEST_SUITE_P(
    Casos, TraducaoGradeTeste,
    ::testing::Values(
        CasoTraducao{"tres_idiomas",
                     "; textos das grades\r\n[English]\r\nVazio=<No data to display>\r\n"
                     "[Português]\r\nVazio = <Sem dados para exibir>\r\nTotal=Total\r\n"
                     "[Español]\r\nVazio=<No hay datos>\r\n",
                     true, 3, "<Sem dados para exibir>"},
        // language 1 beyond the languages loaded: the last one
        CasoTraducao{"um_idioma", "[Português]\nVazio=Nada\n", true, 1, "Nada"},
        CasoTraducao{"com_bom", "\xEF\xBB\xBF[A]\nVazio=a\n[B]\nVazio=b=c\n", true, 2, "b=c"},
        // not UTF-8: read as Windows-1252 (0xE7 = ç, 0x80 = €)
        CasoTraducao{"windows_1252", "[A]\nVazio=x\n[B]\nVazio=Pre\xE7o \x80\n", true, 2, "Preço €"},
        CasoTraducao{"texto_fora_de_secao", "Vazio=sem idioma\n[A]\nVazio=a\n", false, 0, ""},
        CasoTraducao{"linha_sem_igual", "[A]\nVazio=a\n[B]\nlixo\n", false, 0, ""},
        CasoTraducao{"secao_aberta", "[A\nVazio=a\n", false, 0, ""},
        CasoTraducao{"secao_sem_nome", "[]\nVazio=a\n", false, 0, ""},
        CasoTraducao{"vazio", "", false, 0, ""},
        CasoTraducao{"binario", QByteArray("\x00\x01\x02[", 4), false, 0, ""}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(TraducaoGrade, LocalizadorAtivoFornecePadraoQuandoNaoTemTexto) {
    // With no active localizer the caller's default comes back unchanged.
    EXPECT_EQ(TextoGrade(QStringLiteral("Vazio"), QStringLiteral("<padrão>")), QStringLiteral("<padrão>"));
    {
        LocalizadorGrade l;
        ASSERT_TRUE(l.LoadFromData("[A]\nVazio=a\n[B]\nVazio=b\n"));
        l.SetLanguageIndex(1);
        // Activation makes this object the source for the free function TextoGrade, which takes no
        // localizer. A key it lacks, such as "Outra", still falls back to the default.
        l.SetActive(true);
        EXPECT_TRUE(l.Active());
        EXPECT_EQ(TextoGrade(QStringLiteral("Vazio"), QStringLiteral("<padrão>")), QStringLiteral("b"));
        EXPECT_EQ(TextoGrade(QStringLiteral("Outra"), QStringLiteral("<padrão>")), QStringLiteral("<padrão>"));
    }
    // a destroyed localizer is no longer asked
    EXPECT_EQ(TextoGrade(QStringLiteral("Vazio"), QStringLiteral("<padrão>")), QStringLiteral("<padrão>"));
}

TEST(TraducaoGrade, ArquivoAusenteNaoCarrega) {
    LocalizadorGrade l;
    EXPECT_FALSE(l.LoadFromFile(QStringLiteral("/nao/existe/traducaodevexpress.ini")));
    EXPECT_EQ(l.LanguageCount(), 0);
    // With nothing loaded, the requested index 1 is brought back to 0 and not stored as it came.
    l.SetLanguageIndex(1);
    EXPECT_EQ(l.LanguageIndex(), 0);
}
