// libFuzzer target: the grid texts file (traducaodevexpress.ini) on any bytes. A file is either
// refused with nothing loaded, or loaded with named languages; the same file written with
// CR LF line ends, or with a UTF-8 byte order mark, reads the same.
#include "common/forms/localizador_grade.h"

#include <QStringDecoder>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

using zepra::forms::LocalizadorGrade;

bool utf8Valido(const QByteArray& b) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = d.decode(b);  // decoded only when converted
    return !d.hasError();
}

// Whatever stands before a '=' on a line: the keys the file may define (and more).
QStringList chavesCandidatas(const QByteArray& conteudo) {
    QStringList chaves;
    for (const QByteArray& linha : conteudo.split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        if (igual > 0) chaves << QString::fromUtf8(linha.left(igual)).trimmed();
        if (chaves.size() >= 64) break;
    }
    return chaves;
}

void confereIguais(const LocalizadorGrade& a, const LocalizadorGrade& b, const QStringList& chaves) {
    if (a.LanguageCount() != b.LanguageCount()) __builtin_trap();
    for (int i = 0; i < a.LanguageCount(); ++i)
        if (a.LanguageName(i) != b.LanguageName(i)) __builtin_trap();
    for (const QString& chave : chaves)
        if (a.Texto(chave) != b.Texto(chave)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t tamanho) {
    const QByteArray conteudo(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    LocalizadorGrade l;
    l.SetActive(true);
    const bool carregou = l.LoadFromData(conteudo);
    if (!carregou) {
        if (l.LanguageCount() != 0 || !l.Texto(QStringLiteral("x")).isEmpty()) __builtin_trap();
        if (zepra::forms::TextoGrade(QStringLiteral("x"), QStringLiteral("p")) != u"p") __builtin_trap();
        return 0;
    }
    if (l.LanguageCount() < 1) __builtin_trap();
    for (int i = 0; i < l.LanguageCount(); ++i)
        if (l.LanguageName(i).isEmpty()) __builtin_trap();
    const int pedido = static_cast<int>(tamanho % 7) - 2;
    l.SetLanguageIndex(pedido);
    if (l.LanguageIndex() < 0 || l.LanguageIndex() >= l.LanguageCount()) __builtin_trap();

    const QStringList chaves = chavesCandidatas(conteudo);
    for (const QString& chave : chaves) {
        const QString t = l.Texto(chave);
        if (!t.isEmpty() && zepra::forms::TextoGrade(chave, QStringLiteral("p")) != t) __builtin_trap();
    }

    QByteArray crlf = conteudo;
    crlf.replace("\n", "\r\n");
    LocalizadorGrade l2;
    if (!l2.LoadFromData(crlf)) __builtin_trap();
    l2.SetLanguageIndex(pedido);
    confereIguais(l, l2, chaves);

    if (utf8Valido(conteudo) && !conteudo.startsWith("\xEF\xBB\xBF")) {
        LocalizadorGrade l3;
        if (!l3.LoadFromData("\xEF\xBB\xBF" + conteudo)) __builtin_trap();
        l3.SetLanguageIndex(pedido);
        confereIguais(l, l3, chaves);
    }
    return 0;
}
