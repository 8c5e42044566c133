// The command line's "localizar": the same search and the same texts as the window's grids.
#include "cli/localizar.h"
#include "fixture_roteirizacao.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace zepra;

namespace {

using test::SaidaCli;

using test::RodaCli;

// The tests of this class only run searches, so they can share the rows loaded once and do not
// depend on the order in which they run.
class Localizar : public ::testing::Test {
protected:
    // the command opens its own connection, so the fixture is committed (once per program)
    static void SetUpTestSuite() {
        db::Connection c = test::connect();
        c.executeScript(test::kCadastros);
        c.executeScript(test::kPedidos);
    }
};

} // namespace

TEST_F(Localizar, PendentesEmCsv) {
    // Company and period are given before the command name, the page and output format after it.
    const auto s = RodaCli({"--empresa", "1", "--de", "01/03/2024", "--ate", "31/03/2024", "localizar",
                         "--pagina", "pendentes", "--csv"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    // The separator is a semicolon because the numbers use a decimal comma. A NULL, such as the
    // manifest of 1001, leaves an empty field, while the district of 1002 keeps its single space.
    EXPECT_EQ(s.out,
              // the tick column, unlabelled, stays in the window
              "Pedido;Romaneio;Razão Social;Nome Fantasia;Bairro;Cidade;Vendedor;Emissão;Entrega;Peso;Volumes;Região Venda\n"
              "1001;;MERCADO BOM PREÇO LTDA;BOM PRECO;Centro;São Paulo;JOAO;10/03/2024;12/03/2024;59,50;15;Capital\n"
              "1002;;AÇOUGUE PAMPULHA;PAMPULHA CARNES E FRIOS; ;Niterói;MARIA;11/03/2024;;123,00;107;Interior\n"
              "1003;;AÇOUGUE PAMPULHA;PAMPULHA CARNES E FRIOS;Pampulha;Belo Horizonte;JOAO;31/03/2024;02/04/2024;12,00;3;Interior\n");
}

TEST_F(Localizar, EnviadosEInconsistentesEmCsv) {
    struct Caso {
        const char* pagina;
        std::string esperado;
    };
    // The page "roteirizados" has no rows here and must still print its header and end with code
    // 0.
    const std::vector<Caso> casos = {
        {"enviados",
         "Pedido;Cliente;Nome Fantasia;Bairro;Cidade;Vendedor;Emissão;Entrega;Peso;Volumes;Arquivo\n"
         "2001;MERCADO BOM PREÇO LTDA;BOM PRECO;Centro;São Paulo;JOAO;15/03/2024;;7,50;3;C:\\Pathfind\\pedidos_01.txt\n"
         "2002;AÇOUGUE PAMPULHA;PAMPULHA CARNES E FRIOS; ;Niterói;MARIA;16/03/2024;;7,50;3;C:\\Pathfind\\pedidos_02.txt\n"
         "2003;PADARIA CENTRAL;CENTRAL; ;Campinas;JOAO;17/03/2024;;7,50;3;API\n"},
        {"inconsistentes",
         "Pedido;Romaneio;Motivo;Razão Social;Nome Fantasia;Bairro;Cidade;Vendedor;Emissão;Entrega;Peso;Volumes;Região Venda\n"
         "1005;;Bloqueado na SEFAZ;MERCADO BOM PREÇO LTDA;BOM PRECO;Centro;São Paulo;JOAO;01/03/2024;;5,00;2;Capital\n"},
        {"roteirizados", "Código;Data Importação;Inconsistências\n"},
    };
    for (const auto& c : casos) {
        const auto s = RodaCli({"--empresa", "1", "--de", "01/03/2024", "--ate", "31/03/2024", "localizar",
                             "--pagina", c.pagina, "--csv"});
        // A failed command ends the test at once with its error text, while a difference in the
        // output below lets the remaining pages run.
        ASSERT_EQ(s.codigo, 0) << s.err;
        EXPECT_EQ(s.out, c.esperado) << c.pagina;
    }
}

// Without --csv the output is a table: columns two spaces apart, numbers aligned to the right, so
// 100 gets three leading blanks under the six letters of "Código". The one-day period leaves only
// the client of order 1001.
TEST_F(Localizar, ClientesEmTabelaAlinhada) {
    const auto s = RodaCli({"--empresa", "1", "--de", "10/03/2024", "--ate", "10/03/2024", "localizar",
                         "--pagina", "clientes"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    EXPECT_EQ(s.out,
              "Código  Razão Social            Endereço           CEP       Cidade     UF\n"
              "   100  MERCADO BOM PRECO LTDA  Rua das Flores,10  01001000  São Paulo  SP\n");
}

// Separates the two kinds of failure by exit code: 1 for a search that is refused, 2 for a command
// line that can't be understood.
TEST_F(Localizar, EntradaRecusada) {
    auto s = RodaCli({"--empresa", "1", "--de", "31/03/2024", "--ate", "01/03/2024", "localizar",
                   "--pagina", "pendentes"});
    EXPECT_EQ(s.codigo, 1);
    // Nothing may reach standard output on a refusal, so a caller that redirects it gets no
    // partial list.
    EXPECT_TRUE(s.out.empty());
    EXPECT_NE(s.err.find("A data inicial do período é posterior à data final"), std::string::npos) << s.err;

    s = RodaCli({"--empresa", "77", "localizar", "--pagina", "enviados"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.err.find("empresa 77"), std::string::npos) << s.err;

    // In turn: no page given, an unknown page name and an unknown option.
    for (const std::vector<std::string>& uso :
         {std::vector<std::string>{"localizar"}, {"localizar", "--pagina", "todas"},
          {"localizar", "--pagina", "pendentes", "--xml"}}) {
        s = RodaCli(uso);
        EXPECT_EQ(s.codigo, 2) << s.err;
    }
}

// Prints a small dataset built in memory, needing no database. Its texts contain the three
// characters that force quotes in CSV: the separator, the quote and the line break.
TEST(ImprimeGrid, CsvComAspasQuandoPreciso) {
    db::Dataset d;
    d.defineColumns({{"NOME", 0, db::ValueKind::Text}, {"VALOR", 0, db::ValueKind::Number}});
    d.appendRow({QStringLiteral("a;b"), 1234.5});
    d.appendRow({QStringLiteral("diz \"oi\""), 2.0});
    d.appendRow({QStringLiteral("duas\nlinhas"), QVariant()});
    grid::GridDefinition def;
    def.addColumn("NOME", "Nome");
    def.addColumn("VALOR", "Valor", 0, "##,##0.00");
    grid::Grid g(d, def);

    std::ostringstream csv;
    cli::imprimeGrid(g, csv, true);
    // Inner quotes are doubled, the line break is kept inside the quoted field, and the NULL
    // leaves nothing after the last semicolon.
    EXPECT_EQ(csv.str(), "Nome;Valor\n\"a;b\";1.234,50\n\"diz \"\"oi\"\"\";2,00\n\"duas\nlinhas\";\n");

    std::ostringstream tabela;
    cli::imprimeGrid(g, tabela, false);
    // The table needs no quotes, but a line break becomes a space to keep one line per row. The
    // first column is 11 wide, from "duas linhas", and a row ending in NULL gets no trailing
    // blanks.
    EXPECT_EQ(tabela.str(),
              "Nome         Valor\n"
              "a;b          1.234,50\n"
              "diz \"oi\"         2,00\n"
              "duas linhas\n");
}
