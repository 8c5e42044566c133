// The command line's "gerar": the button on the chosen page with the named orders ticked.
#include "cli/cli.h"
#include "fixture_roteirizacao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace zepra;

namespace {

struct Saida {
    int codigo;
    std::string out, err;
};

Saida roda(std::vector<std::string> args) {
    args.insert(args.begin(), {"roteirizacao", "--db", test::conninfo(), "--empresa", "1", "--de",
                               "01/03/2024", "--ate", "31/03/2024"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int codigo = cli::run(static_cast<int>(argv.size()), argv.data());
    return {codigo, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

class Gerar : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> temp;

    // the command opens its own connection, so the fixture is committed (once per program);
    // each test works on orders of its own
    static void SetUpTestSuite() {
        temp = std::make_unique<QTemporaryDir>();
        db::Connection c = test::connect();
        c.executeScript(test::kCadastros);
        c.executeScript(test::kPedidos);
        c.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :p",
                  {{"p", temp->path()}});
    }
    static void TearDownTestSuite() { temp.reset(); }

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
    EXPECT_NE(s.out.find(caminho + "\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("REMESSA_CLIENTE"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("REMESSA_PRODUTO"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("pedidos marcados como enviados: 2\n"), std::string::npos) << s.out;
    EXPECT_EQ(situacao(1001), "E|" + caminho);
    EXPECT_EQ(situacao(1002), "E|" + caminho);
    EXPECT_EQ(situacao(1003), "");
}

TEST_F(Gerar, EnviadoRegeneradoGanhaONovoArquivo) {
    const auto s = roda({"--sim", "gerar", "--enviados", "--pedidos", "2002"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const auto linha = s.out.find("REMESSA_PEDIDO");
    ASSERT_NE(linha, std::string::npos) << s.out;
    const std::string st = situacao(2002);
    EXPECT_EQ(st.substr(0, 2), "E|");
    EXPECT_NE(s.out.find(st.substr(2) + "\n"), std::string::npos) << s.out << st;
    EXPECT_EQ(situacao(2001), "E|C:\\Pathfind\\pedidos_01.txt");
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
