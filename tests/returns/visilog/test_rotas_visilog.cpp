// The Visilog route list reader: the demo's list, the shapes it accepts, and every bad input
// refused with a message that says what and where.
#include "returns/visilog/rotas_visilog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace zepra::returns::visilog;

namespace {

// Reads in binary so that the bytes reach the reader unchanged. A file that cannot be opened gives
// an empty string, which LeRotasVisilog then refuses as not being JSON.
std::string arquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The three outcomes a text can have: a list is returned, ErroTextoNaoJson is thrown for text that
// does not parse, or ErroListaRotas for JSON that is not an acceptable route list.
enum class Esperado { Lida, NaoJson, NaoLista };

// One row of the table. rotas is compared only for Lida and trechoMensagem only for the two
// refusals, where an empty string would match any message and so check nothing.
struct Caso {
    const char* nome;
    std::string texto;
    Esperado esperado;
    const char* trechoMensagem;  ///< part of the message (or "" for a list read)
    size_t rotas = 0;
};

// GoogleTest prints a parameter with this operator when a case fails; the short name stands for
// texts as long as 20000 characters.
std::ostream& operator<<(std::ostream& o, const Caso& c) { return o << c.nome; }

class LeituraRotas : public ::testing::TestWithParam<Caso> {};

TEST_P(LeituraRotas, AceitaOuRecusaComMotivo) {
    const Caso& c = GetParam();
    // Each refusal catches its own error type, so an exception that does not match escapes the
    // body and fails the test. FAIL() covers the opposite mistake, a bad text that is read without
    // complaint.
    switch (c.esperado) {
    case Esperado::Lida:
        // Counts routes, not orders: a route with no ROT_LISTPED, or with null there, still counts
        // as one.
        EXPECT_EQ(LeRotasVisilog(c.texto).size(), c.rotas);
        break;
    case Esperado::NaoJson:
        try {
            LeRotasVisilog(c.texto);
            FAIL() << "aceitou";
        } catch (const ErroTextoNaoJson& e) {
            EXPECT_NE(std::string(e.what()).find(c.trechoMensagem), std::string::npos) << e.what();
        }
        break;
    case Esperado::NaoLista:
        try {
            LeRotasVisilog(c.texto);
            FAIL() << "aceitou";
        } catch (const ErroListaRotas& e) {
            EXPECT_NE(std::string(e.what()).find(c.trechoMensagem), std::string::npos) << e.what();
        }
        break;
    }
}

// Builds balanced brackets, so aninhado(2) is "[[]]". The text is valid JSON at any depth, which
// leaves the depth itself or the content as the only reason to refuse it.
std::string aninhado(int niveis) { return std::string(niveis, '[') + std::string(niveis, ']'); }

// Inserts the text raw between the brackets of ROT_LISTPED, so a case can pass one object, two
// objects separated by a comma, or something that is no object, such as 20013.
std::string rotaCom(const std::string& pedido) {
    return R"([{"ROT_PLACA":"ABC1D23","ROT_CODROTA":1,"ROT_LISTPED":[)" + pedido + "]}]";
}

// Sixteen levels pass the depth check and fail only because the first route is a list; 10000 fail
// on depth. PED_DOC may be 20013.0 but not 20013.5. 1e30 fits a double but no 64-bit integer,
// 18446744073709551615 is above the signed maximum of 9223372036854775807, and 78e802 is beyond
// even a double. In the invalid UTF-8 case, byte C3 needs a continuation byte but 28 follows.
// Positions in messages count from 1. The case names become test names, so they must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeituraRotas,
    ::testing::Values(
        Caso{"lista_vazia", "[]", Esperado::Lida, "", 0},
        Caso{"lista_vazia_com_espacos", " [ \r\n ] ", Esperado::Lida, "", 0},
        Caso{"membros_em_outra_ordem_e_extras",
             R"([{"X":1,"ROT_LISTPED":[{"PED_ROTA":9,"OUTRO":"a","PED_ROTA_SEQ":1,"PED_DOC":5}],"ROT_PLACA":"A"}])",
             Esperado::Lida, "", 1},
        Caso{"rota_sem_listped", R"([{"ROT_PLACA":"A"}])", Esperado::Lida, "", 1},
        Caso{"rota_com_listped_null", R"([{"ROT_PLACA":"A","ROT_LISTPED":null}])", Esperado::Lida, "", 1},
        Caso{"placa_vazia_ignora_pedidos", R"([{"ROT_PLACA":"","ROT_CODROTA":3,"ROT_LISTPED":"lixo"}])",
             Esperado::Lida, "", 1},
        Caso{"numero_inteiro_escrito_com_ponto", rotaCom(R"({"PED_DOC":20013.0,"PED_ROTA_SEQ":1,"PED_ROTA":1})"),
             Esperado::Lida, "", 1},
        Caso{"texto_vazio", "", Esperado::NaoJson, "linha 1, coluna 1"},
        Caso{"texto_qualquer", "Rotas:\nnenhuma", Esperado::NaoJson, "linha 1"},
        Caso{"json_cortado", "[{\"ROT_PLACA\":\n\"A\"", Esperado::NaoJson, "linha 2"},
        Caso{"utf8_invalido", "[{\"ROT_PLACA\":\"A\xC3\x28\"}]", Esperado::NaoJson, "UTF-8"},
        Caso{"objeto", R"({"ROT_PLACA":"A"})", Esperado::NaoLista, "mas é um objeto"},
        Caso{"numero", "42", Esperado::NaoLista, "mas é um número"},
        Caso{"texto_json", "\"[]\"", Esperado::NaoLista, "mas é um texto"},
        Caso{"aninhado_10000_niveis", aninhado(10000), Esperado::NaoLista, "níveis de aninhamento"},
        Caso{"aninhado_no_limite_mas_nao_rota", aninhado(16), Esperado::NaoLista, "Cada rota deve ser um objeto"},
        Caso{"rota_numero", "[1]", Esperado::NaoLista, "Cada rota deve ser um objeto, mas é um número (rota 1)"},
        Caso{"sem_placa", R"([{"ROT_CODROTA":1}])", Esperado::NaoLista, "Falta o membro ROT_PLACA na lista de rotas (rota 1)"},
        Caso{"placa_numero", R"([{"ROT_PLACA":1234}])", Esperado::NaoLista, "ROT_PLACA deve ser um texto, mas é um número"},
        Caso{"placa_null", R"([{"ROT_PLACA":null}])", Esperado::NaoLista, "ROT_PLACA deve ser um texto, mas é null"},
        Caso{"placa_vazia_sem_codrota", R"([{"ROT_PLACA":"A"},{"ROT_PLACA":""}])", Esperado::NaoLista,
             "Falta o membro ROT_CODROTA na lista de rotas (rota 2)"},
        Caso{"codrota_objeto", R"([{"ROT_PLACA":"","ROT_CODROTA":{}}])", Esperado::NaoLista,
             "ROT_CODROTA deve ser um texto ou um número, mas é um objeto"},
        Caso{"listped_texto", R"([{"ROT_PLACA":"A","ROT_LISTPED":"20013"}])", Esperado::NaoLista,
             "ROT_LISTPED deve ser uma lista, mas é um texto"},
        Caso{"pedido_numero", rotaCom("20013"), Esperado::NaoLista, "Cada pedido deve ser um objeto, mas é um número (pedido 1 da rota 1)"},
        Caso{"sem_ped_doc", rotaCom(R"({"PED_ROTA_SEQ":1,"PED_ROTA":1})"), Esperado::NaoLista,
             "Falta o membro PED_DOC na lista de rotas (pedido 1 da rota 1)"},
        Caso{"sem_ped_rota_seq", rotaCom(R"({"PED_DOC":1,"PED_ROTA":1})"), Esperado::NaoLista, "PED_ROTA_SEQ"},
        Caso{"sem_ped_rota", rotaCom(R"({"PED_DOC":1,"PED_ROTA_SEQ":1})"), Esperado::NaoLista, "Falta o membro PED_ROTA"},
        Caso{"ped_doc_texto", rotaCom(R"({"PED_DOC":"20013","PED_ROTA_SEQ":1,"PED_ROTA":1})"), Esperado::NaoLista,
             "PED_DOC deve ser um número inteiro, mas é um texto"},
        Caso{"ped_doc_fracionario", rotaCom(R"({"PED_DOC":20013.5,"PED_ROTA_SEQ":1,"PED_ROTA":1})"), Esperado::NaoLista,
             "PED_DOC deve ser um número inteiro, mas é 20013.5"},
        Caso{"numero_alem_do_double", rotaCom(R"({"PED_DOC":78e802,"PED_ROTA_SEQ":1,"PED_ROTA":1})"),
             Esperado::NaoLista, "número fora do intervalo"},
        Caso{"ped_doc_enorme", rotaCom(R"({"PED_DOC":1e30,"PED_ROTA_SEQ":1,"PED_ROTA":1})"), Esperado::NaoLista,
             "PED_DOC deve ser um número inteiro"},
        Caso{"ped_doc_acima_de_int64", rotaCom(R"({"PED_DOC":18446744073709551615,"PED_ROTA_SEQ":1,"PED_ROTA":1})"),
             Esperado::NaoLista, "PED_DOC deve ser um número inteiro"},
        Caso{"seq_logico", rotaCom(R"({"PED_DOC":1,"PED_ROTA_SEQ":true,"PED_ROTA":1})"), Esperado::NaoLista,
             "PED_ROTA_SEQ deve ser um número inteiro, mas é um valor lógico"},
        Caso{"segundo_pedido_errado",
             rotaCom(R"({"PED_DOC":1,"PED_ROTA_SEQ":1,"PED_ROTA":1},{"PED_DOC":2,"PED_ROTA_SEQ":2})"),
             Esperado::NaoLista, "(pedido 2 da rota 1)"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST(LeituraRotasLimites, TextoAcimaDoLimiteERecusadoSemLer) {
    // 50 MB of a valid-looking list: refused by size before any parsing
    std::string grande = "[";
    // Each copy is a complete route followed by a comma, so the text could be read as a list if
    // its size were allowed.
    const std::string rota = R"({"ROT_PLACA":"ABC1D23","ROT_CODROTA":1,"ROT_LISTPED":[]},)";
    while (grande.size() < 50u * 1000u * 1000u) grande += rota;
    // The last comma becomes the closing bracket, which leaves size as the only thing wrong with
    // the text.
    grande.back() = ']';
    try {
        LeRotasVisilog(grande);
        FAIL() << "aceitou";
    } catch (const ErroListaRotas& e) {
        // 33554432 is 32 * 1024 * 1024, so the 50,000,000 bytes built above are well past the
        // limit.
        EXPECT_NE(std::string(e.what()).find("o limite é 33554432 bytes"), std::string::npos) << e.what();
    }
}

TEST(LeituraRotasDemo, ListaDaDemonstracaoEmOrdem) {
    // ZEPRA_DEMO_DIR must be a string literal, since it is joined to the rest of the path at
    // compile time.
    const auto rotas = LeRotasVisilog(arquivo(ZEPRA_DEMO_DIR "/retornos/visilog_rotas_empresa2.json"));
    // ASSERT, not EXPECT: the lines below index into the list and would read past its end if
    // routes were missing.
    ASSERT_EQ(rotas.size(), 2u);
    EXPECT_EQ(rotas[0].ROT_PLACA, "GHI2J34");
    EXPECT_EQ(rotas[0].ROT_CODROTA, "7801");
    ASSERT_EQ(rotas[0].ROT_LISTPED.size(), 3u);
    // The columns are PED_DOC, PED_ROTA_SEQ and PED_ROTA. The sequence runs 1, 2, 3 while the
    // order numbers skip 20015, so the two cannot be mistaken for each other.
    const long long esperados[][3] = {{20013, 1, 7801}, {20014, 2, 7801}, {20016, 3, 7801}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rotas[0].ROT_LISTPED[i].PED_DOC, esperados[i][0]);
        EXPECT_EQ(rotas[0].ROT_LISTPED[i].PED_ROTA_SEQ, esperados[i][1]);
        EXPECT_EQ(rotas[0].ROT_LISTPED[i].PED_ROTA, esperados[i][2]);
    }
    // A route with an empty plate stays in the result with its code, so the caller can still
    // report it. Its ROT_LISTPED is not even checked: the table above accepts a plain text there.
    EXPECT_EQ(rotas[1].ROT_PLACA, "");
    EXPECT_EQ(rotas[1].ROT_CODROTA, "7802");
    EXPECT_TRUE(rotas[1].ROT_LISTPED.empty()) << "the orders of a refused route are not read";
}

// ROT_CODROTA is held as text whichever type the JSON uses, so the number -12 becomes "-12" and
// "A-7" stays as it is.
TEST(LeituraRotasDemo, CodigoDeRotaNumericoMantemSuaFormaJson) {
    const auto rotas = LeRotasVisilog(R"([{"ROT_PLACA":"","ROT_CODROTA":-12},{"ROT_PLACA":"","ROT_CODROTA":"A-7"}])");
    ASSERT_EQ(rotas.size(), 2u);
    EXPECT_EQ(rotas[0].ROT_CODROTA, "-12");
    EXPECT_EQ(rotas[1].ROT_CODROTA, "A-7");
}

TEST(LeituraRotasDemo, PlacaComAcentoEmUtf8) {
    // The literal is split after \x87 because a hex escape takes every hex digit that follows, and
    // "AB1234" consists of nothing else. C3 87 is the UTF-8 form of Ç.
    const auto rotas = LeRotasVisilog("[{\"ROT_PLACA\":\"\xC3\x87" "AB1234\"}]");
    ASSERT_EQ(rotas.size(), 1u);
    EXPECT_EQ(rotas[0].ROT_PLACA, QStringLiteral("ÇAB1234"));
}

} // namespace
