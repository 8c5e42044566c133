// A manifest's load against its vehicle's capacity, on the demo's manifest 35 (return 8 of
// company 3: orders 30017, 30018, 30019 and 30028 on the van CPS3A21).
//
// Its totals, item by item as the order lists count them (weight; gross = weight x the
// product's gross/net ratio; volumes; value; m³ = volumes x the product's m³ per volume):
//   30017  product 4: 10 boxes x 10 kg = 100 kg (gross 105), 10 vol, 10 x 10 x 19,90 = 1.990,00,
//                     0,240 m³; product 9: 3 packs x 5 kg = 15 kg (15,3), 3 vol, 238,50, 0,036 m³
//   30018  product 3 shipped without mode: 5 x 20 kg = 100 kg (104), 5 vol, 101,4 kg x 25,50 =
//                     2.585,70, 0,225 m³; product 9 shipped: 35,2 kg (35,904), 7 vol, 559,68,
//                     0,084 m³; product 8: 40 trays x 1 kg = 40 kg (42), 40 vol, 756,00, 0,120 m³
//   30019  product 2 in bulk: 120,75 kg (123,165), 120,75 vol, 118,3 x 49,90 = 5.903,17,
//                     0,12075 m³; product 7: 3 x 18 = 54 kg (55,8), 3 vol, 459,00, 0,120 m³;
//                     product 12: 12 kg (12,24), 12 vol, 118,80, 0,0144 m³
//   30028  product 5: 0,5 kg (0,515), 1 vol, 11,45, no m³; product 10: 6 x 3 = 18 kg (18,6),
//                     6 vol, 126,00, 0,048 m³; product 11: 10 x 0,2 = 2 kg (2,2), 10 vol, 75,00,
//                     no m³
// = 497,45 kg, gross 514,724 kg, 217,75 volumes, 12.823,30, 1,00815 m³ (2 items without m³),
// 4 orders at 4 places (three delivery places and client 1006's own address).
#include "fixture_romaneios.h"

#include "romaneios/carga_romaneio.h"
#include "romaneios/configuracao_romaneios.h"

using namespace zepra;
using namespace zepra::romaneios;

namespace {

class Carga : public test::RomaneiosTeste {};

TEST_F(Carga, TotaisDoRomaneioPeloQueAListaConta) {
    const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, 95.0});
    ASSERT_TRUE(r.desfecho.ok()) << r.desfecho.mensagem.toStdString() << r.desfecho.detalhes.toStdString();
    ASSERT_EQ(r.romaneios.size(), 1u);
    const CargaRomaneio& c = r.romaneios[0];
    EXPECT_EQ(c.romaneio, 35);
    EXPECT_EQ(c.placa, QStringLiteral("CPS3A21"));
    EXPECT_EQ(c.tipoVeiculo, QStringLiteral("UTILITÁRIO REFRIGERADO"));
    EXPECT_EQ(c.pedidos, 4);
    EXPECT_EQ(c.entregas, 4);
    EXPECT_NEAR(c.pesoLiquido, 497.45, 1e-6);
    EXPECT_NEAR(c.pesoBruto, 514.724, 1e-6);
    EXPECT_NEAR(c.volumes, 217.75, 1e-6);
    EXPECT_NEAR(c.valor, 12823.30, 1e-6);
    ASSERT_TRUE(c.cubagem);
    EXPECT_NEAR(*c.cubagem, 1.00815, 1e-9);
    EXPECT_EQ(c.itensSemCubagem, 2);
    ASSERT_TRUE(c.km && c.pedagio);
    EXPECT_NEAR(*c.km, 61.3, 1e-9);
    EXPECT_NEAR(*c.pedagio, 0, 1e-9);
    EXPECT_NEAR(*c.usoPeso(), 514.724 / 450 * 100, 1e-9);
    EXPECT_NEAR(*c.usoCubagem(), 1.00815 / 2.8 * 100, 1e-9);
    EXPECT_EQ(c.nivel(r.limiarAlerta), NivelCapacidade::Excedida);
}

TEST_F(Carga, DuasEntregasNoMesmoLocalSaoUmaParada) {
    conn.execute("UPDATE zepra_ven.pedido SET sequencial_local_entrega = 5002 WHERE sequencial_pedido = 30018");
    const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, 95.0});
    ASSERT_EQ(r.romaneios.size(), 1u);
    EXPECT_EQ(r.romaneios[0].pedidos, 4);
    EXPECT_EQ(r.romaneios[0].entregas, 3);
}

struct CasoCapacidade {
    const char* nome;
    std::optional<double> equipamentoKg, equipamentoM3, tipoKg, tipoM3;
    double limiar;
    std::optional<double> capacidadeKg, capacidadeM3;
    NivelCapacidade nivel;
};

void PrintTo(const CasoCapacidade& c, std::ostream* os) { *os << c.nome; }

class Capacidade : public test::RomaneiosTeste, public ::testing::WithParamInterface<CasoCapacidade> {};

TEST_P(Capacidade, DoVeiculoSenaoDoTipoDeFrota) {
    const CasoCapacidade& c = GetParam();
    const auto v = [](const std::optional<double>& x) { return x ? QVariant(*x) : QVariant(); };
    conn.execute("UPDATE zepra_fro.equipamento SET capacidade_carga = :KG, capacidade_m3 = :M3"
                 " WHERE codigo_equipamento = 10",
                 {{"KG", v(c.equipamentoKg)}, {"M3", v(c.equipamentoM3)}});
    conn.execute("UPDATE zepra_fro.tipo_frota SET capacidade_kg = :KG, capacidade_m3 = :M3 WHERE codigo_tipo = 3",
                 {{"KG", v(c.tipoKg)}, {"M3", v(c.tipoM3)}});
    const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, c.limiar});
    ASSERT_TRUE(r.desfecho.ok()) << r.desfecho.detalhes.toStdString();
    ASSERT_EQ(r.romaneios.size(), 1u);
    const CargaRomaneio& carga = r.romaneios[0];
    EXPECT_EQ(carga.capacidadeKg, c.capacidadeKg);
    EXPECT_EQ(carga.capacidadeM3, c.capacidadeM3);
    EXPECT_EQ(carga.nivel(c.limiar), c.nivel);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Capacidade,
    ::testing::Values(
        // 514,724 kg on 450 kg: 114,4 %
        CasoCapacidade{"do_equipamento", 450.0, 2.8, 1500.0, 8.5, 95, 450.0, 2.8, NivelCapacidade::Excedida},
        // 514,724 kg on 1500 kg: 34,3 %
        CasoCapacidade{"do_tipo_de_frota", std::nullopt, std::nullopt, 1500.0, 8.5, 95, 1500.0, 8.5,
                       NivelCapacidade::Normal},
        CasoCapacidade{"zero_e_nao_informada", 0.0, 0.0, 0.0, std::nullopt, 95, std::nullopt, std::nullopt,
                       NivelCapacidade::SemCapacidade},
        // 97,1 %
        CasoCapacidade{"acima_do_alerta", 530.0, 2.8, 1500.0, 8.5, 95, 530.0, 2.8, NivelCapacidade::Alerta},
        CasoCapacidade{"abaixo_de_outro_alerta", 530.0, 2.8, 1500.0, 8.5, 98, 530.0, 2.8, NivelCapacidade::Normal},
        // 1,00815 m³ on 0,9 m³: the cubic volume decides
        CasoCapacidade{"pela_cubagem", 1500.0, 0.9, 1500.0, 8.5, 95, 1500.0, 0.9, NivelCapacidade::Excedida}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Carga, TodosOsRomaneiosDoRetorno) {
    // return 1 (company 3): manifest 31; an order of it moved to manifest 33 brings 33 along
    conn.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = 33 WHERE sequencial_pedido = 30025");
    const ResultadoCarga r = CalculaCarga(Ctx(3), {1, 0, 95.0});
    ASSERT_TRUE(r.desfecho.ok()) << r.desfecho.detalhes.toStdString();
    ASSERT_EQ(r.romaneios.size(), 2u);
    EXPECT_EQ(r.romaneios[0].romaneio, 31);
    EXPECT_EQ(r.romaneios[0].pedidos, 1);
    EXPECT_EQ(r.romaneios[1].romaneio, 33);
    EXPECT_EQ(r.romaneios[1].pedidos, 2);  // 30026 and the moved 30025
    // the Ravex import names its return on the manifest: return 5, manifest 41
    const ResultadoCarga ravex = CalculaCarga(Ctx(4), {5, 0, 95.0});
    ASSERT_EQ(ravex.romaneios.size(), 1u);
    EXPECT_EQ(ravex.romaneios[0].romaneio, 41);
}

struct CasoRecusa {
    const char* nome;
    int empresa;
    long long retorno, romaneio;
    const char* mensagem;
};

void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

class Recusa : public test::RomaneiosTeste, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(Recusa, SoDaEmpresa) {
    const CasoRecusa& c = GetParam();
    const ResultadoCarga r = CalculaCarga(Ctx(c.empresa), {c.retorno, c.romaneio, 95.0});
    EXPECT_EQ(r.desfecho.classe, Classe::Recusado);
    EXPECT_EQ(r.desfecho.mensagem.toStdString(), c.mensagem);
    EXPECT_TRUE(r.romaneios.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Recusa,
    ::testing::Values(
        CasoRecusa{"romaneio_de_outra_empresa", 2, 0, 35,
                   "OPERAÇÃO NÃO PERMITIDA! O romaneio 35 não existe na empresa 2. Por favor verifique."},
        CasoRecusa{"romaneio_inexistente", 3, 0, 9999,
                   "OPERAÇÃO NÃO PERMITIDA! O romaneio 9999 não existe na empresa 3. Por favor verifique."},
        CasoRecusa{"retorno_de_outra_empresa", 5, 8, 0,
                   "OPERAÇÃO NÃO PERMITIDA! O retorno 8 não existe na empresa 5. Por favor verifique."}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Carga, LimiarDaInstalacaoPorEmpresa) {
    // 514,724 kg on 530 kg is 97,1 %: amber under 95, within 98
    conn.execute("UPDATE zepra_fro.equipamento SET capacidade_carga = 530 WHERE codigo_equipamento = 10");
    {
        test::IniTemporario ini("[Romaneios]\nalerta_capacidade=98\nalerta_capacidade_empresa_3=\"95 %\"\n");
        const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, std::nullopt});
        ASSERT_TRUE(r.desfecho.ok()) << r.desfecho.mensagem.toStdString();
        EXPECT_EQ(r.limiarAlerta, 95);
        EXPECT_EQ(r.romaneios[0].nivel(r.limiarAlerta), NivelCapacidade::Alerta);
    }
    {
        test::IniTemporario ini("[Romaneios]\nalerta_capacidade=98\n");
        const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, std::nullopt});
        EXPECT_EQ(r.limiarAlerta, 98);
        EXPECT_EQ(r.romaneios[0].nivel(r.limiarAlerta), NivelCapacidade::Normal);
    }
    {
        test::IniTemporario ini("[Visilog]\nhost=x\n");
        EXPECT_EQ(CalculaCarga(Ctx(3), {0, 35, std::nullopt}).limiarAlerta, AlertaCapacidadePadrao);
    }
    test::IniTemporario ini("[Romaneios]\nalerta_capacidade=150\n");
    const ResultadoCarga r = CalculaCarga(Ctx(3), {0, 35, std::nullopt});
    EXPECT_EQ(r.desfecho.classe, Classe::Recusado);
    EXPECT_EQ(r.desfecho.mensagem, QStringLiteral("Alerta de capacidade inválido na seção [Romaneios], chave "
                                                  "alerta_capacidade, de %1: \"150\" (use um percentual de 1 a 100, "
                                                  "por exemplo 95).")
                                       .arg(ini.Caminho()));
}

TEST_F(Carga, AvisosDosRomaneiosAcimaDoAlerta) {
    CargaRomaneio acima;
    acima.romaneio = 35;
    acima.placa = QStringLiteral("CPS3A21");
    acima.pesoBruto = 514.724;
    acima.capacidadeKg = 450;
    CargaRomaneio perto = acima;
    perto.romaneio = 36;
    perto.placa.clear();
    perto.capacidadeKg = 530;
    perto.capacidadeM3 = 2.8;
    perto.cubagem = 1.0;
    CargaRomaneio folgado = acima;
    folgado.romaneio = 37;
    folgado.capacidadeKg = 1500;
    CargaRomaneio semCapacidade = acima;
    semCapacidade.capacidadeKg.reset();
    EXPECT_EQ(AvisosCapacidade({perto, folgado, semCapacidade, acima}, 95),
              (std::vector<QString>{
                  QStringLiteral("Romaneio 35 (CPS3A21): 114,4 % da capacidade (514,72 kg de 450,00 kg), acima da "
                                 "capacidade."),
                  QStringLiteral("Romaneio 36: 97,1 % da capacidade (514,72 kg de 530,00 kg), perto da capacidade.")}));
}

} // namespace
