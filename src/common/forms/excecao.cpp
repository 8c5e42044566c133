/*
 * Carries an escaped exception to the installed handler, or to the standard error output when that
 * is not possible. TrataExcecao() first filters out the silent abort, then extracts the text and
 * calls the handler.
 */
#include "excecao.h"

#include <cstdio>
#include <utility>

namespace zepra::forms {
namespace {

ManipuladorExcecao& manipulador() {
    static ManipuladorExcecao m;
    return m;
}

void escreveSaidaErro(const QString& mensagem) noexcept {
    try {
        std::fprintf(stderr, "%s\n", mensagem.toLocal8Bit().constData());
    } catch (...) {
    }
}

} // namespace

void Abort() { throw EAbort(); }

QString MensagemExcecao(const std::exception_ptr& erro) {
    if (!erro) return {};
    try {
        // Rethrowing is the way to look inside an exception_ptr: the catch clauses then select by
        // type. The text of what() is read as UTF-8.
        std::rethrow_exception(erro);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void InstalaManipuladorExcecao(ManipuladorExcecao m) { manipulador() = std::move(m); }

void RemoveManipuladorExcecao() { manipulador() = nullptr; }

bool ManipuladorExcecaoInstalado() { return static_cast<bool>(manipulador()); }

void TrataExcecao(QObject* sender, const std::exception_ptr& erro) noexcept {
    if (!erro) return;
    try {
        std::rethrow_exception(erro);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    QString mensagem;
    try {
        mensagem = MensagemExcecao(erro);
        // a copy: the handler may replace itself while it runs
        ManipuladorExcecao m = manipulador();
        if (m) {
            m(sender, mensagem);
            return;
        }
    } catch (...) {
    }
    // Reached when no handler is installed, or when the handler or the text extraction threw. In
    // the last case the message is still empty.
    escreveSaidaErro(mensagem);
}

} // namespace zepra::forms
