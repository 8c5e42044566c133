/*
 * Sorts error messages into the accounting road or the message window, and prepares the texts
 * shown and copied. The choice rests on a case-sensitive search for the marker in the message.
 * Traduz() fills the technical and the displayed text together.
 */
#include "erro_core.h"

#include "common/mensagem_erro.h"

#include <QStringList>

namespace zepra::forms {

bool EhErroContabil(const QString& mensagem) {
    return mensagem.contains(QLatin1String(MarcaContabilizacao));
}

QString InformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica) {
    QString exibida = mensagemExibida;
    // CR LF is first reduced to LF, so that the next step cannot turn an existing CR LF into CR CR
    // LF. The technical message is not changed this way.
    exibida.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    exibida.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), exibida, QString(),
                             QStringLiteral("****** Mensagem Técnica ******"), mensagemTecnica};
    QString texto;
    for (const QString& l : linhas) texto += l + QLatin1String("\r\n");
    return texto;
}

NucleoErro::Caminho NucleoErro::CaminhoDe(const QString& mensagem) {
    return EhErroContabil(mensagem) ? Caminho::Contabil : Caminho::Mensagem;
}

void NucleoErro::Traduz(const db::Connection* conexao, const QString& mensagem) {
    sMensagemTecnica = mensagem;
    // The translation needs a query, so it is tried only over an open connection.
    MensagemExibida = conexao && conexao->isOpen() ? MensagemErroTraduzida(*conexao, mensagem)
                                                   : mensagem;
}

} // namespace zepra::forms
