#pragma once
// Installation settings: what the module needs and the database does not hold (its own
// connection, the role login's password, external service accounts). They live in an INI file
// of the installation, never in code; secrets read from it are never logged.
#include <QString>

#include <string>

namespace zepra::forms {

/// Environment variable that names the installation settings file.
inline constexpr char VariavelConfiguracao[] = "ZEPRA_INI";
/// File name looked for in the host executable's folder when the variable is not set.
inline constexpr char ArquivoConfiguracao[] = "zepra.ini";
/// Section with the database connection the module opens itself.
inline constexpr char SecaoBanco[] = "Banco";

/// Folder of the running executable (the host application's, not this library's).
QString PastaExecutavelHost();
/// The installation settings file: $ZEPRA_INI when set, else zepra.ini beside the host.
QString CaminhoConfiguracaoInstalacao();

/// The libpq conninfo of the [Banco] section of the file (host, hostaddr, port, dbname, user,
/// password, passfile, sslmode, sslrootcert, connect_timeout, application_name), every value
/// quoted so that no value can add keywords. Keys left out fall back to libpq's defaults and
/// the PG* variables. Throws std::runtime_error when the file does not exist.
std::string ConninfoInstalacao(const QString& caminhoIni);

/// A value quoted for a conninfo string ('...' with \ and ' escaped).
std::string QuotaConninfo(const std::string& valor);

} // namespace zepra::forms
