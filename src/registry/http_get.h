#pragma once
// The registry query's GET, on the module's HTTP client: failures and HTTP error statuses
// become ErroHttp with the reason the user sees (never a credential).
#include "common/http/http_client.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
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
    /// Largest answer accepted.
    std::size_t tamanhoMaximo = http::Request{}.maxBodyBytes;
    /// Called repeatedly while waiting, to let a window repaint.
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

/// Runs the GET against the NF-e manager service. Throws ErroHttp on connection failures,
/// time-outs, refused addresses, answers over the size limit and answers with a status of
/// 400 or more (message: the status line).
RespostaHttp ExecutaGet(const RequisicaoHttp& requisicao);

/// The body as text: UTF-8 when it is valid UTF-8 or the charset says so, else Windows-1252.
QString TextoDoCorpo(const RespostaHttp& resposta);

/// Percent-encoding of a query-string value (RFC 3986 unreserved characters kept).
std::string CodificaUrl(const QString& valor);

} // namespace zepra::registry
