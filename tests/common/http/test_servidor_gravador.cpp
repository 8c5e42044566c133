// The recording fake server the platform fakes build on: scripted answers and the journal.
#include "common/http/http_client.h"
#include "fakes/servidor_gravador.h"

#include <gtest/gtest.h>

#include <string>

using zepra::fakes::CaminhoCombina;
using zepra::fakes::RequisicaoGravada;
using zepra::fakes::RespostaFake;
using zepra::fakes::ServidorGravador;

namespace zepra::test {
namespace {

RespostaFake texto(int status, std::string corpo) {
    RespostaFake r;
    r.status = status;
    r.corpo = std::move(corpo);
    r.tipo = "text/plain";
    return r;
}

http::Outcome chama(const ServidorGravador& s, http::Method m, const std::string& alvo,
                    std::string corpo = {}) {
    http::Request r;
    r.method = m;
    r.url = s.endereco() + alvo;
    if (!corpo.empty()) r.setJson(std::move(corpo));
    return http::perform(r);
}

std::string corpoDe(const http::Outcome& o) { return o ? o.response().body : "falha: " + o.error().message; }

TEST(ServidorGravador, OneShotAnswersInOrderThenComputedThenStanding) {
    ServidorGravador s;
    s.inicia();
    s.responde("GET", "/r", texto(200, "sempre"));
    s.enfileira("GET", "/r", texto(500, "primeira"));
    s.enfileira("GET", "/r", texto(202, "segunda"));
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "primeira");
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "segunda");
    EXPECT_EQ(corpoDe(chama(s, http::Method::Get, "/r")), "sempre");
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

} // namespace
} // namespace zepra::test
