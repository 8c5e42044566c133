// "&Processar Retorno" of the routing window's core on the demo data: the question, the
// layout's branch, the file dialog, the import window shown only for inconsistencies, the
// return list reopened.
#include "demo_retornos.h"

#include "returns/importacao_rotas.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zepra;
using namespace zepra::retornos;
using routing::TF_IntegracaoPedidosRoteirizacao;
using test::RetornoDemo;

namespace {

class Despacho : public test::RetornoTest {
protected:
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<QString> janelasMostradas;  ///< caption and rows of every import window shown

    void SetUp() override {
        RetornoTest::SetUp();
        TImportacaoRotas::MostraJanelaPadrao = [this](TImportacaoRotas& j) {
            janelasMostradas.push_back(j.Caption + QStringLiteral(" (%1)").arg(j.qryInconsistencias.rowCount()));
        };
    }
    void TearDown() override {
        TImportacaoRotas::MostraJanelaPadrao = nullptr;
        janela.reset();
        RetornoTest::TearDown();
    }

    TF_IntegracaoPedidosRoteirizacao& Abre(int empresa) {
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        janela->FormCreate();
        janela->FormShow();
        return *janela;
    }

    /// The returns listed by the window, by id.
    std::vector<long long> Retornos() const {
        std::vector<long long> out;
        for (size_t r = 0; r < janela->qryRetorno.rowCount(); ++r)
            out.push_back(janela->qryRetorno.value(r, QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).toLongLong());
        return out;
    }
};

TEST_F(Despacho, RespostaNaoNaoFazNada) {
    Abre(3);
    ui.confirmAnswers = {false};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.questions, std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgConfirmaRetorno});
    EXPECT_EQ(ui.fileDialogs, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Despacho, Layout1TerminaEmSilencioSemTestarAEmpresa) {
    Abre(1);
    janela->estado.cmbEmpresa.reset();
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.fileDialogs, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Despacho, SemEmpresaPedeAEmpresa) {
    Abre(3);
    bool focada = false;
    janela->ganchos.FocaEmpresa = [&] { focada = true; };
    janela->estado.cmbEmpresa = 0;
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgRetornoSemEmpresa});
    EXPECT_TRUE(focada);
    EXPECT_EQ(ui.fileDialogs, 0);
}

struct CasoIndisponivel {
    const char* nome;
    int empresa;
    const char* layout;
};

class DespachoIndisponivel : public Despacho, public ::testing::WithParamInterface<CasoIndisponivel> {};

TEST_P(DespachoIndisponivel, AvisaQueAindaNaoHa) {
    Abre(GetParam().empresa);
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgRetornoIndisponivel.arg(
                  QString::fromUtf8(GetParam().layout))});
    EXPECT_EQ(ui.fileDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, DespachoIndisponivel,
                         ::testing::Values(CasoIndisponivel{"ravex", 4, "Ravex 2.0"}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Despacho, ArquivoCanceladoNaoImporta) {
    Abre(3);
    const std::string antes = Estado();
    ui.confirmAnswers = {true};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.fileDialogs, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Estado(), antes);
}

TEST_F(Despacho, PathfindImportadoReabreOsRetornosSemMostrarAJanela) {
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_empresa3.txt")};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    EXPECT_TRUE(janelasMostradas.empty());
    const long long novo = Valor("SELECT max(id_retorno_roteirizador) FROM zepra_ven.retorno_roteirizador").toLongLong();
    const auto lista = Retornos();
    EXPECT_NE(std::find(lista.begin(), lista.end(), novo), lista.end());
    // the company's toll expense type went to the import
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa l JOIN zepra_ven.pedido p "
                    "ON p.sequencial_romaneio = l.sequencial_romaneio WHERE p.sequencial_pedido = 30014"),
              1);
}

TEST_F(Despacho, InconsistenciasMostramAJanela) {
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_inconsistente.txt")};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(janelasMostradas, std::vector<QString>{QStringLiteral("Importação Pathfind Inconsistências (4)")});
}

TEST_F(Despacho, TipoDeDespesaNuloNaoLancaPedagio) {
    conn.execute("UPDATE zepra_ven.parametros SET id_tipo_despesa_pedagio = NULL WHERE codigo_empresa = 3");
    Abre(3);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_pathfind_empresa3.txt")};
    janela->B_ProcessarRetornoClick();
    ASSERT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa l JOIN zepra_ven.pedido p "
                    "ON p.sequencial_romaneio = l.sequencial_romaneio WHERE p.sequencial_pedido = 30014"),
              0);
}

struct CasoMonitoramento {
    const char* nome;
    int utiliza;
    const char* layoutIntegracao;
    bool leMonitoramento;
};

class DespachoMonitoramento : public Despacho, public ::testing::WithParamInterface<CasoMonitoramento> {};

TEST_P(DespachoMonitoramento, EscolheOLayoutDoArquivo) {
    conn.execute("UPDATE zepra_ven.parametros SET utiliza_monitoramento_viagem = :u, layout_integracao = :l "
                 "WHERE codigo_empresa = 3",
                 {{"u", GetParam().utiliza}, {"l", QString::fromLatin1(GetParam().layoutIntegracao)}});
    Abre(3);
    // a monitoring-layout line: read as standard, its order number (44-58) is blank
    const QString cab = QStringLiteral("HEADER ABC1D23          01") + QString(49, u' ') +
                        QStringLiteral("   10.00   0.00");
    const QString pedido = QStringLiteral("RC0000001") + QStringLiteral("ROTA-1").leftJustified(25) +
                           QStringLiteral("ABC1D23 ") + QStringLiteral(" 001") + QStringLiteral("1001").rightJustified(15) +
                           QString(9, u' ') + QStringLiteral("30001").rightJustified(15);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {Arquivo(QStringLiteral("mon.txt"), (cab + "\r\n" + pedido + "\r\n").toLatin1())};
    janela->B_ProcessarRetornoClick();
    if (GetParam().leMonitoramento) {
        EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
        EXPECT_EQ(Valor("SELECT rota_monitoramento_id FROM zepra_ven.pedido WHERE sequencial_pedido = 30001").toString(),
                  QStringLiteral("ROTA-1"));
    } else {
        const auto erros = ui.messagesOf(MessageKind::Error);
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_TRUE(erros[0].startsWith(MsgFalhaImportacao + QStringLiteral("Linha 2"))) << erros[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, DespachoMonitoramento,
                         ::testing::Values(CasoMonitoramento{"pathfind_monitorado", 1, "P", true},
                                           CasoMonitoramento{"outro_monitoramento", 1, "T", false},
                                           CasoMonitoramento{"sem_monitoramento", 0, "P", false}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Despacho, RoadnetImporta) {
    Abre(5);
    ui.confirmAnswers = {true};
    ui.fileAnswers = {RetornoDemo("retorno_roadnet_empresa5.txt")};
    janela->B_ProcessarRetornoClick();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (50013, 50014, 50001, 50002) "
                    "AND sequencial_romaneio IS NOT NULL"),
              4);
}

} // namespace
