/*
 * Imitates over HTTP a service that looks up a company's registrations, giving canned answers and
 * logging the requests it gets. inicia registers the routes on a new httplib server and hands it
 * to local_; the handler on Caminho then checks the login, the headers and the group before
 * choosing an answer. A response set through defineResposta wins over the built-in one from
 * respostaPadrao. Test code and handlers share respostas_ and recebidas_, so every access to
 * either takes mutex_.
 */
#include "fake_nfe_manager.h"

#include <httplib.h>

namespace zepra::fakes {
namespace {

std::string decodificaBase64(const std::string& in) {
    static const std::string alfabeto =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // bits is the number of pending bits less 8, so a byte comes out once it reaches 0 or more.
    // For "TWE=", T (19) gives bits -2; W (22) makes valor 1238 and bits 4, and 1238 >> 4 is 77,
    // 'M'; E (4) brings bits from -4 to 2 and yields 'a'; '=' stops.
    int valor = 0, bits = -8;
    for (char c : in) {
        if (c == '=') break;
        const auto p = alfabeto.find(c);
        // One foreign character empties the whole result, which then has no colon, so the login
        // check fails.
        if (p == std::string::npos) return {};
        valor = (valor << 6) + static_cast<int>(p);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((valor >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

// All twelve arguments are strings, so the compiler cannot notice two swapped; callers must match
// this order by hand.
Inscricao inscricao(std::string ie, std::string cnpj, std::string uf, std::string cSit,
                    std::string nome, std::string fantasia, std::string rua, std::string nro,
                    std::string bairro, std::string cMun, std::string xMun, std::string cep) {
    Inscricao i;
    i.IE = std::move(ie);
    i.CNPJ = std::move(cnpj);
    i.UF = std::move(uf);
    i.cSit = std::move(cSit);
    i.xNome = std::move(nome);
    i.xFant = std::move(fantasia);
    i.xLgr = std::move(rua);
    i.nro = std::move(nro);
    i.xBairro = std::move(bairro);
    i.cMun = std::move(cMun);
    i.xMun = std::move(xMun);
    i.CEP = std::move(cep);
    return i;
}

RespostaFake xml(std::string corpo) {
    RespostaFake r;
    r.corpo = std::move(corpo);
    return r;
}

} // namespace

FakeNfeManager::FakeNfeManager() : FakeNfeManager(Configuracao{}) {}

FakeNfeManager::FakeNfeManager(Configuracao configuracao) : config_(std::move(configuracao)) {}

// The route handlers capture this, so para() is called while the members they use still exist.
FakeNfeManager::~FakeNfeManager() { para(); }

// Compares cnpj exactly as received, while the XML carries what Digitos makes of it. The cases
// with a literal state answer for that state whatever uf was asked; the slow, the large and the
// unlisted company echo uf. Accented letters in the names are written as numeric character
// references, which the reader of the answer has to decode.
RespostaFake FakeNfeManager::respostaPadrao(const std::string& cnpj, const std::string& uf) const {
    const std::string d = Digitos(cnpj);
    if (cnpj == CnpjHabilitado)
        return xml(RetConsCad(
            "111", "Consulta cadastro com uma ocorr\xC3\xAAncia", "SP", d,
            {inscricao("110042490114", d, "SP", "1", "SUPERMERCADO S&#195;O JO&#195;O LTDA",
                       "S&#195;O JO&#195;O SUPERMERCADOS", "RUA VOLUNTARIOS DA PATRIA", "1500",
                       "SANTANA", "3550308", "SAO PAULO", "02011000")}));
    if (cnpj == CnpjNaoHabilitado) {
        // no xMun: the town comes from the IBGE code
        Inscricao i = inscricao("0623079040081", d, "MG", "0", "PADARIA P&#195;O &amp; CIA LTDA",
                                "P&#195;O &amp; CIA", "AVENIDA AFONSO PENA", "3200",
                                "FUNCION&#193;RIOS", "3106200", "", "30130009");
        i.xCpl = "LOJA 2";
        return xml(RetConsCad("111", "Consulta cadastro com uma ocorr\xC3\xAAncia", "MG", d, {i}));
    }
    // The entry with cSit 0 comes first, so a client that simply takes the first one misses the
    // registration with cSit 1.
    if (cnpj == CnpjVariasHabilitada)
        return xml(RetConsCad(
            "112", "Consulta cadastro com mais de uma ocorr\xC3\xAAncia", "SC", d,
            {inscricao("999888777", d, "SC", "0", "RESTAURANTE SABOR CASEIRO LTDA", "",
                       "RUA ANTIGA", "12", "CENTRO", "4209102", "JOINVILLE", "89201000"),
             inscricao("255876123", d, "SC", "1", "RESTAURANTE SABOR CASEIRO LTDA",
                       "SABOR CASEIRO", "RODOVIA ADMAR GONZAGA", "S/N", "ITACORUBI", "4205407",
                       "FLORIAN&#211;POLIS", "88034000")}));
    if (cnpj == CnpjVariasBloqueada)
        return xml(RetConsCad(
            "112", "Consulta cadastro com mais de uma ocorr\xC3\xAAncia", "GO", d,
            {inscricao("555444333", d, "GO", "0", "EMP&#211;RIO &#212;MEGA COM&#201;RCIO DE ALIMENTOS LTDA",
                       "", "AVENIDA T-63", "1200", "SETOR BUENO", "5208707", "GOIANIA", "74230100"),
             inscricao("104567893", d, "GO", "2", "EMP&#211;RIO &#212;MEGA COM&#201;RCIO DE ALIMENTOS LTDA",
                       "EMP&#211;RIO &#212;MEGA", "RUA &#218;RSULA PAULINO", "77", "SETOR BUENO",
                       "5208707", "GOI&#194;NIA", "74210020")}));
    if (cnpj == CnpjExcecao) {
        RespostaFake r;
        r.tipo = "text/plain; charset=UTF-8";
        r.corpo = "EspdManNFeException|Falha na consulta de cadastro: webservice da SEFAZ-PE "
                  "indispon\xC3\xADvel no momento;";
        return r;
    }
    if (cnpj == CnpjLento) {
        RespostaFake r = xml(RetConsCad(
            "111", "Consulta cadastro com uma ocorr\xC3\xAAncia", uf, d,
            {inscricao("123456789", d, uf, "1", "EMPRESA DE RESPOSTA LENTA LTDA", "", "RUA DA DEMORA",
                       "1", "CENTRO", "3550308", "SAO PAULO", "01001000")}));
        // Just stores the delay; the route handler does the waiting, after it has let go of
        // mutex_.
        r.atrasoMs = config_.atrasoLentoMs;
        return r;
    }
    if (cnpj == CnpjGrande) {
        // a company with many registrations in the state: the answer passes 4000 characters
        std::vector<Inscricao> filiais;
        // The last of the 14 entries is the one with cSit 1, so a reader that stops early misses
        // it. For n = 3 the suffix 03 gives IE 700000003, number 300 and CEP 01010300.
        for (int n = 1; n <= 14; ++n) {
            const std::string sufixo = (n < 10 ? "0" : "") + std::to_string(n);
            filiais.push_back(inscricao("7000000" + sufixo, d, uf, n == 14 ? "1" : "0",
                                        "REDE DE LOJAS MUITAS FILIAIS LTDA", "LOJAS MUITAS",
                                        "AVENIDA DAS FILIAIS", std::to_string(100 * n),
                                        "DISTRITO INDUSTRIAL", "3550308", "SAO PAULO",
                                        "0101" + sufixo + "00"));
        }
        return xml(RetConsCad("112", "Consulta cadastro com mais de uma ocorr\xC3\xAAncia", uf, d,
                              filiais));
    }
    return xml(RetConsCad("259",
                          "Rejei&#231;&#227;o: CNPJ da consulta n&#227;o cadastrado como "
                          "contribuinte na UF",
                          uf, d, {}));
}

int FakeNfeManager::inicia(int porta) {
    auto servidor = std::make_unique<httplib::Server>();
    configuraRotas(*servidor);
    porta_ = local_.inicia(std::move(servidor), porta, "fake NF-e");
    return porta_;
}

void FakeNfeManager::para() { local_.para(); }

void FakeNfeManager::configuraRotas(httplib::Server& s) {
    s.Get(Caminho, [this](const httplib::Request& req, httplib::Response& res) {
        RequisicaoRecebida r;
        r.metodo = req.method;
        r.caminho = req.path;
        r.alvo = req.target;
        for (const auto& [nome, valor] : req.params) r.parametros[nome] = valor;
        for (const char* nome : {"encode", "cnpj", "grupo"})
            if (req.has_header(nome)) r.cabecalhos[nome] = req.get_header_value(nome);

        const std::string autorizacao = req.get_header_value("Authorization");
        if (autorizacao.rfind("Basic ", 0) == 0) {
            const std::string credenciais = decodificaBase64(autorizacao.substr(6));
            // Splits at the first colon, so a password may hold others: "ana:x:y" is user ana,
            // password x:y. Without a colon the whole text becomes the user, and the npos test
            // rejects the login before dp + 1 is used.
            const auto dp = credenciais.find(':');
            r.usuario = credenciais.substr(0, dp);
            r.autenticado = dp != std::string::npos && r.usuario == config_.usuario &&
                            credenciais.substr(dp + 1) == config_.senha;
        }

        auto parametro = [&r](const char* nome) {
            auto it = r.parametros.find(nome);
            return it == r.parametros.end() ? std::string() : it->second;
        };
        // The odd default makes an absent header differ from an absent parameter, which reads as
        // empty; otherwise a request lacking both cnpj values would pass the comparison.
        auto cabecalho = [&r](const char* nome) {
            auto it = r.cabecalhos.find(nome);
            return it == r.cabecalhos.end() ? std::string("\x01") : it->second;
        };

        if (!r.autenticado) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"ManagerAPIWeb\"");
            res.set_content("Usuario ou senha invalidos", "text/plain");
        } else if (cabecalho("encode") != "true" || cabecalho("cnpj") != parametro("cnpj") ||
                   cabecalho("grupo") != parametro("grupo") || parametro("CNPJConsCad").empty() ||
                   parametro("UF").empty()) {
            res.status = 400;
            res.set_content("Requisicao invalida: cabecalhos encode, cnpj e grupo e parametros "
                            "CNPJConsCad e UF sao obrigatorios",
                            "text/plain");
        } else if (!config_.grupo.empty() && parametro("grupo") != config_.grupo) {
            // An unknown group still answers 200, with the error in the body. An empty
            // config_.grupo turns this check off.
            res.status = 200;
            res.set_content("EspdManNFeException|Grupo " + parametro("grupo") + " nao encontrado;",
                            "text/plain");
        } else {
            RespostaFake resposta;
            {
                // The answer is copied under the lock and the lock released before any delay, so a
                // slow answer does not hold up other requests or the test's own calls.
                std::lock_guard<std::mutex> lock(mutex_);
                auto it = respostas_.find(parametro("CNPJConsCad"));
                resposta = it != respostas_.end()
                               ? it->second
                               : respostaPadrao(parametro("CNPJConsCad"), parametro("UF"));
            }
            if (resposta.atrasoMs > 0) local_.espera(resposta.atrasoMs);
            res.status = resposta.status;
            res.set_content(resposta.corpo, resposta.tipo.c_str());
        }
        r.status = res.status;
        // Logged before the handler returns, and httplib sends the answer after that, so a client
        // holding its answer finds the request already counted.
        registra(r);
    });
    // anything else counts too: a test asserting "no request" must see stray ones
    auto outro = [this](const httplib::Request& req, httplib::Response& res) {
        // Parameters are not stored here, so these requests count in total() but not in
        // requisicoesPara().
        RequisicaoRecebida r;
        r.metodo = req.method;
        r.caminho = req.path;
        r.status = 404;
        res.status = 404;
        registra(r);
    };
    // httplib tries routes in the order they were added, so these catch-alls must follow Caminho
    // or they would take its requests.
    s.Get(".*", outro);
    s.Post(".*", outro);
}

void FakeNfeManager::registra(const RequisicaoRecebida& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    recebidas_.push_back(r);
}

// The key must equal the CNPJConsCad parameter character for character; a second call for the same
// key replaces the first.
void FakeNfeManager::defineResposta(const std::string& cnpj, RespostaFake resposta) {
    std::lock_guard<std::mutex> lock(mutex_);
    respostas_[cnpj] = std::move(resposta);
}

void FakeNfeManager::restauraRespostas() {
    std::lock_guard<std::mutex> lock(mutex_);
    respostas_.clear();
}

long FakeNfeManager::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<long>(recebidas_.size());
}

// Refused requests to Caminho count as well, because the route stores the parameters before it
// checks the login.
long FakeNfeManager::requisicoesPara(const std::string& cnpj) const {
    std::lock_guard<std::mutex> lock(mutex_);
    long n = 0;
    for (const auto& r : recebidas_) {
        auto it = r.parametros.find("CNPJConsCad");
        if (it != r.parametros.end() && it->second == cnpj) ++n;
    }
    return n;
}

// Returns a copy, so the caller can walk it while new requests are being logged.
std::vector<RequisicaoRecebida> FakeNfeManager::requisicoes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recebidas_;
}

// Last means last logged: a delayed request goes in after its wait, behind faster ones that
// arrived later. Throws std::logic_error when the log is empty.
RequisicaoRecebida FakeNfeManager::ultima() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (recebidas_.empty()) throw std::logic_error("fake NF-e: nenhuma requisição recebida");
    return recebidas_.back();
}

// Clears the log alone; answers set through defineResposta stay in force until restauraRespostas.
void FakeNfeManager::zeraContagem() {
    std::lock_guard<std::mutex> lock(mutex_);
    recebidas_.clear();
}

} // namespace zepra::fakes
