#pragma once
// Every modal window of the module is shown through one replaceable runner, so that a test (or
// an unattended run) can see what would have been shown without blocking on a user.
#include <QString>

class QDialog;

namespace zepra::forms {

class ExecutorModal {
public:
    virtual ~ExecutorModal() = default;
    /// Shows the window modally and returns its result when it closes.
    virtual int Executa(QDialog& janela) = 0;
};

/// Replaces the runner; nullptr restores the standard one (QDialog::exec). The caller keeps
/// ownership and must restore the standard runner before destroying its own.
void DefineExecutorModal(ExecutorModal* executor);

/// Shows a window modally through the current runner.
int ExecutaModal(QDialog& janela);

/// The standard message dialog with an OK button (information, warning, error), shown through
/// the runner. Titles follow the kind: "Informação", "Aviso", "Erro".
enum class TipoMensagem { Informacao, Aviso, Erro };
void MostraMensagem(TipoMensagem tipo, const QString& texto);

} // namespace zepra::forms
