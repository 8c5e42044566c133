/*
 * Carries the user channel over to Qt widgets. Questions, messages and file choices run as modal
 * dialogs through forms::ExecutaModal, and the calls return once the dialog is done. Progress and
 * log calls update the widgets that were set, then process pending events so that the window
 * repaints while the work holds the thread. The folder of the last accepted file is kept once for
 * the process, shared by all instances, and the next dialog starts there when its caller names no
 * folder.
 */
#include "qt_interaction.h"

#include "common/forms/views/execucao_modal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace zepra::qtui {

// Turns caption and pattern pairs into Qt's filter syntax: "Notas (*.xml)|*.xml" becomes "Notas
// (*.xml *.XML)". A last caption with no pattern after it gets "*".
QString FiltroQt(const QString& filtro) {
    if (filtro.trimmed().isEmpty()) return {};
    const QStringList partes = filtro.split(u'|');
    // a trailing "(…)" of a caption is the pattern list the caption shows
    static const QRegularExpression parentesesFinais(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList saida;
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        QString legenda = partes[i].trimmed();
        const QString padroes = i + 1 < partes.size() ? partes[i + 1] : QStringLiteral("*");
        QStringList lista;
        for (const QString& p : padroes.split(u';', Qt::SkipEmptyParts)) {
            const QString padrao = p.trimmed();
            if (padrao.isEmpty()) continue;
            // Lower and upper case forms are added so that files still match where names are
            // case-sensitive; the check below drops duplicates.
            for (const QString& variante : {padrao, padrao.toLower(), padrao.toUpper()})
                if (!lista.contains(variante)) lista << variante;
        }
        if (lista.isEmpty()) lista << QStringLiteral("*");
        legenda.remove(parentesesFinais);
        // A caption that was nothing but its pattern list is empty by now, so the patterns
        // themselves serve as the caption.
        if (legenda.isEmpty()) legenda = lista.join(u' ');
        saida << QStringLiteral("%1 (%2)").arg(legenda, lista.join(u' '));
    }
    return saida.join(QStringLiteral(";;"));
}

namespace {

QString& ultimaPasta() {
    static QString pasta;
    return pasta;
}

} // namespace

QString PastaInicialDialogo() {
    // The folder is checked again on each use because it may have been removed since it was
    // remembered.
    if (!ultimaPasta().isEmpty() && QFileInfo(ultimaPasta()).isDir()) return ultimaPasta();
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QFileInfo(documentos).isDir()) return documentos;
    return QDir::homePath();
}

void LembraPastaDialogo(const QString& arquivo) {
    if (arquivo.isEmpty()) return;
    // Works from the path alone, so a file about to be saved need not exist yet; only its folder
    // must.
    const QString pasta = QFileInfo(arquivo).absolutePath();
    if (QFileInfo(pasta).isDir()) ultimaPasta() = pasta;
}

void EsquecePastaDialogo() { ultimaPasta().clear(); }

QString QtInteraction::tituloDoTipo(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Informação");
    case MessageKind::Warning: return QStringLiteral("Aviso");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

// Any of the three may be null: setProgress and setProgressLabel test each one before using it.
void QtInteraction::setPainelProgresso(QWidget* painel, QProgressBar* barra, QLabel* rotulo) {
    painel_ = painel;
    barra_ = barra;
    rotulo_ = rotulo;
}

namespace {

QMessageBox::Icon iconeDoTipo(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::Information;
}

} // namespace

bool QtInteraction::confirm(const QString& text) { return ask(MessageKind::Confirmation, text); }

bool QtInteraction::ask(MessageKind kind, const QString& text) {
    QMessageBox caixa(iconeDoTipo(kind), titulo_.isEmpty() ? tituloDoTipo(kind) : titulo_, text,
                      QMessageBox::Yes | QMessageBox::No, janela_);
    caixa.setObjectName(kNomeCaixaMensagem);
    caixa.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as No, while Enter takes the default button, Yes.
    caixa.setEscapeButton(QMessageBox::No);
    return forms::ExecutaModal(caixa) == QMessageBox::Yes;
}

void QtInteraction::message(MessageKind kind, const QString& text) {
    QMessageBox caixa(iconeDoTipo(kind), titulo_.isEmpty() ? tituloDoTipo(kind) : titulo_, text,
                      QMessageBox::Ok, janela_);
    caixa.setObjectName(kNomeCaixaMensagem);
    forms::ExecutaModal(caixa);
}

QString QtInteraction::escolheArquivo(bool salvar, const QString& title, const QString& filter,
                                      const QString& folder) {
    // never the process's own folder: the one named, the last one used or the documents
    QFileDialog dialogo(janela_, title, folder.isEmpty() ? PastaInicialDialogo() : folder, FiltroQt(filter));
    dialogo.setObjectName(salvar ? kNomeDialogoSalvar : kNomeDialogoAbrir);
    if (salvar) {
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setFileMode(QFileDialog::AnyFile);
        // The dialog does not ask before returning the name of an existing file, so a caller that
        // must not replace one has to check for itself.
        dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialogo.setAcceptMode(QFileDialog::AcceptOpen);
        dialogo.setFileMode(QFileDialog::ExistingFile);
    }
    if (forms::ExecutaModal(dialogo) != QDialog::Accepted) return {};
    const QStringList escolhidos = dialogo.selectedFiles();
    if (escolhidos.isEmpty()) return {};
    // Reached only after an accepted choice, so a cancelled dialog leaves the remembered folder as
    // it was.
    LembraPastaDialogo(escolhidos.first());
    return escolhidos.first();
}

QString QtInteraction::chooseOpenFile(const QString& title, const QString& filter,
                                      const QString& folder) {
    return escolheArquivo(false, title, filter, folder);
}

QString QtInteraction::chooseSaveFile(const QString& title, const QString& filter,
                                      const QString& folder) {
    return escolheArquivo(true, title, filter, folder);
}

void QtInteraction::setProgress(long long position, long long maximum) {
    // Both values must be zero or less to hide the panel: 0 of 10 shows an empty bar, 0 of 0 hides
    // it.
    const bool oculta = position <= 0 && maximum <= 0;
    if (painel_) painel_->setVisible(!oculta);
    if (barra_) {
        constexpr long long limite = std::numeric_limits<int>::max();
        // The bar works in int, so larger values are cut to its limit instead of wrapping. The
        // position is then held within the range, because QProgressBar ignores a value outside it:
        // 12 of 10 is set as 10.
        const int maximo = static_cast<int>(std::clamp(maximum, 0LL, limite));
        barra_->setRange(0, maximo);
        barra_->setValue(static_cast<int>(std::clamp(position, 0LL, static_cast<long long>(maximo))));
    }
    processEvents();
}

void QtInteraction::setProgressLabel(const QString& text) {
    if (rotulo_) rotulo_->setText(text);
    processEvents();
}

void QtInteraction::logLine(const QString& text, LogColor color) {
    if (!log_) return;
    QString estilo;
    switch (color) {
    case LogColor::Black: estilo = QStringLiteral("color:#000000"); break;
    case LogColor::Red: estilo = QStringLiteral("color:#ff0000"); break;
    case LogColor::Green: estilo = QStringLiteral("color:#008000"); break;
    case LogColor::Highlight: estilo = QStringLiteral("color:#000080;font-weight:bold"); break;
    }
    // The text is escaped so that a "<" in it shows as typed and is not read as markup. Both
    // arguments go in one arg call, so a "%1" inside the text is not replaced.
    log_->append(QStringLiteral("<span style=\"%1\">%2</span>").arg(estilo, text.toHtmlEscaped()));
    processEvents();
}

void QtInteraction::processEvents() {
    // Clicks and timers are handled here too, so other slots may run before a progress or log call
    // returns.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

} // namespace zepra::qtui
