// The trip-monitoring window on screen (offscreen): the routing window's hand-offs under the
// Ravex layout show it, its progress panel fills with the coloured lines while the operation
// runs, and it stays up (modally) for the user to read; grabbed to <build>/telas.
#include "fixture_monitoramento.h"

#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "monitoring/views/f_integracao_monitoramento_viagens.h"
#include "fakes/fake_pathfind.h"
#include "fakes/fake_trafegus.h"
#include "routing/handoff_ravex.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace zepra::test {
namespace {

using JanelaMonitoramento = monitoring::views::TF_IntegracaoMonitoramentoViagens;
using monitoring::TF_IntegracaoMonitoramentoViagens;
using routing::TF_IntegracaoPedidosRoteirizacao;

class HandoffRavex : public MonitoramentoTest {
protected:
    void SetUp() override {
        garanteAplicacao();
        MonitoramentoTest::SetUp();
    }
    void TearDown() override {
        TF_IntegracaoMonitoramentoViagens::ExecutaJanelaPadrao = nullptr;
        MonitoramentoTest::TearDown();
    }

    /// The routing window of company 4 with its pending page searched.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> Roteirizacao() {
        auto j = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        j->FormCreate();
        j->FormShow();
        j->SelecionaEmpresa(4);
        EXPECT_TRUE(j->B_LocalizarClick());
        return j;
    }
};

TEST_F(HandoffRavex, EnviarMostraAJanelaComAsLinhasColoridas) {
    monitoring::views::RegistraJanelaMonitoramento();
    ExecutorGravador executor;
    QString tela;
    executor.acao = [&](QDialog& d) {
        auto& janela = dynamic_cast<JanelaMonitoramento&>(d);
        EXPECT_FALSE(janela.pnlRomaneio->isVisible()) << "the routing hand-offs hide the manifest header";
        EXPECT_FALSE(janela.pnlOperacoes->isVisible());
        const QString html = janela.memoRetorno->toHtml();
        EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Pedido integrado com sucesso...")));
        EXPECT_TRUE(html.contains(QStringLiteral("color:#008000"))) << "green lines";
        EXPECT_TRUE(janela.memoRetorno->isReadOnly());
        tela = salvaTela(janela, "integracao_monitoramento_viagens");
        return QDialog::Accepted;
    };
    auto rot = Roteirizacao();
    ASSERT_TRUE(rot->Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 40007));
    const auto r = routing::EnviaPedidoRavex(*rot);
    EXPECT_TRUE(r.executado);
    EXPECT_FALSE(r.houveErro);
    ASSERT_EQ(executor.quantas(QStringLiteral("F_IntegracaoMonitoramentoViagens")), 1);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Integração Monitoramento de Viagens"));
    EXPECT_FALSE(QImage(tela).isNull()) << tela.toStdString();
    EXPECT_EQ(Valor("SELECT situacao_integracao FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 40007")
                  .toString(),
              QStringLiteral("E"));
    // the lists were searched again: the order left the pending page
    EXPECT_FALSE(rot->Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 40007));
}

TEST_F(HandoffRavex, SoOPedidoEmFocoVaiMesmoComOutrosMarcados) {
    auto rot = Roteirizacao();
    for (size_t l = 0; l < rot->Q_Pedidos.rowCount(); ++l) rot->Q_Pedidos.setValue(l, QStringLiteral("SELECIONADO"), 1);
    rot->estado.pgPedidos = routing::PaginaPedidos::Enviados;  // whatever page is active
    ASSERT_TRUE(rot->Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 40007));
    routing::EnviaPedidoRavex(*rot);
    EXPECT_EQ(ravex->requisicoes("enviarPedido").size(), 1u);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM zepra_ven.pedido_integracao WHERE nome_arquivo = 'API'"
                    " AND sequencial_pedido BETWEEN 40001 AND 40010").toInt(),
              1);
}

TEST_F(HandoffRavex, SemPedidoEmFocoRecusa) {
    auto rot = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
    rot->FormCreate();
    rot->FormShow();
    rot->SelecionaEmpresa(4);  // not searched: the pending list is empty
    const auto r = routing::EnviaPedidoRavex(*rot);
    EXPECT_FALSE(r.executado);
    EXPECT_EQ(ui.messagesOf(MessageKind::Error),
              std::vector<QString>{QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. "
                                                  "Por favor verifique.")});
    EXPECT_TRUE(Chamadas().empty());
}

TEST_F(HandoffRavex, ProcessarRetornoBuscaAsRotasERecarregaAsListas) {
    auto rot = Roteirizacao();
    ASSERT_TRUE(rot->Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 40001));
    EXPECT_TRUE(rot->Q_Pedidos.field(QStringLiteral("SEQUENCIAL_ROMANEIO")).isNull());
    const auto r = routing::ProcessaRetornoRavex(*rot);
    EXPECT_FALSE(r.houveErro);
    ASSERT_TRUE(rot->Q_Pedidos.locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 40001));
    EXPECT_FALSE(rot->Q_Pedidos.field(QStringLiteral("SEQUENCIAL_ROMANEIO")).isNull()) << "the list was searched again";
}

TEST_F(HandoffRavex, VeiculosMarcadosNumaJanelaSo) {
    monitoring::views::RegistraJanelaMonitoramento();
    ExecutorGravador executor;
    executor.acao = [](QDialog&) { return QDialog::Accepted; };
    auto rot = Roteirizacao();
    rot->estado.pgPrincipal = routing::PaginaPrincipal::CargaInicial;
    rot->estado.pgCargaInicial = routing::PaginaCargaInicial::Veiculos;
    rot->pgCargaInicialChange();
    auto& v = rot->qryVeiculos;
    ASSERT_TRUE(v.isOpen());
    for (int codigo : {2, 3, 9}) {
        ASSERT_TRUE(v.locate(QStringLiteral("CODIGO"), codigo));
        v.setField(QStringLiteral("SELECIONADO"), 1);
    }
    const auto r = routing::EnviaVeiculosRavex(*rot);
    EXPECT_EQ(executor.quantas(QStringLiteral("F_IntegracaoMonitoramentoViagens")), 1);
    EXPECT_EQ(ravex->logins(), 1);
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").size(), 2u) << "vehicle 9 already carries its Ravex id";
    EXPECT_FALSE(r.houveErro);
    // the list was read again: no ticks, the new ids shown
    ASSERT_TRUE(v.locate(QStringLiteral("CODIGO"), 2));
    EXPECT_EQ(v.field(QStringLiteral("SELECIONADO")).toInt(), 0);
    EXPECT_FALSE(v.field(QStringLiteral("ID_INTEGRACAO_RAVEX")).isNull());
}

TEST_F(HandoffRavex, VeiculoQueFalhaNaoParaOsOutros) {
    ravex->script("enviarVeiculo", {200, R"({"success":false,"data":"placa duplicada"})", "application/json", 0, 1});
    auto rot = Roteirizacao();
    rot->estado.pgPrincipal = routing::PaginaPrincipal::CargaInicial;
    rot->estado.pgCargaInicial = routing::PaginaCargaInicial::Veiculos;
    rot->pgCargaInicialChange();
    for (int codigo : {2, 3}) {
        ASSERT_TRUE(rot->qryVeiculos.locate(QStringLiteral("CODIGO"), codigo));
        rot->qryVeiculos.setField(QStringLiteral("SELECIONADO"), 1);
    }
    const auto r = routing::EnviaVeiculosRavex(*rot);
    EXPECT_TRUE(r.houveErro);
    EXPECT_EQ(ravex->requisicoes("enviarVeiculo").size(), 2u);
    EXPECT_TRUE(Valor("SELECT id_integracao_ravex FROM zepra_fro.equipamento WHERE codigo_equipamento = 2").isNull());
    EXPECT_FALSE(Valor("SELECT id_integracao_ravex FROM zepra_fro.equipamento WHERE codigo_equipamento = 3").isNull());
}


TEST_F(HandoffRavex, RomaneioPathfindPelosBotoesDaJanela) {
    fakes::FakePathfind pathfind;
    pathfind.inicia(0);
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :url, token = NULL WHERE id_integracao_api = 1",
                 {{"url", QStringLiteral("http://127.0.0.1:%1").arg(pathfind.porta())}});
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'P' WHERE codigo_empresa = 1");
    TF_IntegracaoMonitoramentoViagens nucleo(conn, ui);
    nucleo.vCodigoEmpresa = 3;
    nucleo.vSequencialRomaneio = 33;
    nucleo.TempoLimiteMs = 3000;
    JanelaMonitoramento janela(nucleo);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela.pnlRomaneio->isVisible());
    EXPECT_TRUE(janela.pnlOperacoes->isVisible());
    EXPECT_EQ(janela.lblRomaneio->text(), QStringLiteral("33"));
    EXPECT_EQ(janela.lblPlaca->text(), QStringLiteral("MNO4P56"));
    EXPECT_FALSE(janela.btnEnviaPedidos->isVisible()) << "the routing operations stay hidden";
    janela.btn_Envia->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Valor("SELECT status_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 33").toInt(), 2);
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Carregamento de Pedidos confirmado")));
    janela.btnCorrige->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Valor("SELECT status_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 33").toInt(), 3);
    EXPECT_FALSE(QImage(salvaTela(janela, "monitoramento_romaneio_pathfind")).isNull());
}

// A Ravex manifest through the window's own buttons: Envia sends the invoiced trip, Cancela
// (after its question) cancels it and clears the ids.
TEST_F(HandoffRavex, RomaneioRavexPelosBotoesDaJanela) {
    TF_IntegracaoMonitoramentoViagens nucleo(conn, ui);  // the opener's channel asks the question
    nucleo.vCodigoEmpresa = 4;
    nucleo.vSequencialRomaneio = 42;
    nucleo.TempoLimiteMs = 3000;
    JanelaMonitoramento janela(nucleo);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela.pnlOperacoes->isVisible());
    janela.btn_Envia->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Notas Fiscal Concluída")))
        << janela.memoRetorno->toPlainText().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)")
                  .toInt(),
              6);
    EXPECT_FALSE(QImage(salvaTela(janela, "monitoramento_romaneio_ravex")).isNull());
    ui.confirmAnswers = {true};
    janela.btnCancela->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.questions, std::vector<QString>{QStringLiteral("Atenção! Confirma o cancelamento?!")});
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Viagem Faturada cancelada com sucesso")));
    EXPECT_TRUE(Valor("SELECT id_viagem_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42").isNull());
    EXPECT_EQ(Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota WHERE id_nota_fiscal IN (4, 5)")
                  .toInt(),
              0);
}

TEST_F(HandoffRavex, RomaneioTrafegusPelosBotoesDaJanela) {
    fakes::FakeTrafegus trafegus;
    trafegus.inicia(0);
    conn.execute("UPDATE zepra_mat.integracao_api SET url = :url WHERE id_integracao_api = 2",
                 {{"url", QStringLiteral("http://127.0.0.1:%1").arg(trafegus.porta())}});
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'T' WHERE codigo_empresa = 1");
    trafegus.script("AtualizarViagem", {503, R"({"error":["em manutenção"]})", 0});
    TF_IntegracaoMonitoramentoViagens nucleo(conn, ui);
    nucleo.vCodigoEmpresa = 5;
    nucleo.vSequencialRomaneio = 52;
    nucleo.TempoLimiteMs = 3000;
    nucleo.CodigoAplicacaoTrafegus = QStringLiteral("001");
    JanelaMonitoramento janela(nucleo);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(janela.lblRomaneio->text(), QStringLiteral("52"));
    EXPECT_EQ(janela.lblPlaca->text(), QStringLiteral("PQR5S67"));
    // the activation fails: the trip stays scheduled (1) and the panel says why
    janela.btn_Envia->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Valor("SELECT status_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 52").toInt(), 1);
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Viagem enviado com sucesso!")));
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("em manutenção")));
    // Resolve makes it effective
    janela.btnCorrige->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Valor("SELECT status_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 52").toInt(), 2);
    EXPECT_TRUE(janela.memoRetorno->toPlainText().contains(QStringLiteral("Viagem Efetivada com sucesso!")));
    EXPECT_FALSE(QImage(salvaTela(janela, "monitoramento_romaneio_trafegus")).isNull());
}

// A Ravex invoice whose answer was lost: the window shows the call and its two ways out;
// "Reenviar" asks first (No sends nothing), "Registrar Id" takes the id the user read on Ravex
// and Envia goes on without sending the invoice again.
TEST_F(HandoffRavex, ChamadaSemRespostaResolvidaPelosBotoesDaJanela) {
    ravex->derrubaResposta("enviarNotasFiscais");
    TF_IntegracaoMonitoramentoViagens nucleo(conn, ui);
    nucleo.vCodigoEmpresa = 4;
    nucleo.vSequencialRomaneio = 42;
    nucleo.TempoLimiteMs = 3000;
    JanelaMonitoramento janela(nucleo);
    janela.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(janela.pnlChamadaSemResposta->isVisible()) << "nothing to resolve yet";
    janela.btn_Envia->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(nucleo.ChamadaParada().has_value()) << janela.memoRetorno->toPlainText().toStdString();
    const QString chamada = QString::number(nucleo.ChamadaParada()->id);
    EXPECT_TRUE(janela.pnlChamadaSemResposta->isVisible());
    EXPECT_TRUE(janela.lblChamadaSemResposta->text().startsWith(QStringLiteral("Chamada %1 sem resposta (nota fiscal ")
                                                                    .arg(chamada)))
        << janela.lblChamadaSemResposta->text().toStdString();
    EXPECT_FALSE(QImage(salvaTela(janela, "monitoramento_chamada_sem_resposta")).isNull());

    ui.confirmAnswers = {false};
    janela.btnReenviar->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ravex->requisicoes("enviarNotasFiscais").size(), 1u) << "No sends nothing";
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_TRUE(ui.questions.back().contains(QStringLiteral("Reenviar?")));

    const QString id = QString::number(ravex->ultimoId());
    janela.PerguntaId = [&](const QString&) { return id; };
    janela.btnRegistrarId->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(ravex->requisicoes("enviarNotasFiscais").size(), 2u)
        << "the other invoice only\n" << janela.memoRetorno->toPlainText().toStdString();
    EXPECT_EQ(Valor("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.nota_fiscal WHERE id_nota_fiscal IN (4, 5)")
                  .toInt(),
              2);
    EXPECT_TRUE(janela.memoRetorno->toPlainText().endsWith(QStringLiteral("Notas Fiscal Concluída")));
    EXPECT_FALSE(janela.pnlChamadaSemResposta->isVisible());
}

} // namespace
} // namespace zepra::test
