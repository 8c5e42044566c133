/*
 * Sends modal dialogs through one replaceable executor, or through Qt's own exec() when none is
 * set. Message boxes take the same path, so an executor receives them too.
 */
#include "execucao_modal.h"

#include <QDialog>
#include <QMessageBox>

namespace zepra::forms {
namespace {

ExecutorModal*& atual() {
    static ExecutorModal* e = nullptr;
    return e;
}

} // namespace

// Only the pointer is kept, so the executor must stay alive until it is replaced or reset with
// nullptr.
void DefineExecutorModal(ExecutorModal* executor) { atual() = executor; }

int ExecutaModal(QDialog& janela) {
    if (ExecutorModal* e = atual()) return e->Executa(janela);
    return janela.exec();
}

void MostraMensagem(TipoMensagem tipo, const QString& texto) {
    QMessageBox::Icon icone = QMessageBox::Information;
    QString titulo = QStringLiteral("Informação");
    switch (tipo) {
    case TipoMensagem::Informacao: break;
    case TipoMensagem::Aviso: icone = QMessageBox::Warning; titulo = QStringLiteral("Aviso"); break;
    case TipoMensagem::Erro: icone = QMessageBox::Critical; titulo = QStringLiteral("Erro"); break;
    }
    // The box lives on the stack and is destroyed once ExecutaModal() returns, so an executor must
    // not keep a reference to it.
    QMessageBox caixa(icone, titulo, texto, QMessageBox::Ok);
    caixa.setObjectName(QStringLiteral("MessageDlg"));
    ExecutaModal(caixa);
}

} // namespace zepra::forms
