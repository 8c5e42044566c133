/*
 * Reserves temporary files in the destination folder and gives them their final names once they
 * are complete. A reservation returns both names and an open descriptor; the finished file then
 * travels as an ArquivoPendente, either straight to Publica or through a ConjuntoArquivos that
 * publishes several together. Exclusive creation and a rename that refuses existing names keep
 * concurrent writers apart. The set removes whatever it still holds when destroyed, so publica and
 * mantem must empty it.
 */
#include "publicacao_arquivos.h"

#include "common/grid/display_format.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zepra::remessa {

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const QString SufixoParcial = QStringLiteral(".parcial");

namespace {

QString textoErro(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

// lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool existe(const QByteArray& caminho) {
    struct stat st {};
    return ::lstat(caminho.constData(), &st) == 0;
}

// Exclusive creation of the temporary; EEXIST -> -1 with errno kept for the caller.
int criaExclusivo(const QString& caminho) {
    const QByteArray nome = QFile::encodeName(caminho);
    int fd;
    do {
        // O_EXCL makes the test and the creation one step, so of two writers asking for the same
        // name only one gets a descriptor. A call interrupted by a signal is tried again.
        fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Takes the error as a value because building the message may change errno.
[[noreturn]] void falhaCriacao(const QString& caminho, int erro) {
    throw std::runtime_error(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                                 .arg(caminho, textoErro(erro))
                                 .toStdString());
}

// Syncing the folder helps the new name survive a system crash. It runs after the rename has
// succeeded, so problems here are not reported as a failed publication.
void sincronizaPasta(const QString& arquivo) {
    const QByteArray pasta = QFile::encodeName(QFileInfo(arquivo).absolutePath());
    const int fd = ::open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // not every file system syncs a folder; the rename itself is what matters
    ::close(fd);
}

// Rename that never replaces: renameat2 where the file system has it, else a hard link (which
// fails on an existing name) and the removal of the temporary, else a test and a rename.
int renomeiaSemSubstituir(const QByteArray& de, const QByteArray& para) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only the errors that mean the call or flag is not supported go on to the fallbacks; any
    // other, EEXIST included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // The link gives the same complete file its second name in one step, so a reader never finds a
    // half-written final file.
    if (::link(de.constData(), para.constData()) == 0) {
        ::unlink(de.constData());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    // rename replaces an existing target silently, hence this test before it.
    if (existe(para)) return EEXIST;
    return ::rename(de.constData(), para.constData()) == 0 ? 0 : errno;
}

} // namespace

NomeReservado ReservaNomeDatado(const QString& pasta, const QString& base, const QDate& data,
                                const grid::FormatSettings& formato) {
    // A slash would be read as a folder separator. With the format dd/mm/yyyy, 5 March 2024 and
    // base Pedido give "Pedido-05-03-2024.txt", then "Pedido-05-03-2024_1.txt".
    const QString d = grid::formatDateTime(formato.shortDateFormat, QDateTime(data, QTime(0, 0)),
                                           formato)
                          .replace(u'/', u'-');
    const QString raiz = pasta + u'/' + base + u'-' + d;
    // No upper limit: the loop ends with a free name or with the exception for an error other than
    // EEXIST.
    for (int n = 0;; ++n) {
        NomeReservado r;
        r.final = raiz + (n == 0 ? QString() : u'_' + QString::number(n)) + QStringLiteral(".txt");
        const QByteArray final = QFile::encodeName(r.final);
        if (existe(final)) continue;
        r.temporario = r.final + SufixoParcial;
        r.fd = criaExclusivo(r.temporario);
        if (r.fd < 0) {
            if (errno == EEXIST) continue;  // another writer has it, or a failed one kept it
            falhaCriacao(r.temporario, errno);
        }
        // a writer that renamed its temporary between our two looks made the name taken
        if (existe(final)) {
            ::close(r.fd);
            ::unlink(QFile::encodeName(r.temporario).constData());
            continue;
        }
        return r;
    }
}

// Does not look at whether final exists; that is settled at publication by substitui. For "a.xls"
// it tries "a.xls.parcial", then "a.xls-1.parcial".
NomeReservado ReservaTemporario(const QString& final) {
    for (int n = 0;; ++n) {
        NomeReservado r;
        r.final = final;
        r.temporario = final + (n == 0 ? QString() : u'-' + QString::number(n)) + SufixoParcial;
        r.fd = criaExclusivo(r.temporario);
        if (r.fd >= 0) return r;
        if (errno != EEXIST) falhaCriacao(r.temporario, errno);
    }
}

void Publica(const ArquivoPendente& arquivo) {
    const QByteArray de = QFile::encodeName(arquivo.temporario);
    const QByteArray para = QFile::encodeName(arquivo.final);
    const int erro = arquivo.substitui ? (::rename(de.constData(), para.constData()) == 0 ? 0 : errno)
                                       : renomeiaSemSubstituir(de, para);
    if (erro != 0)
        throw std::runtime_error(
            QStringLiteral("Não foi possível renomear \"%1\" para \"%2\": %3")
                .arg(arquivo.temporario, arquivo.final,
                     erro == EEXIST ? QStringLiteral("já existe um arquivo com esse nome")
                                    : textoErro(erro))
                .toStdString());
    sincronizaPasta(arquivo.final);
}

ConjuntoArquivos::~ConjuntoArquivos() { descarta(); }

void ConjuntoArquivos::adiciona(ArquivoPendente arquivo) { arquivos_.push_back(std::move(arquivo)); }

// Catches each failure separately so that one file does not stop the others.
std::vector<FalhaPublicacao> ConjuntoArquivos::publica() {
    std::vector<FalhaPublicacao> falhas;
    for (const auto& a : arquivos_) {
        try {
            Publica(a);
        } catch (const std::exception& e) {
            falhas.push_back({a, QString::fromUtf8(e.what())});
        }
    }
    // Failed files must leave the list too, or the destructor would delete the temporaries just
    // reported to the caller.
    arquivos_.clear();
    return falhas;
}

// Runs from the destructor, so a file that cannot be removed is passed over without an error.
void ConjuntoArquivos::descarta() noexcept {
    for (const auto& a : arquivos_) ::unlink(QFile::encodeName(a.temporario).constData());
    arquivos_.clear();
}

// The swap leaves the set empty, so its destructor finds nothing to delete.
std::vector<ArquivoPendente> ConjuntoArquivos::mantem() {
    std::vector<ArquivoPendente> out;
    out.swap(arquivos_);
    return out;
}

} // namespace zepra::remessa
