/*
 * Writes a file the user named in two stages: it first checks the target and its folder, then lets
 * the caller build the whole content in memory and hands the finished bytes to the output writer.
 * The target is not touched before the content is complete, so an error from the caller's function
 * leaves it alone.
 */
#include "gravacao_arquivo.h"

#include "common/arquivo_saida.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace zepra::romaneios {

Desfecho GravaArquivo(const QString& caminho, const std::function<QString(QIODevice&)>& escreve) {
    if (caminho.trimmed().isEmpty())
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Informe o nome do arquivo. Por favor verifique."));
    const QByteArray alvo = QFile::encodeName(caminho);
    // a link is followed only to a regular file, as every other output of the module
    struct stat st {};
    // An existing target must be a regular file. When stat fails, only a free name passes: a
    // broken link gives ENOENT but is found by lstat, and any other error also refuses.
    if (::stat(alvo.constData(), &st) == 0 ? !S_ISREG(st.st_mode) : (errno != ENOENT || ::lstat(alvo.constData(), &st) == 0))
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! %1 já existe e não é um arquivo comum; "
                                               "escolha outro nome. Por favor verifique.")
                                    .arg(caminho));

    const QDir pasta = QFileInfo(caminho).absoluteDir();
    if (!pasta.exists())
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A pasta %1 não existe. Por favor verifique.")
                                    .arg(QDir::toNativeSeparators(pasta.path())));
    QByteArray conteudo;
    QBuffer destino(&conteudo);
    destino.open(QIODevice::WriteOnly);
    // The caller's error text becomes the detail of the failure, and nothing is written.
    if (const QString erro = escreve(destino); !erro.isEmpty())
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho), erro);
    destino.close();
    try {
        GravaArquivoSaida(caminho, conteudo);
    } catch (const std::exception& e) {
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho), QString::fromUtf8(e.what()));
    }
    return {};
}

} // namespace zepra::romaneios
