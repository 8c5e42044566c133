/*
 * Runs an HTTP or HTTPS server on the loopback address that records what it receives and answers
 * from a script. The handler set up by inicia copies each request into a RequisicaoGravada, lets
 * atende journal it and choose the answer, then turns that answer into a response, with any delay,
 * chunking or broken connection it asks for. Scripts, disturbances and the journal share one
 * mutex, because requests arrive on the server's threads while a test sets answers or reads
 * entries. Beside the server are a generator of self-signed certificates for its TLS mode and a
 * separate set of answer queues keyed by resource.
 */
#include "servidor_gravador.h"

#include <httplib.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace zepra::fakes {
namespace {

// ASCII letters only, so the comparison does not depend on the process locale.
char minuscula(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool igualSemCaixa(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (minuscula(a[i]) != minuscula(b[i])) return false;
    return true;
}

std::string decodificaBase64(std::string_view in) {
    static const std::string alfabeto =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the count of unread bits minus eight, so a byte is ready once it reaches zero. For
    // "TWE=": T (19) and W (22) make 1238 with bits at 4, and 1238 >> 4 is 77, "M"; E (4) makes
    // 79236 with bits at 2, whose low byte after the shift is 97, "a"; the padding then ends the
    // loop.
    int valor = 0, bits = -8;
    for (char c : in) {
        if (c == '=') break;
        const auto p = alfabeto.find(c);
        // One character outside the alphabet, a space included, discards the whole result;
        // credenciaisBasicas then finds no colon and reports no credentials.
        if (p == std::string::npos) return {};
        valor = (valor << 6) + static_cast<int>(p);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((valor >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

bool metodoCombina(const std::string& padrao, const std::string& metodo) {
    return padrao == "*" || igualSemCaixa(padrao, metodo);
}

// The bytes belong to the BIO, so they are copied into a string that outlives it.
std::string pem(BIO* bio) {
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    return std::string(dados, static_cast<size_t>(n));
}

// One deleter for the three OpenSSL types: the overload chosen by the pointer type calls the
// matching free function.
struct Libera {
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(X509* x) const { X509_free(x); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

} // namespace

bool CaminhoCombina(std::string_view padrao, std::string_view caminho) {
    if (!padrao.empty() && padrao.back() == '*') {
        padrao.remove_suffix(1);
        return caminho.substr(0, padrao.size()) == padrao;
    }
    return padrao == caminho;
}

// ---- the journal's entries -------------------------------------------------------------

std::optional<std::string> RequisicaoGravada::cabecalho(std::string_view nome) const {
    for (const auto& [n, v] : cabecalhos)
        if (igualSemCaixa(n, nome)) return v;
    return std::nullopt;
}

// An absent parameter and one sent empty give the same result; look in parametros to tell them
// apart.
std::string RequisicaoGravada::parametro(const std::string& nome) const {
    auto it = parametros.find(nome);
    return it == parametros.end() ? std::string() : it->second;
}

std::optional<std::pair<std::string, std::string>> RequisicaoGravada::credenciaisBasicas() const {
    const auto a = cabecalho("Authorization");
    if (!a || a->size() < 6 || !igualSemCaixa(a->substr(0, 6), "Basic ")) return std::nullopt;
    const std::string c = decodificaBase64(std::string_view(*a).substr(6));
    // The first colon separates the two, so "demo:a:b" gives user "demo" and password "a:b".
    const auto dp = c.find(':');
    if (dp == std::string::npos) return std::nullopt;
    return std::make_pair(c.substr(0, dp), c.substr(dp + 1));
}

std::optional<std::string> RequisicaoGravada::tokenPortador() const {
    const auto a = cabecalho("Authorization");
    if (!a || a->size() < 7 || !igualSemCaixa(a->substr(0, 7), "Bearer ")) return std::nullopt;
    return a->substr(7);
}

CamposFake RequisicaoGravada::camposFormulario() const {
    CamposFake campos;
    size_t inicio = 0;
    // With <=, a trailing separator counts as one more field: "a=1&" gives the pair a/1 and then
    // an empty pair. The second condition keeps an empty body from producing that empty pair.
    while (inicio <= corpo.size() && !corpo.empty()) {
        size_t fim = corpo.find('&', inicio);
        if (fim == std::string::npos) fim = corpo.size();
        const std::string par = corpo.substr(inicio, fim - inicio);
        const size_t igual = par.find('=');
        const std::string nome = par.substr(0, igual);
        const std::string valor = igual == std::string::npos ? std::string() : par.substr(igual + 1);
        // Decoding comes after the split, so an encoded & or = inside a value does not cut it. The
        // true argument also turns "+" into a space, as form encoding requires.
        campos.emplace_back(httplib::detail::decode_url(nome, true), httplib::detail::decode_url(valor, true));
        inicio = fim + 1;
    }
    return campos;
}

// ---- test certificates -----------------------------------------------------------------

CertificadoTeste GeraCertificadoTeste(const std::string& nome) {
    std::unique_ptr<EVP_PKEY, Libera> chave(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, Libera> cert(X509_new());
    if (!chave || !cert) throw std::runtime_error("certificado de teste: OpenSSL falhou");
    // Versions are counted from zero, so 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(std::time(nullptr)));
    // Validity starts an hour in the past, so a peer whose clock is slightly behind still accepts
    // it, and ends 24 hours from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), chave.get());
    X509_NAME* n = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(n, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(nome.c_str()), -1, -1, 0);
    // Issuer equal to subject, together with signing by its own key, makes the certificate
    // self-signed. n still belongs to the certificate and is not freed here.
    X509_set_issuer_name(cert.get(), n);
    const bool ip = nome.find_first_not_of("0123456789.") == std::string::npos;
    const std::string san = (ip ? "IP:" : "DNS:") + nome;
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    // CA:TRUE lets a client load this same certificate as its trusted root.
    for (const auto& [nid, valor] : {std::make_pair(NID_subject_alt_name, san),
                                     std::make_pair(NID_basic_constraints, std::string("critical,CA:TRUE"))}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor.c_str());
        if (!ext) throw std::runtime_error("certificado de teste: extensão recusada");
        X509_add_ext(cert.get(), ext, -1);
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field set above; a later change would
    // invalidate it.
    if (!X509_sign(cert.get(), chave.get(), EVP_sha256()))
        throw std::runtime_error("certificado de teste: assinatura falhou");

    CertificadoTeste c;
    std::unique_ptr<BIO, Libera> bc(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bc.get(), cert.get());
    c.certificadoPem = pem(bc.get());
    std::unique_ptr<BIO, Libera> bk(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and inicia can read it back without a
    // password.
    PEM_write_bio_PrivateKey(bk.get(), chave.get(), nullptr, nullptr, 0, nullptr, nullptr);
    c.chavePem = pem(bk.get());
    return c;
}

// ---- the server ------------------------------------------------------------------------

namespace {

bool BodyNaoLido(const httplib::Request& req) {
    if (req.method != "GET" && req.method != "OPTIONS" && req.method != "HEAD") return false;
    const std::string tamanho = req.get_header_value("Content-Length");
    // A missing Content-Length and a literal "0" both count as no body.
    return !tamanho.empty() && tamanho != "0";
}

} // namespace

ServidorGravador::ServidorGravador() = default;

ServidorGravador::ServidorGravador(CertificadoTeste tls) : tls_(std::move(tls)) {}

// Lets the caller choose the scheme at run time: without a certificate the server speaks plain
// HTTP.
ServidorGravador::ServidorGravador(std::optional<CertificadoTeste> tls) : tls_(std::move(tls)) {}

// The handler captures this, so the server has to stop while the members still exist.
ServidorGravador::~ServidorGravador() { para(); }

// The port is the one stored by inicia, so the address is of use only after that call has
// returned.
std::string ServidorGravador::endereco() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta_);
}

int ServidorGravador::inicia(int porta) {
    std::unique_ptr<httplib::Server> servidor;
    if (tls_) {
        // The BIO reads the PEM text in place without copying it, which works because tls_
        // outlives this block.
        std::unique_ptr<BIO, Libera> bc(BIO_new_mem_buf(tls_->certificadoPem.data(),
                                                        static_cast<int>(tls_->certificadoPem.size())));
        std::unique_ptr<BIO, Libera> bk(BIO_new_mem_buf(tls_->chavePem.data(),
                                                        static_cast<int>(tls_->chavePem.size())));
        std::unique_ptr<X509, Libera> cert(PEM_read_bio_X509(bc.get(), nullptr, nullptr, nullptr));
        std::unique_ptr<EVP_PKEY, Libera> chave(PEM_read_bio_PrivateKey(bk.get(), nullptr, nullptr, nullptr));
        if (!cert || !chave) throw std::runtime_error("servidor fake: certificado inválido");
        // The TLS context takes its own references to the certificate and key, so the local
        // pointers may release theirs at the end of the block.
        servidor = std::make_unique<httplib::SSLServer>(cert.get(), chave.get());
    } else {
        servidor = std::make_unique<httplib::Server>();
    }

    // Runs on the library's worker threads, possibly several at once, so it keeps the request in
    // locals and leaves shared state to atende.
    auto atendimento = [this](const httplib::Request& req, httplib::Response& res) {
        RequisicaoGravada r;
        r.metodo = req.method;
        r.caminho = req.path;
        r.alvo = req.target;
        for (const auto& [nome, valor] : req.params) r.parametros.emplace(nome, valor);
        for (const auto& [nome, valor] : req.headers)
            // the server library adds these itself
            if (nome != "REMOTE_ADDR" && nome != "REMOTE_PORT" && nome != "LOCAL_ADDR" && nome != "LOCAL_PORT")
                r.cabecalhos.emplace_back(nome, valor);
        r.corpo = req.body;
        r.portaCliente = req.remote_port;
        const RespostaFake resposta = atende(r);
        // The wait happens after atende has released the mutex, so one slow answer does not hold
        // up other requests or the test's own calls.
        if (resposta.atrasoMs > 0) local_.espera(resposta.atrasoMs);
        res.status = resposta.status;
        for (const auto& [nome, valor] : resposta.cabecalhos) res.set_header(nome, valor);
        // the server library reads no body of a GET (or OPTIONS): what the client sent would
        // be read as the start of the next request on the kept connection; this one is the last
        if (BodyNaoLido(req)) res.set_header("Connection", "close");
        if (resposta.derrubaConexao) {
            // a body promised and never written: the server closes the connection
            res.set_content_provider(
                resposta.corpo.size() + 1, resposta.tipo.c_str(),
                [](size_t, size_t, httplib::DataSink&) { return false; });
        } else if (resposta.emPartes) {
            // The provider runs after this handler has returned and resposta is gone, so the body
            // is kept alive by shared ownership.
            auto corpo = std::make_shared<std::string>(resposta.corpo);
            res.set_chunked_content_provider(
                resposta.tipo, [corpo](size_t offset, httplib::DataSink& sink) {
                    if (offset >= corpo->size()) {
                        sink.done();
                        return true;
                    }
                    // Pieces of at most 64 KiB: a body of 100000 bytes goes out as 65536 and then
                    // 34464, and the next call finds the offset at the end and finishes.
                    const size_t n = std::min<size_t>(64 * 1024, corpo->size() - offset);
                    return sink.write(corpo->data() + offset, n);
                });
        } else if (!resposta.corpo.empty() || !resposta.tipo.empty()) {
            // A type with an empty body still passes here, so its Content-Type is sent; with both
            // empty, just the status and headers go out.
            res.set_content(resposta.corpo, resposta.tipo.c_str());
        }
    };
    auto& s = *servidor;
    // The routes are registered before the server is handed to local_ and starts listening. The
    // library also sends HEAD requests to the GET handler.
    s.Get(".*", atendimento);
    s.Post(".*", atendimento);
    s.Put(".*", atendimento);
    s.Patch(".*", atendimento);
    s.Delete(".*", atendimento);
    s.Options(".*", atendimento);
    porta_ = local_.inicia(std::move(servidor), porta, "servidor fake");
    return porta_;
}

void ServidorGravador::para() { local_.para(); }

// The caller must hold mutex_ and use the reference before releasing it. Method and path are
// compared as plain text, so "*" and "GET" are separate scripts even though both can match one
// request. New scripts go to the end, which matters because atende prefers earlier ones within a
// pass.
ServidorGravador::Roteiro& ServidorGravador::roteiro(const std::string& metodo, const std::string& caminho) {
    for (auto& r : roteiros_)
        if (r.metodo == metodo && r.caminho == caminho) return r;
    roteiros_.push_back(Roteiro{metodo, caminho, {}, {}, {}});
    return roteiros_.back();
}

// Replaces the earlier fixed answer for this pair and leaves its queue and its handler alone.
void ServidorGravador::responde(const std::string& metodo, const std::string& caminho, RespostaFake resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    roteiro(metodo, caminho).sempre = std::move(resposta);
}

void ServidorGravador::enfileira(const std::string& metodo, const std::string& caminho, RespostaFake resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    roteiro(metodo, caminho).umaVez.push_back(std::move(resposta));
}

void ServidorGravador::manipula(const std::string& metodo, const std::string& caminho, Manipulador m) {
    std::lock_guard<std::mutex> lock(mutex_);
    roteiro(metodo, caminho).manipulador = std::move(m);
}

// Delays and dropped connections stay in force; limpaPerturbacoes clears those.
void ServidorGravador::limpaRespostas() {
    std::lock_guard<std::mutex> lock(mutex_);
    roteiros_.clear();
}

// An empty filter delays every request. The time is added to the answer's own: 200 here and an
// atrasoMs of 300 make 500.
void ServidorGravador::defineAtraso(int ms, FiltroRequisicao quais) {
    std::lock_guard<std::mutex> lock(mutex_);
    atrasoMs_ = ms;
    atrasados_ = std::move(quais);
}

// Only requests the filter accepts use up the count, and an empty filter accepts them all. A new
// call replaces whatever was left of the previous count.
void ServidorGravador::derruba(FiltroRequisicao quais, int vezes) {
    std::lock_guard<std::mutex> lock(mutex_);
    derrubadas_ = vezes;
    derrubados_ = std::move(quais);
}

void ServidorGravador::limpaPerturbacoes() {
    std::lock_guard<std::mutex> lock(mutex_);
    atrasoMs_ = 0;
    atrasados_ = {};
    derrubadas_ = 0;
    derrubados_ = {};
}

RespostaFake ServidorGravador::atende(RequisicaoGravada& r) {
    std::unique_lock<std::mutex> lock(mutex_);
    RespostaFake resposta;
    resposta.status = 404;
    resposta.corpo = "sem resposta programada para " + r.metodo + " " + r.caminho;
    resposta.tipo = "text/plain";
    Manipulador manipulador;
    bool achou = false;
    for (int passo = 0; passo < 3 && !achou; ++passo) {
        for (auto& rot : roteiros_) {
            if (!metodoCombina(rot.metodo, r.metodo) || !CaminhoCombina(rot.caminho, r.caminho)) continue;
            if (passo == 0 && !rot.umaVez.empty()) {
                resposta = std::move(rot.umaVez.front());
                rot.umaVez.pop_front();
            } else if (passo == 1 && rot.manipulador) {
                // Copied, because the script may be cleared or replaced while the handler runs
                // without the lock.
                manipulador = rot.manipulador;
            } else if (passo == 2 && rot.sempre) {
                resposta = *rot.sempre;
            } else {
                continue;
            }
            achou = true;
            break;
        }
    }
    // the journal has the request before its answer: a client that gave up is still seen
    const size_t indice = diario_.size();
    // While the lock is released, zera may empty the journal and new requests may take the same
    // index. The generation tells the two cases apart, so this status cannot land on another
    // request's entry.
    const unsigned long geracao = geracao_;
    diario_.push_back(r);
    // The handler runs unlocked so that it can call this server's own methods, such as requisicoes
    // or responde, without deadlock, and so that a slow one does not block other requests.
    lock.unlock();
    if (manipulador) resposta = manipulador(r);
    lock.lock();
    // The filters run with the mutex held, so they must not call methods of this server that lock
    // it.
    if (atrasoMs_ > 0 && (!atrasados_ || atrasados_(r))) resposta.atrasoMs += atrasoMs_;
    if (derrubadas_ > 0 && (!derrubados_ || derrubados_(r))) {
        --derrubadas_;
        resposta.derrubaConexao = true;
    }
    if (geracao == geracao_ && indice < diario_.size()) diario_[indice].status = resposta.status;
    r.status = resposta.status;
    return resposta;
}

std::vector<RequisicaoGravada> ServidorGravador::requisicoes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return diario_;
}

// Follows the same wildcard rules as the scripts: "*" for any method, a final asterisk for a path
// prefix.
std::vector<RequisicaoGravada> ServidorGravador::requisicoes(const std::string& metodo,
                                                              const std::string& caminho) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<RequisicaoGravada> v;
    for (const auto& r : diario_)
        if (metodoCombina(metodo, r.metodo) && CaminhoCombina(caminho, r.caminho)) v.push_back(r);
    return v;
}

// Last by order of recording; its answer may still be pending, in which case status is not filled
// in yet.
RequisicaoGravada ServidorGravador::ultima() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (diario_.empty()) throw std::logic_error("servidor fake: nenhuma requisição recebida");
    return diario_.back();
}

long ServidorGravador::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<long>(diario_.size());
}

void ServidorGravador::zera() {
    std::lock_guard<std::mutex> lock(mutex_);
    diario_.clear();
    // Marks the indexes held by requests still being answered as stale, so atende skips their
    // status update.
    ++geracao_;
}

RespostaFake RespostaJson(int status, std::string corpo, int atrasoMs) {
    RespostaFake r;
    r.status = status;
    r.corpo = std::move(corpo);
    r.tipo = "application/json; charset=utf-8";
    r.atrasoMs = atrasoMs;
    return r;
}

void FilasPorRecurso::enfileira(const std::string& recurso, RespostaFake resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    filas_[recurso].push_back(std::move(resposta));
}

// An unknown resource and a drained queue both give nullopt, leaving the fallback to the caller.
// The check and the removal share one lock, so two threads cannot take the same answer.
std::optional<RespostaFake> FilasPorRecurso::proxima(const std::string& recurso) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = filas_.find(recurso);
    if (it == filas_.end() || it->second.empty()) return std::nullopt;
    RespostaFake r = std::move(it->second.front());
    it->second.pop_front();
    return r;
}

void FilasPorRecurso::limpa() {
    std::lock_guard<std::mutex> lock(mutex_);
    filas_.clear();
}

} // namespace zepra::fakes
