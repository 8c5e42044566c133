#include "segredos.h"

#include "campos_json.h"

namespace zepra::monitoring {
namespace {

bool Mascara(Json& v, int profundidade) {
    if (profundidade > kProfundidadeMaximaJson) return false;
    bool mudou = false;
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            const QString nome = QString::fromStdString(it.key());
            if (MembroSecreto(nome) && !it.value().is_null() && !it.value().is_object() &&
                !it.value().is_array()) {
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
    for (const char* n : {"uuid", "password", "senha", "token"})
        if (out.contains(QLatin1String(n), Qt::CaseInsensitive)) talvez = true;
    if (talvez) {
        if (auto j = LeJson(out); j && Mascara(*j, 0))
            out = QString::fromStdString(j->dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    for (const QString& s : segredos) {
        const QString v = s.trimmed();
        if (v.size() >= 4) out.replace(v, kMascara);
    }
    return out;
}

} // namespace zepra::monitoring
