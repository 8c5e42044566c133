#pragma once
// The one channel through which operations talk to the user: confirmations, messages, file
// choices, progress and coloured log lines. Windows, the command line and tests each supply
// their own implementation, so the same operation code runs behind all three.
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace zepra {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class LogColor { Black, Red, Green, Highlight };

class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    /// Yes/No question; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    /// Yes/No question shown as a message of `kind` (Warning: with the warning icon); true for
    /// Yes. Front ends without icons ask as confirm does.
    virtual bool ask(MessageKind kind, const QString& text) {
        (void)kind;
        return confirm(text);
    }
    /// A message with an OK button.
    virtual void message(MessageKind kind, const QString& text) = 0;
    /// File to open; empty when cancelled. `filter` uses the "Caption|*.ext|…" form.
    virtual QString chooseOpenFile(const QString& title, const QString& filter,
                                   const QString& folder = {}) = 0;
    /// File to save; empty when cancelled.
    virtual QString chooseSaveFile(const QString& title, const QString& filter,
                                   const QString& folder = {}) = 0;
    /// Progress bar position out of `maximum` (0 hides/reset).
    virtual void setProgress(long long position, long long maximum) = 0;
    /// Text shown beside the progress bar.
    virtual void setProgressLabel(const QString& text) = 0;
    /// One line of the coloured progress log.
    virtual void logLine(const QString& text, LogColor color) = 0;
    /// Lets a window repaint during long work; nothing elsewhere.
    virtual void processEvents() {}
};

/// Answers from a script and records everything said, for tests.
class ScriptedInteraction : public UserInteraction {
public:
    struct Message {
        MessageKind kind;
        QString text;
    };
    struct Log {
        QString text;
        LogColor color;
    };

    std::deque<bool> confirmAnswers;   ///< consumed in order; empty -> defaultConfirm
    bool defaultConfirm = false;
    std::deque<QString> fileAnswers;   ///< consumed in order; empty -> cancelled ("")

    std::vector<QString> questions;
    std::vector<MessageKind> questionKinds;  ///< kind of each question (Confirmation for confirm)
    std::vector<Message> messages;
    std::vector<Log> logs;
    std::vector<QString> progressLabels;
    long long lastPosition = 0, lastMaximum = 0;
    int fileDialogs = 0;

    bool confirm(const QString& text) override;
    bool ask(MessageKind kind, const QString& text) override;
    void message(MessageKind kind, const QString& text) override;
    QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder = {}) override;
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder = {}) override;
    void setProgress(long long position, long long maximum) override;
    void setProgressLabel(const QString& text) override;
    void logLine(const QString& text, LogColor color) override;

    /// Texts of the messages of one kind, in order.
    std::vector<QString> messagesOf(MessageKind kind) const;
};

/// Terminal front end: messages on stderr tagged with their kind; confirmations answered by
/// `--sim`, else asked on an interactive terminal, else No; files come from preset answers.
class ConsoleInteraction : public UserInteraction {
public:
    explicit ConsoleInteraction(bool answerYes = false, bool quiet = false)
        : answerYes_(answerYes), quiet_(quiet) {}

    std::deque<QString> fileAnswers;  ///< paths given on the command line, consumed in order

    bool confirm(const QString& text) override;
    /// The question tagged with its kind ("Aviso: …"), answered as confirm answers.
    bool ask(MessageKind kind, const QString& text) override;
    void message(MessageKind kind, const QString& text) override;
    QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder = {}) override;
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder = {}) override;
    void setProgress(long long position, long long maximum) override;
    void setProgressLabel(const QString& text) override;
    void logLine(const QString& text, LogColor color) override;

    /// Text of a message kind as printed ("Informação", "Aviso", "Erro", "Confirmação").
    static QString kindName(MessageKind kind);

private:
    bool answerYes_;
    bool quiet_;
    long long lastPercent_ = -1;
    QString nextFile();
};

} // namespace zepra
