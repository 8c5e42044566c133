// The lists of the routing window against rows computed by hand from the fixture.
#include "fixture_roteirizacao.h"

#include "common/db/error.h"
#include "common/u_zepra.h"

#include <QDateTime>

#include <cmath>

using namespace zepra;
using routing::PaginaPedidos;
using routing::PaginaPrincipal;
using routing::TF_IntegracaoPedidosRoteirizacao;

namespace {

using test::RoteirizacaoTest;

// Turns a NULL into the visible marker "<null>", so that a missing value can't pass for an empty
// string in the comparisons below. An expected "" or " " matches only a value that is really
// there.
QString texto(const db::Dataset& d, size_t r, const char* campo) {
    const QVariant v = d.value(r, QString::fromLatin1(campo));
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// A NULL becomes NAN, which EXPECT_DOUBLE_EQ treats as unequal to everything. A total that comes
// back NULL therefore fails the check instead of slipping through as 0.
double numero(const db::Dataset& d, size_t r, const char* campo) {
    const QVariant v = d.value(r, QString::fromLatin1(campo));
    return v.isNull() ? NAN : v.toDouble();
}

class Listas : public RoteirizacaoTest {};

} // namespace

// ---- pending list ---------------------------------------------------------------------------

struct LinhaPendente {
    long long pedido;
    double qtde, peso, valor;
    const char* endereco;
    // Kept as text because the list returns it so: the delivery place of 1002 gives "0", a value
    // and not a missing number.
    const char* numero;
    // A single space stands for an absent district in the row of 1002. It is neither NULL nor "",
    // and the CSV of the command line prints the same space.
    const char* bairro;
    const char* cidade;
    const char* uf;
    const char* estado;
    // Text, not a number, since the leading zero of "01001000" has to survive.
    const char* cep;
    // Expected values stop at 20 characters: "PAMPULHA CARNES E FRIOS" is cut to "PAMPULHA CARNES
    // E FR", and "Entregar pela manhã " keeps the blank in its twentieth position. For 1001 and
    // 1003 the text is the client's trade name.
    const char* observacao;
    double tempo;
    // One expected value serves two columns: the loop compares it with both TELEFONE and FAX.
    const char* telefone;
    const char* representante;
    const char* regiao;
    long long cliente;
    const char* razao;
    double consultaSefaz;
};

// Compares the pending list field by field with one expected row per order, then checks columns
// that only this list has, and last the texts the grid makes from the same values.
TEST_F(Listas, PendentesComValoresCalculadosAMao) {
    // Q/W/V per item as commented in the fixture; the labelled item of 1001 counts in the
    // totals (they run over all items), the order with only labelled items (1004) is out.
    const std::vector<LinhaPendente> esperadas = {
        {1001, 14.5, 59.5, 102.99, "Rua das Flores, 10", "10", "Centro", "São Paulo", "SP",
         "São Paulo", "01001000", "BOM PRECO", 60, "(11) 3333-4444", "JOAO", "Capital", 100,
         "MERCADO BOM PREÇO LTDA", 1},
        // delivery place 5 of the shipment client 200: its address, state and postal code
        {1002, 107, 123, 166.9, "Av Entrega", "0", " ", "Niterói", "RJ", "Rio de Janeiro",
         "24020000", "Entregar pela manhã ", 20, "(031) 12345678901234", "MARIA", "Interior", 200,
         "AÇOUGUE PAMPULHA", 1},
        // delivery place 0 counts as none: the client's address
        {1003, 3.4, 12, 12, "Avenida Otacílio Negrão de Lima, 200", "200", "Pampulha",
         "Belo Horizonte", "MG", "Minas Gerais", "31365450", "PAMPULHA CARNES E FR", 20,
         "(031) 12345678901234", "JOAO", "Interior", 200, "AÇOUGUE PAMPULHA", 0},
    };
    // No dates are set here. A search without a start date is refused, as EntradaInvalida shows,
    // so the period must already be filled in when the helper returns the window.
    auto j = abreJanela();
    ASSERT_TRUE(j->B_LocalizarClick());
    const db::Dataset& d = j->Q_Pedidos;
    // Fixes both which orders are listed and their sequence. It is an ASSERT because the loop
    // below pairs row r of the dataset with entry r of the expected rows; with a row missing or
    // moved, each later comparison would be meaningless.
    ASSERT_EQ(pedidos(d), (std::vector<long long>{1001, 1002, 1003}));
    for (size_t r = 0; r < esperadas.size(); ++r) {
        const auto& e = esperadas[r];
        // Adds the order number to each failure message, which would otherwise show only the two
        // differing values and not the row they belong to.
        SCOPED_TRACE(e.pedido);
        EXPECT_DOUBLE_EQ(numero(d, r, "TOTAL_QTDE"), e.qtde);
        EXPECT_DOUBLE_EQ(numero(d, r, "TOTAL_PESO"), e.peso);
        EXPECT_DOUBLE_EQ(numero(d, r, "VALOR_TOTAL"), e.valor);
        // The expected strings hold accented letters in UTF-8, so they must be decoded as such;
        // the column names are plain ASCII and go through fromLatin1 in the helpers.
        EXPECT_EQ(texto(d, r, "ENDERECO"), QString::fromUtf8(e.endereco));
        EXPECT_EQ(texto(d, r, "NUMERO"), QString::fromUtf8(e.numero));
        EXPECT_EQ(texto(d, r, "BAIRRO"), QString::fromUtf8(e.bairro));
        EXPECT_EQ(texto(d, r, "CIDADE"), QString::fromUtf8(e.cidade));
        EXPECT_EQ(texto(d, r, "UF"), QString::fromUtf8(e.uf));
        EXPECT_EQ(texto(d, r, "ESTADO"), QString::fromUtf8(e.estado));
        EXPECT_EQ(texto(d, r, "CEP"), QString::fromUtf8(e.cep));
        EXPECT_EQ(texto(d, r, "OBSERVACAO_PEDIDO"), QString::fromUtf8(e.observacao));
        EXPECT_DOUBLE_EQ(numero(d, r, "TEMPO_SERVICO"), e.tempo);
        EXPECT_EQ(texto(d, r, "TELEFONE"), QString::fromUtf8(e.telefone));
        EXPECT_EQ(texto(d, r, "FAX"), QString::fromUtf8(e.telefone));
        EXPECT_EQ(texto(d, r, "REPRESENTANTE"), QString::fromUtf8(e.representante));
        EXPECT_EQ(texto(d, r, "NOME"), QString::fromUtf8(e.regiao));
        EXPECT_EQ(d.value(r, "CODIGO_CLIENTE").toLongLong(), e.cliente);
        EXPECT_EQ(texto(d, r, "RAZAO_SOCIAL"), QString::fromUtf8(e.razao));
        EXPECT_DOUBLE_EQ(numero(d, r, "CONSULTA_SEFAZ"), e.consultaSefaz);
        EXPECT_EQ(texto(d, r, "ID_ENTRADA"), "A");
        // Rows arrive unselected: the list itself supplies 0 here, not NULL.
        EXPECT_EQ(d.value(r, "SELECIONADO").toInt(), 0);
        EXPECT_TRUE(d.value(r, "PEDIDO_INATIVO").isNull());
        EXPECT_EQ(texto(d, r, "SITUACAO"), "A");
    }
    // the pending-only columns of the first row
    EXPECT_EQ(texto(d, 0, "CGC"), "12.345.678/0001-90");
    // Row 0 is order 1001, which the check of the order numbers above has already established.
    EXPECT_EQ(d.value(0, "CODIGO_EMPRESA").toInt(), 1);
    EXPECT_EQ(texto(d, 0, "TIPO_PESSOA"), "J");
    EXPECT_EQ(texto(d, 0, "DESCRICAO_TIPO_CLIENTE"), "Varejo");
    EXPECT_EQ(texto(d, 0, "INSCRICAO_ESTADUAL"), "111222333");
    EXPECT_EQ(texto(d, 0, "E_MAIL"), "compras@bompreco.com");
    EXPECT_EQ(texto(d, 0, "CONTATO"), "Ana");
    EXPECT_EQ(texto(d, 0, "ID_INTEGRACAO_RAVEX"), "RVX-100");
    EXPECT_EQ(d.value(0, "CODIGO_REPRESENTANTE").toInt(), 1);
    EXPECT_EQ(texto(d, 0, "SITUACAO_SINTEGRA"), "H");
    EXPECT_EQ(d.value(0, "DATA_EMISSAO").toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(d.value(0, "DATA_ENTREGA").toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(d.value(0, "SEQUENCIAL_REGIAO_VENDA").toInt(), 1);
    // An order not yet on a manifest is listed with a NULL, so the column exists here, whereas the
    // sent list has no such column at all.
    EXPECT_TRUE(d.value(0, "SEQUENCIAL_ROMANEIO").isNull());

    // what the grid shows: the display formats applied after the list opened
    const auto& g = j->cxGridPendentesDBTV;
    // Two decimals with a decimal comma: the stored 59.5 is shown as "59,50". Formatting touches
    // only the text; the dataset still holds the exact value compared above.
    EXPECT_EQ(g.displayText(0, "TOTAL_PESO"), "59,50");
    // The quantity is shown without decimals and a half goes up: 14.5 becomes "15", where rounding
    // to the even neighbour would give "14". In row 2, 3.4 becomes "3".
    EXPECT_EQ(g.displayText(0, "TOTAL_QTDE"), "15");
    EXPECT_EQ(g.displayText(1, "TOTAL_PESO"), "123,00");
    EXPECT_EQ(g.displayText(2, "TOTAL_QTDE"), "3");
    EXPECT_EQ(g.displayText(0, "DATA_EMISSAO"), "10/03/2024");
    // every field is reachable through the grid, hidden when not in the column table
    const auto* cgc = g.definition().column("CGC");
    // Must stop the test on failure, because the next line dereferences the pointer.
    ASSERT_NE(cgc, nullptr);
    EXPECT_FALSE(cgc->visible);
}

// Order 1005 has to appear in the inconsistent list and be absent from the pending one. Both
// searches run on the same window, with only the selected page changed in between.
TEST_F(Listas, InconsistentesSoOsBloqueadosNaSefaz) {
    auto j = abreJanela();
    // The page has to be chosen before the click: it decides which of the lists B_LocalizarClick
    // fills, and each list has its own dataset.
    j->estado.pgPedidos = PaginaPedidos::Inconsistentes;
    ASSERT_TRUE(j->B_LocalizarClick());
    const db::Dataset& d = j->Q_PedidosInconsistente;
    ASSERT_EQ(pedidos(d), (std::vector<long long>{1005}));
    // This list gives the reason as readable text, whereas the pending list returns a one-letter
    // code such as "H" in the column of the same name.
    EXPECT_EQ(texto(d, 0, "SITUACAO_SINTEGRA"), "Bloqueado na SEFAZ");
    EXPECT_DOUBLE_EQ(numero(d, 0, "TOTAL_QTDE"), 2);
    EXPECT_DOUBLE_EQ(numero(d, 0, "TOTAL_PESO"), 5);
    EXPECT_DOUBLE_EQ(numero(d, 0, "VALOR_TOTAL"), 2);
    EXPECT_EQ(texto(d, 0, "OBSERVACAO_PEDIDO"), "bloqueado");
    EXPECT_EQ(j->cxGridInsocnsistentesDBTV.displayText(0, "TOTAL_PESO"), "5,00");
    // Position 2 is the third visible column. The header printed for this page by the command line
    // shows the same place: Pedido, Romaneio, Motivo.
    EXPECT_EQ(j->cxGridInsocnsistentesDBTV.definition().visibleColumns().at(2)->caption, "Motivo");

    // the same order is not pending
    j->estado.pgPedidos = PaginaPedidos::Pendentes;
    ASSERT_TRUE(j->B_LocalizarClick());
    const auto p = pedidos(j->Q_Pedidos);
    // Counting, instead of comparing the whole list, keeps this check independent of which other
    // orders are pending.
    EXPECT_EQ(std::count(p.begin(), p.end(), 1005), 0);
}

// Covers the content of the sent list, the columns it leaves out, its row colours, and that none
// of these orders turns up again as pending.
TEST_F(Listas, EnviadosComCanceladosEmVermelho) {
    auto j = abreJanela();
    j->estado.pgPedidos = PaginaPedidos::Enviados;
    ASSERT_TRUE(j->B_LocalizarClick());
    const db::Dataset& d = j->Q_PedidosEnviados;
    // 2003 has FECHADO 0: the sent list does not look at it; 2004 was not sent ('P')
    ASSERT_EQ(pedidos(d), (std::vector<long long>{2001, 2002, 2003}));
    // The file name tells how an order left: a path for one written to a file, the word "API" for
    // 2003.
    EXPECT_EQ(texto(d, 0, "NOME_ARQUIVO"), "C:\\Pathfind\\pedidos_01.txt");
    EXPECT_EQ(texto(d, 2, "NOME_ARQUIVO"), "API");
    EXPECT_EQ(texto(d, 0, "PEDIDO_INATIVO"), "S");
    // Row 1 has no inactive flag and is still expected in red further down, so the colour can't be
    // taken from this flag alone.
    EXPECT_TRUE(d.value(1, "PEDIDO_INATIVO").isNull());
    EXPECT_EQ(texto(d, 1, "ENDERECO"), "Av Entrega");
    EXPECT_EQ(texto(d, 1, "CIDADE"), QStringLiteral("Niterói"));
    // The three orders carry the same totals, so one set of numbers is enough: quantity 3, weight
    // 7.5 and value 3.
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_DOUBLE_EQ(numero(d, r, "TOTAL_QTDE"), 3);
        EXPECT_DOUBLE_EQ(numero(d, r, "TOTAL_PESO"), 7.5);
        EXPECT_DOUBLE_EQ(numero(d, r, "VALOR_TOTAL"), 3);
    }
    // no pending-only columns, no manifest or number
    EXPECT_LT(d.columnIndex("SEQUENCIAL_ROMANEIO"), 0);
    EXPECT_LT(d.columnIndex("NUMERO"), 0);
    EXPECT_LT(d.columnIndex("CGC"), 0);

    const auto& g = j->cxGridEnviadosDBTV;
    EXPECT_EQ(g.rowTextColor(0), grid::Color::red());  // cancelled
    EXPECT_EQ(g.rowTextColor(1), grid::Color::red());  // 'R'
    // nullopt means the view asks for no colour of its own, so the grid's normal text colour
    // stays.
    EXPECT_EQ(g.rowTextColor(2), std::nullopt);        // black
    EXPECT_EQ(g.displayText(0, "TOTAL_PESO"), "7,50");
    EXPECT_EQ(g.displayText(0, "TOTAL_QTDE"), "3");

    // sent or cancelled orders are never pending
    j->estado.pgPedidos = PaginaPedidos::Pendentes;
    ASSERT_TRUE(j->B_LocalizarClick());
    // The bound works through the numbering of the fixture: the pending orders found above are
    // 1001 to 1003, the sent ones 2001 to 2003. It also keeps out 2004, which is in neither list.
    for (long long p : pedidos(j->Q_Pedidos)) EXPECT_LT(p, 2000);
}

TEST_F(Listas, CorDoPendenteCancelado) {
    // the pending view paints status "C" red whatever list put the row there
    auto j = abreJanela();
    ASSERT_TRUE(j->B_LocalizarClick());
    // Changes the status in the open dataset, since the rows the search returns here all have
    // status "A" and would not reach the colour rule.
    j->Q_Pedidos.setValue(0, "SITUACAO", QStringLiteral("C"));
    EXPECT_EQ(j->cxGridPendentesDBTV.rowTextColor(0), grid::Color::red());
    // Status "R" is red in the sent view but not in this one, so the two rules must not be merged.
    // Reusing the same row also shows that the colour follows the current value and is not
    // remembered from the "C" before it.
    j->Q_Pedidos.setValue(0, "SITUACAO", QStringLiteral("R"));
    EXPECT_EQ(j->cxGridPendentesDBTV.rowTextColor(0), std::nullopt);
}

// ---- the period filters of the parameters -------------------------------------------------------

struct CasoFiltro {
    // Value written to roteirizar_pedidos_filtro; it also serves as the name of the test case.
    const char* filtro;
    // Orders expected on the pending page, and in the next field those on the sent page, for the
    // same filter and period.
    std::vector<long long> pendentes;
    std::vector<long long> enviados;
};

// Runs the same test body once for each filter letter, on top of the common routing fixture.
class FiltroPeriodo : public RoteirizacaoTest, public ::testing::WithParamInterface<CasoFiltro> {};

// Each order has just one of its three dates inside the period searched, so the order that is
// found reveals which date the filter used. With "F", 3001 matches by its invoice date 2030-04-10,
// while 3002 has 2020-01-01 there and 3003 has NULL, which matches no period. Orders 3011 to 3013
// repeat the pattern for the sent list.
TEST_P(FiltroPeriodo, CadaFiltroUsaSuaData) {
    // 3001 is invoiced, 3002 issued, 3003 delivered in April 2030; their other dates are far off
    conn.executeScript(R"SQL(
      INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
          codigo_representante, sequencial_categoria_pedido, situacao, fechado, data_emissao,
          data_entrega, data_faturamento) VALUES
        (3001, 1, 100, 1, 1, 'A', 1, '2020-01-01', '2020-01-01', '2030-04-10'),
        (3002, 1, 100, 1, 1, 'A', 1, '2030-04-10', '2020-01-01', '2020-01-01'),
        (3003, 1, 100, 1, 1, 'A', 1, '2020-01-01', '2030-04-10', NULL),
        (3011, 1, 100, 1, 1, 'C', 1, '2020-01-01', '2020-01-01', '2030-04-11'),
        (3012, 1, 100, 1, 1, 'C', 1, '2030-04-11', '2020-01-01', '2020-01-01'),
        (3013, 1, 100, 1, 1, 'C', 1, '2020-01-01', '2030-04-11', '2020-01-01');
      INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
          quantidade, valor_unitario, tipo_unidade_medida)
        SELECT 100 + sequencial_pedido, sequencial_pedido, 1, 1, 1, 'U'
          FROM zepra_ven.pedido WHERE sequencial_pedido BETWEEN 3001 AND 3013;
      INSERT INTO zepra_ven.pedido_integracao (sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)
        SELECT sequencial_pedido, 'A', 'E', 'x' FROM zepra_ven.pedido WHERE sequencial_pedido BETWEEN 3011 AND 3013;
    )SQL");
    // Changed before the window is opened, so the result does not depend on whether the window
    // reads the parameter on opening or on searching.
    conn.execute("UPDATE zepra_ven.parametros SET roteirizar_pedidos_filtro = :f WHERE codigo_empresa = 1",
                 {{"f", QString::fromLatin1(GetParam().filtro)}});
    auto j = abreJanela();
    // April 2030 holds the 10th and 11th used above and is far from the 2020 dates and from the
    // fixture's own orders of 2024, so exact lists can be compared.
    j->estado.edtDataInicial = QDate(2030, 4, 1);
    j->estado.edtDataFinal = QDate(2030, 4, 30);
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_EQ(pedidos(j->Q_Pedidos), GetParam().pendentes);
    // The orders from 3011 on are cancelled and have an integration row with 'E'. That puts them
    // in this list and keeps them out of the pending one just checked.
    j->estado.pgPedidos = PaginaPedidos::Enviados;
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_EQ(pedidos(j->Q_PedidosEnviados), GetParam().enviados);
}

// Ties each letter to its date: F to invoicing, E to issue, T to delivery. The last argument names
// the cases by their letter; GoogleTest requires such names to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Filtros, FiltroPeriodo,
                         ::testing::Values(CasoFiltro{"F", {3001}, {3011}},
                                           CasoFiltro{"E", {3002}, {3012}},
                                           CasoFiltro{"T", {3003}, {3013}}),
                         [](const auto& info) { return std::string(info.param.filtro); });

// A period of one day tests both ends at once: 1002 was issued on 11 March 2024, and if either
// bound were exclusive the list would be empty. Order 1001, from the day before, must stay out.
TEST_F(Listas, PeriodoInclusivoNasDuasPontas) {
    auto j = abreJanela();
    j->estado.edtDataInicial = QDate(2024, 3, 11);
    j->estado.edtDataFinal = QDate(2024, 3, 11);
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1002}));
}

// Company 4 gets an order and an integration row of its own, dated like the listed order 1001 of
// company 1. The empty lists are thus not caused by a lack of data: the searches succeed and
// simply return nothing.
TEST_F(Listas, EmpresaSemParametrosTemListasVazias) {
    conn.executeScript(R"SQL(
      INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
          codigo_representante, sequencial_categoria_pedido, situacao, fechado, data_emissao)
        VALUES (4001, 4, 100, 1, 1, 'A', 1, '2024-03-10');
      INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
          quantidade, valor_unitario, tipo_unidade_medida) VALUES (4001, 4001, 1, 1, 1, 'U');
      INSERT INTO zepra_ven.pedido_integracao (sequencial_pedido, situacao_integracao) VALUES (4001, 'E');
    )SQL");
    auto j = abreJanela(4);
    EXPECT_EQ(j->estado.Caption, QStringLiteral("Integração Roteirização"));
    EXPECT_EQ(j->estado.cmbEmpresa, std::optional<int>(4));
    // The three pages are searched in turn on one window. Each fills its own dataset, so all the
    // results can be checked together after the loop.
    for (auto pagina : {PaginaPedidos::Pendentes, PaginaPedidos::Enviados, PaginaPedidos::Inconsistentes}) {
        j->estado.pgPedidos = pagina;
        ASSERT_TRUE(j->B_LocalizarClick());
    }
    // Tells a search that ran and found nothing from one that was refused, which leaves the
    // dataset closed.
    EXPECT_TRUE(j->Q_Pedidos.isOpen());
    EXPECT_EQ(j->Q_Pedidos.rowCount(), 0u);
    EXPECT_EQ(j->Q_PedidosEnviados.rowCount(), 0u);
    EXPECT_EQ(j->Q_PedidosInconsistente.rowCount(), 0u);
}

// ---- company list ----------------------------------------------------------------------------------

TEST_F(Listas, EmpresasComoOOracleMostra) {
    // The codes try the two-digit format from each side: 7 needs a leading zero, 10 fits exactly
    // and 123 is too wide. They are inserted out of sequence, so the expected order can't come
    // from the insertion.
    conn.executeScript(R"SQL(
      INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES
        (7, 'SETE LAGOAS'), (123, 'CENTO E VINTE E TRES'), (10, 'ABC DEZ');
    )SQL");
    auto j = abreJanela();
    // Collected in list order, so the single comparison below checks codes, texts and sorting
    // together.
    std::vector<std::pair<int, QString>> obtidas;
    for (size_t r = 0; r < j->Q_Empresa.rowCount(); ++r)
        obtidas.emplace_back(j->Q_Empresa.value(r, "CODIGO_EMPRESA").toInt(),
                             j->Q_Empresa.value(r, "RAZAO_SOCIAL").toString());
    // a blank sign position, two digits; a code that does not fit prints "###"; by the text
    const std::vector<std::pair<int, QString>> esperadas = {
        {1, " 01 - ALFA ALIMENTOS"}, {2, " 02 - BETA CARNES"}, {4, " 04 - SEM PARAMETROS"},
        {7, " 07 - SETE LAGOAS"},    {10, " 10 - ABC DEZ"},    {123, "### - CENTO E VINTE E TRES"},
    };
    EXPECT_EQ(obtidas, esperadas);
    // the combo shows the session's company and its list row is current
    EXPECT_EQ(j->estado.cmbEmpresa, std::optional<int>(1));
    EXPECT_EQ(j->Q_Empresa.field("CODIGO_EMPRESA").toInt(), 1);
}

// Switches the connection to a fresh database user who may work in companies 2 and 4 only, while
// the session's company is 1. This shows the filtered company list, the empty combo and the check
// made again at each search.
TEST_F(Listas, EmpresasSoAsPermitidasAoUsuario) {
    // PostgreSQL roles belong to the whole server, not to one database, so the process id keeps
    // test programs running side by side from asking for the same role name.
    const std::string papel = "zepra_teste_rot_" + std::to_string(getpid());
    conn.executeScript("CREATE ROLE " + papel + " LOGIN IN ROLE zepra_user");
    // Has to come before the change of user below: the rows are written with the rights the
    // connection started with.
    conn.execute("INSERT INTO zepra.usuario_empresa (usuario, codigo_empresa) VALUES (:u, 2), (:u, 4)",
                 {{"u", QString::fromStdString(papel)}});
    // The order matters: SET SESSION AUTHORIZATION also resets the current role, so a SET ROLE
    // issued before it would be lost. Membership in zepra_user, given when the role was created,
    // is what allows the second step.
    conn.executeScript("SET SESSION AUTHORIZATION " + papel + "; SET ROLE zepra_user;");
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
    // Built directly on the connection after the user has changed, so the company list is read
    // with the new user's permissions.
    TF_IntegracaoPedidosRoteirizacao j(conn, ui);
    j.FormCreate();
    j.FormShow();
    std::vector<int> codigos;
    for (size_t r = 0; r < j.Q_Empresa.rowCount(); ++r)
        codigos.push_back(j.Q_Empresa.value(r, "CODIGO_EMPRESA").toInt());
    EXPECT_EQ(codigos, (std::vector<int>{2, 4}));
    // the session's company is not permitted: the combo stays empty and a search is refused
    EXPECT_EQ(j.estado.cmbEmpresa, std::nullopt);
    EXPECT_FALSE(j.B_LocalizarClick());
    EXPECT_EQ(ui.messagesOf(MessageKind::Warning),
              std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgSemEmpresa});
    // choosing a company the user may not work in (the view cannot, a caller can) is refused
    j.SelecionaEmpresa(1);
    // With both dates valid, the company is the only thing left that can get the search refused.
    j.estado.edtDataInicial = QDate(2024, 3, 1);
    j.estado.edtDataFinal = QDate(2024, 3, 31);
    EXPECT_FALSE(j.B_LocalizarClick());
    // Looks at the last message because the warning about the missing company is still in the list
    // from the earlier attempt.
    EXPECT_EQ(ui.messages.back().text, TF_IntegracaoPedidosRoteirizacao::MsgEmpresaSemPermissao.arg(1));
    EXPECT_FALSE(j.Q_Pedidos.isOpen());
    // The counterpart to the refusal: same window and same dates, with only the company changed to
    // a permitted one.
    j.SelecionaEmpresa(2);
    EXPECT_TRUE(j.B_LocalizarClick());
    // Gives the shared connection back its original identity, so whatever the fixture does with it
    // afterwards runs with the initial rights.
    conn.executeScript("RESET ROLE; RESET SESSION AUTHORIZATION;");
}

// ---- bad input and failures ---------------------------------------------------------------------

struct CasoEntrada {
    // Becomes the suffix of the test name, so it must be unique and can't contain spaces.
    const char* nome;
    // nullopt stands for a combo in which nothing is chosen.
    std::optional<int> empresa;
    // A default-built QDate is invalid and stands for an empty date box.
    QDate inicial, final;
    QString mensagem;
};

class EntradaInvalida : public RoteirizacaoTest, public ::testing::WithParamInterface<CasoEntrada> {};

// Both main pages must reject the same input with the same single warning and without opening a
// dataset.
TEST_P(EntradaInvalida, AvisaENaoPesquisa) {
    const auto& c = GetParam();
    for (auto principal : {PaginaPrincipal::Pedidos, PaginaPrincipal::CargaInicial}) {
        auto j = abreJanela();
        // The ui object outlives each window of the loop, so messages of the previous pass, or
        // from opening this window, would spoil the count below.
        ui.messages.clear();
        j->estado.cmbEmpresa = c.empresa;
        // Each main page has its own pair of date boxes. Filling both lets one case serve either
        // page.
        j->estado.edtDataInicial = j->estado.cxDtInicialCargaDados = c.inicial;
        j->estado.edtDataFinal = j->estado.cxDtFinalCargaDados = c.final;
        j->estado.pgPrincipal = principal;
        EXPECT_FALSE(j->B_LocalizarClick());
        // Exactly one warning: the search stops at the first rule broken. An ASSERT, because
        // element 0 is read next.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, MessageKind::Warning);
        EXPECT_EQ(ui.messages[0].text, c.mensagem);
        EXPECT_FALSE(j->Q_Pedidos.isOpen());
        EXPECT_FALSE(j->qryRetorno.isOpen());
        EXPECT_FALSE(j->Q_CargaIinicialCliente.isOpen());
    }
}

// Each case breaks one rule and keeps the other inputs valid, so the message can be matched
// exactly. Company 99, which does not exist, gets the same text as one the user has no permission
// for.
INSTANTIATE_TEST_SUITE_P(
    Casos, EntradaInvalida,
    ::testing::Values(
        CasoEntrada{"PeriodoInvertido", 1, QDate(2024, 3, 31), QDate(2024, 3, 1),
                    TF_IntegracaoPedidosRoteirizacao::MsgPeriodoInvertido},
        CasoEntrada{"SemDataInicial", 1, QDate(), QDate(2024, 3, 1),
                    TF_IntegracaoPedidosRoteirizacao::MsgPeriodoSemData},
        CasoEntrada{"SemEmpresa", std::nullopt, QDate(2024, 3, 1), QDate(2024, 3, 31),
                    TF_IntegracaoPedidosRoteirizacao::MsgSemEmpresa},
        CasoEntrada{"EmpresaInexistente", 99, QDate(2024, 3, 1), QDate(2024, 3, 31),
                    TF_IntegracaoPedidosRoteirizacao::MsgEmpresaSemPermissao.arg(99)}),
    [](const auto& info) { return std::string(info.param.nome); });

// A search that fails in the database must leave the previous result on screen, including what the
// user had ticked.
TEST_F(Listas, ErroDaConsultaMantemAsLinhas) {
    auto j = abreJanela();
    ASSERT_TRUE(j->B_LocalizarClick());
    ASSERT_EQ(j->Q_Pedidos.rowCount(), 3u);
    j->cxGridPendentesDBTV.setTicked(0, true);
    // a non-unit item whose product has neither average nor net weight divides by zero
    conn.execute("INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
                 "sequencial_produto, quantidade, valor_unitario, tipo_unidade_medida, peso_medio_estoque) "
                 "VALUES (99, 1002, 5, 1, 1, 'K', NULL)");
    // Unlike bad input, which gives a warning and returns false, a database error passes through
    // the click as an exception to the caller.
    EXPECT_THROW(j->B_LocalizarClick(), db::DbError);
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1001, 1002, 1003}));
    // The tick survives as well, so a failed search does not cost the user the selection already
    // made.
    EXPECT_TRUE(j->cxGridPendentesDBTV.isTicked(0));
}

// ---- the client initial-load list ------------------------------------------------------------------

TEST_F(Listas, ClientesDaCargaInicial) {
    // Street lengths around the limit of 50 characters for the joined address. 60 letters with
    // ",123" are cut to 46 so that 46 + 4 = 50; 49 letters and a comma fit exactly; 50 letters and
    // a comma would make 51, and the expected row holds just the comma.
    const QString rua60 = QString(60, u'R');
    const QString rua50 = QString(50, u'S');
    const QString rua49 = QString(49, u'T');
    conn.execute(R"SQL(
      INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, endereco, numero, uf, cidade, situacao) VALUES
        (400, 'Z400 RUA LONGA', :r60, '123', 'SP', 'Santos', 'A'),
        (500, 'Z500 SEM NUMERO', :r50, NULL, 'SP', 'Santos', 'A'),
        (510, 'Z510 SEM NUMERO', :r49, NULL, 'SP', 'Santos', 'A'),
        (600, 'Z600 EXTERIOR', 'Calle 1', '1', 'ex', 'Asunción', 'A'),
        (700, 'Z700 SEM UF', 'Rua 7', '7', NULL, 'Lugar', 'A'))SQL",
                 {{"r60", rua60}, {"r50", rua50}, {"r49", rua49}});
    conn.executeScript(R"SQL(
      INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
          codigo_representante, situacao, fechado, data_emissao)
        SELECT 5000 + c, 1, c, 1, 'A', 1, '2024-03-05' FROM unnest(ARRAY[400, 500, 510, 600, 700]) c;
      -- a cancelled order's client is not loaded; other companies neither
      INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
          codigo_representante, situacao, fechado, data_emissao) VALUES
        (5900, 1, 300, 1, 'C', 1, '2024-03-05');
    )SQL");
    // Clients 600, with state 'ex', and 700, without a state, also have an order in the period but
    // are missing from the expected rows. Client 300 is there through order 2003 of the same
    // month; its cancelled order 5900 adds no second row.
    auto j = abreJanela();
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    j->estado.cxDtInicialCargaDados = QDate(2024, 3, 1);
    j->estado.cxDtFinalCargaDados = QDate(2024, 3, 31);
    ASSERT_TRUE(j->B_LocalizarClick());
    EXPECT_FALSE(j->Q_Pedidos.isOpen());
    EXPECT_FALSE(j->qryRetorno.isOpen());

    struct Linha {
        int cliente;
        QString razao, endereco, cep, municipio, estado, canal, situacao, latitude, cnpj;
    };
    // Rows follow the company name, not the code, so 200 comes before 100. Names lose their
    // accents ("AÇOUGUE" becomes "ACOUGUE") while cities keep theirs, the CNPJ is reduced to
    // digits, and street and number are joined by a bare comma that stays even without a number.
    const std::vector<Linha> esperadas = {
        // one row per delivery place of client 200 (place 0 counts here: it is not null)
        {200, "ACOUGUE PAMPULHA", "Av Entrega,", "24020000", "Niterói", "RJ", "", "1", "-22.88", "98765432000110"},
        {200, "ACOUGUE PAMPULHA", "Local Zero,1", "00000001", "Zerolândia", "SP", "", "1", "", "98765432000110"},
        {100, "MERCADO BOM PRECO LTDA", "Rua das Flores,10", "01001000", "São Paulo", "SP", "SUPER", "0",
         "-23.550520", "12345678000190"},
        {300, "PADARIA CENTRAL", "Rua Direita,", "", "Campinas", "SP", "", "0", "", ""},
        {400, "Z400 RUA LONGA", QString(46, u'R') + ",123", "", "Santos", "SP", "", "0", "", ""},
        {500, "Z500 SEM NUMERO", ",", "", "Santos", "SP", "", "0", "", ""},
        {510, "Z510 SEM NUMERO", rua49 + ",", "", "Santos", "SP", "", "0", "", ""},
    };
    const db::Dataset& d = j->Q_CargaIinicialCliente;
    ASSERT_EQ(d.rowCount(), esperadas.size());
    // Unlike texto, this turns NULL into an empty string, so an expected "" accepts either of the
    // two.
    auto t = [&](size_t r, const char* campo) {
        const QVariant v = d.value(r, QString::fromLatin1(campo));
        return v.isNull() ? QString() : v.toString();
    };
    for (size_t r = 0; r < esperadas.size(); ++r) {
        const auto& e = esperadas[r];
        // Traces the row index because client 200 fills two rows and its code would not tell them
        // apart.
        SCOPED_TRACE(r);
        EXPECT_EQ(d.value(r, "CODIGO_CLIENTE").toInt(), e.cliente);
        EXPECT_EQ(t(r, "RAZAO_SOCIAL"), e.razao);
        EXPECT_EQ(t(r, "ENDERECO"), e.endereco);
        // States the length limit on its own for each row, beside the exact texts.
        EXPECT_LE(t(r, "ENDERECO").size(), 50);
        EXPECT_EQ(t(r, "CEP"), e.cep);
        EXPECT_EQ(t(r, "MUNICIPIO"), e.municipio);
        EXPECT_EQ(t(r, "ESTADO"), e.estado);
        EXPECT_EQ(t(r, "CANAL"), e.canal);
        EXPECT_EQ(t(r, "SITUACAO"), e.situacao);
        EXPECT_EQ(t(r, "LATITUDE"), e.latitude);
        EXPECT_EQ(t(r, "CNPJ"), e.cnpj);
        EXPECT_EQ(t(r, "HORA_INICIAL"), "0000");
        EXPECT_EQ(t(r, "HORA_FINAL"), "0000");
    }
    // The dataset has more columns than the grid shows: latitude, channel and the hours, for
    // example, are there but not visible. The captions are compared in display order.
    const auto visiveis = j->cxGridCargaClientesDBTV.definition().visibleColumns();
    std::vector<QString> titulos;
    for (const auto* c : visiveis) titulos.push_back(c->caption);
    EXPECT_EQ(titulos, (std::vector<QString>{QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Endereço"), "CEP", "Cidade", "UF"}));
}

// Order 2003 was issued in March 2024 and gets an invoice date in June 2025, so a search for that
// single day can find its client 300 only through the invoice date. The filter parameter thus
// governs the initial load as well as the order lists.
TEST_F(Listas, ClientesPelaDataDeFaturamentoNoFiltroF) {
    conn.executeScript(R"SQL(
      UPDATE zepra_ven.parametros SET roteirizar_pedidos_filtro = 'F' WHERE codigo_empresa = 1;
      UPDATE zepra_ven.pedido SET data_faturamento = '2025-06-01' WHERE sequencial_pedido = 2003;
    )SQL");
    auto j = abreJanela();
    j->estado.pgPrincipal = PaginaPrincipal::CargaInicial;
    j->estado.cxDtInicialCargaDados = QDate(2025, 6, 1);
    j->estado.cxDtFinalCargaDados = QDate(2025, 6, 1);
    // Calls the client search directly instead of going through the button, whose choice of page
    // is covered by the test above.
    ASSERT_TRUE(j->LocalizaClientesCarga());
    ASSERT_EQ(j->Q_CargaIinicialCliente.rowCount(), 1u);
    EXPECT_EQ(j->Q_CargaIinicialCliente.value(0, "CODIGO_CLIENTE").toInt(), 300);
}
