/*
 * Sends HTTP requests and turns whatever happens into a ChamadaPlataforma for the caller to
 * inspect. The verb methods choose only the method and body; Impl::Executa adds the shared state
 * (authentication, headers, certificate file, limits), runs the request on the one session and
 * records the answer or the error. The Define methods change that shared state, so they must run
 * before the requests that depend on them.
 */
#include "cliente_rest.h"

#include "textos_resposta.h"

#include "common/http/http_client.h"

#include <QFile>

#include <optional>

namespace zepra::monitoring {

struct ClienteRest::Impl {
    Opcoes opcoes;
    std::string token;
    // When set, it wins over the token in Executa. Each of the two authentication setters clears
    // the other's value, so both are never held at once.
    std::optional<http::BasicCredentials> basica;
    http::Fields cabecalhos;
    std::string autoridades;
    http::Session sessao;

    // Expects the method and body already set in r. envio is kept for the log and not sent, which
    // lets a caller pass a text that differs from the body.
    ChamadaPlataforma Executa(http::Request r, QString url, QString envio, bool autenticada = true) {
        r.url = url.toStdString();
        r.headers = cabecalhos;
        if (autenticada) {
            if (basica) r.basic = basica;
            else r.bearerToken = token;
        }
        r.caFile = autoridades;
        r.timeoutMs = opcoes.tempoLimiteMs;
        r.maxBodyBytes = opcoes.limiteCorpo;
        // a bearer token or a password never follows a redirect to another server
        r.redirects = http::Redirects::SameHost;
        r.onWait = opcoes.aoAguardar;
        r.serviceName = "plataforma de monitoramento";
        ChamadaPlataforma c;
        c.url = std::move(url);
        c.envio = std::move(envio);
        const http::Outcome o = http::perform(r, sessao);
        if (o) {
            c.resposta.respondeu = true;
            c.resposta.status = static_cast<int>(o.response().status);
            const http::Response& resposta = o.response();
            // an answer that is no text (compressed though we never ask for it, binary) is
            // named: its bytes would only garble the panel, the terminal and the log
            const QString binario =
                DescricaoCorpoBinario(resposta.body, resposta.header("Content-Encoding").value_or(std::string()));
            c.resposta.corpo = binario.isEmpty() ? resposta.text() : binario;
        } else {
            c.resposta.erro = QString::fromStdString(o.error().message);
            // refused before sending, or no connection made: the platform never saw it
            const http::ErrorKind k = o.error().kind;
            // Any other kind of error leaves this false: the platform may already have acted on
            // the request, so the caller cannot count it as unsent.
            c.resposta.naoEnviada = k == http::ErrorKind::InvalidRequest || k == http::ErrorKind::Resolve ||
                                    k == http::ErrorKind::Connect || k == http::ErrorKind::Tls;
        }
        return c;
    }
};

QString RespostaPlataforma::Exibicao() const { return ResumoResposta(Texto()); }

ClienteRest::ClienteRest(Opcoes opcoes) : d_(std::make_unique<Impl>()) { d_->opcoes = std::move(opcoes); }

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
ClienteRest::~ClienteRest() = default;

void ClienteRest::DefineToken(const QString& token) {
    d_->token = token.toStdString();
    d_->basica.reset();
}

void ClienteRest::DefineCredenciaisBasicas(const QString& usuario, const QString& senha) {
    d_->basica = http::BasicCredentials{usuario.toStdString(), senha.toStdString()};
    d_->token.clear();
}

void ClienteRest::DefineAutoridadesCertificadoras(const QString& arquivoPem) {
    d_->autoridades = QFile::encodeName(arquivoPem).toStdString();
}

void ClienteRest::DefineCabecalho(const std::string& nome, const std::string& valor) {
    for (auto& [n, v] : d_->cabecalhos)
        if (n == nome) {
            v = valor;
            return;
        }
    d_->cabecalhos.emplace_back(nome, valor);
}

ChamadaPlataforma ClienteRest::PostJson(const QString& url, const Json& corpo) {
    // The replace handler writes invalid UTF-8 as U+FFFD, where the default one would throw before
    // any outcome could be returned.
    const std::string texto = corpo.dump(-1, ' ', false, Json::error_handler_t::replace);
    http::Request r;
    r.method = http::Method::Post;
    r.setJson(texto);
    return d_->Executa(std::move(r), url, QString::fromStdString(texto));
}

ChamadaPlataforma ClienteRest::PostTextoJson(const QString& url, const std::string& texto) {
    http::Request r;
    r.method = http::Method::Post;
    r.setJson(texto);
    return d_->Executa(std::move(r), url, QString::fromStdString(texto));
}

ChamadaPlataforma ClienteRest::PutJson(const QString& url, const Json& corpo) {
    const std::string texto = corpo.dump(-1, ' ', false, Json::error_handler_t::replace);
    http::Request r;
    r.method = http::Method::Put;
    r.setJson(texto);
    return d_->Executa(std::move(r), url, QString::fromStdString(texto));
}

ChamadaPlataforma ClienteRest::Get(const QString& url) {
    // lookups by address carry the empty object as their body, as the platforms received them
    http::Request r;
    r.method = http::Method::Get;
    r.setJson("{}");
    return d_->Executa(std::move(r), url, url);
}

ChamadaPlataforma ClienteRest::PostForm(const QString& url, const std::vector<std::pair<std::string, std::string>>& campos,
                                        const QString& textoLog) {
    http::Request r;
    r.method = http::Method::Post;
    r.setForm(campos);
    // Passing false keeps an earlier login's token or credentials out of this request.
    return d_->Executa(std::move(r), url, textoLog, false);
}

long ClienteRest::ConexoesAbertas() const { return d_->sessao.connectionsOpened(); }

QString ClienteRest::CodificaChave(const QString& chave) {
    return QString::fromStdString(http::encodeComponent(chave));
}

QString ClienteRest::SubstituiMarcador(const QString& url, const QString& marcador, const QString& chave) {
    // whole placeholders only: ":id_viagem" must not eat the start of ":id_viagem_monitoramento"
    const QString valor = CodificaChave(chave);
    QString out;
    qsizetype de = 0;
    // The search runs over the original address, so an inserted key is not scanned again. With
    // "/v/:id/x", marker ":id" and key "7", i is 3 and fim is 6; "/v/" and "7" go to out, de
    // becomes 6, and the tail "/x" completes "/v/7/x".
    for (qsizetype i = url.indexOf(marcador); i >= 0; i = url.indexOf(marcador, i + 1)) {
        const qsizetype fim = i + marcador.size();
        const bool inteiro = fim >= url.size() || !(url[fim].isLetterOrNumber() || url[fim] == u'_');
        // i < de drops a match that overlaps one already replaced, as the second "::" found in
        // ":::" would.
        if (!inteiro || i < de) continue;
        out += url.mid(de, i - de) + valor;
        de = fim;
    }
    // Without a match de is still 0, and the address comes back unchanged.
    return out + url.mid(de);
}

} // namespace zepra::monitoring
