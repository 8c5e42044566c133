/*
 * Answers a small route and trip API from memory. One handler serves GET and POST alike: it names
 * the resource from method and path, gives a queued scripted answer if there is one, and otherwise
 * runs the real rules. The login checks the credentials and issues a token; the other resources
 * ask for such a token before they check the body and move the route's state. A loading must be
 * confirmed before a release, and status checks turn a requested release into a finished one.
 * Tokens, route states and counters share mutex_, since requests and test calls can run in
 * different threads.
 */
#include "fake_pathfind.h"

#include <nlohmann/json.hpp>

#include <random>
#include <regex>

namespace zepra::fakes {
namespace {

using Json = nlohmann::ordered_json;

RespostaFake JsonResposta(int status, const Json& corpo) { return RespostaJson(status, corpo.dump()); }

// Refusals carry one member, "message", unlike the reversal's 409, which answers the route and a
// status.
RespostaFake Erro(int status, const std::string& mensagem) {
    Json j = Json::object();
    j["message"] = mensagem;
    return JsonResposta(status, j);
}

bool EhJson(const RequisicaoGravada& req) {
    // Tests only the start of the header, so "application/json; charset=utf-8" passes as well; a
    // missing header counts as empty and fails.
    return req.cabecalho("Content-Type").value_or("").rfind("application/json", 0) == 0;
}

// Group 1 is the route id and group 2 the optional ending; a plain release leaves group 2
// unmatched, which reads as an empty text.
const std::regex kRota(R"(/api/v1/routes/([^/]+)/release(/status|/revert)?)");

} // namespace

FakePathfind::FakePathfind() : FakePathfind(Configuracao{}) {}
// The handlers are registered once here, after config_ is filled, and stay for the life of the
// object.
FakePathfind::FakePathfind(Configuracao configuracao) : config_(std::move(configuracao)) { configura(); }
// The server stops first because its handler captures this and uses the maps, which are destroyed
// before servidor_.
FakePathfind::~FakePathfind() { para(); }

int FakePathfind::inicia(int porta) { return servidor_.inicia(porta); }
void FakePathfind::para() { servidor_.para(); }

// The single place that maps a request to its resource name. The handler, the delay and drop
// filters and recursos() all rely on it, so a new path must be added here; an empty text means no
// resource.
std::string FakePathfind::Recurso(const std::string& metodo, const std::string& caminho) {
    if (metodo == "POST" && caminho == "/api/v1/auth/login") return "Authenticate";
    if (metodo == "POST" && caminho == "/api/v1/routes/loading") return "confirmarCarregamento";
    std::smatch m;
    if (!std::regex_match(caminho, m, kRota)) return {};
    const std::string fim = m[2].str();
    if (metodo == "POST" && fim.empty()) return "liberarViagem";
    if (metodo == "GET" && fim == "/status") return "consultaliberacaoViagem";
    if (metodo == "POST" && fim == "/revert") return "reverterliberacaoViagem";
    return {};
}

void FakePathfind::configura() {
    auto trata = [this](const RequisicaoGravada& req) -> RespostaFake {
        const std::string recurso = Recurso(req.metodo, req.caminho);
        RespostaFake r;
        if (recurso.empty()) return Erro(404, "recurso inexistente");
        // A scripted answer wins over the token and body checks and leaves the route's state as it
        // was.
        if (auto s = scripts_.proxima(recurso)) return std::move(*s);

        if (recurso == "Authenticate") {
            if (!EhJson(req)) return Erro(415, "Content-Type deve ser application/json");
            // Parsing without exceptions turns malformed text into a discarded value, which is not
            // an object and so ends in the 400 below.
            const Json j = Json::parse(req.corpo, nullptr, false);
            // The contains() tests must come before the indexing: reading an absent member of a
            // const object is undefined in this library.
            if (!j.is_object() || j.size() != 3 || !j.contains("operationCode") || !j.contains("userCode") ||
                !j.contains("uuid") || !j["operationCode"].is_string() || !j["userCode"].is_string() ||
                !j["uuid"].is_string())
                return Erro(400, "esperado {\"operationCode\",\"userCode\",\"uuid\"} (textos)");
            if (j["operationCode"] != config_.operador || j["userCode"] != config_.usuario || j["uuid"] != config_.senha)
                return Erro(401, "credenciais inválidas");
            // One generator per thread, so drawing the 32 hexadecimal digits needs no lock.
            static thread_local std::mt19937_64 gerador{std::random_device{}()};
            std::string token(32, '0');
            for (char& ch : token) ch = "0123456789abcdef"[gerador() % 16];
            {
                std::lock_guard<std::mutex> lock(mutex_);
                tokens_.insert(token);
                ++logins_;
            }
            Json t = Json::object();
            t["token"] = token;
            t["expiresIn"] = 7200;
            return JsonResposta(200, t);
        }

        {
            // The lock ends with this block because the branches below take the same mutex again,
            // and std::mutex is not recursive.
            std::lock_guard<std::mutex> lock(mutex_);
            const auto token = req.tokenPortador();
            if (!token || !tokens_.count(*token)) return Erro(401, "token ausente ou inválido");
        }

        if (recurso == "confirmarCarregamento") {
            if (!EhJson(req)) return Erro(415, "Content-Type deve ser application/json");
            const Json j = Json::parse(req.corpo, nullptr, false);
            if (!j.is_array() || j.size() != 1 || !j[0].is_object() || j[0].size() != 2)
                return Erro(400, "esperado [{\"idRoute\",\"pois\"}]");
            const Json& rota = j[0];
            if (!rota.contains("idRoute") || !rota["idRoute"].is_string() || rota["idRoute"].get<std::string>().empty())
                return Erro(400, "idRoute deve ser um texto não vazio");
            if (!rota.contains("pois") || !rota["pois"].is_array() || rota["pois"].empty())
                return Erro(400, "pois deve ser uma lista não vazia");
            for (const Json& p : rota["pois"])
                if (!p.is_string() || p.get<std::string>().empty()) return Erro(400, "cada poi deve ser um texto");
            const std::string id = rota["idRoute"].get<std::string>();
            std::lock_guard<std::mutex> lock(mutex_);
            // Confirming puts the route in Carregada from whatever state it was in, so a released
            // route can go through the release again.
            rotas_[id] = Estado::Carregada;
            Json a = Json::object();
            a["idRoute"] = id;
            a["status"] = "LOADED";
            return JsonResposta(200, a);
        }

        std::smatch m;
        std::regex_match(req.caminho, m, kRota);
        const std::string id = m[1].str();
        std::lock_guard<std::mutex> lock(mutex_);
        // count() comes first because rotas_[id] would add an entry for a route that was only
        // asked about.
        const Estado estado = rotas_.count(id) ? rotas_[id] : Estado::Desconhecida;
        Json a = Json::object();
        a["idRoute"] = id;
        if (recurso == "liberarViagem") {
            if (!EhJson(req)) return Erro(415, "Content-Type deve ser application/json");
            const Json j = Json::parse(req.corpo, nullptr, false);
            if (!j.is_object() || !j.empty()) return Erro(400, "esperado {}");
            if (estado == Estado::Desconhecida) return Erro(409, "carregamento da rota não confirmado");
            if (estado == Estado::Liberada) return Erro(409, "viagem já liberada");
            // A request repeated while the release is still pending is accepted too and starts the
            // count of checks again.
            rotas_[id] = Estado::LiberacaoPedida;
            consultas_[id] = 0;
            a["status"] = "REQUESTED";
            return JsonResposta(202, a);
        }
        if (recurso == "consultaliberacaoViagem") {
            if (estado == Estado::Desconhecida) return Erro(404, "rota desconhecida");
            // The count is compared before it grows: with consultasPendentes_ at 2, the checks see
            // 0, 1 and 2, so two answer "PENDING" and the third "DONE". At 0 the first check
            // already answers "DONE".
            if (estado == Estado::LiberacaoPedida && consultas_[id]++ >= consultasPendentes_)
                rotas_[id] = Estado::Liberada;
            // Reads the map again because the line above may have moved the route past the copy in
            // estado.
            a["status"] = rotas_[id] == Estado::Liberada          ? "DONE"
                          : rotas_[id] == Estado::LiberacaoPedida ? "PENDING"
                                                                  : "NOT_REQUESTED";
            return JsonResposta(200, a);
        }
        // reversal
        if (!EhJson(req)) return Erro(415, "Content-Type deve ser application/json");
        if (estado != Estado::LiberacaoPedida && estado != Estado::Liberada) {
            a["status"] = "NOT_RELEASED";
            return JsonResposta(409, a);
        }
        rotas_[id] = Estado::Carregada;
        a["status"] = "REVERTED";
        return JsonResposta(200, a);
    };
    servidor_.manipula("POST", "/api/v1/*", trata);
    servidor_.manipula("GET", "/api/v1/*", trata);
}

void FakePathfind::script(const std::string& recurso, Resposta resposta) {
    // Both release names share one path, for which Recurso gives only "liberarViagem"; a script
    // queued under the other name would never be found.
    scripts_.enfileira(recurso == "consultarliberacaoViagem" ? "liberarViagem" : recurso,
                       RespostaJson(resposta.status, std::move(resposta.corpo), resposta.atrasoMs));
}

void FakePathfind::defineLatencia(int ms, const std::string& recurso) {
    servidor_.defineAtraso(ms, recurso.empty() ? ServidorGravador::FiltroRequisicao()
                                               : [recurso](const RequisicaoGravada& r) {
                                                     // The name is captured by copy, since the filter
                                                     // runs after this call has returned.
                                                     return Recurso(r.metodo, r.caminho) == recurso;
                                                 });
}

void FakePathfind::derrubaResposta(const std::string& recurso, int vezes) {
    servidor_.derruba([recurso](const RequisicaoGravada& r) { return Recurso(r.metodo, r.caminho) == recurso; }, vezes);
}

void FakePathfind::reinicia() {
    servidor_.zera();
    servidor_.limpaPerturbacoes();
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.limpa();
    rotas_.clear();
    consultas_.clear();
    tokens_.clear();
    logins_ = 0;
    consultasPendentes_ = 0;
}

void FakePathfind::defineConsultasPendentes(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    consultasPendentes_ = n;
}

FakePathfind::Estado FakePathfind::estado(const std::string& idRota) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // find() keeps the query from adding a route; one never confirmed reads as Desconhecida.
    auto it = rotas_.find(idRota);
    return it == rotas_.end() ? Estado::Desconhecida : it->second;
}

std::vector<std::string> FakePathfind::recursos() const {
    std::vector<std::string> out;
    for (const auto& r : servidor_.requisicoes()) out.push_back(Recurso(r.metodo, r.caminho));
    return out;
}

long FakePathfind::logins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logins_;
}

} // namespace zepra::fakes
