#pragma once
// The error window F_Erro: every error that escapes an event handler ends in Translate, which
// asks the database for the user's text and shows it, keeping the raw text for
// "Copiar informações técnicas". Errors of a failed accounting run show the accounting
// inconsistencies instead.
#include "common/db/connection.h"
#include "common/forms/erro_core.h"

#include <QDialog>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace zepra::forms {

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    /// The connection used to translate messages and to run the accounting road
    /// (the data module's Database1). It may be absent or closed: messages are then shown raw.
    void DefineConexao(const db::Connection* conexao) noexcept { conexao_ = conexao; }

    /// The exception handler. Only the message text matters. Never throws: when even the
    /// error window cannot be shown the message goes to the standard error output.
    void Translate(QObject* sender, const QString& mensagem) noexcept;
    void Translate(QObject* sender, const std::exception& erro) noexcept;

    /// The technical message of the error being shown.
    const QString& sMensagemTecnica() const noexcept { return nucleo_.sMensagemTecnica; }

    /// Closes the window with the result OK ("&OK", and "Fechar" with Enter).
    void SpeedButton1Click();
    /// Puts the shown and the technical message on the clipboard.
    void Copiarinformaestcnicas1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    NucleoErro nucleo_;
    const db::Connection* conexao_ = nullptr;

    const db::Connection* conexaoAberta() const;
    void mostraMensagem(const QString& mensagem);
};

/// The frame picture of the message window (Image1), drawn for the given size.
QPixmap MolduraMensagem(const QSize& tamanho);
/// The message icon (Image2).
QPixmap IconeMensagem(int lado);

} // namespace zepra::forms
