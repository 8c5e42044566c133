/*
 * Two front ends for the user channel, one for tests and one for the terminal. The scripted one
 * takes its replies from the front of two queues and appends what it is told to public vectors, so
 * a test fills the queues before the run and reads the vectors after it. The terminal one writes
 * to stderr and reads stdin only for a question that neither the yes flag nor a missing terminal
 * has settled. Texts handed to it go through naTela before they are printed.
 */
#include "interaction.h"

#include "texto_terminal.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace zepra {

bool ScriptedInteraction::confirm(const QString& text) { return ask(MessageKind::Confirmation, text); }

// The question is recorded before the queue is looked at, so questions and questionKinds keep
// matching indexes even when the default answers. With one queued true and a default of false, the
// first question gets true and the second false.
bool ScriptedInteraction::ask(MessageKind kind, const QString& text) {
    questions.push_back(text);
    questionKinds.push_back(kind);
    if (confirmAnswers.empty()) return defaultConfirm;
    bool a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
}

void ScriptedInteraction::message(MessageKind kind, const QString& text) {
    messages.push_back({kind, text});
}

QString ScriptedInteraction::chooseOpenFile(const QString&, const QString&, const QString&) {
    // Counted before the queue is checked, so a dialog that ends as cancelled counts too.
    ++fileDialogs;
    if (fileAnswers.empty()) return {};
    QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
}

// Open and save share one queue and one counter, so a script lists its paths in call order,
// whichever kind each call is.
QString ScriptedInteraction::chooseSaveFile(const QString& t, const QString& f, const QString& d) {
    return chooseOpenFile(t, f, d);
}

void ScriptedInteraction::setProgress(long long position, long long maximum) {
    lastPosition = position;
    lastMaximum = maximum;
}

void ScriptedInteraction::setProgressLabel(const QString& text) { progressLabels.push_back(text); }

void ScriptedInteraction::logLine(const QString& text, LogColor color) { logs.push_back({text, color}); }

std::vector<QString> ScriptedInteraction::messagesOf(MessageKind kind) const {
    std::vector<QString> out;
    for (const auto& m : messages)
        if (m.kind == kind) out.push_back(m.text);
    return out;
}

// ---------------------------------------------------------------------------------------

QString ConsoleInteraction::kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Informação");
    case MessageKind::Warning: return QStringLiteral("Aviso");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

namespace {

// Messages mix our texts (whose line breaks are ours) with outside text (an answer, a file
// name): breaks stay breaks, indented, and every other control character is escaped.
std::string naTela(const QString& text) {
    return EscapaTextoTerminal(text, QuebrasDeLinha::Mantem, QStringLiteral("  ")).toStdString();
}

} // namespace

bool ConsoleInteraction::confirm(const QString& text) { return ask(MessageKind::Confirmation, text); }

bool ConsoleInteraction::ask(MessageKind kind, const QString& text) {
    std::cerr << kindName(kind).toStdString() << ": " << naTela(text);
    if (answerYes_) {
        std::cerr << " [s/N] s (--sim)\n";
        return true;
    }
    // With stdin redirected nobody can reply: the answer is No at once, and no line of piped data
    // is taken for it.
    if (!isatty(STDIN_FILENO)) {
        std::cerr << " [s/N] n (sem terminal)\n";
        return false;
    }
    std::cerr << " [s/N] " << std::flush;
    std::string answer;
    // End of input is a No. Otherwise the first character alone decides: "sim" accepts, while an
    // empty line or a leading space refuses.
    if (!std::getline(std::cin, answer)) return false;
    return !answer.empty() && (answer[0] == 's' || answer[0] == 'S' || answer[0] == 'y' || answer[0] == 'Y');
}

void ConsoleInteraction::message(MessageKind kind, const QString& text) {
    std::cerr << kindName(kind).toStdString() << ": " << naTela(text) << "\n";
}

QString ConsoleInteraction::nextFile() {
    if (fileAnswers.empty()) return {};
    QString f = fileAnswers.front();
    fileAnswers.pop_front();
    return f;
}

QString ConsoleInteraction::chooseOpenFile(const QString&, const QString&, const QString&) { return nextFile(); }
QString ConsoleInteraction::chooseSaveFile(const QString&, const QString&, const QString&) { return nextFile(); }

void ConsoleInteraction::setProgress(long long position, long long maximum) {
    // A maximum of zero must stop here, before the division below.
    if (quiet_ || maximum <= 0 || !isatty(STDERR_FILENO)) return;
    long long percent = position * 100 / maximum;
    // Writes only when the whole percent changes: 50 and 51 of 200 both give 25, so the next
    // output comes at 52.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    std::cerr << "\r" << percent << "% " << std::flush;
    if (position >= maximum) std::cerr << "\n";
}

void ConsoleInteraction::setProgressLabel(const QString& text) {
    if (!quiet_ && !text.isEmpty()) std::cerr << naTela(text) << "\n";
}

void ConsoleInteraction::logLine(const QString& text, LogColor color) {
    // Indexed by the numeric value of LogColor, so the entries must keep the order of that enum.
    static const char* codes[] = {"", "\033[31m", "\033[32m", "\033[1m"};
    const bool tty = isatty(STDERR_FILENO);
    const char* on = tty ? codes[static_cast<int>(color)] : "";
    std::cerr << on << naTela(text) << (tty && *on ? "\033[0m" : "") << "\n";
}

} // namespace zepra
