/*
 * Formats the fields of remittance lines, encodes them in Windows-1252 and writes them to a file
 * that stays under a temporary name until it is complete. Text given to escreve goes through the
 * encoder into a memory buffer, which descarrega empties into the descriptor. The order of calls
 * is criaDatado or criaSubstituindo, then escreve and terminaLinha, then conclui, which syncs,
 * closes and publishes. When a step throws, abandona, also run by the destructor, keeps the
 * partial text. The free functions share no state apart from a Latin-1 lookup table built once.
 */
#include "texto_remessa.h"

#include "publicacao_arquivos.h"

#include "common/grid/display_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace zepra::remessa {
namespace {

// Delphi's Trim: everything up to the space counts as blank.
bool branco(QChar c) { return c.unicode() <= 0x20; }

// One replacement rule: a letter found in the zero-terminated set `letras` becomes `substituta`.
struct Troca {
    const char16_t* letras;
    char16_t substituta;
};

// Table order matters only for reading; the letter sets are disjoint.
constexpr Troca kTrocas[] = {
    {u"áàãâä", u'a'}, {u"ÁÀÃÂÄ", u'A'}, {u"éè", u'e'}, {u"ÉÈ", u'E'}, {u"íì", u'i'},
    {u"ÍÌ", u'I'},    {u"óòöõô", u'o'}, {u"ÓÒÖÕÔ", u'O'}, {u"úùü", u'u'}, {u"ÚÙÜ", u'U'},
    {u"ç", u'c'},     {u"Ç", u'C'},     {u"ñ", u'n'},     {u"Ñ", u'N'},
};

// The 48 symbols deleted with `apaga` on (the asterisk and the diaeresis are listed twice).
constexpr char16_t kApagados[] =
    u"<>!@#$%¨&*()_+={}[]?;:,|*\"~^´`¨æÆø£Øƒªº¿®½¼ßµþýÝ";

// Scans the whole table; a character in none of the sets comes back unchanged.
char16_t trocaDeLento(char16_t c) {
    for (const Troca& t : kTrocas)
        for (const char16_t* p = t.letras; *p; ++p)
            if (*p == c) return t.substituta;
    return c;
}

bool apagadoLento(char16_t c) {
    for (const char16_t* p = kApagados; *p; ++p)
        if (*p == c) return true;
    return false;
}

// Every remittance field goes through RemoveAcentos: Latin-1 is answered from a table.
struct TabelaLatin1 {
    char16_t troca[256];
    bool apaga[256];
    TabelaLatin1() {
        for (char16_t c = 0; c < 256; ++c) {
            troca[c] = trocaDeLento(c);
            // Deletion is decided on the replaced character, the same order RemoveAcentos follows,
            // so the table and the slow scan give the same answer.
            apaga[c] = apagadoLento(troca[c]);
        }
    }
};

// Built on the first call; C++ makes this initialisation thread-safe, and the table is only read
// afterwards.
const TabelaLatin1& Latin1() {
    static const TabelaLatin1 t;
    return t;
}

char16_t trocaDe(char16_t c) { return c < 256 ? Latin1().troca[c] : trocaDeLento(c); }

// Must receive the character already replaced by trocaDe. Characters from U+0100 up, such as ƒ,
// take the slow scan.
bool apagado(char16_t c) { return c < 256 ? Latin1().apaga[c] : apagadoLento(c); }

// Takes the error number by value because the string work here may change errno. The
// three-argument arg() substitutes in one pass, so a "%1" inside a path stays as it is.
[[noreturn]] void falhaArquivo(const QString& acao, const QString& caminho, int erro) {
    throw std::runtime_error(
        QStringLiteral("Não foi possível %1 o arquivo \"%2\": %3")
            .arg(acao, caminho, QString::fromLocal8Bit(std::strerror(erro)))
            .toStdString());
}

} // namespace

// Works on the trimmed range [inicio, fim) without copying it first. " 123 " as type N with width
// 5 gives n = 3 and enche = 2, so "00123"; "1234567" gives n = 5 and enche = 0, so "12345".
// Without `corta` the longer text comes out whole.
QString FormataCampo(const QString& texto, TipoCampo tipo, int largura, bool corta) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && branco(texto[inicio])) ++inicio;
    while (fim > inicio && branco(texto[fim - 1])) --fim;
    qsizetype n = fim - inicio;
    if (corta && n > largura) n = std::max(largura, 0);
    const qsizetype enche = std::max<qsizetype>(largura - n, 0);
    // The string starts uninitialised, so the fill and the copy below must together write exactly
    // n + enche characters.
    QString s(n + enche, Qt::Uninitialized);
    QChar* o = s.data();
    if (tipo != TipoCampo::A) o = std::fill_n(o, enche, u'0');
    o = std::copy_n(texto.constData() + inicio, n, o);
    if (tipo == TipoCampo::A) std::fill_n(o, enche, u' ');
    return s;
}

QString RemoveAcentos(const QString& texto, bool apaga) {
    // A replacement is one character for one and a deletion only shortens, so the input's size is
    // enough; the unused tail is cut at the end.
    QString out(texto.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (QChar q : texto) {
        const char16_t c = trocaDe(q.unicode());
        if (apaga && apagado(c)) continue;
        *o++ = QChar(c);
    }
    out.truncate(o - out.constData());
    return out;
}

QString Espacos(int n) { return n > 0 ? QString(n, u' ') : QString(); }

QString TrocaCaractere(const QString& texto, QChar antigo, QChar novo) {
    QString s = texto;
    s.replace(antigo, novo);
    return s;
}

QString PreencheEsquerda(const QString& texto, int largura, const QString& preenchimento) {
    QString s = texto;
    // An empty fill would never lengthen the text and the loop would not end. "7" with width 3 and
    // fill "0" becomes "07", then "007".
    if (!preenchimento.isEmpty())
        while (s.size() < largura) s.prepend(preenchimento);
    return s.left(std::max(largura, 0));
}

QString PreencheDireita(const QString& texto, int largura, const QString& preenchimento) {
    QString s = texto;
    if (!preenchimento.isEmpty())
        while (s.size() < largura) s.append(preenchimento);
    return s.left(std::max(largura, 0));
}

// Integers and other types without a case of their own take QVariant's plain text, so the
// workstation's format applies to floating-point numbers and dates only.
QString TextoDoCampo(const QVariant& valor, const grid::FormatSettings& formato) {
    if (grid::isNull(valor)) return {};
    switch (valor.typeId()) {
    case QMetaType::QString: return valor.toString();
    case QMetaType::Double:
    case QMetaType::Float: return grid::formatFloat(u"", valor.toDouble(), formato);
    case QMetaType::Bool: return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return grid::formatDateTime(formato.shortDateFormat, QDateTime(valor.toDate(), QTime(0, 0)),
                                    formato);
    case QMetaType::QDateTime: {
        const QDateTime dt = valor.toDateTime();
        QString mascara = formato.shortDateFormat;
        if (dt.time().isValid() && dt.time() != QTime(0, 0))
            mascara += u' ' + formato.longTimeFormat;
        return grid::formatDateTime(mascara, dt, formato);
    }
    default: return valor.toString();
    }
}

// Text is parsed in the C locale: "12.5" gives 12.5, while "12,5" does not parse and gives 0.
double NumeroDoCampo(const QVariant& valor) {
    if (grid::isNull(valor)) return 0.0;
    bool ok = false;
    const double v = valor.toDouble(&ok);
    return ok ? v : 0.0;
}

// ---- Windows-1252 ----------------------------------------------------------------------------

struct CodificadorWindows1252::Estado {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    // Byte found for each code point outside ASCII, including the '?' of those that have none, so
    // iconv runs once per distinct character.
    std::unordered_map<char32_t, char> cache;
};

CodificadorWindows1252::CodificadorWindows1252() : estado_(std::make_unique<Estado>()) {
    // Naming the byte order explicitly matches the low-byte-first array built in acrescenta on any
    // host and keeps a byte order mark out of it.
    estado_->cd = iconv_open("WINDOWS-1252", "UTF-32LE");
    if (estado_->cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv sem a página de código WINDOWS-1252");
}

CodificadorWindows1252::~CodificadorWindows1252() {
    if (estado_ && estado_->cd != reinterpret_cast<iconv_t>(-1)) iconv_close(estado_->cd);
}

QByteArray CodificadorWindows1252::codifica(const QString& texto) {
    QByteArray out;
    acrescenta(texto, out);
    return out;
}

// Changes the cache and the iconv state, so one encoder must not be used by two threads at once.
// ASCII is copied directly; "€" (U+20AC) is handed to iconv as AC 20 00 00 and becomes the single
// byte 0x80.
void CodificadorWindows1252::acrescenta(const QString& texto, QByteArray& saida) {
    const char16_t* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();
    // at most one byte per UTF-16 unit: written in place, cut to what was written
    const qsizetype base = saida.size();
    saida.resize(base + n);
    char* o = saida.data() + base;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            continue;
        }
        // A surrogate pair is one character and yields one byte, so an emoji gives one '?' and not
        // two. A lone surrogate goes on as it is and ends as '?' too.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), p[i + 1]);
            ++i;
        }
        auto achado = estado_->cache.find(c);
        if (achado == estado_->cache.end()) {
            char entrada[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                               static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
            char byte = '?';
            char* in = entrada;
            size_t inLeft = sizeof entrada;
            char* out = &byte;
            size_t outLeft = 1;
            // Returns the descriptor to its initial state, so a failed conversion cannot affect
            // the next character.
            iconv(estado_->cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(estado_->cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
                outLeft != 0)
                byte = '?';
            achado = estado_->cache.emplace(c, byte).first;
        }
        *o++ = achado->second;
    }
    saida.truncate(o - saida.constData());
}

// ---- files -----------------------------------------------------------------------------------

namespace {
// Buffered bytes at which escreve and terminaLinha write to the file. The buffer may pass this
// size by the length of the last text added.
constexpr qsizetype kLimiteBuffer = 1 << 16;
}

ArquivoTextoRemessa::~ArquivoTextoRemessa() { abandona(); }

// Takes over the descriptor and clears what the previous file left, so one object can write
// several files in turn.
void ArquivoTextoRemessa::inicia(const QString& caminho, const QString& temporario, int fd,
                                 bool substitui) {
    fd_ = fd;
    caminho_ = caminho;
    temporario_ = temporario;
    substitui_ = substitui;
    concluido_ = abandonado_ = false;
    parcial_.clear();
    gravados_ = 0;
    buffer_.clear();
}

void ArquivoTextoRemessa::criaDatado(const QString& pasta, const QString& base, const QDate& data,
                                     const grid::FormatSettings& formato) {
    // A file still in progress is closed and its partial text kept before its descriptor and names
    // are overwritten.
    abandona();
    const NomeReservado r = ReservaNomeDatado(pasta, base, data, formato);
    inicia(r.final, r.temporario, r.fd, false);
}

void ArquivoTextoRemessa::criaSubstituindo(const QString& caminho) {
    abandona();
    const NomeReservado r = ReservaTemporario(caminho);
    inicia(r.final, r.temporario, r.fd, true);
}

void ArquivoTextoRemessa::escreve(const QString& texto) {
    codificador_.acrescenta(texto, buffer_);
    if (buffer_.size() >= kLimiteBuffer) descarrega();
}

void ArquivoTextoRemessa::terminaLinha() {
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kLimiteBuffer) descarrega();
}

// Loops because write() may accept only part of the data.
void ArquivoTextoRemessa::descarrega() {
    if (fd_ < 0) throw std::logic_error("arquivo de remessa não aberto");
    const char* p = buffer_.constData();
    qsizetype resta = buffer_.size();
    while (resta > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(resta));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int erro = errno;
            // Drops the bytes already written, so that abandona, which writes the buffer again,
            // does not repeat them in the partial file.
            buffer_.remove(0, p - buffer_.constData());
            falhaArquivo(QStringLiteral("gravar"), caminho_, erro);
        }
        p += n;
        resta -= n;
        gravados_ += n;
    }
    buffer_.clear();
}

// Does nothing when already closed. If the write or the sync fails, the descriptor stays open for
// abandona to close.
void ArquivoTextoRemessa::fecha() {
    if (fd_ < 0) return;
    descarrega();
    // the file must be on the disk before the orders it carries are recorded as sent
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS)
        falhaArquivo(QStringLiteral("gravar"), caminho_, errno);
    const int fd = fd_;
    // Cleared before close() is checked: the descriptor must not be closed a second time even when
    // close() reports an error.
    fd_ = -1;
    if (::close(fd) != 0) falhaArquivo(QStringLiteral("fechar"), caminho_, errno);
}

void ArquivoTextoRemessa::conclui(ConjuntoArquivos* conjunto) {
    fecha();
    const ArquivoPendente pendente{temporario_, caminho_, substitui_};
    if (conjunto)
        conjunto->adiciona(pendente);
    else
        Publica(pendente);
    // Set only after the set or Publica accepted the file. If either throws, abandona still treats
    // the file as unfinished.
    concluido_ = true;
}

QString ArquivoTextoRemessa::abandona() noexcept {
    // Covers an object that never opened a file, one already concluded and a repeated call, so the
    // destructor can call this at any time.
    if (temporario_.isEmpty() || concluido_ || abandonado_) return parcial_;
    abandonado_ = true;
    if (fd_ >= 0) {
        // keep what still fits; the failure itself was reported by whoever stopped the writing
        const char* p = buffer_.constData();
        qsizetype resta = buffer_.size();
        while (resta > 0) {
            const ssize_t n = ::write(fd_, p, static_cast<size_t>(resta));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            p += n;
            resta -= n;
            gravados_ += n;
        }
        buffer_.clear();
        ::close(fd_);
        fd_ = -1;
    }
    // The size on disk decides whether there is anything to keep, which also covers a file that
    // fecha closed before a later step failed.
    struct stat st {};
    const QByteArray nome = QFile::encodeName(temporario_);
    if (::stat(nome.constData(), &st) == 0 && st.st_size > 0) {
        parcial_ = temporario_;
    } else {
        ::unlink(nome.constData());
        parcial_.clear();
    }
    return parcial_;
}

// The existing folder is accepted before mkpath is tried; a path of blanks is refused, since it
// would name no folder.
void CriaPasta(const QString& pasta) {
    if (pasta.trimmed().isEmpty())
        throw std::runtime_error("Não foi possível criar a pasta de exportação: caminho vazio");
    if (QFileInfo(pasta).isDir()) return;
    if (!QDir().mkpath(pasta))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar a pasta \"%1\"").arg(pasta).toStdString());
}

QString NomeArquivoDatado(const QString& pasta, const QString& base, const QDate& data,
                          const grid::FormatSettings& formato) {
    // A '/' left in the date would be read as a folder separator in the path built below.
    const QString d = TrocaCaractere(
        grid::formatDateTime(formato.shortDateFormat, QDateTime(data, QTime(0, 0)), formato),
        u'/', u'-');
    const QString raiz = pasta + u'/' + base + u'-' + d;
    QString nome = raiz + QStringLiteral(".txt");
    // Both the final and the temporary name must be free. With base-13-12-2026.txt present and
    // base-13-12-2026_1.txt still being written, the result is base-13-12-2026_2.txt.
    for (int n = 1; QFileInfo::exists(nome) || QFileInfo::exists(nome + SufixoParcial); ++n)
        nome = raiz + u'_' + QString::number(n) + QStringLiteral(".txt");
    return nome;
}

QString CarimboDataHora(const QDateTime& dataHora, const grid::FormatSettings& formato) {
    QString mascara = formato.shortDateFormat;
    if (dataHora.time().isValid() && dataHora.time() != QTime(0, 0))
        mascara += u' ' + formato.longTimeFormat;
    QString s = grid::formatDateTime(mascara, dataHora, formato);
    // Only these separators are removed; a short date format that uses '.' or '-' keeps them in
    // the stamp.
    s.remove(u'/');
    s.remove(u':');
    s.replace(u' ', u'_');
    return s;
}

} // namespace zepra::remessa
