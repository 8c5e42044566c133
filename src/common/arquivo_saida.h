#pragma once
// Files the user names for the module to write (a route list kept with --salvar-json, and every
// other output of the command line): written whole or not at all, never over something that is
// not a plain file. Running as root, "--salvar-json /dev/full" must not turn a device into a file.
#include <QByteArrayView>
#include <QString>

namespace zepra {

/// Writes `bytes` to `caminho`, replacing what is there only once all of it is on disk: a
/// temporary file beside the target (the target's permission bits, or 0600 for a new file) is
/// written, flushed and renamed over it. A target that exists and is not a regular file (a
/// folder, a device, a FIFO, a socket, a broken symbolic link) is refused and left as it is; a
/// symbolic link to a regular file is followed, so the file it names is replaced and the link
/// stays. Throws std::runtime_error with the reason in Portuguese; nothing is left behind then.
void GravaArquivoSaida(const QString& caminho, QByteArrayView bytes);

/// What kind of thing a non-regular file is, in Portuguese ("uma pasta", "um FIFO"…), from its
/// st_mode.
QString TipoArquivoEspecial(unsigned modo);

} // namespace zepra
