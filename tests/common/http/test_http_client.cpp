// The module's HTTP client against recording fakes on 127.0.0.1.
#include "common/http/http_client.h"
#include "fakes/servidor_gravador.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using zepra::fakes::CertificadoTeste;
using zepra::fakes::RespostaFake;
using zepra::fakes::ServidorGravador;

namespace zepra::http {
namespace {

RespostaFake resposta(int status, std::string corpo = {}, std::string tipo = "application/json") {
    RespostaFake r;
    r.status = status;
    r.corpo = std::move(corpo);
    r.tipo = std::move(tipo);
    return r;
}

RespostaFake redireciona(int status, const std::string& destino) {
    RespostaFake r = resposta(status, "", "text/plain");
    r.cabecalhos = {{"Location", destino}};
    return r;
}

// A PEM file that lives as long as the object.
class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const std::string& conteudo) {
        static int n = 0;
        caminho_ = std::filesystem::temp_directory_path() /
                   ("zepra_http_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".pem");
        std::ofstream(caminho_) << conteudo;
    }
    ~ArquivoTemporario() { std::filesystem::remove(caminho_); }
    std::string caminho() const { return caminho_.string(); }

private:
    std::filesystem::path caminho_;
};

class Http : public ::testing::Test {
protected:
    ServidorGravador servidor;
    void SetUp() override { servidor.inicia(0); }

    Request pedido(Method m, const std::string& caminho) {
        Request r;
        r.method = m;
        r.url = servidor.endereco() + caminho;
        r.timeoutMs = 5000;
        return r;
    }
};

// ---- methods, bodies and headers -----------------------------------------------------------

struct CasoMetodo {
    const char* nome;
    Method metodo;
    std::string corpo;
    std::string tipo;
};

class HttpMetodos : public Http, public ::testing::WithParamInterface<CasoMetodo> {};

TEST_P(HttpMetodos, MethodPathHeadersAndBodyReachThePeer) {
    const auto& caso = GetParam();
    servidor.responde("*", "/api/recurso/42", resposta(200, R"({"success":true})"));
    Request r = pedido(caso.metodo, "/api/recurso/42?pDataInicial=2026-01-01T00%3A00%3A00.000Z");
    r.headers = {{"X-App-Trafegus", "123"}, {"Accept", "application/json"}};
    r.body = caso.corpo;
    r.contentType = caso.tipo;
    const Outcome o = perform(r);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(o.response().status, 200);
    EXPECT_EQ(o.response().body, R"({"success":true})");
    EXPECT_EQ(o.response().contentType, "application/json");

    const auto v = servidor.ultima();
    EXPECT_EQ(v.metodo, methodName(caso.metodo));
    EXPECT_EQ(v.caminho, "/api/recurso/42");
    EXPECT_EQ(v.parametro("pDataInicial"), "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(v.cabecalho("X-App-Trafegus"), "123");
    EXPECT_EQ(v.cabecalho("Accept"), "application/json");
    EXPECT_FALSE(v.cabecalho("Expect")) << "no 100-continue round";
    EXPECT_FALSE(v.cabecalho("Authorization"));
    EXPECT_FALSE(v.cabecalho("Accept-Encoding")) << "compressed answers are not asked for";
    if (caso.corpo.empty()) {
        EXPECT_FALSE(v.cabecalho("Content-Type")) << "no form type made up for an empty body";
    } else {
        EXPECT_EQ(v.cabecalho("Content-Type"), caso.tipo);
        EXPECT_EQ(v.cabecalho("Content-Length"), std::to_string(caso.corpo.size()));
        // the server library reads no body of a GET; its length shows it was sent
        if (caso.metodo != Method::Get) {
            EXPECT_EQ(v.corpo, caso.corpo);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpMetodos,
    ::testing::Values(CasoMetodo{"GET", Method::Get, "", ""},
                      CasoMetodo{"GET_com_corpo_vazio_json", Method::Get, "{}", "application/json"},
                      CasoMetodo{"POST_json", Method::Post, R"({"numero":"12","a":[1,2]})", "application/json"},
                      CasoMetodo{"POST_sem_corpo", Method::Post, "", ""},
                      CasoMetodo{"PUT_json", Method::Put, R"({"motivoId":20020})", "application/json"},
                      CasoMetodo{"PATCH_json", Method::Patch, R"({"status":1})", "application/json"},
                      CasoMetodo{"DELETE", Method::Delete, "", ""},
                      CasoMetodo{"DELETE_com_corpo", Method::Delete, "{}", "application/json"},
                      CasoMetodo{"POST_xml_soap", Method::Post, "<?xml version=\"1.0\"?><a>\xC3\xA7</a>",
                                 "text/xml; charset=utf-8"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Http, FormBodyIsEncodedAndDecodesToTheSameFields) {
    servidor.responde("POST", "/token", resposta(200, R"({"access_token":"abc"})"));
    Request r = pedido(Method::Post, "/token");
    const Fields campos = {{"username", "jos\xC3\xA9 da silva"},
                           {"password", "a&b=c+d%e/f?g~h*i"},
                           {"grant_type", "password"}};
    r.setForm(campos);
    const Outcome o = perform(r);
    ASSERT_TRUE(o) << o.error().message;
    const auto v = servidor.ultima();
    EXPECT_EQ(v.cabecalho("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(v.camposFormulario(), campos);
    EXPECT_EQ(v.corpo, "username=jos%C3%A9+da+silva&password=a%26b%3Dc%2Bd%25e%2Ff%3Fg%7Eh*i&grant_type=password");
}

TEST_F(Http, JsonBodyHasItsContentType) {
    servidor.responde("POST", "/login", resposta(200, "{}"));
    Request r = pedido(Method::Post, "/login");
    r.setJson(R"({"operationCode":"1","userCode":"u","uuid":"x"})");
    ASSERT_TRUE(perform(r));
    EXPECT_EQ(servidor.ultima().cabecalho("Content-Type"), "application/json");
    EXPECT_EQ(servidor.ultima().corpo, r.body);
}

// ---- the status is data --------------------------------------------------------------------

class HttpStatus : public Http, public ::testing::WithParamInterface<int> {};

TEST_P(HttpStatus, EveryStatusComesBackAsAnAnswer) {
    const int status = GetParam();
    servidor.responde("POST", "/api", resposta(status, status == 204 ? "" : R"({"success":false,"msg":"x"})"));
    Request r = pedido(Method::Post, "/api");
    r.setJson("{}");
    const Outcome o = perform(r);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(o.response().status, status);
    EXPECT_EQ(o.response().body, status == 204 ? "" : R"({"success":false,"msg":"x"})");
    EXPECT_EQ(o.response().statusLine.substr(0, 13), "HTTP/1.1 " + std::to_string(status) + " ");
    EXPECT_THROW(o.error(), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Codigos, HttpStatus, ::testing::Values(200, 201, 202, 204, 400, 401, 404, 415, 500, 503),
                         [](const auto& info) { return "http_" + std::to_string(info.param); });

TEST_F(Http, AnswerHeadersAreKeptInOrder) {
    RespostaFake f = resposta(201, "{}");
    f.cabecalhos = {{"X-Id", "77"}, {"X-Outro", "a"}};
    servidor.responde("POST", "/novo", f);
    Request r = pedido(Method::Post, "/novo");
    const Outcome o = perform(r);
    ASSERT_TRUE(o);
    EXPECT_EQ(o.response().header("x-id"), "77");
    EXPECT_EQ(o.response().header("X-OUTRO"), "a");
    EXPECT_FALSE(o.response().header("X-Nenhum"));
}

// ---- authentication ------------------------------------------------------------------------

TEST_F(Http, BasicCredentialsGoWithTheFirstRequest) {
    servidor.responde("GET", "/conscad", resposta(200, "<ok/>"));
    Request r = pedido(Method::Get, "/conscad");
    r.basic = BasicCredentials{"usu\xC3\xA1rio", "p@ss:w0rd"};
    ASSERT_TRUE(perform(r));
    ASSERT_EQ(servidor.total(), 1) << "no challenge round";
    const auto c = servidor.ultima().credenciaisBasicas();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->first, "usu\xC3\xA1rio");
    EXPECT_EQ(c->second, "p@ss:w0rd");
}

TEST_F(Http, BearerTokenGoesInTheAuthorizationHeader) {
    servidor.responde("GET", "/rotas", resposta(200, "[]"));
    Request r = pedido(Method::Get, "/rotas");
    r.bearerToken = "eyJhbGciOi.J9.x-y_z";
    ASSERT_TRUE(perform(r));
    EXPECT_EQ(servidor.ultima().tokenPortador(), "eyJhbGciOi.J9.x-y_z");
}

// ---- requests refused before anything is sent ---------------------------------------------

struct CasoInvalido {
    const char* nome;
    std::function<void(Request&)> estraga;
    const char* motivoContem;
};

class HttpInvalido : public Http, public ::testing::WithParamInterface<CasoInvalido> {};

TEST_P(HttpInvalido, IsRefusedWithAReasonAndNothingIsSent) {
    const auto& caso = GetParam();
    servidor.responde("*", "*", resposta(200));
    Request r = pedido(Method::Get, "/x");
    caso.estraga(r);
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::InvalidRequest);
    EXPECT_NE(o.error().message.find(caso.motivoContem), std::string::npos) << o.error().message;
    EXPECT_EQ(o.error().message.find("s3nh@-Secreta!"), std::string::npos);
    EXPECT_EQ(servidor.total(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpInvalido,
    ::testing::Values(
        CasoInvalido{"ftp",
                     [](Request& r) {
                         r.url = "ftp://127.0.0.1/x";
                         r.basic = BasicCredentials{"u", "s3nh@-Secreta!"};
                     },
                     "só http e https"},
        CasoInvalido{"file", [](Request& r) { r.url = "file:///etc/passwd"; }, "só http e https"},
        CasoInvalido{"sem_esquema", [](Request& r) { r.url = "127.0.0.1:1/x"; }, "só http e https"},
        CasoInvalido{"sem_host", [](Request& r) { r.url = "http:///x"; }, "só http e https"},
        CasoInvalido{"espaco", [](Request& r) { r.url += " y"; }, "só http e https"},
        CasoInvalido{"quebra_de_linha", [](Request& r) { r.url += "\r\nX-A: b"; }, "só http e https"},
        CasoInvalido{"credenciais_no_endereco",
                     [](Request& r) { r.url = "http://u:s3nh@-Secreta!@127.0.0.1:1/x"; }, "credenciais"},
        CasoInvalido{"cabecalho_injeta_linha",
                     [](Request& r) { r.headers = {{"cnpj", "1\r\nX-Injetado: sim"}}; }, "Cabeçalho inválido"},
        CasoInvalido{"nome_de_cabecalho_invalido",
                     [](Request& r) { r.headers = {{"X Dois", "1"}}; }, "Cabeçalho inválido"},
        CasoInvalido{"tipo_injeta_linha",
                     [](Request& r) { r.contentType = "text/plain\r\nX-A: b"; }, "Tipo de conteúdo"},
        CasoInvalido{"token_injeta_linha",
                     [](Request& r) { r.bearerToken = "abc\r\nX-A: b"; }, "Credenciais"},
        CasoInvalido{"duas_autenticacoes",
                     [](Request& r) {
                         r.bearerToken = "t";
                         r.basic = BasicCredentials{"u", "s3nh@-Secreta!"};
                         r.headers = {{"X", "y"}};
                     },
                     "duas autenticações"},
        CasoInvalido{"tempo_limite_zero", [](Request& r) { r.timeoutMs = 0; }, "Tempo limite"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- failures before an answer -------------------------------------------------------------

TEST_F(Http, ClosedPortIsAConnectionFailure) {
    ServidorGravador outro;
    const int porta = outro.inicia(0);
    outro.para();
    Request r;
    r.url = "http://127.0.0.1:" + std::to_string(porta) + "/x";
    r.serviceName = "serviço Ravex";
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Connect);
    EXPECT_EQ(o.error().message.rfind("Não foi possível conectar ao serviço Ravex: ", 0), 0u)
        << o.error().message;
}

TEST_F(Http, SlowAnswerEndsAtTheTimeOutWhileTheCallerKeepsRepainting) {
    RespostaFake lenta = resposta(200, "{}");
    lenta.atrasoMs = 60000;  // cut short when the server stops
    servidor.responde("GET", "/lento", lenta);
    Request r = pedido(Method::Get, "/lento");
    r.timeoutMs = 300;
    r.serviceName = "serviço Visilog";
    int esperas = 0;
    r.onWait = [&esperas] { ++esperas; };
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Timeout);
    EXPECT_EQ(o.error().message, "Tempo esgotado aguardando a resposta do serviço Visilog (300 ms).");
    EXPECT_GT(esperas, 1) << "the event loop was served while waiting";
    EXPECT_EQ(servidor.total(), 1);
}

TEST_F(Http, TheTimeOutCoversTheWholeChainOfRedirects) {
    // every hop alone fits in the time-out; all of them together do not
    for (int i = 0; i < 6; ++i) {
        RespostaFake f = redireciona(307, "/salto" + std::to_string(i + 1));
        f.atrasoMs = 150;
        servidor.responde("GET", "/salto" + std::to_string(i), f);
    }
    servidor.responde("GET", "/salto6", resposta(200, "fim"));
    Request r = pedido(Method::Get, "/salto0");
    r.redirects = Redirects::SameHost;
    r.maxRedirects = 10;
    r.timeoutMs = 400;
    const Outcome o = perform(r);
    ASSERT_FALSE(o) << "status " << o.response().status;
    EXPECT_EQ(o.error().kind, ErrorKind::Timeout);
    EXPECT_LT(servidor.total(), 7);
}

TEST_F(Http, AnExceptionOfTheWaitCallbackEndsTheRequestAndReachesTheCaller) {
    RespostaFake lenta = resposta(200, "{}");
    lenta.atrasoMs = 60000;
    servidor.responde("GET", "/lento", lenta);
    Request r = pedido(Method::Get, "/lento");
    r.onWait = [] { throw std::runtime_error("janela fechada"); };
    EXPECT_THROW(perform(r), std::runtime_error);
}

// ---- kept connections ----------------------------------------------------------------------

// Whether the requests arrived over one connection: the client's port is the same for all.
bool umaConexao(const std::vector<zepra::fakes::RequisicaoGravada>& rs) {
    for (const auto& r : rs)
        if (r.portaCliente != rs.front().portaCliente) return false;
    return !rs.empty();
}

class HttpSessao : public ::testing::TestWithParam<bool> {};

TEST_P(HttpSessao, TheCallsOfASessionShareOneConnection) {
    const bool tls = GetParam();
    const CertificadoTeste cert = tls ? zepra::fakes::GeraCertificadoTeste("127.0.0.1") : CertificadoTeste{};
    std::unique_ptr<ServidorGravador> s =
        tls ? std::make_unique<ServidorGravador>(cert) : std::make_unique<ServidorGravador>();
    s->inicia(0);
    s->responde("PUT", "/itens", resposta(201, R"({"id":1})"));
    s->responde("POST", "/itens", resposta(201, R"({"id":1})"));
    s->responde("GET", "/itens", resposta(201, R"({"id":1})"));
    ArquivoTemporario ca(cert.certificadoPem);
    Session sessao;
    for (int i = 0; i < 20; ++i) {
        Request r;
        r.method = Method::Put;
        r.url = s->endereco() + "/itens";
        r.setJson(R"({"n":)" + std::to_string(i) + "}");
        r.bearerToken = "tk";
        if (tls) r.caFile = ca.caminho();
        const Outcome o = perform(r, sessao);
        ASSERT_TRUE(o) << o.error().message;
        EXPECT_EQ(o.response().status, 201);
    }
    EXPECT_EQ(sessao.connectionsOpened(), 1);
    const auto rs = s->requisicoes();
    ASSERT_EQ(rs.size(), 20u);
    EXPECT_TRUE(umaConexao(rs)) << "the fake kept the connection open for every request";
    EXPECT_EQ(rs.back().corpo, R"({"n":19})");

    // a lookup carries a body too ("{}"), which the fake's server library does not read: it
    // must not spill into the next request of the connection
    for (Method m : {Method::Get, Method::Post}) {
        Request r;
        r.method = m;
        r.url = s->endereco() + "/itens";
        r.setJson("{}");
        if (tls) r.caFile = ca.caminho();
        const Outcome o = perform(r, sessao);
        ASSERT_TRUE(o) << o.error().message;
        EXPECT_EQ(o.response().status, 201) << methodName(m);
    }
    EXPECT_EQ(s->ultima().corpo, "{}");
}

INSTANTIATE_TEST_SUITE_P(Esquemas, HttpSessao, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "https" : "http"); });

// A first request that leaves its connection unusable, or that the server ends; the next one
// through the same session must still get its answer, on a new connection.
struct CasoConexaoPerdida {
    const char* nome;
    std::function<void(ServidorGravador&, Request&)> prepara;
    bool primeiraResponde;
};

class HttpConexaoPerdida : public Http, public ::testing::WithParamInterface<CasoConexaoPerdida> {};

TEST_P(HttpConexaoPerdida, TheNextCallOfTheSessionGetsItsAnswerOnANewConnection) {
    servidor.responde("GET", "/ok", resposta(200, "ok"));
    Session sessao;
    Request primeira = pedido(Method::Get, "/primeira");
    GetParam().prepara(servidor, primeira);
    const Outcome o1 = perform(primeira, sessao);
    EXPECT_EQ(o1.ok(), GetParam().primeiraResponde) << (o1 ? "" : o1.error().message);

    const Outcome o2 = perform(pedido(Method::Get, "/ok"), sessao);
    ASSERT_TRUE(o2) << o2.error().message;
    EXPECT_EQ(o2.response().body, "ok");
    EXPECT_EQ(sessao.connectionsOpened(), 2);
    const auto rs = servidor.requisicoes();
    ASSERT_EQ(rs.size(), 2u) << "nothing was sent twice";
    EXPECT_NE(rs[0].portaCliente, rs[1].portaCliente);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpConexaoPerdida,
    ::testing::Values(
        CasoConexaoPerdida{"tempo_esgotado",
                           [](ServidorGravador& s, Request& r) {
                               RespostaFake f = resposta(200, "{}");
                               f.atrasoMs = 2000;
                               s.responde("GET", "/primeira", f);
                               r.timeoutMs = 200;
                           },
                           false},
        CasoConexaoPerdida{"resposta_derrubada",
                           [](ServidorGravador& s, Request&) {
                               s.responde("GET", "/primeira", resposta(200, "{}"));
                               s.derruba({}, 1);
                           },
                           false},
        CasoConexaoPerdida{"corpo_grande_demais",
                           [](ServidorGravador& s, Request& r) {
                               s.responde("GET", "/primeira", resposta(200, std::string(100000, 'x')));
                               r.maxBodyBytes = 1000;
                           },
                           false},
        CasoConexaoPerdida{"servidor_fecha",
                           [](ServidorGravador& s, Request&) {
                               RespostaFake f = resposta(200, "{}");
                               f.cabecalhos = {{"Connection", "close"}};
                               s.responde("GET", "/primeira", f);
                           },
                           true},
        CasoConexaoPerdida{"cliente_pede_fechar",
                           [](ServidorGravador& s, Request& r) {
                               s.responde("GET", "/primeira", resposta(200, "{}"));
                               r.headers = {{"Connection", "close"}};
                           },
                           true}),
    [](const auto& info) { return std::string(info.param.nome); });

// A peer that carries out the first write it receives and then closes the connection without
// answering (a crash after the commit, a proxy cut): every request is counted, the rest answered.
class PeerQueFechaAposGravar {
public:
    PeerQueFechaAposGravar() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0)
            throw std::runtime_error("listen");
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Atende(); });
    }
    ~PeerQueFechaAposGravar() {
        parar_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string endereco() const { return "http://127.0.0.1:" + std::to_string(porta_); }
    int gravacoes() const { return gravacoes_.load(); }

private:
    void Atende() {
        std::vector<int> conexoes;
        while (!parar_) {
            std::vector<pollfd> fds{{fd_, POLLIN, 0}};
            for (int c : conexoes) fds.push_back({c, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) conexoes.push_back(::accept(fd_, nullptr, nullptr));
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const int c = fds[i].fd;
                std::string& b = buffers_[c];
                char bloco[4096];
                const ssize_t lidos = ::recv(c, bloco, sizeof bloco, 0);
                if (lidos <= 0) {
                    ::close(c);
                    conexoes.erase(std::find(conexoes.begin(), conexoes.end(), c));
                    buffers_.erase(c);
                    continue;
                }
                b.append(bloco, static_cast<size_t>(lidos));
                const size_t fim = b.find("\r\n\r\n");
                if (fim == std::string::npos) continue;
                size_t corpo = 0;
                if (const size_t p = b.find("Content-Length: "); p != std::string::npos && p < fim)
                    corpo = std::stoul(b.substr(p + 16));
                if (b.size() < fim + 4 + corpo) continue;
                const bool escrita = b.rfind("POST", 0) == 0 || b.rfind("PATCH", 0) == 0;
                b.erase(0, fim + 4 + corpo);
                if (escrita && gravacoes_++ == 0) {
                    // done, then gone without a byte of answer
                    ::shutdown(c, SHUT_RDWR);
                    continue;
                }
                const std::string r = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
                (void)::send(c, r.data(), r.size(), MSG_NOSIGNAL);
            }
        }
        for (int c : conexoes) ::close(c);
    }

    int fd_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    std::atomic<int> gravacoes_{0};
    std::map<int, std::string> buffers_;
    std::thread thread_;
};

// libcurl sends a request again by itself when a kept connection dies before any byte of the
// answer; a write the peer carried out before the connection died must not reach it twice.
TEST(HttpEscrita, AWriteWhoseAnswerIsLostIsNotSentAgain) {
    for (Method m : {Method::Post, Method::Patch}) {
        PeerQueFechaAposGravar peer;
        Session sessao;
        Request ok;
        ok.url = peer.endereco() + "/ok";
        ASSERT_TRUE(perform(ok, sessao));  // a kept connection to reuse
        Request r;
        r.method = m;
        r.url = peer.endereco() + "/grava";
        r.timeoutMs = 5000;
        r.setJson(R"({"n":1})");
        EXPECT_FALSE(perform(r, sessao)) << methodName(m);
        EXPECT_EQ(peer.gravacoes(), 1) << methodName(m) << " reached the peer twice";
    }
}

TEST_F(Http, ACallMadeWhileTheSessionWaitsGoesOnAConnectionOfItsOwn) {
    RespostaFake lenta = resposta(200, "lenta");
    lenta.atrasoMs = 300;
    servidor.responde("GET", "/lenta", lenta);
    servidor.responde("GET", "/rapida", resposta(200, "rapida"));
    Session sessao;
    std::optional<Outcome> dentro;
    Request r = pedido(Method::Get, "/lenta");
    // a window repainting while it waits may start another call through the same client
    r.onWait = [&] {
        if (!dentro) dentro.emplace(perform(pedido(Method::Get, "/rapida"), sessao));
    };
    const Outcome fora = perform(r, sessao);
    ASSERT_TRUE(fora) << fora.error().message;
    EXPECT_EQ(fora.response().body, "lenta");
    ASSERT_TRUE(dentro && *dentro) << (dentro ? dentro->error().message : "never called");
    EXPECT_EQ(dentro->response().body, "rapida");
    EXPECT_EQ(sessao.connectionsOpened(), 2);
}

// ---- size of the answer --------------------------------------------------------------------

struct CasoTamanho {
    const char* nome;
    size_t tamanho;
    bool emPartes;
    bool aceita;
};

class HttpTamanho : public Http, public ::testing::WithParamInterface<CasoTamanho> {};

TEST_P(HttpTamanho, BodiesOverTheLimitAreRefusedWithAClearReason) {
    const auto& caso = GetParam();
    RespostaFake f = resposta(200, std::string(caso.tamanho, 'x'), "text/plain");
    f.emPartes = caso.emPartes;
    servidor.responde("GET", "/grande", f);
    Request r = pedido(Method::Get, "/grande");
    r.maxBodyBytes = 64 * 1024;
    r.serviceName = "serviço NF-e";
    const Outcome o = perform(r);
    if (caso.aceita) {
        ASSERT_TRUE(o) << o.error().message;
        EXPECT_EQ(o.response().body.size(), caso.tamanho);
    } else {
        ASSERT_FALSE(o);
        EXPECT_EQ(o.error().kind, ErrorKind::TooLarge);
        EXPECT_EQ(o.error().message,
                  "A resposta do serviço NF-e passou do limite de 65536 bytes e foi descartada.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpTamanho,
    ::testing::Values(CasoTamanho{"no_limite", 64 * 1024, false, true},
                      CasoTamanho{"no_limite_em_partes", 64 * 1024, true, true},
                      CasoTamanho{"um_byte_acima", 64 * 1024 + 1, false, false},
                      CasoTamanho{"um_byte_acima_em_partes", 64 * 1024 + 1, true, false},
                      CasoTamanho{"muito_acima_em_partes", 20 * 1024 * 1024, true, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(HttpLimite, DefaultLimitIsEightMegabytesAndIsNamedInMegabytes) {
    ServidorGravador s;
    s.inicia(0);
    RespostaFake f = resposta(200, std::string(8 * 1024 * 1024 + 1, 'x'), "text/plain");
    s.responde("GET", "/g", f);
    Request r;
    r.url = s.endereco() + "/g";
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().message, "A resposta do serviço passou do limite de 8 MB e foi descartada.");
}

// ---- redirects -----------------------------------------------------------------------------

TEST_F(Http, RedirectsAreNotFollowedByDefault) {
    servidor.responde("GET", "/velho", redireciona(302, "/novo"));
    servidor.responde("GET", "/novo", resposta(200));
    const Outcome o = perform(pedido(Method::Get, "/velho"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o.response().status, 302);
    EXPECT_EQ(o.response().header("Location"), "/novo");
    EXPECT_EQ(servidor.total(), 1);
}

struct CasoRedirecionamento {
    const char* nome;
    int status;
    Method metodo;
    Method metodoDepois;
    bool corpoDepois;
};

class HttpRedireciona : public Http, public ::testing::WithParamInterface<CasoRedirecionamento> {};

TEST_P(HttpRedireciona, SameHostRedirectKeepsTheTokenAndTheRightMethod) {
    const auto& caso = GetParam();
    servidor.responde("*", "/api/v1/x", redireciona(caso.status, "/api/v2/x"));
    servidor.responde("*", "/api/v2/x", resposta(201, R"({"data":"9"})"));
    Request r = pedido(caso.metodo, "/api/v1/x");
    r.redirects = Redirects::SameHost;
    r.bearerToken = "token-1";
    r.setJson(R"({"a":1})");
    const Outcome o = perform(r);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(o.response().status, 201);
    EXPECT_EQ(o.response().url, servidor.endereco() + "/api/v2/x");
    const auto v = servidor.requisicoes();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].metodo, methodName(caso.metodoDepois));
    EXPECT_EQ(v[1].tokenPortador(), "token-1");
    if (caso.corpoDepois) {
        EXPECT_EQ(v[1].corpo, R"({"a":1})");
    } else {
        EXPECT_EQ(v[1].cabecalho("Content-Length").value_or("0"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpRedireciona,
    ::testing::Values(CasoRedirecionamento{"p301_post_vira_get", 301, Method::Post, Method::Get, false},
                      CasoRedirecionamento{"p302_post_vira_get", 302, Method::Post, Method::Get, false},
                      CasoRedirecionamento{"p303_put_vira_get", 303, Method::Put, Method::Get, false},
                      CasoRedirecionamento{"p307_post_continua", 307, Method::Post, Method::Post, true},
                      CasoRedirecionamento{"p308_put_continua", 308, Method::Put, Method::Put, true},
                      CasoRedirecionamento{"p302_patch_continua", 302, Method::Patch, Method::Patch, true}),
    [](const auto& info) { return std::string(info.param.nome); });

struct CasoOutroHost {
    const char* nome;
    std::function<std::string(const ServidorGravador&)> destino;
};

class HttpOutroHost : public Http, public ::testing::WithParamInterface<CasoOutroHost> {};

TEST_P(HttpOutroHost, RedirectToAnotherServerIsRefusedAndNothingReachesIt) {
    ServidorGravador outro;
    outro.inicia(0);
    outro.responde("*", "*", resposta(200));
    servidor.responde("POST", "/login", redireciona(307, GetParam().destino(outro)));
    Request r = pedido(Method::Post, "/login");
    r.redirects = Redirects::SameHost;
    r.basic = BasicCredentials{"usuario", "s3nh@-Secreta!"};
    r.setForm({{"password", "s3nh@-Secreta!"}});
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Redirect);
    EXPECT_NE(o.error().message.find("redirecionou o pedido para outro servidor"), std::string::npos)
        << o.error().message;
    EXPECT_EQ(o.error().message.find("s3nh@-Secreta!"), std::string::npos);
    EXPECT_EQ(outro.total(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, HttpOutroHost,
    ::testing::Values(
        CasoOutroHost{"outra_porta", [](const ServidorGravador& o) { return o.endereco() + "/x"; }},
        CasoOutroHost{"outro_nome", [](const ServidorGravador& o) {
                          return "http://localhost:" + std::to_string(o.porta()) + "/x";
                      }},
        CasoOutroHost{"credenciais_no_destino", [](const ServidorGravador& o) {
                          return "http://a:b@127.0.0.1:" + std::to_string(o.porta()) + "/x";
                      }}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Http, RedirectLoopStopsAfterTheLimit) {
    servidor.responde("GET", "/a", redireciona(302, "/b"));
    servidor.responde("GET", "/b", redireciona(302, "/a"));
    Request r = pedido(Method::Get, "/a");
    r.redirects = Redirects::SameHost;
    r.maxRedirects = 3;
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Redirect);
    EXPECT_EQ(servidor.total(), 4);
}

// ---- TLS -----------------------------------------------------------------------------------

class HttpTls : public ::testing::Test {
protected:
    static inline CertificadoTeste certificado;
    static void SetUpTestSuite() { certificado = zepra::fakes::GeraCertificadoTeste("127.0.0.1"); }
};

TEST_F(HttpTls, CertificateIsVerifiedAgainstTheTrustedAuthorities) {
    ServidorGravador s(certificado);
    s.inicia(0);
    s.responde("GET", "/x", resposta(200, "seguro"));
    Request r;
    r.url = s.endereco() + "/x";
    r.serviceName = "serviço Pathfind";

    const Outcome naoConfiavel = perform(r);
    ASSERT_FALSE(naoConfiavel) << "a self-signed certificate is not trusted by the system";
    EXPECT_EQ(naoConfiavel.error().kind, ErrorKind::Tls);
    EXPECT_EQ(naoConfiavel.error().message.rfind("Conexão segura com o serviço Pathfind recusada", 0), 0u)
        << naoConfiavel.error().message;
    EXPECT_EQ(s.total(), 0);

    ArquivoTemporario ca(certificado.certificadoPem);
    r.caFile = ca.caminho();
    const Outcome confiavel = perform(r);
    ASSERT_TRUE(confiavel) << confiavel.error().message;
    EXPECT_EQ(confiavel.response().body, "seguro");
}

TEST_F(HttpTls, CertificateForAnotherNameIsRefused) {
    const CertificadoTeste outroNome = zepra::fakes::GeraCertificadoTeste("servico.exemplo.invalid");
    ServidorGravador s(outroNome);
    s.inicia(0);
    s.responde("GET", "/x", resposta(200));
    ArquivoTemporario ca(outroNome.certificadoPem);
    Request r;
    r.url = s.endereco() + "/x";
    r.caFile = ca.caminho();
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Tls);
    EXPECT_EQ(s.total(), 0);
}

TEST_F(HttpTls, RedirectFromHttpsToHttpIsRefusedEvenOnTheSameHost) {
    ServidorGravador seguro(certificado);
    seguro.inicia(0);
    ServidorGravador aberto;
    aberto.inicia(0);
    aberto.responde("*", "*", resposta(200));
    seguro.responde("GET", "/x", redireciona(302, aberto.endereco() + "/x"));
    ArquivoTemporario ca(certificado.certificadoPem);
    Request r;
    r.url = seguro.endereco() + "/x";
    r.caFile = ca.caminho();
    r.bearerToken = "segredo-do-token";
    r.redirects = Redirects::SameHost;
    const Outcome o = perform(r);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().kind, ErrorKind::Redirect);
    EXPECT_EQ(aberto.total(), 0);
}

// ---- environment ---------------------------------------------------------------------------

TEST_F(Http, ProxyVariablesOfTheEnvironmentAreIgnored) {
    ServidorGravador proxy;
    proxy.inicia(0);
    proxy.responde("*", "*", resposta(200, "do proxy"));
    servidor.responde("GET", "/direto", resposta(200, "direto"));
    const std::string p = proxy.endereco();
    for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        setenv(var, p.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    const Outcome o = perform(pedido(Method::Get, "/direto"));
    for (const char* var : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        unsetenv(var);
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(o.response().body, "direto");
    EXPECT_EQ(proxy.total(), 0);
}

// ---- secrets never in an error text --------------------------------------------------------

TEST_F(Http, NoFailureTextCarriesThePasswordTheTokenOrTheBody) {
    const std::string senha = "s3nh@-Secreta!", token = "tok-9f8e7d6c", corpo = R"({"uuid":"segredo-do-corpo"})";
    RespostaFake lenta = resposta(200);
    lenta.atrasoMs = 60000;
    servidor.responde("POST", "/lento", lenta);
    servidor.responde("POST", "/grande", resposta(200, std::string(4096, 'x')));
    servidor.responde("POST", "/fora", redireciona(307, "http://localhost:1/x"));
    ServidorGravador fechado;
    const int portaFechada = fechado.inicia(0);
    fechado.para();

    struct Caso {
        const char* nome;
        std::string url;
        bool tokenEmVezDeSenha;
        ErrorKind tipo;
    };
    const std::vector<Caso> casos = {
        {"tempo", servidor.endereco() + "/lento", false, ErrorKind::Timeout},
        {"grande", servidor.endereco() + "/grande", true, ErrorKind::TooLarge},
        {"redirecionamento", servidor.endereco() + "/fora", true, ErrorKind::Redirect},
        {"porta_fechada", "http://127.0.0.1:" + std::to_string(portaFechada) + "/x", false, ErrorKind::Connect},
        {"https_sem_tls", "https://127.0.0.1:" + std::to_string(servidor.porta()) + "/x", true, ErrorKind::Tls},
    };
    for (const auto& caso : casos) {
        Request r;
        r.method = Method::Post;
        r.url = caso.url;
        r.setJson(corpo);
        if (caso.tokenEmVezDeSenha) r.bearerToken = token;
        else r.basic = BasicCredentials{"usuario", senha};
        // only the slow answer may run into the time-out, however loaded the machine is
        r.timeoutMs = caso.tipo == ErrorKind::Timeout ? 300 : 20000;
        r.maxBodyBytes = 1024;
        r.redirects = Redirects::SameHost;
        const Outcome o = perform(r);
        ASSERT_FALSE(o) << caso.nome;
        EXPECT_EQ(o.error().kind, caso.tipo) << caso.nome << ": " << o.error().message;
        for (const std::string& s : {senha, token, corpo, std::string("segredo-do-corpo")})
            EXPECT_EQ(o.error().message.find(s), std::string::npos) << caso.nome << ": " << o.error().message;
    }
}

// ---- helpers -------------------------------------------------------------------------------

TEST(HttpCodificacao, EncodeComponentKeepsOnlyUnreservedCharacters) {
    struct Caso {
        std::string entrada, saida;
    };
    const std::vector<Caso> casos = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"12.345.678/0001-95", "12.345.678%2F0001-95"},
        {"a b+c&d=e?f#g%h", "a%20b%2Bc%26d%3De%3Ff%23g%25h"},
        {"chave:com/barra", "chave%3Acom%2Fbarra"},
        {"\xC3\xA7\xC3\xA3o", "%C3%A7%C3%A3o"},
        {std::string("\0\r\n", 3), "%00%0D%0A"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(encodeComponent(c.entrada), c.saida) << c.entrada;
    EXPECT_EQ(encodeComponent(QString::fromUtf8("S\xC3\x83O 1/2")), "S%C3%83O%201%2F2");
}

TEST(HttpCodificacao, FormEncoding) {
    EXPECT_EQ(encodeForm({{"a", "1"}, {"b c", "x y"}, {"k", "*~+&="}}), "a=1&b+c=x+y&k=*%7E%2B%26%3D");
    EXPECT_EQ(encodeForm({}), "");
    EXPECT_EQ(encodeForm({{"vazio", ""}}), "vazio=");
}

TEST(HttpCodificacao, DecodeTextByCharsetAndValidity) {
    struct Caso {
        const char* nome;
        std::string bytes, tipo;
        QString texto;
    };
    const std::vector<Caso> casos = {
        {"utf8 valido sem charset", "P\xC3\x83O", "text/xml", QString::fromUtf8("PÃO")},
        {"latin1 declarado", "P\xC3O", "text/xml; charset=ISO-8859-1", QString::fromUtf8("PÃO")},
        {"cp1252 sem charset", "\x80 5", "text/plain", QString::fromUtf8("€ 5")},
        {"utf8 declarado entre aspas", "\xC3\xA7", "text/xml; charset=\"UTF-8\"", QString::fromUtf8("ç")},
        {"utf8 declarado invalido", "a\xC3", "application/json; charset=utf-8", QString::fromUtf8("a\xEF\xBF\xBD")},
        {"vazio", "", "", QString()},
    };
    for (const auto& c : casos) EXPECT_EQ(decodeText(c.bytes, c.tipo), c.texto) << c.nome;
}

TEST(HttpRespostaBruta, HeaderAndStatusLines) {
    std::string nome, valor;
    EXPECT_TRUE(parseHeaderLine("Content-Type: text/xml\r\n", nome, valor));
    EXPECT_EQ(nome, "Content-Type");
    EXPECT_EQ(valor, "text/xml");
    EXPECT_TRUE(parseHeaderLine("X-A:   b c  \r\n", nome, valor));
    EXPECT_EQ(valor, "b c");
    EXPECT_TRUE(parseHeaderLine("X-Ctl: a\x01" "b\x1b[31m\r\n", nome, valor));
    EXPECT_EQ(valor, "ab[31m") << "control characters are dropped";
    for (const char* linha : {"\r\n", "HTTP/1.1 200 OK\r\n", ": sem nome", "Nome com espaco: x", "semdoispontos"})
        EXPECT_FALSE(parseHeaderLine(linha, nome, valor)) << linha;

    struct Caso {
        const char* linha;
        long status;
    };
    for (const Caso& c : {Caso{"HTTP/1.1 200 OK\r\n", 200}, Caso{"HTTP/2 201\r\n", 201},
                          Caso{"HTTP/1.0 404 Not Found", 404}, Caso{"HTTP/1.1 100 Continue", 100},
                          Caso{"HTTP/1.1 2000 X", 0}, Caso{"HTTP/1.1 20", 0}, Caso{"HTTP/1.1 abc", 0},
                          Caso{"Content-Length: 200", 0}, Caso{"HTTP/1.1 099 x", 0}})
        EXPECT_EQ(parseStatusLine(c.linha), c.status) << c.linha;
}

TEST(HttpRespostaBruta, SameHostRule) {
    struct Caso {
        const char *de, *para;
        bool mesmo;
    };
    const std::vector<Caso> casos = {
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b?x=1", true},
        {"http://Api.Exemplo.com/a", "http://api.exemplo.com:80/b", true},
        {"http://api.exemplo.com/a", "https://api.exemplo.com/b", true},
        {"https://api.exemplo.com/a", "http://api.exemplo.com/b", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", false},
        {"http://127.0.0.1/a", "http://localhost/a", false},
        {"http://api.exemplo.com/a", "http://api.exemplo.com.evil.invalid/a", false},
        {"http://api.exemplo.com/a", "http://u:p@api.exemplo.com/a", false},
        {"http://api.exemplo.com/a", "ftp://api.exemplo.com/a", false},
        {"http://api.exemplo.com/a", "nao e endereco", false},
    };
    for (const auto& c : casos) EXPECT_EQ(sameHostRedirect(c.de, c.para), c.mesmo) << c.de << " -> " << c.para;
}

} // namespace
} // namespace zepra::http
