/*
 * Runs the remittance SQL against a real database and checks the rows it returns: which clients,
 * orders, items, products and vehicles come out, in what order, and how weights, quantities and
 * values are computed and rendered. Each test opens a transaction, loads the fixture inside it,
 * adjusts a few rows, fills the numbered lists that the queries filter by, and compares columns as
 * text. The lists have to be filled before the query runs, because several queries take their
 * selection from them rather than from parameters. Tables of cases cover the address, item and
 * rounding rules.
 */
#include "apoio_remessa.h"

#include "routing/remittance/consultas_remessa.h"

#include "common/db/error.h"
#include "common/db/transaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <memory>

using namespace zepra;
using namespace zepra::remessa;
using namespace zepra::remessa::teste;

namespace {

// The connection is declared before the transaction, so the transaction is destroyed first, while
// its connection still exists.
class Consultas : public ::testing::Test {
protected:
    db::Connection conn = test::connect();
    std::unique_ptr<db::Transaction> tx;

    void SetUp() override {
        // Opened before the fixture is loaded, so the fixture and each test's own updates belong
        // to the same transaction. No test here commits it.
        tx = std::make_unique<db::Transaction>(conn);
        CarregaFixture(conn);
    }

    // Turns a server error into a test failure with its message and an empty result. Callers
    // therefore check the row count with ASSERT before they read a row. A test that expects an
    // error has to call conn.query directly, since this would swallow it.
    db::QueryResult roda(const char* sql, db::Params p = {}) {
        try {
            return conn.query(sql, p);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "erro do servidor: " << e.what();
            return {};
        }
    }

    // Finds the column by name and returns its value as text. A null becomes "<null>", so it can
    // be told apart from an empty string. An unknown column is recorded as a failure; a row out of
    // range throws.
    static QString texto(const db::QueryResult& r, size_t linha, const char* coluna) {
        const int c = r.columnIndex(QString::fromLatin1(coluna));
        EXPECT_GE(c, 0) << coluna;
        if (c < 0) return {};
        const QVariant& v = r.rows.at(linha).at(static_cast<size_t>(c));
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    static db::Params empresa(int e) { return {{"CODIGO_EMPRESA", e}}; }
};

// ---- client rows ----------------------------------------------------------------------

TEST_F(Consultas, ClientRowsSourceStateAndOrder) {
    // List 1 holds the orders that the client, order, item and product queries work on. It names
    // orders that must not produce a row on purpose, so the test also proves the exclusions.
    Lista(conn, 1, {700001, 700002, 700003, 700004, 700005, 700007, 700008, 700009, 700010});
    const auto r = roda(sql::qryRemessaCliente, empresa(70));
    // 7003 abroad ('ex') and 7004 without state are left out; 700010's shipment client 7001
    // has the same address as 700001 and makes no second row; 700007 is another company's.
    struct Linha {
        // All values are compared as the query renders them, so zeros at the front, decimals and
        // letter case count. "<null>" stands for a null.
        const char *codigo, *razao, *endereco, *municipio, *estado, *cep, *canal, *situacao,
            *latitude, *longitude, *cnpj;
    };
    // One row per client and address, in the order expected from the query. Client 7002 appears
    // twice because its two orders go to different delivery places, and its state "sp" keeps the
    // lower case in which it is stored.
    const std::vector<Linha> esperado = {
        {"7001", "ACOUGUE SAO JOAO & FILHOS LTDA", "RUA DAS ACÁCIAS,100", "FOZ DO IGUAÇU", "PR",
         "85851000", "VAREJ", "0", "-25.547812", "-54.58822", "12345678000190"},
        // delivery place: its address, town, state and coordinates; the client's name,
        // situation, channel and tax number
        {"7002", "Mercearia Dona Cinha ç Cia", "AV PAULISTA,1500", "SÃO PAULO", "SP", "01310100",
         "<null>", "1", "-23.5614", "-46.6559", "98765432000110"},
        {"7002", "Mercearia Dona Cinha ç Cia", "RUA XV DE NOVEMBRO,S/N", "CAMPINAS", "sp",
         "13010000", "<null>", "1", "<null>", "<null>", "98765432000110"},
        {"7005", "PADARIA RUA LONGA LTDA", "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEI,123",
         "PORTO ALEGRE", "RS", "90570020", "VAREJ", "0", "-30.0277", "-51.2287", "11111111000111"},
        {"7006", "ZÉLIA BAR ME", "RUA SEM NUMERO,", "SALVADOR", "BA", "40000000", "VAREJ", "0",
         "<null>", "<null>", "<null>"},
    };
    // The rows are read by position below, so their number must be right first.
    ASSERT_EQ(r.rows.size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(i);
        const Linha& e = esperado[i];
        EXPECT_EQ(texto(r, i, "CODIGO_CLIENTE"), e.codigo);
        EXPECT_EQ(texto(r, i, "RAZAO_SOCIAL"), QString::fromUtf8(e.razao));
        EXPECT_EQ(texto(r, i, "ENDERECO"), QString::fromUtf8(e.endereco));
        EXPECT_EQ(texto(r, i, "MUNICIPIO"), QString::fromUtf8(e.municipio));
        EXPECT_EQ(texto(r, i, "ESTADO"), e.estado);
        EXPECT_EQ(texto(r, i, "CEP"), e.cep);
        EXPECT_EQ(texto(r, i, "CANAL"), e.canal);
        EXPECT_EQ(texto(r, i, "SITUACAO"), e.situacao);
        EXPECT_EQ(texto(r, i, "LATITUDE"), e.latitude);
        EXPECT_EQ(texto(r, i, "LONGITUDE"), e.longitude);
        EXPECT_EQ(texto(r, i, "HORA_INICIAL"), "0000");
        EXPECT_EQ(texto(r, i, "HORA_FINAL"), "0000");
        EXPECT_EQ(texto(r, i, "CNPJ"), e.cnpj);
    }
    // the excluded clients' orders are still in the order rows
    Lista(conn, 1, {700004, 700005});
    const auto p = roda(sql::qryRemessaPedido, empresa(70));
    // Being left out of the client rows does not remove an order from the order rows: these two
    // belong to the clients abroad and without a state.
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(texto(p, 0, "SEQUENCIAL_PEDIDO"), "700004");
    EXPECT_EQ(texto(p, 1, "SEQUENCIAL_PEDIDO"), "700005");
}

struct CasoEndereco {
    const char* nome;
    const char* rua;    // nullptr = null
    const char* numero; // nullptr = null
    QString esperado;
};

// Consultas is already a GoogleTest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second test base.
class EnderecoCasos : public Consultas, public ::testing::WithParamInterface<CasoEndereco> {};

TEST_P(EnderecoCasos, FiftyCharacterRule) {
    const CasoEndereco& c = GetParam();
    // Rewrites the address of the client of order 700001, so the one row returned shows the rule
    // applied to this case. A null pointer becomes a database null.
    conn.execute("UPDATE zepra_fin.cliente SET endereco = :R, numero = :N WHERE codigo_cliente = 7001",
                 {{"R", c.rua ? QVariant(QString::fromUtf8(c.rua)) : QVariant()},
                  {"N", c.numero ? QVariant(QString::fromUtf8(c.numero)) : QVariant()}});
    Lista(conn, 1, {700001});
    const auto r = roda(sql::qryRemessaCliente, empresa(70));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(texto(r, 0, "ENDERECO"), c.esperado);
}

// Exactly 60 characters, so left(n) gives the expected cuts. The cut at 40 ends in the blank after
// ARAUJO, and that blank stays in front of the comma.
const QString k60 = QStringLiteral("AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO MACHADO SUL");

// Street, comma and number may take 50 characters together. With 60 and "123" the street is cut to
// 49 - 3 = 46, and 46 + 1 + 3 is 50. A street of 49 without a number still fits with its comma,
// but one of 50 does not and leaves just the comma. Trimming keeps the blank before the 7 of " 7
// ". Capital Ç, Ã and Õ lose their accents while lower-case ç and ã keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Tabela, EnderecoCasos,
    ::testing::Values(
        CasoEndereco{"rua_60_numero_123", "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO MACHADO SUL",
                     "123", k60.left(46) + ",123"},
        CasoEndereco{"sem_numero_virgula_no_fim", "RUA SEM NUMERO", nullptr, "RUA SEM NUMERO,"},
        CasoEndereco{"rua_50_sem_numero_so_virgula", "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO M",
                     nullptr, ","},
        CasoEndereco{"rua_49_sem_numero", "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO ",
                     nullptr, "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO,"},
        // 45 + 6 > 50: the street is cut to min(45, 49) - 5 = 40 characters
        CasoEndereco{"rua_45_numero_5", "AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHE", "12345",
                     k60.left(40) + ",12345"},
        CasoEndereco{"brancos_aparados", "  RUA COM BRANCOS  ", " 7 ", "RUA COM BRANCOS, 7"},
        CasoEndereco{"sem_rua", nullptr, "10", ",10"},
        CasoEndereco{"vazios_como_nulos", "", "", ","},
        CasoEndereco{"dobra_de_tres_letras", "PRAÇA DA CONCEIÇÃO ÕES çã", "1",
                     "PRACA DA CONCEICAO OES çã,1"}),
    [](const auto& info) { return std::string(info.param.nome); });

// An empty state counts like none at all: the row for that delivery place disappears, and the
// client's other place is still returned.
TEST_F(Consultas, EmptyStateOfDeliveryPlaceIsLeftOut) {
    conn.execute("UPDATE zepra_fin.local_entrega SET uf = '' WHERE sequencial_local_entrega = 7501");
    Lista(conn, 1, {700002, 700003});
    const auto r = roda(sql::qryRemessaCliente, empresa(70));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(texto(r, 0, "ENDERECO"), "RUA XV DE NOVEMBRO,S/N");
}

TEST_F(Consultas, InitialLoadClientsByPeriodAndPlaceOfClient) {
    // company 70 filters by invoicing date; 700002..700003 are invoiced in the period
    db::Params p{{"CODIGO_EMPRESA", 70},
                 {"DATA_FATURAMENTO_INICIAL", QDate(2026, 11, 1)},
                 {"DATA_FATURAMENTO_FINAL", QDate(2026, 11, 30)}};
    // Gives the client a latitude of its own and an empty longitude. The first must win over the
    // delivery place's value, and the second must fall back to it.
    conn.execute("UPDATE zepra_fin.cliente SET latitude = '-1.5', longitude = '' WHERE codigo_cliente = 7002");
    auto r = roda(sql::Q_CargaIinicialCliente, p);
    // 7002 once per delivery place (joined by client); 7003 abroad left out
    ASSERT_EQ(r.rows.size(), 2u);
    // The place's address is used although the query starts from the client.
    EXPECT_EQ(texto(r, 0, "ENDERECO"), "AV PAULISTA,1500");
    EXPECT_EQ(texto(r, 0, "CEP"), "01310100");
    EXPECT_EQ(texto(r, 0, "LATITUDE"), "-1.5");   // the client's when it has one
    EXPECT_EQ(texto(r, 0, "LONGITUDE"), "-46.6559");
    EXPECT_EQ(texto(r, 1, "ENDERECO"), "RUA XV DE NOVEMBRO,S/N");
    EXPECT_EQ(texto(r, 1, "LONGITUDE"), "<null>");

    // cancelled orders do not count
    conn.execute("UPDATE zepra_ven.pedido SET situacao = 'C' WHERE sequencial_pedido IN (700002, 700003)");
    // Both orders of the period belong to 7002, so cancelling them leaves no client.
    EXPECT_EQ(roda(sql::Q_CargaIinicialCliente, p).rows.size(), 0u);

    // under another filter the issue date decides: 700001 issued 10/12, invoiced 11/12
    conn.execute("UPDATE zepra_ven.parametros SET roteirizar_pedidos_filtro = 'E' WHERE codigo_empresa = 70");
    // The parameters keep their invoicing names although they are now compared with the issue
    // date. A period of one day must find the order, so both ends count. The invoicing date,
    // 11/12, lies outside it, which shows that it no longer decides.
    p.set("DATA_FATURAMENTO_INICIAL", QDate(2026, 12, 10));
    p.set("DATA_FATURAMENTO_FINAL", QDate(2026, 12, 10));
    r = roda(sql::Q_CargaIinicialCliente, p);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(texto(r, 0, "CODIGO_CLIENTE"), "7001");
    EXPECT_EQ(texto(r, 0, "ENDERECO"), "RUA DAS ACÁCIAS,100");
}

// ---- item rules -------------------------------------------------------------------------

struct CasoItem {
    // Names the case in the test output, so it may hold just letters, digits and underscores.
    const char* nome;
    const char* produto;  // sequencial_produto
    // Quantities and prices are kept as text and cast by the server, so they arrive as exact
    // decimals with no rounding through a double. A null pointer stands for a database null.
    const char* quantidade, *expedida, *pesada, *pesoMedio, *valorUnitario;
    int expedido;
    const char* modo;    // nullptr = null
    const char* unidade;
    // rendered by the item query
    const char* pesoBruto;    // rule W
    // Rendered with two decimals but rounded to a whole number: 12.5 becomes "13.00", where the
    // order total keeps "12.50".
    const char* caixas;       // rule Q' rounded
    const char* valor;        // rule V rounded
    double cco;               // rule C
    // order totals of an order with this item only
    const char* totalQtde;    // rule Q
};

class ItemCasos : public Consultas, public ::testing::WithParamInterface<CasoItem> {};

// Keeps "no value" apart from zero, which the item rules treat differently.
QVariant numero(const char* s) { return s ? QVariant(QString::fromLatin1(s)) : QVariant(); }

// Inserts a single item into order 700011 and reads it twice, through the item query and through
// the order query. With just one item, the order's total quantity is that item's own figure, so
// the two versions of the quantity rule can be compared directly.
TEST_P(ItemCasos, RulesWQVAndC) {
    const CasoItem& c = GetParam();
    // The casts give each placeholder a numeric type, which is needed because the values come as
    // text or null.
    conn.execute(
        "INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
        "sequencial_produto, quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque, "
        "valor_unitario, expedido, modo_embarque, tipo_unidade_medida) VALUES (7000111, 700011, "
        "CAST(:P AS integer), CAST(:Q AS numeric), CAST(:QE AS numeric), CAST(:QP AS numeric), "
        "CAST(:PM AS numeric), CAST(:VU AS numeric), :EXP, :MODO, :UN)",
        {{"P", QString::fromLatin1(c.produto)}, {"Q", numero(c.quantidade)},
         {"QE", numero(c.expedida)}, {"QP", numero(c.pesada)}, {"PM", numero(c.pesoMedio)},
         {"VU", numero(c.valorUnitario)}, {"EXP", c.expedido},
         {"MODO", c.modo ? QVariant(QString::fromLatin1(c.modo)) : QVariant()},
         {"UN", QString::fromLatin1(c.unidade)}});
    const auto i = roda(sql::qryRemessaItensPedido,
                        {{"CODIGO_EMPRESA", 70}, {"SEQUENCIAL_PEDIDO", qlonglong(700011)}});
    // Holds as long as the fixture gives order 700011 no items of its own.
    ASSERT_EQ(i.rows.size(), 1u);
    EXPECT_EQ(texto(i, 0, "PESO_BRUTO"), c.pesoBruto);
    EXPECT_EQ(texto(i, 0, "QUANTIDADE_CAIXA"), c.caixas);
    EXPECT_EQ(texto(i, 0, "VALOR_TOTAL"), c.valor);
    EXPECT_EQ(texto(i, 0, "VOLUME"), "0");
    EXPECT_EQ(texto(i, 0, "SEQ"), "1");
    EXPECT_DOUBLE_EQ(i.rows[0][static_cast<size_t>(i.columnIndex("PESO_CCO"))].toDouble(), c.cco);

    // The item query above took its order as a parameter; the order query takes it from list 1.
    Lista(conn, 1, {700011});
    const auto p = roda(sql::qryRemessaPedido, empresa(70));
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(texto(p, 0, "TOTAL_QTDE"), c.totalQtde);
}

// Some cases worked through. Units with a mean weight: 3 * 4 = 12 kg, but the value uses the net
// weight, 3 * 10 * 5 = 150. Units without KG: 4 * 2.2 = 8.8 kg and 4 * 3.333 = 13.33. In bulk: the
// weight is 3 * 10 = 30 while the value uses the weighed quantity, 21 * 5 = 105. With a null
// shipping mode the weight comes from the ordered 2, yet the value still takes the weighed 9 and
// the total the shipped 3. A price of 0.000639 must keep six decimals: cut to four, a million
// would give 600, not 639.
INSTANTIATE_TEST_SUITE_P(
    Tabela, ItemCasos,
    ::testing::Values(
        // product 7101: KG/KG, net weight 1, CCO; 7102: CX/KG, net 10; 7103: UN, net 2.2, CCO
        CasoItem{"peso_nao_expedido", "7101", "12.5", nullptr, nullptr, nullptr, "20", 0, nullptr,
                 "P", "12.500", "13.00", "250.00", 12.5, "12.50"},
        CasoItem{"abaixo_do_peso_medio_conta_um", "7102", "5", nullptr, nullptr, "10", "2.5", 0,
                 nullptr, "P", "5.000", "1.00", "12.50", 0, "1.00"},
        CasoItem{"unidades_com_peso_medio", "7102", "3", nullptr, nullptr, "4", "5", 0, nullptr,
                 "U", "12.000", "3.00", "150.00", 0, "3.00"},
        CasoItem{"unidades_sem_kg", "7103", "4", nullptr, nullptr, nullptr, "3.333", 0, nullptr,
                 "U", "8.800", "4.00", "13.33", 8.8, "4.00"},
        CasoItem{"unidades_sem_quantidade", "7102", nullptr, nullptr, nullptr, nullptr, "7", 0,
                 nullptr, "U", "<null>", "1.00", ".00", 0, "1.00"},
        CasoItem{"expedido_pesado", "7101", "0.3", nullptr, "0.5", nullptr, "10", 1, "A", "P",
                 ".500", ".00", "5.00", 0.5, ".30"},
        CasoItem{"expedido_sem_peso_usa_quantidade", "7101", "2", "0", "0", nullptr, "10", 1, "A",
                 "P", "2.000", "2.00", "20.00", 2, "2.00"},
        // in bulk: weight by W's second branch, volumes shipped in the order totals but by the
        // second branch of Q in the item rows
        CasoItem{"expedido_a_granel", "7102", "3", "2", "21", "10", "5", 1, "B", "U", "30.000",
                 "3.00", "105.00", 0, "2.00"},
        CasoItem{"expedido_unidades_sem_kg", "7103", "6", "5", nullptr, nullptr, "2", 1, "A", "U",
                 "6.000", "5.00", "10.00", 6, "5.00"},
        CasoItem{"modo_nulo_nao_e_expedido", "7101", "2", "3", "9", nullptr, "1", 1, nullptr, "P",
                 "2.000", "2.00", "9.00", 2, "3.00"},
        CasoItem{"negativo", "7103", "-12.5", nullptr, nullptr, nullptr, "1", 0, nullptr, "P",
                 "-12.500", "1.00", "-12.50", -12.5, "1.00"},
        // the ERP's values with all their digits: a unit price of six decimals, a unit type of
        // two letters (not "U")
        CasoItem{"preco_unitario_de_seis_casas", "7101", "1000000", nullptr, nullptr, nullptr,
                 "0.000639", 0, nullptr, "P", "1000000.000", "1000000.00", "639.00", 1000000,
                 "1000000.00"},
        CasoItem{"unidade_de_duas_letras", "7102", "5", nullptr, nullptr, nullptr, "2", 0, nullptr,
                 "CX", "5.000", "1.00", "10.00", 0, "1.00"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Covers a product for which the quantity rule divides by zero. The error has to reach the caller
// as a DbError and must not be turned into a null or a zero.
TEST_F(Consultas, DivisionByZeroOfRuleQReachesTheCaller) {
    conn.execute(
        "INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
        "sequencial_produto, quantidade, valor_unitario, expedido, tipo_unidade_medida) "
        "VALUES (7000111, 700011, 7105, 5, 1, 0, 'P')");
    Lista(conn, 1, {700011});
    // Calls the connection directly, because roda would catch the exception.
    EXPECT_THROW(conn.query(sql::qryRemessaPedido, empresa(70)), db::DbError);
}

TEST_F(Consultas, OrderRowsTotalsAndOrder) {
    Lista(conn, 1, {700001, 700002, 700003, 700004, 700005, 700007, 700008, 700009, 700010});
    const auto r = roda(sql::qryRemessaPedido, empresa(70));
    // by client, then order number (700010 is number 1); no row for 700008 (no items) nor for
    // 700007 (another company)
    const std::vector<const char*> ordem = {"700010", "700001", "700002", "700003",
                                            "700004", "700005", "700009"};
    // The positions used below refer to this order, in which 700010 is row 0 and 700001 is row 1.
    ASSERT_EQ(r.rows.size(), ordem.size());
    for (size_t i = 0; i < ordem.size(); ++i) EXPECT_EQ(texto(r, i, "SEQUENCIAL_PEDIDO"), ordem[i]);
    EXPECT_EQ(texto(r, 0, "CODIGO_CLIENTE"), "7001");  // the shipment client
    // Totals over all the items of the order.
    EXPECT_EQ(texto(r, 1, "VALOR_TOTAL"), "368.33");
    EXPECT_EQ(texto(r, 1, "TOTAL_QTDE"), "18.50");
    EXPECT_EQ(texto(r, 1, "TOTAL_PESO"), "51.300");
    EXPECT_EQ(texto(r, 1, "NOME_REPRESENTANTE"), "REPRESENTACOES SAO JOSÉ; LTDA");
    EXPECT_EQ(texto(r, 1, "TIPO_ENTREGA"), "O");
    // Year, month and day are separate columns; joined as text, "2026", "12" and "14" also prove
    // that each part has its full width.
    EXPECT_EQ(texto(r, 1, "ANO") + texto(r, 1, "MES") + texto(r, 1, "DIA"), "20261214");
    EXPECT_EQ(texto(r, 2, "ANO") + texto(r, 2, "MES") + texto(r, 2, "DIA"), "20261103");  // issue date
    // Values below one are rendered without the zero in front of the point.
    EXPECT_EQ(texto(r, 2, "TOTAL_PESO"), ".500");
    EXPECT_EQ(texto(r, 4, "VALOR_TOTAL"), "1234567.80");
    EXPECT_EQ(texto(r, 5, "CODIGO_REPRESENTANTE"), "<null>");
    // The weight of this order is null while its value is still rendered as ".00", so the two
    // totals treat absent figures differently.
    EXPECT_EQ(texto(r, 6, "TOTAL_PESO"), "<null>");
    EXPECT_EQ(texto(r, 6, "VALOR_TOTAL"), ".00");
}

// The query for all listed orders must return exactly what the query for one order returns, run
// for each in turn. The two hold the same rules, so a change made in just one of them fails here.
TEST_F(Consultas, AllOrdersItemsMatchPerOrderQuery) {
    // Rows are compared by position, so this list must follow the order in which the combined
    // query sorts: by order sequence, not by client as in the order rows.
    const std::vector<long long> pedidos = {700001, 700002, 700003, 700004, 700005, 700009, 700010};
    Lista(conn, 1, pedidos);
    const auto todos = roda(sql::qryRemessaItensPedidos, empresa(70));
    std::vector<std::vector<QVariant>> porPedido;
    for (long long p : pedidos) {
        const auto um = roda(sql::qryRemessaItensPedido,
                             {{"CODIGO_EMPRESA", 70}, {"SEQUENCIAL_PEDIDO", qlonglong(p)}});
        // Cells are matched by index below, which needs the same number of columns on both sides.
        ASSERT_EQ(um.columns.size(), todos.columns.size());
        for (const auto& linha : um.rows) porPedido.push_back(linha);
    }
    ASSERT_EQ(todos.rows.size(), porPedido.size());
    // Fixes the number of rows, so the comparison cannot pass with two empty results.
    EXPECT_EQ(todos.rows.size(), 11u);
    for (size_t i = 0; i < porPedido.size(); ++i) {
        SCOPED_TRACE(i);
        // Compares all columns, SEQ included, so the combined query has to number the items of
        // each order from 1 again.
        for (size_t c = 0; c < porPedido[i].size(); ++c)
            EXPECT_EQ(todos.rows[i][c].toString(), porPedido[i][c].toString())
                << todos.columns[c].name.toStdString();
    }
}

TEST_F(Consultas, ProductsOncePerOrderAndItemVariant) {
    Lista(conn, 1, {700003, 700004});
    const auto r = roda(sql::qryRemessaProduto, empresa(70));
    // 700003: two identical items of 1001 make one row; 700004's product is inactive
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(texto(r, 0, "CODIGO_PRODUTO"), "1001");
    EXPECT_EQ(texto(r, 0, "DESCRICAO"), "CARNE BOVINA ACÉM RESFRIADA EM");
    // SEQ numbers the rows that remain after identical items are merged, not the items themselves.
    EXPECT_EQ(texto(r, 0, "SEQ"), "1");
    EXPECT_EQ(texto(r, 0, "SITUACAO"), "A");
    EXPECT_DOUBLE_EQ(r.rows[0][static_cast<size_t>(r.columnIndex("VALOR_TOTAL"))].toDouble(), 1.0);
    EXPECT_EQ(texto(r, 1, "CODIGO_PRODUTO"), "2001");
    EXPECT_EQ(texto(r, 1, "QUANTIDADE_CAIXA"), "100.00");
    EXPECT_EQ(texto(r, 1, "SEQ"), "2");

    // a different quantity is another variant
    conn.execute("UPDATE zepra_ven.item_pedido SET quantidade = 2 WHERE sequencial_item_pedido = 7000033");
    // One of the two formerly identical items now has a quantity of its own and no longer merges,
    // so 2 rows become 3.
    EXPECT_EQ(roda(sql::qryRemessaProduto, empresa(70)).rows.size(), 3u);
}

// A stored number and the text that the query must make of it.
struct CasoRender {
    const char* nome;
    const char* valor;
    const char* duasCasas;
};

class RenderCasos : public Consultas, public ::testing::WithParamInterface<CasoRender> {};

// Changes the gross weight of product 1001 and reads it through the initial load, so the rendering
// is checked as the server does it.
TEST_P(RenderCasos, TwoDecimalsWithoutLeadingZero) {
    const CasoRender& c = GetParam();
    conn.execute("UPDATE zepra_ven.produto SET peso_bruto = CAST(:V AS numeric) WHERE sequencial_produto = 7101",
                 {{"V", QString::fromLatin1(c.valor)}});
    // List 3 holds the families and list 4 the groups. Product 1001 is in family 70 and group 1,
    // so both lists are needed to reach it.
    Lista(conn, 3, {70});
    Lista(conn, 4, {1});
    const auto r = roda(sql::qryCargaInicialProduto);
    // Other products of the fixture may match as well; 1001 is expected first.
    ASSERT_GE(r.rows.size(), 1u);
    EXPECT_EQ(texto(r, 0, "CODIGO_PRODUTO"), "1001");
    EXPECT_EQ(texto(r, 0, "PESO_BRUTO"), c.duasCasas);
}

// The zero before the point is dropped, also after a minus sign: 0.5 gives ".50" and -0.5 gives
// "-.50". Half a cent rounds up, so 0.005 gives ".01", and 1234.5 gets no thousands separator.
INSTANTIATE_TEST_SUITE_P(
    Tabela, RenderCasos,
    ::testing::Values(CasoRender{"meio", "0.5", ".50"}, CasoRender{"menos_meio", "-0.5", "-.50"},
                      CasoRender{"zero", "0", ".00"}, CasoRender{"doze", "12", "12.00"},
                      CasoRender{"arredonda", "0.005", ".01"},
                      CasoRender{"milhar_sem_grupo", "1234.5", "1234.50"},
                      CasoRender{"negativo", "-12.5", "-12.50"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Consultas, InitialLoadProductsOfListedFamiliesAndGroups) {
    // A product needs its family in list 3 and its group in list 4. With families 70 and 71 and
    // group 1, product 2001 drops out because of its group alone.
    Lista(conn, 3, {70, 71});
    Lista(conn, 4, {1});
    const auto r = roda(sql::qryCargaInicialProduto);
    // 1001 (70/1), 3001 (71/1), 5001 (70/1); 2001 is group 2, 4001 inactive
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(texto(r, 0, "CODIGO_PRODUTO"), "1001");
    EXPECT_EQ(texto(r, 1, "CODIGO_PRODUTO"), "3001");
    EXPECT_EQ(texto(r, 1, "QUANTIDADE_CAIXA"), ".50");
    EXPECT_EQ(texto(r, 1, "PESO_BRUTO"), "-.50");
    EXPECT_EQ(texto(r, 1, "SEQUENCIAL_LINHA"), "30");
    EXPECT_EQ(texto(r, 2, "CODIGO_PRODUTO"), "5001");
    // A product without a gross weight keeps the null; it does not become ".00".
    EXPECT_EQ(texto(r, 2, "PESO_BRUTO"), "<null>");
}

TEST_F(Consultas, VehiclesCapacitiesInHundredths) {
    conn.execute("UPDATE zepra_fro.equipamento SET capacidade_m3 = 12.345 WHERE codigo_equipamento = 7204");
    // List 2 holds the vehicle codes. The query takes no parameters, so this list is its whole
    // selection.
    Lista(conn, 2, {7201, 7202, 7203, 7204});
    const auto r = roda(sql::qryRemessaVeiculo);
    ASSERT_EQ(r.rows.size(), 3u);  // 7203 is inactive
    // The rows come sorted by plate, not by code: 7201 is in the second row. The plate is returned
    // as stored, with or without its hyphen.
    EXPECT_EQ(texto(r, 0, "NUMERO_PLACA"), "ABC-1234");
    EXPECT_EQ(texto(r, 0, "CAPACIDADE_CARGA"), "50");
    EXPECT_EQ(texto(r, 0, "CAPACIDADE_M3"), "<null>");
    EXPECT_EQ(texto(r, 1, "NUMERO_PLACA"), "DEF5678");
    EXPECT_EQ(texto(r, 1, "CODIGO"), "7201");
    EXPECT_EQ(texto(r, 1, "SITUACAO"), "000");
    // Capacities are whole numbers of hundredths: 1500 is rendered as 150000, 12.5 as 1250 and 0.5
    // as 50.
    EXPECT_EQ(texto(r, 1, "CAPACIDADE_CARGA"), "150000");
    EXPECT_EQ(texto(r, 1, "CAPACIDADE_M3"), "1250");
    // 12.345 * 100 is 1234.5, which rounds up to 1235; cutting the decimals off would give 1234.
    EXPECT_EQ(texto(r, 2, "CAPACIDADE_M3"), "1235");
}

} // namespace
