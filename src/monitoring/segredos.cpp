#include "segredos.h"

#include "campos_json.h"

#include <QRegularExpression>

namespace zepra::monitoring {
namespace {

// The secret members' names, for the patterns (matched ignoring case).
const QString& NomesSecretos() {
    static const QString n = QStringLiteral(
        "(?:uuid|password|senha|token|access_token|refresh_token|id_token|accesstoken|refreshtoken)");
    return n;
}

// "name": where a member with a secret's name starts its value, the name quoted as in JSON
// (whether or not the whole text parses).
const QRegularExpression& MembroCitado() {
    static const QRegularExpression re(QStringLiteral(R"((["']))") + NomesSecretos() +
                                           QStringLiteral(R"(\1\s*:\s*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// name=value or name: value with a bare name (form bodies, error texts, non-JSON answers).
const QRegularExpression& MembroNu() {
    static const QRegularExpression re(QStringLiteral(R"((?<![\w"']))") + NomesSecretos() +
                                           QStringLiteral(R"((?![\w"'])\s*[=:]\s*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The value of an authorization header, wherever it was copied.
const QRegularExpression& ValorBearer() {
    static const QRegularExpression re(QStringLiteral(R"(\bbearer\s+\K(?!\*\*\*)[^\s"',;]++)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Where the value that starts at i ends: a quoted text at its closing quote, an object or an
// array at its balancing bracket (texts inside skipped), a bare value at a separator; a value
// cut short (a truncated answer) runs to the end of the text.
qsizetype FimDoValor(const QString& t, qsizetype i, bool nu) {
    const qsizetype n = t.size();
    if (i >= n) return i;
    const QChar c = t.at(i);
    auto fimDoTexto = [&](qsizetype j, QChar aspa) {
        for (++j; j < n; ++j) {
            if (t.at(j) == u'\\') ++j;
            else if (t.at(j) == aspa) return j + 1;
        }
        return n;
    };
    if (c == u'"' || c == u'\'') return fimDoTexto(i, c);
    if (c == u'{' || c == u'[') {
        long nivel = 0;
        for (qsizetype j = i; j < n; ++j) {
            const QChar d = t.at(j);
            if (d == u'"') {
                j = fimDoTexto(j, d) - 1;
            } else if (d == u'{' || d == u'[') {
                ++nivel;
            } else if ((d == u'}' || d == u']') && --nivel == 0) {
                return j + 1;
            }
        }
        return n;
    }
    qsizetype j = i;
    while (j < n) {
        const QChar d = t.at(j);
        if (d.isSpace() || d == u',' || d == u';' || d == u'}' || d == u']' || d == u'"' || d == u'\'' ||
            (nu && d == u'&'))
            break;
        ++j;
    }
    return j;
}

// Every value that follows a match of `re` replaced by `mascara`.
QString MascaraValores(const QString& texto, const QRegularExpression& re, const QString& mascara, bool nu) {
    QString out;
    qsizetype de = 0;
    auto it = re.globalMatch(texto);
    while (it.hasNext()) {
        const qsizetype inicio = it.next().capturedEnd();
        if (inicio < de) continue;  // inside a value masked already
        // masked on an earlier pass (a quoted value may have become a bare mask): left as it
        // is, so masking twice changes nothing
        const QStringView resto = QStringView(texto).mid(inicio);
        if (resto.startsWith(kMascara) || resto.startsWith(u'"' + kMascara + u'"')) continue;
        const qsizetype fim = FimDoValor(texto, inicio, nu);
        if (fim == inicio) continue;
        out += QStringView(texto).mid(de, inicio - de);
        out += mascara;
        de = fim;
    }
    if (de == 0) return texto;
    out += QStringView(texto).mid(de);
    return out;
}

QString MascaraPadrao(const QString& texto, const QRegularExpression& re, const QString& mascara) {
    QString out;
    qsizetype de = 0;
    auto it = re.globalMatch(texto);
    if (!it.hasNext()) return texto;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(texto).mid(de, m.capturedStart() - de);
        out += mascara;
        de = m.capturedEnd();
    }
    out += QStringView(texto).mid(de);
    return out;
}

bool Mascara(Json& v, int profundidade) {
    if (profundidade > kProfundidadeMaximaJson) return false;
    bool mudou = false;
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const QString nome = QString::fromStdString(it.key());
            // whatever a secret member holds (a text, a number, an object wrapping the value)
            if (MembroSecreto(nome) && !it.value().is_null()) {
                // masked before: the text stays as it is, so masking twice changes nothing
                if (it.value() != Json(kMascara.toStdString())) {
                    it.value() = kMascara.toStdString();
                    mudou = true;
                }
            } else {
                mudou |= Mascara(it.value(), profundidade + 1);
            }
        }
    } else if (v.is_array()) {
        for (auto& e : v) mudou |= Mascara(e, profundidade + 1);
    }
    return mudou;
}

} // namespace

bool MembroSecreto(const QString& nome) {
    static const QStringList nomes = {
        QStringLiteral("uuid"),         QStringLiteral("password"),     QStringLiteral("senha"),
        QStringLiteral("token"),        QStringLiteral("access_token"), QStringLiteral("refresh_token"),
        QStringLiteral("id_token"),     QStringLiteral("accessToken"),  QStringLiteral("refreshToken"),
    };
    const QString n = nome.trimmed();
    for (const QString& s : nomes)
        if (n.compare(s, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString MascaraSegredos(const QString& texto, const QStringList& segredos) {
    QString out = texto;
    // cheap test first: most texts name no secret member
    bool talvez = false;
    for (const char* n : {"uuid", "password", "senha", "token", "bearer"})
        if (out.contains(QLatin1String(n), Qt::CaseInsensitive)) talvez = true;
    if (talvez) {
        if (auto j = LeJson(out); j && Mascara(*j, 0))
            out = QString::fromStdString(j->dump(-1, ' ', false, Json::error_handler_t::replace));
        // then by pattern, for what does not parse (cut, too deep, a number beyond a double,
        // a form body, JSON inside an error text) and for authorization values
        out = MascaraValores(out, MembroCitado(), u'"' + kMascara + u'"', false);
        out = MascaraValores(out, MembroNu(), kMascara, true);
        out = MascaraPadrao(out, ValorBearer(), kMascara);
    }
    for (const QString& s : segredos) {
        const QString v = s.trimmed();
        if (v.size() >= 4) out.replace(v, kMascara);
    }
    return out;
}

} // namespace zepra::monitoring
