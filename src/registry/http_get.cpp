/*
 * Adapts the registry query's request to the shared HTTP client and its answer back to Qt types.
 * ExecutaGet reports both transport failures and error statuses as ErroHttp, so a caller handles a
 * single exception type; TextoDoCorpo then turns the raw body into text.
 */
#include "http_get.h"

namespace zepra::registry {

RespostaHttp ExecutaGet(const RequisicaoHttp& req) {
    http::Request r;
    r.method = http::Method::Get;
    r.url = req.url;
    r.headers = req.cabecalhos;
    if (req.autenticacaoBasica) r.basic = http::BasicCredentials{req.usuario, req.senha};
    r.timeoutMs = req.tempoLimiteMs;
    r.maxBodyBytes = req.tamanhoMaximo;
    r.onWait = req.aoAguardar;
    r.serviceName = "serviço NF-e";

    http::Outcome o = http::perform(r);
    // The outcome must be tested before response() is read, as a failed call has no answer to
    // copy.
    if (!o) throw ErroHttp(o.error().message);
    const http::Response& h = o.response();
    RespostaHttp resposta;
    resposta.status = h.status;
    resposta.linhaStatus = QString::fromLatin1(h.statusLine.data(), static_cast<qsizetype>(h.statusLine.size()));
    resposta.corpo = QByteArray(h.body.data(), static_cast<qsizetype>(h.body.size()));
    resposta.tipoConteudo = QString::fromLatin1(h.contentType.data(), static_cast<qsizetype>(h.contentType.size()));
    // Statuses below 400 are returned as they are, so a caller that needs exactly 200 must look at
    // status itself.
    if (resposta.status >= 400) throw ErroHttp(h.statusLine);
    return resposta;
}

// The body stays as bytes until here because the decoding depends on the Content-Type that came
// with it.
QString TextoDoCorpo(const RespostaHttp& resposta) {
    const QByteArray tipo = resposta.tipoConteudo.toLatin1();
    return http::decodeText(std::string_view(resposta.corpo.constData(), static_cast<size_t>(resposta.corpo.size())),
                            std::string_view(tipo.constData(), static_cast<size_t>(tipo.size())));
}

std::string CodificaUrl(const QString& valor) { return http::encodeComponent(valor); }

} // namespace zepra::registry
