#pragma once
// One HTTP GET over libcurl, blocking, for the registry query. Only http and https; the
// server's certificate is verified; basic credentials go with the first request and never
// into a message or a log.
#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zepra::registry {

struct RequisicaoHttp {
    std::string url;  ///< absolute http:// or https:// address, query string already encoded
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    bool autenticacaoBasica = false;
    std::string usuario;
    std::string senha;
    /// Longest time the call may block, connection included.
    long tempoLimiteMs = 12000;
    /// Called repeatedly while waiting, to let a window repaint; must not throw.
    std::function<void()> aoAguardar;
};

struct RespostaHttp {
    long status = 0;
    QString linhaStatus;  ///< "HTTP/1.1 200 OK"
    QByteArray corpo;
    QString tipoConteudo;  ///< Content-Type as sent
};

/// A request that could not be made or got no usable answer; the message is the reason
/// shown to the user (Portuguese, without credentials).
class ErroHttp : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Runs the GET. Throws ErroHttp on connection failures, time-outs, refused schemes and
/// answers with a status of 400 or more (message: the status line).
RespostaHttp ExecutaGet(const RequisicaoHttp& requisicao);

/// The body as text: UTF-8 when it is valid UTF-8 or the charset says so, else Windows-1252.
QString TextoDoCorpo(const RespostaHttp& resposta);

/// Percent-encoding of a query-string value (RFC 3986 unreserved characters kept).
std::string CodificaUrl(const QString& valor);

} // namespace zepra::registry
