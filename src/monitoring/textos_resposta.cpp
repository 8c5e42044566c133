/*
 * Shortens a platform's answer for display or logging and names a body that is no text.
 * ResumoResposta returns a short answer whole, picks the message members out of a long JSON
 * object, and otherwise falls back on LimitaTexto. DescricaoCorpoBinario looks at the raw bytes
 * instead, and its empty result means the body can be read as text. The functions keep no state
 * between calls, apart from a fixed list of member names.
 */
#include "textos_resposta.h"

#include "campos_json.h"

#include <QStringList>

namespace zepra::monitoring {
namespace {

// Members in which the platforms put what went wrong (Ravex "data", Trafegus "error",
// Pathfind "message"...), compared ignoring case.
bool MembroDeMensagem(const QString& nome) {
    static const QStringList nomes = {
        QStringLiteral("message"), QStringLiteral("mensagem"), QStringLiteral("msg"),
        QStringLiteral("error"),   QStringLiteral("erro"),     QStringLiteral("errors"),
        QStringLiteral("erros"),   QStringLiteral("error_description"), QStringLiteral("detail"),
        QStringLiteral("details"), QStringLiteral("title"),    QStringLiteral("motivo"),
        QStringLiteral("data"),
    };
    const QString n = nome.trimmed();
    for (const QString& s : nomes)
        if (n.compare(s, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Cuts with a bare "…", while LimitaTexto also counts what was lost; ResumoResposta adds the full
// size itself.
QString Corta(const QString& texto, qsizetype limite) {
    if (texto.size() <= limite) return texto;
    qsizetype n = limite;
    if (n > 0 && texto.at(n - 1).isHighSurrogate()) --n;
    return texto.left(n) + QStringLiteral("…");
}

} // namespace

QString LimitaTexto(const QString& texto, qsizetype limite) {
    if (texto.size() <= limite) return texto;
    qsizetype n = limite;
    // A cut between the halves of a pair would leave an invalid character, so the kept part gives
    // up one more. With a limit of 4096 and a text of 5000, the marker says 904 of 5000, or 905
    // when the pair is split.
    if (n > 0 && texto.at(n - 1).isHighSurrogate()) --n;
    return texto.left(n) +
           QStringLiteral("\n[… %1 de %2 caracteres cortados]").arg(texto.size() - n).arg(texto.size());
}

QString ResumoResposta(const QString& texto) {
    if (texto.size() <= kLimiteExibicao) return texto;
    if (const auto j = LeJson(texto); j && j->is_object()) {
        QStringList partes;
        qsizetype tamanho = 0;
        // Collecting stops once the parts reach the limit. The separators are not counted, so the
        // joined text is cut again below.
        for (auto it = j->begin(); it != j->end() && tamanho < kLimiteExibicao; ++it) {
            const QString nome = QString::fromStdString(it.key());
            if (!MembroDeMensagem(nome) || it.value().is_null()) continue;
            // a huge member is cut before it is written out whole
            const QString valor =
                it.value().is_string()
                    ? Corta(QString::fromStdString(it.value().get<std::string>()), kLimiteExibicao)
                    : Corta(QString::fromStdString(it.value().dump(-1, ' ', false, Json::error_handler_t::replace)),
                            kLimiteExibicao);
            partes << nome + QStringLiteral(": ") + valor;
            tamanho += partes.back().size();
        }
        if (!partes.isEmpty())
            return Corta(partes.join(QStringLiteral("; ")), kLimiteExibicao) +
                   QStringLiteral(" [resposta de %1 caracteres]").arg(texto.size());
    }
    return LimitaTexto(texto, kLimiteExibicao);
}

QString DescricaoCorpoBinario(std::string_view corpo, std::string_view codificacao) {
    QString nome = QString::fromUtf8(codificacao.data(), static_cast<qsizetype>(codificacao.size())).trimmed().toLower();
    // "identity" declares no compression, so it counts as no name and the bytes decide.
    if (nome == QLatin1String("identity")) nome.clear();
    const bool gzip = corpo.size() >= 2 && static_cast<unsigned char>(corpo[0]) == 0x1f &&
                      static_cast<unsigned char>(corpo[1]) == 0x8b;
    if (nome.isEmpty() && gzip) nome = QStringLiteral("gzip");
    if (!nome.isEmpty()) {
        // the name comes from outside: letters, digits and separators only
        QString limpo;
        // Dropping "%" here also keeps the name from adding a placeholder that the second arg
        // would fill.
        for (const QChar c : nome.left(40))
            if (c.isLetterOrNumber() || c == u'-' || c == u',' || c == u' ') limpo += c;
        return QStringLiteral("[resposta compactada (%1) de %2 bytes: não pode ser lida como texto]")
            .arg(limpo)
            .arg(corpo.size());
    }
    if (corpo.find('\0') != std::string_view::npos)
        return QStringLiteral("[resposta binária de %1 bytes: não pode ser lida como texto]").arg(corpo.size());
    return {};
}

} // namespace zepra::monitoring
