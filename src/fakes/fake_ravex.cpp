/*
 * Plays the Ravex REST service from memory. A form login issues bearer tokens, and every other
 * handler is wrapped so that the token is checked before the request. Bodies are held against
 * ordered schemas, ids come from one shared counter, and trips, deliveries, invoices and items are
 * accepted only under the parent they belong to. Tests can queue scripted answers, set delays,
 * drop answers and read the requests back with their resource names. All state sits behind mutex_,
 * which is not recursive, so helpers that lock it must be called before a handler takes it.
 */
#include "fake_ravex.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <functional>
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
    // The same timestamp form as Data, but an empty text is refused.
    DataCheia,
    Logico,        ///< a JSON boolean
    Nulo,          ///< JSON null
    NumeroJson,    ///< a JSON number
};

// One expected member: its exact JSON name, letter case included, and the kind of value it must
// hold.
struct Membro {
    const char* nome;
    Tipo tipo;
};

// The body of one resource. The order of membros is part of the rule, because Valida compares
// position by position; recurso also leads to the method and path through CaminhoDe.
struct Esquema {
    const char* recurso;
    std::vector<Membro> membros;
};

const Esquema kGrupo{"enviarGrupoReferencia", {{"nome", Tipo::TextoCheio}}};
// Coordinates are mandatory numbers sent as texts, while the address members may be empty but must
// still be present.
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
// The delivery estimate may be empty, the order date may not; both are members that have to be
// there.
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
// Weights and measures may be empty, but the number of axles may not, and the two flags must be
// real JSON booleans rather than "true" in quotes.
const Esquema kVeiculo{"enviarVeiculo",
                       {{"transportadoraId", Tipo::Texto}, {"tipoVeiculoId", Tipo::Texto}, {"frota", Tipo::Texto},
                        {"placa", Tipo::TextoCheio}, {"peso", Tipo::Numero}, {"cubagem", Tipo::Numero},
                        {"tara", Tipo::Numero}, {"eixos", Tipo::NumeroCheio}, {"spot", Tipo::Logico},
                        {"estrangeiro", Tipo::Logico}}};

// The invoiced trip and what hangs from it. Ids the ERP stores are texts of digits.
const Esquema kViagem{"enviarViagemFaturada",
                      {{"identificador", Tipo::NumeroCheio}, {"estimativaInicio", Tipo::DataCheia},
                       {"estimativaFim", Tipo::DataCheia}, {"temperaturaMinima", Tipo::Numero},
                       {"temperaturaMaxima", Tipo::Numero}, {"produto", Tipo::Texto}, {"observacoes", Tipo::Texto},
                       {"tipo", Tipo::TextoCheio}, {"pesoBrutoTotal", Tipo::Numero}, {"pesoLiquidoTotal", Tipo::Numero},
                       {"valor", Tipo::Numero}, {"numeroOrdemCarregamento", Tipo::Texto}, {"kmEstimado", Tipo::Numero},
                       {"quantidadeCaixas", Tipo::Numero}, {"possuiOrdemEspecial", Tipo::Logico},
                       {"divisaoEmpresarial", Tipo::Numero}, {"computarIndicador", Tipo::Logico},
                       {"origemId", Tipo::Numero}, {"destinoId", Tipo::Numero}, {"tabelaFreteId", Tipo::Numero},
                       {"motoristaId", Tipo::Numero}, {"embarcadorId", Tipo::Texto}, {"unidadeId", Tipo::Texto},
                       {"cooperativaId", Tipo::Texto}, {"transportadoraId", Tipo::Texto},
                       {"veiculoId", Tipo::TextoCheio}, {"viagemPlanejadaId", Tipo::Numero},
                       {"projetoId", Tipo::Numero}}};
// The members marked Nulo must be sent, and sent as null: leaving them out changes the member
// count and is refused. cubagem is a bare JSON number, while the weights beside it are numbers
// inside texts.
const Esquema kEntrega{"enviarEntregas",
                       {{"sequencia", Tipo::NumeroCheio}, {"quantidadeEstimadaNotasFiscais", Tipo::NumeroCheio},
                        {"latitude", Tipo::Numero}, {"longitude", Tipo::Numero},
                        {"dataEstimadaInicioEntrega", Tipo::Nulo}, {"dataEstimadaFimEntrega", Tipo::Nulo},
                        {"pesoBruto", Tipo::Numero}, {"pesoLiquido", Tipo::Numero}, {"cubagem", Tipo::NumeroJson},
                        {"tipoCliente", Tipo::Texto}, {"cidade", Tipo::Texto}, {"bairro", Tipo::Texto},
                        {"pontoReferenciaId", Tipo::TextoCheio}, {"agendamentoDataHora", Tipo::Nulo}}};
// Builds the invoice's members in the order they must arrive. The three CT-e members belong in the
// middle, after ordemEspecial and before remetenteId, so the list is built in three steps: 14 + 6
// = 20 members without them, 23 with them.
std::vector<Membro> MembrosNota(bool comCte) {
    std::vector<Membro> m{{"sequencia", Tipo::NumeroCheio}, {"numero", Tipo::NumeroCheio}, {"serie", Tipo::Texto},
                          {"tipoOperacao", Tipo::TextoCheio}, {"estimativaInicio", Tipo::Nulo},
                          {"estimativaFim", Tipo::Nulo}, {"pesoBruto", Tipo::Numero}, {"pesoLiquido", Tipo::Numero},
                          {"cubagem", Tipo::NumeroJson}, {"valor", Tipo::Numero}, {"quantidadeCaixas", Tipo::Numero},
                          {"observacoes", Tipo::Nulo}, {"numeroOrdem", Tipo::Nulo}, {"ordemEspecial", Tipo::Logico}};
    if (comCte) {
        m.push_back({"numeroCte", Tipo::NumeroCheio});
        m.push_back({"dataEmissaoCte", Tipo::DataCheia});
        m.push_back({"valorCte", Tipo::Numero});
    }
    for (Membro x : {Membro{"remetenteId", Tipo::Texto}, Membro{"quantidadeEstimadaItens", Tipo::Numero},
                     Membro{"gerenteId", Tipo::NumeroJson}, Membro{"supervisorId", Tipo::NumeroJson},
                     Membro{"vendedorId", Tipo::NumeroJson}, Membro{"numeroPedido", Tipo::NumeroCheio}})
        m.push_back(x);
    return m;
}
// Both invoice schemas carry the same resource name; the handler picks one by whether the body has
// numeroCte.
const Esquema kNota{"enviarNotasFiscais", MembrosNota(false)};
const Esquema kNotaComCte{"enviarNotasFiscais", MembrosNota(true)};
// produtoId may be empty: a product the ERP never sent to Ravex
const Esquema kItemNota{"enviarItensNotasFiscais",
                        {{"sequencia", Tipo::NumeroCheio}, {"referenciaItem", Tipo::TextoCheio},
                         {"descricaoItem", Tipo::Texto}, {"unidade", Tipo::Texto}, {"valorUnitario", Tipo::Numero},
                         {"quantidade", Tipo::Numero}, {"pesoBruto", Tipo::Numero}, {"pesoLiquido", Tipo::Numero},
                         {"prioridade", Tipo::NumeroCheio}, {"validoAte", Tipo::Nulo}, {"dataFabricacao", Tipo::Nulo},
                         {"produtoId", Tipo::Texto}}};
const Esquema kCancelaViagem{"cancelarViagemFaturada", {{"motivoId", Tipo::NumeroJson}}};

// Matched against the whole text: "12.50" and "-3" pass, while "1,5", ".5" and "+3" do not.
const std::regex kNumero(R"(-?[0-9]+(\.[0-9]+)?)");
// Checks the layout only, not the calendar: the three digits of milliseconds and the final Z are
// mandatory, and month or day values are not looked at.
const std::regex kData(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z)");

// The reason a body does not follow its schema, or "" when it does: every member, in order,
// with its type, and nothing else.
std::string Valida(const Json& corpo, const Esquema& e) {
    if (!corpo.is_object()) return "o corpo não é um objeto JSON";
    // The size is settled before the loop, which keeps membros[i] within range for each member of
    // the body.
    if (corpo.size() != e.membros.size()) return "o corpo deve ter exatamente " + std::to_string(e.membros.size()) + " membros";
    size_t i = 0;
    for (auto it = corpo.begin(); it != corpo.end(); ++it, ++i) {
        const Membro& m = e.membros[i];
        // The ordered JSON type keeps members as they were sent, so this catches a wrong name and
        // a wrong order alike. For kGrupo, {"name":"x"} has the right size of 1 and fails here.
        if (it.key() != m.nome) return std::string("membro esperado: \"") + m.nome + "\", recebido: \"" + it.key() + "\"";
        const Json& v = it.value();
        // The three kinds that are not texts are settled first, each with its own continue, so
        // that everything past them can be required to be a string.
        if (m.tipo == Tipo::Logico) {
            if (!v.is_boolean()) return std::string("\"") + m.nome + "\" deve ser lógico";
            continue;
        }
        if (m.tipo == Tipo::Nulo) {
            if (!v.is_null()) return std::string("\"") + m.nome + "\" deve ser null";
            continue;
        }
        if (m.tipo == Tipo::NumeroJson) {
            if (!v.is_number()) return std::string("\"") + m.nome + "\" deve ser um número JSON";
            continue;
        }
        if (!v.is_string()) return std::string("\"") + m.nome + "\" deve ser texto";
        const std::string& s = v.get_ref<const std::string&>();
        // Only spaces count as blank here, and an empty text counts as blank too.
        const bool vazio = s.find_first_not_of(' ') == std::string::npos;
        switch (m.tipo) {
        case Tipo::TextoCheio:
            if (vazio) return std::string("\"") + m.nome + "\" é obrigatório";
            break;
        case Tipo::Numero:
        case Tipo::NumeroCheio:
            // Only a truly empty text is let through; " " goes on to the pattern and is refused.
            if (s.empty() && m.tipo == Tipo::Numero) break;
            if (!std::regex_match(s, kNumero))
                return std::string("\"") + m.nome + "\" não é um número (use ponto decimal, sem separador de milhar): " + s;
            break;
        case Tipo::Data:
        case Tipo::DataCheia:
            // As with the numbers, the optional kind accepts an empty text and nothing else
            // outside the pattern.
            if (s.empty() && m.tipo == Tipo::Data) break;
            if (!std::regex_match(s, kData)) return std::string("\"") + m.nome + "\" não é uma data ISO 8601: " + s;
            break;
        // Texto ends here: any string will do, even an empty one.
        default:
            break;
        }
    }
    return {};
}

std::string Minusculas(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for accented bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Makes punctuated and plain documents comparable: "07.123.456/0001-98" becomes "07123456000198".
// Used both when a carrier is stored and when it is looked up, so the two keys agree.
std::string Digitos(const std::string& s) {
    std::string d;
    for (char c : s)
        if (c >= '0' && c <= '9') d += c;
    return d;
}

// The common shape of the API's answers. dados may be an id, an object, a list, a text or null; a
// refusal puts its reason there.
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
    // The day may drop to zero or below; mktime carries it into the previous month, so one day
    // before the 1st is the last day of the month before.
    t.tm_mday -= diasAtras;
    t.tm_hour = hora;
    t.tm_min = 0;
    t.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies on the new day instead of keeping
    // today's flag.
    t.tm_isdst = -1;
    const std::time_t ajustado = std::mktime(&t);
    std::tm u{};
    localtime_r(&ajustado, &u);
    char buf[32];
    // Writes 19 characters with no milliseconds or zone, the form the route list compares against.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &u);
    return buf;
}

} // namespace

// ---- the resources ------------------------------------------------------------------------

namespace {

// Ties a resource name to the method and path pattern under which its handler is registered.
// Several resources may share one pattern, and Recurso then tells them apart.
struct Caminho {
    const char* recurso;
    const char* metodo;
    const char* padrao;
};

// Path patterns of the resources ('*' ends a prefix), most specific first.
const Caminho kCaminhos[] = {
    {"Authenticate", "POST", "/token"},
    {"enviarGrupoReferencia", "POST", "/api/v1/grupos-referencia"},
    {"enviarPontoReferencia", "POST", "/api/v1/pontos-referencia"},
    {"enviarProdutos", "POST", "/api/v1/produtos"},
    {"enviarPedido", "POST", "/api/v1/pedidos"},
    {"enviarItensPedido", "POST", "/api/v1/pedidos/*"},
    {"enviarTipoVeiculo", "POST", "/api/v1/tipos-veiculo"},
    {"localizarTransportadora", "GET", "/api/v1/transportadoras/documento/*"},
    {"enviarVeiculo", "POST", "/api/v1/veiculos"},
    {"obterRotas", "GET", "/api/v1/rotas"},
    {"obterItensRota", "GET", "/api/v1/rotas/*"},
    {"cancelarRota", "PUT", "/api/v1/roteiros/*"},
    {"cancelarPedido", "PUT", "/api/v1/roteiros/*"},
    {"enviarViagemFaturada", "POST", "/api/v1/viagens-faturadas"},
    {"localizarViagemFaturadaIdentificador", "GET", "/api/v1/viagens-faturadas/identificador/*"},
    {"localizarEntrega", "GET", "/api/v1/viagens-faturadas/*"},
    {"cancelarViagemFaturada", "PUT", "/api/v1/viagens-faturadas/*"},
    {"enviarEntregas", "POST", "/api/v1/viagens-faturadas/*"},
    {"enviarNotasFiscais", "POST", "/api/v1/viagens-faturadas/*"},
    {"enviarItensNotasFiscais", "POST", "/api/v1/viagens-faturadas/*"},
};

// Group 2 is present only for ".../pedidos/cancelar", which separates cancelling a route's orders
// from cancelling the route itself.
const std::regex kRoteiro(R"(/api/v1/roteiros/([^/]+)(/pedidos)?/cancelar)");
const std::regex kViagemIdentificador(R"(/api/v1/viagens-faturadas/identificador/([^/]*))");
const std::regex kViagemCancelar(R"(/api/v1/viagens-faturadas/([^/]+)/cancelar)");
// the reference point is the rest of the path (a key with "/" arrives percent-encoded)
const std::regex kViagemEntrega(R"(/api/v1/viagens-faturadas/([^/]+)/entregas/(.*))");
const std::regex kViagemEntregas(R"(/api/v1/viagens-faturadas/([^/]+)/entregas)");
// Groups 1 and 2 are the trip and the delivery; the items pattern below adds the invoice as group
// 3. None of the trip's POST patterns can match another's path, as each id stops at a slash.
const std::regex kViagemNotas(R"(/api/v1/viagens-faturadas/([^/]+)/entregas/([^/]+)/notas-fiscais)");
const std::regex kViagemItens(R"(/api/v1/viagens-faturadas/([^/]+)/entregas/([^/]+)/notas-fiscais/([^/]+)/itens)");

/// The resources whose scripted answers the fake keeps itself (they share a path prefix).
bool ScriptProprio(const std::string& recurso) {
    return recurso == "cancelarRota" || recurso == "cancelarPedido" || recurso == "enviarViagemFaturada" ||
           recurso == "localizarViagemFaturadaIdentificador" || recurso == "localizarEntrega" ||
           recurso == "cancelarViagemFaturada" || recurso == "enviarEntregas" || recurso == "enviarNotasFiscais" ||
           recurso == "enviarItensNotasFiscais";
}

/// A member of a checked body that holds a text.
std::string TextoDe(const Json& corpo, const char* membro) { return corpo.at(membro).get<std::string>(); }

/// A path segment as a numeric id, or -1.
long long IdDe(const std::string& texto) {
    // Up to 18 digits always fit a long long, so stoll cannot throw below. Signs, blanks and
    // letters give -1, which the callers look up like any other id.
    if (texto.empty() || texto.size() > 18 || texto.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(texto);
}

// Returns nullptr for a name outside the table. script() turns that into an exception; cadastro()
// does not test it, so each schema registered there needs a row in kCaminhos.
const Caminho* CaminhoDe(const std::string& recurso) {
    for (const Caminho& c : kCaminhos)
        if (recurso == c.recurso) return &c;
    return nullptr;
}

RespostaFake Json200(std::string corpo) {
    RespostaFake r;
    r.status = 200;
    r.corpo = std::move(corpo);
    r.tipo = "application/json; charset=utf-8";
    return r;
}

// Same envelope as a success, with success false and the reason as data; only the status differs.
RespostaFake Recusa(int status, const std::string& motivo) {
    RespostaFake r = Json200(Envelope(false, motivo));
    r.status = status;
    return r;
}

} // namespace

FakeRavex::FakeRavex() : FakeRavex(Configuracao{}) {}
// servidor_ is built from config_.tls, so config_ has to be declared before it in the class:
// members are initialised in declaration order.
FakeRavex::FakeRavex(Configuracao configuracao) : config_(std::move(configuracao)), servidor_(config_.tls) {
    configuraRotas();
}
// Stops the server before the members go, because the registered handlers capture this.
FakeRavex::~FakeRavex() { para(); }

int FakeRavex::inicia(int porta) { return servidor_.inicia(porta); }

void FakeRavex::para() { servidor_.para(); }

// Names the resource of a request, or gives an empty text. It must agree with the registered
// patterns: handlers use it to branch and to find scripts, and the delay and drop filters and the
// request list use it to select.
std::string FakeRavex::Recurso(const std::string& metodo, const std::string& caminho) {
    // Route and order cancellation share method and prefix, so the table cannot separate them and
    // the pattern's optional group decides.
    if (metodo == "PUT" && caminho.rfind("/api/v1/roteiros/", 0) == 0) {
        std::smatch m;
        if (!std::regex_match(caminho, m, kRoteiro)) return {};
        return m[2].matched ? "cancelarPedido" : "cancelarRota";
    }
    // All paths under a trip are settled here and never reach the table, whose prefix rows would
    // give the first match whatever follows the trip id.
    if (caminho.rfind("/api/v1/viagens-faturadas/", 0) == 0) {
        if (metodo == "GET" && std::regex_match(caminho, kViagemIdentificador)) return "localizarViagemFaturadaIdentificador";
        if (metodo == "GET" && std::regex_match(caminho, kViagemEntrega)) return "localizarEntrega";
        if (metodo == "PUT" && std::regex_match(caminho, kViagemCancelar)) return "cancelarViagemFaturada";
        if (metodo == "POST" && std::regex_match(caminho, kViagemItens)) return "enviarItensNotasFiscais";
        if (metodo == "POST" && std::regex_match(caminho, kViagemNotas)) return "enviarNotasFiscais";
        if (metodo == "POST" && std::regex_match(caminho, kViagemEntregas)) return "enviarEntregas";
        return {};
    }
    // First match wins. A prefix row names the resource even when the handler later refuses the
    // rest of the path: a POST to /api/v1/pedidos/5/x is still enviarItensPedido here and gets a
    // 404 there.
    for (const Caminho& c : kCaminhos)
        if (metodo == c.metodo && CaminhoCombina(c.padrao, caminho)) return c.recurso;
    return {};
}

// The last id given out, whatever kind of record it went to, as all of them draw on one counter.
long long FakeRavex::ultimoId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return proximoId_;
}

// Takes mutex_ itself, so it may only be called without it. Handlers already holding the lock
// increment proximoId_ directly instead; calling this there would deadlock.
long long FakeRavex::novoId() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++proximoId_;
}

void FakeRavex::configuraRotas() {
    // answers of the API proper: the token checked first, then the request itself
    using Trata = std::function<RespostaFake(const RequisicaoGravada&)>;
    // Wraps a handler so that it runs only with a token this object issued. Every route but the
    // login is registered through it, so scripted answers kept in scriptsProprios_ also need a
    // valid token.
    auto protegido = [this](Trata trata) {
        return [this, trata](const RequisicaoGravada& req) -> RespostaFake {
            int latencia;
            bool valido;
            {
                // Latency and token are read in one short locked block, which must end before
                // trata runs, since the handlers lock the same mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                latencia = latenciaMs_;
                const auto token = req.tokenPortador();
                valido = token && tokens_.count(*token);
            }
            RespostaFake r;
            if (!valido) {
                r.status = 401;
                // A missing or unknown token is answered with a bare message, not the usual
                // success and data envelope.
                r.corpo = R"({"message":"Authorization has been denied for this request."})";
                r.tipo = "application/json; charset=utf-8";
            } else {
                r = trata(req);
            }
            r.atrasoMs = std::max(r.atrasoMs, latencia);  // a scripted slow answer stays slow
            return r;
        };
    };
    // Reads and checks a body. On success it returns the parsed JSON; otherwise it fills falha
    // with the refusal, 415 for the content type and 400 for the rest, and returns nothing, so
    // callers must return falha at once.
    auto json = [](const RequisicaoGravada& req, const Esquema& e, RespostaFake& falha) -> std::optional<Json> {
        if (req.cabecalho("Content-Type").value_or("").rfind("application/json", 0) != 0) {
            falha = Recusa(415, "Content-Type deve ser application/json");
            return std::nullopt;
        }
        // Parsing without exceptions yields a discarded value for bad text, which the next test
        // turns into a 400.
        Json corpo = Json::parse(req.corpo, nullptr, false);
        if (corpo.is_discarded()) {
            falha = Recusa(400, "corpo não é JSON");
            return std::nullopt;
        }
        if (const std::string erro = Valida(corpo, e); !erro.empty()) {
            falha = Recusa(400, erro);
            return std::nullopt;
        }
        return corpo;
    };
    // Registers a plain record resource: check the body against its schema, give out an id, answer
    // it. The schema is captured by copy, so the handler does not depend on the caller's argument.
    auto cadastro = [this, protegido, json](const Esquema& e) {
        const Caminho* c = CaminhoDe(e.recurso);
        servidor_.manipula(c->metodo, c->padrao, protegido([this, json, e](const RequisicaoGravada& req) {
            RespostaFake falha;
            if (!json(req, e, falha)) return falha;
            const long long id = novoId();
            // Only orders are remembered, because the order items handler has to know whether its
            // parent exists. The id was drawn before this lock, as novoId() takes the mutex too.
            if (std::string(e.recurso) == "enviarPedido") {
                std::lock_guard<std::mutex> lock(mutex_);
                pedidos_.insert(id);
            }
            return Json200(Envelope(true, id));
        }));
    };

    // The login is the one route registered without protegido, since it is where the token comes
    // from. Its answers follow the OAuth form, without the success and data envelope.
    servidor_.manipula("POST", "/token", [this](const RequisicaoGravada& req) {
        if (req.cabecalho("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0) != 0) {
            RespostaFake r = Json200(R"({"error":"invalid_request","error_description":"form esperado"})");
            r.status = 400;
            return r;
        }
        std::map<std::string, std::string> form;
        // emplace keeps the first value when a field is repeated.
        for (const auto& [n, v] : req.camposFormulario()) form.emplace(n, v);
        // An absent field reads as an empty text, so a form without grant_type ends here as well.
        if (form["grant_type"] != "password") {
            RespostaFake r = Json200(R"({"error":"unsupported_grant_type"})");
            r.status = 400;
            return r;
        }
        if (form["username"] != config_.usuario || form["password"] != config_.senha) {
            RespostaFake r = Json200(R"({"error":"invalid_grant","error_description":"Usuário ou senha inválidos."})");
            r.status = 400;
            return r;
        }
        // Each thread has its own generator, so drawing the 40 hexadecimal digits needs no lock.
        static thread_local std::mt19937_64 gerador{std::random_device{}()};
        std::string token(40, '0');
        for (char& ch : token) ch = "0123456789abcdef"[gerador() % 16];
        int latencia;
        {
            // The token is stored before the answer leaves, so the client can use it at once;
            // earlier tokens stay valid until expiraTokens.
            std::lock_guard<std::mutex> lock(mutex_);
            tokens_.insert(token);
            ++logins_;
            latencia = latenciaMs_;
        }
        Json j = Json::object();
        j["access_token"] = token;
        j["token_type"] = "bearer";
        j["expires_in"] = 7199;
        RespostaFake r = Json200(j.dump());
        // Only a successful login waits for the general latency; the refusals above are answered
        // without it.
        r.atrasoMs = latencia;
        return r;
    });

    cadastro(kGrupo);
    cadastro(kPonto);
    cadastro(kProduto);
    cadastro(kPedido);
    cadastro(kTipoVeiculo);
    cadastro(kVeiculo);

    servidor_.manipula("POST", "/api/v1/pedidos/*", protegido([this, json](const RequisicaoGravada& req) {
        static const std::regex itens(R"(/api/v1/pedidos/([^/]+)/itens)");
        std::smatch m;
        // The registered pattern covers everything below /pedidos/, so the exact form is checked
        // here.
        if (!std::regex_match(req.caminho, m, itens)) return Recusa(404, "recurso inexistente");
        long long pedido = -1;
        try {
            size_t fim = 0;
            pedido = std::stoll(m[1].str(), &fim);
            // stoll stops at the first character it cannot read: "12a" gives 12 with fim at 2,
            // which differs from the length 3 and is discarded. Text it cannot convert at all
            // throws and leaves -1.
            if (fim != m[1].str().size()) pedido = -1;
        } catch (...) {
        }
        {
            // The parent is checked before the body, so an unknown order gives 404 even with a
            // malformed item. The block ends the lock before novoId() takes it.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!pedidos_.count(pedido)) return Recusa(404, "Pedido " + m[1].str() + " não encontrado");
        }
        RespostaFake falha;
        if (!json(req, kItem, falha)) return falha;
        return Json200(Envelope(true, novoId()));
    }));

    servidor_.manipula("GET", "/api/v1/transportadoras/documento/*", protegido([this](const RequisicaoGravada& req) {
        const std::string documento = req.caminho.substr(std::string("/api/v1/transportadoras/documento/").size());
        std::optional<long long> id;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = transportadoras_.find(Digitos(documento));
            // A document without a single digit never matches, even if a carrier was stored under
            // the empty key.
            if (it != transportadoras_.end() && !Digitos(documento).empty()) id = it->second;
        }
        if (!id) {
            // An unknown carrier is a 404 with null data, not a text with a reason.
            RespostaFake r = Json200(Envelope(false, nullptr));
            r.status = 404;
            return r;
        }
        Json dados = Json::object();
        dados["id"] = *id;
        // Echoes the document as it came in the path, not the digits used for the search.
        dados["documento"] = documento;
        return Json200(Envelope(true, dados));
    }));

    servidor_.manipula("GET", "/api/v1/rotas", protegido([this](const RequisicaoGravada& req) {
        const std::string inicio = req.parametro("pDataInicial");
        const std::string fim = req.parametro("pDataFinal");
        // Both limits are mandatory and must be full timestamps, which also guarantees the 19
        // characters cut out below.
        if (!std::regex_match(inicio, kData) || !std::regex_match(fim, kData))
            return Recusa(400, "pDataInicial e pDataFinal devem ser datas ISO 8601");
        Json dados = Json::array();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Rota& r : rotas_) {
            // Fixed-width dates sort as text, so plain comparison works once ".000Z" is cut off.
            // The start is included and the end is not: a route at 12:00:00 is left out when the
            // range ends at 12:00:00. r.data must be in the layout DataLocal writes.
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
        return Json200(Envelope(true, dados));
    }));

    servidor_.manipula("GET", "/api/v1/rotas/*", protegido([this](const RequisicaoGravada& req) {
        static const std::regex itens(R"(/api/v1/rotas/([^/]+)/itens)");
        std::smatch m;
        if (!std::regex_match(req.caminho, m, itens)) return Recusa(404, "recurso inexistente");
        const std::string id = m[1].str();
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Rota& r : rotas_) {
            // Compared as text, so no conversion can fail, and "07001" does not find route 7001.
            if (std::to_string(r.id) != id) continue;
            Json dados = Json::array();
            long long n = 0;
            for (const ItemRota& i : r.itens) {
                Json item = Json::object();
                // Item ids are derived from the route: the items of 7001 are 7001001, 7001002 and
                // so on. They stay distinct between routes while a route has fewer than 1000
                // items.
                item["id"] = r.id * 1000 + ++n;
                Json pedido = Json::object();
                pedido["numero"] = i.numero;
                // An item without a loading order still carries the member, as null.
                pedido["ordemCarregamento"] = i.ordemCarregamento ? Json(*i.ordemCarregamento) : Json(nullptr);
                item["pedido"] = pedido;
                dados.push_back(item);
            }
            return Json200(Envelope(true, dados));
        }
        return Recusa(404, "Rota " + id + " não encontrada");
    }));

    // route and route-order cancellations: a numeric route id, an empty JSON object as body
    servidor_.manipula("PUT", "/api/v1/roteiros/*", protegido([this](const RequisicaoGravada& req) {
        // One handler serves both cancellations; the name also selects which queue of scripts to
        // look at.
        const std::string recurso = Recurso(req.metodo, req.caminho);
        if (recurso.empty()) return Recusa(404, "recurso inexistente");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto& fila = scriptsProprios_[recurso];
            if (!fila.empty()) {
                // Copied before the pop, which destroys the element that front() refers to.
                const Resposta s = fila.front();
                fila.pop_front();
                RespostaFake r;
                r.status = s.status;
                r.corpo = s.corpo;
                r.tipo = s.tipo;
                r.atrasoMs = s.atrasoMs;
                return r;
            }
        }
        if (req.cabecalho("Content-Type").value_or("").rfind("application/json", 0) != 0)
            return Recusa(415, "Content-Type deve ser application/json");
        const Json corpo = Json::parse(req.corpo, nullptr, false);
        // Only an empty object is accepted; text that is not JSON is discarded by the parser and
        // fails the same test.
        if (!corpo.is_object() || !corpo.empty()) return Recusa(400, "o corpo deve ser {}");
        std::smatch m;
        // Cannot fail here, because Recurso already matched this path with the same pattern; it
        // runs again only to fetch the id.
        std::regex_match(req.caminho, m, kRoteiro);
        const std::string texto = m[1].str();
        if (texto.empty() || texto.find_first_not_of("0123456789") != std::string::npos)
            return Recusa(400, "roteiro deve ser um número: " + texto);
        const long long id = std::stoll(texto);
        std::lock_guard<std::mutex> lock(mutex_);
        if (recurso == "cancelarRota") {
            // Cancelling the same route twice succeeds both times, as the set simply keeps one
            // entry.
            roteirosCancelados_.insert(id);
            return Json200(Envelope(true, "Roteiro " + texto + " cancelado"));
        }
        // The orders can be cancelled only after their route: sending the order cancellation first
        // gives a 409.
        if (!roteirosCancelados_.count(id)) return Recusa(409, "Roteiro " + texto + " não foi cancelado");
        return Json200(Envelope(true, "Pedidos do roteiro " + texto + " cancelados"));
    }));

    // The trip handlers live in a method of their own and receive the two lambdas, so they share
    // the token and body checks.
    configuraViagens(protegido, json);
}

// Takes the next scripted answer of a resource, or nothing when the normal rules should apply. It
// locks mutex_, so handlers call it before taking the lock themselves.
std::optional<RespostaFake> FakeRavex::scriptDe(const std::string& recurso) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& fila = scriptsProprios_[recurso];
    if (fila.empty()) return std::nullopt;
    // The front script first lets depoisDe requests through to the normal rules: with 2, two
    // requests are handled as usual and the third gets the script. Scripts behind it wait their
    // turn without counting down.
    if (fila.front().depoisDe > 0) {
        --fila.front().depoisDe;
        return std::nullopt;
    }
    const Resposta s = fila.front();
    fila.pop_front();
    RespostaFake r;
    r.status = s.status;
    r.corpo = s.corpo;
    r.tipo = s.tipo;
    r.atrasoMs = s.atrasoMs;
    r.cabecalhos = s.cabecalhos;
    return r;
}

// A template because the two arguments are lambdas, whose types cannot be written in a
// declaration.
template <class Protegido, class LeJson>
void FakeRavex::configuraViagens(Protegido protegido, LeJson json) {
    // the trip: one active trip per manifest number (a second one is refused)
    servidor_.manipula("POST", "/api/v1/viagens-faturadas", protegido([this, json](const RequisicaoGravada& req) {
        // A script replaces the whole handling: the body is not checked and no trip is stored.
        if (auto s = scriptDe("enviarViagemFaturada")) return *s;
        RespostaFake falha;
        const auto corpo = json(req, kViagem, falha);
        if (!corpo) return falha;
        const std::string identificador = TextoDe(*corpo, "identificador");
        // The lock covers both the search and the insertion, so two simultaneous requests for one
        // number cannot both pass.
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, v] : viagens_)
            if (v.identificador == identificador && !v.cancelada)
                return Recusa(409, "Viagem " + identificador + " já cadastrada: " + std::to_string(id));
        // Incremented directly because the lock is already held and novoId() would wait for it
        // forever.
        const long long id = ++proximoId_;
        viagens_[id] = ViagemFake{identificador, false};
        return Json200(Envelope(true, id));
    }));

    servidor_.manipula("GET", "/api/v1/viagens-faturadas/*", protegido([this](const RequisicaoGravada& req) {
        const std::string recurso = Recurso(req.metodo, req.caminho);
        if (recurso.empty()) return Recusa(404, "recurso inexistente");
        // Must come before the lock below, since scriptDe takes the same mutex.
        if (auto s = scriptDe(recurso)) return *s;
        std::smatch m;
        std::lock_guard<std::mutex> lock(mutex_);
        if (recurso == "localizarViagemFaturadaIdentificador") {
            std::regex_match(req.caminho, m, kViagemIdentificador);
            for (const auto& [id, v] : viagens_) {
                // A cancelled trip is skipped, so the search finds the one created later under the
                // same number, if there is one.
                if (v.identificador != m[1].str() || v.cancelada) continue;
                Json dados = Json::object();
                dados["id"] = id;
                dados["identificador"] = v.identificador;
                return Json200(Envelope(true, dados));
            }
            RespostaFake r = Json200(Envelope(false, nullptr));
            r.status = 404;
            return r;
        }
        std::regex_match(req.caminho, m, kViagemEntrega);
        const long long viagem = IdDe(m[1].str());
        auto v = viagens_.find(viagem);
        // To the client a cancelled trip looks the same as one that never existed, and its
        // deliveries can no longer be found.
        if (v == viagens_.end() || v->second.cancelada) return Recusa(404, "Viagem " + m[1].str() + " não encontrada");
        for (const auto& [id, e] : entregas_) {
            // The reference point is compared as text against what the delivery was created with,
            // and only within this trip.
            if (e.viagem != viagem || e.pontoReferenciaId != m[2].str()) continue;
            Json dados = Json::object();
            dados["id"] = id;
            dados["pontoReferenciaId"] = e.pontoReferenciaId;
            return Json200(Envelope(true, dados));
        }
        RespostaFake r = Json200(Envelope(false, nullptr));
        r.status = 404;
        return r;
    }));

    servidor_.manipula("PUT", "/api/v1/viagens-faturadas/*", protegido([this, json](const RequisicaoGravada& req) {
        const std::string recurso = Recurso(req.metodo, req.caminho);
        if (recurso.empty()) return Recusa(404, "recurso inexistente");
        if (auto s = scriptDe(recurso)) return *s;
        RespostaFake falha;
        // The body is checked before the trip, so a bad motivoId gives 400 even for an unknown
        // trip.
        if (!json(req, kCancelaViagem, falha)) return falha;
        std::smatch m;
        std::regex_match(req.caminho, m, kViagemCancelar);
        std::lock_guard<std::mutex> lock(mutex_);
        auto v = viagens_.find(IdDe(m[1].str()));
        if (v == viagens_.end() || v->second.cancelada) return Recusa(404, "Viagem " + m[1].str() + " não encontrada");
        // The trip is marked, not erased: viagens() still counts it, its number becomes free for a
        // new trip, and a second cancellation gets the 404 above.
        v->second.cancelada = true;
        return Json200(Envelope(true, "Viagem " + m[1].str() + " cancelada"));
    }));

    // deliveries, invoices and items: each under what it belongs to, and an invoice only at
    // the delivery of its own order (numeroPedido)
    servidor_.manipula("POST", "/api/v1/viagens-faturadas/*", protegido([this, json](const RequisicaoGravada& req) {
        const std::string recurso = Recurso(req.metodo, req.caminho);
        if (recurso.empty()) return Recusa(404, "recurso inexistente");
        if (auto s = scriptDe(recurso)) return *s;
        std::smatch m;
        RespostaFake falha;
        if (recurso == "enviarEntregas") {
            const auto corpo = json(req, kEntrega, falha);
            if (!corpo) return falha;
            std::regex_match(req.caminho, m, kViagemEntregas);
            std::lock_guard<std::mutex> lock(mutex_);
            const long long viagem = IdDe(m[1].str());
            auto v = viagens_.find(viagem);
            if (v == viagens_.end() || v->second.cancelada)
                return Recusa(404, "Viagem " + m[1].str() + " não encontrada");
            const long long id = ++proximoId_;
            // The delivery keeps its trip and reference point, the two things the later lookups
            // and parent checks compare.
            entregas_[id] = EntregaFake{viagem, TextoDe(*corpo, "pontoReferenciaId")};
            return Json200(Envelope(true, id));
        }
        if (recurso == "enviarNotasFiscais") {
            // A first parse only to choose the schema. Text that is not JSON falls to the plain
            // schema, and json() then parses it again and reports the error.
            Json bruto = Json::parse(req.corpo, nullptr, false);
            const bool comCte = bruto.is_object() && bruto.contains("numeroCte");
            const auto corpo = json(req, comCte ? kNotaComCte : kNota, falha);
            if (!corpo) return falha;
            std::regex_match(req.caminho, m, kViagemNotas);
            std::lock_guard<std::mutex> lock(mutex_);
            const long long viagem = IdDe(m[1].str()), entrega = IdDe(m[2].str());
            auto v = viagens_.find(viagem);
            if (v == viagens_.end() || v->second.cancelada)
                return Recusa(404, "Viagem " + m[1].str() + " não encontrada");
            auto e = entregas_.find(entrega);
            // Having an existing delivery is not enough; it must hang from the trip named in the
            // path.
            if (e == entregas_.end() || e->second.viagem != viagem)
                return Recusa(404, "Entrega " + m[2].str() + " não é da viagem " + m[1].str());
            // The order number must equal the delivery segment of the path as text: under
            // /entregas/40/ only "40" is accepted, not "040".
            if (TextoDe(*corpo, "numeroPedido") != m[2].str())
                return Recusa(400, "numeroPedido " + TextoDe(*corpo, "numeroPedido") +
                                       " não é a entrega " + m[2].str());
            const long long id = ++proximoId_;
            // The invoice records its delivery so that the items below can be tied to the whole
            // chain.
            notas_[id] = NotaFake{entrega, TextoDe(*corpo, "numero")};
            return Json200(Envelope(true, id));
        }
        // The two branches above return, so only enviarItensNotasFiscais gets this far.
        const auto corpo = json(req, kItemNota, falha);
        if (!corpo) return falha;
        std::regex_match(req.caminho, m, kViagemItens);
        std::lock_guard<std::mutex> lock(mutex_);
        const long long viagem = IdDe(m[1].str()), entrega = IdDe(m[2].str()), nota = IdDe(m[3].str());
        auto v = viagens_.find(viagem);
        auto e = entregas_.find(entrega);
        auto n = notas_.find(nota);
        // The whole chain of trip, delivery and invoice is checked at once and gives one message.
        // Each comparison with end() stands before the use of that iterator, an order that must be
        // kept.
        if (v == viagens_.end() || v->second.cancelada || e == entregas_.end() || e->second.viagem != viagem ||
            n == notas_.end() || n->second.entrega != entrega)
            return Recusa(404, "Nota " + m[3].str() + " não é da entrega " + m[2].str() + " da viagem " + m[1].str());
        // Items are only counted; nothing looks them up later, though each still gets an id of its
        // own.
        ++itensNota_;
        return Json200(Envelope(true, ++proximoId_));
    }));
}

FakeRavex::ResumoViagens FakeRavex::viagens() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ResumoViagens r;
    for (const auto& [id, v] : viagens_) {
        if (v.cancelada) {
            ++r.canceladas;
            continue;
        }
        ++r.ativas;
        r.identificadores.push_back(v.identificador);
    }
    // These totals cover all trips: cancelling a trip does not take its deliveries, invoices or
    // items away. Only the trips themselves are split into active and cancelled.
    r.entregas = static_cast<long>(entregas_.size());
    r.notas = static_cast<long>(notas_.size());
    r.itens = itensNota_;
    return r;
}

void FakeRavex::script(const std::string& recurso, Resposta resposta) {
    const Caminho* c = CaminhoDe(recurso);
    // A misspelt name fails in the test at once instead of queueing an answer that no request
    // would take.
    if (!c) throw std::invalid_argument("fake Ravex: recurso desconhecido: " + recurso);
    // Resources on shared patterns are queued here by name, for the recorder's queue goes by
    // method and pattern and could not tell them apart.
    if (ScriptProprio(recurso)) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Zero or a negative vezes still queues one answer.
        for (int i = 0; i < std::max(1, resposta.vezes); ++i) {
            scriptsProprios_[recurso].push_back(resposta);
            resposta.depoisDe = 0;  // the copies follow the first at once
        }
        return;
    }
    RespostaFake r;
    r.status = resposta.status;
    r.corpo = std::move(resposta.corpo);
    r.tipo = std::move(resposta.tipo);
    r.atrasoMs = resposta.atrasoMs;
    r.cabecalhos = std::move(resposta.cabecalhos);
    // The remaining resources have a pattern of their own, so the recorder can hold their scripts.
    for (int i = 0; i < std::max(1, resposta.vezes); ++i) servidor_.enfileira(c->metodo, c->padrao, r);
}

void FakeRavex::limpaScripts() {
    // the recorder forgets every answer: the API's own come back at once
    servidor_.limpaRespostas();
    servidor_.limpaPerturbacoes();
    {
        // Trips and everything below them go together, so no delivery or invoice outlives its
        // parent. Tokens, orders, planned routes, carriers and the id counter stay, so ids are not
        // used again.
        std::lock_guard<std::mutex> lock(mutex_);
        scriptsProprios_.clear();
        roteirosCancelados_.clear();
        viagens_.clear();
        entregas_.clear();
        notas_.clear();
        itensNota_ = 0;
    }
    // Registers the handlers again, as clearing the recorder removed them too; it has to come
    // after the clearing.
    configuraRotas();
}

void FakeRavex::expiraTokens() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests with an old token now get a 401 until the client logs in again. The login count is
    // untouched, so a test can see the renewal.
    tokens_.clear();
}

void FakeRavex::defineLatencia(int ms, const std::string& recurso) {
    // Kept by the recorder for one resource, apart from the general latenciaMs_ of the other
    // overload.
    servidor_.defineAtraso(ms, [recurso](const RequisicaoGravada& r) { return Recurso(r.metodo, r.caminho) == recurso; });
}

void FakeRavex::derrubaResposta(const std::string& recurso, int vezes) {
    // The choice is made from method and path, so a drop can target one of several resources that
    // share a pattern.
    servidor_.derruba([recurso](const RequisicaoGravada& r) { return Recurso(r.metodo, r.caminho) == recurso; }, vezes);
}

void FakeRavex::defineLatencia(int ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read anew at each request, so a change takes effect at once without registering the handlers
    // again. It acts as a minimum wait, not an addition to a script's delay.
    latenciaMs_ = ms;
}

void FakeRavex::defineRotas(std::vector<Rota> rotas) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces the whole list; the routes set before are gone.
    rotas_ = std::move(rotas);
}

void FakeRavex::defineTransportadora(const std::string& documento, long long id) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Storing a document again, with or without punctuation, replaces its id.
    transportadoras_[Digitos(documento)] = id;
}

void FakeRavex::carregaDemo() {
    // owner 2 of the demo fleet is a carrier Ravex knows; owner 3 is not
    defineTransportadora("07.123.456/0001-98", 501);
    // Yesterday at noon, in local time, so the demo routes always fall within a query that covers
    // the previous day.
    const std::string ontem = DataLocal(1, 12);
    defineRotas({
        // "DEF-5678" is stored as "DEF 5678": the hyphen reads as a blank
        Rota{7001, "DEF-5678", 48250.5, ontem, {{40001, 1}, {40002, 2}}},
        Rota{7002, "ABC1D23", 130400.0, ontem, {{40004, 1}, {40005, 2}, {40007, std::nullopt}}},
    });
}

std::vector<FakeRavex::Requisicao> FakeRavex::requisicoes() const {
    std::vector<Requisicao> out;
    // Works on the recorder's list and builds a new one, so later requests do not change what the
    // caller holds.
    for (const RequisicaoGravada& g : servidor_.requisicoes()) {
        Requisicao r;
        r.metodo = g.metodo;
        r.caminho = g.caminho;
        r.alvo = g.alvo;
        for (const auto& [n, v] : g.parametros) r.parametros.emplace(n, v);
        // Header names ignore case in HTTP; in lower case a test finds them however the client
        // wrote them.
        for (const auto& [n, v] : g.cabecalhos) r.cabecalhos.emplace(Minusculas(n), v);
        r.corpo = g.corpo;
        // Worked out again from method and path, and empty when the path belongs to no resource.
        r.recurso = Recurso(g.metodo, g.caminho);
        r.status = g.status;
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<FakeRavex::Requisicao> FakeRavex::requisicoes(const std::string& recurso) const {
    std::vector<Requisicao> out;
    // The full list is a temporary of this call, so its entries can be moved out instead of
    // copied.
    for (auto& r : requisicoes())
        if (r.recurso == recurso) out.push_back(std::move(r));
    return out;
}

long FakeRavex::total() const { return servidor_.total(); }

long FakeRavex::logins() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return logins_;
}

void FakeRavex::zeraRegistro() {
    // Clears the recorded requests and the login count only; tokens, trips and scripts stay as
    // they are.
    servidor_.zera();
    std::lock_guard<std::mutex> lock(mutex_);
    logins_ = 0;
}

} // namespace zepra::fakes
