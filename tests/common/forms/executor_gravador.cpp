/*
 * Registers itself as the modal executor for its lifetime and stands in for the blocking dialog
 * loop. Each run records the window, shows it, flushes pending events, calls the test's action and
 * hides the window again.
 */
#include "executor_gravador.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <algorithm>

namespace zepra::test {

ExecutorGravador::ExecutorGravador() { forms::DefineExecutorModal(this); }

ExecutorGravador::~ExecutorGravador() { forms::DefineExecutorModal(nullptr); }

int ExecutorGravador::Executa(QDialog& janela) {
    Exibicao e{janela.objectName(), janela.windowTitle(), {}};
    if (auto* caixa = qobject_cast<QMessageBox*>(&janela))
        e.texto = caixa->text();
    else if (auto* memo = janela.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
        e.texto = memo->toPlainText();
    // Recorded before the action runs, so the action can already inspect its own entry.
    exibidas.push_back(e);
    janela.show();
    // what the modal loop does before the user sees the window: deferred deletions and
    // pending layout and paint events
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Stands when no action is set.
    int resultado = QDialog::Accepted;
    try {
        if (acao) resultado = acao(janela);
    } catch (...) {
        // A throwing action must not leave the window visible; the exception still reaches the
        // caller.
        janela.hide();
        throw;
    }
    janela.hide();
    return resultado;
}

int ExecutorGravador::quantas(const QString& objeto) const {
    return static_cast<int>(std::count_if(exibidas.begin(), exibidas.end(),
                                          [&](const Exibicao& e) { return e.objeto == objeto; }));
}

} // namespace zepra::test
