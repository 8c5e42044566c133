#pragma once
// The user-interaction channel behind the module's Qt windows: the standard message dialog
// (kind icon, OK or Yes/No), the file open and save dialogs, the window's progress panel and
// its coloured log. Dialogs go through the module's modal runner, so a test or an unattended
// run sees them instead of blocking on a user.
#include "common/interaction.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTextEdit>
#include <QWidget>

namespace zepra::qtui {

/// Object names of the dialogs (what a test looks for).
inline const QString kNomeCaixaMensagem = QStringLiteral("MessageDlg");
inline const QString kNomeDialogoAbrir = QStringLiteral("OpenDialog");
inline const QString kNomeDialogoSalvar = QStringLiteral("SaveDialog");

/// A filter of the "Caption|*.ext|Caption|*.a;*.b" form as Qt writes it: "Caption (*.ext
/// *.EXT);;Caption (*.a *.A *.b *.B)". A pattern keeps its case and gains the other one,
/// because file names are case-sensitive here and the patterns were written for a system
/// where they are not; a pattern list that the caption already shows in brackets is not
/// repeated.
QString FiltroQt(const QString& filtro);

/// Folder a file dialog opens in when its caller names none: the last folder a file was
/// chosen in (in this process), else the user's documents folder, else the home folder.
QString PastaInicialDialogo();
/// Remembers the folder of a chosen file for the next dialog.
void LembraPastaDialogo(const QString& arquivo);
/// Forgets it, as a new session starts without one.
void EsquecePastaDialogo();

class QtInteraction : public UserInteraction {
public:
    explicit QtInteraction(QWidget* janela = nullptr) : janela_(janela) {}

    /// The window the dialogs belong to (centred over it).
    void setJanela(QWidget* janela) { janela_ = janela; }
    /// Title of the message dialogs; empty (the default) titles them by their kind
    /// ("Informação", "Aviso", "Erro", "Confirmação").
    void setTitulo(const QString& titulo) { titulo_ = titulo; }
    const QString& titulo() const noexcept { return titulo_; }
    /// The progress panel the progress calls drive; any of them may be null.
    void setPainelProgresso(QWidget* painel, QProgressBar* barra, QLabel* rotulo);
    /// Where log lines go; without one they are dropped.
    void setLog(QTextEdit* log) { log_ = log; }

    /// Question icon, Yes and No; true for Yes.
    bool confirm(const QString& text) override;
    /// The kind's icon (and title), Yes and No; true for Yes.
    bool ask(MessageKind kind, const QString& text) override;
    /// The kind's icon and OK.
    void message(MessageKind kind, const QString& text) override;
    QString chooseOpenFile(const QString& title, const QString& filter,
                           const QString& folder = {}) override;
    /// Never asks about replacing a file itself: the caller does.
    QString chooseSaveFile(const QString& title, const QString& filter,
                           const QString& folder = {}) override;
    /// Shows the panel with the bar at `position` of `maximum`; 0 of 0 hides it.
    void setProgress(long long position, long long maximum) override;
    void setProgressLabel(const QString& text) override;
    void logLine(const QString& text, LogColor color) override;
    /// Lets the windows repaint.
    void processEvents() override;

    /// Title of a message kind.
    static QString tituloDoTipo(MessageKind kind);

private:
    QPointer<QWidget> janela_;
    QString titulo_;
    QPointer<QWidget> painel_;
    QPointer<QProgressBar> barra_;
    QPointer<QLabel> rotulo_;
    QPointer<QTextEdit> log_;

    QString escolheArquivo(bool salvar, const QString& title, const QString& filter,
                           const QString& folder);
};

/// Titles the message dialogs of an interaction while it lives, then restores the title
/// they had.
class TituloMensagens {
public:
    TituloMensagens(QtInteraction& interacao, const QString& titulo)
        : interacao_(interacao), anterior_(interacao.titulo()) {
        interacao_.setTitulo(titulo);
    }
    ~TituloMensagens() { interacao_.setTitulo(anterior_); }
    TituloMensagens(const TituloMensagens&) = delete;
    TituloMensagens& operator=(const TituloMensagens&) = delete;

private:
    QtInteraction& interacao_;
    QString anterior_;
};

} // namespace zepra::qtui
