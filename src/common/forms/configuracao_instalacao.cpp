/*
 * Finds the installation's INI file and turns its database section into a libpq connection string.
 * The path comes from the environment variable, or else from the folder of the running executable.
 * The section is then read key by key from a fixed list, so other keys in it are ignored.
 */
#include "configuracao_instalacao.h"

#include <QFileInfo>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace zepra::forms {

QString PastaExecutavelHost() {
    std::error_code ec;
    // On Linux this link points to the running program, even when the code sits in a shared
    // library. If it cannot be read, the current directory is used instead.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return QString::fromStdString(std::filesystem::current_path(ec).string());
    return QString::fromStdString(exe.parent_path().string());
}

QString CaminhoConfiguracaoInstalacao() {
    const char* env = std::getenv(VariavelConfiguracao);
    if (env && *env) return QString::fromLocal8Bit(env);
    return PastaExecutavelHost() + QLatin1Char('/') + QLatin1String(ArquivoConfiguracao);
}

std::string QuotaConninfo(const std::string& valor) {
    std::string out = "'";
    for (char c : valor) {
        // Inside libpq's single quotes only the backslash and the quote need escaping: a'b\c
        // becomes 'a\'b\\c'.
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

std::string ConninfoInstalacao(const QString& caminhoIni) {
    // QSettings treats a missing file as an empty one, which would silently give an empty
    // conninfo, so the check comes first.
    if (!QFileInfo(caminhoIni).isFile())
        throw std::runtime_error("Arquivo de configuração da instalação não encontrado: " +
                                 caminhoIni.toStdString());
    QSettings ini(caminhoIni, QSettings::IniFormat);
    ini.beginGroup(QLatin1String(SecaoBanco));
    static const char* const chaves[] = {"host", "hostaddr", "port", "dbname", "user", "password",
                                         "passfile", "sslmode", "sslrootcert", "connect_timeout",
                                         "application_name"};
    std::string conninfo;
    for (const char* chave : chaves) {
        QVariant v = ini.value(QLatin1String(chave));
        if (!v.isValid()) continue;
        // a value with a comma comes back from QSettings as a list; keep it whole
        QString texto = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                              : v.toString();
        // An empty value counts as absent, so "port=" leaves the choice to libpq.
        if (texto.isEmpty()) continue;
        if (!conninfo.empty()) conninfo += ' ';
        conninfo += std::string(chave) + '=' + QuotaConninfo(texto.toStdString());
    }
    return conninfo;
}

} // namespace zepra::forms
