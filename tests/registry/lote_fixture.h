/*
 * Each test starts from the same state: SetUp loads the SQL rows into the transaction the base
 * fixture opens, builds the routing window on that connection and locates the pending orders into
 * Q_Pedidos. A test ticks orders with marca, then gets from consulta a batch check built over the
 * window's own connection, interaction and dataset. Results are read from three places: the ticks
 * in Q_Pedidos, the check's memPedidos, and the pedido table.
 */
#pragma once
// The batch check's small ERP: company 1's pending orders of yesterday, their clients (one for
// each answer of the fake service) and the routing window that lists them.
#include "sefaz_fixture.h"

#include "common/grid/grid.h"
#include "common/interaction.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zepra::test {

using Consulta = registry::TF_ConsultaClienteSefazMultiSelecao;

// Orders of company 1 issued yesterday, pending status "L" (filter "E"). Category 1 asks for
// the check, 2 does not. Order -> client: 1 enabled, 2 and 7 not enabled (same client),
// 3 natural person, 4 several registrations one enabled, 5 several registrations the
// client's not enabled, 6 service exception, 8 category without check, 9 never ticked.
inline constexpr char kLote[] = R"SQL(
INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados,
    roteirizar_pedidos_filtro, roteirizar_pedidos) VALUES (1, 3, 'E', 'L');
INSERT INTO zepra_mat.estado (uf, nome) VALUES
  ('SP', 'São Paulo'), ('MG', 'Minas Gerais'), ('PR', 'Paraná'), ('SC', 'Santa Catarina'),
  ('GO', 'Goiás'), ('PE', 'Pernambuco');
INSERT INTO zepra_fin.representante (codigo_representante, razao_social, nome_fantasia) VALUES
  (1, 'CARLOS EDUARDO', 'CARLOS'), (2, 'OLIVEIRA; FILHOS', 'OLIVEIRA REPRESENTAÇÕES');
INSERT INTO zepra_ven.categoria_pedido VALUES (1, 'VENDA NORMAL', 1), (2, 'BONIFICAÇÃO', 0);
INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido,
    codigo_unidade_medida) VALUES (1, 'P1', 'CAIXA', 10, 'CX');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, tipo_pessoa, cgc, inscricao_estadual, uf) VALUES
  (1001, 'SUPERMERCADO SÃO JOÃO LTDA', 'J', '40.110.133/0001-35', '110.042.490.114', 'SP'),
  (1002, 'PADARIA PÃO & CIA LTDA', 'J', '40.210.233/0001-33', '062.307.904.0081', 'MG'),
  (1003, 'JOSÉ ANTÔNIO DA CONCEIÇÃO', 'F', '111.456.789-20', NULL, 'PR'),
  (1007, 'RESTAURANTE SABOR CASEIRO LTDA', 'J', '40.710.733/0001-34', '255.876.123', 'SC'),
  (1010, 'EMPÓRIO ÔMEGA LTDA', 'J', '41.011.033/0001-14', '10.456.789-3', 'GO'),
  (1011, 'CENTRAL DE DISTRIBUIÇÃO LITORAL LTDA', 'J', '41.111.133/0001-12', '0412345-67', 'PE');
INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente,
    codigo_representante, sequencial_categoria_pedido, situacao, fechado, data_emissao) VALUES
  (1, 1, 1001, 1, 1, 'L', 1, current_date - 1),
  (2, 1, 1002, 2, 1, 'L', 1, current_date - 1),
  (3, 1, 1003, 1, 1, 'L', 1, current_date - 1),
  (4, 1, 1007, 1, 1, 'L', 1, current_date - 1),
  (5, 1, 1010, 1, 1, 'L', 1, current_date - 1),
  (6, 1, 1011, 1, 1, 'L', 1, current_date - 1),
  (7, 1, 1002, 1, 1, 'L', 1, current_date - 1),
  (8, 1, 1001, 1, 2, 'L', 1, current_date - 1),
  (9, 1, 1002, 1, 1, 'L', 1, current_date - 1);
INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    quantidade, valor_unitario, expedido, tipo_unidade_medida)
SELECT p.sequencial_pedido * 10, p.sequencial_pedido, 1, 2, 5, 0, 'U' FROM zepra_ven.pedido p;
)SQL";

class ConsultaLote : public RegistroTeste {
protected:
    ScriptedInteraction ui;
    // Built over conn and ui, so it must go before them: TearDown resets it explicitly, and as the
    // last member declared it would be destroyed first anyway.
    std::unique_ptr<routing::TF_IntegracaoPedidosRoteirizacao> janela;

    void SetUp() override {
        // The base must run first: it opens the transaction that later undoes the batch, and
        // inserts the company 1 that the batch rows carry.
        RegistroTeste::SetUp();
        // Besides the orders, this gives each one a single item whose key is ten times the
        // order's: order 3 gets item 30, with 2 units at 5.
        conn.executeScript(kLote);
        janela = std::make_unique<routing::TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        janela->FormCreate();
        janela->FormShow();
        localiza(routing::PaginaPedidos::Pendentes);
        // A failed ASSERT inside localiza leaves only localiza, so this one also stops the setup.
        // Nine counts order 8 too: the list shows it although its category asks for no check.
        ASSERT_EQ(janela->Q_Pedidos.rowCount(), 9u);
    }
    void TearDown() override {
        // The window goes while its connection still has the transaction open; the base then rolls
        // back.
        janela.reset();
        RegistroTeste::TearDown();
    }

    void localiza(routing::PaginaPedidos pagina) {
        // The page is set first because the click takes no argument saying which list to load.
        janela->estado.pgPedidos = pagina;
        ASSERT_TRUE(janela->B_LocalizarClick());
    }

    /// Ticks the orders given (and unticks every other).
    void marca(const std::vector<long long>& pedidos) {
        auto& d = janela->Q_Pedidos;
        for (size_t r = 0; r < d.rowCount(); ++r) {
            const long long p = d.value(r, "SEQUENCIAL_PEDIDO").toLongLong();
            // Rows not asked for get an explicit false, so ticks of an earlier call don't linger.
            // marca({}) clears the list, and a number that matches no row is ignored.
            janela->cxGridPendentesDBTV.setTicked(r, std::find(pedidos.begin(), pedidos.end(), p) != pedidos.end());
        }
    }

    // Numbers come back in dataset order, not in the order they were given to marca.
    std::vector<long long> marcados() const {
        std::vector<long long> out;
        const auto& d = janela->Q_Pedidos;
        for (size_t r = 0; r < d.rowCount(); ++r)
            if (grid::isTicked(d, r, "SELECIONADO")) out.push_back(d.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
        return out;
    }

    std::unique_ptr<Consulta> consulta() {
        return std::make_unique<Consulta>(janela->Conexao(), janela->Interacao(), janela->Q_Pedidos);
    }

    /// SITUACAO_SINTEGRA of every order ("-" for null).
    std::map<long long, std::string> situacoes() {
        // Read through the test's own connection, so it sees what was written inside the still
        // uncommitted transaction. The dash keeps null apart from an empty string.
        std::map<long long, std::string> m;
        for (const auto& r : conn.query("SELECT sequencial_pedido, situacao_sintegra FROM zepra_ven.pedido").rows)
            m[r[0].toLongLong()] = r[1].isNull() ? "-" : r[1].toString().toStdString();
        return m;
    }

    long contar(const char* sql) { return conn.queryValue(sql).toLongLong(); }

    // One row of memPedidos as a comparable value. Equality covers all five fields, and the stream
    // operator lets a failed comparison print readable rows.
    struct Linha {
        double pedido;
        QString cliente, situacao, bloqueado, cor;
        friend bool operator==(const Linha&, const Linha&) = default;
        friend std::ostream& operator<<(std::ostream& o, const Linha& l) {
            return o << l.pedido << "|" << l.cliente.toStdString() << "|" << l.situacao.toStdString()
                     << "|" << l.bloqueado.toStdString() << "|" << l.cor.toStdString();
        }
    };
    // Keeps the row order, so comparing the result with an expected vector checks the order as
    // well as the contents.
    static std::vector<Linha> linhas(const Consulta& c) {
        std::vector<Linha> out;
        const auto& m = c.memPedidos;
        for (size_t r = 0; r < m.rowCount(); ++r)
            out.push_back({m.value(r, "PEDIDO").toDouble(), m.value(r, "CLIENTE").toString(),
                           m.value(r, "SITUACAO").toString(), m.value(r, "BLOQUEADO").toString(),
                           m.value(r, "COR").toString()});
        return out;
    }
};

} // namespace zepra::test
