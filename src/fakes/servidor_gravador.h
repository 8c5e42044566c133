#pragma once
// A fake peer's HTTP side on 127.0.0.1 that keeps a journal of every request (method, path,
// query, headers, body) and answers from a script: one-shot answers consumed in order, a
// computed answer, or a standing answer per method and path. The fakes of the platforms build
// on it; tests assert what was sent and script what comes back.
//
//   ServidorGravador s;
//   s.inicia();                                        // any free port of 127.0.0.1
//   s.responde("POST", "/api/login", {200, R"({"token":"t"})", "application/json"});
//   s.enfileira("GET", "/api/rotas*", {500, "falhou"}); // the next matching call only
//   ... client calls s.endereco() + "/api/login" ...
//   EXPECT_EQ(s.ultima().corpo, "...");
#include "servidor_local.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zepra::fakes {

using CamposFake = std::vector<std::pair<std::string, std::string>>;

/// An answer of a fake.
struct RespostaFake {
    int status = 200;
    std::string corpo;
    std::string tipo = "text/xml; charset=UTF-8";
    int atrasoMs = 0;        ///< wait before answering (cut short when the server stops)
    CamposFake cabecalhos{};  ///< extra headers (Location of a redirect…)
    bool emPartes = false;   ///< chunked transfer, without Content-Length
    /// The request was handled but its answer is lost: the connection closes after the
    /// status line and headers, before the body.
    bool derrubaConexao = false;
};

/// What the server saw of one request.
struct RequisicaoGravada {
    std::string metodo;
    std::string caminho;  ///< decoded path
    std::string alvo;     ///< path and query string as sent (still percent-encoded)
    std::multimap<std::string, std::string> parametros;  ///< query string, decoded
    CamposFake cabecalhos;  ///< as received, in order
    std::string corpo;
    int status = 0;  ///< status answered
    int portaCliente = 0;  ///< the client's port: requests of one kept connection share it

    /// First header of that name (case-insensitive).
    std::optional<std::string> cabecalho(std::string_view nome) const;
    /// First query parameter of that name; empty when absent.
    std::string parametro(const std::string& nome) const;
    /// User and password of a Basic Authorization header.
    std::optional<std::pair<std::string, std::string>> credenciaisBasicas() const;
    /// Token of a Bearer Authorization header.
    std::optional<std::string> tokenPortador() const;
    /// Fields of an application/x-www-form-urlencoded body, decoded, in order.
    CamposFake camposFormulario() const;
};

/// A self-signed certificate and its key (PEM) for an https fake; made at run time.
struct CertificadoTeste {
    std::string certificadoPem;
    std::string chavePem;
};
/// A new self-signed certificate for `nome` (a DNS name or an IPv4 address).
CertificadoTeste GeraCertificadoTeste(const std::string& nome);

class ServidorGravador {
public:
    using Manipulador = std::function<RespostaFake(const RequisicaoGravada&)>;
    /// Which requests a disturbance applies to (every one when empty).
    using FiltroRequisicao = std::function<bool(const RequisicaoGravada&)>;

    ServidorGravador();
    /// An https server with this certificate.
    explicit ServidorGravador(CertificadoTeste tls);
    /// An https server when a certificate is given, else http.
    explicit ServidorGravador(std::optional<CertificadoTeste> tls);
    ~ServidorGravador();
    ServidorGravador(const ServidorGravador&) = delete;
    ServidorGravador& operator=(const ServidorGravador&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port) in a thread of its own; returns the port.
    /// Throws std::runtime_error when the port cannot be taken.
    int inicia(int porta = 0);
    /// Stops listening; waiting answers end at once.
    void para();
    int porta() const noexcept { return porta_; }
    /// "http://127.0.0.1:PORT" (https for a TLS server).
    std::string endereco() const;

    // A path ending in '*' matches every path that starts with what comes before it. For a
    // request, the first one-shot answer queued for it wins, then a computed answer, then a
    // standing one; with none the server answers 404.

    /// Standing answer for every call of the method (any method: "*") and path.
    void responde(const std::string& metodo, const std::string& caminho, RespostaFake resposta);
    /// One-shot answer for the next matching call; several queue in order.
    void enfileira(const std::string& metodo, const std::string& caminho, RespostaFake resposta);
    /// Computed answer for every call of the method and path.
    void manipula(const std::string& metodo, const std::string& caminho, Manipulador m);
    /// Forgets every scripted answer.
    void limpaRespostas();

    // Disturbances, applied after the answer was made (so the fake's state has changed, as a
    // platform that did the work and whose answer is slow or lost).

    /// The answers of the requests `quais` pick wait `ms` more (0: the disturbance ends).
    void defineAtraso(int ms, FiltroRequisicao quais = {});
    /// The next `vezes` requests `quais` pick get no answer: the connection is dropped.
    void derruba(FiltroRequisicao quais, int vezes = 1);
    /// Forgets the delay and the drops.
    void limpaPerturbacoes();

    /// The journal, oldest first.
    std::vector<RequisicaoGravada> requisicoes() const;
    /// Requests of one method and path (same matching rule).
    std::vector<RequisicaoGravada> requisicoes(const std::string& metodo, const std::string& caminho) const;
    /// The last request; throws std::logic_error when none arrived.
    RequisicaoGravada ultima() const;
    long total() const;
    /// Empties the journal.
    void zera();

private:
    struct Roteiro {
        std::string metodo, caminho;
        std::deque<RespostaFake> umaVez;
        Manipulador manipulador;
        std::optional<RespostaFake> sempre;
    };

    std::optional<CertificadoTeste> tls_;
    int porta_ = 0;

    mutable std::mutex mutex_;
    std::vector<Roteiro> roteiros_;
    int atrasoMs_ = 0;
    FiltroRequisicao atrasados_;
    int derrubadas_ = 0;
    FiltroRequisicao derrubados_;
    std::vector<RequisicaoGravada> diario_;
    unsigned long geracao_ = 0;  ///< bumped by zera(), so an answer in flight finds its entry gone
    ServidorLocal local_;        ///< last: stops answering before the rest goes

    Roteiro& roteiro(const std::string& metodo, const std::string& caminho);
    RespostaFake atende(RequisicaoGravada& r);
};

/// An answer of the platforms' JSON APIs.
RespostaFake RespostaJson(int status, std::string corpo, int atrasoMs = 0);

/// One-shot answers queued per resource, for fakes that name their calls by resource rather
/// than by path (several resources share a path, or a path carries keys).
class FilasPorRecurso {
public:
    void enfileira(const std::string& recurso, RespostaFake resposta);
    /// The next queued answer of the resource, taken off its queue.
    std::optional<RespostaFake> proxima(const std::string& recurso);
    void limpa();

private:
    std::mutex mutex_;
    std::map<std::string, std::deque<RespostaFake>> filas_;
};

/// Whether `caminho` matches the pattern (exact, or a prefix when it ends with '*').
bool CaminhoCombina(std::string_view padrao, std::string_view caminho);

} // namespace zepra::fakes
