#pragma once
// A modal runner for tests: instead of waiting for a user it shows the window without
// blocking, records what was shown, lets the test act on it ("the user"), hides it and
// returns the result the action gives.
#include "common/forms/views/execucao_modal.h"

#include <QString>

#include <functional>
#include <vector>

class QDialog;

namespace zepra::test {

class ExecutorGravador : public forms::ExecutorModal {
public:
    struct Exibicao {
        QString objeto;  ///< objectName of the window
        QString titulo;  ///< window title
        QString texto;   ///< message box text or error window memo; empty for other windows
    };

    /// Becomes the module's runner until destroyed.
    ExecutorGravador();
    ~ExecutorGravador() override;

    std::vector<Exibicao> exibidas;
    /// What the user does while the window is up; returns the window's result.
    std::function<int(QDialog&)> acao;

    int Executa(QDialog& janela) override;

    /// How many windows with this objectName were shown.
    int quantas(const QString& objeto) const;
};

} // namespace zepra::test
