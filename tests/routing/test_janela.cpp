// The window's state: layout rules, first show, pages, search by page, selection helpers,
// export and print.
#include "fixture_roteirizacao.h"

#include "common/u_zepra.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace zepra;
using routing::EstadoJanela;
using routing::PaginaCargaInicial;
using routing::PaginaPedidos;
using routing::PaginaPrincipal;
using routing::TF_IntegracaoPedidosRoteirizacao;

namespace {

using test::RoteirizacaoTest;

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class Janela : public RoteirizacaoTest {};

// ---- layout table ------------------------------------------------------------------------------

struct CasoLayout {
    const char* nome;
    std::optional<int> layout;  ///< nullopt: the company has no parameter row
    // Held as UTF-8 because of the accents, hence the fromUtf8 in the comparison.
    const char* caption;
    // Expected visibility of B_ProcessarRetorno, tabPedidoRoteirizado and tbCargaInicial, in that
    // order.
    bool processarRetorno, roteirizados, cargaInicial;
    // Expected flags of the pages inside tbCargaInicial. They are kept separately from the page
    // that holds them: under layout 1 all three are true while tbCargaInicial itself is hidden.
    bool produtos, veiculos, clientes;
    // Expected visibility of the ID_INTEGRACAO_RAVEX column, which is read from the vehicle grid's
    // definition and not from the window state.
    bool idRavex;
    const char* gerar;
    const char* cargaVeiculos;
};

class Layouts : public RoteirizacaoTest, public ::testing::WithParamInterface<CasoLayout> {};

TEST_P(Layouts, AoMostrarAJanela) {
    const auto& c = GetParam();
    // Company 4 serves the case without a parameter row; the other cases rewrite the layout of
    // company 1.
    int empresa = 4;
    if (c.layout) {
        // Written before the window opens, so that what is checked right after opening already
        // follows this layout.
        conn.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = :l WHERE codigo_empresa = 1",
                     {{"l", *c.layout}});
        empresa = 1;
    }
    auto j = abreJanela(empresa);
    const EstadoJanela& e = j->estado;
    EXPECT_EQ(e.Caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(e.B_ProcessarRetornoVisible, c.processarRetorno);
    EXPECT_EQ(e.tabPedidoRoteirizadoVisible, c.roteirizados);
    EXPECT_EQ(e.tbCargaInicialVisible, c.cargaInicial);
    EXPECT_EQ(e.tbProdutosVisible, c.produtos);
    EXPECT_EQ(e.tbVeiculosVisible, c.veiculos);
    EXPECT_EQ(e.tbCargaClientesVisible, c.clientes);
    EXPECT_EQ(j->cxGridVeiculosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible, c.idRavex);
    EXPECT_EQ(e.B_GerarCaption, QString::fromUtf8(c.gerar));
    EXPECT_EQ(e.btnCargaVeiculosCaption, QString::fromUtf8(c.cargaVeiculos));
    // first pages, panel hidden, nothing searched
    EXPECT_EQ(e.pgPrincipal, PaginaPrincipal::Pedidos);
    EXPECT_EQ(e.pgPedidos, PaginaPedidos::Pendentes);
    EXPECT_FALSE(e.pnlProgressBarVisible);
    // Showing the window must not search; the lists open only on request.
    EXPECT_FALSE(j->Q_Pedidos.isOpen());
    EXPECT_FALSE(j->qryRetorno.isOpen());
    // Without a parameter row the window reports layout 0, the same value_or default used here.
    EXPECT_EQ(j->Layout(), c.layout.value_or(0));
}

// Layout 99 and the missing row expect the same captions and visibility, the general fallback, and
// differ only in what Layout() returns. Layout 4 is the one case that hides products and clients,
// shows the integration column and changes the button captions.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Layouts,
    ::testing::Values(
        CasoLayout{"Roteirizador", 1, "Integração Pedidos Roteirizador", false, false, false,
                   true, true, true, false, "&Gerar", "Gerar Carga"},
        CasoLayout{"Visilog", 2, "Integração Pedidos - Visilog", true, true, false,
                   true, true, true, false, "&Gerar", "Gerar Carga"},
        CasoLayout{"Pathfind", 3, "Integração Pedidos Pathfind", true, true, true,
                   true, true, true, false, "&Gerar", "Gerar Carga"},
        CasoLayout{"Ravex", 4, "Integração Pedidos Ravex 2.0", true, true, true,
                   false, true, false, true, "Enviar", "Enviar"},
        CasoLayout{"Roadnet", 5, "Integração Pedidos Roadnet", true, true, true,
                   true, true, true, false, "&Gerar", "Gerar Carga"},
        CasoLayout{"Outro", 99, "Integração Roteirização", false, false, false,
                   true, true, true, false, "&Gerar", "Gerar Carga"},
        CasoLayout{"SemParametros", std::nullopt, "Integração Roteirização", false, false, false,
                   true, true, true, false, "&Gerar", "Gerar Carga"}),
    [](const auto& info) { return std::string(info.param.nome); });

// The vehicles page is visible when a layout 5 window opens, as the layout table expects, and
// disappears only when the user enters the initial load.
TEST_F(Janela, RoadnetAoEntrarNaCargaInicial) {
    conn.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = 5 WHERE codigo_empresa = 1");
    conn.executeScript(R"SQL(
      INSERT INTO zepra_mat.familia (codigo_familia, descricao) VALUES (1, 'BOVINOS');
      INSERT INTO zepra_mat.grupo (codigo_familia, codigo_grupo, descricao) VALUES (1, 1, 'Cortes');
    )SQL");
    auto j = abreJanela();
    // The vehicles page is made the current one beforehand, so that hiding it forces the window to
    // choose another.
    j->estado.pgCargaInicial = PaginaCargaInicial::Veiculos;
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    // Setting pgPrincipal only records the page; the handler is called as a front end would, and
    // it adjusts the pages and opens the list.
    j->pgPrincipalChange();
    EXPECT_TRUE(j->estado.tbProdutosVisible);
    EXPECT_TRUE(j->estado.tbCargaClientesVisible);
    EXPECT_FALSE(j->estado.tbVeiculosVisible);
    // the hidden page gave way to the first visible one, whose list opened
    EXPECT_EQ(j->estado.pgCargaInicial, PaginaCargaInicial::Produtos);
    EXPECT_TRUE(j->qryProdutos.isOpen());
    EXPECT_FALSE(j->qryVeiculos.isOpen());
}

// Walks through layouts 4, 1, 3 and 4 in a single window. Each change has to undo the previous
// one, so a rule that only shows or only hides something passes in a fresh window but fails here.
TEST_F(Janela, TrocaDeEmpresaSegueOLayoutDaNovaEmpresa) {
    conn.executeScript(R"SQL(
      UPDATE zepra_ven.parametros SET layout_exportacao_dados = 4 WHERE codigo_empresa = 1;
      INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (3, 'GAMA');
      INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados) VALUES (3, 3);
    )SQL");
    auto j = abreJanela(1);
    // Layout 1 hides this page, so the change of company has to move the window off it.
    j->estado.pgPedidos = PaginaPedidos::Roteirizados;
    j->SelecionaEmpresa(2);  // layout 1
    // A reference to the live state, so the checks after each later change of company read the new
    // values.
    const EstadoJanela& e = j->estado;
    EXPECT_FALSE(e.B_ProcessarRetornoVisible);
    EXPECT_FALSE(e.tabPedidoRoteirizadoVisible);
    EXPECT_FALSE(e.tbCargaInicialVisible);
    EXPECT_EQ(e.pgPedidos, PaginaPedidos::Pendentes);  // its page went away
    EXPECT_EQ(e.Caption, QStringLiteral("Integração Pedidos Roteirizador"));
    EXPECT_EQ(e.B_GerarCaption, "&Gerar");
    EXPECT_EQ(e.btnCargaVeiculosCaption, "Gerar Carga");
    EXPECT_FALSE(j->cxGridVeiculosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);

    // The pages of the initial load must come back after layout 1 had hidden them.
    j->SelecionaEmpresa(3);  // layout 3 shows its three pages
    EXPECT_TRUE(e.B_ProcessarRetornoVisible);
    EXPECT_TRUE(e.tbCargaInicialVisible);
    EXPECT_TRUE(e.tbProdutosVisible);
    EXPECT_TRUE(e.tbVeiculosVisible);
    EXPECT_TRUE(e.tbCargaClientesVisible);
    EXPECT_EQ(e.Caption, QStringLiteral("Integração Pedidos Pathfind"));
    EXPECT_EQ(j->Q_Empresa.field("CODIGO_EMPRESA").toInt(), 3);

    j->SelecionaEmpresa(1);  // and back to Ravex
    EXPECT_EQ(e.Caption, QStringLiteral("Integração Pedidos Ravex 2.0"));
    EXPECT_EQ(e.B_GerarCaption, "Enviar");
    EXPECT_EQ(e.btnCargaVeiculosCaption, "Enviar");
    EXPECT_FALSE(e.tbProdutosVisible);
    EXPECT_FALSE(e.tbCargaClientesVisible);
    EXPECT_TRUE(j->cxGridVeiculosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);
}

// The window is built and shown step by step here, so the periods checked are exactly those that
// FormCreate and FormShow leave.
TEST_F(Janela, DatasDoServidorAoMostrar) {
    auto j = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
    j->FormCreate();
    j->FormShow();
    // The expected day comes from the server's clock, like the window's, so a test machine with
    // another date or time zone gives the same result.
    const QDate hoje = DataHoraServidor(conn).date();
    EXPECT_EQ(j->estado.edtDataInicial, hoje.addDays(-30));
    EXPECT_EQ(j->estado.edtDataFinal, hoje);
    EXPECT_EQ(j->estado.cxDtInicialCargaDados, hoje.addDays(-360));
    EXPECT_EQ(j->estado.cxDtFinalCargaDados, hoje);
    // The details form must already exist once the window has been shown.
    EXPECT_NE(j->F_RoteirizadosDetalhes(), nullptr);
}

TEST_F(Janela, ObservadorAvisadoDasMudancas) {
    auto j = std::make_unique<TF_IntegracaoPedidosRoteirizacao>(conn, ui);
    std::vector<QString> titulos;
    // Registered before FormCreate, so changes made during creation and first show are reported as
    // well. The observer reads the caption at the moment of each notice.
    const size_t id = j->Observa([&] { titulos.push_back(j->estado.Caption); });
    j->FormCreate();
    j->FormShow();
    ASSERT_FALSE(titulos.empty());
    // Only the last notice counts; earlier ones may still carry an intermediate caption.
    EXPECT_EQ(titulos.back(), QStringLiteral("Integração Pedidos Pathfind"));
    j->DeixaDeObservar(id);
    const size_t antes = titulos.size();
    // A handler run after the observer was removed must add no further title.
    j->tabPedidosShow();
    EXPECT_EQ(titulos.size(), antes);
}

// ---- search by page --------------------------------------------------------------------------

TEST_F(Janela, PesquisaPelaPaginaAtiva) {
    // A page to search from and, for each of the five lists, whether the search should open it.
    struct Caso {
        PaginaPrincipal principal;
        PaginaPedidos pedidos;
        bool pendentes, enviados, inconsistentes, retorno, clientes;
    };
    // The return list opens from any orders page, and from Roteirizados it is the only one. In the
    // initial load only the client list opens, even though pgPedidos still points to Pendentes.
    const std::vector<Caso> casos = {
        {PaginaPrincipal::Pedidos, PaginaPedidos::Pendentes, true, false, false, true, false},
        {PaginaPrincipal::Pedidos, PaginaPedidos::Enviados, false, true, false, true, false},
        {PaginaPrincipal::Pedidos, PaginaPedidos::Inconsistentes, false, false, true, true, false},
        {PaginaPrincipal::Pedidos, PaginaPedidos::Roteirizados, false, false, false, true, false},
        {PaginaPrincipal::CargaInicial, PaginaPedidos::Pendentes, false, false, false, false, true},
    };
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(i);
        // Each case gets a new window, because a list opened by the previous case would still be
        // open.
        auto j = abreJanela();
        j->estado.pgPrincipal = casos[i].principal;
        j->estado.pgPedidos = casos[i].pedidos;
        ASSERT_TRUE(j->B_LocalizarClick());
        EXPECT_EQ(j->Q_Pedidos.isOpen(), casos[i].pendentes);
        EXPECT_EQ(j->Q_PedidosEnviados.isOpen(), casos[i].enviados);
        EXPECT_EQ(j->Q_PedidosInconsistente.isOpen(), casos[i].inconsistentes);
        EXPECT_EQ(j->qryRetorno.isOpen(), casos[i].retorno);
        EXPECT_EQ(j->Q_CargaIinicialCliente.isOpen(), casos[i].clientes);
        EXPECT_FALSE(j->estado.pnlProgressBarVisible);
    }
}

TEST_F(Janela, PeriodoNovoNaoPesquisaEmpresaNovaEsvaziaAsListas) {
    auto j = abreJanela();
    ASSERT_TRUE(j->B_LocalizarClick());
    ASSERT_EQ(j->Q_Pedidos.rowCount(), 3u);
    // No order falls after this date, yet the three rows stay: a new period takes effect only at
    // the next search.
    j->estado.edtDataInicial = QDate(2030, 1, 1);
    EXPECT_EQ(j->Q_Pedidos.rowCount(), 3u);
    // The earlier start date is put back, so that the search made later for company 2 can find its
    // order.
    j->estado.edtDataInicial = QDate(2024, 3, 1);
    j->b_SelecionarTodosClick();

    // the rows and ticks of company 1 must not stay under company 2's parameters
    j->SelecionaEmpresa(2);
    // Both the orders and the return list close, so nothing searched for the former company can be
    // acted on under the new one.
    EXPECT_FALSE(j->Q_Pedidos.isOpen());
    EXPECT_EQ(j->Q_Pedidos.rowCount(), 0u);
    EXPECT_FALSE(j->qryRetorno.isOpen());
    // choosing the same company again keeps what was searched for it
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1009}));
    // Company 2 is already the current one, so this call must not empty the list as a real change
    // does.
    j->SelecionaEmpresa(2);
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1009}));
}

TEST_F(Janela, EmpresaPostaSemCloseUpTrazSeusParametrosAntesDaPesquisa) {
    auto j = abreJanela();
    ASSERT_EQ(j->Layout(), 3);
    // Only the field changes; SelecionaEmpresa is not called. The search itself has to notice the
    // difference and load company 2 before querying, otherwise it would run under the layout of
    // company 1.
    j->estado.cmbEmpresa = 2;  // written by a front end without the close-up
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_EQ(j->Layout(), 1);
    EXPECT_EQ(j->estado.Caption, QStringLiteral("Integração Pedidos Roteirizador"));
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1009}));
}

// ---- selection helpers ---------------------------------------------------------------------------

std::vector<long long> marcados(const db::Dataset& d) {
    // Reads the dataset directly and not through the grid, so ticks on rows hidden by a filter are
    // reported too, in dataset order.
    std::vector<long long> out;
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (grid::isTicked(d, r, "SELECIONADO")) out.push_back(d.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
    return out;
}

TEST_F(Janela, SelecaoSoNasLinhasVisiveis) {
    auto j = abreJanela();
    ASSERT_TRUE(j->B_LocalizarClick());
    // Searching from the second page leaves the pending list open, so both lists are available for
    // the steps below.
    j->estado.pgPedidos = PaginaPedidos::Enviados;
    ASSERT_TRUE(j->B_LocalizarClick());

    // One step: set the filter, run the action, compare all ticks. The steps share one window, so
    // each starts from the ticks the previous one left.
    struct Passo {
        const char* filtro;  ///< text filter on RAZAO_SOCIAL ("" = none)
        void (TF_IntegracaoPedidosRoteirizacao::*acao)();
        std::vector<long long> esperado;
    };
    using T = TF_IntegracaoPedidosRoteirizacao;
    // PAMPULHA shows 1002 and 1003, BOM shows 1001. Selecting under PAMPULHA ticks 1002 and 1003;
    // inverting all leaves 1001; inverting under PAMPULHA adds the other two; clearing under BOM
    // removes only 1001; clearing without a filter removes the rest.
    const std::vector<Passo> pendentes = {
        {"PAMPULHA", &T::b_SelecionarTodosClick, {1002, 1003}},
        {"", &T::b_InverterSelecaoClick, {1001}},
        {"PAMPULHA", &T::b_InverterSelecaoClick, {1001, 1002, 1003}},
        {"BOM", &T::b_DesmarcarTodosClick, {1002, 1003}},
        {"", &T::b_DesmarcarTodosClick, {}},
    };
    for (size_t i = 0; i < pendentes.size(); ++i) {
        SCOPED_TRACE(i);
        j->cxGridPendentesDBTV.setFilterText("RAZAO_SOCIAL", QString::fromLatin1(pendentes[i].filtro));
        (j.get()->*pendentes[i].acao)();
        EXPECT_EQ(marcados(j->Q_Pedidos), pendentes[i].esperado);
    }
    // PAMPULHA shows only 2002. Inverting everything then leaves 2001 and 2003, and clearing under
    // MERCADO takes 2001 away. 2003 stays ticked on purpose for the check after the new search.
    const std::vector<Passo> enviados = {
        {"PAMPULHA", &T::b_SelecionarTodosEnviadosClick, {2002}},
        {"", &T::b_InverterSelecaoEnviadosClick, {2001, 2003}},
        {"MERCADO", &T::b_DesmarcarTodosEnviadosClick, {2003}},
    };
    for (size_t i = 0; i < enviados.size(); ++i) {
        SCOPED_TRACE(i);
        j->cxGridEnviadosDBTV.setFilterText("RAZAO_SOCIAL", QString::fromLatin1(enviados[i].filtro));
        (j.get()->*enviados[i].acao)();
        EXPECT_EQ(marcados(j->Q_PedidosEnviados), enviados[i].esperado);
    }
    // ticks stay in memory: the database never sees them, a new search starts unticked
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_TRUE(marcados(j->Q_PedidosEnviados).empty());
}

// The helpers must neither open a list that was never searched nor complain about it.
TEST_F(Janela, SelecaoComListaFechadaNaoFazNada) {
    auto j = abreJanela();
    j->b_SelecionarTodosClick();
    j->b_InverterSelecaoEnviadosClick();
    EXPECT_FALSE(j->Q_Pedidos.isOpen());
    EXPECT_TRUE(ui.messages.empty());
}

class CargaInicial : public RoteirizacaoTest {
protected:
    void SetUp() override {
        // The base preparation comes first and these rows are added on top of it.
        RoteirizacaoTest::SetUp();
        // Families, models, denominations and owners go in before the rows that refer to them. The
        // groups are inserted out of order to expose the sorting. Group 3 of family 2 and vehicle
        // 12 are inactive, and vehicle 11 has no model, denomination or owner.
        conn.executeScript(R"SQL(
          INSERT INTO zepra_mat.familia (codigo_familia, descricao) VALUES (1, 'BOVINOS'), (2, 'SUINOS');
          INSERT INTO zepra_mat.grupo (codigo_familia, codigo_grupo, descricao, ativo) VALUES
            (2, 1, 'Cortes suínos', 1), (1, 2, 'Miúdos', 1), (1, 1, 'Cortes bovinos', 1),
            (2, 3, 'Embutidos', 0);
          INSERT INTO zepra_fro.modelo VALUES (1, 'Atego 2426');
          INSERT INTO zepra_fro.denominacao VALUES (1, 'Truck');
          INSERT INTO zepra_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'Frota Própria');
          INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo,
              codigo_modelo, codigo_denominacao, codigo_proprietario, id_integracao_ravex) VALUES
            (10, 'ABC1D23', 'SP', 'A', 1, 1, 1, 'RVX-10'),
            (11, 'XYZ9K88', 'MG', 'A', NULL, NULL, NULL, NULL),
            (12, 'OLD0000', 'SP', 'I', 1, 1, 1, NULL);
        )SQL");
    }

    // Gives family and group together, because group codes repeat between families: 1 exists in
    // both. Like marcados, it also counts rows that a filter hides.
    static std::vector<std::pair<int, int>> gruposMarcados(const db::Dataset& d) {
        std::vector<std::pair<int, int>> out;
        for (size_t r = 0; r < d.rowCount(); ++r)
            if (grid::isTicked(d, r, "SELECIONADO"))
                out.emplace_back(d.value(r, "CODIGO_FAMILIA").toInt(), d.value(r, "CODIGO_GRUPO").toInt());
        return out;
    }
};

TEST_F(CargaInicial, ListasDeProdutosEVeiculos) {
    auto j = abreJanela();
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    j->pgPrincipalChange();
    ASSERT_TRUE(j->qryProdutos.isOpen());
    EXPECT_FALSE(j->qryVeiculos.isOpen());
    // A vector, because the order by family and group is part of what is checked.
    std::vector<std::tuple<int, int, QString, QString>> grupos;
    for (size_t r = 0; r < j->qryProdutos.rowCount(); ++r)
        grupos.emplace_back(j->qryProdutos.value(r, "CODIGO_FAMILIA").toInt(),
                            j->qryProdutos.value(r, "CODIGO_GRUPO").toInt(),
                            j->qryProdutos.value(r, "FAMILIA").toString(),
                            j->qryProdutos.value(r, "GRUPO").toString());
    // The inactive group (2, 3) is left out, and the three others come sorted although they were
    // inserted in another order.
    EXPECT_EQ(grupos, (std::vector<std::tuple<int, int, QString, QString>>{
                          {1, 1, "BOVINOS", "Cortes bovinos"},
                          {1, 2, "BOVINOS", "Miúdos"},
                          {2, 1, "SUINOS", "Cortes suínos"}}));

    j->estado.pgCargaInicial = PaginaCargaInicial::Veiculos;
    j->pgCargaInicialChange();
    ASSERT_TRUE(j->qryVeiculos.isOpen());
    // Keyed by vehicle code, so the order of the rows is not checked here, unlike that of the
    // groups.
    std::map<int, std::vector<QString>> veiculos;
    for (size_t r = 0; r < j->qryVeiculos.rowCount(); ++r) {
        auto t = [&](const char* c) { return j->qryVeiculos.value(r, c).toString(); };
        veiculos[j->qryVeiculos.value(r, "CODIGO").toInt()] = {
            t("NUMERO_PLACA"), t("UF_PLACA"), t("MODELO"), t("PROPRIETARIO"), t("DENOMINACAO"),
            t("ID_INTEGRACAO_RAVEX"), t("SELECIONADO")};
    }
    // Vehicle 11 must appear although it refers to no model, owner or denomination, with NULLs
    // read as empty text; inactive vehicle 12 must not. Both start unticked.
    EXPECT_EQ(veiculos, (std::map<int, std::vector<QString>>{
                            {10, {"ABC1D23", "SP", "Atego 2426", "Frota Própria", "Truck", "RVX-10", "0"}},
                            {11, {"XYZ9K88", "MG", "", "", "", "", "0"}}}));

    // an open list is not searched again: ticks survive page changes
    j->cxGridVeiculosDBTV.setTicked(0, true);
    // Leaves the vehicles page and returns to it; a second search on the way back would have reset
    // the tick.
    j->estado.pgCargaInicial = PaginaCargaInicial::Produtos;
    j->pgCargaInicialChange();
    j->estado.pgCargaInicial = PaginaCargaInicial::Veiculos;
    j->pgCargaInicialChange();
    EXPECT_TRUE(j->cxGridVeiculosDBTV.isTicked(0));
}

TEST_F(CargaInicial, MarcaRegistrosCargaSoNasLinhasVisiveis) {
    auto j = abreJanela();
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    j->pgPrincipalChange();
    j->estado.pgCargaInicial = PaginaCargaInicial::Veiculos;
    j->pgCargaInicialChange();

    // Collects the captions shown while the progress panel is visible. The panel is hidden again
    // before each call returns, so an observer is the way to see them.
    std::vector<QString> rotulos;
    j->Observa([&] {
        if (j->estado.pnlProgressBarVisible) rotulos.push_back(j->estado.cxLblProgressBarCaption);
    });

    // BOV shows only the two groups of family 1, so those alone are ticked. With the filter gone,
    // inverting acts on all three groups and leaves only (2, 1).
    j->cxGridProdutosDBTV.setFilterText("FAMILIA", "BOV");
    j->btnSelecionarTodosProdutosClick();
    EXPECT_EQ(gruposMarcados(j->qryProdutos), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}}));
    j->cxGridProdutosDBTV.clearFilter();
    j->btnInverterSelecaoProdutosClick();
    EXPECT_EQ(gruposMarcados(j->qryProdutos), (std::vector<std::pair<int, int>>{{2, 1}}));
    j->btnDesmarcarTodosProdutosClick();
    EXPECT_TRUE(gruposMarcados(j->qryProdutos).empty());

    // XYZ matches the plate of vehicle 11 alone. The filter is cleared before checking, and
    // vehicle 10 must have stayed unticked.
    j->cxGridVeiculosDBTV.setFilterText("NUMERO_PLACA", "XYZ");
    j->btnSelecionarTodosVeiculosClick();
    j->cxGridVeiculosDBTV.clearFilter();
    for (size_t r = 0; r < j->qryVeiculos.rowCount(); ++r)
        EXPECT_EQ(grid::isTicked(j->qryVeiculos, r, "SELECIONADO"),
                  j->qryVeiculos.value(r, "CODIGO").toInt() == 11);
    j->btnInverterSelecaoVeiculosClick();
    j->btnDesmarcarTodosVeiculosClick();
    for (size_t r = 0; r < j->qryVeiculos.rowCount(); ++r)
        EXPECT_FALSE(grid::isTicked(j->qryVeiculos, r, "SELECIONADO"));

    EXPECT_NE(std::find(rotulos.begin(), rotulos.end(), "Selecionando registros..."), rotulos.end());
    EXPECT_NE(std::find(rotulos.begin(), rotulos.end(), QStringLiteral("Invertendo seleção de registros...")), rotulos.end());
    EXPECT_NE(std::find(rotulos.begin(), rotulos.end(), "Desmarcando registros..."), rotulos.end());
    EXPECT_FALSE(j->estado.pnlProgressBarVisible);
    // The caption is emptied at the end, while the maximum keeps the value of the last run: two
    // vehicles, so 2 - 1 = 1.
    EXPECT_EQ(j->estado.cxLblProgressBarCaption, "");
    EXPECT_EQ(j->estado.cxProgressBarMaximum, 1);  // two vehicles: rows - 1
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CargaInicial, ErroNaMarcacaoEhMostrado) {
    auto j = abreJanela();
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    j->pgPrincipalChange();
    // a list without the key columns of the kind
    j->MarcaRegistrosCarga(j->cxGridProdutosDBTV, 1, 2, j->qryProdutos);
    // The list has three groups, yet one message is expected: the run stops at the first error and
    // does not report each row.
    ASSERT_EQ(ui.messagesOf(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(ui.messagesOf(MessageKind::Error)[0].startsWith("Ocorreu o seguinte erro: "));
    // The panel and its caption must be reset after an error too, or the window would look busy
    // for good.
    EXPECT_FALSE(j->estado.pnlProgressBarVisible);
    EXPECT_EQ(j->estado.cxLblProgressBarCaption, "");
    EXPECT_TRUE(gruposMarcados(j->qryProdutos).empty());
}

// ---- export and print -------------------------------------------------------------------------------

TEST_F(Janela, ExportaSoComLinhas) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    auto j = abreJanela();
    // empty lists: no dialog at all
    j->btnExportaExcelClick();
    // Neither list has been searched yet, so both exports must end before asking for a file name.
    j->SpeedButton1Click();
    EXPECT_EQ(ui.fileDialogs, 0);

    ASSERT_TRUE(j->B_LocalizarClick());
    j->estado.pgPedidos = PaginaPedidos::Enviados;
    ASSERT_TRUE(j->B_LocalizarClick());
    const QString pendentes = pasta.filePath("pendentes.xlsx");
    const QString enviados = pasta.filePath("enviados.xls");
    // One answer for each of the two dialogs below, the first ending in .xlsx and the second in
    // .xls, so both extensions are exercised.
    ui.fileAnswers = {pendentes, enviados};
    j->btnExportaExcelClick();
    j->SpeedButton1Click();
    EXPECT_EQ(ui.fileDialogs, 2);
    EXPECT_GT(QFileInfo(pendentes).size(), 0);
    EXPECT_GT(QFileInfo(enviados).size(), 0);
    // Each successful export tells the user once.
    EXPECT_EQ(ui.messagesOf(MessageKind::Information).size(), 2u);
}

TEST_F(Janela, ImpressaoDosInconsistentes) {
    auto j = abreJanela();
    std::vector<const grid::Grid*> impressos;
    // Stands in for the print preview and records which grid it was handed, so no preview window
    // is needed.
    j->ganchos.VisualizaImpressao = [&](const grid::Grid& g) { impressos.push_back(&g); };
    // The list of inconsistent orders has not been searched, so the click must give the warning
    // and never reach the preview.
    j->SpeedButton3Click();
    EXPECT_TRUE(impressos.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão"));

    j->estado.pgPedidos = PaginaPedidos::Inconsistentes;
    ASSERT_TRUE(j->B_LocalizarClick());
    j->SpeedButton3Click();
    ASSERT_EQ(impressos.size(), 1u);
    // Compared by address: the preview must receive the window's own grid, with its filter and
    // layout, and not a copy.
    EXPECT_EQ(impressos[0], &j->cxGridInsocnsistentesDBTV);
    // Still the single warning from the first click; printing with rows adds no message.
    EXPECT_EQ(ui.messages.size(), 1u);
    const auto& p = impressos[0]->definition().print();
    EXPECT_TRUE(p.landscape);
    // 12.7 mm is half an inch.
    EXPECT_DOUBLE_EQ(p.marginMm, 12.7);
    EXPECT_TRUE(p.fitToPageWidth);
    EXPECT_TRUE(p.previewMaximized);
}

} // namespace
