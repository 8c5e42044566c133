/*
 * Appends the array piece by piece to one string. An object stays open until the next linha or the
 * final json closes it, so linha must come before the first field. Since json puts the closing
 * brackets on a copy, more rows can still follow it.
 */
#include "linhas_json.h"

namespace zepra {

LinhasJson& LinhasJson::linha() {
    if (linhas_ > 0) texto_ += QLatin1StringView("},");
    texto_ += u'{';
    ++linhas_;
    primeiroCampo_ = true;
    return *this;
}

void LinhasJson::chave(QLatin1StringView nome) {
    if (!primeiroCampo_) texto_ += u',';
    primeiroCampo_ = false;
    texto_ += u'"';
    texto_ += nome;
    texto_ += QLatin1StringView("\":");
}

LinhasJson& LinhasJson::numero(QLatin1StringView nome, qlonglong valor) {
    chave(nome);
    texto_ += QString::number(valor);
    return *this;
}

LinhasJson& LinhasJson::texto(QLatin1StringView nome, const QString& valor) {
    static constexpr char kHex[] = "0123456789abcdef";
    chave(nome);
    texto_ += u'"';
    for (const QChar c : valor) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\') {
            texto_ += u'\\';
            texto_ += c;
        } else if (u < 0x20) {
            texto_ += QLatin1StringView("\\u00");
            texto_ += QLatin1Char(kHex[u >> 4]);
            texto_ += QLatin1Char(kHex[u & 0xF]);
        } else {
            texto_ += c;
        }
    }
    texto_ += u'"';
    return *this;
}

QString LinhasJson::json() const {
    if (linhas_ == 0) return QStringLiteral("[]");
    return u'[' + texto_ + QLatin1StringView("}]");
}

} // namespace zepra
