#pragma once
// Writing a file that the desktop will open, in a folder other users may share (/tmp).
#include <QByteArray>
#include <QString>

namespace zepra::routing {

/// Writes `conteudo` to `caminho` (created or truncated, readable only by the user). A
/// symbolic link or anything but a regular file of our own at that path is refused, so a
/// planted link cannot redirect the write. Throws std::runtime_error with the user's message.
void GravaArquivoTemporario(const QString& caminho, const QByteArray& conteudo);

} // namespace zepra::routing
