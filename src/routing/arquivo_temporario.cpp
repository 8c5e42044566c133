/*
 * Writes content through one descriptor: the target is opened without following a final symbolic
 * link, checked as a regular file of the effective user, then emptied and written. Failures leave
 * through one helper that throws with the system's error text.
 */
#include "arquivo_temporario.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra::routing {
namespace {

[[noreturn]] void falha(const QString& caminho, int erro) {
    throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                 .arg(caminho, QString::fromLocal8Bit(std::strerror(erro)))
                                 .toStdString());
}

} // namespace

void GravaArquivoTemporario(const QString& caminho, const QByteArray& conteudo) {
    const QByteArray nome = QFile::encodeName(caminho);
    const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) falha(caminho, errno);
    struct stat st {};
    const bool lido = ::fstat(fd, &st) == 0;
    // A file that fstat read but the test refuses has no errno of its own, so it is reported as
    // EPERM.
    const int erroStat = lido ? EPERM : errno;
    if (!lido || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        falha(caminho, erroStat);
    }
    // truncate only once we know the file is ours
    if (::ftruncate(fd, 0) != 0) {
        // Saved first, because close may overwrite errno.
        const int erro = errno;
        ::close(fd);
        falha(caminho, erro);
    }
    const char* p = conteudo.constData();
    qsizetype resta = conteudo.size();
    while (resta > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(resta));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int erro = errno;
            ::close(fd);
            falha(caminho, erro);
        }
        p += n;
        // After a short write the loop sends the rest; empty content skips the loop and leaves an
        // empty file.
        resta -= n;
    }
    if (::close(fd) != 0) falha(caminho, errno);
}

} // namespace zepra::routing
