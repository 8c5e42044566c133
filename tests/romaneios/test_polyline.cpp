// The route polyline decoder: the published algorithm's own examples, the precision, the
// texts that are no polyline (empty, truncated, out of range, foreign bytes), and the round
// trip of the encoder the demo and the tests use.
#include "romaneios/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zepra::romaneios;

namespace {

struct CasoPolyline {
    const char* nome;
    std::string texto;
    int precisao;
    std::vector<PontoGeo> pontos;       ///< expected when it decodes
    std::optional<ErroPolyline> erro;   ///< expected when it does not
};

void PrintTo(const CasoPolyline& c, std::ostream* os) { *os << c.nome; }

class Decodifica : public ::testing::TestWithParam<CasoPolyline> {};

TEST_P(Decodifica, PontosOuErro) {
    const CasoPolyline& c = GetParam();
    const PolylineDecodificada r = DecodificaPolyline(c.texto, c.precisao);
    if (c.erro) {
        ASSERT_FALSE(r.ok()) << c.nome;
        EXPECT_EQ(*r.erro, *c.erro);
        EXPECT_TRUE(r.pontos.empty());
        return;
    }
    ASSERT_TRUE(r.ok()) << TextoErroPolyline(*r.erro, r.posicao);
    ASSERT_EQ(r.pontos.size(), c.pontos.size());
    for (size_t i = 0; i < c.pontos.size(); ++i) {
        EXPECT_NEAR(r.pontos[i].latitude, c.pontos[i].latitude, 1e-9) << "ponto " << i;
        EXPECT_NEAR(r.pontos[i].longitude, c.pontos[i].longitude, 1e-9) << "ponto " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Decodifica,
    ::testing::Values(
        // the published example: three points, precision 5
        CasoPolyline{"exemplo_publicado", "_p~iF~ps|U_ulLnnqC_mqNvxq`@", 5,
                     {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}, std::nullopt},
        // the published single value -179.9832104 (as a longitude after a latitude of 0)
        CasoPolyline{"valor_publicado", "?`~oia@", 5, {{0, -179.98321}}, std::nullopt},
        // the same points with precision 6 are other bytes, decoded with that precision
        CasoPolyline{"precisao_6", "_izlhA~rlgdF_{geC~ywl@_kwzCn`{nI", 6,
                     {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}}, std::nullopt},
        CasoPolyline{"vazia", "", 5, {}, std::nullopt},
        CasoPolyline{"brancos_e_fim_de_linha", "  _p~iF~ps|U\r\n", 5, {{38.5, -120.2}}, std::nullopt},
        // the last byte of the published example dropped: a value never ends
        CasoPolyline{"truncada_no_meio_de_um_valor", "_p~iF~ps|U_ulLnnqC_mqNvxq`", 5, {}, ErroPolyline::Truncada},
        CasoPolyline{"latitude_sem_longitude", "_p~iF", 5, {}, ErroPolyline::Truncada},
        CasoPolyline{"byte_estrangeiro", "_p~iF~ps|U\xb4", 5, {}, ErroPolyline::CaractereInvalido},
        CasoPolyline{"espaco_no_meio", "_p~iF ~ps|U", 5, {}, ErroPolyline::CaractereInvalido},
        // eight chunks: more than the 32 bits an encoder writes
        CasoPolyline{"valor_grande", "~~~~~~~?", 5, {}, ErroPolyline::ValorGrande},
        // a latitude of 95°
        CasoPolyline{"fora_do_globo", "_uybQ?", 5, {}, ErroPolyline::ForaDoGlobo}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(CodificaPolyline, ExemploPublicadoEIdaEVolta) {
    const std::vector<PontoGeo> pontos = {{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    EXPECT_EQ(CodificaPolyline(pontos), "_p~iF~ps|U_ulLnnqC_mqNvxq`@");
    const std::vector<PontoGeo> campinas = {{-22.9318, -47.0965}, {-22.8219, -47.2669}, {-22.9706, -46.9958}};
    const auto r = DecodificaPolyline(CodificaPolyline(campinas));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.pontos.size(), campinas.size());
    for (size_t i = 0; i < campinas.size(); ++i) {
        EXPECT_NEAR(r.pontos[i].latitude, campinas[i].latitude, 1e-9);
        EXPECT_NEAR(r.pontos[i].longitude, campinas[i].longitude, 1e-9);
    }
}

TEST(TextoErroPolyline, DizOndeEOQue) {
    EXPECT_EQ(TextoErroPolyline(ErroPolyline::CaractereInvalido, 11), "caractere inválido na posição 12");
    const auto r = DecodificaPolyline("_p~iF~ps|U\xb4");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.posicao, 10u);
}

} // namespace
