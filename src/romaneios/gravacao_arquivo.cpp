#include "gravacao_arquivo.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra::romaneios {

Desfecho GravaArquivo(const QString& caminho, const std::function<QString(QIODevice&)>& escreve) {
    if (caminho.trimmed().isEmpty())
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Informe o nome do arquivo. Por favor verifique."));
    const QByteArray alvo = QFile::encodeName(caminho);
    struct stat st {};
    mode_t modo = 0600;
    if (::lstat(alvo.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! %1 já existe e não é um arquivo comum; "
                                                   "escolha outro nome. Por favor verifique.")
                                        .arg(caminho));
        modo = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho),
                               QString::fromLocal8Bit(std::strerror(errno)));
    }

    const QFileInfo info(caminho);
    const QDir pasta = info.absoluteDir();
    if (!pasta.exists())
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A pasta %1 não existe. Por favor verifique.")
                                    .arg(QDir::toNativeSeparators(pasta.path())));
    QTemporaryFile temporario(pasta.filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temporario.open())
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1: a pasta não aceita arquivos novos.").arg(caminho),
                               temporario.errorString());
    const QString erro = escreve(temporario);
    if (!erro.isEmpty()) return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho), erro);
    if (!temporario.flush() || ::fsync(temporario.handle()) != 0)
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1: o disco recusou o conteúdo.").arg(caminho),
                               temporario.errorString());
    if (::fchmod(temporario.handle(), modo) != 0)
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho),
                               QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray origem = QFile::encodeName(temporario.fileName());
    if (std::rename(origem.constData(), alvo.constData()) != 0)
        return Desfecho::Falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho),
                               QString::fromLocal8Bit(std::strerror(errno)));
    temporario.setAutoRemove(false);
    return {};
}

} // namespace zepra::romaneios
