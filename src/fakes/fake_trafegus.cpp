/*
 * Answers HTTP requests as a small in-memory registry of vehicles, drivers, assistants, carriers
 * and trips. A request goes from the server to trata, which checks credentials and header, names
 * the resource through Recurso, hands out a scripted answer if one is queued, and otherwise looks
 * up, inserts or changes state. Trip bodies go through insereViagem, which checks the form first
 * and the references to known records afterwards. cadastros_, viagens_ and proximo_ are shared
 * between request handling and the test's own calls, so mutex_ guards them; one counter numbers
 * both records and trips.
 */
#include "fake_trafegus.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace zepra::fakes {
namespace {

using Json = nlohmann::ordered_json;

const std::string kPrefixo = "/ws_rest/public/api/";

RespostaFake JsonResposta(int status, const Json& corpo) { return RespostaJson(status, corpo.dump()); }

// Builds every refusal in this file as {"error":["message"]}, a list even though it holds one
// text.
RespostaFake Erro(int status, const std::string& mensagem) {
    Json j = Json::object();
    j["error"] = Json::array({mensagem});
    return JsonResposta(status, j);
}

// A prefix test, so "application/json; charset=utf-8" passes. A missing header becomes an empty
// text and fails.
bool EhJson(const RequisicaoGravada& req) {
    return req.cabecalho("Content-Type").value_or("").rfind("application/json", 0) == 0;
}

// Gives -1 for a character that is no hex digit, which Decodifica uses to tell an escape from a
// plain "%".
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decodifica(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must exist and be valid, otherwise the "%" is copied as it stands. For "%2F"
        // at i = 0 the size is 3, so 0 + 2 < 3 holds, and 2 * 16 + 15 = 47 gives "/". A "+" is not
        // turned into a space.
        if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
            out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

/// The raw path's segments after the API prefix, each decoded on its own (a "/" sent as
/// %2F stays inside its key).
std::vector<std::string> Segmentos(const RequisicaoGravada& req) {
    // The query is cut off before splitting, so it can't end up in the last key. When there is no
    // "?", find gives npos and substr keeps the whole target.
    std::string alvo = req.alvo.substr(0, req.alvo.find('?'));
    if (alvo.rfind(kPrefixo, 0) != 0) return {};
    alvo = alvo.substr(kPrefixo.size());
    std::vector<std::string> out;
    size_t de = 0;
    // Splitting comes before decoding, piece by piece. "viagem/7001/status" gives three segments,
    // while a trailing slash as in "viagem/" gives a second, empty one, which Recurso then does
    // not accept as an insertion. An empty list means the prefix did not match.
    while (true) {
        const size_t ate = alvo.find('/', de);
        out.push_back(Decodifica(alvo.substr(de, ate == std::string::npos ? std::string::npos : ate - de)));
        if (ate == std::string::npos) break;
        de = ate + 1;
    }
    return out;
}

bool Cadastro(const std::string& s) {
    return s == "veiculo" || s == "motorista" || s == "ajudante" || s == "transportador";
}

std::string Maiuscula(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 may have as plain char.
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

/// The members an object must have, in this order, all texts.
bool Membros(const Json& o, const std::vector<std::string>& nomes, std::string& erro, const std::string& onde) {
    // Comparing the sizes first keeps nomes[i] in range in the loop below and rules out extra
    // members. Callers also rely on a true result before they read members with operator[], which
    // must not be used on a const object for a key it lacks.
    if (!o.is_object() || o.size() != nomes.size()) {
        erro = onde + ": esperado um objeto com " + std::to_string(nomes.size()) + " membros";
        return false;
    }
    size_t i = 0;
    // Order can be checked because Json is ordered_json, which keeps members as they were sent;
    // the default nlohmann::json would sort them by name. The position in the message counts from
    // 1.
    for (auto it = o.begin(); it != o.end(); ++it, ++i) {
        if (it.key() != nomes[i]) {
            erro = onde + ": membro " + std::to_string(i + 1) + " deveria ser " + nomes[i] + ", veio " + it.key();
            return false;
        }
    }
    return true;
}

// Looks at values only, not at names. Callers run it after Membros, behind a short-circuit, so o
// is known to be an object with the expected members.
bool Textos(const Json& o, std::string& erro, const std::string& onde) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!it.value().is_string()) {
            erro = onde + "." + it.key() + " deve ser texto";
            return false;
        }
    return true;
}

const std::vector<std::string> kLocal = {"vloc_descricao", "logradouro", "complemento", "cep",
                                         "numero", "bairro", "cida_descricao_ibge", "sigla_estado",
                                         "pais", "refe_latitude", "refe_longitude"};

// Checks one place: the eleven texts of kLocal, then optionally "conhecimentos" as the twelfth and
// last member. comConhecimentos says whether the place may carry that list at all. On false, erro
// holds the message to send; on true it is left alone.
bool Local(const Json& o, bool comConhecimentos, std::string& erro, const std::string& onde) {
    std::vector<std::string> nomes = kLocal;
    const bool tem = o.is_object() && o.contains("conhecimentos");
    if (tem) {
        if (!comConhecimentos) {
            erro = onde + " não leva conhecimentos";
            return false;
        }
        // Adding the name at the end lets Membros check its position too: the list is refused if
        // it comes before any of the other members.
        nomes.push_back("conhecimentos");
    }
    if (!Membros(o, nomes, erro, onde)) return false;
    for (const auto& n : kLocal)
        if (!o[n].is_string()) {
            erro = onde + "." + n + " deve ser texto";
            return false;
        }
    if (!tem) return true;
    const Json& ctes = o["conhecimentos"];
    // The list may be left out, but once present it needs at least one entry. "notas_fiscais"
    // further down must be there as a list, yet may be empty.
    if (!ctes.is_array() || ctes.empty()) {
        erro = onde + ".conhecimentos deve ser uma lista não vazia";
        return false;
    }
    for (const Json& c : ctes) {
        if (!Membros(c, {"vlco_numero", "vlco_valor", "notas_fiscais"}, erro, onde + ".conhecimentos[]")) return false;
        if (!c["vlco_numero"].is_string() || !c["vlco_valor"].is_string() || !c["notas_fiscais"].is_array()) {
            erro = onde + ".conhecimentos[]: vlco_numero e vlco_valor textos, notas_fiscais lista";
            return false;
        }
        for (const Json& n : c["notas_fiscais"])
            if (!Membros(n, {"vnfi_numero", "vnfi_pedido", "vnfi_valor"}, erro, onde + ".notas_fiscais[]") ||
                !Textos(n, erro, onde + ".notas_fiscais[]"))
                return false;
    }
    return true;
}

// Seconds are required, while a fraction of one to three digits and a zone are optional:
// "2024-05-01T08:00:00" and "2024-05-01T08:00:00.5-03:00" both match. Only the shape is tested,
// not whether month or hour exist.
const std::regex kDataHora(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{1,3})?(Z|[+-]\d\d:\d\d)?)");

} // namespace

FakeTrafegus::FakeTrafegus() : FakeTrafegus(Configuracao{}) {}
FakeTrafegus::FakeTrafegus(Configuracao configuracao) : config_(std::move(configuracao)) {
    carregaConhecidos();
    configura();
}
// Stops the server while the other members are still alive. Members are destroyed in reverse order
// of declaration, so servidor_ would otherwise outlast mutex_ and the maps that its handler uses.
FakeTrafegus::~FakeTrafegus() { para(); }

int FakeTrafegus::inicia(int porta) { return servidor_.inicia(porta); }
void FakeTrafegus::para() { servidor_.para(); }

// Takes no lock itself: reinicia calls it with mutex_ already held, and locking a std::mutex twice
// in one thread is undefined. The constructor calls it before the server can be started.
void FakeTrafegus::carregaConhecidos() {
    // the demo's inactive driver RAFAEL DOS SANTOS is already known to Trafegus
    cadastros_["motorista"]["606.707.808-20"] = 5544;
}

// Derives the resource name from method, path and, for a status change, the body. The same names
// are the keys for scripts, delays and dropped answers, so a change here affects all of them. An
// empty result means no resource matched; for example GET "veiculo/ABC" gives "BuscarVeiculo" and
// POST "veiculo" gives "EnviarVeiculo".
std::string FakeTrafegus::Recurso(const RequisicaoGravada& req) {
    const auto s = Segmentos(req);
    if (s.empty()) return {};
    if (req.metodo == "GET" && s.size() == 2 && Cadastro(s[0]) && !s[1].empty()) return "Buscar" + Maiuscula(s[0]);
    if (req.metodo == "POST" && s.size() == 1 && Cadastro(s[0])) return "Enviar" + Maiuscula(s[0]);
    if (req.metodo == "POST" && s.size() == 1 && s[0] == "viagem") return "InserirViagem";
    if (req.metodo == "PUT" && s.size() == 3 && s[0] == "viagem" && s[2] == "status") {
        // With exceptions switched off, bad JSON gives a discarded value that is no object. Such a
        // body therefore counts as "AtualizarViagem", and trata refuses it later with 400, unless
        // a script answers first.
        const Json j = Json::parse(req.corpo, nullptr, false);
        if (j.is_object() && j.contains("status_viagem") && j["status_viagem"].is_object() &&
            j["status_viagem"].contains("id_novo_status") && j["status_viagem"]["id_novo_status"] == 2)
            return "cancelarViagem";
        return "AtualizarViagem";
    }
    return {};
}

RespostaFake FakeTrafegus::trata(const RequisicaoGravada& req) {
    // The order of the checks decides which refusal is seen: credentials (401), header (403), then
    // path (404). Requests stopped here do not use up a scripted answer.
    const auto credenciais = req.credenciaisBasicas();
    if (!credenciais || credenciais->first != config_.usuario || credenciais->second != config_.senha)
        return Erro(401, "Usuário ou senha inválidos");
    if (req.cabecalho("X-App-Trafegus").value_or("") != config_.aplicacao)
        return Erro(403, "Aplicação não autorizada (X-App-Trafegus)");
    const std::string recurso = Recurso(req);
    if (recurso.empty()) return Erro(404, "Recurso inexistente");
    // A script replaces all the normal handling, including the checks of content type and body, so
    // nothing is inserted or changed by this request.
    if (auto s = scripts_.proxima(recurso)) return std::move(*s);

    const auto s = Segmentos(req);
    if (recurso.rfind("Buscar", 0) == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        // operator[] adds an empty map the first time a type is asked for, so even this lookup
        // writes to cadastros_ and needs the lock. s[0] is one of the four known types, since
        // Recurso has accepted the path.
        const auto& mapa = cadastros_[s[0]];
        const auto it = mapa.find(s[1]);
        if (it == mapa.end()) return Erro(404, Maiuscula(s[0]) + " não encontrado");
        Json o = Json::object();
        o["codigo"] = it->second;
        // The key's member name depends on the type; drivers and assistants share "cpf". The
        // driver known from the start comes back as
        // {"motorista":[{"codigo":5544,"cpf":"606.707.808-20"}]}.
        o[s[0] == "veiculo" ? "placa" : s[0] == "transportador" ? "documento" : "cpf"] = s[1];
        Json a = Json::object();
        a[s[0]] = Json::array({o});
        return JsonResposta(200, a);
    }
    if (!EhJson(req)) return Erro(415, "Content-Type deve ser application/json");
    const Json j = Json::parse(req.corpo, nullptr, false);
    // insereViagem parses the body again and locks mutex_ itself, so it must be called with the
    // lock not held.
    if (recurso == "InserirViagem") return insereViagem(req);
    if (recurso.rfind("Enviar", 0) == 0) {
        const std::string tipo = s[0];
        std::vector<std::string> membros;
        std::string chave, campoCodigo;
        // Each type sets three things: the members in their required order, the member that serves
        // as key, and the name under which the new code is answered. For "ajudante" that last name
        // is "codigo_embarcador".
        if (tipo == "veiculo") membros = {"placa", "tipo_veiculo"}, chave = "placa", campoCodigo = "codigo_veiculo";
        if (tipo == "motorista")
            membros = {"cpf_motorista", "nome"}, chave = "cpf_motorista", campoCodigo = "codigo_motorista";
        if (tipo == "ajudante") membros = {"cpf_ajudante", "nome"}, chave = "cpf_ajudante", campoCodigo = "codigo_embarcador";
        if (tipo == "transportador")
            membros = {"documento_transportador", "tipo_pessoa", "nome", "razao_social"},
            chave = "documento_transportador", campoCodigo = "codigo_transportador";
        std::string erro;
        // Exactly one record per request: an empty list or one with two entries is refused before
        // j[tipo][0] is read.
        if (!j.is_object() || j.size() != 1 || !j.contains(tipo) || !j[tipo].is_array() || j[tipo].size() != 1)
            return Erro(400, "esperado {\"" + tipo + "\":[{...}]}");
        const Json& o = j[tipo][0];
        if (!Membros(o, membros, erro, tipo) || !Textos(o, erro, tipo)) return Erro(400, erro);
        const std::string valor = o[chave].get<std::string>();
        if (valor.empty()) return Erro(400, chave + " obrigatório");
        if (tipo == "veiculo") {
            // Static, so the pattern is compiled once. regex_match needs the whole text to fit, so
            // "5" passes while "4", "12" and an empty text do not.
            static const std::regex tipos("[123567]");
            if (!std::regex_match(o["tipo_veiculo"].get<std::string>(), tipos))
                return Erro(400, "tipo_veiculo inválido: " + o["tipo_veiculo"].get<std::string>());
        }
        if (tipo != "veiculo" && o["nome"].get<std::string>().empty()) return Erro(400, "nome obrigatório");
        if (tipo == "transportador" && o["tipo_pessoa"] != "pjur" && o["tipo_pessoa"] != "pfis")
            return Erro(400, "tipo_pessoa inválido");
        // Held from the duplicate check to the insertion, so two simultaneous requests with the
        // same key can't both get a code.
        std::lock_guard<std::mutex> lock(mutex_);
        auto& mapa = cadastros_[tipo];
        if (mapa.count(valor)) return Erro(409, Maiuscula(tipo) + " já cadastrado: " + valor);
        // Post-increment: the first insertion gets 7001 and the next 7002, whether that is a
        // record or a trip. Refused requests return earlier and use no code.
        const long long codigo = proximo_++;
        mapa[valor] = codigo;
        Json a = Json::object();
        a[campoCodigo] = codigo;
        return JsonResposta(200, a);
    }
    // status of a trip
    if (!j.is_object() || j.size() != 1 || !j.contains("status_viagem") || !j["status_viagem"].is_object() ||
        j["status_viagem"].size() != 1 || !j["status_viagem"].contains("id_novo_status") ||
        !j["status_viagem"]["id_novo_status"].is_number_integer())
        return Erro(400, "esperado {\"status_viagem\":{\"id_novo_status\":N}}");
    const auto novo = j["status_viagem"]["id_novo_status"].get<long long>();
    if (novo != 1 && novo != 2) return Erro(400, "id_novo_status inválido");
    long long id = 0;
    try {
        size_t fim = 0;
        // stoll throws on text without a number and on overflow, and fim shows whether anything
        // was left over. "7001x" stops at 4 of 5 characters. In all these cases id is 0, which
        // insertion does not hand out, so the lookup below answers 404.
        id = std::stoll(s[1], &fim);
        if (fim != s[1].size()) id = 0;
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = viagens_.find(id);
    if (it == viagens_.end()) return Erro(404, "Viagem não encontrada: " + s[1]);
    Viagem& v = it->second;
    // Cancelled is a final state. A scheduled trip can become effective or cancelled, and an
    // effective one can still be cancelled, but making it effective twice is a conflict.
    if (v.estado == EstadoViagem::Cancelada) return Erro(409, "Viagem cancelada");
    if (novo == 1 && v.estado == EstadoViagem::Efetivada) return Erro(409, "Viagem já efetivada");
    v.estado = novo == 1 ? EstadoViagem::Efetivada : EstadoViagem::Cancelada;
    Json a = Json::object();
    a["cod_viagem"] = id;
    a["status"] = novo == 1 ? "EFETIVADA" : "CANCELADA";
    return JsonResposta(201, a);
}

RespostaFake FakeTrafegus::insereViagem(const RequisicaoGravada& req) {
    const Json j = Json::parse(req.corpo, nullptr, false);
    if (!j.is_object() || j.size() != 1 || !j.contains("viagem") || !j["viagem"].is_array() || j["viagem"].size() != 1)
        return Erro(400, "esperado {\"viagem\":[{...}]}");
    const Json& v = j["viagem"][0];
    std::string erro;
    // Has to come before any v[...] below, because it proves that all twelve members exist. The
    // seven plain ones are checked for text next; the lists and places follow one by one.
    if (!Membros(v,
                 {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo", "documento_transportador", "veiculos",
                  "motoristas", "viag_previsao_inicio", "viag_previsao_fim", "coordenadas", "origem", "locais",
                  "destino"},
                 erro, "viagem"))
        return Erro(400, erro);
    for (const char* n : {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo", "documento_transportador",
                          "viag_previsao_inicio", "viag_previsao_fim", "coordenadas"})
        if (!v[n].is_string()) return Erro(400, std::string("viagem.") + n + " deve ser texto");
    const std::string externo = v["viag_codigo_externo"].get<std::string>();
    if (externo.empty()) return Erro(400, "viag_codigo_externo obrigatório");
    if (v["viag_ttra_codigo"] != "1" && v["viag_ttra_codigo"] != "2") return Erro(400, "viag_ttra_codigo inválido");
    if (v["viag_pgpg_codigo"].get<std::string>().empty()) return Erro(400, "viag_pgpg_codigo obrigatório");
    const std::string inicio = v["viag_previsao_inicio"].get<std::string>();
    const std::string fim = v["viag_previsao_fim"].get<std::string>();
    if (!std::regex_match(inicio, kDataHora) || !std::regex_match(fim, kDataHora))
        return Erro(400, "viag_previsao_inicio e viag_previsao_fim devem ser data e hora");
    // This compares text, not instants. With both written in the same layout and zone, text order
    // is time order; equal values are refused too.
    if (!(inicio < fim)) return Erro(400, "viag_previsao_fim deve ser depois de viag_previsao_inicio");
    if (!v["veiculos"].is_array() || v["veiculos"].empty()) return Erro(400, "veiculos deve ser uma lista não vazia");
    if (!v["motoristas"].is_array() || v["motoristas"].empty())
        return Erro(400, "motoristas deve ser uma lista não vazia");
    for (const Json& p : v["veiculos"])
        if (!Membros(p, {"placa"}, erro, "veiculos[]") || !Textos(p, erro, "veiculos[]")) return Erro(400, erro);
    for (const Json& m : v["motoristas"])
        if (!Membros(m, {"cpf_moto"}, erro, "motoristas[]") || !Textos(m, erro, "motoristas[]")) return Erro(400, erro);
    // The origin may not carry "conhecimentos", whereas the stops and the destination may.
    if (!Local(v["origem"], false, erro, "origem")) return Erro(400, erro);
    if (!v["locais"].is_array() || v["locais"].empty()) return Erro(400, "locais deve ser uma lista não vazia");
    for (const Json& l : v["locais"])
        if (!Local(l, true, erro, "locais[]")) return Erro(400, erro);
    if (!Local(v["destino"], true, erro, "destino")) return Erro(400, erro);

    // Taken once the form is right and kept until the trip is stored, so the records it names and
    // the uniqueness of its external code still hold at insertion.
    std::lock_guard<std::mutex> lock(mutex_);
    // what the trip names must be known to Trafegus
    const std::string documento = v["documento_transportador"].get<std::string>();
    if (!cadastros_["transportador"].count(documento)) return Erro(422, "Transportador não cadastrado: " + documento);
    for (const Json& p : v["veiculos"])
        if (!cadastros_["veiculo"].count(p["placa"].get<std::string>()))
            return Erro(422, "Veículo não cadastrado: " + p["placa"].get<std::string>());
    for (const Json& m : v["motoristas"])
        if (!cadastros_["motorista"].count(m["cpf_moto"].get<std::string>()))
            return Erro(422, "Motorista não cadastrado: " + m["cpf_moto"].get<std::string>());
    // A cancelled trip releases its external code, so the same trip can be sent again and gets a
    // new number.
    for (const auto& [id, outra] : viagens_)
        if (outra.codigoExterno == externo && outra.estado != EstadoViagem::Cancelada)
            return Erro(409, "Viagem já cadastrada para o código externo " + externo + " (cod_viagem " +
                                 std::to_string(id) + ")");
    const long long id = proximo_++;
    // Stores the trip object written out again in compact form, without the surrounding "viagem"
    // list; whitespace from the request is not kept.
    viagens_[id] = Viagem{externo, EstadoViagem::Agendada, v.dump()};
    Json a = Json::object();
    a["cod_viagem"] = id;
    return JsonResposta(200, a);
}

void FakeTrafegus::configura() {
    // this-> is required: inside its own initializer, the plain name would mean the local
    // variable. Capturing this is fine as the class can't be copied.
    auto trata = [this](const RequisicaoGravada& req) { return this->trata(req); };
    servidor_.manipula("*", "/*", trata);
}

void FakeTrafegus::script(const std::string& recurso, Resposta resposta) {
    scripts_.enfileira(recurso, RespostaJson(resposta.status, std::move(resposta.corpo), resposta.atrasoMs));
}

void FakeTrafegus::defineLatencia(int ms, const std::string& recurso) {
    // An empty name becomes an empty filter, which stands for every request. The lambda holds its
    // own copy of recurso because the server keeps it after this call returns.
    servidor_.defineAtraso(ms, recurso.empty() ? ServidorGravador::FiltroRequisicao()
                                               : [recurso](const RequisicaoGravada& r) { return Recurso(r) == recurso; });
}

void FakeTrafegus::derrubaResposta(const std::string& recurso, int vezes) {
    servidor_.derruba([recurso](const RequisicaoGravada& r) { return Recurso(r) == recurso; }, vezes);
}

void FakeTrafegus::reinicia() {
    servidor_.zera();
    servidor_.limpaPerturbacoes();
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_.limpa();
    cadastros_.clear();
    viagens_.clear();
    // Codes start over, so numbers noted before the reset may come to mean other records
    // afterwards. config_ is left as it was.
    proximo_ = 7001;
    carregaConhecidos();
}

void FakeTrafegus::cadastra(const std::string& tipo, const std::string& chave, long long codigo) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Overwrites the code of a key that is already there, skips the checks made on requests and
    // leaves proximo_ alone.
    cadastros_[tipo][chave] = codigo;
}

long long FakeTrafegus::codigo(const std::string& tipo, const std::string& chave) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto t = cadastros_.find(tipo);
    if (t == cadastros_.end()) return 0;
    const auto it = t->second.find(chave);
    return it == t->second.end() ? 0 : it->second;
}

std::map<long long, FakeTrafegus::Viagem> FakeTrafegus::viagens() const {
    // Returns a copy made under the lock, so the caller can walk through it while requests are
    // still being handled.
    std::lock_guard<std::mutex> lock(mutex_);
    return viagens_;
}

std::vector<std::string> FakeTrafegus::recursos() const {
    std::vector<std::string> out;
    // Worked out again from the recorded requests. Credentials play no part in it, so a request
    // refused with 401 still shows its resource.
    for (const auto& r : servidor_.requisicoes()) out.push_back(Recurso(r));
    return out;
}

} // namespace zepra::fakes
