/*
 * Reads from the ini file the percentage of capacity use above which a company's manifest is
 * flagged; the company's own key wins over the general one, with a built-in default behind both.
 */
#include "configuracao_romaneios.h"

#include "common/forms/configuracao_instalacao.h"

#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace zepra::romaneios {

double LimiarAlertaCapacidade(const QString& caminhoIni, int empresa) {
    if (!QFileInfo(caminhoIni).isFile()) return AlertaCapacidadePadrao;
    QSettings ini(caminhoIni, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(SecaoRomaneios));
    // A company key that is present but empty does not fall back to the general key: it fails the
    // parse below and throws.
    QString chave = QStringLiteral("alerta_capacidade_empresa_%1").arg(empresa);
    if (!ini.contains(chave)) chave = QStringLiteral("alerta_capacidade");
    if (!ini.contains(chave)) return AlertaCapacidadePadrao;
    QString texto = ini.value(chave).toString().trimmed();
    if (texto.endsWith(u'%')) texto.chop(1);
    bool ok = false;
    const double v = texto.trimmed().replace(u',', u'.').toDouble(&ok);
    // The range test is negated so that NaN, which fails both comparisons, is refused too.
    if (!ok || !(v >= 1 && v <= 100))
        throw std::runtime_error(
            QStringLiteral("Alerta de capacidade inválido na seção [%1], chave %2, de %3: \"%4\" (use um "
                           "percentual de 1 a 100, por exemplo 95).")
                .arg(QLatin1String(SecaoRomaneios), chave, caminhoIni, ini.value(chave).toString())
                .toStdString());
    return v;
}

double LimiarAlertaCapacidadeInstalacao(int empresa) {
    return LimiarAlertaCapacidade(forms::CaminhoConfiguracaoInstalacao(), empresa);
}

} // namespace zepra::romaneios
