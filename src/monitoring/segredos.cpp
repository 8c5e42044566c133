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

// A quoted value, possibly cut before its closing quote (a truncated answer).
const QString& TextoEntreAspas() {
    static const QString t =
        QStringLiteral(R"("(?:[^"\\]++|\\.)*+(?:"|\\?\z)|'(?:[^'\\]++|\\.)*+(?:'|\\?\z))");
    return t;
}

// "name": value, the name quoted as in JSON (whether or not the whole text parses).
const QRegularExpression& MembroCitado() {
    static const QRegularExpression re(QStringLiteral(R"((["']))") + NomesSecretos() +
                                           QStringLiteral(R"(\1\s*:\s*\K(?:)") + TextoEntreAspas() +
                                           QStringLiteral(R"(|[^\s,;}\]{\["']++))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// name=value or name: value with a bare name (form bodies, error texts, non-JSON answers).
const QRegularExpression& MembroNu() {
    static const QRegularExpression re(QStringLiteral(R"((?<![\w"']))") + NomesSecretos() +
                                           QStringLiteral(R"((?![\w"'])\s*[=:]\s*\K(?!\*\*\*)(?:)") +
                                           TextoEntreAspas() + QStringLiteral(R"(|[^\s&,;}\]"']++))"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The value of an authorization header, wherever it was copied.
const QRegularExpression& ValorBearer() {
    static const QRegularExpression re(QStringLiteral(R"(\bbearer\s+\K(?!\*\*\*)[^\s"',;]++)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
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
                it.value() = kMascara.toStdString();
                mudou = true;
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
        out = MascaraPadrao(out, MembroCitado(), u'"' + kMascara + u'"');
        out = MascaraPadrao(out, MembroNu(), kMascara);
        out = MascaraPadrao(out, ValorBearer(), kMascara);
    }
    for (const QString& s : segredos) {
        const QString v = s.trimmed();
        if (v.size() >= 4) out.replace(v, kMascara);
    }
    return out;
}

} // namespace zepra::monitoring
