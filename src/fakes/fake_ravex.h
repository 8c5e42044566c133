#pragma once
// Stand-in for the Ravex routing and monitoring API on 127.0.0.1: the OAuth2 token endpoint
// (form login) and the resources the routing operations call, each answering
// {"success":…,"data":…} with numeric ids. Every resource checks its bearer token, its
// method, its content type and the members of its body (names and JSON types, numbers sent
// as text written with "." and no grouping, dates in ISO 8601). Answers can be scripted per
// resource (refusals, HTTP errors, text that is not JSON, slow answers), and every request is
// kept (method, path, headers, body) for the tests to assert what was sent.
//
// Paths (the demo's INTEGRACAO_RECURSO rows, db/demo/07_integracao.sql):
//   POST /token                                        Authenticate
//   POST /api/v1/grupos-referencia                     enviarGrupoReferencia
//   POST /api/v1/pontos-referencia                     enviarPontoReferencia
//   POST /api/v1/produtos                              enviarProdutos
//   POST /api/v1/pedidos                               enviarPedido
//   POST /api/v1/pedidos/{id}/itens                    enviarItensPedido
//   POST /api/v1/tipos-veiculo                         enviarTipoVeiculo
//   GET  /api/v1/transportadoras/documento/{documento} localizarTransportadora
//   POST /api/v1/veiculos                              enviarVeiculo
//   GET  /api/v1/rotas?pDataInicial=…&pDataFinal=…     obterRotas
//   GET  /api/v1/rotas/{id}/itens                      obterItensRota
//   PUT  /api/v1/roteiros/{id}/cancelar                cancelarRota
//   PUT  /api/v1/roteiros/{id}/pedidos/cancelar        cancelarPedido
//   GET  /api/v1/viagens-faturadas/identificador/{n}   localizarViagemFaturadaIdentificador
//   POST /api/v1/viagens-faturadas                     enviarViagemFaturada
//   PUT  /api/v1/viagens-faturadas/{v}/cancelar        cancelarViagemFaturada
//   GET  /api/v1/viagens-faturadas/{v}/entregas/{p}    localizarEntrega (p: reference point)
//   POST /api/v1/viagens-faturadas/{v}/entregas        enviarEntregas
//   POST …/{v}/entregas/{e}/notas-fiscais              enviarNotasFiscais (numeroPedido must be e)
//   POST …/{v}/entregas/{e}/notas-fiscais/{n}/itens    enviarItensNotasFiscais
// A trip, delivery or invoice is accepted only under the trip, delivery and invoice it belongs
// to; a second active trip of the same manifest is refused (409).
#include "servidor_gravador.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zepra::fakes {

class FakeRavex {
public:
    struct Configuracao {
        std::string usuario = "demo";
        std::string senha = "demo";
        /// Answers over https with this certificate (none: http).
        std::optional<CertificadoTeste> tls;
    };

    /// One request as it arrived, with the resource it reached.
    struct Requisicao {
        std::string metodo;
        std::string caminho;   ///< decoded path
        std::string alvo;      ///< path and query as sent (still percent-encoded)
        std::map<std::string, std::string> parametros;  ///< query string, decoded
        std::map<std::string, std::string> cabecalhos;  ///< names in lower case
        std::string corpo;
        std::string recurso;   ///< the resource name it reached ("" for an unknown path)
        int status = 0;        ///< status answered
    };

    /// A scripted answer for a resource, used instead of the normal one.
    struct Resposta {
        int status = 200;
        std::string corpo;
        std::string tipo = "application/json; charset=utf-8";
        int atrasoMs = 0;      ///< wait before answering (cut short when the fake stops)
        int vezes = 1;         ///< how many requests in a row it answers
        /// The invoiced-trip resources only: how many requests get the normal answer first
        /// (a failure half-way through the invoices).
        int depoisDe = 0;
        CamposFake cabecalhos{};  ///< extra headers (a Content-Encoding nobody asked for…)
    };

    struct ItemRota {
        long long numero = 0;                        ///< the ERP order number
        std::optional<long long> ordemCarregamento;  ///< null when absent
    };
    struct Rota {
        long long id = 0;
        std::string placa;
        double distanciaMetros = 0;
        std::string data;  ///< planning date "yyyy-mm-ddThh:mm:ss" (local); the period filter reads it
        std::vector<ItemRota> itens;
    };

    FakeRavex();
    explicit FakeRavex(Configuracao configuracao);
    ~FakeRavex();
    FakeRavex(const FakeRavex&) = delete;
    FakeRavex& operator=(const FakeRavex&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port). Returns the port.
    int inicia(int porta = 0);
    void para();
    int porta() const noexcept { return servidor_.porta(); }

    // ---- scripting ----
    /// Queues a scripted answer for a resource (its name as in the Console de Integração,
    /// "Authenticate" included); scripted answers are used in order, before the normal one.
    void script(const std::string& recurso, Resposta resposta);
    /// Forgets every scripted answer.
    void limpaScripts();
    /// Every token issued so far stops being accepted (as if they expired).
    void expiraTokens();
    /// Every normal answer waits this long first (0: at once).
    void defineLatencia(int ms);
    /// The answers of one resource wait `ms` more, after the request was handled (the record
    /// exists already). limpaScripts() forgets it.
    void defineLatencia(int ms, const std::string& recurso);
    /// The next `vezes` requests of the resource are handled (the record is created) but their
    /// answer is lost: the connection drops. limpaScripts() forgets it.
    void derrubaResposta(const std::string& recurso, int vezes = 1);
    /// The planned routes the routes resource serves.
    void defineRotas(std::vector<Rota> rotas);
    /// A carrier the platform knows by its document (compared by digits).
    void defineTransportadora(const std::string& documento, long long id);
    /// The demo's routes of company 4 (dated yesterday at noon) and known carriers
    /// (db/demo/README.md).
    void carregaDemo();

    // ---- what it saw ----
    std::vector<Requisicao> requisicoes() const;
    /// Requests that reached a resource.
    std::vector<Requisicao> requisicoes(const std::string& recurso) const;
    long total() const;
    /// The id given to the last record created (an answer lost on the way still took one).
    long long ultimoId() const;
    /// Logins answered with a token.
    long logins() const;
    void zeraRegistro();

    /// The resource a method and path reach ("" for none).
    static std::string Recurso(const std::string& metodo, const std::string& caminho);

    /// What the platform holds of the invoiced trips.
    struct ResumoViagens {
        long ativas = 0, canceladas = 0;
        std::vector<std::string> identificadores;  ///< of the active trips
        long entregas = 0, notas = 0, itens = 0;   ///< created, of every trip
    };
    ResumoViagens viagens() const;

private:
    Configuracao config_;
    ServidorGravador servidor_;

    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    long logins_ = 0;
    long long proximoId_ = 1000;
    int latenciaMs_ = 0;
    std::set<long long> pedidos_;  ///< orders created (their items may be sent)
    std::map<std::string, long long> transportadoras_;
    std::vector<Rota> rotas_;
    std::set<long long> roteirosCancelados_;  ///< routes whose cancellation was asked
    /// Scripts of the resources that share a path prefix with another (the route cancellations).
    std::map<std::string, std::deque<Resposta>> scriptsProprios_;

    struct ViagemFake {
        std::string identificador;
        bool cancelada = false;
    };
    struct EntregaFake {
        long long viagem = 0;
        std::string pontoReferenciaId;
    };
    struct NotaFake {
        long long entrega = 0;
        std::string numero;
    };
    std::map<long long, ViagemFake> viagens_;
    std::map<long long, EntregaFake> entregas_;
    std::map<long long, NotaFake> notas_;
    long itensNota_ = 0;

    void configuraRotas();
    template <class Protegido, class LeJson>
    void configuraViagens(Protegido protegido, LeJson json);
    /// The next scripted answer of a resource the fake scripts itself.
    std::optional<RespostaFake> scriptDe(const std::string& recurso);
    long long novoId();
};

} // namespace zepra::fakes
