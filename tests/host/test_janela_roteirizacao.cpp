// Ex_F_IntegracaoPedidosRoteirizacao: the server clock check of a modal opening (3 hours
// allowed either way), the modeless opening, the routing window hook and the placeholder, and
// errors inside the entry point.
#include "common/forms/excecao.h"
#include "common/u_zepra.h"
#include "modulo_teste.h"

#include <QLabel>
#include <QToolButton>

#include <stdexcept>

using namespace zepra;
using zepra::test::ModuloTeste;

namespace {

// The names the executor records in "objeto", which tell the routing window from the warning.
const QString kJanela = QStringLiteral("F_IntegracaoPedidosRoteirizacao");
const QString kAviso = QStringLiteral("MessageDlg");
// A fixed server time, so each case is a plain offset and does not depend on when the test runs.
const QDateTime kServidor(QDate(2024, 6, 10), QTime(12, 0, 0));

struct CasoRelogio {
    const char* nome;
    qint64 localMenosServidor;  ///< seconds
    // True when the routing window must appear, false when the warning takes its place.
    bool abre;
};

class RelogioTeste : public ModuloTeste, public ::testing::WithParamInterface<CasoRelogio> {};

} // namespace

TEST_P(RelogioTeste, AberturaModal) {
    ::DBSync(nullptr, host.pg(), nullptr);
    const QDateTime local = kServidor.addSecs(GetParam().localMenosServidor);
    // The server's clock comes first, the local one second. The second function holds a copy of
    // the local time because the module keeps both functions until TearDown, when this test's
    // variables are gone.
    host::DefineRelogios({[] { return kServidor; }, [local] { return local; }});
    bool existiaDuranteAExibicao = false;
    // Runs in place of the modal wait. It is the only point where the window can be seen alive,
    // since the entry point frees it before returning.
    executor.acao = [&](QDialog& j) {
        existiaDuranteAExibicao = !host::F_IntegracaoPedidosRoteirizacao.isNull();
        if (j.objectName() == kAviso) test::salvaTela(j, QStringLiteral("aviso_relogio"));
        return QDialog::Accepted;
    };

    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);

    // Exactly one entry in both outcomes: a refused opening shows the warning and then not the
    // routing window.
    ASSERT_EQ(executor.exibidas.size(), 1u);
    if (GetParam().abre) {
        EXPECT_EQ(executor.exibidas[0].objeto, kJanela);
        EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Integração Roteirização"));
    } else {
        EXPECT_EQ(executor.exibidas[0].objeto, kAviso);
        EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Aviso"));
        EXPECT_EQ(executor.exibidas[0].texto,
                  QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    }
    // Holds for the refused cases too: the window has already been created when the clocks are
    // compared and the warning appears.
    EXPECT_TRUE(existiaDuranteAExibicao);
    // freed before the call returned, in both cases
    EXPECT_TRUE(host::F_IntegracaoPedidosRoteirizacao.isNull());
}

// The limit itself is allowed: 10800 seconds open the window and 10801 do not, whichever clock is
// ahead.
INSTANTIATE_TEST_SUITE_P(
    Casos, RelogioTeste,
    ::testing::Values(CasoRelogio{"iguais", 0, true},
                      CasoRelogio{"local_3h_adiante", 3 * 3600, true},
                      CasoRelogio{"local_3h_atras", -3 * 3600, true},
                      CasoRelogio{"local_3h_1s_adiante", 3 * 3600 + 1, false},
                      CasoRelogio{"local_3h_1s_atras", -(3 * 3600 + 1), false},
                      CasoRelogio{"um_dia_atras", -86400, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(RelogiosDivergentes, ComparaComoRelogioDeParede) {
    // a server time without zone against a local time: only the readings count
    const QDateTime servidorUtc(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC);
    // The readings 12:00 and 15:00 are exactly three hours apart, so they pass, and one second
    // more fails. Compared as instants on a machine at UTC-3, 15:00 local would be 18:00 UTC, six
    // hours away, and the result would depend on the machine's zone.
    EXPECT_FALSE(host::RelogiosDivergentes(servidorUtc, QDateTime(QDate(2024, 6, 10), QTime(15, 0))));
    EXPECT_TRUE(host::RelogiosDivergentes(servidorUtc, QDateTime(QDate(2024, 6, 10), QTime(15, 0, 1))));
    // across midnight
    EXPECT_FALSE(host::RelogiosDivergentes(QDateTime(QDate(2024, 6, 10), QTime(23, 0)),
                                           QDateTime(QDate(2024, 6, 11), QTime(2, 0))));
}

TEST_F(ModuloTeste, NaoModalUmDiaDeDiferencaAbre) {
    ::DBSync(nullptr, host.pg(), nullptr);
    // A day apart would stop a modal opening, as the case "um_dia_atras" shows.
    host::DefineRelogios({[] { return kServidor; }, [] { return kServidor.addDays(1); }});
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 0, nullptr);
    EXPECT_TRUE(executor.exibidas.empty());  // nothing modal: no warning, no wait
    // A QPointer becomes null when its object is destroyed. This copy goes on watching the first
    // window after the module's own pointer has moved to the second.
    QPointer<forms::TF_Single_Form5> janela = host::F_IntegracaoPedidosRoteirizacao;
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Integração Roteirização"));
    test::salvaTela(*janela, QStringLiteral("integracao_roteirizacao_provisoria"));

    // a second one becomes the module's routing window; LibExit frees both
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 0, nullptr);
    QPointer<forms::TF_Single_Form5> segunda = host::F_IntegracaoPedidosRoteirizacao;
    EXPECT_NE(segunda.data(), janela.data());
    ::LibExit();
    EXPECT_TRUE(janela.isNull());
    EXPECT_TRUE(segunda.isNull());
}

// No clocks are defined here and TearDown resets those of other tests, so the real ones are used.
// The readings of the server and of this machine must be within three hours of each other.
TEST_F(ModuloTeste, RelogiosReaisAbremAJanela) {
    ::DBSync(nullptr, host.pg(), nullptr);
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, kJanela);
}

TEST_F(ModuloTeste, JanelaRegistradaSubstituiAProvisoria) {
    ::DBSync(nullptr, host.pg(), nullptr);
    host::TDataModule_Library* recebido = nullptr;
    // The function gets the data module by reference and hands over ownership of the form. Keeping
    // the address lets the last check confirm that it was the live module and not another
    // instance.
    host::RegistraJanelaRoteirizacao([&](host::TDataModule_Library& dm) {
        recebido = &dm;
        auto j = std::make_unique<forms::TF_Single_Form5>();
        j->setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
        j->setWindowTitle(QStringLiteral("Janela registrada"));
        return j;
    });
    EXPECT_TRUE(host::JanelaRoteirizacaoRegistrada());
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Janela registrada"));
    EXPECT_EQ(recebido, host::DataModule_Library);
}

TEST_F(ModuloTeste, ErroAoCriarAJanelaVaiAJanelaDeErro) {
    ::DBSync(nullptr, host.pg(), nullptr);
    // The return type has to be written out: a body that only throws would be deduced as returning
    // void and would not fit the expected function.
    host::RegistraJanelaRoteirizacao([](host::TDataModule_Library&) -> std::unique_ptr<forms::TF_Single_Form5> {
        throw std::runtime_error("OPERAÇÃO NÃO PERMITIDA! Empresa sem parâmetros. Por favor verifique.");
    });
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
    EXPECT_EQ(executor.exibidas[0].texto,
              QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Empresa sem parâmetros. Por favor verifique."));

    // a silent abort shows nothing
    host::RegistraJanelaRoteirizacao([](host::TDataModule_Library&) -> std::unique_ptr<forms::TF_Single_Form5> {
        forms::Abort();
    });
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    // Still the single entry from the first half: Abort() ends the opening without adding a
    // window.
    EXPECT_EQ(executor.exibidas.size(), 1u);
}

TEST_F(ModuloTeste, SemDBSyncAJanelaNaoLeORelogio) {
    // the host forgot DBSync: Database1 has no connection, reading the server clock fails
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, QStringLiteral("F_Erro"));
    EXPECT_EQ(executor.exibidas[0].texto, QStringLiteral("sem conexão com o banco de dados"));
    EXPECT_FALSE(forms::ManipuladorExcecaoInstalado());  // only DBSync installs it
}

// Follows one error the whole way: the click throws, Protegido passes the error on, and its text
// is looked up in mensagem_erro. "ERRO: rota sem veículo 12" matches the pattern '%rota sem
// veículo%', so the user reads the table's message while the original stays as the technical text.
TEST_F(ModuloTeste, ErroNaJanelaChegaAoFErroDepoisDoDBSync) {
    ::DBSync(nullptr, host.pg(), nullptr);
    ASSERT_EQ(host.executa("INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem) "
                           "VALUES (1, 'LIKE', '%rota sem veículo%', 'A rota não tem veículo.')"),
              "");
    host::RegistraJanelaRoteirizacao([](host::TDataModule_Library&) {
        auto j = std::make_unique<forms::TF_Single_Form5>();
        j->setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
        // Removes everything connected to the button, including what the form itself set up, so
        // the click does nothing but throw.
        QObject::disconnect(j->B_Sair, nullptr, nullptr, nullptr);
        // The form is also the connection's context object, so the connection ends with it. The
        // raw pointer is captured because ownership leaves this function with the return.
        QObject::connect(j->B_Sair, &QToolButton::clicked, j.get(), [w = j.get()] {
            // Protegido catches the exception inside the handler, since one must not travel
            // through Qt's signal delivery.
            forms::Protegido(w, [] { throw std::runtime_error("ERRO: rota sem veículo 12"); });
        });
        return j;
    });
    executor.acao = [](QDialog& j) {
        // This action runs for the error window too, opened while the routing window is still
        // being shown. The name check keeps the cast and the click to the routing form, so the
        // click happens once.
        if (j.objectName() == kJanela) static_cast<forms::TF_Single_Form5&>(j).B_Sair->click();
        return QDialog::Accepted;
    };
    ::Ex_F_IntegracaoPedidosRoteirizacao(nullptr, 1, nullptr);
    ASSERT_EQ(executor.exibidas.size(), 2u);
    EXPECT_EQ(executor.exibidas[1].objeto, QStringLiteral("F_Erro"));
    EXPECT_EQ(executor.exibidas[1].texto, QStringLiteral("A rota não tem veículo."));
    EXPECT_EQ(host::F_Erro->sMensagemTecnica(), QStringLiteral("ERRO: rota sem veículo 12"));
}
