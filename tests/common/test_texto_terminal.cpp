// Outside text on a terminal: every control character visibly escaped, line breaks kept only
// where the caller asks and then indented.
#include "common/interaction.h"
#include "common/texto_terminal.h"

#include <gtest/gtest.h>

#include <string>

using namespace zepra;
using namespace std::string_literals;

namespace {

struct CasoEscape {
    const char* nome;
    QString entrada;
    QuebrasDeLinha quebras;
    QString esperado;
};

// gtest finds this by argument-dependent lookup and prints the case's name on failure; without it
// the struct would be dumped as raw bytes.
void PrintTo(const CasoEscape& c, std::ostream* os) { *os << c.nome; }

class Escapa : public ::testing::TestWithParam<CasoEscape> {};

TEST_P(Escapa, MostraOsControlesVisiveis) {
    const auto& c = GetParam();
    // The last argument is the indent put after a kept line break; the cases that escape breaks
    // show no trace of it. Both sides go to UTF-8 so that a mismatch prints readably.
    EXPECT_EQ(EscapaTextoTerminal(c.entrada, c.quebras, QStringLiteral("  ")).toStdString(),
              c.esperado.toStdString());
}

// A backslash already in the text stays single, so the result is for reading and cannot be
// reliably decoded back. Controls with a short escape use it, the others get two uppercase hex
// digits (0x9B gives x9B after the backslash), and direction marks and line separators get the
// braced form, such as 202E. With breaks kept, a CR LF pair counts as one break and a lone CR as
// one too, each followed by the indent.
INSTANTIATE_TEST_SUITE_P(
    Textos, Escapa,
    ::testing::Values(
        CasoEscape{"TextoComumIntacto", QStringLiteral("Padaria Pão & Cia — ação 1/2 \\ C:\\x"),
                   QuebrasDeLinha::Escapa, QStringLiteral("Padaria Pão & Cia — ação 1/2 \\ C:\\x")},
        CasoEscape{"SequenciaDeCorDoTerminal", QStringLiteral("\x1b[31mvermelho\x1b[0m"),
                   QuebrasDeLinha::Escapa, QStringLiteral("\\e[31mvermelho\\e[0m")},
        CasoEscape{"TituloDaJanelaComBel", QStringLiteral("\x1b]0;dono\x07"), QuebrasDeLinha::Escapa,
                   QStringLiteral("\\e]0;dono\\a")},
        CasoEscape{"LinhaForjada", QStringLiteral("ok\r\nresultado: 0 (habilitado)"),
                   QuebrasDeLinha::Escapa, QStringLiteral("ok\\r\\nresultado: 0 (habilitado)")},
        CasoEscape{"RetornoDeCarroSozinhoApagaria", QStringLiteral("falhou\rsucesso"),
                   QuebrasDeLinha::Escapa, QStringLiteral("falhou\\rsucesso")},
        CasoEscape{"OutrosC0DelEC1", QString::fromStdU16String(u"a\u0000b\u0008c\u007Fd\u009Be\u0085"s),
                   QuebrasDeLinha::Escapa, QStringLiteral("a\\x00b\\bc\\x7Fd\\x9Be\\x85")},
        CasoEscape{"TabulacaoEFormFeed", QStringLiteral("a\tb\fc\vd"), QuebrasDeLinha::Escapa,
                   QStringLiteral("a\\tb\\fc\\vd")},
        CasoEscape{"InversaoBidirecionalESeparadores",
                   QString::fromUtf16(u"abc\u202Edef\u2066g\u2028h"), QuebrasDeLinha::Escapa,
                   QStringLiteral("abc\\u{202E}def\\u{2066}g\\u{2028}h")},
        CasoEscape{"QuebrasMantidasComRecuo", QStringLiteral("primeira\r\nsegunda\rterceira\nquarta"),
                   QuebrasDeLinha::Mantem, QStringLiteral("primeira\n  segunda\n  terceira\n  quarta")},
        CasoEscape{"QuebrasMantidasMasControlesNao", QStringLiteral("Erro: x\n\x1b[2JErro: falso"),
                   QuebrasDeLinha::Mantem, QStringLiteral("Erro: x\n  \\e[2JErro: falso")}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ConsoleInteraction, MensagemComTextoDeFora) {
    // With true, confirm() answers yes by itself and echoes "s (--sim)", so the test does not wait
    // for input.
    ConsoleInteraction ui(true);
    // Capture has to start before the first output; the single comparison at the end then covers
    // message, progress label and question, in that order.
    testing::internal::CaptureStderr();
    // The space before the CR survives, and the CR becomes a newline plus indent, so outside text
    // cannot return to the start of the line and overwrite it.
    ui.message(MessageKind::Error,
               QStringLiteral("Não foi possível gerar o arquivo! \rOcorreu o seguinte erro: \x1b[2Jfalso\nInformação: ok"));
    ui.setProgressLabel(QStringLiteral("Gerando arquivo /tmp/\x1b[1mx.txt..."));
    EXPECT_TRUE(ui.confirm(QStringLiteral("Confirma\x07?")));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Erro: Não foi possível gerar o arquivo! \n  Ocorreu o seguinte erro: \\e[2Jfalso\n"
              "  Informação: ok\n"
              "Gerando arquivo /tmp/\\e[1mx.txt...\n"
              "Confirmação: Confirma\\a? [s/N] s (--sim)\n");
}

} // namespace
