#pragma once
// Passwords and tokens never reach the integration log, the progress panel or an error text:
// the members that carry them are replaced by "***" in JSON texts, and by pattern in any other
// text (a cut or unreadable answer, JSON inside an error text, a form body), as are Bearer
// values and the known secret values anywhere.
#include <QString>
#include <QStringList>

namespace zepra::monitoring {

inline const QString kMascara = QStringLiteral("***");

/// Names of JSON members whose values are secrets (compared ignoring case): the Pathfind
/// login's password "uuid", "password", "senha" and the token members of login answers.
bool MembroSecreto(const QString& nome);

/// The text with the values of secret members replaced by "***" (when it is JSON: the
/// text is rewritten only when such a member was found); then, whatever the text, the value
/// after a secret member's name ("name": or name= / name:, a value cut short running to the
/// end) and after "Bearer "; then every occurrence of each known secret. Secrets shorter
/// than 4 characters are left alone (they would mangle ordinary text).
QString MascaraSegredos(const QString& texto, const QStringList& segredos = {});

} // namespace zepra::monitoring
