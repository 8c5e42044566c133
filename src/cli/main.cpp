#include "cli.h"
#include "romaneio.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

QtMessageHandler qtPadrao = nullptr;

/// Without a display Qt warns that it has no runtime folder of the session; drawing to a file
/// needs none, so that line would only confuse the user.
void filtraMensagens(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if (texto.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (qtPadrao) qtPadrao(tipo, contexto, texto);
}

} // namespace

int main(int argc, char** argv) {
    // the load sheet and the route picture need fonts and painting, not a display
    if (zepra::cli::PrecisaDeDesenho(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qtPadrao = qInstallMessageHandler(filtraMensagens);
        QGuiApplication app(argc, argv);
        return zepra::cli::run(argc, argv);
    }
    QCoreApplication app(argc, argv);
    return zepra::cli::run(argc, argv);
}
