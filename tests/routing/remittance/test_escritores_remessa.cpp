/*
 * Runs the PathFind and Roadnet export writers against a database loaded with fixture rows, and
 * checks the files, names, messages and progress they leave. Every fixture builds on Escritores,
 * which opens a transaction, loads the data and fills list 1 with orders before the test body
 * runs. A test then passes a writer the connection, the recording ui, the target folder and one or
 * two datasets, and compares the result with stored expected files byte for byte. The later
 * fixtures make a writer fail at a chosen point: while creating the folder, in the item query, or
 * while writing to disk. They pin down what stays on disk and what the user is told.
 */
#include "apoio_remessa.h"

#include "routing/remittance/consultas_remessa.h"
#include "routing/remittance/exportacao_pathfind.h"
#include "routing/remittance/exportacao_roadnet.h"

#include "common/db/transaction.h"
#include "common/interaction.h"
#include "common/u_zepra.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

using namespace zepra;
using namespace zepra::remessa;
using namespace zepra::remessa::teste;

namespace {

// The orders each test starts with in list 1. 700006 is left out, and 700011 is appended only by
// FalhaNoMeio, so adding an id here changes the expected files of most tests.
const std::vector<long long> kPedidosListados = {700001, 700002, 700003, 700004, 700005,
                                                 700007, 700008, 700009, 700010};

// Fixed opening of the error message; the cause follows it, so callers compare with startsWith.
// The word goes through fromUtf8 because one of the values, "veículos", carries an accent.
QString Falha(const char* objeto) {
    return QStringLiteral("Não foi possível gerar o arquivo de remessa para ") +
           QString::fromUtf8(objeto) + QStringLiteral("! \rOcorreu o seguinte erro: ");
}

// Base fixture. Members are destroyed in reverse order of declaration, so the datasets in q go
// first, then the transaction, and the connection last. Keep conn declared before tx and q.
class Escritores : public ::testing::Test {
protected:
    db::Connection conn = test::connect();
    std::unique_ptr<db::Transaction> tx;
    QTemporaryDir tmp;
    // Records what the writers show. One object serves the whole test, so messages from successive
    // exports add up in it.
    ScriptedInteraction ui;
    ConsultasRemessa q;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Opened before the fixture is loaded, so the rows and lists written by the test belong to
        // this transaction.
        tx = std::make_unique<db::Transaction>(conn);
        CarregaFixture(conn);
        Lista(conn, 1, kPedidosListados);
    }

    /// The export folder: two levels below the temporary one, so the writer makes both.
    QString pasta() const { return tmp.path() + QStringLiteral("/exportacao/empresa70"); }
    /// dd-mm-yyyy of the server's date, as the file names carry it.
    QString data() const { return DataHoraServidor(conn).date().toString(QStringLiteral("dd-MM-yyyy")); }
    // Builds the full path a writer should choose: nome("Pedido", "_1") gives the folder, then
    // Pedido-dd-MM-yyyy_1.txt. The counter comes after the date. Each call asks the server for its
    // date through data(), so it needs a connection that still accepts queries.
    QString nome(const char* base, const char* sufixo = "") const {
        return pasta() + u'/' + QString::fromLatin1(base) + u'-' + data() +
               QString::fromLatin1(sufixo) + QStringLiteral(".txt");
    }
    std::vector<QString> mensagens(MessageKind k) const { return ui.messagesOf(k); }
};

// ---- the single-row files --------------------------------------------------------------

TEST_F(Escritores, PathfindClients) {
    const auto r = ExportaClientesPathFind(conn, ui, pasta(), 70, q.qryRemessaCliente);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_CLIENTE"));
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_clientes.txt"), LeArquivo(r.caminho)));
    EXPECT_TRUE(ui.messages.empty());  // the client writer shows nothing
    // The panel first shows "..." and gets the file's label only afterwards, when the path is
    // known.
    EXPECT_EQ(ui.progressLabels,
              (std::vector<QString>{"...", "Gerando arquivo " + r.caminho + "..."}));
    EXPECT_EQ(ui.lastMaximum, 5);  // panel left as it is
    EXPECT_EQ(ui.lastPosition, 4);
    // The writer closes the dataset it was given, so the caller can pass the same one to another
    // export.
    EXPECT_FALSE(q.qryRemessaCliente.isOpen());
}

// Shares the base name REMESSA_CLIENTE with the PathFind writer, but differs from it in format and
// in announcing success.
TEST_F(Escritores, RoadnetClientsHaveCommaCoordinates) {
    const auto r = ExportaClientesRoadnet(conn, ui, pasta(), 70, q.qryRemessaCliente);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_CLIENTE"));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_clientes.txt"), LeArquivo(r.caminho)));
    EXPECT_EQ(mensagens(MessageKind::Information),
              std::vector<QString>{"Arquivo gerado com sucesso!"});
    EXPECT_EQ(ui.lastMaximum, 5);  // panel still visible
}

// In Geracao mode the product writer ends silently and hides the panel. The initial load goes
// through the same function but does report success.
TEST_F(Escritores, PathfindProductsOfGeneration) {
    const auto r = ExportaProdutosPathFind(conn, ui, pasta(), 70, ModoProdutos::Geracao,
                                           q.qryRemessaProduto);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_PRODUTO"));
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_produtos.txt"), LeArquivo(r.caminho)));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.lastMaximum, 0);  // panel hidden
}

TEST_F(Escritores, InitialLoadProductFiles) {
    Lista(conn, 3, {70, 71});
    Lista(conn, 4, {1});
    const auto p = ExportaProdutosPathFind(conn, ui, pasta(), 70, ModoProdutos::CargaInicial,
                                           q.qryCargaInicialProduto);
    EXPECT_TRUE(p.completo);
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_produtos_carga.txt"), LeArquivo(p.caminho)));
    // Takes the dataset the PathFind writer has just used, so this call also proves that the first
    // one left it fit to be run again.
    const auto r = ExportaProdutosRoadnet(conn, ui, pasta(), 70, 1, q.qryCargaInicialProduto);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_PRODUTO", "_1"));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_produtos_carga.txt"), LeArquivo(r.caminho)));
    // One message from each of the two exports, gathered in the same ui.
    EXPECT_EQ(mensagens(MessageKind::Information),
              (std::vector<QString>{"Arquivo gerado com sucesso!", "Arquivo gerado com sucesso!"}));
}

TEST_F(Escritores, PathfindVehicles) {
    Lista(conn, 2, {7201, 7202, 7203});
    const auto r = ExportaVeiculosPathFind(conn, ui, pasta(), q.qryRemessaVeiculo);
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_VEICULO"));
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_veiculos.txt"), LeArquivo(r.caminho)));
    EXPECT_EQ(mensagens(MessageKind::Information),
              std::vector<QString>{"Arquivo gerado com sucesso!"});
    EXPECT_EQ(ui.lastMaximum, 0);
}

TEST_F(Escritores, EmptyClientQueryStillCreatesTheFile) {
    // Replaces the orders SetUp listed, which leaves the query without rows. No rows counts as
    // success: the result is complete and a file of zero bytes exists.
    Lista(conn, 1, {});
    const auto r = ExportaClientesPathFind(conn, ui, pasta(), 70, q.qryRemessaCliente);
    EXPECT_TRUE(r.completo);
    ASSERT_TRUE(QFileInfo::exists(r.caminho));
    EXPECT_EQ(QFileInfo(r.caminho).size(), 0);
}

// ---- orders: the same files from either item query ------------------------------------

enum class Itens { PorPedido, TodosDeUmaVez };

// Runs each order test twice, once per item query, against the same expected files. The two
// queries must therefore stay interchangeable in output, whatever way they fetch the items.
class Pedidos : public Escritores, public ::testing::WithParamInterface<Itens> {
protected:
    // The two dataset names differ only in the final "s": the singular one is run for a single
    // order at a time, the plural one returns the items of all listed orders at once.
    db::Dataset& itens() {
        return GetParam() == Itens::PorPedido ? q.qryRemessaItensPedido : q.qryRemessaItensPedidos;
    }
};

TEST_P(Pedidos, PathfindOrders) {
    const auto r = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido, itens());
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("REMESSA_PEDIDO"));
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_pedidos.txt"), LeArquivo(r.caminho)));
    EXPECT_EQ(mensagens(MessageKind::Information),
              std::vector<QString>{"Arquivos gerados com sucesso!"});
    EXPECT_EQ(ui.lastMaximum, 0);
    EXPECT_FALSE(itens().isOpen());
}

TEST_P(Pedidos, RoadnetPedidoAndProduto) {
    const auto r = ExportaPedidosRoadnet(conn, ui, pasta(), 70, q.qryRemessaPedido, itens());
    EXPECT_TRUE(r.completo);
    EXPECT_EQ(r.caminho, nome("Pedido"));
    EXPECT_EQ(r.caminhoItens, nome("Produto"));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_pedido.txt"), LeArquivo(r.caminho)));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_produto.txt"), LeArquivo(r.caminhoItens)));
    // Two files are written, but the panel names only the order file.
    EXPECT_EQ(ui.progressLabels,
              (std::vector<QString>{"...", "Gerando arquivo " + r.caminho + "..."}));
    EXPECT_EQ(mensagens(MessageKind::Information),
              std::vector<QString>{"Arquivos gerados com sucesso!"});
}

INSTANTIATE_TEST_SUITE_P(Variantes, Pedidos,
                         ::testing::Values(Itens::PorPedido, Itens::TodosDeUmaVez),
                         [](const auto& info) {
                             // GoogleTest needs these names to be unique and free of spaces and
                             // accents.
                             return info.param == Itens::PorPedido ? "por_pedido" : "todos";
                         });

// A product code as long as the ERP holds it is cut to the 15 positions of the item group; the
// rest of the file does not change.
TEST_F(Escritores, LongProductCodeIsCutInTheItemGroup) {
    conn.execute("UPDATE zepra_ven.produto SET codigo_produto = '3001-FRANGO-INTEIRO-CONGELADO'"
                 " WHERE sequencial_produto = 7103");
    const auto r = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                          q.qryRemessaItensPedidos);
    ASSERT_TRUE(r.completo);
    QByteArray esperado = Esperado("pathfind_pedidos.txt");
    // Makes sure the padded code occurs in the expected file. Without it the replace below would
    // change nothing, and the comparison would no longer test the cut.
    ASSERT_GT(esperado.count("3001           "), 0);
    // Both texts are 15 characters long: "3001" plus 11 spaces, and the first 15 of
    // "3001-FRANGO-INTEIRO-CONGELADO". The columns after the code therefore keep their positions.
    esperado.replace("3001           ", "3001-FRANGO-INT");
    EXPECT_TRUE(MesmosBytes(esperado, LeArquivo(r.caminho)));
}

// ---- names -----------------------------------------------------------------------------

TEST_F(Escritores, DatedNamesNeverOverwrite) {
    // The folder must exist already here, because files are planted in it before any writer has
    // had the chance to create it.
    ASSERT_TRUE(QDir().mkpath(pasta()));
    GravaArquivo(nome("REMESSA_PEDIDO"), "anterior");
    GravaArquivo(nome("REMESSA_PEDIDO", "_1"), "anterior _1");
    const auto p = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                          q.qryRemessaItensPedidos);
    // The plain name and "_1" are taken, so the first free number is 2. The two older files must
    // keep their contents.
    EXPECT_EQ(p.caminho, nome("REMESSA_PEDIDO", "_2"));
    EXPECT_EQ(LeArquivo(nome("REMESSA_PEDIDO")), "anterior");
    EXPECT_EQ(LeArquivo(nome("REMESSA_PEDIDO", "_1")), "anterior _1");

    // Pedido and Produto are numbered each on its own
    GravaArquivo(nome("Pedido"), "anterior");
    const auto r = ExportaPedidosRoadnet(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                         q.qryRemessaItensPedidos);
    EXPECT_EQ(r.caminho, nome("Pedido", "_1"));
    EXPECT_EQ(r.caminhoItens, nome("Produto"));
    // On this second run Pedido and Pedido_1 exist but only the plain Produto does, so the pair
    // comes out as _2 and _1. The name of the item file can't be derived from the order file; take
    // it from caminhoItens.
    const auto s = ExportaPedidosRoadnet(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                         q.qryRemessaItensPedidos);
    EXPECT_EQ(s.caminho, nome("Pedido", "_2"));
    EXPECT_EQ(s.caminhoItens, nome("Produto", "_1"));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_produto.txt"), LeArquivo(s.caminhoItens)));
}

// ---- failures ----------------------------------------------------------------------------

struct CasoFalha {
    // Becomes part of the test name, so it must be unique and plain ASCII, unlike objeto.
    const char* nome;
    // The word the writer puts in its error message, accents included; Falha() builds the expected
    // opening from it.
    const char* objeto;
    // Gives writers with different parameter lists one common signature. Each lambda picks the
    // datasets its writer needs out of ConsultasRemessa.
    std::function<ResultadoArquivo(Escritores&, const db::Connection&, UserInteraction&,
                                   const QString&, ConsultasRemessa&)>
        escreve;
};

class FalhaDePasta : public Escritores, public ::testing::WithParamInterface<CasoFalha> {};

// Each writer must turn a folder failure into exactly one error message that names the folder, and
// return an incomplete result instead of throwing.
TEST_P(FalhaDePasta, MessageAndNotComplete) {
    // a folder below a plain file cannot be created, whoever runs the test
    GravaArquivo(tmp.path() + "/arquivo", "x");
    const QString impossivel = tmp.path() + "/arquivo/exportacao";
    // List 1 is filled by SetUp; these fill the lists used by the vehicle and initial load cases,
    // so an empty list can't be what stops a writer.
    Lista(conn, 2, {7201});
    Lista(conn, 3, {70});
    Lista(conn, 4, {1});
    const auto r = GetParam().escreve(*this, conn, ui, impossivel, q);
    EXPECT_FALSE(r.completo);
    EXPECT_TRUE(r.caminho.isEmpty());  // stopped before a name was chosen
    const auto erros = mensagens(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].startsWith(Falha(GetParam().objeto))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(impossivel)) << erros[0].toStdString();
    EXPECT_TRUE(mensagens(MessageKind::Information).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Escritores, FalhaDePasta,
    ::testing::Values(
        CasoFalha{"clientes_pathfind", "clientes",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaClientesPathFind(c, u, p, 70, q.qryRemessaCliente);
                  }},
        CasoFalha{"produtos_pathfind", "produtos",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaProdutosPathFind(c, u, p, 70, ModoProdutos::Geracao,
                                                     q.qryRemessaProduto);
                  }},
        CasoFalha{"pedidos_pathfind", "pedidos",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaPedidosPathFind(c, u, p, 70, q.qryRemessaPedido,
                                                    q.qryRemessaItensPedidos);
                  }},
        CasoFalha{"veiculos_pathfind", "veículos",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaVeiculosPathFind(c, u, p, q.qryRemessaVeiculo);
                  }},
        CasoFalha{"clientes_roadnet", "clientes",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaClientesRoadnet(c, u, p, 70, q.qryRemessaCliente);
                  }},
        CasoFalha{"pedidos_roadnet", "pedidos",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaPedidosRoadnet(c, u, p, 70, q.qryRemessaPedido,
                                                   q.qryRemessaItensPedidos);
                  }},
        CasoFalha{"produtos_roadnet", "produtos",
                  [](Escritores&, auto& c, auto& u, auto& p, auto& q) {
                      return ExportaProdutosRoadnet(c, u, p, 70, 1, q.qryCargaInicialProduto);
                  }}),
    [](const auto& info) { return std::string(info.param.nome); });

// An item whose rule Q' divides by zero (shipped in bulk, product without any weight) fails
// only in the item query: the orders before it are written, then the order's header.
class FalhaNoMeio : public Escritores {
protected:
    void SetUp() override {
        // Must come first: it opens the transaction and loads the rows the insert below relies on.
        Escritores::SetUp();
        conn.execute(
            "INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, "
            "sequencial_produto, quantidade, valor_unitario, expedido, modo_embarque, "
            "tipo_unidade_medida) VALUES (7000111, 700011, 7105, 5, 2, 1, 'B', 'P')");
        // List 1 is written again in full with the faulty order added, because Lista replaces the
        // former contents.
        std::vector<long long> todos = kPedidosListados;
        todos.push_back(700011);
        Lista(conn, 1, todos);
    }
};

TEST_F(FalhaNoMeio, PathfindKeepsTheLinesWritten) {
    // Computed before the export because nome() queries the server date, and the aborted
    // transaction would refuse that query afterwards.
    const QString esperado = nome("REMESSA_PEDIDO");  // the failure aborts the transaction
    // With the query run per order, the division by zero comes up only when 700011 is reached,
    // after the good orders have been written.
    const auto r = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                          q.qryRemessaItensPedido);
    EXPECT_FALSE(r.completo);
    EXPECT_EQ(r.caminho, esperado);
    const auto erros = mensagens(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].startsWith(Falha("pedidos"))) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains("division by zero")) << erros[0].toStdString();
    EXPECT_TRUE(mensagens(MessageKind::Information).empty());
    // the seven complete lines, then 700011's header without items or line end
    const QByteArray cabecalho = QByteArray(19, ' ') + "7006" + QByteArray(11, ' ') + "O" +
                                 "20261206" + "000000000700011" + "   " + "00000072" +
                                 "CARLOS & FILHO" + QByteArray(26, ' ') + "000010.00";
    // Checks the literal itself: 19+4+11+1+8+15+3+8+14+26+9 = 118, the width of an order header
    // before its items. A miscounted space fails here and not in the byte comparison.
    ASSERT_EQ(cabecalho.size(), 118);
    // kept under a name the routing system does not read; nothing under the final name
    EXPECT_EQ(r.parcial, esperado + ".parcial");
    EXPECT_FALSE(QFileInfo::exists(r.caminho));
    EXPECT_TRUE(erros[0].endsWith("As linhas já gravadas ficaram em \"" + r.parcial + "\"."))
        << erros[0].toStdString();
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_pedidos.txt") + cabecalho, LeArquivo(r.parcial)));
}

// The order line goes to Pedido before its items are queried. After the failure Pedido holds
// 700011 while Produto has nothing for it, and both files stay under their ".parcial" names.
TEST_F(FalhaNoMeio, RoadnetPedidoMayHoldAnOrderWithoutItems) {
    const auto r = ExportaPedidosRoadnet(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                         q.qryRemessaItensPedido);
    EXPECT_FALSE(r.completo);
    ASSERT_EQ(mensagens(MessageKind::Error).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(r.caminho));
    EXPECT_FALSE(QFileInfo::exists(r.caminhoItens));
    EXPECT_EQ(r.parcial, r.caminho + ".parcial");
    EXPECT_EQ(r.parcialItens, r.caminhoItens + ".parcial");
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_pedido.txt") +
                                "700011;7006;72;CARLOS & FILHO;5,000;0,000;5,00\r\n",
                            LeArquivo(r.parcial)));
    EXPECT_TRUE(MesmosBytes(Esperado("roadnet_produto.txt"), LeArquivo(r.parcialItens)));
}

// The query covering all orders includes the bad item, so it fails as soon as it is run for the
// first order. Only that order's header, 118 bytes, has been written by then, whereas the query
// per order keeps all the good orders.
TEST_F(FalhaNoMeio, AllOrdersItemQueryFailsBeforeTheFirstItems) {
    const auto r = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                          q.qryRemessaItensPedidos);
    EXPECT_FALSE(r.completo);
    ASSERT_EQ(mensagens(MessageKind::Error).size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(r.caminho));
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_pedidos.txt").left(118), LeArquivo(r.parcial)));
}

// A disk that fills: the file may not grow past 1000 bytes.
class DiscoCheio : public Escritores {
protected:
    // Limits in force before the test, kept so that TearDown can put them back.
    rlimit anterior{};
    void (*sinalAnterior)(int) = nullptr;
    void limita(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that the writer can report.
        sinalAnterior = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &anterior), 0);
        rlimit novo = anterior;
        // Lowers only the soft limit. The hard limit stays, so a process without privileges can
        // raise the soft one again.
        novo.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &novo), 0);
    }
    // Runs twice in the test below, once by hand and once by GoogleTest. That does no harm, since
    // both calls restore the same saved values.
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &anterior);
        std::signal(SIGXFSZ, sinalAnterior);
    }
};

TEST_F(DiscoCheio, WriteErrorIsTheWritersMessage) {
    // Created before the limit is set, so the failure comes from writing the file and not from
    // preparing the folder.
    ASSERT_TRUE(QDir().mkpath(pasta()));
    limita(1000);
    const auto r = ExportaPedidosPathFind(conn, ui, pasta(), 70, q.qryRemessaPedido,
                                          q.qryRemessaItensPedidos);
    // The limit holds for the whole process, including test output sent to a file, so it is lifted
    // before any check can print.
    TearDown();
    EXPECT_FALSE(r.completo);
    const auto erros = mensagens(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    // Here the cause is the writer's own text about the file, not an error from the database.
    EXPECT_TRUE(erros[0].startsWith(Falha("pedidos") + "Não foi possível gravar o arquivo"))
        << erros[0].toStdString();
    EXPECT_TRUE(mensagens(MessageKind::Information).empty());
    EXPECT_FALSE(QFileInfo::exists(r.caminho));
    // Bytes up to the limit are kept even if the cut falls inside a line, so the partial file is
    // exactly the first 1000 bytes of the full one.
    EXPECT_TRUE(MesmosBytes(Esperado("pathfind_pedidos.txt").left(1000), LeArquivo(r.parcial)));
}

} // namespace
