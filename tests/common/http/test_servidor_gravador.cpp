// The recording fake server the platform fakes build on: scripted answers and the journal.
#include "common/http/http_client.h"
#include "fakes/atraso_rede.h"
#include "fakes/servidor_gravador.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

using zepra::fakes::AtrasoRede;
using zepra::fakes::CaminhoCombina;
using zepra::fakes::RequisicaoGravada;
using zepra::fakes::RespostaFake;
using zepra::fakes::ServidorGravador;

namespace zepra::test {
namespace {

// Builds a plain-text answer for the scripts below. The body is taken by value and moved in, so a
// temporary string is handed over without a copy.
RespostaFake texto(int status, std::string corpo) {
    RespostaFake r;
    r.status = status;
    r.corpo = std::move(corpo);
    r.tipo = "text/plain";
    return r;
}

// Sends one request outside any session and hands back the Outcome unexamined, so a caller that
// reads response() has to know it succeeded. The URL is endereco() followed by alvo, which
// therefore starts with a slash and may carry a query; the tests start the server before calling
// this.
http::Outcome chama(const ServidorGravador& s, http::Method m, const std::string& alvo,
                    std::string corpo = {}) {
    http::Request r;
    r.method = m;
    r.url = s.endereco() + alvo;
    // An empty corpo sends a request with no JSON body at all. setJson also brings the
    // application/json content type that the journal test looks for.
    if (!corpo.empty()) r.setJson(std::move(corpo));
    return http::perform(r);
}

// Folds a failed call into a text of its own, so a comparison prints the transport error and does
// not read a response that is not there.
std::string corpoDe(const http::Outcome& o) { return o ? o.response().body : "falha: " + o.error().message; }

TEST(ServidorGravador, OneShotAnswersInOrderThenComputedThenStanding) {
    ServidorGravador s;
    s.inicia();
    // Registered before the queued answers yet served after them: precedence follows the kind of
    // answer, not the order of registration.
    s.responde("GET", "/r", texto(200, "sempre"));
    s.enfileira("GET", "/r", texto(500, "primeira"));
    s.enfileira("GET", "/r", texto(202, "segunda"));
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "primeira");
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "segunda");
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "sempre");
    // The computed answer takes over from the standing one on the same path. The query is no part
    // of the match: "/r" catches "/r?q=7", and parametro("q") yields the 7.
    s.manipula("GET", "/r", [](const RequisicaoGravada& r) { return texto(200, "calculada " + r.parametro("q")); });
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r?q=7")), "calculada 7");
    const auto v = s.requisicoes();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].status, 500);
    EXPECT_EQ(v[1].status, 202);
    EXPECT_EQ(v[3].alvo, "/r?q=7");
}

TEST(ServidorGravador, MethodAndPathMustMatchAndUnscriptedCallsAreRecordedAs404) {
    ServidorGravador s;
    s.inicia();
    s.responde("POST", "/api/*", texto(201, "criado"));
    const http::Outcome get = chama(s, http::Method::Get, "/api/x");
    ASSERT_TRUE(get);
    EXPECT_EQ(get.response().status, 404);
    const http::Outcome post = chama(s, http::Method::Post, "/api/pedidos/1", R"({"n":1})");
    ASSERT_TRUE(post);
    EXPECT_EQ(post.response().status, 201);
    const http::Outcome fora = chama(s, http::Method::Post, "/apix");
    EXPECT_EQ(fora.response().status, 404);

    // The journal counts unmatched calls too: GET 404, POST 201 and POST 404 make 3. The filter by
    // method and pattern then leaves one.
    EXPECT_EQ(s.total(), 3);
    const auto posts = s.requisicoes("POST", "/api/*");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].corpo, R"({"n":1})");
    EXPECT_EQ(posts[0].cabecalho("content-type"), "application/json");
    EXPECT_EQ(s.ultima().caminho, "/apix");
    s.zera();
    EXPECT_EQ(s.total(), 0);
    EXPECT_THROW(s.ultima(), std::logic_error);
}

TEST(ServidorGravador, PathPatterns) {
    EXPECT_TRUE(CaminhoCombina("/a/b", "/a/b"));
    EXPECT_FALSE(CaminhoCombina("/a/b", "/a/b/"));
    // The star stands for any rest, empty or with further slashes, but the text before it must be
    // there in full: "/a/" matches and "/a" does not.
    EXPECT_TRUE(CaminhoCombina("/a/*", "/a/"));
    EXPECT_TRUE(CaminhoCombina("/a/*", "/a/b/c"));
    EXPECT_FALSE(CaminhoCombina("/a/*", "/a"));
    EXPECT_TRUE(CaminhoCombina("*", "/qualquer"));
}

TEST(ServidorGravador, ListensOnlyOnTheLoopback) {
    ServidorGravador s;
    const int porta = s.inicia();
    EXPECT_GT(porta, 0);
    EXPECT_EQ(s.endereco(), "http://127.0.0.1:" + std::to_string(porta));
}

// The slow network of the benchmarks: what passes through it arrives whole and in order,
// over http and https, and a kept connection stays one connection through it.
class RedeLenta : public ::testing::TestWithParam<bool> {};

TEST_P(RedeLenta, RelaysRequestsAndAnswersWholeOverKeptConnections) {
    const bool tls = GetParam();
    const zepra::fakes::CertificadoTeste cert =
        tls ? zepra::fakes::GeraCertificadoTeste("127.0.0.1") : zepra::fakes::CertificadoTeste{};
    ServidorGravador s(tls ? std::optional(cert) : std::nullopt);
    s.inicia();
    // 307200 bytes, more than one network segment holds, so the relay has to pass on a body that
    // arrives in pieces.
    const std::string grande(300 * 1024, 'x');
    s.manipula("PUT", "/eco", [](const RequisicaoGravada& r) { return texto(200, r.corpo); });
    AtrasoRede rede(s.porta(), 2);
    const std::string ca = ::testing::TempDir() + "zepra_rede_lenta.pem";
    if (tls) {
        FILE* f = std::fopen(ca.c_str(), "w");
        std::fputs(cert.certificadoPem.c_str(), f);
        std::fclose(f);
    }
    // Lives outside the loop so that the five requests can share its connection; with one session
    // for each request the count of 1 below would fail.
    http::Session sessao;
    // a PUT: a POST goes on a connection of its own
    for (int i = 0; i < 5; ++i) {
        http::Request r;
        r.method = http::Method::Put;
        r.url = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(rede.porta()) + "/eco";
        // The last digit differs in each round, so an answer left over from an earlier request on
        // the same connection would not compare equal.
        r.setJson(grande + std::to_string(i));
        if (tls) r.caFile = ca;
        const http::Outcome o = http::perform(r, sessao);
        ASSERT_TRUE(o) << o.error().message;
        EXPECT_EQ(o.response().body, grande + std::to_string(i));
    }
    EXPECT_EQ(rede.conexoes(), 1);
    EXPECT_EQ(s.total(), 5);
}

INSTANTIATE_TEST_SUITE_P(Esquemas, RedeLenta, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "https" : "http"); });

} // namespace
} // namespace zepra::test
