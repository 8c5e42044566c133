#pragma once
// Where the Visilog routes web service is and which customer account the installation uses:
// installation settings of the [Visilog] section of zepra.ini (the database does not hold
// them). The user and password come from the company's parameters, not from here.
#include <QString>

#include <stdexcept>

namespace zepra::returns::visilog {

/// Section of the installation settings file.
inline constexpr char SecaoVisilog[] = "Visilog";
/// Path of the ASP.NET web service on the Visilog host.
inline constexpr char CaminhoServico[] = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";

/// A setting that is missing or malformed, or a failure talking to the service; the message is
/// the reason shown to the user (never a password, never the request).
class ErroVisilog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ConfiguracaoVisilog {
    static constexpr long TempoLimitePadraoS = 60;

    QString host;                            ///< "name" or "name:port" (IPv6 in brackets)
    QString esquema = QStringLiteral("http");  ///< "http" (the service's own) or "https"
    long long conta = 0;                     ///< AUT_CONTA: the customer account number
    QString local;                           ///< AUT_LOCAL: three digits
    long tempoLimiteS = TempoLimitePadraoS;  ///< longest wait for one call, connection included

    /// scheme://host + the service path.
    QString EnderecoServico() const;
    /// The service address with "?wsdl".
    QString EnderecoWsdl() const;
};

/// Reads and checks the [Visilog] section: host (required), esquema (http|https, default
/// http), conta (digits, required), local (three digits, required), tempo_limite (seconds,
/// 1..600, default 60). Throws ErroVisilog naming the file and the key at fault.
ConfiguracaoVisilog LeConfiguracaoVisilog(const QString& caminhoIni);

/// The settings of the installation file in use (ZEPRA_INI, else zepra.ini beside the host).
ConfiguracaoVisilog ConfiguracaoVisilogInstalacao();

} // namespace zepra::returns::visilog
