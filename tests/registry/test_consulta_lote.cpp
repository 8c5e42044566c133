// The batch SEFAZ client check over the routing window's pending list, against the fake
// NF-e manager service.
#include "lote_fixture.h"

#include <gtest/gtest.h>

#include <QDate>

#include <map>
#include <memory>
#include <string>
#include <vector>

using zepra::fakes::FakeNfeManager;
using zepra::registry::F_ConsultaClienteSefazMultiSelecao;
using zepra::registry::TF_ConsultaClienteSefazMultiSelecao;

namespace zepra::test {
namespace {

// The first three are the situations a row shows when its check went through; a failed step puts
// an error text in the same column. The word in the next constant is the blocked column's
// negative, whose counterpart "SIM" is written out in the rows.
const QString hab = "HABILITADO", bloq = "BLOQUEADO", isento = "ISENTO";
const QString nao = QString::fromUtf8("NÃO");

// Nine orders are listed and eight ticked. Order 9 is left out for lack of a tick, and order 8 is
// ticked but needs no check, so seven result rows are expected. The same run is then read from
// several sides: rows, order status, ticks, requests, the two history tables, progress and the
// next search.
TEST_F(ConsultaLote, ChecksTheTickedOrdersBlocksAndUnticks) {
    marca({1, 2, 3, 4, 5, 6, 7, 8});
    auto c = consulta();
    int janelas = 0;
    // The callback takes the window's place. FormShow is what runs the check, so a callback that
    // left it out would leave the rows empty. The global pointer must already name this object in
    // here and be null again once the call returns.
    c->MostraModal = [&janelas](Consulta& f) {
        ++janelas;
        EXPECT_EQ(F_ConsultaClienteSefazMultiSelecao, &f);
        f.FormShow();
    };
    c->gerenciaConsultaClienteSefaz();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(F_ConsultaClienteSefazMultiSelecao, nullptr);

    const QString carlos = "    1001-CARLOS";
    // The client text is the code padded to eight places, a hyphen and the salesman, not the
    // client's name. Orders 2 and 7 therefore belong to the same client 1002 under two salesmen.
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{
                              {1, carlos, hab, nao, "Green"},
                              {2, QString::fromUtf8("    1002-OLIVEIRA REPRESENTAÇÕES"), bloq, "SIM", "Red"},
                              {3, "    1003-CARLOS", hab, nao, "Green"},
                              {4, "    1007-CARLOS", hab, nao, "Green"},
                              {5, "    1010-CARLOS", bloq, "SIM", "Red"},
                              {6, "    1011-CARLOS", isento, nao, "Green"},
                              {7, "    1002-CARLOS", bloq, "SIM", "Red"},
                          }));
    // ISENTO is stored as "H" like HABILITADO (order 6), so the stored letter alone does not tell
    // the two apart. Orders 8 and 9, which the check passed over, show "-".
    EXPECT_EQ(situacoes(), (std::map<long long, std::string>{
                               {1, "H"}, {2, "B"}, {3, "H"}, {4, "H"}, {5, "B"}, {6, "H"}, {7, "B"}, {8, "-"}, {9, "-"}}));
    // Eight ticks less the blocked 2, 5 and 7. Order 8 keeps its tick because being passed over is
    // no refusal.
    EXPECT_EQ(marcados(), (std::vector<long long>{1, 3, 4, 6, 8}));
    // The flag speaks of the last record alone and cannot answer whether anything in the batch was
    // blocked: order 7 was, yet 8 and 9 came after it.
    EXPECT_FALSE(c->bloqueado) << "cleared at every record, the skipped last ones too";

    // the natural person is not queried; the client of 2 and 7 twice, the second from the cache
    EXPECT_EQ(servico->total(), 5);
    // Order 3 belongs to this natural person. Seven rows less that one leave six queries, and the
    // repeat for client 1002 brings the requests down to five.
    EXPECT_EQ(servico->requisicoesPara("111.456.789-20"), 0);
    EXPECT_EQ(servico->requisicoesPara(FakeNfeManager::CnpjNaoHabilitado), 1);

    // occurrences: one per queried order, with the answer and its file name
    const QString hoje = QDate::currentDate().toString("ddMMyyyy");
    // The user and the dates are compared inside the database, which gives back booleans, so the
    // test depends on neither the login nor the clock of the machine it runs on. Ordering by the
    // sequence number gives the order of writing.
    const auto oc = conn.query(
        "SELECT codigo_cliente, tipo_consulta, tipo_ocorrencia, historico, usuario = session_user,"
        " nome_arquivo, arquivo, data = data_criacao, data >= localtimestamp(0) - interval '1 hour'"
        " FROM zepra_fin.ocorrencia_cliente ORDER BY sequencial_ocorrencia_cliente");
    // One more than the five requests, because a query answered by the cache writes its occurrence
    // too. The assertion stops the test here, as the loop below indexes the rows.
    ASSERT_EQ(oc.rows.size(), 6u);
    const std::vector<std::pair<int, const char*>> esperadas = {
        {1001, "40.110.133/0001-35"}, {1002, "40.210.233/0001-33"}, {1007, "40.710.733/0001-34"},
        {1010, "41.011.033/0001-14"}, {1011, "41.111.133/0001-12"}, {1002, "40.210.233/0001-33"}};
    for (size_t i = 0; i < esperadas.size(); ++i) {
        const auto& r = oc.rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r[0].toInt(), esperadas[i].first);
        EXPECT_EQ(r[1].toString(), "Z");
        EXPECT_EQ(r[2].toInt(), 0);
        EXPECT_EQ(r[3].toString(), QString::fromUtf8("Consulta Automática Sefaz"));
        EXPECT_TRUE(r[4].toBool());
        // The name is the formatted number, slash included, with the date directly behind the
        // check digits.
        EXPECT_EQ(r[5].toString(), QString::fromLatin1(esperadas[i].second) + hoje + ".xml");
        EXPECT_TRUE(r[7].toBool());
        EXPECT_TRUE(r[8].toBool());
    }
    // Client 1002's answer is compared whole, so the text must survive both the way from the
    // service and the way through the cache unchanged.
    const std::string xml1002 = servico->respostaPadrao(FakeNfeManager::CnpjNaoHabilitado, "MG").corpo;
    EXPECT_EQ(oc.rows[1][6].toString().toStdString(), xml1002);
    EXPECT_EQ(oc.rows[5][6].toString().toStdString(), xml1002) << "the cached answer of the same day";
    EXPECT_TRUE(oc.rows[4][6].toString().startsWith("EspdManNFeException|")) << "the exception text as answered";

    // block history: one row per blocked order
    const auto hb = conn.query(
        "SELECT codigo_cliente, motivo, tipo, tipo_motivo, usuario = session_user,"
        " data >= localtimestamp(0) - interval '1 hour'"
        " FROM zepra_fin.historico_bloqueio_cliente ORDER BY id_historico_bloqueio");
    // The history counts orders, not clients: 1002 appears twice, for orders 2 and 7.
    ASSERT_EQ(hb.rows.size(), 3u);
    const std::vector<int> bloqueados = {1002, 1010, 1002};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hb.rows[i][0].toInt(), bloqueados[i]);
        EXPECT_EQ(hb.rows[i][1].toString(), "NEGATIVADO - INATIVO NA SEFAZ");
        EXPECT_EQ(hb.rows[i][2].toString(), "B");
        EXPECT_EQ(hb.rows[i][3].toInt(), 7);
        EXPECT_TRUE(hb.rows[i][4].toBool());
        EXPECT_TRUE(hb.rows[i][5].toBool());
    }

    // progress: one step per record of the list, the label names the order being checked
    EXPECT_EQ(ui.lastPosition, 9);
    // The maximum is the length of the whole pending list, not the seven orders checked, so
    // records that are passed over move the bar too.
    EXPECT_EQ(ui.lastMaximum, 9);
    EXPECT_TRUE(std::find(ui.progressLabels.begin(), ui.progressLabels.end(),
                          "Consultando o Pedido... 7") != ui.progressLabels.end());
    // Order 8 moves the bar but never reaches the label, which is why the label still names order
    // 7 at the end.
    EXPECT_TRUE(std::find(ui.progressLabels.begin(), ui.progressLabels.end(),
                          "Consultando o Pedido... 8") == ui.progressLabels.end());
    EXPECT_EQ(c->lblConsultandoPedido, "Consultando o Pedido... 7");

    // the next search lists the blocked orders as inconsistent, and no longer as pending
    localiza(routing::PaginaPedidos::Inconsistentes);
    // The rows are read after a new search, so this shows what the check left in the database and
    // not what the window still held in memory.
    std::vector<long long> inconsistentes;
    for (size_t r = 0; r < janela->Q_PedidosInconsistente.rowCount(); ++r) {
        inconsistentes.push_back(janela->Q_PedidosInconsistente.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
        EXPECT_EQ(janela->Q_PedidosInconsistente.value(r, "SITUACAO_SINTEGRA").toString(), "Bloqueado na SEFAZ");
    }
    EXPECT_EQ(inconsistentes, (std::vector<long long>{2, 5, 7}));
    localiza(routing::PaginaPedidos::Pendentes);
    // Nine pending orders less the three blocked ones.
    EXPECT_EQ(janela->Q_Pedidos.rowCount(), 6u);
}

// Both ways of having nothing to do are tried: no tick at all, and a tick only on order 8, which
// needs no check.
TEST_F(ConsultaLote, NoTickedOrderNeedingTheCheckShowsNothingAndWritesNothing) {
    for (const std::vector<long long>& marcar : {std::vector<long long>{}, {8}}) {
        marca(marcar);
        auto c = consulta();
        // Set beforehand so that the later false proves the call clears it, even when no window
        // opens and no row is made.
        c->bloqueado = true;
        bool mostrou = false;
        c->MostraModal = [&mostrou](Consulta&) { mostrou = true; };
        c->gerenciaConsultaClienteSefaz();
        EXPECT_FALSE(mostrou);
        EXPECT_FALSE(c->bloqueado);
        EXPECT_EQ(c->memPedidos.rowCount(), 0u);
        EXPECT_EQ(marcados(), marcar);
    }
    // Counted after the loop, so the zeros cover both rounds.
    EXPECT_EQ(servico->total(), 0);
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente"), 0);
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.pedido WHERE situacao_sintegra IS NOT NULL"), 0);
}

// With no callback set, gerenciaConsultaClienteSefaz has to run the check itself. Order 3 belongs
// to a natural person, who is taken as enabled without a query, so the status "H" is written and
// the occurrence table stays empty.
TEST_F(ConsultaLote, WithoutAWindowTheCheckRunsDirectly) {
    marca({3});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{{3, "    1003-CARLOS", hab, nao, "Green"}}));
    EXPECT_EQ(situacoes().at(3), "H");
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente"), 0) << "no occurrence for a natural person";
}

// A trigger makes one insert fail in the middle of the batch. Its function lives in pg_temp, so it
// belongs to this database session alone.
TEST_F(ConsultaLote, AFailedStepGivesTheErrorRowKeepsEarlierStepsAndTheLoopGoesOn) {
    // the block history of client 1010 fails; its occurrence was written before
    conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.falha() RETURNS trigger LANGUAGE plpgsql AS
  $$ BEGIN IF NEW.codigo_cliente = 1010 THEN RAISE EXCEPTION 'histórico indisponível'; END IF; RETURN NEW; END $$;
CREATE TRIGGER falha BEFORE INSERT ON zepra_fin.historico_bloqueio_cliente
  FOR EACH ROW EXECUTE FUNCTION pg_temp.falha();
)SQL");
    // The failing order sits between two good ones, so the rows show that the loop neither stops
    // before it nor ends with it.
    marca({4, 5, 6});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    // Order 5 was answered as blocked, yet its row says not blocked: the error text replaces the
    // situation, and only the red colour is shared with a real block.
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{
                              {4, "    1007-CARLOS", hab, nao, "Green"},
                              {5, "    1010-CARLOS", "***ERRO NA CONSULTA A SEFAZ***", nao, "Red"},
                              {6, "    1011-CARLOS", isento, nao, "Green"},
                          }));
    EXPECT_EQ(marcados(), (std::vector<long long>{4, 5, 6})) << "the failed order stays ticked";
    const auto s = situacoes();
    // The status is written after the block history, so the failing insert leaves the order
    // without one and it can be checked again.
    EXPECT_EQ(s.at(5), "-");
    EXPECT_EQ(s.at(6), "H");
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente WHERE codigo_cliente = 1010"), 1);
    // Orders 4 and 6 are not blocked and the insert for 5 failed, hence none.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.historico_bloqueio_cliente"), 0);
    // One failed order gives one log entry, which carries the database's own message.
    ASSERT_EQ(ui.logs.size(), 1u);
    EXPECT_TRUE(ui.logs[0].text.contains(QString::fromUtf8("histórico indisponível"))) << ui.logs[0].text.toStdString();
}

// A query that ends without an answer is no error row: it counts as ISENTO, is stored as "H" and
// blocks nobody. Clients 1002 and 1010, blocked in the first test, pass here.
TEST_F(ConsultaLote, ServiceDownMeansIsentoAndTheOrdersStayTicked) {
    apontaServico("127.0.0.1", portaFechada(), "DEMO", "demo", "demo");
    marca({1, 2, 5});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{
                              {1, "    1001-CARLOS", isento, nao, "Green"},
                              {2, QString::fromUtf8("    1002-OLIVEIRA REPRESENTAÇÕES"), isento, nao, "Green"},
                              {5, "    1010-CARLOS", isento, nao, "Green"},
                          }));
    EXPECT_EQ(marcados(), (std::vector<long long>{1, 2, 5}));
    // no answer: the occurrence has neither file name nor file
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente WHERE nome_arquivo IS NULL AND arquivo IS NULL"), 3);
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.pedido WHERE situacao_sintegra = 'H'"), 3);
}

// Unlike a service that cannot be reached, a client number or state that fails the check before
// sending gives an error row, no status and no occurrence.
TEST_F(ConsultaLote, AMalformedClientNumberOrStateGivesTheErrorRowAndNoRequest) {
    conn.executeScript(
        "UPDATE zepra_fin.cliente SET cgc = '40.110.133/0001-36' WHERE codigo_cliente = 1001;"  // check digit
        "UPDATE zepra_fin.cliente SET cgc = '40.710.733/0001-34;x' WHERE codigo_cliente = 1007;");
    // a client abroad: its state is no federal unit
    conn.executeScript("INSERT INTO zepra_mat.estado (uf, nome) VALUES ('EX', 'Exterior');"
                       "UPDATE zepra_fin.cliente SET uf = 'EX' WHERE codigo_cliente = 1011;");
    // The client data was changed after the fixture's search, so the list is searched again. The
    // count of nine then shows that odd client data does not drop an order from it.
    localiza(routing::PaginaPedidos::Pendentes);
    ASSERT_EQ(janela->Q_Pedidos.rowCount(), 9u);
    // Ticked out of order on purpose: the rows and the log entries follow the list (1, 2, 4, 6),
    // not the order of ticking.
    marca({1, 4, 6, 2});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    const QString erro = "***ERRO NA CONSULTA A SEFAZ***";
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{
                              {1, "    1001-CARLOS", erro, nao, "Red"},
                              {2, QString::fromUtf8("    1002-OLIVEIRA REPRESENTAÇÕES"), bloq, "SIM", "Red"},
                              {4, "    1007-CARLOS", erro, nao, "Red"},
                              {6, "    1011-CARLOS", erro, nao, "Red"},
                          }));
    EXPECT_EQ(servico->total(), 1) << "only the well-formed client was queried";
    EXPECT_EQ(marcados(), (std::vector<long long>{1, 4, 6})) << "failed orders stay ticked, the blocked one not";
    const auto s = situacoes();
    EXPECT_EQ(s.at(1), "-");
    EXPECT_EQ(s.at(4), "-");
    EXPECT_EQ(s.at(6), "-");
    // The refusal comes before the occurrence is written, so only client 1002 has one.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente WHERE codigo_cliente <> 1002"), 0);
    EXPECT_EQ(contar("SELECT count(*) FROM zepra.cache_cadastro WHERE cnpj <> '40.210.233/0001-33'"), 0);
    // Entries follow the rows: the check digit of order 1, the stray characters of order 4, the
    // state of order 6.
    ASSERT_EQ(ui.logs.size(), 3u);
    EXPECT_TRUE(ui.logs[0].text.contains(QString::fromUtf8("dígitos verificadores"))) << ui.logs[0].text.toStdString();
    EXPECT_TRUE(ui.logs[1].text.contains(QString::fromUtf8("caracteres"))) << ui.logs[1].text.toStdString();
    EXPECT_TRUE(ui.logs[2].text.contains(QString::fromUtf8("UF inválida"))) << ui.logs[2].text.toStdString();
}

TEST_F(ConsultaLote, AnAnswerOverTheSizeLimitIsIsentoAndNothingOfItIsStored) {
    std::string xml = servico->respostaPadrao(FakeNfeManager::CnpjHabilitado, "SP").corpo;
    // The filler goes in before the closing tag, so the answer stays well-formed and would read as
    // enabled. ISENTO can therefore only come from its size.
    xml.insert(xml.rfind("</retConsCad>"), "<obs>" + std::string(2 * 1024 * 1024, 'x') + "</obs>");
    fakes::RespostaFake grande;
    grande.corpo = xml;
    servico->defineResposta(FakeNfeManager::CnpjHabilitado, grande);
    marca({1});
    auto c = consulta();
    c->gerenciaConsultaClienteSefaz();
    EXPECT_EQ(linhas(*c), (std::vector<Linha>{{1, "    1001-CARLOS", isento, nao, "Green"}}));
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente"
                     " WHERE codigo_cliente = 1001 AND nome_arquivo IS NULL AND arquivo IS NULL"), 1);
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_fin.ocorrencia_cliente WHERE arquivo IS NOT NULL"), 0);
    EXPECT_EQ(marcados(), (std::vector<long long>{1}));
}

TEST_F(ConsultaLote, RowColours) {
    auto c = consulta();
    // Names are trimmed before they are compared, and an unknown name, an empty text and a null
    // all fall back to black.
    for (const char* cor : std::vector<const char*>{"Green", " Red ", "clBlack", "", nullptr})
        c->memPedidos.appendRow({1.0, "c", "s", "b", cor ? QVariant(QString::fromLatin1(cor)) : QVariant()});
    const std::vector<grid::Color> esperadas = {grid::Color::green(), grid::Color::red(), grid::Color::black(),
                                                grid::Color::black(), grid::Color::black()};
    // The colour is asked for in two ways, from the draw handler and from the view. The view may
    // give no value, which counts as black.
    for (size_t r = 0; r < esperadas.size(); ++r) {
        EXPECT_EQ(c->cxGridConsultaViewCustomDrawCell(r), esperadas[r]) << r;
        EXPECT_EQ(c->cxGridConsultaView.rowTextColor(r).value_or(grid::Color::black()), esperadas[r]) << r;
    }
    const auto visiveis = c->cxGridConsultaView.definition().visibleColumns();
    std::vector<QString> titulos;
    for (const auto* col : visiveis) titulos.push_back(col->caption);
    EXPECT_EQ(titulos, (std::vector<QString>{"Pedido", "Cliente", "CNPJ/CPF", QString::fromUtf8("Situação Sefaz"),
                                             "Bloqueado", "Motivo"}));
    EXPECT_EQ(visiveis[1]->field, "NOME_CLIENTE") << "the client by name, not code and salesman";
}

TEST(ConsultaLoteTextos, ClientTextAndFileName) {
    EXPECT_EQ(Consulta::TextoCliente(1001, "CARLOS"), "    1001-CARLOS");
    // The padding is a minimum width: nine digits are not cut to eight. An empty salesman still
    // leaves the hyphen.
    EXPECT_EQ(Consulta::TextoCliente(123456789, ""), "123456789-");
    // Day and month are padded to two digits, so 7 March 2025 becomes 07032025 right after the
    // check digits 35.
    EXPECT_EQ(Consulta::NomeArquivoOcorrencia("40.110.133/0001-35", QDate(2025, 3, 7)), "40.110.133/0001-3507032025.xml");
}

// The module runs without an explicit transaction: every statement stands on its own.
class ConsultaLoteSemTransacao : public ::testing::Test {};

// This test works on real, committed data instead of the shared fixture, so it must empty the
// tables itself, before and after.
TEST_F(ConsultaLoteSemTransacao, EffectsAreCommittedStatementByStatement) {
    FakeNfeManager servico;
    servico.inicia(0);
    db::Connection conn = connect();
    // Referring rows go before the rows they refer to: order items before orders, orders before
    // clients.
    auto limpa = [&conn] {
        conn.executeScript(
            "DELETE FROM zepra_fin.ocorrencia_cliente; DELETE FROM zepra_fin.historico_bloqueio_cliente;"
            "DELETE FROM zepra.cache_cadastro; DELETE FROM zepra_ven.item_pedido; DELETE FROM zepra_ven.pedido;"
            "DELETE FROM zepra_fin.cliente; DELETE FROM zepra_ven.categoria_pedido;"
            "DELETE FROM zepra_fin.representante; DELETE FROM zepra_ven.produto; DELETE FROM zepra_mat.estado;"
            "DELETE FROM zepra_ven.parametros; DELETE FROM zepra_nfe.parametros; DELETE FROM zepra_fis.empresa;");
    };
    // Also run at the start, because a run that ended at an assertion would not have reached the
    // call at the end.
    limpa();
    conn.executeScript("INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social, cgc) VALUES (1, 'E', '12.345.678/0001-95');");
    conn.executeScript(kLote);
    // The service was started with port 0, so the port it really listens on has to be asked for
    // and put into the settings.
    conn.execute("INSERT INTO zepra_nfe.parametros VALUES (1, '127.0.0.1', :p, 'DEMO', 'demo', 'demo')",
                 {{"p", servico.porta()}});
    ScriptedInteraction ui;
    {
        routing::TF_IntegracaoPedidosRoteirizacao janela(conn, ui);
        janela.FormCreate();
        janela.FormShow();
        janela.estado.pgPedidos = routing::PaginaPedidos::Pendentes;
        ASSERT_TRUE(janela.B_LocalizarClick());
        // Each row's tick is set, to true for order 2 and to false for the rest, so whatever the
        // search had ticked does not matter.
        for (size_t r = 0; r < janela.Q_Pedidos.rowCount(); ++r)
            janela.cxGridPendentesDBTV.setTicked(r, janela.Q_Pedidos.value(r, "SEQUENCIAL_PEDIDO").toLongLong() == 2);
        Consulta c(conn, ui, janela.Q_Pedidos);
        c.gerenciaConsultaClienteSefaz();
        EXPECT_FALSE(conn.inTransaction());
    }
    // A second connection sees only what is committed, so finding the status, the occurrence and
    // the history here proves that each was saved.
    db::Connection outra = connect();
    EXPECT_EQ(outra.queryValue("SELECT situacao_sintegra FROM zepra_ven.pedido WHERE sequencial_pedido = 2").toString(), "B");
    EXPECT_EQ(outra.queryValue("SELECT count(*) FROM zepra_fin.ocorrencia_cliente").toLongLong(), 1);
    EXPECT_EQ(outra.queryValue("SELECT count(*) FROM zepra_fin.historico_bloqueio_cliente").toLongLong(), 1);
    limpa();
}

} // namespace
} // namespace zepra::test
