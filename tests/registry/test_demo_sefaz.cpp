// The demo data and the fake NF-e manager agree: company 1's pending orders checked at SEFAZ
// give the results db/demo/README.md promises.
#include "fakes/fake_nfe_manager.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"
#include "routing/integracao_pedidos_roteirizacao.h"
#include "support/test_database.h"

#include "common/grid/grid.h"
#include "common/interaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <string>
#include <vector>

using zepra::fakes::FakeNfeManager;

namespace zepra::test {
namespace {

// Loads the demo scripts into the database, points the settings at a fake service and runs the
// batch check on the ticked list of the routing window, with no window for the check itself.
TEST(DemoSefaz, CompanyOnesPendingOrdersGiveTheDocumentedResults) {
    db::Connection conn = connect();
    const QDir pasta(QStringLiteral(ZEPRA_DEMO_DIR));
    // Sorted by name, because the scripts are run in this order. An empty list stops the test at
    // the next line, before it looks at missing data.
    const QStringList arquivos = pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty()) << ZEPRA_DEMO_DIR;
    for (const QString& nome : arquivos) {
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        // Each script runs in a transaction of its own, so it is loaded whole or not at all.
        conn.executeScript("BEGIN;\n" + QString::fromUtf8(f.readAll()).toStdString() + "\nCOMMIT;");
    }

    FakeNfeManager servico;
    servico.inicia(0);
    // The demo settings name a fixed port, while the service got a free one. The count shows that
    // the five local rows were all redirected.
    EXPECT_EQ(conn.execute("UPDATE zepra_nfe.parametros SET edoc_porta = :p WHERE edoc_host = '127.0.0.1'",
                           {{"p", servico.porta()}}),
              5);

    ScriptedInteraction ui;
    routing::TF_IntegracaoPedidosRoteirizacao janela(conn, ui);
    janela.FormCreate();
    janela.FormShow();
    ASSERT_TRUE(janela.B_LocalizarClick());
    ASSERT_EQ(janela.Q_Pedidos.rowCount(), 10u);
    janela.b_SelecionarTodosClick();

    registry::TF_ConsultaClienteSefazMultiSelecao consulta(conn, ui, janela.Q_Pedidos);
    consulta.gerenciaConsultaClienteSefaz();

    // order -> result row; profiles 5, 6 and 7 belong to categories without the check
    const std::map<long long, std::string> esperado = {
        {10001, "HABILITADO"}, {10002, "HABILITADO"}, {10003, "BLOQUEADO"}, {10004, "HABILITADO"},
        {10008, "HABILITADO"}, {10009, "ISENTO"},     {10010, "BLOQUEADO"}};
    // The order number is held as a floating-point value in the result rows, hence the conversion
    // before it serves as a key.
    std::map<long long, std::string> obtido;
    for (size_t r = 0; r < consulta.memPedidos.rowCount(); ++r)
        obtido[static_cast<long long>(consulta.memPedidos.value(r, "PEDIDO").toDouble())] =
            consulta.memPedidos.value(r, "SITUACAO").toString().toStdString();
    EXPECT_EQ(obtido, esperado);

    // The demo data brings an answer for this client, so its order gets a result without a
    // request.
    EXPECT_EQ(servico.requisicoesPara(FakeNfeManager::CnpjHabilitado), 0) << "answered by the cached row";
    EXPECT_EQ(servico.total(), 4);

    std::vector<long long> marcados;
    for (size_t r = 0; r < janela.Q_Pedidos.rowCount(); ++r)
        if (grid::isTicked(janela.Q_Pedidos, r, "SELECIONADO"))
            marcados.push_back(janela.Q_Pedidos.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
    // Ten ticked orders less the blocked 10003 and 10010; the three without a check keep their
    // ticks.
    EXPECT_EQ(marcados, (std::vector<long long>{10001, 10002, 10004, 10005, 10006, 10007, 10008, 10009}));

    janela.estado.pgPedidos = routing::PaginaPedidos::Inconsistentes;
    ASSERT_TRUE(janela.B_LocalizarClick());
    std::vector<long long> inconsistentes;
    for (size_t r = 0; r < janela.Q_PedidosInconsistente.rowCount(); ++r)
        inconsistentes.push_back(janela.Q_PedidosInconsistente.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
    // Orders 10011 and 10012 were not among the ten pending ones, so they were inconsistent before
    // the check ran.
    EXPECT_EQ(inconsistentes, (std::vector<long long>{10003, 10010, 10011, 10012}));
}

} // namespace
} // namespace zepra::test
