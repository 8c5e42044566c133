#include "http_get.h"

#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zepra::registry {
namespace {

void iniciaCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Estado {
    RespostaHttp* resposta;
    const RequisicaoHttp* requisicao;
};

size_t recebeCorpo(char* dados, size_t tamanho, size_t n, void* usuario) {
    auto* e = static_cast<Estado*>(usuario);
    e->resposta->corpo.append(dados, static_cast<qsizetype>(tamanho * n));
    return tamanho * n;
}

size_t recebeCabecalho(char* dados, size_t tamanho, size_t n, void* usuario) {
    auto* e = static_cast<Estado*>(usuario);
    const QString linha = QString::fromLatin1(dados, static_cast<qsizetype>(tamanho * n)).trimmed();
    // the last status line wins (a "100 Continue" comes before the real one)
    if (linha.startsWith(QStringLiteral("HTTP/"))) e->resposta->linhaStatus = linha;
    return tamanho * n;
}

int progresso(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* e = static_cast<Estado*>(usuario);
    if (e->requisicao->aoAguardar) {
        try {
            e->requisicao->aoAguardar();
        } catch (...) {
            // a repaint failure must not abort the query
        }
    }
    return 0;
}

bool semQuebraDeLinha(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string mensagemCurl(CURLcode codigo, const char* detalhe, long tempoLimiteMs) {
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return "Tempo esgotado aguardando a resposta do serviço NF-e (" +
               std::to_string(tempoLimiteMs) + " ms).";
    case CURLE_COULDNT_CONNECT:
        return std::string("Não foi possível conectar ao serviço NF-e: ") +
               (*detalhe ? detalhe : curl_easy_strerror(codigo));
    case CURLE_COULDNT_RESOLVE_HOST:
        return std::string("Endereço do serviço NF-e não encontrado: ") +
               (*detalhe ? detalhe : curl_easy_strerror(codigo));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return std::string("Certificado do serviço NF-e não reconhecido: ") +
               (*detalhe ? detalhe : curl_easy_strerror(codigo));
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Endereço do serviço NF-e inválido: só http e https são aceitos.";
    default:
        return std::string("Falha na comunicação com o serviço NF-e: ") +
               (*detalhe ? detalhe : curl_easy_strerror(codigo));
    }
}

} // namespace

RespostaHttp ExecutaGet(const RequisicaoHttp& req) {
    const QUrl url(QString::fromStdString(req.url));
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != u"http" && esquema != u"https") || url.host().isEmpty())
        throw ErroHttp("Endereço do serviço NF-e inválido: só http e https são aceitos.");
    for (const auto& [nome, valor] : req.cabecalhos)
        if (!semQuebraDeLinha(nome) || !semQuebraDeLinha(valor) || nome.find(':') != std::string::npos)
            throw ErroHttp("Cabeçalho inválido na consulta ao serviço NF-e: " + nome);

    iniciaCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw ErroHttp("Falha na comunicação com o serviço NF-e: libcurl indisponível.");
    CURL* h = curl.get();

    RespostaHttp resposta;
    Estado estado{&resposta, &req};
    char erro[CURL_ERROR_SIZE] = {};

    struct curl_slist* lista = nullptr;
    for (const auto& [nome, valor] : req.cabecalhos)
        lista = curl_slist_append(lista, (nome + ": " + valor).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(lista, curl_slist_free_all);

    curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, req.tempoLimiteMs);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, req.tempoLimiteMs);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, recebeCorpo);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &estado);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, recebeCabecalho);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &estado);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progresso);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &estado);
    // no proxy from the environment: the service is reached the way its settings say
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    if (req.autenticacaoBasica) {
        // basic only: the credentials go with the first request, no challenge round
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, req.usuario.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, req.senha.c_str());
    }

    const CURLcode codigo = curl_easy_perform(h);
    if (codigo != CURLE_OK) throw ErroHttp(mensagemCurl(codigo, erro, req.tempoLimiteMs));

    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resposta.status);
    const char* tipo = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &tipo) == CURLE_OK && tipo)
        resposta.tipoConteudo = QString::fromLatin1(tipo);
    if (resposta.linhaStatus.isEmpty())
        resposta.linhaStatus = QStringLiteral("HTTP ") + QString::number(resposta.status);
    if (resposta.status >= 400) throw ErroHttp(resposta.linhaStatus.toStdString());
    return resposta;
}

QString TextoDoCorpo(const RespostaHttp& resposta) {
    const QString tipo = resposta.tipoConteudo.toLower();
    const bool declaraUtf8 = tipo.contains(QStringLiteral("charset=utf-8"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(resposta.corpo);
    if (declaraUtf8 || !utf8.hasError()) return texto;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid()) return cp1252.decode(resposta.corpo);
    return QString::fromLatin1(resposta.corpo);
}

std::string CodificaUrl(const QString& valor) {
    return QUrl::toPercentEncoding(valor).toStdString();
}

} // namespace zepra::registry
