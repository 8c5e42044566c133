// The platforms' answers read without a database: the field lookup, the Ravex answers, the
// texts sent (dates, numbers), the outcome texts of the log, the masking of secrets (JSON or
// not), and how much of an answer a progress line and a log row keep.
#include "monitoring/campos_json.h"
#include "monitoring/formatos.h"
#include "monitoring/log_integracao.h"
#include "monitoring/segredos.h"
#include "monitoring/textos_resposta.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <string>

namespace zepra::monitoring {
namespace {

// ---- getCamposJsonString ------------------------------------------------------------------

struct CasoCampo {
    const char* nome;
    const char* json;
    const char* campo;
    const char* esperado;
};

class CamposJson : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CamposJson, Valor) {
    const CasoCampo& c = GetParam();
    EXPECT_EQ(getCamposJsonString(QString::fromUtf8(c.json), QString::fromUtf8(c.campo)).toStdString(),
              std::string(c.esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CamposJson,
    ::testing::Values(
        CasoCampo{"DataTexto", R"({"success":true,"data":"12"})", "data", "12"},
        CasoCampo{"NomeEmOutraCaixa", R"({"success":true,"data":"12"})", "SUCCESS", "true"},
        CasoCampo{"FalsoLogico", R"({"success":false,"data":null})", "success", "false"},
        CasoCampo{"ObjetoAninhadoAntesVence", R"({"a":{"id":"1"},"id":"2"})", "id", "1"},
        CasoCampo{"ListaVazia", R"({"data":[]})", "id", ""},
        CasoCampo{"ListaVaziaNoCaminhoAnulaTudo", R"({"data":[],"success":true})", "success", ""},
        CasoCampo{"SuccessAntesDaListaVazia", R"({"success":true,"data":[]})", "success", "true"},
        CasoCampo{"PrimeiroElementoDaLista", R"({"data":[{"id":7},{"id":8}]})", "id", "7"},
        CasoCampo{"ListaDeEscalares", R"({"data":[1,2],"id":3})", "id", ""},
        CasoCampo{"NumeroInteiro", R"({"data":1234})", "data", "1234"},
        CasoCampo{"NumeroNegativo", R"({"data":-5})", "data", "-5"},
        CasoCampo{"NomeComBrancos", R"({" id ":"9"})", "id", "9"},
        CasoCampo{"VazioSoEncerraSeuObjeto", R"({"a":{"id":""},"id":"2"})", "id", "2"},
        CasoCampo{"NuloEncerraSeuObjeto", R"({"a":{"id":null,"x":{"id":"3"}},"id":"2"})", "id", "2"},
        CasoCampo{"NaoAscii", R"({"data":"São"})", "data", "S?o"},
        CasoCampo{"NaoJson", "<html>erro</html>", "data", ""},
        CasoCampo{"ListaNaRaiz", R"([{"id":1}])", "id", ""},
        CasoCampo{"Ausente", R"({"a":1})", "b", ""},
        CasoCampo{"TextoVazio", "", "a", ""}),
    [](const ::testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

TEST(CamposJson, AninhamentoProfundoNaoQuebra) {
    std::string fundo;
    for (int i = 0; i < 10000; ++i) fundo += "{\"a\":";
    fundo += "1";
    for (int i = 0; i < 10000; ++i) fundo += "}";
    EXPECT_TRUE(getCamposJsonString(QString::fromStdString(fundo), QStringLiteral("a")).isEmpty());
    EXPECT_FALSE(LeJson(fundo).has_value());
}

// ---- Ravex answers ---------------------------------------------------------------------------

TEST(RespostaRavex, SucessoEId) {
    const RespostaRavex r = LeRespostaRavex(QStringLiteral(R"({"success":true,"data":1042})"));
    EXPECT_TRUE(r.sucesso);
    EXPECT_EQ(r.data, QStringLiteral("1042"));
    const RespostaRavex recusa = LeRespostaRavex(QStringLiteral(R"({"success":false,"data":"nome obrigatório"})"));
    EXPECT_FALSE(recusa.sucesso);
    const RespostaRavex objeto = LeRespostaRavex(QStringLiteral(R"({"success":true,"data":{"x":1}})"));
    EXPECT_TRUE(objeto.sucesso);
    EXPECT_TRUE(objeto.data.isEmpty()) << "data of the wrong type is no id";
}

TEST(RotasRavex, LeRotas) {
    std::vector<RotaRavex> rotas;
    const LeituraRavex l = LeRotasRavex(QStringLiteral(
        R"({"success":true,"data":[{"id":7001,"distanciaAjustadaemMetros":48250.5,"veiculo":{"Placa":"DEF-5678"}},)"
        R"({"id":"7002","distanciaAjustadaemMetros":"130400","veiculo":{"placa":"ABC1D23"}}]})"),
        rotas);
    ASSERT_TRUE(l.ok()) << l.erro.toStdString();
    ASSERT_EQ(rotas.size(), 2u);
    EXPECT_EQ(rotas[0].id, QStringLiteral("7001"));
    EXPECT_EQ(rotas[0].placa, QStringLiteral("DEF-5678"));
    EXPECT_DOUBLE_EQ(rotas[0].distanciaMetros, 48250.5);
    EXPECT_EQ(rotas[1].id, QStringLiteral("7002"));
    EXPECT_EQ(rotas[1].placa, QStringLiteral("ABC1D23")) << "Placa in any case";
    EXPECT_DOUBLE_EQ(rotas[1].distanciaMetros, 130400);
}

struct CasoRotaInvalida {
    const char* nome;
    const char* json;
};

class RotasInvalidas : public ::testing::TestWithParam<CasoRotaInvalida> {};

TEST_P(RotasInvalidas, Recusadas) {
    std::vector<RotaRavex> rotas;
    EXPECT_FALSE(LeRotasRavex(QString::fromUtf8(GetParam().json), rotas).ok());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RotasInvalidas,
    ::testing::Values(
        CasoRotaInvalida{"NaoJson", "oops"},
        CasoRotaInvalida{"SemData", R"({"success":true})"},
        CasoRotaInvalida{"DataObjeto", R"({"success":true,"data":{"id":1}})"},
        CasoRotaInvalida{"DataTexto", R"({"success":true,"data":"[]"})"},
        CasoRotaInvalida{"RotaSemVeiculo", R"({"success":true,"data":[{"id":1,"distanciaAjustadaemMetros":1}]})"},
        CasoRotaInvalida{"DistanciaComVirgula",
                         R"({"success":true,"data":[{"id":1,"distanciaAjustadaemMetros":"1.234,5","veiculo":{"Placa":"A"}}]})"},
        CasoRotaInvalida{"DistanciaTexto",
                         R"({"success":true,"data":[{"id":1,"distanciaAjustadaemMetros":"longe","veiculo":{"Placa":"A"}}]})"},
        CasoRotaInvalida{"SemId", R"({"success":true,"data":[{"distanciaAjustadaemMetros":1,"veiculo":{"Placa":"A"}}]})"},
        CasoRotaInvalida{"RotaEscalar", R"({"success":true,"data":[5]})"}),
    [](const ::testing::TestParamInfo<CasoRotaInvalida>& i) { return std::string(i.param.nome); });

TEST(ItensRotaRavex, OrdemNulaENumeroTexto) {
    std::vector<ItemRotaRavex> itens;
    const LeituraRavex l = LeItensRotaRavex(
        QStringLiteral(R"({"success":true,"data":[{"pedido":{"numero":40001,"ordemCarregamento":2}},)"
                       R"({"pedido":{"numero":"40002","ordemCarregamento":null}},{"pedido":{"numero":40003.0}}]})"),
        itens);
    ASSERT_TRUE(l.ok()) << l.erro.toStdString();
    ASSERT_EQ(itens.size(), 3u);
    EXPECT_EQ(itens[0].numeroPedido, 40001);
    EXPECT_EQ(itens[0].ordemCarregamento, 2);
    EXPECT_EQ(itens[1].numeroPedido, 40002);
    EXPECT_FALSE(itens[1].ordemCarregamento.has_value());
    EXPECT_EQ(itens[2].numeroPedido, 40003);
}

TEST(ItensRotaRavex, NumerosQueNaoConvertem) {
    for (const char* json : {R"({"success":true,"data":[{"pedido":{"numero":"40.001,5"}}]})",
                             R"({"success":true,"data":[{"pedido":{"numero":1.5}}]})",
                             R"({"success":true,"data":[{"pedido":{"numero":1e300}}]})",
                             R"({"success":true,"data":[{"pedido":{}}]})",
                             R"({"success":true,"data":[{"pedido":{"numero":1,"ordemCarregamento":"x"}}]})",
                             R"({"success":true,"data":[{"numero":1}]})"}) {
        std::vector<ItemRotaRavex> itens;
        EXPECT_FALSE(LeItensRotaRavex(QString::fromUtf8(json), itens).ok()) << json;
    }
}

// ---- texts sent -------------------------------------------------------------------------------

TEST(Formatos, DataIsoDoValorLocalComZ) {
    const QDateTime d(QDate(2026, 3, 7), QTime(9, 5, 1, 20));
    EXPECT_EQ(DataIsoRavex(d), QStringLiteral("2026-03-07T09:05:01.020Z"));
    EXPECT_EQ(DataIsoRavex(QDate(2026, 12, 31)), QStringLiteral("2026-12-31T00:00:00.000Z"));
    EXPECT_EQ(DataIsoRavex(QVariant(QMetaType::fromType<QDate>())), QString());
}

struct CasoNumero {
    const char* nome;
    QVariant valor;
    const char* esperado;
};

class NumerosTexto : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(NumerosTexto, PontoSemAgrupamento) {
    EXPECT_EQ(NumeroTexto(GetParam().valor).toStdString(), std::string(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NumerosTexto,
    ::testing::Values(CasoNumero{"TextoNumericoDoBanco", QVariant(QStringLiteral("1500.000")), "1500"},
                      CasoNumero{"Decimal", QVariant(QStringLiteral("12.500")), "12.5"},
                      CasoNumero{"Milhar", QVariant(QStringLiteral("14000")), "14000"},
                      CasoNumero{"Negativo", QVariant(QStringLiteral("-0.250")), "-0.25"},
                      CasoNumero{"Double", QVariant(1234567.5), "1234567.5"},
                      CasoNumero{"Inteiro", QVariant(qlonglong(40001)), "40001"},
                      CasoNumero{"Nulo", QVariant(QMetaType::fromType<double>()), ""},
                      CasoNumero{"ZeroNegativo", QVariant(-0.0), "0"}),
    [](const ::testing::TestParamInfo<CasoNumero>& i) { return std::string(i.param.nome); });

TEST(Formatos, PonteiroLido) {
    EXPECT_EQ(LeDataHora(QStringLiteral("07/03/2026 09:05:01")), QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)));
    EXPECT_EQ(LeDataHora(QStringLiteral("07/03/2026")), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_FALSE(LeDataHora(QStringLiteral("2026-03-07")).isValid());
    EXPECT_EQ(TextoDataHora(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1))), QStringLiteral("07/03/2026 09:05:01"));
}

// ---- log outcome texts ---------------------------------------------------------------------------

struct CasoSituacao {
    int status;
    const char* situacao;
    int resolve;
};

class SituacoesLog : public ::testing::TestWithParam<CasoSituacao> {};

TEST_P(SituacoesLog, PorStatus) {
    EXPECT_EQ(SituacaoLog(GetParam().status).toStdString(), std::string(GetParam().situacao));
    EXPECT_EQ(ResolveIntegracao(GetParam().status), GetParam().resolve);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SituacoesLog,
    ::testing::Values(CasoSituacao{200, "Integração Concluida", 0}, CasoSituacao{299, "Integração Concluida", 0},
                      CasoSituacao{300, "Integração Pendente (Cliente)", 1},
                      CasoSituacao{404, "Integração Pendente (Cliente)", 1},
                      CasoSituacao{414, "Integração Pendente (Cliente)", 1},
                      CasoSituacao{415, "ERRO DESCONHECIDO", 1}, CasoSituacao{499, "ERRO DESCONHECIDO", 1},
                      CasoSituacao{500, "Integração Pendente (Servidor)", 1},
                      CasoSituacao{511, "Integração Pendente (Servidor)", 1},
                      CasoSituacao{512, "ERRO DESCONHECIDO", 1}, CasoSituacao{999, "Integração Pendente (Falha)", 1},
                      CasoSituacao{0, "ERRO DESCONHECIDO", 1}, CasoSituacao{199, "ERRO DESCONHECIDO", 1}),
    [](const ::testing::TestParamInfo<CasoSituacao>& i) { return "Status" + std::to_string(i.param.status); });

TEST(Log, IdentificadorEPalavra) {
    EXPECT_EQ(IdentificadorLog(QStringLiteral("Atualização Token"), 0), QStringLiteral("Atualização Token INCLUSÃO"));
    EXPECT_EQ(IdentificadorLog(QString(), 2), QStringLiteral("CONSULTA"));
    EXPECT_EQ(IdentificadorLog(QStringLiteral("x"), 1), QStringLiteral("x ALTERAÇÃO"));
    EXPECT_EQ(IdentificadorLog(QStringLiteral("x"), 3), QStringLiteral("x EXCLUSÃO"));
    EXPECT_EQ(IdentificadorLog(QStringLiteral("x"), 4), QStringLiteral("x PATCH"));
}

// ---- secrets ------------------------------------------------------------------------------------

TEST(Segredos, MembrosEValoresMascarados) {
    const QString login = QStringLiteral(R"({"operationCode":"DEMO","userCode":"ana","uuid":"s3nh@forte"})");
    const QString m = MascaraSegredos(login);
    EXPECT_FALSE(m.contains(QStringLiteral("s3nh@forte")));
    EXPECT_TRUE(m.contains(QStringLiteral(R"("uuid":"***")"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral(R"("userCode":"ana")")));

    const QString resposta = QStringLiteral(R"({"access_token":"abcdef0123456789","token_type":"bearer"})");
    EXPECT_EQ(MascaraSegredos(resposta), QStringLiteral(R"({"access_token":"***","token_type":"bearer"})"));
    EXPECT_EQ(MascaraSegredos(QStringLiteral(R"({"token":"x1"})")), QStringLiteral(R"({"token":"***"})"));

    // not JSON: the known values are masked wherever they appear
    EXPECT_EQ(MascaraSegredos(QStringLiteral("Bearer abcdef0123456789 recusado"), {QStringLiteral("abcdef0123456789")}),
              QStringLiteral("Bearer *** recusado"));
    // an answer without secrets keeps its exact text
    const QString comum = QStringLiteral(R"({ "success" : true, "data" : 12 })");
    EXPECT_EQ(MascaraSegredos(comum, {QStringLiteral("abc")}), comum);
}

// Secrets in texts that do not parse as JSON, or that carry JSON inside other text: masked by
// pattern, whatever the shape.
struct CasoMascara {
    const char* nome;
    const char* texto;
    const char* segredo;  ///< must not survive
    const char* resta;    ///< must survive
};

class MascaraPorPadrao : public ::testing::TestWithParam<CasoMascara> {};

TEST_P(MascaraPorPadrao, SegredoSomeOResteFica) {
    const CasoMascara& c = GetParam();
    const QString m = MascaraSegredos(QString::fromUtf8(c.texto));
    EXPECT_FALSE(m.contains(QString::fromUtf8(c.segredo))) << m.toStdString();
    EXPECT_TRUE(m.contains(QString::fromUtf8(c.resta))) << m.toStdString();
    EXPECT_TRUE(m.contains(kMascara)) << m.toStdString();
    EXPECT_EQ(MascaraSegredos(m), m) << "masking twice changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, MascaraPorPadrao,
    ::testing::Values(
        CasoMascara{"JsonCortado",
                    R"({"token_type":"bearer","tokens":3,"senhaExpirada":false,"access_token":"eyJhbGciOiJIUzI1NiJ9.cortad)",
                    "eyJhbGciOiJIUzI1NiJ9", R"({"token_type":"bearer","tokens":3,"senhaExpirada":false,)"},
        CasoMascara{"CortadoNaBarra", "{\"access_token\":\"abc123segredo\\", "abc123segredo", "access_token"},
        CasoMascara{"ExpoenteEnorme", R"({"access_token":"tok-exp-998877","expires_in":1e999999})", "tok-exp-998877",
                    "1e999999"},
        CasoMascara{"AninhamentoProfundo",
                    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                    "[[[[[[[[[[{\"accessToken\": \"tok-fundo-4455\", \"ok\": 1}",
                    "tok-fundo-4455", R"("ok": 1)"},
        CasoMascara{"JsonDentroDeTexto", R"(Erro ao executar {"error":"x","access_token":"tok-no-texto-77"})",
                    "tok-no-texto-77", "Erro ao executar"},
        CasoMascara{"EscapeNoValor", R"(falha {"token":"a\"b-segredo-c","x":2})", "segredo", R"("x":2)"},
        CasoMascara{"Formulario", "username=ana&password=s3nh4-forte&grant_type=password", "s3nh4-forte",
                    "grant_type=password"},
        // names that only look like a secret's stay as they are
        CasoMascara{"TokenNu", "token=abc-def-123 recusado; tokenizer: ok, tokens: 3, a senha inválida", "abc-def-123",
                    "recusado; tokenizer: ok, tokens: 3, a senha inválida"},
        CasoMascara{"AspasSimples", "{accessToken: 'tok-simples-31', user: 'ana'}", "tok-simples-31", "user: 'ana'"},
        CasoMascara{"NumeroComoToken", R"({"token":123456789,"ok":true)", "123456789", R"("ok":true)"},
        CasoMascara{"ObjetoDentroDeTexto", R"(Erro ao executar {"access_token":{"v":"tok-obj-11","n":[1]},"ok":1})",
                    "tok-obj-11", R"("ok":1)"},
        CasoMascara{"ObjetoCortado", R"({"token":{"v":"tok-obj-22","w":[{"x":")", "tok-obj-22", R"({"token":)"},
        CasoMascara{"Bearer", "Authorization: Bearer eyJ0eXAi.OiJKV1Qi.sig recusado", "eyJ0eXAi", "recusado"},
        CasoMascara{"BearerMinusculo", "cabeçalho bearer tok.min.09 inválido", "tok.min.09", "inválido"},
        // a quoted value masked bare, followed by more text: the next pass must not take the
        // mask and what follows it for a new value
        CasoMascara{"ValorSeguidoDeTexto", R"({"a":"b",access_token:"tok-seguido-5":7199})", "tok-seguido-5",
                    ":7199}"}),
    [](const ::testing::TestParamInfo<CasoMascara>& i) { return std::string(i.param.nome); });

// ---- how much of an answer leaves the process ------------------------------------------------

TEST(TextosResposta, LimiteComMarcadorDoQueFoiCortado) {
    const QString curto = QStringLiteral("abc");
    EXPECT_EQ(LimitaTexto(curto, 3), curto);
    const QString longo(1000, u'x');
    const QString cortado = LimitaTexto(longo, 100);
    EXPECT_TRUE(cortado.startsWith(QString(100, u'x')));
    EXPECT_TRUE(cortado.endsWith(QStringLiteral("\n[… 900 de 1000 caracteres cortados]"))) << cortado.toStdString();
    // a character outside the basic plane is never split in half
    const QString emoji = QString(99, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("zz");
    const QString e = LimitaTexto(emoji, 100);
    EXPECT_FALSE(e.at(98 + 1).isHighSurrogate()) << e.toStdString();
    EXPECT_TRUE(e.contains(QStringLiteral("[… 4 de 103 caracteres cortados]"))) << e.toStdString();
}

std::string Lista(const char* elemento, int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + std::string(elemento);
    return out + "]";
}

struct CasoResumo {
    const char* nome;
    std::string texto;
    const char* contem;
    const char* naoContem;
};

class ResumoDeResposta : public ::testing::TestWithParam<CasoResumo> {};

TEST_P(ResumoDeResposta, PoucosQuilobytes) {
    const CasoResumo& c = GetParam();
    const QString texto = QString::fromStdString(c.texto);
    const QString r = ResumoResposta(texto);
    EXPECT_LE(r.size(), kLimiteExibicao + 100) << "from an answer of " << texto.size();
    EXPECT_TRUE(r.contains(QString::fromUtf8(c.contem))) << r.left(300).toStdString();
    if (*c.naoContem) {
        EXPECT_FALSE(r.contains(QString::fromUtf8(c.naoContem))) << r.left(300).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ResumoDeResposta,
    ::testing::Values(
        CasoResumo{"CurtaInteira", R"({"success":false,"data":"placa duplicada"})",
                   R"({"success":false,"data":"placa duplicada"})", ""},
        CasoResumo{"JsonLongoPelosCamposDeMensagem",
                   R"({"success":false,"data":"rota bloqueada","itens":)" + Lista("1", 100000) + "}",
                   "data: rota bloqueada [resposta de 200", "1,1,1"},
        CasoResumo{"VariosCampos",
                   R"({"message":"negado","errors":["a","b"],"x":")" + std::string(10000, 'y') + R"("})",
                   R"(message: negado; errors: ["a","b"])", "yyyy"},
        CasoResumo{"CampoDeMensagemEnorme", R"({"error":")" + std::string(100000, 'e') + R"("})", "error: eee",
                   ""},
        CasoResumo{"TextoLongoPeloComeco", "<html>" + std::string(100000, 'h') + "</html>",
                   "caracteres cortados]", "</html>"},
        CasoResumo{"JsonSemCamposDeMensagem", R"({"itens":)" + Lista("2", 25000) + "}",
                   "caracteres cortados]", ""}),
    [](const ::testing::TestParamInfo<CasoResumo>& i) { return std::string(i.param.nome); });

TEST(TextosResposta, CorpoQueNaoETextoENomeado) {
    const std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xab\x56\x2a", 13);
    EXPECT_EQ(DescricaoCorpoBinario(gzip, ""),
              QStringLiteral("[resposta compactada (gzip) de 13 bytes: não pode ser lida como texto]"));
    EXPECT_EQ(DescricaoCorpoBinario("qualquer", "br"),
              QStringLiteral("[resposta compactada (br) de 8 bytes: não pode ser lida como texto]"));
    EXPECT_EQ(DescricaoCorpoBinario(std::string("a\0b", 3), ""),
              QStringLiteral("[resposta binária de 3 bytes: não pode ser lida como texto]"));
    EXPECT_EQ(DescricaoCorpoBinario("{\"ok\":1}", "identity"), QString());
    EXPECT_EQ(DescricaoCorpoBinario("{\"ok\":1}", ""), QString());
    // the encoding's name comes from outside: nothing of it can drive the terminal
    EXPECT_FALSE(DescricaoCorpoBinario("x", "gzip\x1b[2J").contains(QChar(0x1b)));
}

} // namespace
} // namespace zepra::monitoring
