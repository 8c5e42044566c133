#include "traducoes_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace zepra::forms {
namespace {

QPointer<QTranslator>& instalado() {
    static QPointer<QTranslator> t;
    return t;
}

} // namespace

QString LocaleDoIdioma(int idioma) {
    switch (idioma) {
    case 2: return QStringLiteral("es");
    case 3: return QStringLiteral("en");
    default: return QStringLiteral("pt_BR");
    }
}

bool InstalaTraducoesQt(int idioma, const QString& pasta) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (QTranslator* anterior = instalado().data()) {
        QCoreApplication::removeTranslator(anterior);
        delete anterior;
    }
    const QLocale local(LocaleDoIdioma(idioma));
    QLocale::setDefault(local);
    if (local.language() == QLocale::English) return true;  // Qt's own texts
    auto* t = new QTranslator(app);
    const QString origem = pasta.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : pasta;
    // qtbase_pt_BR.qm, else the language alone (qtbase_pt.qm)
    if (!t->load(local, QStringLiteral("qtbase"), QStringLiteral("_"), origem)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    instalado() = t;
    return true;
}

} // namespace zepra::forms
