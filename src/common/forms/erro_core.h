#pragma once
// Decisions of the error window that need no widget: which road an error takes, the user text
// the database gives for it, and the technical information copied to the clipboard.
#include "common/db/connection.h"

#include <QString>

namespace zepra::forms {

/// Marker of the database errors raised by a failed accounting run.
inline constexpr char MarcaContabilizacao[] = "CTB_ONLINE";

/// True when the message carries the accounting marker anywhere.
bool EhErroContabil(const QString& mensagem);

/// Text of "Copiar informações técnicas": the shown message and the technical one under their
/// headings, every item ended by CR LF (the shown text's own line breaks become CR LF too).
QString InformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica);

/// The state of the error window between two errors.
class NucleoErro {
public:
    enum class Caminho { Contabil, Mensagem };

    /// The technical message of the error being shown.
    QString sMensagemTecnica;
    /// The user text of that error.
    QString MensagemExibida;

    /// The road of an error: the accounting marker anywhere in it, or the message window.
    static Caminho CaminhoDe(const QString& mensagem);
    /// Keeps the raw text and asks the database for the user text; the raw text itself is
    /// the user text when there is no open connection or the translation fails.
    void Traduz(const db::Connection* conexao, const QString& mensagem);
};

} // namespace zepra::forms
