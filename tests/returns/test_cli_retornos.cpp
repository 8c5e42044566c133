// The command line's importar-retorno, desfazer-retorno and carga-inicial on the demo data.
// The command opens its own connection, so the demo is committed in this program's database;
// every test leaves the returns and manifests as it found them (an import is undone again).
#include "demo_retornos.h"
#include "fakes/fake_visilog.h"

#include "support/cli_teste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zepra;
using test::RetornoDemo;

namespace {

using test::SaidaCli;

// Puts the company before the rest, so each case lists just the operation and its options: Roda(3,
// {"--sim", "desfazer-retorno"}) runs "--empresa 3 --sim desfazer-retorno". The result carries the
// exit code (codigo) and the two streams (out, err), which the tests check separately.
SaidaCli Roda(int empresa, std::vector<std::string> args) {
    args.insert(args.begin(), {"--empresa", std::to_string(empresa)});
    return test::RodaCli(std::move(args));
}

// Tests look for fragments because ids, paths and totals around them vary from run to run. The
// match is case and accent sensitive; an empty parte is found in any text.
bool Contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Base of every suite here. Unlike RetornoTest it opens no transaction to roll back: the command
// commits on its own connection, so a test that imports must run desfazer-retorno itself and
// compare Manifestos() before and after.
class LinhaDeComando : public ::testing::Test {
protected:
    // One folder per suite, shared by its tests. The derived suites use this same pointer; each
    // suite's set-up fills it again after the previous tear-down emptied it, so file names must
    // not clash within a suite only.
    static inline std::unique_ptr<QTemporaryDir> temp;

    // Inherited by the derived suites, so it runs once for each of them. The demo itself is loaded
    // only the first time in the program, but the folder is new each time and its path must be
    // stored again.
    static void SetUpTestSuite() {
        temp = std::make_unique<QTemporaryDir>();
        db::Connection c = test::connect();
        test::CarregaDemoRetornos(c);
        // Executed outside a transaction, so it is committed at once and the command's own
        // connection sees it. With no WHERE it covers the parameters of all companies, which lets
        // the carga-inicial tests write into the temporary folder whichever company they run for.
        c.execute("UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = :p", {{"p", temp->path()}});
    }
    // Destroying the QTemporaryDir removes the folder with the files the tests left in it. Doing
    // it here rather than at program exit ties its life to the suite.
    static void TearDownTestSuite() { temp.reset(); }

    // GoogleTest builds a new fixture for each test, so each test gets a connection of its own. No
    // transaction stays open on it, so each query sees what the command has just committed.
    db::Connection conn = test::connect();

    long long Conta(const std::string& sql) { return conn.queryValue(sql).toLongLong(); }
    // Gives the id of the import that has just run, or 0 when the table is empty. The maximum is
    // taken over all companies, so it is the right return only straight after a successful import
    // and with no other import running meanwhile.
    long long UltimoRetorno() {
        return conn.queryValue("SELECT coalesce(max(id_retorno_roteirizador), 0) FROM zepra_ven.retorno_roteirizador")
            .toLongLong();
    }
    // A fingerprint of the form "manifests/linked orders", for example "12/40". It uses counts and
    // not ids, so an import followed by its undo gives back the same text. An import that creates
    // a manifest or links an order changes it.
    std::string Manifestos() {
        return conn.queryValue("SELECT count(*) || '/' || (SELECT count(*) FROM zepra_ven.pedido WHERE "
                               "sequencial_romaneio IS NOT NULL) FROM zepra_ven.romaneio")
            .toString()
            .toStdString();
    }
};

// Covers the whole cycle on one return: import, refusal of the same content, undo. The steps
// depend on each other, as the repeat can only be refused while the first return still exists.
TEST_F(LinhaDeComando, ImportaMostraOsRomaneiosEDesfaz) {
    const std::string antes = Manifestos();
    const auto s = Roda(3, {"importar-retorno", "--arquivo", RetornoDemo("retorno_pathfind_empresa3.txt").toStdString()});
    // Must stop the test on failure: otherwise UltimoRetorno() would give an older return of the
    // demo, and the undo at the end would be aimed at that one.
    ASSERT_EQ(s.codigo, 0) << s.err;
    const long long id = UltimoRetorno();
    EXPECT_TRUE(Contem(s.out, "retorno " + std::to_string(id) + " importado\n")) << s.out;
    // Fixes the number format of the listing as well: decimal comma, distance without needless
    // zeros (95,6 and 210), toll with two decimals even when it is zero.
    EXPECT_TRUE(Contem(s.out, "placa DEF-5678 (veículo 3), 95,6 km, pedágio 12,80\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "placa GHI2J34 (veículo 4), 210 km, pedágio 0,00\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "  pedido 30014  ordem de carregamento 1  sequência de entrega 2\n")) << s.out;
    EXPECT_TRUE(Contem(s.err, "Informação: Arquivo importado com sucesso!")) << s.err;
    // Shows that the import really changed something; without it the equality after the undo would
    // also hold if neither command did anything.
    EXPECT_NE(Manifestos(), antes);

    // the same bytes again: refused, naming the return
    const auto repetido =
        Roda(3, {"importar-retorno", "--arquivo", RetornoDemo("retorno_pathfind_empresa3.txt").toStdString()});
    // Exit code 1 marks a refusal by the rules, as opposed to 2 for wrong usage and 3 for a
    // failure to read, write or reach something.
    EXPECT_EQ(repetido.codigo, 1);
    EXPECT_TRUE(Contem(repetido.err, "no retorno " + std::to_string(id) + ",")) << repetido.err;

    // undone (the question answered by --sim)
    const auto desfeito = Roda(3, {"--sim", "desfazer-retorno", "--retorno", std::to_string(id)});
    EXPECT_EQ(desfeito.codigo, 0) << desfeito.err;
    EXPECT_TRUE(Contem(desfeito.out, "retorno " + std::to_string(id) + " desfeito")) << desfeito.out;
    EXPECT_EQ(Manifestos(), antes);
}

// In this layout one bad line refuses the whole file: the problems are listed, the code is 1 and
// no manifest or link remains. The Visilog tests below show the other policy, where the good
// orders are still imported.
TEST_F(LinhaDeComando, InconsistenciasListadasESaida1) {
    const std::string antes = Manifestos();
    const auto s = Roda(3, {"importar-retorno", "--arquivo", RetornoDemo("retorno_pathfind_inconsistente.txt").toStdString(),
                            "--csv"});
    EXPECT_EQ(s.codigo, 1) << s.err;
    // Compares the whole of stdout, so the header, the row order and the absence of any other text
    // are all fixed; messages for the user belong in stderr and would break a CSV reader here. The
    // problem of the unknown vehicle belongs to no order and is listed with order 0.
    EXPECT_EQ(s.out,
              "Pedido;Placa;Mensagem\n"
              "30015;BRA-2E19;O pedido está cancelado ou reprovado.\n"
              "30024;BRA-2E19;O pedido já está vinculado ao romaneio 31.\n"
              "20001;BRA-2E19;O pedido não é da empresa selecionada.\n"
              "0;ZZZ9Z99;Veículo não cadastrado.\n");
    EXPECT_TRUE(Contem(s.err, "Erro: Os pedidos listados não foram importados")) << s.err;
    EXPECT_EQ(Manifestos(), antes);
}

TEST_F(LinhaDeComando, TabelaMostraAsPrimeirasInconsistenciasECsvTodas) {
    // 150 lines of orders no company has: 150 inconsistencies
    QByteArray bytes;
    // Orders run from 900000 to 900149, so the number of a row gives its position: row n of the
    // list, counting from 1, holds order 900000 + n - 1.
    for (int i = 0; i < 150; ++i) bytes += QStringLiteral("PQR5S67;10;1;2025-06-02;%1;7\r\n").arg(900000 + i).toLatin1();
    const QString caminho = temp->filePath(QStringLiteral("muitas.txt"));
    {
        // The inner block closes the QFile at its end, which flushes its buffer; the command must
        // find the complete file when it opens it by name.
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto tabela = Roda(5, {"importar-retorno", "--arquivo", caminho.toStdString()});
    EXPECT_EQ(tabela.codigo, 1) << tabela.err;
    const QStringList linhas = QString::fromStdString(tabela.out).split(u'\n', Qt::SkipEmptyParts);
    // Stops here on another size, since the indexes up to 101 used below would be out of range.
    ASSERT_EQ(linhas.size(), 102) << tabela.out;  // header, 100 rows, the count of the rest
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("900000"))) << linhas[1].toStdString();
    // The header is at index 0, so index 100 is the hundredth row, order 900000 + 99. Together
    // with the next check it places the cut right after it: 150 - 100 = 50 left.
    EXPECT_TRUE(linhas[100].startsWith(QStringLiteral("900099"))) << linhas[100].toStdString();
    EXPECT_EQ(linhas[101], QStringLiteral("… e mais 50 inconsistência(s) de 150 (--csv lista todas)"));

    const auto csv = Roda(5, {"importar-retorno", "--arquivo", caminho.toStdString(), "--csv"});
    EXPECT_EQ(csv.codigo, 1) << csv.err;
    const QStringList todas = QString::fromStdString(csv.out).split(u'\n', Qt::SkipEmptyParts);
    // The header plus all 150 rows: the CSV is neither cut nor followed by a summary line, so its
    // last line is the last order, 900000 + 149. The piece after the final line break is empty and
    // is dropped by the split.
    ASSERT_EQ(todas.size(), 151);
    EXPECT_EQ(todas.last(), QStringLiteral("900149;PQR5S67;O pedido não é da empresa selecionada."));
}

TEST_F(LinhaDeComando, VerificarMostraONadaGrava) {
    const std::string antes = Manifestos();
    const long long ultimo = UltimoRetorno();
    const auto s = Roda(5, {"importar-retorno", "--verificar", "--arquivo",
                            RetornoDemo("retorno_roadnet_empresa5.txt").toStdString()});
    EXPECT_EQ(s.codigo, 0) << s.err;
    EXPECT_TRUE(Contem(s.out, "verificação: o arquivo pode ser importado; nada foi gravado\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "placa PQR5S67 (veículo 8), 120,5 km, pedágio 0,00\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "placa BRA-2E19 (veículo 2), 64,2 km")) << s.out;
    EXPECT_EQ(Manifestos(), antes);
    // Compared besides the manifests because a return row written without any manifest would not
    // show in Manifestos().
    EXPECT_EQ(UltimoRetorno(), ultimo);
    // checked, not imported: the real import is not refused as a repeat
    const auto real = Roda(5, {"importar-retorno", "--arquivo", RetornoDemo("retorno_roadnet_empresa5.txt").toStdString()});
    // Stops before the undo if the import failed, as the highest id would then belong to a return
    // this test did not create.
    ASSERT_EQ(real.codigo, 0) << real.err;
    EXPECT_EQ(Roda(5, {"--sim", "desfazer-retorno", "--retorno", std::to_string(UltimoRetorno())}).codigo, 0);
    EXPECT_EQ(Manifestos(), antes);
}

// One command line that must not succeed, with its exit code and a piece of the message. The
// company also selects the layout, which is what many of the cases are about: the same option can
// be valid for one company and a usage error for another.
struct CasoSaida {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* nome;
    int empresa;
    std::vector<std::string> args;
    int codigo;
    const char* erro;  ///< part of stderr
};

// Uses WithParamInterface and not TestWithParam because LinhaDeComando already derives from
// ::testing::Test, and a second copy of that base would be ambiguous.
class Saidas : public LinhaDeComando, public ::testing::WithParamInterface<CasoSaida> {};

// Undoes nothing afterwards, so a case added to the list must be one the command refuses before it
// writes.
TEST_P(Saidas, CodigoEMotivo) {
    const auto s = Roda(GetParam().empresa, GetParam().args);
    EXPECT_EQ(s.codigo, GetParam().codigo) << s.out << s.err;
    EXPECT_TRUE(Contem(s.err, GetParam().erro)) << s.err;
}

// The cases fix the meaning of the codes. 2 is a command line that can't be run: an option
// missing, malformed, contradictory (a start date of 02/06 with an end of 01/06) or foreign to the
// layout. 1 is a valid request that the rules or data refuse, such as return 4 asked for by
// company 3. 3 is a failure while working, such as a file that does not exist. The lambda at the
// end names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Casos, Saidas,
    ::testing::Values(
        CasoSaida{"arquivo_inexistente", 3, {"importar-retorno", "--arquivo", "/nao/existe.txt"}, 3,
                  "Erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: o arquivo \"/nao/existe.txt\" não existe."},
        CasoSaida{"sem_arquivo", 3, {"importar-retorno"}, 2, "importar-retorno precisa de --arquivo F"},
        CasoSaida{"layout_sem_arquivo", 1, {"importar-retorno", "--arquivo", "x.txt"}, 1,
                  "A empresa 1 não importa arquivos de retorno (layout 1)."},
        CasoSaida{"visilog_com_arquivo", 2, {"importar-retorno", "--arquivo", "x.txt"}, 2,
                  "o layout 2 (Visilog) busca as rotas no serviço: use --json F"},
        CasoSaida{"json_no_pathfind", 3, {"importar-retorno", "--json", "x.json"}, 2,
                  "--json e --salvar-json são do layout 2 (Visilog)"},
        CasoSaida{"salvar_json_no_roadnet", 5, {"importar-retorno", "--salvar-json", "x.json", "--arquivo", "x.txt"}, 2,
                  "--json e --salvar-json são do layout 2 (Visilog)"},
        CasoSaida{"json_e_salvar_json", 2, {"importar-retorno", "--json", "a.json", "--salvar-json", "b.json"}, 2,
                  "--salvar-json guarda a resposta do serviço; com --json o serviço não é chamado"},
        CasoSaida{"periodo_invertido", 2, {"--de", "02/06/2025", "--ate", "01/06/2025", "importar-retorno"}, 2,
                  "--de é posterior a --ate"},
        CasoSaida{"monitoramento_no_visilog", 2, {"importar-retorno", "--monitoramento"}, 2,
                  "--monitoramento só vale para o layout Pathfind (3)"},
        CasoSaida{"json_inexistente", 2, {"importar-retorno", "--json", "/nao/existe.json"}, 3,
                  "Erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: o arquivo \"/nao/existe.json\" não existe."},
        CasoSaida{"layout_ravex_com_arquivo", 4, {"importar-retorno", "--arquivo", "x.txt"}, 2,
                  "o layout 4 (Ravex 2.0) busca as rotas no Ravex: sem --arquivo, --json ou --salvar-json"},
        CasoSaida{"layout_ravex_verificar", 4, {"importar-retorno", "--verificar"}, 2,
                  "--verificar não vale para o layout 4"},
        CasoSaida{"monitoramento_no_roadnet", 5, {"importar-retorno", "--monitoramento", "--arquivo", "x.txt"}, 2,
                  "--monitoramento só vale para o layout Pathfind (3)"},
        CasoSaida{"retorno_de_outra_empresa", 3, {"--sim", "desfazer-retorno", "--retorno", "4"}, 1,
                  "O retorno 4 não existe na empresa 3."},
        CasoSaida{"retorno_invalido", 3, {"desfazer-retorno", "--retorno", "x"}, 2, "retorno inválido: x"},
        CasoSaida{"carga_sem_tipo", 3, {"carga-inicial"}, 2, "carga-inicial precisa de produtos, veiculos ou clientes"},
        CasoSaida{"carga_veiculos_no_roadnet", 5, {"--sim", "carga-inicial", "veiculos", "--todos"}, 1,
                  "O layout 5 da empresa não oferece a carga inicial de veículos."},
        CasoSaida{"carga_no_layout_1", 1, {"--sim", "carga-inicial", "produtos", "--todos"}, 1,
                  "O layout 1 da empresa não oferece a carga inicial de produtos."},
        CasoSaida{"grupo_fora_da_lista", 3, {"--sim", "carga-inicial", "produtos", "--grupos", "9:9"}, 1,
                  "grupo(s) fora da lista de grupos ativos: 9:9"},
        CasoSaida{"carga_sem_resposta_sim", 3, {"carga-inicial", "veiculos", "--veiculos", "1"}, 1, ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// --sim answers the confirmation, so the refusal comes from the state of the manifest and not from
// an unanswered question. The manifest at fault is listed in stdout, the verdict goes to stderr.
TEST_F(LinhaDeComando, DesfazerRecusadoMostraOMotivo) {
    // return 2 of the demo holds a shipped, invoiced manifest
    const auto s = Roda(3, {"--sim", "desfazer-retorno", "--retorno", "2"});
    EXPECT_EQ(s.codigo, 1) << s.err;
    EXPECT_TRUE(Contem(s.out, "Romaneio 32 já foi expedido.")) << s.out;
    EXPECT_TRUE(Contem(s.err, "A rota não pode ser desfeita")) << s.err;
}

TEST_F(LinhaDeComando, AjudaDeCadaOperacao) {
    for (const char* op : {"importar-retorno", "desfazer-retorno", "carga-inicial"}) {
        const auto s = Roda(3, {op, "--help"});
        EXPECT_EQ(s.codigo, 0) << op;
        EXPECT_TRUE(Contem(s.out, "Códigos de saída:")) << op << s.out;
    }
    // Checked for the import alone: its help must explain code 3, which the missing-file cases
    // above return.
    EXPECT_TRUE(Contem(Roda(3, {"importar-retorno", "--help"}).out, "  3  falhou:"));
}

// Reads a generated export file as records ended by CRLF. Decoding as Latin-1 maps each byte to
// one character, so the size() of a line is its length in bytes and the fixed-width checks below
// hold with accented text too.
QStringList Linhas(const std::string& caminho) {
    QFile f(QString::fromStdString(caminho));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho;
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// carga-inicial prints the path of the file it wrote as its first line. Without a line break find
// gives npos, and substr then returns the whole text.
std::string Caminho(const std::string& saida) { return saida.substr(0, saida.find('\n')); }

// Each pair in --grupos is family:group, but the pairs are not matched as pairs. Asking for 1:1
// and 3:2 also brings products of 1:2 and 3:1, and the expected list keeps that behaviour fixed.
TEST_F(LinhaDeComando, CargaDeProdutosDosGruposMarcados) {
    const auto s = Roda(3, {"--sim", "carga-inicial", "produtos", "--grupos", "1:1,3:2"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QStringList linhas = Linhas(Caminho(s.out));
    // families 1 and 3 × groups 1 and 2 (each tested on its own): 1001, 1002, 1101 (1,1 and 1,2), 3002, 3003 (3,2), 3001 (3,1)
    QStringList codigos;
    // The product code fills the first 15 columns, padded with blanks. The codes are sorted before
    // the comparison, so the order of the records in the file is left open.
    for (const QString& l : linhas) codigos << l.left(15).trimmed();
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"1001", "1002", "1101", "3001", "3002", "3003"}));
    // Length of a full record. value(0) gives an empty string when there are no lines, so the
    // check fails instead of reading out of range.
    EXPECT_EQ(linhas.value(0).size(), 153);
    EXPECT_TRUE(Contem(s.err, "Informação: Arquivo gerado com sucesso!")) << s.err;
}

// Company 5 gets a delimited file where company 3 gets fixed columns: each line has exactly two
// fields, each closed by its own semicolon, including the last one.
TEST_F(LinhaDeComando, CargaDeProdutosRoadnetESemicolon) {
    const auto s = Roda(5, {"--sim", "carga-inicial", "produtos", "--grupos", "2:1"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QStringList linhas = Linhas(Caminho(s.out));
    // An empty file would let the loop below pass without checking a single line.
    ASSERT_FALSE(linhas.isEmpty());
    for (const QString& l : linhas) EXPECT_TRUE(l.endsWith(u';') && l.count(u';') == 2) << l.toStdString();
}

TEST_F(LinhaDeComando, CargaDeVeiculos) {
    // The vehicles are asked for as 3,1 but the file lists 1 first, so its order does not follow
    // the option. Vehicle 3 is the one the import listing shows as DEF-5678; in this file its
    // plate goes without the hyphen.
    const auto s = Roda(3, {"--sim", "carga-inicial", "veiculos", "--veiculos", "3,1"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QStringList linhas = Linhas(Caminho(s.out));
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].left(20).trimmed(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(linhas[1].left(20).trimmed(), QStringLiteral("DEF5678"));
    EXPECT_EQ(linhas[1].size(), 71);
}

// Gives only the start of the period, early enough to take in clients of the demo. It also runs
// without --sim and still expects 0, unlike the vehicle load in the cases above, which ends with 1
// when --sim is missing.
TEST_F(LinhaDeComando, CargaDeClientesDoPeriodo) {
    const auto s = Roda(3, {"--de", "01/01/2000", "carga-inicial", "clientes"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QStringList linhas = Linhas(Caminho(s.out));
    ASSERT_FALSE(linhas.isEmpty());
    for (const QString& l : linhas) EXPECT_EQ(l.size(), 237);
    EXPECT_TRUE(Contem(s.out, "clientes da lista: ")) << s.out;
}

// ---- layout 2: the routes of the period from the fake Visilog service, or a kept list ----------

class LinhaDeComandoVisilog : public LinhaDeComando {
protected:
    // One fake service for the whole suite, as its port is written to the settings file once. Its
    // answers and call counter are therefore shared state, reset before each test by SetUp().
    static inline std::unique_ptr<fakes::FakeVisilog> servico;
    // ZEPRA_INI as it was before the suite. A null array means the variable did not exist, which
    // is different from existing with an empty value.
    static inline QByteArray iniAnterior;

    // Hides the base's static method, so it has to call it, and first: the settings file goes into
    // the folder created there. The service is then started before the file is written, because
    // the file needs the port that porta() reports.
    static void SetUpTestSuite() {
        LinhaDeComando::SetUpTestSuite();
        servico = std::make_unique<fakes::FakeVisilog>();
        servico->inicia(0);
        const QString ini = temp->filePath(QStringLiteral("zepra.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Points the command at the fake service on this machine. The account and place given here
        // come back in the SeacAut parameter of the request, where the first test looks for them.
        f.write(QStringLiteral("[Visilog]\nhost=127.0.0.1:%1\nconta=4321\nlocal=001\ntempo_limite=5\n")
                    .arg(servico->porta())
                    .toUtf8());
        f.close();
        // The old value is saved before it is replaced, so the tear-down can put it back for
        // suites that run later in the same program.
        iniAnterior = qgetenv("ZEPRA_INI");
        qputenv("ZEPRA_INI", ini.toLocal8Bit());
    }
    // Undoes the set-up with the folder last: while ZEPRA_INI still names the settings file, the
    // file must exist.
    static void TearDownTestSuite() {
        servico.reset();
        if (iniAnterior.isNull())
            qunsetenv("ZEPRA_INI");
        else
            qputenv("ZEPRA_INI", iniAnterior);
        LinhaDeComando::TearDownTestSuite();
    }
    // Brings back the default answers after a test that used defineResposta(), and sets the
    // counter to zero so that total() speaks of the current test alone.
    void SetUp() override {
        servico->restauraRespostas();
        servico->zeraContagem();
    }

    // Limited to company 2, the one these tests run for. The tests compare it before and after a
    // command, so the returns already in the demo don't matter.
    long long Retornos() { return Conta("SELECT count(*) FROM zepra_ven.retorno_roteirizador WHERE codigo_empresa = 2"); }
    long long Inconsistencias() {
        return Conta("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE codigo_empresa = 2");
    }
    // Opening with WriteOnly empties an existing file, so tests can reuse a name. The QFile closes
    // on return, which puts the bytes on disk before the command reads them.
    QString Arquivo(const char* nome, const QByteArray& bytes) {
        const QString caminho = temp->filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << caminho.toStdString();
        f.write(bytes);
        return caminho;
    }
};

// Goes through the service and then through the list it saved. The partial import gives code 1
// although a return was written, so a script can't read 1 as "nothing changed"; the text in stdout
// tells the two apart.
TEST_F(LinhaDeComandoVisilog, RotasDoServicoImportadasEmParteEGuardadas) {
    const std::string antes = Manifestos();
    const long long inconsistenciasAntes = Inconsistencias();
    const QString guardada = temp->filePath(QStringLiteral("rotas_servico.json"));
    const auto s = Roda(2, {"importar-retorno", "--salvar-json", guardada.toStdString(), "--csv"});
    // the demo list: route 7801 gives 20013 and 20014 (20016 refused), route 7802 has no plate
    EXPECT_EQ(s.codigo, 1) << s.out << s.err;
    const long long id = UltimoRetorno();
    EXPECT_TRUE(Contem(s.out, "retorno " + std::to_string(id) + " importado em parte: 2 pedido(s) aceito(s), 2 inconsistência(s) gravada(s)\n"))
        << s.out;
    EXPECT_TRUE(Contem(s.out, ";GHI2J34;4;")) << s.out;
    EXPECT_TRUE(Contem(s.out, "Pedido;Placa;Mensagem\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "Placa não Cadastrada para a Rota: 7802")) << s.out;
    // One stored row for the refused order 20016 and one for route 7802, matching the two
    // announced in the output.
    EXPECT_EQ(Inconsistencias(), inconsistenciasAntes + 2);
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (20013, 20014) "
                    "AND sequencial_romaneio IS NOT NULL"),
              2);
    // what the service saw, and its answer kept byte for byte
    const auto req = servico->ultima();
    EXPECT_EQ(req.parametros.at("SeacAut"),
              R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])");
    // The quotation marks are part of the header's value, as SOAP 1.1 asks for.
    EXPECT_EQ(req.cabecalho("SOAPAction"), "\"http://tempuri.org/getRotasPer\"");
    // Compared as bytes, since a list that was parsed and written again could differ in spacing,
    // key order or encoding and still mean the same.
    EXPECT_EQ(test::Bytes(guardada), QByteArray(fakes::FakeVisilog::RotasDemo));

    ASSERT_EQ(Roda(2, {"--sim", "desfazer-retorno", "--retorno", std::to_string(id)}).codigo, 0);
    EXPECT_EQ(Manifestos(), antes);

    // the kept list, checked only: the same outcome listed, nothing written, the service not called
    servico->zeraContagem();
    // Counted after the undo, so the comparison below covers the check-only run alone.
    const long long retornos = Retornos();
    const auto v = Roda(2, {"importar-retorno", "--json", guardada.toStdString(), "--verificar"});
    // A check ends with the same code as the real import of the same list, so it can be used to
    // predict it.
    EXPECT_EQ(v.codigo, 1) << v.out << v.err;
    EXPECT_TRUE(Contem(v.out, "verificação: os pedidos listados seriam recusados; nada foi gravado\n")) << v.out;
    EXPECT_TRUE(Contem(v.out, "Placa não Cadastrada para a Rota: 7802")) << v.out;
    EXPECT_EQ(servico->total(), 0);
    EXPECT_EQ(Retornos(), retornos);
    EXPECT_EQ(Manifestos(), antes);
}

// Counterpart of the partial import: a list with a single order that can be accepted gives code 0
// and the plain "importado" line, and the service is not contacted.
TEST_F(LinhaDeComandoVisilog, ListaGuardadaSemInconsistenciasImportaESai0) {
    const std::string antes = Manifestos();
    const QString lista = Arquivo("rota_20013.json",
                                  R"([{"ROT_CODROTA":9,"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20013,"PED_ROTA_SEQ":1,"PED_ROTA":9}]}])");
    const auto s = Roda(2, {"importar-retorno", "--json", lista.toStdString()});
    ASSERT_EQ(s.codigo, 0) << s.out << s.err;
    const long long id = UltimoRetorno();
    EXPECT_TRUE(Contem(s.out, "retorno " + std::to_string(id) + " importado\n")) << s.out;
    EXPECT_TRUE(Contem(s.out, "  pedido 20013  ordem de carregamento 1")) << s.out;
    EXPECT_TRUE(Contem(s.err, "Informação: Arquivo importado com sucesso!")) << s.err;
    EXPECT_EQ(servico->total(), 0);
    ASSERT_EQ(Roda(2, {"--sim", "desfazer-retorno", "--retorno", std::to_string(id)}).codigo, 0);
    EXPECT_EQ(Manifestos(), antes);
}

// An answer without routes is a warning with code 1, not a failure with 3, and must not leave an
// empty return behind. The dates reach the service as typed, in day/month/year form.
TEST_F(LinhaDeComandoVisilog, PeriodoSemRotasAvisaESai1) {
    const long long retornos = Retornos();
    const auto s = Roda(2, {"--de", "01/01/2001", "--ate", "31/01/2001", "importar-retorno"});
    EXPECT_EQ(s.codigo, 1) << s.out << s.err;
    EXPECT_TRUE(Contem(s.err, "Aviso: Não foi Encontrada rotas Ativas nesse Período!")) << s.err;
    EXPECT_EQ(servico->ultima().parametros.at("dateI"), "01/01/2001");
    EXPECT_EQ(servico->ultima().parametros.at("dateF"), "31/01/2001");
    EXPECT_EQ(Retornos(), retornos);
}

// A source of routes that can't be used. Either resposta is set and the service gives it, or it is
// empty and lista is written to a file passed with --json; lista is ignored in the first case.
struct CasoVisilogRuim {
    const char* nome;
    std::optional<fakes::RespostaVisilog> resposta;  ///< the service's answer (none: a kept list)
    QByteArray lista;                                 ///< the kept list's bytes
    const char* erro;                                 ///< part of stderr
};

class VisilogRuim : public LinhaDeComandoVisilog, public ::testing::WithParamInterface<CasoVisilogRuim> {};

// Checks returns, manifests and stored problems, because this layout can keep an import in part: a
// bad source must leave none of the three changed.
TEST_P(VisilogRuim, Sai3ENadaGrava) {
    const auto& c = GetParam();
    const std::string antes = Manifestos();
    const long long retornos = Retornos(), inconsistencias = Inconsistencias();
    std::vector<std::string> args{"importar-retorno"};
    if (c.resposta) {
        // Stays in force until the next test's SetUp() restores the default answers.
        servico->defineResposta(*c.resposta);
    } else {
        args.push_back("--json");
        args.push_back(Arquivo("lista_ruim.json", c.lista).toStdString());
    }
    const auto s = Roda(2, args);
    EXPECT_EQ(s.codigo, 3) << s.out << s.err;
    EXPECT_TRUE(Contem(s.err, c.erro)) << s.err;
    EXPECT_EQ(Manifestos(), antes);
    EXPECT_EQ(Retornos(), retornos);
    EXPECT_EQ(Inconsistencias(), inconsistencias);
}

// C3 opens a two-byte UTF-8 sequence and must be followed by a byte from 80 to BF, but 28 is "(".
// There are 38 bytes before it, so the bad byte is number 39 counting from 1. The two bytes stand
// in an ordinary literal because a raw string does not interpret \x escapes.
const QByteArray kListaComByteRuim =
    QByteArray(R"([{"ROT_CODROTA":9,"ROT_PLACA":"GHI2J34)") + "\xC3\x28" +
    R"(","ROT_LISTPED":[{"PED_DOC":20013,"PED_ROTA_SEQ":1,"PED_ROTA":9}]}])";

// The first two cases share their bytes: one checks the start of the message, the other its end,
// as the file's path in between changes on each run. Positions count from 1: in the cut text, "[]"
// takes two bytes and E2, which needs two more bytes but has one, is the third. ED A0 80 would
// encode U+D800, a surrogate, which UTF-8 does not allow. The last two cases fail in the service
// instead of in a file.
INSTANTIATE_TEST_SUITE_P(
    Casos, VisilogRuim,
    ::testing::Values(
        CasoVisilogRuim{"utf8_invalido", std::nullopt, kListaComByteRuim,
                        "Erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: o arquivo \""},
        CasoVisilogRuim{"utf8_invalido_posicao", std::nullopt, kListaComByteRuim,
                        "não é texto UTF-8 (byte inválido na posição 39)."},
        CasoVisilogRuim{"utf8_cortado_no_fim", std::nullopt, QByteArray("[]\xE2\x82"),
                        "não é texto UTF-8 (byte inválido na posição 3)."},
        CasoVisilogRuim{"surrogate_em_utf8", std::nullopt, QByteArray("[\"\xED\xA0\x80\"]"),
                        "não é texto UTF-8 (byte inválido na posição 3)."},
        CasoVisilogRuim{"nao_e_json", std::nullopt, QByteArray("isto não é JSON"),
                        "Erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: "},
        CasoVisilogRuim{"objeto_em_vez_de_lista", std::nullopt, QByteArray(R"({"ROT_PLACA":"GHI2J34"})"),
                        "Erro: Não foi possível importar o arquivo. Ocorreu o seguinte erro: "},
        CasoVisilogRuim{"falha_soap", fakes::RespostaVisilog{fakes::RespostaVisilog::Tipo::FalhaSoap, "Serviço indisponível", 0},
                        QByteArray(), "Serviço indisponível"},
        CasoVisilogRuim{"http_500", fakes::RespostaVisilog{fakes::RespostaVisilog::Tipo::Http500, "", 0}, QByteArray(),
                        "Erro: "}),
    [](const auto& i) { return std::string(i.param.nome); });

// The default answer holds orders that can be imported, so an unchanged count shows that failing
// to save the list leaves no return behind.
TEST_F(LinhaDeComandoVisilog, SalvarJsonNumaPastaQueNaoExisteSai3) {
    const long long retornos = Retornos();
    const auto s = Roda(2, {"importar-retorno", "--salvar-json", "/nao/existe/rotas.json"});
    EXPECT_EQ(s.codigo, 3) << s.out << s.err;
    EXPECT_TRUE(Contem(s.err, "Erro: Não foi possível gravar a lista de rotas em /nao/existe/rotas.json")) << s.err;
    EXPECT_EQ(Retornos(), retornos);
}

} // namespace
