// The command line's "gerar": the button on the chosen page with the named orders ticked.
#include "cli/gerar.h"
#include "common/trava_empresa.h"
#include "fakes/fake_nfe_manager.h"
#include "fixture_roteirizacao.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace zepra;

namespace {

using test::SaidaCli;

// Puts the company and the March 2024 period in front of the test's own arguments, so {"--sim",
// "gerar"} reaches the command as --empresa 1 --de 01/03/2024 --ate 31/03/2024 --sim gerar. The
// list is taken by value because it is edited here and then moved on.
SaidaCli roda(std::vector<std::string> args) {
    args.insert(args.begin(), {"--empresa", "1", "--de", "01/03/2024", "--ate", "31/03/2024"});
    return test::RodaCli(std::move(args));
}

// Each test reads results back through a fresh connection, because the command commits through its
// own and nothing is rolled back afterwards. What one test leaves behind is cleaned by the next
// SetUp.
class Gerar : public ::testing::Test {
protected:
    // One export folder for the whole suite. It has to be static because SetUpTestSuite creates it
    // before any fixture object exists; the reset at the end deletes it from disk.
    static inline std::unique_ptr<QTemporaryDir> temp;

    // the command opens its own connection, so the fixture is committed (once per program);
    // each test works on orders of its own
    static void SetUpTestSuite() {
        temp = std::make_unique<QTemporaryDir>();
        db::Connection c = test::connect();
        c.executeScript(test::kCadastros);
        c.executeScript(test::kPedidos);
        // Without a WHERE, this sets the folder on each company's row. SetUp repeats it for
        // company 1, whose row a test redirects.
        c.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :p",
                  {{"p", temp->path()}});
    }
    static void TearDownTestSuite() { temp.reset(); }

    // every test starts from the fixture's integration rows and folder
    void SetUp() override {
        db::Connection c = test::connect();
        // The CASE has no ELSE, so the update gives 1001 'H', 1005 'B' and all other orders null,
        // wiping whatever status an earlier test's SEFAZ check stored.
        c.executeScript("DELETE FROM zepra_ven.pedido_integracao WHERE sequencial_pedido NOT IN (2001, 2002, 2003, 2004);"
                        "DELETE FROM zepra_ven.cliente_integracao;"
                        "UPDATE zepra_ven.pedido SET situacao_sintegra = CASE sequencial_pedido"
                        " WHEN 1001 THEN 'H' WHEN 1005 THEN 'B' END;");
        // Undoes the layout and the unusable folder that ArquivoQueFalhaParaAGeracaoEmTodoLayout
        // commits.
        c.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = 3, caminho_gravacao_arquivo_exp = :p"
                  " WHERE codigo_empresa = 1", {{"p", temp->path()}});
        // Leftover files would break tests that count them, such as the one expecting a single
        // REMESSA_PEDIDO file.
        for (const QString& n : QDir(temp->path()).entryList(QDir::Files)) QDir(temp->path()).remove(n);
    }

    // Joins status and file name into one value, for example "E|/tmp/x/REMESSA_PEDIDO…", so a
    // single comparison covers both. An order without an integration row gives an empty string,
    // which is how the tests check that nothing was recorded.
    static std::string situacao(long long pedido) {
        db::Connection c = test::connect();
        const auto r = c.query("SELECT situacao_integracao || '|' || nome_arquivo"
                               " FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = :p",
                               {{"p", pedido}});
        return r.rows.empty() ? std::string() : r.rows[0][0].toString().toStdString();
    }
    static QStringList arquivos(const QString& prefixo) {
        return QDir(temp->path()).entryList({prefixo + "*"}, QDir::Files, QDir::Name);
    }
};

TEST_F(Gerar, PendentesMarcadosGeramOsArquivosEOsRegistros) {
    const auto s = roda({"--sim", "gerar", "--pedidos", "1001,1002"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QStringList pedidos = arquivos("REMESSA_PEDIDO");
    ASSERT_EQ(pedidos.size(), 1);
    const std::string caminho = QDir(temp->path()).filePath(pedidos[0]).toStdString();
    // The line break after the path proves that it ends its output line, so a longer name cannot
    // match by accident.
    EXPECT_NE(s.out.find(caminho + "\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("REMESSA_CLIENTE"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("REMESSA_PRODUTO"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("pedidos marcados como enviados: 2\n"), std::string::npos) << s.out;
    EXPECT_EQ(situacao(1001), "E|" + caminho);
    EXPECT_EQ(situacao(1002), "E|" + caminho);
    // 1003 was not ticked and must stay without a record.
    EXPECT_EQ(situacao(1003), "");
}

TEST_F(Gerar, EnviadoRegeneradoGanhaONovoArquivo) {
    const auto s = roda({"--sim", "gerar", "--enviados", "--pedidos", "2002"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const auto linha = s.out.find("REMESSA_PEDIDO");
    ASSERT_NE(linha, std::string::npos) << s.out;
    const std::string st = situacao(2002);
    EXPECT_EQ(st.substr(0, 2), "E|");
    // Dropping the two characters of "E|" leaves the recorded path, which must be the one this run
    // printed rather than the fixture's old name.
    EXPECT_NE(s.out.find(st.substr(2) + "\n"), std::string::npos) << s.out << st;
    // 2001 was sent before but is not ticked, so it keeps its earlier file.
    EXPECT_EQ(situacao(2001), "E|C:\\Pathfind\\pedidos_01.txt");
}

// A ticked order that stays out (its client blocked at SEFAZ) is listed with its reason and
// the run ends with its own code, so a nightly run notices.
TEST_F(Gerar, PedidoRetidoNaSefazSaiComCodigoProprio) {
    fakes::FakeNfeManager servico;
    // The fake must be running before its port is read and stored in the parameters below.
    servico.inicia(0);
    {
        db::Connection c = test::connect();
        c.execute("INSERT INTO zepra_nfe.parametros VALUES (1, '127.0.0.1', :p, 'DEMO', 'demo', 'demo')",
                  {{"p", servico.porta()}});
        c.execute("UPDATE zepra_fin.cliente SET cgc = '11.222.333/0001-81' WHERE codigo_cliente = 100");
        c.execute("UPDATE zepra_fis.empresa SET cgc = '12.345.678/0001-95' WHERE codigo_empresa = 1");
    }
    fakes::Inscricao i;
    i.IE = "111222333";
    i.CNPJ = "11222333000181";
    i.UF = "SP";
    i.cSit = "0";  // not enabled
    i.xNome = "MERCADO BOM PRECO LTDA";
    i.xMun = "SAO PAULO";
    // The answer is registered for the tax number with and without punctuation, so the lookup is
    // answered in either form.
    for (const char* cnpj : {"11.222.333/0001-81", "11222333000181"})
        servico.defineResposta(cnpj, {200, fakes::RetConsCad("111", "Consulta cadastro com uma ocorrência",
                                                              "SP", "11222333000181", {i})});
    // 1001's client is blocked; 1003's category asks for no check
    const auto s = roda({"--sim", "gerar", "--pedidos", "1001,1003"});
    {
        // Removes the service row right after the run; otherwise later tests would find company 1
        // still pointing at a fake that ends with this test.
        db::Connection c = test::connect();
        c.execute("DELETE FROM zepra_nfe.parametros WHERE codigo_empresa = 1");
    }
    // The code differs from success even though 1003 did go out.
    EXPECT_EQ(s.codigo, cli::kSaidaPedidosRetidos) << s.err;
    EXPECT_NE(s.out.find("pedidos marcados como enviados: 1\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("pedidos não enviados: 1\n  1001: bloqueado na SEFAZ (cliente não habilitado)\n"),
              std::string::npos) << s.out;
    EXPECT_EQ(situacao(1001), "");
    EXPECT_EQ(situacao(1003).substr(0, 2), "E|");
}

// Any file that fails stops the generation, whatever the layout: exit 1, nothing recorded,
// nothing under a final name.
TEST_F(Gerar, ArquivoQueFalhaParaAGeracaoEmTodoLayout) {
    // A regular file stands where the export path needs a folder, so "bloqueio/exportacao" can be
    // neither created nor opened, whatever the user's permissions.
    const QString bloqueio = temp->filePath("bloqueio");
    QFile f(bloqueio);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The same two orders serve all four layouts because a failed run records nothing for them.
    for (int layout : {1, 2, 3, 5}) {
        {
            db::Connection c = test::connect();
            c.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = :l,"
                      " caminho_gravacao_arquivo_exp = :p WHERE codigo_empresa = 1",
                      {{"l", layout}, {"p", bloqueio + "/exportacao"}});
        }
        const auto s = roda({"--sim", "gerar", "--pedidos", "1001,1002"});
        EXPECT_EQ(s.codigo, 1) << layout << s.out << s.err;
        // the writer's error, or Visilog's warning "Erro ao Salvar o arquivo…"
        EXPECT_NE(s.err.find("Erro"), std::string::npos) << layout << s.err;
        EXPECT_NE(s.out.find("pedidos marcados como enviados: 0\n"), std::string::npos) << layout << s.out;
        EXPECT_NE(s.out.find("  1001: geração interrompida"), std::string::npos) << layout << s.out;
        EXPECT_EQ(situacao(1001), "") << layout;
        EXPECT_EQ(situacao(1002), "") << layout;
    }
}

TEST_F(Gerar, OutraGeracaoDaEmpresaEmAndamentoRecusa) {
    // This second session holds the company's lock during the run. The connection is declared
    // before the lock so that the lock is destroyed first.
    db::Connection outra = test::connect();
    TravaEmpresa trava(outra, OperacaoExclusiva::GeracaoRemessa, 1);
    const auto espera = TravaEmpresa::EsperaPadrao;
    // With no waiting time the refusal comes at once. The value is static, so it is put back
    // straight after the run for the tests that follow.
    TravaEmpresa::EsperaPadrao = std::chrono::milliseconds(0);
    const auto s = roda({"--sim", "gerar", "--pedidos", "1001"});
    TravaEmpresa::EsperaPadrao = espera;
    EXPECT_EQ(s.codigo, 1) << s.err;
    EXPECT_NE(s.err.find("Erro: OPERAÇÃO NÃO PERMITIDA! A geração da remessa da empresa 1 já está em andamento em outra sessão"),
              std::string::npos) << s.err;
    EXPECT_NE(s.out.find("  1001: geração interrompida: outra geração da empresa estava em andamento\n"),
              std::string::npos) << s.out;
    EXPECT_EQ(situacao(1001), "");
    // The refusal must leave no file behind, not even an unfinished one.
    EXPECT_TRUE(QDir(temp->path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Gerar, RecusasNaoEscrevemNada) {
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        const char* erro;
    };
    const std::vector<Caso> casos = {
        {{"gerar", "--pedidos", "1003"}, 1, ""},  // no terminal and no --sim: the answer is No
        {{"--sim", "gerar", "--pedidos", "1003,4242"}, 1, "4242"},
        {{"--sim", "gerar", "--pedidos", "1003", "--todos"}, 2, "--todos"},
        {{"--sim", "gerar"}, 2, "--todos"},
    };
    for (const auto& c : casos) {
        const auto s = roda(c.args);
        EXPECT_EQ(s.codigo, c.codigo) << s.err;
        EXPECT_NE(s.err.find(c.erro), std::string::npos) << s.err;
        EXPECT_EQ(situacao(1003), "");
    }
}

} // namespace
