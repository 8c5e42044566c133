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

// Qt 6 asks the file dialogs' "Folder", "File" and "Drive" under a context of its own that
// the distribution's translations of Qt 5 days still file under the file dialog's.
class TradutorTiposArquivo : public QTranslator {
public:
    TradutorTiposArquivo(const QTranslator& base, QObject* pai) : QTranslator(pai), base_(base) {}

    QString translate(const char* contexto, const char* texto, const char* desambiguacao, int n) const override {
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0) return {};
        for (const char* antigo : {"QFileDialog", "QFileIconProvider", "QFileSystemModel"}) {
            QString t = base_.translate(antigo, texto, desambiguacao, n);
            if (t.isEmpty()) t = base_.translate(antigo, texto, nullptr, n);
            if (!t.isEmpty()) return t;
        }
        return {};
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& base_;
};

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
        for (QTranslator* filho : anterior->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
            QCoreApplication::removeTranslator(filho);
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
    // a child of the translator: removed and freed with it
    QCoreApplication::installTranslator(new TradutorTiposArquivo(*t, t));
    instalado() = t;
    return true;
}

} // namespace zepra::forms
