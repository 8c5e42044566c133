/*
 * Replaces a file through a temporary one, so that a reader of the target finds the old content or
 * the new, not a part. GravaArquivoSaida settles the real target and its permission bits, then
 * creates, fills, syncs, closes and renames the temporary, in that order. A failure at one of
 * these steps throws through falha, and the destructor of Temporario then removes the unfinished
 * file.
 */
#include "arquivo_saida.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra {
namespace {

QString textoErro(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

// The message ends by saying nothing was written, so call this only before the rename has
// succeeded. Both texts go into one arg() call, so a "%2" inside the path is not taken for a place
// marker.
[[noreturn]] void falha(const QString& caminho, const QString& motivo) {
    throw std::runtime_error(
        QStringLiteral("o arquivo \"%1\" %2; nada foi gravado.").arg(caminho, motivo).toStdString());
}

/// Closes and removes the temporary unless it was renamed.
class Temporario {
public:
    // Takes over the descriptor and the name; the caller must not close or remove them itself.
    Temporario(int fd, QByteArray nome) : fd_(fd), nome_(std::move(nome)) {}
    // A copy would close the same descriptor and unlink the same name a second time.
    Temporario(const Temporario&) = delete;
    Temporario& operator=(const Temporario&) = delete;
    ~Temporario() {
        if (fd_ >= 0) ::close(fd_);
        if (!renomeado_) ::unlink(nome_.constData());
    }
    int fd() const noexcept { return fd_; }
    const QByteArray& nome() const noexcept { return nome_; }
    /// Closes the descriptor; the errno of a failed close, or 0.
    int fecha() {
        const int r = ::close(fd_);
        // Cleared even when close fails, so the destructor does not close a number that may
        // already belong to another file.
        fd_ = -1;
        return r == 0 ? 0 : errno;
    }
    // To be called only after a successful rename, when the temporary name no longer exists and
    // must not be unlinked.
    void renomeado() noexcept { renomeado_ = true; }

private:
    int fd_;
    QByteArray nome_;
    bool renomeado_ = false;
};

} // namespace

// A link is recognised only in a mode that came from lstat, because stat reports what the link
// leads to.
QString TipoArquivoEspecial(unsigned modo) {
    if (S_ISDIR(modo)) return QStringLiteral("uma pasta");
    if (S_ISFIFO(modo)) return QStringLiteral("um FIFO");
    if (S_ISCHR(modo) || S_ISBLK(modo)) return QStringLiteral("um dispositivo");
    if (S_ISSOCK(modo)) return QStringLiteral("um socket");
    if (S_ISLNK(modo)) return QStringLiteral("um link simbólico");
    return QStringLiteral("um arquivo especial");
}

void GravaArquivoSaida(const QString& caminho, QByteArrayView bytes) {
    if (caminho.isEmpty()) throw std::runtime_error("Nenhum arquivo foi indicado para a gravação.");
    QByteArray alvo = QFile::encodeName(caminho);
    mode_t modo = 0600;
    struct stat st {};
    // lstat looks at the link itself; stat would hide it, and the rename would then replace the
    // link instead of its file.
    if (::lstat(alvo.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            struct stat destino {};
            if (::stat(alvo.constData(), &destino) != 0)
                falha(caminho, errno == ELOOP ? QStringLiteral("é um laço de links simbólicos")
                                              : QStringLiteral("é um link simbólico quebrado"));
            if (!S_ISREG(destino.st_mode))
                falha(caminho, QStringLiteral("é um link simbólico para %1, não para um arquivo comum")
                                   .arg(TipoArquivoEspecial(destino.st_mode)));
            char real[PATH_MAX];
            if (!::realpath(alvo.constData(), real)) falha(caminho, textoErro(errno));
            // From here on the target is the real file, so the temporary is also created in that
            // file's folder and not in the link's.
            alvo = QByteArray(real);
            modo = destino.st_mode & 0777;
        } else if (!S_ISREG(st.st_mode)) {
            falha(caminho, QStringLiteral("existe e é %1, não um arquivo comum").arg(TipoArquivoEspecial(st.st_mode)));
        } else {
            modo = st.st_mode & 0777;
        }
    } else if (errno != ENOENT) {
        falha(caminho, QStringLiteral("não pode ser usado (%1)").arg(textoErro(errno)));
    }

    // the temporary beside the target, so the rename stays on one file system
    const qsizetype barra = alvo.lastIndexOf('/');
    // "/tmp/rotas.json" gives "/tmp/.rotas.json.XXXXXX"; a bare "rotas.json" has no slash and
    // gives ".rotas.json.XXXXXX" in the current folder.
    QByteArray modelo = barra < 0 ? QByteArray() : alvo.left(barra + 1);
    modelo += '.' + alvo.mid(barra + 1) + ".XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC);
    if (fd < 0) falha(caminho, QStringLiteral("não pode ser criado (%1)").arg(textoErro(errno)));
    // mkostemp has already replaced the X's in modelo, so this is the name really created.
    Temporario temp(fd, modelo);
    if (::fchmod(fd, modo) != 0) falha(caminho, textoErro(errno));

    const char* p = bytes.data();
    qsizetype resta = bytes.size();
    while (resta > 0) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the other
        // 6. Empty content skips the loop and leaves an empty file.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(resta));
        if (n < 0) {
            if (errno == EINTR) continue;
            falha(caminho, QStringLiteral("não pôde ser gravado (%1)").arg(textoErro(errno)));
        }
        p += n;
        resta -= n;
    }
    // Synced before the rename, so that after a crash the target name does not lead to content
    // that never reached the disk.
    if (::fsync(fd) != 0) falha(caminho, QStringLiteral("não pôde ser gravado (%1)").arg(textoErro(errno)));
    // A close can still report a write error, so it is checked while the old file is in place.
    if (const int erro = temp.fecha())
        falha(caminho, QStringLiteral("não pôde ser gravado (%1)").arg(textoErro(erro)));
    if (::rename(temp.nome().constData(), alvo.constData()) != 0)
        falha(caminho, QStringLiteral("não pôde receber o conteúdo (%1)").arg(textoErro(errno)));
    temp.renomeado();
}

} // namespace zepra
