/*
 * Plays a SOAP service on a local server: GET returns the service description or a plain page, and
 * POST runs getRotasPer. atendePost checks a request from the outside in (headers, envelope,
 * operation, parameters, dates, authentication) and then asks proximaResposta what to answer: a
 * queued answer, a fixed one, or demo routes depending on the dates. mutex_ guards the queue and
 * the fixed answer, which tests change while requests arrive. The journal is read back by parsing
 * the recorded requests again, separately from the checks that answered them.
 */
#include "fake_visilog.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace zepra::fakes {

// The pieces are joined into one JSON text without line breaks. The first route has its code as a
// number and a plate, the second has its code as text and an empty plate, so a reader of this data
// has to cope with both forms.
const char* const FakeVisilog::RotasDemo =
    R"([{"ROT_CODROTA":7801,"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20013,"PED_ROTA_SEQ":1,"PED_ROTA":7801},)"
    R"({"PED_DOC":20014,"PED_ROTA_SEQ":2,"PED_ROTA":7801},{"PED_DOC":20016,"PED_ROTA_SEQ":3,"PED_ROTA":7801}]},)"
    R"({"ROT_CODROTA":"7802","ROT_PLACA":"","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":7802}]}])";

namespace {

// The SOAP 1.1 namespace. An envelope of SOAP 1.2 uses another one and is refused.
constexpr const char* NsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

std::string minusculas(std::string s) {
    // Changes ASCII letters only, independent of the locale; the bytes of accented UTF-8
    // characters stay as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// "soap:Body" gives "Body", and a name without a prefix comes back whole. The result points into
// the argument and must not outlive it.
std::string_view localDe(std::string_view nome) {
    const auto p = nome.find(':');
    return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

// pugixml does not resolve namespaces, so this looks for the declaration itself. For "soap:Body"
// it seeks "xmlns:soap" on the node and then on each ancestor, and the nearest one wins. Without a
// prefix it seeks the default "xmlns". An undeclared prefix gives an empty text.
std::string nsDe(pugi::xml_node no) {
    const std::string_view nome = no.name();
    const auto p = nome.find(':');
    const std::string atributo = p == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(nome.substr(0, p));
    for (pugi::xml_node n = no; n && n.type() == pugi::node_element; n = n.parent())
        if (auto a = n.attribute(atributo.c_str())) return a.value();
    return {};
}

// Compares local name and namespace but not the prefix, so a client may choose its own prefixes. A
// null node gives false, which lets callers pass the result of a failed search.
bool eh(pugi::xml_node no, std::string_view local, std::string_view ns) {
    return no && no.type() == pugi::node_element && localDe(no.name()) == local && nsDe(no) == ns;
}

// Leaves out text and comments, so an indented envelope counts the same children as a compact one.
std::vector<pugi::xml_node> elementos(pugi::xml_node pai) {
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node n : pai.children())
        if (n.type() == pugi::node_element) v.push_back(n);
    return v;
}

// Joins the pieces because one value can be split into several nodes, for instance by a comment or
// a CDATA section. Text inside child elements is not included.
std::string texto(pugi::xml_node no) {
    std::string t;
    for (pugi::xml_node n : no.children())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) t += n.value();
    return t;
}

std::string salva(const pugi::xml_document& doc) {
    std::ostringstream out;
    // format_raw adds no indentation or line breaks.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

// Returns the empty Body for the caller to fill. The node is a handle into doc, so it is valid
// only as long as doc lives. The soap prefix declared here is also the one the fault codes refer
// to.
pugi::xml_node corpoEnvelope(pugi::xml_document& doc) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    auto env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = NsEnvelope;
    env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    env.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    return env.append_child("soap:Body");
}

std::string envelopeResultado(const std::string& operacao, const std::string& resultado) {
    pugi::xml_document doc;
    auto resp = corpoEnvelope(doc).append_child((operacao + "Response").c_str());
    // The default namespace set on this element covers the Result child as well, since that has no
    // prefix. For "getRotasPer" the names become getRotasPerResponse and getRotasPerResult.
    resp.append_attribute("xmlns") = FakeVisilog::Namespace;
    // The result travels as text, not as XML: characters such as "<" and "&" are escaped when the
    // document is saved.
    resp.append_child((operacao + "Result").c_str()).append_child(pugi::node_pcdata).set_value(resultado.c_str());
    return salva(doc);
}

std::string envelopeFalha(const std::string& codigo, const std::string& textoFalha) {
    pugi::xml_document doc;
    auto falha = corpoEnvelope(doc).append_child("soap:Fault");
    // faultcode and its siblings carry no prefix, as SOAP 1.1 prescribes, while the value, such as
    // "soap:Client", is a qualified name that relies on the envelope's soap prefix.
    falha.append_child("faultcode").append_child(pugi::node_pcdata).set_value(codigo.c_str());
    falha.append_child("faultstring").append_child(pugi::node_pcdata).set_value(textoFalha.c_str());
    falha.append_child("detail");
    return salva(doc);
}

/// dd/mm/yyyy as days since the epoch; -1 when the text is no such date.
long long diaDe(const std::string& s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return -1;
    // Checking each digit position first means stoi below can't throw and can't accept a sign or a
    // blank.
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return -1;
    using namespace std::chrono;
    // "05/03/2024" is cut into year 2024 from position 6, month 3 from position 3 and day 5 from
    // position 0. A date such as "31/02/2024" passes the digit test but fails ok().
    const year_month_day ymd{year{std::stoi(s.substr(6, 4))}, month{static_cast<unsigned>(std::stoi(s.substr(3, 2)))},
                             day{static_cast<unsigned>(std::stoi(s.substr(0, 2)))}};
    if (!ymd.ok()) return -1;
    return sys_days{ymd}.time_since_epoch().count();
}

// Today by the machine's local calendar, on the same day count as diaDe. At UTC-3, 23:00 on 5
// March is already 6 March in UTC, but this still gives 5 March.
long long hoje() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    using namespace std::chrono;
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    return sys_days{ymd}.time_since_epoch().count();
}

} // namespace

// Header names are compared without regard to case. A missing header and one with an empty value
// both give an empty text.
std::string RequisicaoVisilog::cabecalho(const std::string& nome) const {
    const std::string procurado = minusculas(nome);
    for (const auto& [n, v] : cabecalhos)
        if (minusculas(n) == procurado) return v;
    return {};
}

FakeVisilog::FakeVisilog() : FakeVisilog(Configuracao{}) {}
FakeVisilog::FakeVisilog(Configuracao configuracao) : config_(std::move(configuracao)) {
    // Both handlers capture this, and requests can't reach them until inicia starts the server.
    servidor_.manipula("GET", Caminho, [this](const RequisicaoGravada& r) { return atendeGet(r); });
    servidor_.manipula("POST", Caminho, [this](const RequisicaoGravada& r) { return atendePost(r); });
}
// Runs before any member is destroyed, so the server is told to stop while the state its handlers
// use still exists.
FakeVisilog::~FakeVisilog() { para(); }

int FakeVisilog::inicia(int porta) {
    // Kept because Wsdl writes the port into the service address; with port 0 the real number is
    // known only from this return value.
    porta_ = servidor_.inicia(porta);
    return porta_;
}

void FakeVisilog::para() { servidor_.para(); }

void FakeVisilog::defineResposta(RespostaVisilog resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier fixed answer. It stays in force for each accepted request until it is
    // replaced or restauraRespostas removes it.
    fixa_ = std::make_unique<RespostaVisilog>(std::move(resposta));
}

void FakeVisilog::enfileiraResposta(RespostaVisilog resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Used once, in order of arrival, and ahead of the fixed answer.
    fila_.push_back(std::move(resposta));
}

void FakeVisilog::restauraRespostas() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With the queue empty and no fixed answer, proximaResposta goes back to choosing by dates.
    fila_.clear();
    fixa_.reset();
}

// Only builds the answer, the demo routes plus the configured delay. It has no effect until passed
// to defineResposta or enfileiraResposta.
RespostaVisilog FakeVisilog::respostaLenta() const {
    RespostaVisilog r;
    r.texto = RotasDemo;
    r.atrasoMs = config_.atrasoLentoMs;
    return r;
}

namespace {

/// The journal entry with what a well-formed getRotasPer envelope carries.
RequisicaoVisilog visilogDe(const RequisicaoGravada& g) {
    RequisicaoVisilog r;
    r.metodo = g.metodo;
    r.alvo = g.alvo;
    r.caminho = g.caminho;
    for (const auto& [n, v] : g.cabecalhos) r.cabecalhos.emplace(n, v);
    r.corpo = g.corpo;
    r.status = g.status;
    // From here on, each return hands back what has been filled in so far, so a request that can't
    // be read is still listed, with an empty operacao.
    if (g.metodo != "POST") return r;
    pugi::xml_document doc;
    if (!doc.load_buffer(g.corpo.data(), g.corpo.size())) return r;
    const pugi::xml_node env = doc.document_element();
    if (!eh(env, "Envelope", NsEnvelope)) return r;
    for (pugi::xml_node corpo : env.children()) {
        if (!eh(corpo, "Body", NsEnvelope)) continue;
        const auto ops = elementos(corpo);
        if (ops.size() != 1 || !eh(ops[0], "getRotasPer", FakeVisilog::Namespace)) return r;
        r.operacao = "getRotasPer";
        // Looser than atendePost: number, order and namespace of the parameters are not checked,
        // so a refused request can still show its operation and parameters. If a name occurs
        // twice, the later value stays.
        for (pugi::xml_node p : elementos(ops[0])) r.parametros[std::string(localDe(p.name()))] = texto(p);
    }
    return r;
}

} // namespace

std::vector<RequisicaoVisilog> FakeVisilog::requisicoes() const {
    std::vector<RequisicaoVisilog> v;
    // Parsed anew on each call, so callers get their own copies.
    for (const auto& g : servidor_.requisicoes()) v.push_back(visilogDe(g));
    return v;
}

RequisicaoVisilog FakeVisilog::ultima() const { return visilogDe(servidor_.ultima()); }

long FakeVisilog::total() const { return servidor_.total(); }

void FakeVisilog::zeraContagem() { servidor_.zera(); }

RespostaVisilog FakeVisilog::proximaResposta(const std::string& dateI, const std::string& dateF) {
    {
        // The lock covers just the queue and the fixed answer; the choice by dates below needs no
        // shared state.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!fila_.empty()) {
            RespostaVisilog r = std::move(fila_.front());
            fila_.pop_front();
            return r;
        }
        // Returns a copy, so the fixed answer remains for later requests.
        if (fixa_) return *fixa_;
    }
    RespostaVisilog r;
    const long long h = hoje();
    // Both ends count. On 05/03/2024 the period 01/03/2024 to 05/03/2024 gives the demo routes,
    // while one ending on 04/03/2024, or one with its ends swapped, gives an empty list.
    // atendePost has already refused unreadable dates.
    r.texto = diaDe(dateI) <= h && h <= diaDe(dateF) ? RotasDemo : "[]";
    return r;
}

// Returns an empty text when the authentication is accepted, otherwise the message for the fault.
// The checks go from form to content, each relying on the one before.
std::string FakeVisilog::confereAutenticacao(const std::string& seacAut) const {
    using nlohmann::ordered_json;
    ordered_json aut;
    try {
        // ordered_json keeps the sender's member order, which the comparison with ordem and the
        // one with dump() both need.
        aut = ordered_json::parse(seacAut);
    } catch (const std::exception&) {
        return "SeacAut não é JSON.";
    }
    if (!aut.is_array() || aut.size() != 1 || !aut[0].is_object())
        return "SeacAut deve ser uma lista com um objeto.";
    const ordered_json& o = aut[0];
    const char* const ordem[] = {"AUT_CONTA", "AUT_LOCAL", "AUT_SENHA", "AUT_USUARIO"};
    // Four members exactly, which also keeps ordem[i] in range in the loop.
    if (o.size() != 4) return "SeacAut deve ter AUT_CONTA, AUT_LOCAL, AUT_SENHA e AUT_USUARIO.";
    size_t i = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++i)
        if (it.key() != ordem[i]) return "SeacAut: membros fora de ordem ou desconhecidos.";
    // Types are settled here because get<> further down throws when a value has another type.
    if (!o["AUT_CONTA"].is_number_integer() || !o["AUT_LOCAL"].is_string() || !o["AUT_SENHA"].is_string() ||
        !o["AUT_USUARIO"].is_string())
        return "SeacAut: AUT_CONTA deve ser número e os demais textos.";
    // the exact text: no whitespace, nothing written differently
    if (aut.dump() != seacAut) return "SeacAut não está na forma compacta esperada.";
    // One message for all four values, so the caller does not learn which of them differs.
    if (o["AUT_CONTA"].get<long long>() != config_.conta || o["AUT_LOCAL"].get<std::string>() != config_.local ||
        o["AUT_USUARIO"].get<std::string>() != config_.usuario || o["AUT_SENHA"].get<std::string>() != config_.senha)
        return "Autenticação recusada: conta, local, usuário ou senha inválidos.";
    return {};
}

// Written by hand as text with the current porta_, so it should be asked for after inicia. It
// describes three operations, although atendePost answers two of them with a fault.
std::string FakeVisilog::Wsdl() const {
    const std::string endereco = "http://127.0.0.1:" + std::to_string(porta_) + Caminho;
    // Makes a pair of elements per operation: the request with optional text parameters, and the
    // response with a single text named after the operation plus "Result". envelopeResultado
    // builds the same names.
    auto operacaoTipos = [](const std::string& op, std::initializer_list<const char*> params) {
        std::string s = "<s:element name=\"" + op + "\"><s:complexType><s:sequence>";
        for (const char* p : params)
            s += std::string("<s:element minOccurs=\"0\" maxOccurs=\"1\" name=\"") + p + "\" type=\"s:string\"/>";
        s += "</s:sequence></s:complexType></s:element>";
        s += "<s:element name=\"" + op + "Response\"><s:complexType><s:sequence><s:element minOccurs=\"0\" maxOccurs=\"1\" name=\"" +
             op + "Result\" type=\"s:string\"/></s:sequence></s:complexType></s:element>";
        return s;
    };
    const char* ops[] = {"getRotas", "deletePedidosLote", "getRotasPer"};
    std::string w = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<wsdl:definitions xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"http://tempuri.org/\""
                    " xmlns:s=\"http://www.w3.org/2001/XMLSchema\" xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
                    " targetNamespace=\"http://tempuri.org/\">"
                    "<wsdl:types><s:schema elementFormDefault=\"qualified\" targetNamespace=\"http://tempuri.org/\">";
    w += operacaoTipos("getRotas", {"SeacAut", "Lote", "status", "codRota", "date"});
    w += operacaoTipos("deletePedidosLote", {"SeacAut", "Lote", "Justificativa"});
    // The order of these parameters must stay the same as in esperados in atendePost, because a
    // client generated from this description sends them in this sequence.
    w += operacaoTipos("getRotasPer", {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"});
    w += "</s:schema></wsdl:types>";
    for (const char* op : ops) {
        // The names ending in SoapIn and SoapOut are referred to by the portType below, so the two
        // have to change together.
        w += std::string("<wsdl:message name=\"") + op + "SoapIn\"><wsdl:part name=\"parameters\" element=\"tns:" + op + "\"/></wsdl:message>";
        w += std::string("<wsdl:message name=\"") + op + "SoapOut\"><wsdl:part name=\"parameters\" element=\"tns:" + op + "Response\"/></wsdl:message>";
    }
    w += "<wsdl:portType name=\"VisiLog_Rotas_PRO_WSSoap\">";
    for (const char* op : ops)
        w += std::string("<wsdl:operation name=\"") + op + "\"><wsdl:input message=\"tns:" + op +
             "SoapIn\"/><wsdl:output message=\"tns:" + op + "SoapOut\"/></wsdl:operation>";
    w += "</wsdl:portType><wsdl:binding name=\"VisiLog_Rotas_PRO_WSSoap\" type=\"tns:VisiLog_Rotas_PRO_WSSoap\">"
         "<soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\"/>";
    for (const char* op : ops)
        w += std::string("<wsdl:operation name=\"") + op + "\"><soap:operation soapAction=\"http://tempuri.org/" + op +
             "\" style=\"document\"/><wsdl:input><soap:body use=\"literal\"/></wsdl:input>"
             "<wsdl:output><soap:body use=\"literal\"/></wsdl:output></wsdl:operation>";
    // The service points to the binding and the binding to the portType, by name; the address is
    // the one part that changes from run to run.
    w += "</wsdl:binding><wsdl:service name=\"VisiLog_Rotas_PRO_WS\"><wsdl:port name=\"VisiLog_Rotas_PRO_WSSoap\""
         " binding=\"tns:VisiLog_Rotas_PRO_WSSoap\"><soap:address location=\"" + endereco +
         "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    return w;
}

RespostaFake FakeVisilog::atendeGet(const RequisicaoGravada& req) const {
    // ASP.NET answers the description at ?wsdl (any case), a help page otherwise
    const auto q = req.alvo.find('?');
    // The whole query has to be "wsdl" in any case: "?WSDL" gives the description, "?wsdl=1" and
    // no query give the page.
    if (q != std::string::npos && minusculas(req.alvo.substr(q + 1)) == "wsdl")
        return {200, Wsdl(), "text/xml; charset=utf-8"};
    return {200, "<html><body>VisiLog_Rotas_PRO_WS</body></html>", "text/html; charset=utf-8"};
}

RespostaFake FakeVisilog::atendePost(const RequisicaoGravada& req) {
    auto xml = [](int status, std::string corpo) { return RespostaFake{status, std::move(corpo), "text/xml; charset=utf-8"}; };
    // soap:Client marks requests that are malformed; refusals of their content use soap:Server.
    // Both go out with status 500, which SOAP 1.1 over HTTP prescribes for faults.
    auto falhaCliente = [&](const std::string& motivo) { return xml(500, envelopeFalha("soap:Client", motivo)); };

    const std::string tipo = minusculas(req.cabecalho("Content-Type").value_or(""));
    // "text/xml; charset=utf-8" passes, whereas the SOAP 1.2 type "application/soap+xml" gets 415
    // as plain text, not as a fault.
    if (tipo.rfind("text/xml", 0) != 0) return {415, "Unsupported Media Type", "text/plain"};
    const std::string acaoOriginal = req.cabecalho("SOAPAction").value_or("");
    std::string acao = acaoOriginal;
    // The action is accepted with or without quotes. The length test keeps a lone quote from being
    // taken as both the opening and the closing one.
    if (acao.size() >= 2 && acao.front() == '"' && acao.back() == '"') acao = acao.substr(1, acao.size() - 2);
    std::string operacao;
    for (const char* op : {"getRotas", "deletePedidosLote", "getRotasPer"})
        if (acao == std::string(Namespace) + op) operacao = op;
    if (operacao.empty())
        return falhaCliente("Server did not recognize the value of HTTP Header SOAPAction: " + acaoOriginal + ".");

    pugi::xml_document doc;
    // parse_doctype is needed because pugixml drops the declaration by default; without it the
    // loop below could not find one, and SOAP messages may not contain a DTD.
    const auto lido = doc.load_buffer(req.corpo.data(), req.corpo.size(), pugi::parse_default | pugi::parse_doctype);
    bool temDoctype = false;
    for (pugi::xml_node n : doc.children()) temDoctype = temDoctype || n.type() == pugi::node_doctype;
    const pugi::xml_node env = doc.document_element();
    pugi::xml_node corpo;
    // Keeps the first Body. If parsing failed, env may be null, and a null pugixml node has no
    // children, so these steps do nothing and the test below refuses the request.
    for (pugi::xml_node n : env.children())
        if (!corpo && eh(n, "Body", NsEnvelope)) corpo = n;
    const auto filhosCorpo = corpo ? elementos(corpo) : std::vector<pugi::xml_node>{};
    if (!lido || temDoctype || !eh(env, "Envelope", NsEnvelope) || !corpo || filhosCorpo.size() != 1)
        return falhaCliente("Server was unable to read request.");
    const pugi::xml_node op = filhosCorpo.front();
    // Header and body must name the same operation; a getRotasPer action with a getRotas body is
    // refused.
    if (!eh(op, operacao, Namespace))
        return falhaCliente("Server was unable to read request: the body does not hold " + operacao + ".");
    if (operacao != "getRotasPer")
        return xml(500, envelopeFalha("soap:Server", "Operação " + operacao + " não disponível neste serviço."));

    const char* const esperados[] = {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"};
    std::map<std::string, std::string> parametros;
    const auto params = elementos(op);
    // The count is settled first, so params[i] stays in range and a surplus or missing parameter
    // is refused.
    bool formaCerta = params.size() == 6;
    for (size_t i = 0; formaCerta && i < 6; ++i) {
        // A parameter may hold text only. Names are compared by position, so swapping dateI and
        // dateF in the envelope is an error.
        formaCerta = eh(params[i], esperados[i], Namespace) && elementos(params[i]).empty();
        if (formaCerta) parametros[esperados[i]] = texto(params[i]);
    }
    if (!formaCerta)
        return falhaCliente("getRotasPer espera SeacAut, Lote, status, codRota, dateI e dateF, nesta ordem, em http://tempuri.org/.");
    // Comes before the authentication, so a request wrong in both respects gets the message about
    // the dates.
    if (diaDe(parametros["dateI"]) < 0 || diaDe(parametros["dateF"]) < 0)
        return xml(500, envelopeFalha("soap:Server", "Datas dateI e dateF devem estar em dd/mm/aaaa."));
    if (const std::string erro = confereAutenticacao(parametros["SeacAut"]); !erro.empty())
        return xml(500, envelopeFalha("soap:Server", erro));

    // Asked for only after every check has passed, so a refused request does not use up a queued
    // answer.
    const RespostaVisilog resposta = proximaResposta(parametros["dateI"], parametros["dateF"]);
    RespostaFake r;
    switch (resposta.tipo) {
    case RespostaVisilog::Tipo::Resultado: r = xml(200, envelopeResultado(operacao, resposta.texto)); break;
    case RespostaVisilog::Tipo::FalhaSoap: r = xml(500, envelopeFalha("soap:Server", resposta.texto)); break;
    case RespostaVisilog::Tipo::Http500:
        // An HTML page with status 500, which a client can't read as a SOAP fault, unlike
        // FalhaSoap with the same status.
        r = {500,
             "<html><head><title>Runtime Error</title></head><body><h1>Server Error in '/Visilog_Rotas_PR_G' "
             "Application.</h1></body></html>",
             "text/html; charset=utf-8"};
        break;
    }
    // Set after the switch so that the delay applies to all three kinds of answer.
    r.atrasoMs = resposta.atrasoMs;
    return r;
}

} // namespace zepra::fakes
