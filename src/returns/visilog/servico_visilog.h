#pragma once
// The Visilog routes web service: the interface VisiLog_Rotas_PRO_WSSoap (service
// "VisiLog_Rotas_PRO_WS", port "VisiLog_Rotas_PRO_WSSoap") and CriaServicoVisilog, which binds
// it to an address. Each call is a SOAP 1.1 document/literal POST through the module's HTTP
// client; the envelope carries the password, so neither it nor the envelope ever reaches an
// error text or a log.
#include "configuracao_visilog.h"
#include "soap_visilog.h"

#include <QString>

#include <functional>
#include <memory>

namespace zepra::returns::visilog {

/// The SOAP client: where the calls go and how long each may wait. One client serves any
/// number of calls.
class ClienteSoapVisilog {
public:
    QString WSDLLocation;  ///< the description's address (a binding made from the description)
    QString Service;       ///< service name in the description
    QString Port;          ///< port name in the description
    QString URL;           ///< the endpoint the calls are sent to
    long TempoLimiteMs = ConfiguracaoVisilog::TempoLimitePadraoS * 1000;
    /// Called while a call waits (a window repaints there).
    std::function<void()> AoAguardar;

    /// Sends one operation and gives the text of its result. Throws ErroVisilog with the
    /// reason: no answer (connection, time-out, TLS), an HTTP error, a SOAP fault, an answer
    /// that is not the operation's.
    std::string Chama(std::string_view operacao, const ParametrosSoap& parametros) const;
    /// The endpoint named for Service/Port in the description at WSDLLocation.
    QString EnderecoDaDescricao() const;
};

/// The service's operations, in the order of its description. Every parameter and result is
/// a text.
class VisiLog_Rotas_PRO_WSSoap {
public:
    virtual ~VisiLog_Rotas_PRO_WSSoap() = default;
    virtual QString getRotas(const QString& SeacAut, const QString& Lote, const QString& status,
                             const QString& codRota, const QString& date) = 0;
    virtual QString deletePedidosLote(const QString& SeacAut, const QString& Lote,
                                      const QString& Justificativa) = 0;
    virtual QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status,
                                const QString& codRota, const QString& dateI, const QString& dateF) = 0;
};

/// The interface bound to an address. With an empty address the configured one is taken (the
/// description's address when UseWSDL). UseWSDL: the client's WSDLLocation is the address and
/// its Service and Port are "VisiLog_Rotas_PRO_WS" and "VisiLog_Rotas_PRO_WSSoap" (the endpoint
/// is read from the description at the first call); otherwise its URL is the address. Without
/// a client one is made and owned by the interface. `config` gives the configured address and
/// the time-out (the installation's settings when null).
std::shared_ptr<VisiLog_Rotas_PRO_WSSoap> CriaServicoVisilog(bool UseWSDL = false, const QString& Addr = {},
                                                            std::shared_ptr<ClienteSoapVisilog> HTTPRIO = nullptr,
                                                            const ConfiguracaoVisilog* config = nullptr);

/// What the route search needs from the routing window.
struct PedidoRotasVisilog {
    QString senha;        ///< SENHA_WS_VISILOG of the company
    QString usuario;      ///< USUARIO_WS_VISILOG of the company
    QString dataInicial;  ///< the period as displayed, dd/mm/yyyy
    QString dataFinal;
};

/// The route list of the period: getRotasPer with the authentication record, empty Lote,
/// status and codRota; an answer starting with "T" loses its first two characters. Failures
/// throw ErroVisilog (the password never in the text).
QString BuscaRotasVisilog(VisiLog_Rotas_PRO_WSSoap& servico, const ConfiguracaoVisilog& config,
                          const PedidoRotasVisilog& pedido);

/// Step 4 of the search alone: "T" and the next character dropped from an answer starting with "T".
QString TiraPrefixoT(const QString& resposta);

} // namespace zepra::returns::visilog
