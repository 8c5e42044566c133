#pragma once
// Writing a file the user named (a load sheet, a picture, a map file): a target that exists
// and is not a regular file (a device, a folder, a pipe, a link to one of them or a broken
// link) is refused; otherwise the module's output writer replaces it whole, following a link
// to a regular file. A failure leaves the target as it was.
#include "operacao.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace zepra::romaneios {

/// `escreve` writes the content into the open device and returns an error text, empty when
/// it succeeded.
Desfecho GravaArquivo(const QString& caminho, const std::function<QString(QIODevice&)>& escreve);

} // namespace zepra::romaneios
