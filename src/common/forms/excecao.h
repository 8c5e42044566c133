#pragma once
// How an error that escapes an event handler reaches the user: one module-wide handler (the
// error window's Translate once the host has synchronised), and a silent abort that ends an
// operation without any further message.
#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace zepra::forms {

/// The silent abort: stops the current operation; never shown to the user.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

/// Throws EAbort.
[[noreturn]] void Abort();

/// The message text of an exception, which is all the error window looks at.
QString MensagemExcecao(const std::exception_ptr& erro);

/// Receives every error that escapes an event handler: the sender and the message text.
using ManipuladorExcecao = std::function<void(QObject* sender, const QString& mensagem)>;

/// Makes `manipulador` the module's exception handler (replacing any earlier one).
void InstalaManipuladorExcecao(ManipuladorExcecao manipulador);
/// Removes the handler; errors then go to the standard error output.
void RemoveManipuladorExcecao();
bool ManipuladorExcecaoInstalado();

/// Hands an error to the installed handler. EAbort ends silently. Never throws: a handler that
/// fails, or no handler at all, leaves the message on the standard error output.
void TrataExcecao(QObject* sender, const std::exception_ptr& erro) noexcept;

/// Runs an event handler body; whatever it throws goes to TrataExcecao.
template <class F>
void Protegido(QObject* sender, F&& corpo) noexcept {
    try {
        corpo();
    } catch (...) {
        TrataExcecao(sender, std::current_exception());
    }
}

} // namespace zepra::forms
