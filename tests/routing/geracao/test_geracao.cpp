// "&Gerar": every layout branch writes its files into the export folder and records exactly
// the orders whose files were written; the refusals, the questions and the failures stop it.
#include "routing/geracao_remessa.h"
#include "routing/operacoes_roteirizacao.h"

#include "fixture_roteirizacao.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"
#include "routing/remittance/arquivo_remessa.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace zepra;
using routing::PaginaPedidos;
using routing::TGeracaoRemessa;

namespace {

// Adds an export folder of its own to the base data, together with helpers that turn the status
// table into a map. A test takes the starting map from fixos, changes the entries it expects to
// differ, and compares the whole with situacoes, so a stray change to another order also fails.
class Geracao : public test::RoteirizacaoTest {
protected:
    // The database rollback cannot undo files, so they go into a temporary directory that is
    // deleted with the fixture object.
    QTemporaryDir temp;
    QString pasta;

    void SetUp() override {
        // The base must run first: it opens the transaction and inserts the rows that the two
        // updates below change.
        RoteirizacaoTest::SetUp();
        ASSERT_TRUE(temp.isValid());
        pasta = temp.filePath(QStringLiteral("exportacao"));
        ASSERT_TRUE(QDir().mkpath(pasta));  // the Roteirizador text files need it to exist
        // these orders' category does not ask for the SEFAZ check (one test below turns it on)
        conn.execute("UPDATE zepra_ven.categoria_pedido SET consulta_sit_cliente_sefaz = 0");
        // Layout 3 is the default for tests that choose none. A test that needs another layout or
        // folder calls this again before it opens the window.
        defineParametros(3, pasta);
    }

    // Writes the same layout and folder to companies 1 and 2. The update is part of the test's
    // transaction, so it lasts until the next call or the rollback.
    void defineParametros(int layout, const QString& caminho) {
        conn.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = :l,"
                     " caminho_gravacao_arquivo_exp = :c WHERE codigo_empresa IN (1, 2)",
                     {{"l", layout}, {"c", caminho}});
    }

    /// The window of company 1 with the page searched and the orders ticked.
    std::unique_ptr<routing::TF_IntegracaoPedidosRoteirizacao> janelaCom(
        PaginaPedidos pagina, const std::vector<long long>& marcados) {
        auto j = abreJanela(1);
        // The page has to be chosen before the search, which loads the list of the page shown.
        j->estado.pgPedidos = pagina;
        EXPECT_TRUE(j->B_LocalizarClick());
        db::Dataset& d = pagina == PaginaPedidos::Pendentes ? j->Q_Pedidos : j->Q_PedidosEnviados;
        // Ticking comes after the search because it changes rows already loaded. An order that is
        // not in the list is reported by linhaDe, so a wrong number in a test does not pass
        // unnoticed.
        for (long long p : marcados) d.setValue(linhaDe(d, p), QStringLiteral("SELECIONADO"), 1);
        return j;
    }

    /// SEQUENCIAL_PEDIDO -> SITUACAO_INTEGRACAO|NOME_ARQUIVO of every status row.
    std::map<long long, std::string> situacoes() {
        // Joining the two columns lets one comparison check both: order 2003 becomes "E|API". A
        // NULL file name would read as an empty text after the bar.
        std::map<long long, std::string> out;
        const auto r = conn.query("SELECT sequencial_pedido, situacao_integracao, nome_arquivo"
                                  " FROM zepra_ven.pedido_integracao");
        for (const auto& row : r.rows)
            out[row[0].toLongLong()] = (row[1].toString() + u'|' + row[2].toString()).toStdString();
        return out;
    }

    /// Names of the files in the export folder, sorted.
    QStringList arquivos() const { return QDir(pasta).entryList(QDir::Files, QDir::Name); }

    // The status rows as the base data inserts them, in the form situacoes returns. It must be
    // kept in step with the last INSERT of kPedidos; the doubled backslashes here are single ones
    // in that raw string.
    static std::map<long long, std::string> fixos() {
        return {{2001, "E|C:\\Pathfind\\pedidos_01.txt"},
                {2002, "E|C:\\Pathfind\\pedidos_02.txt"},
                {2003, "E|API"},
                {2004, "P|C:\\Pathfind\\pedidos_04.txt"}};
    }

    // Counts CRLF pairs, so a last line without one is not counted: "A\r\nB" gives 1. An
    // unreadable file gives -1, which keeps it apart from an empty one at 0. The file is opened
    // without text mode so that no platform strips the CR before the count.
    static int linhas(const QString& caminho) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return -1;
        return static_cast<int>(f.readAll().count("\r\n"));
    }
};

// One row of the layout table below. The position in prefixos is also the position in the sorted
// folder listing, so a new entry has to be placed by file name, not by the order in which files
// are written.
struct CasoLayout {
    const char* nome;
    int layout;
    std::vector<const char*> prefixos;  // file names of the folder, in name order
    int indicePedidos;                  // which of them is the order file
    bool nomeCompleto;                  // NOME_ARQUIVO is the full path (else the bare name)
    long lidasAntes;                    // writers' queries the server ran before they were asked for
};

class LayoutGeracao : public Geracao, public ::testing::WithParamInterface<CasoLayout> {};

// Follows a full successful click: files, status rows, then both lists. The checks are the same
// for each layout; what differs comes from CasoLayout.
TEST_P(LayoutGeracao, EscreveOsArquivosEMarcaOsPedidosEscritos) {
    const auto& caso = GetParam();
    defineParametros(caso.layout, pasta);
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1002});
    ui.confirmAnswers = {true};
    TGeracaoRemessa g(*j);
    // The counters belong to the connection and opening the window may already have moved them, so
    // only the difference across the click is compared.
    const auto antes = j->Conexao().readAheadCounts();
    g.B_GerarClick();

    ASSERT_FALSE(g.Resultado().interrompida) << g.Resultado().erro.toStdString();
    // every query read ahead was the one its writer asked for next: none run twice
    EXPECT_EQ(j->Conexao().readAheadCounts().taken - antes.taken, caso.lidasAntes);
    EXPECT_EQ(j->Conexao().readAheadCounts().discarded, antes.discarded);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], TGeracaoRemessa::MsgConfirmaPendentes);
    EXPECT_TRUE(ui.messagesOf(MessageKind::Error).empty());
    EXPECT_TRUE(ui.messagesOf(MessageKind::Warning).empty());

    const QStringList nomes = arquivos();
    // Fatal, because the loop below and indicePedidos index into this list and would run past its
    // end if a file were missing.
    ASSERT_EQ(nomes.size(), static_cast<qsizetype>(caso.prefixos.size())) << nomes.join(' ').toStdString();
    for (size_t i = 0; i < caso.prefixos.size(); ++i)
        EXPECT_TRUE(nomes[static_cast<qsizetype>(i)].startsWith(QLatin1String(caso.prefixos[i])))
            << nomes[static_cast<qsizetype>(i)].toStdString();
    ASSERT_EQ(g.Resultado().arquivos.size(), caso.prefixos.size());
    for (const auto& a : g.Resultado().arquivos) {
        EXPECT_TRUE(a.completo);
        EXPECT_TRUE(a.publicado);
        EXPECT_TRUE(QFileInfo::exists(a.caminho)) << a.caminho.toStdString();
    }
    EXPECT_TRUE(g.Resultado().retidos.empty());

    // For Pathfind the index is 1, the REMESSA_PEDIDO file; for Roadnet it is 0, because "Pedido"
    // sorts first.
    const QString arquivoPedidos = QDir(pasta).filePath(nomes[caso.indicePedidos]);
    // Both orders must name the order file, not the client or product file. With layout 3 the text
    // is "E|" and the full path; with layout 1 it is "E|" and the bare PED name.
    const std::string nome =
        ("E|" + (caso.nomeCompleto ? arquivoPedidos : nomes[caso.indicePedidos])).toStdString();
    // Starting from the fixed rows also proves that the four orders already recorded keep their
    // status and file name.
    auto esperado = fixos();
    esperado[1001] = nome;
    esperado[1002] = nome;
    EXPECT_EQ(situacoes(), esperado);
    EXPECT_EQ(g.Resultado().pedidosMarcados, 2);

    // the lists were searched once, at the end: the orders moved to the sent list
    EXPECT_EQ(g.Pesquisas(), 1);
    EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1003}));
    // The click refreshed the pending page, so the sent list has to be searched for before it is
    // read.
    j->estado.pgPedidos = PaginaPedidos::Enviados;
    ASSERT_TRUE(j->B_LocalizarClick());
    // 2004 has a status row too, but with 'P' instead of 'E', and so it stays out of the sent
    // list.
    EXPECT_EQ(pedidos(j->Q_PedidosEnviados), (std::vector<long long>{1001, 1002, 2001, 2002, 2003}));
    EXPECT_FALSE(j->estado.pnlProgressBarVisible);
}

// Value 7 stands for a layout number with no branch of its own and expects exactly what Pathfind
// gives. The last lambda turns nome into the test's name, so nome may hold only letters, digits
// and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutGeracao,
    ::testing::Values(
        CasoLayout{"Roteirizador", 1, {"CLI", "PED"}, 1, false, 0},
        CasoLayout{"Visilog", 2, {"CLI", "PED"}, 1, false, 0},
        CasoLayout{"Pathfind", 3, {"REMESSA_CLIENTE", "REMESSA_PEDIDO", "REMESSA_PRODUTO"}, 1, true, 4},
        CasoLayout{"Roadnet", 5, {"Pedido", "Produto", "REMESSA_CLIENTE"}, 0, true, 3},
        CasoLayout{"OutroValorComoPathfind", 7,
                   {"REMESSA_CLIENTE", "REMESSA_PEDIDO", "REMESSA_PRODUTO"}, 1, true, 4}),
    [](const auto& info) { return std::string(info.param.nome); });

// Three clients' states meet in one run: already sent, due again, and without a row. The client
// table, not the file's text, shows which of them were sent.
TEST_F(Geracao, VisilogSoMandaClientesNovosOuPendentes) {
    defineParametros(2, pasta);
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1002, 1003});
    // Read from the list because order 1002 carries two clients, 300 and the delivery client 200,
    // and the list decides which one counts. Should it be 200, that is also the client of 1003;
    // the expected map still holds, since both entries get the same value.
    const long long c1001 = j->Q_Pedidos.value(linhaDe(j->Q_Pedidos, 1001), "CODIGO_CLIENTE").toLongLong();
    const long long c1002 = j->Q_Pedidos.value(linhaDe(j->Q_Pedidos, 1002), "CODIGO_CLIENTE").toLongLong();
    const long long c1003 = j->Q_Pedidos.value(linhaDe(j->Q_Pedidos, 1003), "CODIGO_CLIENTE").toLongLong();
    // The insert below gives these two clients different states, so they must not be the same
    // client.
    ASSERT_NE(c1001, c1002);
    // 1001's client is known to Visilog; 1002's is due again ("P")
    conn.execute("INSERT INTO zepra_ven.cliente_integracao (codigo_cliente, situacao_integracao, nome_arquivo)"
                 " VALUES (:a, 'E', 'antigo.xls'), (:b, 'P', 'antigo.xls')",
                 {{"a", c1001}, {"b", c1002}});
    ui.confirmAnswers = {true};
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_FALSE(g.Resultado().interrompida) << g.Resultado().erro.toStdString();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), (std::vector<QString>{TGeracaoRemessa::MsgSucesso}));

    // CLI sorts before PED, so the first name is the client file.
    const QString cli = arquivos().at(0);
    ASSERT_TRUE(cli.startsWith("CLI"));
    const auto r = conn.query("SELECT codigo_cliente, situacao_integracao || '|' || nome_arquivo"
                              " FROM zepra_ven.cliente_integracao ORDER BY 1");
    std::map<long long, QString> clientes;
    for (const auto& row : r.rows) clientes[row[0].toLongLong()] = row[1].toString();
    // The client already at 'E' must keep its old file name. If it had been sent again, its entry
    // would carry the new CLI name.
    std::map<long long, QString> esperado{{c1001, "E|antigo.xls"}, {c1002, "E|" + cli}};
    esperado[c1003] = "E|" + cli;  // no row before: new to Visilog
    EXPECT_EQ(clientes, esperado);
    // All three orders gain a status row, including 1001, whose client was left out of the client
    // file: 4 + 3 = 7.
    EXPECT_EQ(situacoes().size(), fixos().size() + 3);
}

// Roadnet reads only its own files: its sent orders are regenerated with the Roadnet writers.
TEST_F(Geracao, EnviadosRegeneramComOsEscritoresRoadnetNoRoadnet) {
    defineParametros(5, pasta);
    // These two orders already have status rows naming Pathfind files, so the run must replace the
    // names instead of adding rows.
    auto j = janelaCom(PaginaPedidos::Enviados, {2001, 2002});
    ui.confirmAnswers = {true};
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_FALSE(g.Resultado().interrompida) << g.Resultado().erro.toStdString();
    EXPECT_EQ(ui.questions, (std::vector<QString>{TGeracaoRemessa::MsgConfirmaEnviados}));
    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 3) << nomes.join(' ').toStdString();
    EXPECT_TRUE(nomes[0].startsWith("Pedido-"));
    EXPECT_TRUE(nomes[1].startsWith("Produto-"));
    EXPECT_TRUE(nomes[2].startsWith("REMESSA_CLIENTE"));
    // semicolon lines, not the Pathfind fixed-width records
    QFile pedido(QDir(pasta).filePath(nomes[0]));
    ASSERT_TRUE(pedido.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhasPedido = pedido.readAll().split('\n');
    // Splitting text that ends in a newline leaves an empty last piece, so two pieces mean at
    // least one complete line.
    ASSERT_GE(linhasPedido.size(), 2);
    EXPECT_TRUE(linhasPedido[0].startsWith("2001;")) << linhasPedido[0].toStdString();
    // Six separators pin the number of fields, so adding or removing a column in the order file
    // fails here.
    EXPECT_EQ(linhasPedido[0].count(';'), 6) << linhasPedido[0].toStdString();
    auto esperado = fixos();
    // Only the ticked orders take the new file name; 2003 is in the same list but unticked and
    // keeps "E|API".
    esperado[2001] = esperado[2002] = ("E|" + QDir(pasta).filePath(nomes[0])).toStdString();
    EXPECT_EQ(situacoes(), esperado);
    // Regenerating does not take an order out of the sent list.
    EXPECT_EQ(pedidos(j->Q_PedidosEnviados), (std::vector<long long>{2001, 2002, 2003}));
}

// The entry a caller without the window uses: the outcome's class says what became of the
// orders named, with nothing written unless it is done.
struct CasoEntrada {
    const char* nome;
    // Orders asked for by number, with no list in which to tick them.
    std::vector<long long> pedidos;
    bool sim;
    operacao::Classe classe;
    // Orders done. A refusal expects 0 even when some of the numbers were valid.
    long long feitos;
    // The numbers that were asked for but are not in the list, returned as data besides being
    // named in the message.
    std::vector<long long> foraDaLista;
    QString mensagem;
};

class EntradaGeracao : public Geracao, public ::testing::WithParamInterface<CasoEntrada> {};

TEST_P(EntradaGeracao, DesfechoDizOQueFoiFeito) {
    const auto& caso = GetParam();
    // No window is opened through abreJanela here, so the test sets the session's company itself,
    // to the same value 1 it passes in the context.
    conn.execute("SELECT zepra_pkg_zepra.set_empresa(1)");
    ui.confirmAnswers = {caso.sim};
    const operacao::Contexto ctx{conn, 1, &ui, nullptr};
    routing::PedidosRemessa pedidos{false, {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                    std::set<long long>(caso.pedidos.begin(), caso.pedidos.end())};
    const routing::ResultadoRemessa r = routing::GeraRemessa(ctx, pedidos);
    EXPECT_EQ(r.desfecho.classe, caso.classe);
    EXPECT_EQ(r.desfecho.feitos, caso.feitos);
    EXPECT_FALSE(r.desfecho.transitorio);
    EXPECT_EQ(r.foraDaLista, caso.foraDaLista);
    EXPECT_EQ(r.desfecho.mensagem, caso.mensagem);
    // Checks both directions at once: a finished run must leave files and a refused one must leave
    // none.
    EXPECT_EQ(arquivos().isEmpty(), caso.classe != operacao::Classe::Concluido);
    if (caso.classe != operacao::Classe::Concluido) {
        EXPECT_EQ(situacoes(), fixos());
    }
}

// One unknown number refuses the whole request: with 1001 and 9999 nothing is written for 1001
// either. A "no" to the question is refused as well, but with an empty message, and that is how a
// caller can tell the two apart.
INSTANTIATE_TEST_SUITE_P(
    Casos, EntradaGeracao,
    ::testing::Values(
        CasoEntrada{"gerada", {1001, 1002}, true, operacao::Classe::Concluido, 2, {}, {}},
        CasoEntrada{"fora_da_lista", {1001, 9999}, true, operacao::Classe::Recusado, 0, {9999},
                    QStringLiteral("pedido(s) fora da lista Pendentes do período: 9999")},
        CasoEntrada{"resposta_nao", {1001}, false, operacao::Classe::Recusado, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Geracao, RespostaNaoNaoEscreveNada) {
    for (int layout : {1, 2, 3, 5}) {
        defineParametros(layout, pasta);
        // Clears the questions and messages of the previous layout, so the counts below belong to
        // this pass alone.
        ui = {};
        auto j = janelaCom(PaginaPedidos::Pendentes, {1001});
        ui.confirmAnswers = {false};
        TGeracaoRemessa g(*j);
        g.B_GerarClick();
        EXPECT_TRUE(g.Resultado().interrompida) << layout;
        // Shows that the run reached the question and stopped on its answer, not earlier for some
        // other reason.
        EXPECT_EQ(ui.questions.size(), 1u) << layout;
        EXPECT_TRUE(ui.messages.empty()) << layout;
        // The folder is shared by all passes, so this check relies on each earlier layout having
        // written nothing as well.
        EXPECT_TRUE(arquivos().isEmpty()) << layout;
        EXPECT_EQ(situacoes(), fixos()) << layout;
        EXPECT_FALSE(j->estado.pnlProgressBarVisible);
    }
}

TEST_F(Geracao, SemPedidoMarcado) {
    struct Caso {
        int layout;
        std::vector<QString> erros;
    };
    // Layouts 3 and 5 report the missing selection as an error. Layouts 1 and 2 end without one,
    // and in neither case is there a success message or a file.
    for (const Caso& c : {Caso{3, {TGeracaoRemessa::MsgSemPedido}}, Caso{5, {TGeracaoRemessa::MsgSemPedido}},
                          Caso{1, {}}, Caso{2, {}}}) {
        defineParametros(c.layout, pasta);
        ui = {};
        auto j = janelaCom(PaginaPedidos::Pendentes, {});
        // A "yes" is ready in case the question is asked, so an empty outcome cannot come from a
        // refused confirmation.
        ui.confirmAnswers = {true};
        TGeracaoRemessa g(*j);
        g.B_GerarClick();
        EXPECT_EQ(ui.messagesOf(MessageKind::Error), c.erros) << c.layout;
        EXPECT_TRUE(ui.messagesOf(MessageKind::Information).empty()) << c.layout;
        EXPECT_TRUE(arquivos().isEmpty()) << c.layout;
        EXPECT_EQ(situacoes(), fixos()) << c.layout;
    }
}

TEST_F(Geracao, PastaVaziaRecusada) {
    for (int layout : {3, 5, 1}) {
        // Three spaces, not an empty text: a path of blanks alone has to count as no path.
        defineParametros(layout, QStringLiteral("   "));
        ui = {};
        auto j = janelaCom(PaginaPedidos::Pendentes, {1001});
        ui.confirmAnswers = {true};
        TGeracaoRemessa g(*j);
        g.B_GerarClick();
        EXPECT_TRUE(g.Resultado().interrompida) << layout;
        EXPECT_EQ(ui.messagesOf(MessageKind::Error),
                  (std::vector<QString>{remessa::MsgCaminhoExportacaoVazio})) << layout;
        EXPECT_EQ(situacoes(), fixos()) << layout;
        EXPECT_FALSE(j->estado.pnlProgressBarVisible);
    }
}

TEST_F(Geracao, EscritorQueFalhaNaoMarcaPedido) {
    // the folder cannot be created: a file stands where its parent should be
    QFile bloqueio(temp.filePath("bloqueio"));
    // Opening for writing is what creates the file. A regular file in the way of a directory
    // blocks it for any user, whereas a folder without write permission would not stop an
    // administrator.
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    const QString impossivel = temp.filePath("bloqueio/exportacao");
    struct Caso {
        int layout;
        MessageKind tipo;
        const char* inicio;  // of every message of that kind
    };
    // The message kind depends on the layout: 3 and 5 report an error, 2 a warning, each with its
    // own opening words.
    for (const Caso& c : {Caso{3, MessageKind::Error, "Não foi possível gerar o arquivo de remessa para "},
                          Caso{5, MessageKind::Error, "Não foi possível gerar o arquivo de remessa para "},
                          Caso{2, MessageKind::Warning, "Erro ao Salvar o arquivo no caminho "}}) {
        const int layout = c.layout;
        defineParametros(layout, impossivel);
        ui = {};
        auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1002});
        ui.confirmAnswers = {true};
        TGeracaoRemessa g(*j);
        g.B_GerarClick();
        const auto erros = ui.messagesOf(c.tipo);
        // Without this the loop below would pass on an empty list and a silent failure would go
        // unnoticed.
        ASSERT_FALSE(erros.empty()) << layout;
        for (const auto& e : erros)
            EXPECT_TRUE(e.startsWith(QString::fromUtf8(c.inicio))) << e.toStdString();
        EXPECT_TRUE(ui.messagesOf(MessageKind::Information).empty()) << layout;  // no false success
        for (const auto& a : g.Resultado().arquivos) EXPECT_FALSE(a.completo) << a.caminho.toStdString();
        EXPECT_EQ(g.Resultado().pedidosMarcados, 0) << layout;
        EXPECT_EQ(g.Resultado().clientesMarcados, 0) << layout;
        // Layout 2 also records clients, so a failed write must leave that table empty as well.
        EXPECT_TRUE(conn.query("SELECT 1 FROM zepra_ven.cliente_integracao").rows.empty()) << layout;
        EXPECT_EQ(situacoes(), fixos()) << layout;
        // The orders stay pending, so the user can try again once the folder can be written.
        EXPECT_EQ(pedidos(j->Q_Pedidos), (std::vector<long long>{1001, 1002, 1003})) << layout;
    }
}

TEST_F(Geracao, PedidoMarcadoEscondidoPeloFiltroVaiAoArquivoSemSerMarcado) {
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1002});
    // Set after the ticking: 1002 keeps its tick in the dataset while the grid no longer shows it.
    // File contents follow the dataset, and the recording follows what the grid shows.
    j->cxGridPendentesDBTV.setBaseFilter([](const db::Dataset& d, size_t r) {
        return d.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong() != 1002;
    });
    ui.confirmAnswers = {true};
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_FALSE(g.Resultado().interrompida) << g.Resultado().erro.toStdString();
    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 3);
    // Index 1 is the order file of layout 3, between the client and product files by name.
    const QString pedidosArq = QDir(pasta).filePath(nomes[1]);
    EXPECT_EQ(linhas(pedidosArq), 2);  // both ticked orders are in the file
    auto esperado = fixos();
    esperado[1001] = ("E|" + pedidosArq).toStdString();  // only the shown one is recorded
    EXPECT_EQ(situacoes(), esperado);
    // The order that went out unrecorded is reported with its reason, so the difference between
    // file and status table is not silent.
    ASSERT_EQ(g.Resultado().retidos.size(), 1u);
    EXPECT_EQ(g.Resultado().retidos[0].pedido, 1002);
    EXPECT_EQ(g.Resultado().retidos[0].motivo,
              QStringLiteral("oculto pelo filtro da lista: não registrado como enviado"));
}

TEST_F(Geracao, ConsultaSefazAntesDaPergunta) {
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1002});
    std::vector<std::string> passos;
    TGeracaoRemessa g(*j);
    // Takes the place of the real check, which makes both its timing and its effect visible to the
    // test. Having no question asked yet proves that the check runs first, so the user confirms
    // only what is left ticked.
    g.ConsultaSefaz = [&](routing::TF_IntegracaoPedidosRoteirizacao& janela) {
        passos.push_back("sefaz");
        EXPECT_EQ(ui.questions.size(), 0u);
        // a blocked client's order is unticked by the check and does not go out
        janela.Q_Pedidos.setValue(linhaDe(janela.Q_Pedidos, 1002), QStringLiteral("SELECIONADO"), 0);
    };
    ui.confirmAnswers = {true};
    g.B_GerarClick();
    ASSERT_EQ(passos.size(), 1u);
    auto esperado = fixos();
    esperado[1001] = ("E|" + QDir(pasta).filePath(arquivos().at(1))).toStdString();
    EXPECT_EQ(situacoes(), esperado);
    // 1002 was ticked when the click began and unticked by the check, and the result keeps it with
    // the reason instead of dropping it.
    ASSERT_EQ(g.Resultado().retidos.size(), 1u);
    EXPECT_EQ(g.Resultado().retidos[0].pedido, 1002);
    EXPECT_EQ(g.Resultado().retidos[0].motivo, QStringLiteral("bloqueado na SEFAZ (cliente não habilitado)"));

    // the sent page does not run it
    passos.clear();
    auto e = janelaCom(PaginaPedidos::Enviados, {2001});
    TGeracaoRemessa g2(*e);
    // The copied function still refers to the same passos, so a run from the second window would
    // add to the vector just cleared.
    g2.ConsultaSefaz = g.ConsultaSefaz;
    ui.confirmAnswers = {true};
    g2.B_GerarClick();
    EXPECT_TRUE(passos.empty());
}

TEST_F(Geracao, ConsultaSefazDoRegistroRodaNaPaginaPendentes) {
    // the category asks for the check; without NF-e settings for the company the registry
    // cannot answer, and the check's own handling leaves the order ticked
    conn.execute("UPDATE zepra_ven.categoria_pedido SET consulta_sit_cliente_sefaz = 1");
    // ConsultaSefaz is not replaced in this test, so the click goes through the check the
    // generator has by default.
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001});
    ui.confirmAnswers = {true};
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_FALSE(g.Resultado().interrompida) << g.Resultado().erro.toStdString();
    const QString consultando = registry::TF_ConsultaClienteSefazMultiSelecao::TextoConsultando + "1001";
    // The progress label with the order's number is the evidence that the check ran, since its
    // outcome leaves the order as it was.
    EXPECT_NE(std::find(ui.progressLabels.begin(), ui.progressLabels.end(), consultando),
              ui.progressLabels.end());
    auto esperado = fixos();
    esperado[1001] = ("E|" + QDir(pasta).filePath(arquivos().at(1))).toStdString();
    EXPECT_EQ(situacoes(), esperado);
}

TEST_F(Geracao, ConsultaSefazQueFalhaEncerraOClique) {
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001});
    TGeracaoRemessa g(*j);
    // No answer is scripted because the question must not be reached. The exception has to be
    // caught inside the click, and its text becomes the result's erro.
    g.ConsultaSefaz = [](routing::TF_IntegracaoPedidosRoteirizacao&) {
        throw std::runtime_error("falha na consulta");
    };
    g.B_GerarClick();
    EXPECT_TRUE(g.Resultado().interrompida);
    EXPECT_EQ(g.Resultado().erro, QStringLiteral("falha na consulta"));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(situacoes(), fixos());
    // The progress bar must be hidden on the failure path too, or the window would look busy after
    // the click has ended.
    EXPECT_FALSE(j->estado.pnlProgressBarVisible);
}

TEST_F(Geracao, LayoutRavexEntregaOPedidoAoMonitoramento) {
    // no Ravex API configured for this database: the monitoring window says so in red and
    // nothing is written, no question asked, no SEFAZ check run, no file
    defineParametros(4, pasta);
    // Has no WHERE clause, so it changes each company's parameters; the rollback restores them.
    conn.execute("UPDATE zepra_ven.parametros SET layout_integracao = 'X', id_api_ravex = NULL");
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001});
    // Confirms that the window took up layout 4 before the click is tested.
    ASSERT_EQ(j->estado.B_GerarCaption, QStringLiteral("Enviar"));
    TGeracaoRemessa g(*j);
    bool sefaz = false;
    g.ConsultaSefaz = [&sefaz](routing::TF_IntegracaoPedidosRoteirizacao&) { sefaz = true; };
    g.B_GerarClick();
    EXPECT_FALSE(sefaz);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(g.Resultado().interrompida);
    EXPECT_TRUE(g.Resultado().arquivos.empty());
    // Fatal, because calling back() on an empty list is undefined.
    ASSERT_FALSE(ui.logs.empty());
    EXPECT_EQ(ui.logs.back().color, LogColor::Red);
    EXPECT_TRUE(ui.logs.back().text.startsWith(QStringLiteral("Atenção, API para comunicação")))
        << ui.logs.back().text.toStdString();
    EXPECT_EQ(situacoes(), fixos());
    EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
}

TEST_F(Geracao, CarregaPedidosSelecionadosLeTodosOsRegistros) {
    auto j = janelaCom(PaginaPedidos::Pendentes, {1001, 1003});
    // Hides every row, so a count of 2 can only come from the dataset's ticks and not from what
    // the grid shows.
    j->cxGridPendentesDBTV.setBaseFilter([](const db::Dataset&, size_t) { return false; });
    TGeracaoRemessa g(*j);
    EXPECT_EQ(g.CarregaPedidosSelecionados(j->Q_Pedidos), 2);
    // The selected numbers are left in this table under key 1, where SQL can join to them; here
    // they are read back over the same connection.
    const auto r = conn.query("SELECT numero FROM zepra.clausula_in WHERE chave = 1 ORDER BY 1");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toLongLong(), 1001);
    EXPECT_EQ(r.rows[1][0].toLongLong(), 1003);
    j->Q_Pedidos.close();
    // A closed list counts as no selection. The call must also remove the two numbers left by the
    // previous one, or a later query would still pick up 1001 and 1003.
    EXPECT_EQ(g.CarregaPedidosSelecionados(j->Q_Pedidos), 0);
    EXPECT_TRUE(conn.query("SELECT numero FROM zepra.clausula_in WHERE chave = 1").rows.empty());
}

} // namespace
