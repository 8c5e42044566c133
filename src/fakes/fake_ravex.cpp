#include "fake_ravex.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <random>
#include <regex>
#include <stdexcept>

namespace zepra::fakes {
namespace {

using Json = nlohmann::ordered_json;

// What a member of a body must hold.
enum class Tipo {
    Texto,         ///< any JSON string
    TextoCheio,    ///< a string with something besides blanks
    Numero,        ///< a string of digits with an optional sign and "." (or empty)
    NumeroCheio,   ///< the same, never empty
    Data,          ///< yyyy-mm-ddThh:mm:ss.zzzZ (or empty)
    DataCheia,
    Logico,        ///< a JSON boolean
};

struct Membro {
    const char* nome;
    Tipo tipo;
};

struct Esquema {
    const char* recurso;
    std::vector<Membro> membros;
};

const Esquema kGrupo{"enviarGrupoReferencia", {{"nome", Tipo::TextoCheio}}};
const Esquema kPonto{"enviarPontoReferencia",
                     {{"codigo", Tipo::TextoCheio}, {"tipoPessoa", Tipo::TextoCheio}, {"cnPjCpf", Tipo::Texto},
                      {"numeroIdentificacao", Tipo::Texto}, {"nome", Tipo::TextoCheio}, {"telefone", Tipo::Texto},
                      {"email", Tipo::Texto}, {"contato", Tipo::Texto}, {"endereco", Tipo::Texto},
                      {"complemento", Tipo::Texto}, {"bairro", Tipo::Texto}, {"cep", Tipo::Texto},
                      {"latitude", Tipo::NumeroCheio}, {"longitude", Tipo::NumeroCheio},
                      {"grupoReferenciaId", Tipo::Texto}}};
const Esquema kProduto{"enviarProdutos",
                       {{"codigo", Tipo::TextoCheio}, {"descricao", Tipo::TextoCheio}, {"unidade", Tipo::Texto},
                        {"pesoLiquido", Tipo::Numero}, {"pesoBruto", Tipo::Numero}}};
const Esquema kPedido{"enviarPedido",
                      {{"numero", Tipo::NumeroCheio}, {"estimativaEntrega", Tipo::Data},
                       {"dataPedido", Tipo::DataCheia}, {"pesoBruto", Tipo::Numero}, {"pesoLiquido", Tipo::Numero},
                       {"valorPedido", Tipo::Numero}, {"observacoes", Tipo::Texto}, {"unidadeId", Tipo::Texto},
                       {"pontoReferenciaId", Tipo::TextoCheio}}};
const Esquema kItem{"enviarItensPedido",
                    {{"quantidade", Tipo::NumeroCheio}, {"valorUnitario", Tipo::Numero},
                     {"produtoId", Tipo::TextoCheio}}};
const Esquema kTipoVeiculo{"enviarTipoVeiculo",
                           {{"nome", Tipo::Texto}, {"peso", Tipo::Numero}, {"cubagem", Tipo::Numero},
                            {"tara", Tipo::Numero}, {"descricao", Tipo::Texto}, {"ehCavalo", Tipo::Logico}}};
const Esquema kVeiculo{"enviarVeiculo",
                       {{"transportadoraId", Tipo::Texto}, {"tipoVeiculoId", Tipo::Texto}, {"frota", Tipo::Texto},
                        {"placa", Tipo::TextoCheio}, {"peso", Tipo::Numero}, {"cubagem", Tipo::Numero},
                        {"tara", Tipo::Numero}, {"eixos", Tipo::NumeroCheio}, {"spot", Tipo::Logico},
                        {"estrangeiro", Tipo::Logico}}};

const std::regex kNumero(R"(-?[0-9]+(\.[0-9]+)?)");
const std::regex kData(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z)");

// The reason a body does not follow its schema, or "" when it does: every member, in order,
// with its type, and nothing else.
std::string Valida(const Json& corpo, const Esquema& e) {
    if (!corpo.is_object()) return "o corpo não é um objeto JSON";
    if (corpo.size() != e.membros.size()) return "o corpo deve ter exatamente " + std::to_string(e.membros.size()) + " membros";
    size_t i = 0;
    for (auto it = corpo.begin(); it != corpo.end(); ++it, ++i) {
        const Membro& m = e.membros[i];
        if (it.key() != m.nome) return std::string("membro esperado: \"") + m.nome + "\", recebido: \"" + it.key() + "\"";
        const Json& v = it.value();
        if (m.tipo == Tipo::Logico) {
            if (!v.is_boolean()) return std::string("\"") + m.nome + "\" deve ser lógico";
            continue;
        }
        if (!v.is_string()) return std::string("\"") + m.nome + "\" deve ser texto";
        const std::string& s = v.get_ref<const std::string&>();
        const bool vazio = s.find_first_not_of(' ') == std::string::npos;
        switch (m.tipo) {
        case Tipo::TextoCheio:
            if (vazio) return std::string("\"") + m.nome + "\" é obrigatório";
            break;
        case Tipo::Numero:
        case Tipo::NumeroCheio:
            if (s.empty() && m.tipo == Tipo::Numero) break;
            if (!std::regex_match(s, kNumero))
                return std::string("\"") + m.nome + "\" não é um número (use ponto decimal, sem separador de milhar): " + s;
            break;
        case Tipo::Data:
        case Tipo::DataCheia:
            if (s.empty() && m.tipo == Tipo::Data) break;
            if (!std::regex_match(s, kData)) return std::string("\"") + m.nome + "\" não é uma data ISO 8601: " + s;
            break;
        default:
            break;
        }
    }
    return {};
}

std::string Minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Digitos(const std::string& s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

std::string Envelope(bool sucesso, const Json& dados) {
    Json j = Json::object();
    j["success"] = sucesso;
    j["data"] = dados;
    return j.dump();
}

std::string DataLocal(int diasAtras, int hora) {
    const std::time_t agora = std::time(nullptr);
    std::tm t{};
    localtime_r(&agora, &t);
    t.tm_mday -= diasAtras;
    t.tm_hour = hora;
    t.tm_min = 0;
    t.tm_sec = 0;
    t.tm_isdst = -1;
    const std::time_t ajustado = std::mktime(&t);
    std::tm u{};
    localtime_r(&ajustado, &u);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &u);
    return buf;
}

} // namespace

FakeRavex::FakeRavex() : FakeRavex(Configuracao{}) {}
FakeRavex::FakeRavex(Configuracao configuracao) : config_(std::move(configuracao)) {}
FakeRavex::~FakeRavex() { para(); }

int FakeRavex::inicia(int porta) {
    para();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = false;
    }
    servidor_ = std::make_unique<httplib::Server>();
    configuraRotas();
    if (porta == 0) {
        porta_ = servidor_->bind_to_any_port("127.0.0.1");
        if (porta_ <= 0) throw std::runtime_error("fake Ravex: nenhuma porta livre em 127.0.0.1");
    } else {
        if (!servidor_->bind_to_port("127.0.0.1", porta))
            throw std::runtime_error("fake Ravex: a porta " + std::to_string(porta) + " de 127.0.0.1 está ocupada");
        porta_ = porta;
    }
    thread_ = std::thread([s = servidor_.get()] { s->listen_after_bind(); });
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return porta_;
}

void FakeRavex::para() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = true;
    }
    parado_.notify_all();
    if (servidor_) servidor_->stop();
    if (thread_.joinable()) thread_.join();
    servidor_.reset();
}

void FakeRavex::espera(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    parado_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return parando_; });
}

std::optional<FakeRavex::Resposta> FakeRavex::proximoScript(const std::string& recurso) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = scripts_.find(recurso);
    if (it == scripts_.end() || it->second.empty()) return std::nullopt;
    Resposta r = it->second.front();
    if (r.vezes > 0 && --it->second.front().vezes <= 0) it->second.pop_front();
    return r;
}

long long FakeRavex::novoId() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++proximoId_;
}

void FakeRavex::configuraRotas() {
    auto& s = *servidor_;
    // every request lands here: journal, scripted answer, token check, then the resource
    auto trata = [this](const std::string& recurso, const httplib::Request& req, httplib::Response& res,
                        const std::function<void(Requisicao&, httplib::Response&)>& normal) {
        Requisicao r;
        r.metodo = req.method;
        r.caminho = req.path;
        r.alvo = req.target;
        for (const auto& [n, v] : req.params) r.parametros[n] = v;
        for (const auto& [n, v] : req.headers) r.cabecalhos[Minusculas(n)] = v;
        r.corpo = req.body;
        r.recurso = recurso;
        if (auto script = proximoScript(recurso)) {
            if (script->atrasoMs > 0) espera(script->atrasoMs);
            res.status = script->status;
            res.set_content(script->corpo, script->tipo.c_str());
        } else if (recurso != "Authenticate" && ([&] {
                       const std::string a = req.get_header_value("Authorization");
                       std::lock_guard<std::mutex> lock(mutex_);
                       return a.rfind("Bearer ", 0) != 0 || !tokens_.count(a.substr(7));
                   })()) {
            res.status = 401;
            res.set_content(R"({"message":"Authorization has been denied for this request."})",
                            "application/json; charset=utf-8");
        } else {
            normal(r, res);
        }
        r.status = res.status;
        std::lock_guard<std::mutex> lock(mutex_);
        recebidas_.push_back(std::move(r));
    };
    auto recusa = [](httplib::Response& res, int status, const std::string& motivo) {
        res.status = status;
        res.set_content(Envelope(false, motivo), "application/json; charset=utf-8");
    };
    auto json = [recusa](const httplib::Request& req, httplib::Response& res, const Esquema& e) -> std::optional<Json> {
        if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
            recusa(res, 415, "Content-Type deve ser application/json");
            return std::nullopt;
        }
        Json corpo = Json::parse(req.body, nullptr, false);
        if (corpo.is_discarded()) {
            recusa(res, 400, "corpo não é JSON");
            return std::nullopt;
        }
        if (const std::string erro = Valida(corpo, e); !erro.empty()) {
            recusa(res, 400, erro);
            return std::nullopt;
        }
        return corpo;
    };
    auto cadastro = [this, trata, json](const std::string& caminho, const Esquema& e) {
        servidor_->Post(caminho, [this, trata, json, e](const httplib::Request& req, httplib::Response& res) {
            trata(e.recurso, req, res, [&](Requisicao&, httplib::Response& res) {
                if (!json(req, res, e)) return;
                const long long id = novoId();
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    aceitos_[e.recurso].push_back(req.body);
                    if (std::string(e.recurso) == "enviarPedido") pedidos_.insert(id);
                }
                res.status = 200;
                res.set_content(Envelope(true, id), "application/json; charset=utf-8");
            });
        });
    };

    s.Post("/token", [this, trata, recusa](const httplib::Request& req, httplib::Response& res) {
        trata("Authenticate", req, res, [&](Requisicao&, httplib::Response& res) {
            if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
                res.status = 400;
                res.set_content(R"({"error":"invalid_request","error_description":"form esperado"})",
                                "application/json; charset=utf-8");
                return;
            }
            httplib::Params form;
            httplib::detail::parse_query_text(req.body, form);
            auto campo = [&form](const char* n) {
                auto it = form.find(n);
                return it == form.end() ? std::string() : it->second;
            };
            if (campo("grant_type") != "password") {
                res.status = 400;
                res.set_content(R"({"error":"unsupported_grant_type"})", "application/json; charset=utf-8");
                return;
            }
            if (campo("username") != config_.usuario || campo("password") != config_.senha) {
                res.status = 400;
                res.set_content(R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos."})",
                                "application/json; charset=utf-8");
                return;
            }
            static thread_local std::mt19937_64 gerador{std::random_device{}()};
            char token[41];
            for (int i = 0; i < 40; ++i) token[i] = "0123456789abcdef"[gerador() % 16];
            token[40] = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                tokens_.insert(token);
                ++logins_;
            }
            Json j = Json::object();
            j["access_token"] = token;
            j["token_type"] = "bearer";
            j["expires_in"] = 7199;
            res.status = 200;
            res.set_content(j.dump(), "application/json; charset=utf-8");
        });
        (void)recusa;
    });

    cadastro("/api/v1/grupos-referencia", kGrupo);
    cadastro("/api/v1/pontos-referencia", kPonto);
    cadastro("/api/v1/produtos", kProduto);
    cadastro("/api/v1/pedidos", kPedido);
    cadastro("/api/v1/tipos-veiculo", kTipoVeiculo);
    cadastro("/api/v1/veiculos", kVeiculo);

    s.Post(R"(/api/v1/pedidos/([^/]+)/itens)", [this, trata, json, recusa](const httplib::Request& req,
                                                                          httplib::Response& res) {
        trata("enviarItensPedido", req, res, [&](Requisicao&, httplib::Response& res) {
            long long pedido = -1;
            try {
                pedido = std::stoll(req.matches[1].str());
            } catch (...) {
            }
            bool existe;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                existe = pedidos_.count(pedido) > 0;
            }
            if (!existe) {
                recusa(res, 404, "Pedido " + req.matches[1].str() + " não encontrado");
                return;
            }
            if (!json(req, res, kItem)) return;
            const long long id = novoId();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                aceitos_["enviarItensPedido"].push_back(req.body);
            }
            res.status = 200;
            res.set_content(Envelope(true, id), "application/json; charset=utf-8");
        });
    });

    s.Get(R"(/api/v1/transportadoras/documento/(.+))", [this, trata, recusa](const httplib::Request& req,
                                                                           httplib::Response& res) {
        trata("localizarTransportadora", req, res, [&](Requisicao&, httplib::Response& res) {
            const std::string documento = req.matches[1].str();
            std::optional<long long> id;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = transportadoras_.find(Digitos(documento));
                if (it != transportadoras_.end() && !Digitos(documento).empty()) id = it->second;
            }
            if (!id) {
                res.status = 404;
                res.set_content(Envelope(false, nullptr), "application/json; charset=utf-8");
                return;
            }
            Json dados = Json::object();
            dados["id"] = *id;
            dados["documento"] = documento;
            res.status = 200;
            res.set_content(Envelope(true, dados), "application/json; charset=utf-8");
        });
        (void)recusa;
    });

    s.Get("/api/v1/rotas", [this, trata, recusa](const httplib::Request& req, httplib::Response& res) {
        trata("obterRotas", req, res, [&](Requisicao&, httplib::Response& res) {
            const std::string inicio = req.get_param_value("pDataInicial");
            const std::string fim = req.get_param_value("pDataFinal");
            if (!std::regex_match(inicio, kData) || !std::regex_match(fim, kData)) {
                recusa(res, 400, "pDataInicial e pDataFinal devem ser datas ISO 8601");
                return;
            }
            Json dados = Json::array();
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Rota& r : rotas_) {
                if (r.data < inicio.substr(0, 19) || r.data >= fim.substr(0, 19)) continue;
                Json rota = Json::object();
                rota["id"] = r.id;
                rota["descricao"] = "Rota " + std::to_string(r.id);
                rota["dataRoteirizacao"] = r.data;
                rota["distanciaAjustadaemMetros"] = r.distanciaMetros;
                Json veiculo = Json::object();
                veiculo["Placa"] = r.placa;
                rota["veiculo"] = veiculo;
                rota["quantidadePedidos"] = r.itens.size();
                dados.push_back(rota);
            }
            res.status = 200;
            res.set_content(Envelope(true, dados), "application/json; charset=utf-8");
        });
    });

    s.Get(R"(/api/v1/rotas/([^/]+)/itens)", [this, trata, recusa](const httplib::Request& req,
                                                                httplib::Response& res) {
        trata("obterItensRota", req, res, [&](Requisicao&, httplib::Response& res) {
            const std::string id = req.matches[1].str();
            std::lock_guard<std::mutex> lock(mutex_);
            for (const Rota& r : rotas_) {
                if (std::to_string(r.id) != id) continue;
                Json dados = Json::array();
                long long n = 0;
                for (const ItemRota& i : r.itens) {
                    Json item = Json::object();
                    item["id"] = r.id * 1000 + ++n;
                    Json pedido = Json::object();
                    pedido["numero"] = i.numero;
                    pedido["ordemCarregamento"] = i.ordemCarregamento ? Json(*i.ordemCarregamento) : Json(nullptr);
                    item["pedido"] = pedido;
                    dados.push_back(item);
                }
                res.status = 200;
                res.set_content(Envelope(true, dados), "application/json; charset=utf-8");
                return;
            }
            recusa(res, 404, "Rota " + id + " não encontrada");
        });
    });

    // anything else is recorded too: a test asserting "no request" must see stray ones
    auto outro = [this, trata](const httplib::Request& req, httplib::Response& res) {
        trata("", req, res, [](Requisicao&, httplib::Response& res) {
            res.status = 404;
            res.set_content(Envelope(false, "recurso inexistente"), "application/json; charset=utf-8");
        });
    };
    s.Get(".*", outro);
    s.Post(".*", outro);
    s.Put(".*", outro);
    s.Delete(".*", outro);
}

void FakeRavex::script(const std::string& recurso, Resposta resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[recurso].push_back(std::move(resposta));
}

void FakeRavex::limpaScripts() {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.clear();
}

void FakeRavex::expiraTokens() {
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.clear();
}

void FakeRavex::defineRotas(std::vector<Rota> rotas) {
    std::lock_guard<std::mutex> lock(mutex_);
    rotas_ = std::move(rotas);
}

void FakeRavex::defineTransportadora(const std::string& documento, long long id) {
    std::lock_guard<std::mutex> lock(mutex_);
    transportadoras_[Digitos(documento)] = id;
}

void FakeRavex::carregaDemo() {
    // owner 2 of the demo fleet is a carrier Ravex knows; owner 3 is not
    defineTransportadora("07.123.456/0001-98", 501);
    const std::string ontem = DataLocal(1, 12);
    defineRotas({
        // "DEF-5678" is stored as "DEF 5678": the hyphen reads as a blank
        Rota{7001, "DEF-5678", 48250.5, ontem, {{40001, 1}, {40002, 2}}},
        Rota{7002, "ABC1D23", 130400.0, ontem, {{40004, 1}, {40005, 2}, {40007, std::nullopt}}},
    });
}

std::vector<FakeRavex::Requisicao> FakeRavex::requisicoes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recebidas_;
}

std::vector<FakeRavex::Requisicao> FakeRavex::requisicoes(const std::string& recurso) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Requisicao> out;
    for (const auto& r : recebidas_)
        if (r.recurso == recurso) out.push_back(r);
    return out;
}

long FakeRavex::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<long>(recebidas_.size());
}

long FakeRavex::logins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logins_;
}

void FakeRavex::zeraRegistro() {
    std::lock_guard<std::mutex> lock(mutex_);
    recebidas_.clear();
    logins_ = 0;
    aceitos_.clear();
}

std::vector<std::string> FakeRavex::aceitos(const std::string& recurso) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = aceitos_.find(recurso);
    return it == aceitos_.end() ? std::vector<std::string>{} : it->second;
}

} // namespace zepra::fakes
