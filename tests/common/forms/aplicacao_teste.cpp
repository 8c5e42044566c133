/*
 * Holds one QApplication in a function-local static, which a GoogleTest environment fills before
 * the tests and empties after them.
 */
#include "aplicacao_teste.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace zepra::test {
namespace {

// QApplication keeps referring to argc and argv, so they need static lifetime.
int g_argc = 1;
char g_nome[] = "zepra_teste";
char* g_argv[] = {g_nome, nullptr};

class AmbienteQt : public ::testing::Environment {
public:
    void SetUp() override { garanteAplicacao(); }
    void TearDown() override { app().reset(); }
    static std::unique_ptr<QApplication>& app() {
        static std::unique_ptr<QApplication> a;
        return a;
    }
};

// registered before main() runs the tests
[[maybe_unused]] auto* const g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbienteQt);

} // namespace

void garanteAplicacao() {
    // Makes repeated calls harmless, so fixtures may call this too.
    if (QCoreApplication::instance()) return;
    // Must precede construction, when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    AmbienteQt::app() = std::make_unique<QApplication>(g_argc, g_argv);
}

QString salvaTela(QWidget& janela, const QString& nome) {
    QDir().mkpath(QStringLiteral(ZEPRA_PASTA_TELAS));
    const QString caminho = QStringLiteral(ZEPRA_PASTA_TELAS) + QLatin1Char('/') + nome + QStringLiteral(".png");
    janela.grab().save(caminho);
    return caminho;
}

} // namespace zepra::test
