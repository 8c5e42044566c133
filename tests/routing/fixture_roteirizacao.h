/*
 * Holds two SQL scripts, one of master data and one of orders, and the GoogleTest base class that
 * loads them before each test. SetUp opens the transaction first, then runs the master data, then
 * the orders that refer to it by code. A test opens the window through abreJanela, works on its
 * lists, and reads them back with pedidos and linhaDe. The window, the test's own queries and the
 * rollback share one connection, which is what lets uncommitted rows be seen and then undone. The
 * scripted ui is shared too, so answers put there after the window opens still reach it.
 */
#pragma once
// A small ERP of our own for the routing window tests: two companies, three clients (one
// with delivery places, one of them numbered 0), products for every item rule, and orders
// whose lists and totals are computed by hand below each INSERT. Each test builds it inside
// a transaction that it rolls back, so no test sees another's rows.
#include "routing/integracao_pedidos_roteirizacao.h"

#include "common/interaction.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace zepra::test {

// The codes are fixed by hand because the orders below and the tests name them directly. The gaps
// matter: client 300 has no CEP or house number, client 200 has no coordinates, product 5 has no
// weight, and company 4 has no parameters row. Delivery place 0 is a real row, so a zero in an
// order names a place while NULL names none. Changing a weight or unit here alters the totals
// worked out beside the order items: P1 at 2.5 is what gives 4 units a weight of 10.
inline constexpr char kCadastros[] = R"SQL(
INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES
  (1, 'ALFA ALIMENTOS'), (2, 'BETA CARNES'), (4, 'SEM PARAMETROS');
INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados,
                                  roteirizar_pedidos_filtro, roteirizar_pedidos) VALUES
  (1, 3, 'E', 'A'), (2, 1, 'E', 'A');
INSERT INTO zepra_mat.estado (uf, nome) VALUES
  ('SP', 'São Paulo'), ('MG', 'Minas Gerais'), ('RJ', 'Rio de Janeiro'), ('EX', 'Exterior');
INSERT INTO zepra_fin.regiao_venda VALUES (1, 'Capital'), (2, 'Interior');
INSERT INTO zepra_ven.entidade (id_entidade, nome) VALUES (10, 'E10'), (20, 'E20'), (30, 'E30');
INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, ddd, numero, principal) VALUES
  (10, 'C', '11', '3333-4444', 1),
  (20, 'C', '031', '123456789012345', 1);
INSERT INTO zepra_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES
  (1, 'JOAO REPRESENTACOES LTDA', 'JOAO'), (2, 'MARIA VENDAS', 'MARIA');
INSERT INTO zepra_ven.categoria_pedido VALUES (1, 'Venda', 1), (2, 'Bonificação', 0);
INSERT INTO zepra_fin.tipo_cliente (sequencial_tipo_cliente, descricao) VALUES (1, 'Varejo');
INSERT INTO zepra_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES (1, 'SUPERMERC', 'Supermercado');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc,
    inscricao_estadual, endereco, numero, bairro, cidade, uf, cep, latitude, longitude, e_mail,
    contato, situacao, id_entidade, sequencial_regiao_venda, sequencial_tipo_cliente,
    id_tipo_cadastro, id_integracao_ravex) VALUES
  (100, 'MERCADO BOM PREÇO LTDA', 'BOM PRECO', 'J', '12.345.678/0001-90', '111222333',
   'Rua das Flores', '10', 'Centro', 'São Paulo', 'SP', '01001-000', '-23.550520', '-46.633308',
   'compras@bompreco.com', 'Ana', 'A', 10, 1, 1, 1, 'RVX-100'),
  (200, 'AÇOUGUE PAMPULHA', 'PAMPULHA CARNES E FRIOS', 'J', '98.765.432/0001-10', NULL,
   'Avenida Otacílio Negrão de Lima', '200', 'Pampulha', 'Belo Horizonte', 'MG', '31365-450',
   NULL, NULL, NULL, NULL, 'I', 20, 2, NULL, NULL, NULL),
  (300, 'PADARIA CENTRAL', 'CENTRAL', 'J', NULL, NULL,
   'Rua Direita', NULL, NULL, 'Campinas', 'SP', NULL, NULL, NULL, NULL, NULL, 'A', 30, NULL, NULL, NULL, NULL);
INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero,
    bairro, cidade, uf, cep, latitude, longitude) VALUES
  (5, 200, 'Av Entrega', NULL, NULL, 'Niterói', 'RJ', '24.020-000', '-22.88', '-43.10'),
  (0, 200, 'Local Zero', '1', 'Zero', 'Zerolândia', 'SP', '00000-001', NULL, NULL);
INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido,
    codigo_unidade_medida, codigo_unidade_peso) VALUES
  (1, 'P1', 'Caixa de salsicha', 2.5, 'CX', NULL),
  (2, 'P2', 'Lombo por quilo', 1.2, 'CX', 'KG'),
  (3, 'P3', 'Carcaça a granel', 1, 'KG', NULL),
  (4, 'P4', 'Fardo de linguiça', 10, 'FD', NULL),
  (5, 'P5', 'Sem peso', NULL, 'CX', NULL);
)SQL";

// Orders of company 1 issued in March 2024 (filter "E", status "A" goes out).
inline constexpr char kPedidos[] = R"SQL(
INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
    codigo_cliente_remessa, sequencial_local_entrega, codigo_representante,
    sequencial_categoria_pedido, situacao, situacao_sintegra, fechado, data_emissao,
    data_entrega, data_faturamento, hora_inicial, hora_final, observacao) VALUES
  (1001, 1, 1, 100, NULL, NULL, 1, 1, 'A', 'H', 1, '2024-03-10', '2024-03-12', NULL, 480, 540, NULL),
  (1002, 2, 1, 300, 200, 5, 2, 1, 'A', NULL, 1, '2024-03-11', NULL, NULL, NULL, NULL,
   'Entregar pela manhã cedo, portão 2'),
  (1003, 3, 1, 200, NULL, 0, 1, 2, 'A', NULL, 1, '2024-03-31', '2024-04-02', NULL, 600, NULL, ''),
  (1004, 4, 1, 100, NULL, NULL, 1, 1, 'A', NULL, 1, '2024-03-10', NULL, NULL, NULL, NULL, 'rotulado'),
  (1005, 5, 1, 100, NULL, NULL, 1, 1, 'A', 'B', 1, '2024-03-01', NULL, NULL, NULL, NULL, 'bloqueado'),
  (1006, 6, 1, 100, NULL, NULL, 1, 1, 'X', NULL, 1, '2024-03-10', NULL, NULL, NULL, NULL, NULL),
  (1007, 7, 1, 100, NULL, NULL, 1, 1, 'A', NULL, 0, '2024-03-10', NULL, NULL, NULL, NULL, NULL),
  (1008, 8, 1, 100, NULL, NULL, 1, 1, 'A', NULL, 1, '2024-02-29', NULL, NULL, NULL, NULL, NULL),
  (1009, 9, 2, 100, NULL, NULL, 1, 1, 'A', NULL, 1, '2024-03-10', NULL, NULL, NULL, NULL, NULL),
  (2001, 21, 1, 100, NULL, NULL, 1, 1, 'C', NULL, 1, '2024-03-15', NULL, NULL, NULL, NULL, NULL),
  (2002, 22, 1, 200, NULL, 5, 2, 1, 'R', NULL, 1, '2024-03-16', NULL, NULL, NULL, NULL, NULL),
  (2003, 23, 1, 300, NULL, NULL, 1, 1, 'A', NULL, 0, '2024-03-17', NULL, NULL, NULL, NULL, NULL),
  (2004, 24, 1, 100, NULL, NULL, 1, 1, 'A', NULL, 1, '2024-03-18', NULL, NULL, NULL, NULL, NULL);

INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque, valor_unitario,
    expedido, modo_embarque, tipo_unidade_medida, rotulo) VALUES
  -- 1001: shipped unit item of a KG product: Q 8, W 19.5, V round(19.5*3.333,2) = 64.99
  (1, 1001, 2, 10, 8, 19.5, NULL, 3.333, 1, 'N', 'U', NULL),
  --       unit item not shipped, no average weight: Q 4, W 4*2.5 = 10, V 4*2 = 8
  (2, 1001, 1, 4, NULL, NULL, NULL, 2, 0, NULL, 'U', NULL),
  --       labelled item (still in the totals): Q 30/12 = 2.5, W 30, V 30
  (3, 1001, 1, 30, NULL, NULL, 12, 1, 0, NULL, 'K', 77),
  -- 1002: shipped in bulk ('B'): Q 100 (shipped qty 0), W 100 (bulk), V 95*1.5 = 142.5
  (4, 1002, 3, 100, 0, 95, 40, 1.5, 1, 'B', 'K', NULL),
  --       below its average weight: Q 1 (5/10 < 1), W 5, V 10
  (5, 1002, 4, 5, NULL, NULL, NULL, 2, 0, NULL, 'K', NULL),
  --       shipped with no shipping mode: Q 6, W 6*3 = 18, V 6*1.2*2 = 14.4
  (6, 1002, 2, 6, NULL, NULL, 3, 2, 1, NULL, 'U', NULL),
  -- 1003: unit item without quantity: Q 1, W null, V 0; and Q 12/5 = 2.4, W 12, V 12
  (7, 1003, 1, NULL, NULL, NULL, NULL, 5, 0, NULL, 'U', NULL),
  (8, 1003, 5, 12, NULL, NULL, 5, 1, 0, NULL, 'K', NULL),
  -- 1004: every item labelled
  (9, 1004, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', 1),
  (10, 1004, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', 2),
  -- 1005: blocked client order: Q 2, W 5, V 2
  (11, 1005, 1, 2, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (12, 1006, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (13, 1007, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (14, 1008, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (15, 1009, 1, 1, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  -- sent orders: Q 3, W 7.5, V 3 each
  (16, 2001, 1, 3, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (17, 2002, 1, 3, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (18, 2003, 1, 3, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL),
  (19, 2004, 1, 3, NULL, NULL, NULL, 1, 0, NULL, 'U', NULL);

INSERT INTO zepra_ven.pedido_integracao (sequencial_pedido, situacao_pedido, situacao_integracao,
    nome_arquivo) VALUES
  (2001, 'A', 'E', 'C:\Pathfind\pedidos_01.txt'),
  (2002, 'A', 'E', 'C:\Pathfind\pedidos_02.txt'),
  (2003, 'A', 'E', 'API'),
  (2004, 'A', 'P', 'C:\Pathfind\pedidos_04.txt');
)SQL";

/// Base of the tests: a connection inside a transaction that is rolled back at the end.
class RoteirizacaoTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one opens its own connection
    // and no transaction state carries over.
    db::Connection conn = connect();
    ScriptedInteraction ui;

    void SetUp() override {
        // Must come before the inserts: a row written ahead of BEGIN would be committed on its own
        // and outlive the ROLLBACK in TearDown.
        conn.executeScript("BEGIN");
        conn.executeScript(kCadastros);
        // Runs after kCadastros, since the orders name its companies, clients, products and
        // delivery places. For company 1 in March the pending list then holds 1001, 1002 and 1003.
        // Among the others, 1005 is blocked, 1006 has status X, 1007 is not closed, 1008 is a day
        // too early and 1009 belongs to company 2.
        conn.executeScript(kPedidos);
    }
    // GoogleTest calls this even when a fatal assertion has ended the test body, so the rows are
    // undone after a failure too.
    void TearDown() override { conn.executeScript("ROLLBACK"); }

    /// The window of `empresa` as shown to the user (created and shown, period of March 2024).
    std::unique_ptr<routing::TF_IntegracaoPedidosRoteirizacao> abreJanela(int empresa = 1) {
        // The company belongs to the database session, so it is set on the connection the window
        // receives, and before the window is built.
        conn.execute("SELECT zepra_pkg_zepra.set_empresa(:e)", {{"e", empresa}});
        auto j = std::make_unique<routing::TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        j->FormCreate();
        j->FormShow();
        // Set after FormShow, so these dates stand whatever the window put there while opening.
        // The edges are covered by the data: 1005 is issued on the 1st, 1003 on the 31st, and 1008
        // on 29 February falls just outside.
        j->estado.edtDataInicial = QDate(2024, 3, 1);
        j->estado.edtDataFinal = QDate(2024, 3, 31);
        return j;
    }

    /// The SEQUENCIAL_PEDIDO of every row of a list, in list order.
    static std::vector<long long> pedidos(const db::Dataset& d) {
        std::vector<long long> out;
        // Reads the dataset, not the grid that shows it. The order is kept, so comparing the
        // result with a vector checks the list's sorting as well as its content.
        for (size_t r = 0; r < d.rowCount(); ++r)
            out.push_back(d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong());
        return out;
    }

    /// Row of an order in a list; fails the test when absent.
    static size_t linhaDe(const db::Dataset& d, long long pedido) {
        // The first match wins. The index holds only until the list is searched again, because a
        // new search can move or drop rows.
        for (size_t r = 0; r < d.rowCount(); ++r)
            if (d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong() == pedido) return r;
        // A nonfatal failure, because the ASSERT macros return void and cannot be used in a
        // function that returns a value. The test goes on with row 0, so later failures in it may
        // simply follow from this one.
        ADD_FAILURE() << "pedido " << pedido << " ausente";
        return 0;
    }
};

} // namespace zepra::test
