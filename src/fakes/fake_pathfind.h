#pragma once
// Stand-in for the Pathfind trip-monitoring API on 127.0.0.1: the JSON login that answers a
// token, the loading confirmation of a route, the trip release (accepted with 202), its status
// and its reversal. Each route walks loaded -> release requested -> released; the status check
// answers "DONE" once the release was requested (after a number of "PENDING" answers that a
// test may set), and the reversal answers "REVERTED" for a requested or released trip. Every
// request but the login needs a token it issued, JSON bodies are checked member by member,
// answers can be scripted per resource, and every request is kept for the tests.
//
// Paths (the demo's INTEGRACAO_RECURSO rows, db/demo/07_integracao.sql):
//   POST /api/v1/auth/login                    Authenticate
//   POST /api/v1/routes/loading                confirmarCarregamento
//   POST /api/v1/routes/{idRoute}/release      consultarliberacaoViagem, liberarViagem
//   GET  /api/v1/routes/{idRoute}/release/status   consultaliberacaoViagem
//   POST /api/v1/routes/{idRoute}/release/revert   reverterliberacaoViagem
#include "servidor_gravador.h"

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zepra::fakes {

class FakePathfind {
public:
    struct Configuracao {
        std::string operador = "DEMO";
        std::string usuario = "demo";
        std::string senha = "demo";
    };

    /// A scripted answer, used instead of the normal one by the next request of its resource.
    struct Resposta {
        int status = 200;
        std::string corpo;
        int atrasoMs = 0;
    };

    /// Where a route stands.
    enum class Estado { Desconhecida, Carregada, LiberacaoPedida, Liberada };

    FakePathfind();
    explicit FakePathfind(Configuracao configuracao);
    ~FakePathfind();
    FakePathfind(const FakePathfind&) = delete;
    FakePathfind& operator=(const FakePathfind&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port). Returns the port.
    int inicia(int porta = 0);
    void para();
    int porta() const noexcept { return servidor_.porta(); }

    /// Queues an answer for a resource ("Authenticate", "confirmarCarregamento",
    /// "liberarViagem" (both release names), "consultaliberacaoViagem", "reverterliberacaoViagem").
    void script(const std::string& recurso, Resposta resposta);
    /// Forgets scripts, routes, tokens, the journal and the disturbances.
    void reinicia();
    /// Every answer of the resource (every resource when empty) waits `ms` more, after the
    /// request was handled (0: at once again).
    void defineLatencia(int ms, const std::string& recurso = {});
    /// The next `vezes` requests of the resource are handled (the route's state moves) but
    /// their answer is lost: the connection drops.
    void derrubaResposta(const std::string& recurso, int vezes = 1);
    /// How many status checks answer "PENDING" before "DONE".
    void defineConsultasPendentes(int n);
    Estado estado(const std::string& idRota) const;

    std::vector<RequisicaoGravada> requisicoes() const { return servidor_.requisicoes(); }
    /// The resources of the requests, in order ("" for an unknown path).
    std::vector<std::string> recursos() const;
    long logins() const;

    static std::string Recurso(const std::string& metodo, const std::string& caminho);

private:
    Configuracao config_;
    ServidorGravador servidor_;
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    long logins_ = 0;
    int consultasPendentes_ = 0;
    std::map<std::string, int> consultas_;
    std::map<std::string, Estado> rotas_;
    FilasPorRecurso scripts_;

    void configura();
};

} // namespace zepra::fakes
