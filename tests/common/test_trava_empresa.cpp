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
