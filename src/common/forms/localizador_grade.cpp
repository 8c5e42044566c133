/*
 * Parses a translation file into a list of languages and answers text lookups from the selected
 * one. A module-wide pointer names the active localizer, and TextoGrade() asks it, falling back to
 * the caller's default. Loading replaces the languages and resets the selection to the first.
 */
#include "localizador_grade.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace zepra::forms {
namespace {

LocalizadorGrade*& ativo() {
    static LocalizadorGrade* l = nullptr;
    return l;
}

// 0x80-0x9F of Windows-1252; 0 marks the five undefined bytes (kept as in Latin-1).
constexpr char16_t kCp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString DecodificaWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // The cast matters where char is signed: byte 0x80 would otherwise be negative and miss
        // the range test. It maps through entry 0 to 0x20AC, while 0x81 has a zero entry and stays
        // 0x81.
        auto b = static_cast<unsigned char>(ch);
        char16_t u = (b >= 0x80 && b <= 0x9F && kCp1252[b - 0x80]) ? kCp1252[b - 0x80] : b;
        out += QChar(u);
    }
    return out;
}

LocalizadorGrade::~LocalizadorGrade() {
    // Without this the module pointer would dangle. Another localizer that has since become active
    // is left alone.
    if (ativo() == this) ativo() = nullptr;
}

bool LocalizadorGrade::LoadFromFile(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        idiomas_.clear();
        return false;
    }
    return LoadFromData(f.readAll());
}

bool LocalizadorGrade::LoadFromData(const QByteArray& conteudo) {
    // The old languages go before parsing starts, so a malformed file leaves none rather than the
    // earlier set.
    idiomas_.clear();
    indice_ = 0;
    // Stateless decoding also reports a sequence cut off at the end of the data as an error, which
    // selects the Windows-1252 reading.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(conteudo);
    if (utf8.hasError()) texto = DecodificaWindows1252(conteudo);
    // A byte order mark left in place would hide the "[" of the first section, and the file would
    // be rejected.
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);

    std::vector<Idioma> lidos;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        linha = linha.trimmed();  // also drops the CR of CR LF files
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('['))) {
            if (!linha.endsWith(QLatin1Char(']'))) return false;
            QString nome = linha.mid(1, linha.size() - 2).trimmed();
            if (nome.isEmpty()) return false;
            lidos.push_back({nome, {}});
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0 || lidos.empty()) return false;  // no key, or a text outside a language
        QString chave = linha.left(igual).trimmed();
        if (chave.isEmpty()) return false;
        // The line is split at its first "=", so "K=a=b" stores "a=b" under K. A repeated key in a
        // section keeps the last text.
        lidos.back().textos.insert(chave, linha.mid(igual + 1).trimmed());
    }
    if (lidos.empty()) return false;
    idiomas_ = std::move(lidos);
    return true;
}

QString LocalizadorGrade::LanguageName(int indice) const {
    if (indice < 0 || indice >= LanguageCount()) return {};
    return idiomas_[static_cast<size_t>(indice)].nome;
}

void LocalizadorGrade::SetLanguageIndex(int indice) {
    // With three languages loaded, 7 selects index 2 and -1 selects 0. Texto() indexes without a
    // range check and relies on this clamping.
    indice_ = idiomas_.empty() ? 0 : std::clamp(indice, 0, LanguageCount() - 1);
}

void LocalizadorGrade::SetActive(bool valor) {
    if (valor)
        ativo() = this;
    else if (ativo() == this)
        ativo() = nullptr;
}

bool LocalizadorGrade::Active() const { return ativo() == this; }

QString LocalizadorGrade::Texto(const QString& chave) const {
    if (idiomas_.empty()) return {};
    return idiomas_[static_cast<size_t>(indice_)].textos.value(chave);
}

QString TextoGrade(const QString& chave, const QString& padrao) {
    const LocalizadorGrade* l = ativo();
    if (!l) return padrao;
    QString t = l->Texto(chave);
    // A key present with an empty text also gives the default.
    return t.isEmpty() ? padrao : t;
}

} // namespace zepra::forms
