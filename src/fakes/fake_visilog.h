#pragma once
// Stand-in for the Visilog routes web service on 127.0.0.1: the ASP.NET service
// /Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx speaking SOAP 1.1 document/literal in
// the namespace http://tempuri.org/. It serves its WSDL (GET ...asmx?wsdl) and getRotasPer,
// checks the SOAPAction, the envelope and the authentication text exactly; the recording server
// keeps the journal of every request (method, target, headers, body) for the tests.
//
// getRotasPer answers, unless a test sets another answer: the demo route list when the period
// dateI..dateF holds today's date, otherwise "[]".
#include "servidor_gravador.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zepra::fakes {

/// One answer of getRotasPer.
struct RespostaVisilog {
    enum class Tipo {
        Resultado,  ///< 200, getRotasPerResult = texto
        FalhaSoap,  ///< 500, soap:Fault with faultstring = texto
        Http500,    ///< 500, an HTML error page, no envelope
    };
    Tipo tipo = Tipo::Resultado;
    std::string texto;
    int atrasoMs = 0;  ///< wait before answering (cut short when the service stops)
};

/// What the service saw of one request.
struct RequisicaoVisilog {
    std::string metodo;
    std::string alvo;  ///< path and query string as sent
    std::string caminho;
    std::multimap<std::string, std::string> cabecalhos;  ///< every header as sent
    std::string corpo;
    // read from a well-formed getRotasPer envelope (empty otherwise)
    std::string operacao;
    std::map<std::string, std::string> parametros;  ///< SeacAut, Lote, status, codRota, dateI, dateF
    int status = 0;  ///< status answered

    /// The first header of that name (case-insensitive); empty when absent.
    std::string cabecalho(const std::string& nome) const;
};

class FakeVisilog {
public:
    struct Configuracao {
        long long conta = 4321;    ///< AUT_CONTA expected
        std::string local = "001";  ///< AUT_LOCAL expected
        std::string usuario = "demo";
        std::string senha = "demo";
        int atrasoLentoMs = 5000;  ///< the slow answer's default wait
    };

    static constexpr const char* Caminho = "/Visilog_Rotas_PR_G/Service/VisiLog_Rotas_PRO_WS.asmx";
    static constexpr const char* Namespace = "http://tempuri.org/";
    /// The demo's route list (db/demo/retornos/visilog_rotas_empresa2.json).
    static const char* const RotasDemo;

    FakeVisilog();
    explicit FakeVisilog(Configuracao configuracao);
    ~FakeVisilog();
    FakeVisilog(const FakeVisilog&) = delete;
    FakeVisilog& operator=(const FakeVisilog&) = delete;

    /// Listens on 127.0.0.1 (port 0: any free port). Returns the port; throws
    /// std::runtime_error when the port cannot be taken.
    int inicia(int porta = 0);
    /// Stops listening; waiting answers end at once.
    void para();
    int porta() const noexcept { return porta_; }

    /// The answer of every following getRotasPer (until restauraRespostas).
    void defineResposta(RespostaVisilog resposta);
    /// The answer of the next getRotasPer only (queued before the fixed one).
    void enfileiraResposta(RespostaVisilog resposta);
    /// Back to the built-in answers.
    void restauraRespostas();
    /// A slow answer: the demo route list after the configured delay.
    RespostaVisilog respostaLenta() const;

    std::vector<RequisicaoVisilog> requisicoes() const;
    /// The last request; throws std::logic_error when none arrived.
    RequisicaoVisilog ultima() const;
    long total() const;
    void zeraContagem();

    /// The service description, with the address of this instance.
    std::string Wsdl() const;

private:
    Configuracao config_;
    ServidorGravador servidor_;
    int porta_ = 0;

    mutable std::mutex mutex_;
    std::deque<RespostaVisilog> fila_;
    std::unique_ptr<RespostaVisilog> fixa_;

    RespostaFake atendeGet(const RequisicaoGravada& req) const;
    RespostaFake atendePost(const RequisicaoGravada& req);
    RespostaVisilog proximaResposta(const std::string& dateI, const std::string& dateF);
    std::string confereAutenticacao(const std::string& seacAut) const;
};

} // namespace zepra::fakes
