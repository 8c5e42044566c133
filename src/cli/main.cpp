#include "cli.h"
#include "romaneio.h"

#include <QCoreApplication>
#include <QGuiApplication>

int main(int argc, char** argv) {
    // the load sheet and the route picture need fonts and painting, not a display
    if (zepra::cli::PrecisaDeDesenho(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return zepra::cli::run(argc, argv);
    }
    QCoreApplication app(argc, argv);
    return zepra::cli::run(argc, argv);
}
