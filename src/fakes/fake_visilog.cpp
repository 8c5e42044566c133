#include "fake_visilog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <stdexcept>

namespace zepra::fakes {

const char* const FakeVisilog::RotasDemo =
    R"([{"ROT_CODROTA":7801,"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20013,"PED_ROTA_SEQ":1,"PED_ROTA":7801},)"
    R"({"PED_DOC":20014,"PED_ROTA_SEQ":2,"PED_ROTA":7801},{"PED_DOC":20016,"PED_ROTA_SEQ":3,"PED_ROTA":7801}]},)"
    R"({"ROT_CODROTA":"7802","ROT_PLACA":"","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":7802}]}])";

namespace {

constexpr const char* NsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";

std::string minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string_view localDe(std::string_view nome) {
    const auto p = nome.find(':');
    return p == std::string_view::npos ? nome : nome.substr(p + 1);
}

std::string nsDe(pugi::xml_node no) {
    const std::string_view nome = no.name();
    const auto p = nome.find(':');
    const std::string atributo = p == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(nome.substr(0, p));
    for (pugi::xml_node n = no; n && n.type() == pugi::node_element; n = n.parent())
        if (auto a = n.attribute(atributo.c_str())) return a.value();
    return {};
}

bool eh(pugi::xml_node no, std::string_view local, std::string_view ns) {
    return no && no.type() == pugi::node_element && localDe(no.name()) == local && nsDe(no) == ns;
}

std::vector<pugi::xml_node> elementos(pugi::xml_node pai) {
    std::vector<pugi::xml_node> v;
    for (pugi::xml_node n : pai.children())
        if (n.type() == pugi::node_element) v.push_back(n);
    return v;
}

std::string texto(pugi::xml_node no) {
    std::string t;
    for (pugi::xml_node n : no.children())
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) t += n.value();
    return t;
}

std::string salva(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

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
    resp.append_attribute("xmlns") = FakeVisilog::Namespace;
    resp.append_child((operacao + "Result").c_str()).append_child(pugi::node_pcdata).set_value(resultado.c_str());
    return salva(doc);
}

std::string envelopeFalha(const std::string& codigo, const std::string& textoFalha) {
    pugi::xml_document doc;
    auto falha = corpoEnvelope(doc).append_child("soap:Fault");
    falha.append_child("faultcode").append_child(pugi::node_pcdata).set_value(codigo.c_str());
    falha.append_child("faultstring").append_child(pugi::node_pcdata).set_value(textoFalha.c_str());
    falha.append_child("detail");
    return salva(doc);
}

/// dd/mm/yyyy as days since the epoch; -1 when the text is no such date.
long long diaDe(const std::string& s) {
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return -1;
    for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (s[i] < '0' || s[i] > '9') return -1;
    using namespace std::chrono;
    const year_month_day ymd{year{std::stoi(s.substr(6, 4))}, month{static_cast<unsigned>(std::stoi(s.substr(3, 2)))},
                             day{static_cast<unsigned>(std::stoi(s.substr(0, 2)))}};
    if (!ymd.ok()) return -1;
    return sys_days{ymd}.time_since_epoch().count();
}

long long hoje() {
    const std::time_t agora = std::time(nullptr);
    std::tm local{};
    localtime_r(&agora, &local);
    using namespace std::chrono;
    const year_month_day ymd{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                             day{static_cast<unsigned>(local.tm_mday)}};
    return sys_days{ymd}.time_since_epoch().count();
}

} // namespace

std::string RequisicaoVisilog::cabecalho(const std::string& nome) const {
    const std::string procurado = minusculas(nome);
    for (const auto& [n, v] : cabecalhos)
        if (minusculas(n) == procurado) return v;
    return {};
}

FakeVisilog::FakeVisilog() : FakeVisilog(Configuracao{}) {}
FakeVisilog::FakeVisilog(Configuracao configuracao) : config_(std::move(configuracao)) {}
FakeVisilog::~FakeVisilog() { para(); }

int FakeVisilog::inicia(int porta) {
    para();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = false;
    }
    servidor_ = std::make_unique<httplib::Server>();
    configuraRotas();
    if (porta == 0) {
        porta_ = servidor_->bind_to_any_port("127.0.0.1");
        if (porta_ <= 0) throw std::runtime_error("fake Visilog: nenhuma porta livre em 127.0.0.1");
    } else {
        if (!servidor_->bind_to_port("127.0.0.1", porta))
            throw std::runtime_error("fake Visilog: a porta " + std::to_string(porta) + " de 127.0.0.1 está ocupada");
        porta_ = porta;
    }
    thread_ = std::thread([s = servidor_.get()] { s->listen_after_bind(); });
    // stop() is ignored until the accept loop runs; wait for it so a quick para() cannot hang
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return porta_;
}

void FakeVisilog::para() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = true;
    }
    parado_.notify_all();
    if (servidor_) servidor_->stop();
    if (thread_.joinable()) thread_.join();
    servidor_.reset();
}

void FakeVisilog::espera(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    parado_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return parando_; });
}

void FakeVisilog::defineResposta(RespostaVisilog resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    fixa_ = std::make_unique<RespostaVisilog>(std::move(resposta));
}

void FakeVisilog::enfileiraResposta(RespostaVisilog resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    fila_.push_back(std::move(resposta));
}

void FakeVisilog::restauraRespostas() {
    std::lock_guard<std::mutex> lock(mutex_);
    fila_.clear();
    fixa_.reset();
}

RespostaVisilog FakeVisilog::respostaLenta() const {
    RespostaVisilog r;
    r.texto = RotasDemo;
    r.atrasoMs = config_.atrasoLentoMs;
    return r;
}

std::vector<RequisicaoVisilog> FakeVisilog::requisicoes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recebidas_;
}

RequisicaoVisilog FakeVisilog::ultima() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recebidas_.empty()) throw std::logic_error("o serviço Visilog de teste não recebeu requisições");
    return recebidas_.back();
}

long FakeVisilog::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<long>(recebidas_.size());
}

void FakeVisilog::zeraContagem() {
    std::lock_guard<std::mutex> lock(mutex_);
    recebidas_.clear();
}

void FakeVisilog::registra(const RequisicaoVisilog& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    recebidas_.push_back(r);
}

RespostaVisilog FakeVisilog::proximaResposta(const std::string& dateI, const std::string& dateF) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!fila_.empty()) {
            RespostaVisilog r = std::move(fila_.front());
            fila_.pop_front();
            return r;
        }
        if (fixa_) return *fixa_;
    }
    RespostaVisilog r;
    const long long h = hoje();
    r.texto = diaDe(dateI) <= h && h <= diaDe(dateF) ? RotasDemo : "[]";
    return r;
}

std::string FakeVisilog::confereAutenticacao(const std::string& seacAut) const {
    using nlohmann::ordered_json;
    ordered_json aut;
    try {
        aut = ordered_json::parse(seacAut);
    } catch (const std::exception&) {
        return "SeacAut não é JSON.";
    }
    if (!aut.is_array() || aut.size() != 1 || !aut[0].is_object())
        return "SeacAut deve ser uma lista com um objeto.";
    const ordered_json& o = aut[0];
    const char* const ordem[] = {"AUT_CONTA", "AUT_LOCAL", "AUT_SENHA", "AUT_USUARIO"};
    if (o.size() != 4) return "SeacAut deve ter AUT_CONTA, AUT_LOCAL, AUT_SENHA e AUT_USUARIO.";
    size_t i = 0;
    for (auto it = o.begin(); it != o.end(); ++it, ++i)
        if (it.key() != ordem[i]) return "SeacAut: membros fora de ordem ou desconhecidos.";
    if (!o["AUT_CONTA"].is_number_integer() || !o["AUT_LOCAL"].is_string() || !o["AUT_SENHA"].is_string() ||
        !o["AUT_USUARIO"].is_string())
        return "SeacAut: AUT_CONTA deve ser número e os demais textos.";
    // the exact text: no whitespace, nothing written differently
    if (aut.dump() != seacAut) return "SeacAut não está na forma compacta esperada.";
    if (o["AUT_CONTA"].get<long long>() != config_.conta || o["AUT_LOCAL"].get<std::string>() != config_.local ||
        o["AUT_USUARIO"].get<std::string>() != config_.usuario || o["AUT_SENHA"].get<std::string>() != config_.senha)
        return "Autenticação recusada: conta, local, usuário ou senha inválidos.";
    return {};
}

std::string FakeVisilog::Wsdl() const {
    const std::string endereco = "http://127.0.0.1:" + std::to_string(porta_) + Caminho;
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
    w += operacaoTipos("getRotasPer", {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"});
    w += "</s:schema></wsdl:types>";
    for (const char* op : ops) {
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
    w += "</wsdl:binding><wsdl:service name=\"VisiLog_Rotas_PRO_WS\"><wsdl:port name=\"VisiLog_Rotas_PRO_WSSoap\""
         " binding=\"tns:VisiLog_Rotas_PRO_WSSoap\"><soap:address location=\"" + endereco +
         "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    return w;
}

void FakeVisilog::configuraRotas() {
    auto& s = *servidor_;
    auto inicio = [](const httplib::Request& req) {
        RequisicaoVisilog r;
        r.metodo = req.method;
        r.alvo = req.target;
        r.caminho = req.path;
        for (const auto& [n, v] : req.headers) r.cabecalhos.emplace(n, v);
        r.corpo = req.body;
        return r;
    };

    s.Get(Caminho, [this, inicio](const httplib::Request& req, httplib::Response& res) {
        RequisicaoVisilog r = inicio(req);
        // ASP.NET answers the description at ?wsdl (any case), a help page otherwise
        const auto q = req.target.find('?');
        if (q != std::string::npos && minusculas(req.target.substr(q + 1)) == "wsdl") {
            res.status = 200;
            res.set_content(Wsdl(), "text/xml; charset=utf-8");
        } else {
            res.status = 200;
            res.set_content("<html><body>VisiLog_Rotas_PRO_WS</body></html>", "text/html; charset=utf-8");
        }
        r.status = res.status;
        registra(r);
    });

    s.Post(Caminho, [this, inicio](const httplib::Request& req, httplib::Response& res) {
        RequisicaoVisilog r = inicio(req);
        auto responde = [&](int status, const std::string& corpo, const char* tipo = "text/xml; charset=utf-8") {
            res.status = status;
            res.set_content(corpo, tipo);
            r.status = status;
        };
        auto falhaCliente = [&](const std::string& motivo) { responde(500, envelopeFalha("soap:Client", motivo)); };

        const std::string tipo = minusculas(req.get_header_value("Content-Type"));
        if (tipo.rfind("text/xml", 0) != 0) {
            responde(415, "Unsupported Media Type", "text/plain");
            registra(r);
            return;
        }
        std::string acao = req.get_header_value("SOAPAction");
        if (acao.size() >= 2 && acao.front() == '"' && acao.back() == '"') acao = acao.substr(1, acao.size() - 2);
        std::string operacao;
        for (const char* op : {"getRotas", "deletePedidosLote", "getRotasPer"})
            if (acao == std::string(Namespace) + op) operacao = op;
        if (operacao.empty()) {
            falhaCliente("Server did not recognize the value of HTTP Header SOAPAction: " + req.get_header_value("SOAPAction") + ".");
            registra(r);
            return;
        }

        pugi::xml_document doc;
        const auto lido = doc.load_buffer(req.body.data(), req.body.size(), pugi::parse_default | pugi::parse_doctype);
        bool temDoctype = false;
        for (pugi::xml_node n : doc.children()) temDoctype = temDoctype || n.type() == pugi::node_doctype;
        const pugi::xml_node env = doc.document_element();
        pugi::xml_node corpo;
        for (pugi::xml_node n : env.children())
            if (!corpo && eh(n, "Body", NsEnvelope)) corpo = n;
        const auto filhosCorpo = corpo ? elementos(corpo) : std::vector<pugi::xml_node>{};
        if (!lido || temDoctype || !eh(env, "Envelope", NsEnvelope) || !eh(corpo, "Body", NsEnvelope) || filhosCorpo.size() != 1) {
            falhaCliente("Server was unable to read request.");
            registra(r);
            return;
        }
        const pugi::xml_node op = filhosCorpo.front();
        if (!eh(op, operacao, Namespace)) {
            falhaCliente("Server was unable to read request: the body does not hold " + operacao + ".");
            registra(r);
            return;
        }
        r.operacao = operacao;
        if (operacao != "getRotasPer") {
            responde(500, envelopeFalha("soap:Server", "Operação " + operacao + " não disponível neste serviço."));
            registra(r);
            return;
        }
        const char* const esperados[] = {"SeacAut", "Lote", "status", "codRota", "dateI", "dateF"};
        const auto params = elementos(op);
        bool formaCerta = params.size() == 6;
        for (size_t i = 0; formaCerta && i < 6; ++i) {
            formaCerta = eh(params[i], esperados[i], Namespace) && elementos(params[i]).empty();
            if (formaCerta) r.parametros[esperados[i]] = texto(params[i]);
        }
        if (!formaCerta) {
            falhaCliente("getRotasPer espera SeacAut, Lote, status, codRota, dateI e dateF, nesta ordem, em http://tempuri.org/.");
            registra(r);
            return;
        }
        if (diaDe(r.parametros["dateI"]) < 0 || diaDe(r.parametros["dateF"]) < 0) {
            responde(500, envelopeFalha("soap:Server", "Datas dateI e dateF devem estar em dd/mm/aaaa."));
            registra(r);
            return;
        }
        if (const std::string erro = confereAutenticacao(r.parametros["SeacAut"]); !erro.empty()) {
            responde(500, envelopeFalha("soap:Server", erro));
            registra(r);
            return;
        }

        const RespostaVisilog resposta = proximaResposta(r.parametros["dateI"], r.parametros["dateF"]);
        if (resposta.atrasoMs > 0) espera(resposta.atrasoMs);
        switch (resposta.tipo) {
        case RespostaVisilog::Tipo::Resultado: responde(200, envelopeResultado(operacao, resposta.texto)); break;
        case RespostaVisilog::Tipo::FalhaSoap: responde(500, envelopeFalha("soap:Server", resposta.texto)); break;
        case RespostaVisilog::Tipo::Http500:
            responde(500, "<html><head><title>Runtime Error</title></head><body><h1>Server Error in '/Visilog_Rotas_PR_G' Application.</h1></body></html>",
                     "text/html; charset=utf-8");
            break;
        }
        registra(r);
    });
}

} // namespace zepra::fakes
