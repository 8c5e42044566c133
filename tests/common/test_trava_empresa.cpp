// The per-company lock of exclusive work: one session at a time per kind of work and company;
// a second one is refused naming the holder, or gets it once the holder lets go or dies.
#include "common/interaction.h"
#include "common/trava_empresa.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <chrono>
#include <optional>
#include <memory>

using namespace zepra;
using namespace std::chrono_literals;

namespace {

class Trava : public ::testing::Test {
protected:
    db::Connection a = test::connect();
    db::Connection b = test::connect();

    static int pid(const db::Connection& c) { return PQbackendPID(c.handle()); }
};

TEST_F(Trava, SegundaSessaoRecusadaComQuemEstaRodando) {
    TravaEmpresa primeira(a, OperacaoExclusiva::GeracaoRemessa, 7);
    EXPECT_TRUE(TravaEmpresa::Ocupada(b, OperacaoExclusiva::GeracaoRemessa, 7));
    try {
        TravaEmpresa segunda(b, OperacaoExclusiva::GeracaoRemessa, 7, nullptr, 0ms);
        FAIL() << "a segunda sessão não deveria obter a trava";
    } catch (const TravaOcupada& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.startsWith(QStringLiteral(
            "OPERAÇÃO NÃO PERMITIDA! A geração da remessa da empresa 7 já está em andamento em outra sessão (")))
            << e.what();
        EXPECT_TRUE(m.contains(QStringLiteral("processo %1").arg(pid(a)))) << e.what();
        EXPECT_TRUE(m.endsWith(QStringLiteral("Por favor verifique."))) << e.what();
    }
}

TEST_F(Trava, OutraEmpresaOuOutraOperacaoNaoEspera) {
    TravaEmpresa primeira(a, OperacaoExclusiva::GeracaoRemessa, 7);
    EXPECT_NO_THROW(TravaEmpresa(b, OperacaoExclusiva::GeracaoRemessa, 8, nullptr, 0ms));
    EXPECT_NO_THROW(TravaEmpresa(b, OperacaoExclusiva::ImportacaoRetorno, 7, nullptr, 0ms));
    EXPECT_NO_THROW(TravaEmpresa(b, OperacaoExclusiva::CargaInicial, 7, nullptr, 0ms));
}

TEST_F(Trava, LiberadaNoFimDoEscopoENaMorteDaSessao) {
    { TravaEmpresa t(a, OperacaoExclusiva::GeracaoRemessa, 7); }
    EXPECT_FALSE(TravaEmpresa::Ocupada(b, OperacaoExclusiva::GeracaoRemessa, 7));

    std::optional<TravaEmpresa> t;
    t.emplace(a, OperacaoExclusiva::GeracaoRemessa, 7);
    EXPECT_THROW(TravaEmpresa(b, OperacaoExclusiva::GeracaoRemessa, 7, nullptr, 0ms), TravaOcupada);
    b.queryValue("SELECT pg_terminate_backend(:p)", {{"p", pid(a)}});
    db::Connection c = test::connect();
    // the server drops the dead session's locks; waiting covers the moment it takes
    EXPECT_NO_THROW(TravaEmpresa(c, OperacaoExclusiva::GeracaoRemessa, 7, nullptr, 30s));
    EXPECT_NO_THROW(t.reset());  // releasing on a dead connection is not an error
}

// The first session ends its work while the second waits (the wait lets the window repaint:
// that is where the first one is let go here).
class LiberaAoEsperar : public ScriptedInteraction {
public:
    std::unique_ptr<TravaEmpresa> primeira;
    int esperas = 0;
    void processEvents() override {
        ++esperas;
        primeira.reset();
    }
};

TEST_F(Trava, SegundaSessaoEsperaAPrimeiraTerminar) {
    LiberaAoEsperar ui;
    ui.primeira = std::make_unique<TravaEmpresa>(a, OperacaoExclusiva::GeracaoRemessa, 7);
    std::optional<TravaEmpresa> segunda;
    EXPECT_NO_THROW(segunda.emplace(b, OperacaoExclusiva::GeracaoRemessa, 7, &ui, 60s));
    EXPECT_GE(ui.esperas, 1);
    ASSERT_FALSE(ui.progressLabels.empty());
    EXPECT_EQ(ui.progressLabels.front(),
              QStringLiteral("Aguardando o término da geração da remessa da empresa 7 em outra sessão..."));
    EXPECT_EQ(ui.progressLabels.back(), QString());
    EXPECT_THROW(TravaEmpresa(a, OperacaoExclusiva::GeracaoRemessa, 7, nullptr, 0ms), TravaOcupada);
}

} // namespace

// ---- the locks of one manifest and one order ---------------------------------------------------

namespace {

struct CasoChave {
    const char* nome;
    OperacaoExclusiva operacao;
    long long chave;
    const char* recusa;  ///< start of the refusal
    const char* espera;  ///< the line while waiting
};

void PrintTo(const CasoChave& c, std::ostream* os) { *os << c.nome; }

class TravaPorChave : public Trava, public ::testing::WithParamInterface<CasoChave> {};

TEST_P(TravaPorChave, RecusaNomeiaOObjetoEQuemTem) {
    const CasoChave& c = GetParam();
    TravaExclusiva primeira(a, c.operacao, c.chave);
    try {
        TravaExclusiva segunda(b, c.operacao, c.chave, nullptr, 0ms);
        FAIL() << "a segunda sessão não deveria obter a trava";
    } catch (const TravaOcupada& e) {
        const QString m = QString::fromUtf8(e.what());
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.recusa))) << e.what();
        EXPECT_TRUE(m.contains(QStringLiteral("processo %1").arg(pid(a)))) << e.what();
    }
    // another manifest or order, or the same number under another kind, is free
    EXPECT_NO_THROW(TravaExclusiva(b, c.operacao, c.chave + 1, nullptr, 0ms));
    EXPECT_NO_THROW(TravaExclusiva(b, OperacaoExclusiva::GeracaoRemessa, c.chave, nullptr, 0ms));

    // the waiting session says what it waits for (the holder lets go while it waits)
    primeira.libera();
    LiberaAoEsperar espera;
    espera.primeira = std::make_unique<TravaExclusiva>(a, c.operacao, c.chave);
    EXPECT_NO_THROW(TravaExclusiva(b, c.operacao, c.chave, &espera, 60s));
    ASSERT_FALSE(espera.progressLabels.empty());
    EXPECT_EQ(espera.progressLabels.front(), QString::fromUtf8(c.espera));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TravaPorChave,
    ::testing::Values(
        CasoChave{"Romaneio", OperacaoExclusiva::OperacaoRomaneio, 52,
                  "OPERAÇÃO NÃO PERMITIDA! A operação de monitoramento do romaneio 52 já está em andamento em outra "
                  "sessão (",
                  "Aguardando o término da operação de monitoramento do romaneio 52 em outra sessão..."},
        CasoChave{"Pedido", OperacaoExclusiva::EnvioPedido, 40010,
                  "OPERAÇÃO NÃO PERMITIDA! O envio do pedido 40010 já está em andamento em outra sessão (",
                  "Aguardando o término do envio do pedido 40010 em outra sessão..."},
        // an order number past the lock's integer key still gets a lock of its own kind
        CasoChave{"PedidoGrande", OperacaoExclusiva::EnvioPedido, 9000000000LL,
                  "OPERAÇÃO NÃO PERMITIDA! O envio do pedido 9000000000 já está em andamento em outra sessão (",
                  "Aguardando o término do envio do pedido 9000000000 em outra sessão..."}),
    [](const auto& i) { return std::string(i.param.nome); });

// The undo of a route return does not take a manifest that a monitoring operation of another
// session holds: it says who holds it, and undoes once the manifest is free.
TEST_F(Trava, DesfazerRetornoRecusaRomaneioEmOperacao) {
    b.executeScript(
        "INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');"
        "INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao)"
        " VALUES (5, 1, localtimestamp(0));"
        "INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, tipo_transporte,"
        " id_retorno_roteirizador) VALUES (77, 1, localtimestamp(0), localtimestamp(0), 'PR', 5);");
    const std::string desfaz = "SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(5)";
    const std::string motivo =
        "SELECT inconsistencias FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 5";
    {
        TravaExclusiva envia(a, OperacaoExclusiva::OperacaoRomaneio, 77);
        b.execute(desfaz);
        const QString m = b.queryValue(motivo).toString();
        EXPECT_TRUE(m.contains(QStringLiteral("Romaneio 77 está em operação no monitoramento em outra sessão (")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("processo %1)").arg(pid(a)))) << m.toStdString();
        EXPECT_EQ(b.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio = 77").toInt(), 1);
    }
    b.execute(desfaz);
    EXPECT_EQ(b.queryValue("SELECT COUNT(*) FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 5")
                  .toInt(),
              0);
}

// While the undo runs, the manifest's lock is its own: an operation starting then waits.
TEST_F(Trava, OperacaoEsperaODesfazerEmCurso) {
    b.execute("BEGIN");
    EXPECT_TRUE(b.queryValue("SELECT pg_try_advisory_xact_lock(x'5A520004'::integer, 78)").toBool());
    EXPECT_THROW(TravaExclusiva(a, OperacaoExclusiva::OperacaoRomaneio, 78, nullptr, 0ms), TravaOcupada)
        << "the undo's key is the module's manifest lock";
    b.execute("COMMIT");
    EXPECT_NO_THROW(TravaExclusiva(a, OperacaoExclusiva::OperacaoRomaneio, 78, nullptr, 0ms));
}

} // namespace
