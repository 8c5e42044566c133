#pragma once
// Stand-in for the Trafegus trip-monitoring API on 127.0.0.1. Every request must carry the
// basic credentials and the installation's X-App-Trafegus header (401 / 403 otherwise).
// Vehicles, drivers, delivery assistants and carriers are looked up by key (a JSON answer
// with "codigo", or 404 with an "error" array) and inserted ({"veiculo":[{...}]} and the
// like, answering the new code); a trip is inserted with its body checked member by member
// (its vehicles, drivers and carrier must be known) and answers "cod_viagem"; its status is
// changed by PUT (1 effective, 2 cancelled) answering 201. Refusals answer an "error" array.
// Answers can be scripted per resource, and every request is kept for the tests.
//
// Paths (the demo's INTEGRACAO_RECURSO rows of API 2, db/demo/07_integracao.sql):
//   GET  /ws_rest/public/api/{veiculo,motorista,ajudante,transportador}/{key}   Buscar...
//   POST /ws_rest/public/api/{veiculo,motorista,ajudante,transportador}         Enviar...
//   POST /ws_rest/public/api/viagem                                            InserirViagem
//   PUT  /ws_rest/public/api/viagem/{id}/status   id_novo_status 1: AtualizarViagem, 2: cancelarViagem
#include "servidor_gravador.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zepra::fakes {

class FakeTrafegus {
public:
    struct Configuracao {
        std::string usuario = "demo";
        std::string senha = "demo";
        std::string aplicacao = "001";  ///< the X-App-Trafegus code expected
    };

    /// A scripted answer, used instead of the normal one by the next request of its resource
    /// (after the credentials and the header were checked).
    struct Resposta {
        int status = 200;
        std::string corpo;
        int atrasoMs = 0;
    };

    enum class EstadoViagem { Agendada, Efetivada, Cancelada };
    struct Viagem {
        std::string codigoExterno;
        EstadoViagem estado = EstadoViagem::Agendada;
        std::string corpo;  ///< the object of the trip as received
    };

    FakeTrafegus();
    explicit FakeTrafegus(Configuracao configuracao);
    ~FakeTrafegus();
    FakeTrafegus(const FakeTrafegus&) = delete;
    FakeTrafegus& operator=(const FakeTrafegus&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port). Returns the port.
    int inicia(int porta = 0);
    void para();
    int porta() const noexcept { return servidor_.porta(); }

    /// Queues an answer for a resource ("BuscarVeiculo", "EnviarVeiculo", ..., "InserirViagem",
    /// "AtualizarViagem", "cancelarViagem").
    void script(const std::string& recurso, Resposta resposta);
    /// Forgets scripts, records, trips, the journal and the disturbances; the demo's known
    /// driver stays.
    void reinicia();
    /// Every answer of the resource (every resource when empty) waits `ms` more, after the
    /// request was handled (0: at once again).
    void defineLatencia(int ms, const std::string& recurso = {});
    /// The next `vezes` requests of the resource are handled (a trip is inserted) but their
    /// answer is lost: the connection drops.
    void derrubaResposta(const std::string& recurso, int vezes = 1);
    /// A record Trafegus already knows ("veiculo", "motorista", "ajudante", "transportador").
    void cadastra(const std::string& tipo, const std::string& chave, long long codigo);
    /// The code of a known record, 0 when unknown.
    long long codigo(const std::string& tipo, const std::string& chave) const;
    std::map<long long, Viagem> viagens() const;

    std::vector<RequisicaoGravada> requisicoes() const { return servidor_.requisicoes(); }
    /// The resources of the requests, in order ("" for an unknown path).
    std::vector<std::string> recursos() const;

    static std::string Recurso(const RequisicaoGravada& req);

private:
    Configuracao config_;
    ServidorGravador servidor_;
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, long long>> cadastros_;
    std::map<long long, Viagem> viagens_;
    long long proximo_ = 7001;
    FilasPorRecurso scripts_;

    void configura();
    void carregaConhecidos();
    RespostaFake trata(const RequisicaoGravada& req);
    RespostaFake insereViagem(const RequisicaoGravada& req);
};

} // namespace zepra::fakes
