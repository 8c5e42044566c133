/*
 * Reads the service address and the account from one ini section and rejects malformed values
 * before they are used. Keys are checked in a fixed order and the first bad one throws
 * ErroVisilog, so one attempt names one fault. Required keys fail when empty, while the optional
 * ones keep the struct's defaults. The address methods only join the stored parts and check
 * nothing themselves.
 */
#include "configuracao_visilog.h"

#include "common/forms/configuracao_instalacao.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace zepra::returns::visilog {
namespace {

// A missing key and a blank value both come back empty, so the callers need a single test for
// either.
QString texto(const QSettings& ini, const char* chave) {
    const QVariant v = ini.value(QLatin1String(chave));
    if (!v.isValid()) return {};
    // a value with a comma comes back as a list; keep it whole so the check below sees it
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString().trimmed();
}

// Being noreturn, it lets the checks below go on without an else: code after a failed check is not
// reached.
[[noreturn]] void falha(const QString& caminho, const QString& motivo) {
    throw ErroVisilog(QStringLiteral("Configuração do serviço Visilog inválida em %1, seção [%2]: %3")
                          .arg(caminho, QLatin1String(SecaoVisilog), motivo)
                          .toStdString());
}

} // namespace

QString ConfiguracaoVisilog::EnderecoServico() const {
    return esquema + QStringLiteral("://") + host + QLatin1String(CaminhoServico);
}

QString ConfiguracaoVisilog::EnderecoWsdl() const {
    return EnderecoServico() + QStringLiteral("?wsdl");
}

ConfiguracaoVisilog LeConfiguracaoVisilog(const QString& caminhoIni) {
    // QSettings opens a file that does not exist as an empty one without an error, so without this
    // test a missing file would be reported as a missing host key.
    if (!QFileInfo(caminhoIni).isFile())
        throw ErroVisilog(
            QStringLiteral("Serviço Visilog não configurado: o arquivo de configuração %1 não existe.")
                .arg(caminhoIni)
                .toStdString());
    QSettings ini(caminhoIni, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) falha(caminhoIni, QStringLiteral("o arquivo não pôde ser lido."));
    ini.beginGroup(QLatin1String(SecaoVisilog));

    ConfiguracaoVisilog c;
    // a host name, an IPv4 address or a bracketed IPv6 address, and an optional port: nothing
    // that could add a path, credentials or another scheme to the address
    static const QRegularExpression reHost(
        QStringLiteral("^([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:([0-9]{1,5}))?$"));
    c.host = texto(ini, "host");
    if (c.host.isEmpty()) falha(caminhoIni, QStringLiteral("falta a chave host (nome ou endereço do servidor, com :porta se preciso)."));
    const auto m = reHost.match(c.host);
    // Group 4 holds the port digits without the colon. The pattern admits up to five digits, so
    // the upper limit is tested here: 65535 passes and 70000 is refused.
    if (!m.hasMatch() || (m.capturedLength(4) > 0 && m.captured(4).toInt() > 65535))
        falha(caminhoIni, QStringLiteral("host \"%1\" não é um nome de servidor com porta opcional.").arg(c.host));

    // Lower-cased before the comparison, so HTTPS is accepted and stored as https.
    const QString esquema = texto(ini, "esquema").toLower();
    if (!esquema.isEmpty()) {
        if (esquema != u"http" && esquema != u"https")
            falha(caminhoIni, QStringLiteral("esquema \"%1\" não é http nem https.").arg(esquema));
        c.esquema = esquema;
    }

    // Fifteen digits always fit a long long, so the conversion below cannot overflow.
    static const QRegularExpression reConta(QStringLiteral("^[0-9]{1,15}$"));
    const QString conta = texto(ini, "conta");
    if (conta.isEmpty()) falha(caminhoIni, QStringLiteral("falta a chave conta (número da conta no serviço)."));
    if (!reConta.match(conta).hasMatch())
        falha(caminhoIni, QStringLiteral("conta \"%1\" não é um número.").arg(conta));
    c.conta = conta.toLongLong();

    static const QRegularExpression reLocal(QStringLiteral("^[0-9]{3}$"));
    // Kept as text because leading zeros count: 001 stays three digits.
    c.local = texto(ini, "local");
    if (c.local.isEmpty()) falha(caminhoIni, QStringLiteral("falta a chave local (código de três dígitos)."));
    if (!reLocal.match(c.local).hasMatch())
        falha(caminhoIni, QStringLiteral("local \"%1\" não tem três dígitos.").arg(c.local));

    const QString tempo = texto(ini, "tempo_limite");
    if (!tempo.isEmpty()) {
        bool ok = false;
        const long s = tempo.toLong(&ok);
        // ok is false for text such as 30s and for a number too large for a long, so both are
        // refused just like 0 or 601.
        if (!ok || s < 1 || s > 600)
            falha(caminhoIni, QStringLiteral("tempo_limite \"%1\" não é um número de segundos entre 1 e 600.").arg(tempo));
        c.tempoLimiteS = s;
    }
    return c;
}

ConfiguracaoVisilog ConfiguracaoVisilogInstalacao() {
    return LeConfiguracaoVisilog(forms::CaminhoConfiguracaoInstalacao());
}

} // namespace zepra::returns::visilog
