#pragma once
// Stand-in for a company's NF-e manager service ("eDoc" manager) on 127.0.0.1: the taxpayer
// registry query GET /ManagerAPIWeb/nfe/conscad with the headers encode, cnpj and grupo and
// basic credentials. It answers the registry XML of the demo clients (db/demo/README.md) and
// whatever a test sets, and counts every request it receives.
#include "respostas_cadastro.h"
#include "servidor_gravador.h"
#include "servidor_local.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace zepra::fakes {

/// What the service saw of one request.
struct RequisicaoRecebida {
    std::string metodo;
    std::string caminho;
    std::string alvo;  ///< path and query string as sent (still percent-encoded)
    std::map<std::string, std::string> parametros;  ///< query string, decoded
    std::map<std::string, std::string> cabecalhos;  ///< encode, cnpj, grupo as sent (absent: missing)
    std::string usuario;    ///< user of the basic credentials, empty without them
    bool autenticado = false;
    int status = 0;         ///< status answered
};

class FakeNfeManager {
public:
    struct Configuracao {
        std::string usuario = "demo";
        std::string senha = "demo";
        std::string grupo = "DEMO";  ///< empty: any group
        int atrasoLentoMs = 13000;   ///< the slow answer: just over the client's 12 s
    };

    // Queried CNPJs (as typed in the client's CGC) with a fixed answer.
    static constexpr const char* CnpjHabilitado = "40.110.133/0001-35";      ///< 1001: 111, cSit 1
    static constexpr const char* CnpjNaoHabilitado = "40.210.233/0001-33";   ///< 1002: 111, cSit 0
    static constexpr const char* CnpjVariasHabilitada = "40.710.733/0001-34";  ///< 1007: 112 -> 0
    static constexpr const char* CnpjVariasBloqueada = "41.011.033/0001-14";   ///< 1010: 112 -> 1
    static constexpr const char* CnpjExcecao = "41.111.133/0001-12";         ///< 1011: exception text
    static constexpr const char* CnpjLento = "99.100.100/0001-57";           ///< 111 after the slow delay
    static constexpr const char* CnpjGrande = "99.200.200/0001-55";          ///< 112 over 4000 characters
    static constexpr const char* Caminho = "/ManagerAPIWeb/nfe/conscad";

    FakeNfeManager();
    explicit FakeNfeManager(Configuracao configuracao);
    ~FakeNfeManager();
    FakeNfeManager(const FakeNfeManager&) = delete;
    FakeNfeManager& operator=(const FakeNfeManager&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port) and answers in a thread of its own.
    /// Returns the port; throws std::runtime_error when the port cannot be taken.
    int inicia(int porta = 0);
    /// Stops listening; waiting answers end at once.
    void para();
    int porta() const noexcept { return porta_; }

    /// The answer for a queried CNPJ (as it arrives in CNPJConsCad), replacing the built-in.
    void defineResposta(const std::string& cnpjConsultado, RespostaFake resposta);
    /// Forgets the answers set by defineResposta.
    void restauraRespostas();

    /// Requests received (all, refused ones included) since the start or the last zeraContagem.
    long total() const;
    /// Requests that asked for this CNPJ.
    long requisicoesPara(const std::string& cnpjConsultado) const;
    std::vector<RequisicaoRecebida> requisicoes() const;
    /// The last request; throws std::logic_error when none arrived.
    RequisicaoRecebida ultima() const;
    void zeraContagem();

    /// The built-in answer for a CNPJ and state (the demo's table).
    RespostaFake respostaPadrao(const std::string& cnpjConsultado, const std::string& uf) const;

private:
    Configuracao config_;
    int porta_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, RespostaFake> respostas_;
    std::vector<RequisicaoRecebida> recebidas_;
    ServidorLocal local_;  ///< last: stops answering before the rest goes

    void configuraRotas(httplib::Server& s);
    void registra(const RequisicaoRecebida& r);
};

} // namespace zepra::fakes
