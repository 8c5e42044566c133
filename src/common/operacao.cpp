#include "operacao.h"

namespace zepra::operacao {
namespace {

// An entry run with nobody to tell: nothing shown, every question answered No, no file chosen.
class SemInteracao final : public UserInteraction {
public:
    bool confirm(const QString&) override { return false; }
    void message(MessageKind, const QString&) override {}
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    void setProgress(long long, long long) override {}
    void setProgressLabel(const QString&) override {}
    void logLine(const QString&, LogColor) override {}
};

} // namespace

UserInteraction& Contexto::Interacao() const noexcept {
    static SemInteracao nenhuma;
    return interacao ? *interacao : nenhuma;
}

} // namespace zepra::operacao
