// The Pathfind import on the demo data (company 3): the demo's return files, every test of
// the orders with its exact message, the toll expense, coordinates, the monitoring layout,
// the refusals of the file and the failures; each test in a transaction rolled back (the
// import then works in a savepoint of it).
#include "demo_retornos.h"

#include "returns/importacao_rotas.h"
#include "returns/leitor_pathfind.h"

#include "common/trava_empresa.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace zepra;
using namespace zepra::retornos;
using test::RetornoDemo;

namespace {

// A 90-character header and order lines in the standard layout.
QString Cabecalho(const QString& placa, double km, double pedagio, int entregas = 1) {
    // Field by field: "HEADER " fills positions 1-7, the plate 8-15, blanks 16-24, the delivery
    // count 25-26, blanks 27-75, the distance 76-83 and the toll 84-90, which makes 90. A plate
    // over 8 characters is cut. The numbers are only padded, so one wider than its field would
    // lengthen the line; 2000 km gives "2000.00", 7 characters in a field of 8.
    return QStringLiteral("HEADER ") + placa.leftJustified(8, u' ', true) + QString(9, u' ') +
           QString::number(entregas).rightJustified(2, u'0') + QString(49, u' ') +
           QString::number(km, 'f', 2).rightJustified(8) + QString::number(pedagio, 'f', 2).rightJustified(7);
}

// Positions, counted from 1: plate 8-15, loading order 17-19, client 20-34, order number 44-58,
// latitude 62-71, longitude 73-82, with blanks between them. Tests that overwrite a field count
// from 0, so replace(16, 3, ...) hits the loading order and replace(8, 1, ...) the second
// character of the plate. Coordinates are passed as text, so that blank, non-numeric or huge ones
// can be written as they are.
QString Pedido(const QString& placa, int ordem, long long cliente, long long pedido,
               const QString& lat = QStringLiteral("-23.5"), const QString& lon = QStringLiteral("-46.6")) {
    return QString(7, u' ') + placa.leftJustified(8, u' ', true) + u' ' +
           QString::number(ordem).rightJustified(3, u'0') + QString::number(cliente).rightJustified(15) +
           QString(9, u' ') + QString::number(pedido).rightJustified(15) + QString(3, u' ') +
           lat.leftJustified(10, u' ', true) + u' ' + lon.leftJustified(10, u' ', true);
}

// Latin-1 turns each character into one byte, so the positions built above stay the byte positions
// in the file. Each line, the last one too, ends in CR LF.
QByteArray Texto(const QStringList& linhas) {
    QByteArray out;
    for (const QString& l : linhas) out += l.toLatin1() + "\r\n";
    return out;
}

// Holds the import window and reads its answers back. The tests rely on three kinds of result:
// above 0 is the id of the stored return, 0 means nothing was stored because rows were listed or
// only a check was asked for, and -1 means the file was refused or the import failed.
// Resultado().situacao separates the cases that share a number.
class PathfindTest : public test::RetornoTest {
protected:
    // Built on the fixture's own connection and message recorder, so what the import writes lands
    // in the test's transaction, where later queries on conn see it, and its messages can be read
    // from ui. One window serves several imports in a row in some tests.
    TF_ImportacaoPathFindRotas janela{conn, ui};

    // The base SetUp runs first. The toll expense type is then set by hand, because with 0 the
    // import posts no toll at all, and the tests about launches and their items would have nothing
    // to look at.
    void SetUp() override {
        RetornoTest::SetUp();
        janela.idTipoDespesaPedagio = 1;  // company 3's ID_TIPO_DESPESA_PEDAGIO
    }

    // Writes the lines to a file and imports it for company 3 in the standard layout. Tests that
    // need another company, the monitoring layout or raw bytes call the window directly.
    double Importa(const QStringList& linhas, const QString& nome = QStringLiteral("retorno.txt")) {
        return janela.processaRetorno(Arquivo(nome, Texto(linhas)), 3);
    }

    /// Order, plate and text of every row of the window's list, in order.
    std::vector<std::tuple<double, QString, QString>> Linhas() const {
        // A row about a header rather than an order reads as 0 in the first field, which is why
        // the expected lists use 0 for an unknown vehicle or a toll problem. The numbers are whole
        // and small enough for a double to hold exactly, so the tuples can be compared with plain
        // equality.
        std::vector<std::tuple<double, QString, QString>> out;
        const auto& q = janela.qryInconsistencias;
        for (size_t r = 0; r < q.rowCount(); ++r)
            out.emplace_back(q.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(),
                             q.value(r, QStringLiteral("PLACA")).toString(),
                             q.value(r, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString());
        return out;
    }
    using Linha = std::tuple<double, QString, QString>;
};

TEST_F(PathfindTest, ArquivoDaDemoViraDoisRomaneiosComPedagioEPolyline) {
    const double id = janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3);
    // ASSERT rather than EXPECT, since the queries that follow look up this id and would only add
    // noise after a failed import. The window's own message is printed as the reason.
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    EXPECT_EQ(janela.qryInconsistencias.rowCount(), 0u);

    // the return record, with the file's bytes stored in the same transaction
    const auto ret = conn.query(
        "SELECT codigo_empresa, nome_arquivo, situacao, arquivo, data_importacao IS NOT NULL "
        "FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id",
        {{"id", id}});
    ASSERT_EQ(ret.rows.size(), 1u);
    EXPECT_EQ(ret.rows[0][0].toInt(), 3);
    EXPECT_EQ(ret.rows[0][1].toString(), QStringLiteral("retorno_pathfind_empresa3.txt"));
    EXPECT_EQ(ret.rows[0][2].toString(), QStringLiteral("F"));
    EXPECT_EQ(ret.rows[0][3].toByteArray(), test::Bytes(RetornoDemo("retorno_pathfind_empresa3.txt")));

    // manifests in route order
    const auto m = conn.query(R"SQL(
SELECT r.sequencial_romaneio, r.codigo_empresa, r.tipo_transporte, r.local_expedicao, r.frete,
       r.liberado, r.codigo_modalidade_frete, r.km_final, r.valor_pedagio, r.codigo_veiculo,
       r.polyline_roteirizador, r.usuario_visto = session_user, r.km_inicial, r.expedido,
       r.data IS NOT NULL AND r.data = r.data_saida
  FROM zepra_ven.romaneio r
 WHERE r.sequencial_romaneio IN (SELECT numero FROM zepra.clausula_in WHERE chave = 2)
 ORDER BY r.sequencial_romaneio)SQL");
    // The manifests are found through the numbers the import leaves in zepra.clausula_in under key
    // 2, not through the return record. Two rows therefore also show that this list holds the
    // numbers of this import. They are sorted by number, so row 0 belongs to the first header of
    // the file.
    ASSERT_EQ(m.rows.size(), 2u);
    const auto& a = m.rows[0];
    EXPECT_EQ(a[1].toInt(), 3);
    EXPECT_EQ(a[2].toString(), QStringLiteral("PR"));
    EXPECT_EQ(a[3].toString(), QStringLiteral("L"));
    EXPECT_EQ(a[4].toString(), QStringLiteral("E"));
    EXPECT_EQ(a[5].toInt(), 1);
    EXPECT_EQ(a[6].toString(), QStringLiteral("1"));  // company 3's FRETE_PADRAO
    EXPECT_DOUBLE_EQ(a[7].toDouble(), 95.6);
    EXPECT_DOUBLE_EQ(a[8].toDouble(), 12.8);
    EXPECT_EQ(a[9].toInt(), 3);  // "DEF-5678" is the vehicle stored as "DEF 5678"
    EXPECT_EQ(a[10].toString(), QStringLiteral("~rdkCbgq}G{@iB_AoC"));
    // The user is compared with session_user inside the query, so the test does not depend on the
    // login it runs under. The same is done for the orders and the expense item.
    EXPECT_TRUE(a[11].toBool());
    EXPECT_DOUBLE_EQ(a[12].toDouble(), 0);
    EXPECT_EQ(a[13].toInt(), 0);
    EXPECT_TRUE(a[14].toBool());
    const auto& b = m.rows[1];
    EXPECT_DOUBLE_EQ(b[7].toDouble(), 210);
    EXPECT_DOUBLE_EQ(b[8].toDouble(), 0);
    EXPECT_EQ(b[9].toInt(), 4);
    // A route without a polyline stores NULL, not an empty text.
    EXPECT_TRUE(b[10].isNull());

    // orders linked; the delivery sequence follows the loading order from the highest down
    const auto p = conn.query(R"SQL(
SELECT p.sequencial_pedido, p.sequencial_romaneio, p.sequencia_entrega, rp.placa,
       rp.ordem_carregamento, p.usuario_inclusao_romaneio = session_user,
       p.data_inclusao_romaneio IS NOT NULL, p.rota_monitoramento_id IS NULL
  FROM zepra_ven.retorno_roteirizador_pedido rp
  JOIN zepra_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
 WHERE rp.id_retorno_roteirizador = :id
 ORDER BY rp.id_retorno_roteirizador_pedido)SQL",
                              {{"id", id}});
    ASSERT_EQ(p.rows.size(), 4u);
    // Manifest numbers are not fixed in advance, so the expected links are built from the two rows
    // just read.
    const long long m1 = a[0].toLongLong(), m2 = b[0].toLongLong();
    // One entry per order line, in the order the lines were stored. Loading and delivery run
    // opposite ways: on the first manifest, order 30014 has loading order 1 and is delivered
    // second, while 30013 has loading order 2 and is delivered first.
    const std::vector<std::tuple<long long, long long, int, QString, int>> esperado = {
        {30014, m1, 2, "DEF-5678", 1}, {30013, m1, 1, "DEF-5678", 2},
        {30005, m2, 2, "GHI2J34", 1}, {30001, m2, 1, "GHI2J34", 2}};
    for (size_t i = 0; i < esperado.size(); ++i) {
        const auto& [pedido, romaneio, sequencia, placa, ordem] = esperado[i];
        EXPECT_EQ(p.rows[i][0].toLongLong(), pedido);
        EXPECT_EQ(p.rows[i][1].toLongLong(), romaneio) << pedido;
        EXPECT_EQ(p.rows[i][2].toInt(), sequencia) << pedido;
        EXPECT_EQ(p.rows[i][3].toString(), placa) << pedido;
        EXPECT_EQ(p.rows[i][4].toInt(), ordem) << pedido;
        EXPECT_TRUE(p.rows[i][5].toBool());
        EXPECT_TRUE(p.rows[i][6].toBool());
        // The standard layout carries no monitoring route, so the column stays NULL;
        // MonitoramentoGravaOsIdsDaRota covers the layout that fills it.
        EXPECT_TRUE(p.rows[i][7].toBool());
    }

    // coordinates: the delivery place of orders that have one, else the order's own client
    auto coord = [this](const char* sql) {
        // The two columns are joined as text, so the comparison is on the exact characters:
        // "-13.0110 -38.4900" must keep its trailing zeros. rows.at(0) throws if the client or
        // place does not exist, which gtest reports as a failure.
        const auto q = conn.query(sql);
        return q.rows.at(0)[0].toString() + u' ' + q.rows.at(0)[1].toString();
    };
    EXPECT_EQ(coord("SELECT latitude, longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1009"),
              QStringLiteral("-13.0110 -38.4900"));
    EXPECT_EQ(coord("SELECT latitude, longitude FROM zepra_fin.local_entrega WHERE sequencial_local_entrega = 5003"),
              QStringLiteral("-22.9168 -43.0951"));
    EXPECT_EQ(coord("SELECT latitude, longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1004"),
              QStringLiteral("-30.0049 -51.1589"));
    EXPECT_EQ(coord("SELECT latitude, longitude FROM zepra_fin.local_entrega WHERE sequencial_local_entrega = 5001"),
              QStringLiteral("-23.5561 -46.5151"));

    // the toll as a fleet expense of the first manifest, with its item
    const auto l = conn.query(R"SQL(
SELECT l.codigo_equipamento, l.codigo_proprietario, l.data_viagem = CURRENT_DATE,
       l.data_final_viagem = CURRENT_DATE, l.quantidade_entrega, l.km_inicial, l.km_final,
       l.id_categoria_viagem, i.sequencial_tipo_despesa, i.valor_despesa, i.id_grupo_despesa,
       i.origem, i.codigo_fornecedor, i.situacao_aprovacao, i.data_ocorrencia = CURRENT_DATE,
       i.usuario_criacao = session_user, i.data_criacao IS NOT NULL
  FROM zepra_fro.lancamento_despesa l
  JOIN zepra_fro.item_lancamento_despesa i ON i.sequencial_controle = l.sequencial_controle
 WHERE l.sequencial_romaneio = :m)SQL",
                              {{"m", m1}});
    ASSERT_EQ(l.rows.size(), 1u);
    const auto& d = l.rows[0];
    EXPECT_EQ(d[0].toInt(), 3);
    EXPECT_EQ(d[1].toInt(), 3);  // vehicle 3's owner
    EXPECT_TRUE(d[2].toBool());
    EXPECT_TRUE(d[3].toBool());
    // The delivery count comes from the header. Here it equals the number of orders, so
    // LancamentoExistenteEAtualizadoEItemNaoDuplica tells the two apart with a count of 3 for a
    // single order.
    EXPECT_EQ(d[4].toInt(), 2);
    EXPECT_DOUBLE_EQ(d[5].toDouble(), 0);
    // The launch takes the distance of the manifest: it starts at 0 and ends at 95.6, the same
    // pair stored in km_inicial and km_final there.
    EXPECT_DOUBLE_EQ(d[6].toDouble(), 95.6);
    EXPECT_EQ(d[7].toInt(), 1);
    EXPECT_EQ(d[8].toInt(), 1);
    EXPECT_DOUBLE_EQ(d[9].toDouble(), 12.8);
    EXPECT_EQ(d[10].toInt(), 3);
    EXPECT_EQ(d[11].toString(), QStringLiteral("A"));
    EXPECT_EQ(d[12].toInt(), 3);  // company 3 as a supplier
    // Type 1 is stored with status "A"; type 2, which needs approval, is stored with "P" in the
    // test of the existing launch.
    EXPECT_EQ(d[13].toString(), QStringLiteral("A"));
    EXPECT_TRUE(d[14].toBool());
    EXPECT_TRUE(d[15].toBool());
    EXPECT_TRUE(d[16].toBool());
    // a route without toll posts nothing
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa WHERE sequencial_romaneio = :m",
                    {{"m", m2}}),
              0);
}

TEST_F(PathfindTest, ArquivoInconsistenteDaDemoListaExatamenteSuasFalhasENadaGrava) {
    // Estado() is taken before the import and compared after it. This pair is how the tests in
    // this suite show that a refused or failed import left the tables as they were.
    const std::string antes = Estado();
    const double r = janela.processaRetorno(RetornoDemo("retorno_pathfind_inconsistente.txt"), 3);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ui.messagesOf(MessageKind::Error), std::vector<QString>{MsgPedidosInconsistentes});
    // The order problems carry the order number, the unknown vehicle carries 0. The comparison
    // covers the sequence of the rows too, so a change in the order in which the import tests its
    // lines shows up here.
    const std::vector<Linha> esperado = {
        {30015, "BRA-2E19", "O pedido está cancelado ou reprovado."},
        {30024, "BRA-2E19", "O pedido já está vinculado ao romaneio 31."},
        {20001, "BRA-2E19", "O pedido não é da empresa selecionada."},
        {0, "ZZZ9Z99", "Veículo não cadastrado."},
    };
    EXPECT_EQ(Linhas(), esperado);
    EXPECT_EQ(Estado(), antes);
    EXPECT_FALSE(janela.Resultado().gravado);
}

// An order is tested in steps and stops at the first one that fails, so each line gives at most
// one row. The distance is 10 and the toll 0, so no row can come from the toll.
TEST_F(PathfindTest, SoOPrimeiroTesteQueFalhaEListado) {
    // 30015 is cancelled; 30024 is on manifest 31; both of company 3. Order 20015 is company 2's
    // and cancelled: only the company test shows.
    const double r = Importa({Cabecalho("ABC1D23", 10, 0), Pedido("ABC1D23", 1, 1014, 20015),
                              Pedido("ABC1D23", 2, 1014, 30015), Pedido("ABC1D23", 3, 1001, 30024)});
    EXPECT_EQ(r, 0);
    const std::vector<Linha> esperado = {
        {20015, "ABC1D23", "O pedido não é da empresa selecionada."},
        {30015, "ABC1D23", "O pedido está cancelado ou reprovado."},
        {30024, "ABC1D23", "O pedido já está vinculado ao romaneio 31."},
    };
    EXPECT_EQ(Linhas(), esperado);
}

TEST_F(PathfindTest, PedidoRepetidoNoArquivoJaEstaNoRomaneioDaPrimeiraLinha) {
    const std::string antes = Estado();
    const double r = Importa({Cabecalho("ABC1D23", 10, 0), Pedido("ABC1D23", 1, 1001, 30001),
                              Cabecalho("GHI2J34", 20, 0), Pedido("GHI2J34", 1, 1001, 30001)});
    EXPECT_EQ(r, 0);
    // The number is taken from the result because the message must name the manifest created for
    // the first header. The result still holds both numbers although the import was rolled back.
    const long long primeiro = janela.Resultado().numerosRomaneios.at(0);
    ASSERT_EQ(janela.qryInconsistencias.rowCount(), 1u);
    EXPECT_EQ(janela.qryInconsistencias.value(0, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString(),
              QStringLiteral("O pedido já está vinculado ao romaneio %1.").arg(primeiro));
    // The row belongs to the second line: its manifest column holds the second manifest, while its
    // text names the first. This works only because orders are linked as the file is walked, so
    // the repeated order is already taken when its second line is tested.
    EXPECT_EQ(janela.qryInconsistencias.value(0, QStringLiteral("SEQUENCIAL_ROMANEIO")).toLongLong(),
              janela.Resultado().numerosRomaneios.at(1));
    EXPECT_EQ(Estado(), antes);
}

// The toll of 12.5 would normally bring the owner, category and supplier into play. With no
// vehicle found, none of these adds a row, and neither does order 30001.
TEST_F(PathfindTest, PlacaNaoCadastradaComPedagioDaUmaLinhaSoENaoDerrubaAImportacao) {
    // the Part's second lookup and owner conversion error are gone: one row, the window shown
    const double r = Importa({Cabecalho("ZZZ9Z99", 50, 12.5, 1), Pedido("ZZZ9Z99", 1, 1001, 30001)});
    EXPECT_EQ(r, 0);
    const std::vector<Linha> esperado = {{0, "ZZZ9Z99", "Veículo não cadastrado."}};
    EXPECT_EQ(Linhas(), esperado);
}

TEST_F(PathfindTest, VeiculoSemProprietarioFalhaComMotivoClaro) {
    conn.execute("UPDATE zepra_fro.equipamento SET codigo_proprietario = NULL WHERE codigo_equipamento = 1");
    // Taken after the UPDATE, so that the test's own change is part of the state the import has to
    // return to.
    const std::string antes = Estado();
    const double r = Importa({Cabecalho("ABC1D23", 50, 12.5), Pedido("ABC1D23", 1, 1001, 30001)});
    // A vehicle without an owner is a failure, not an inconsistency: the result is -1, the reason
    // is in the message, and the test looks for the plate and the vehicle code there.
    EXPECT_EQ(r, -1);
    const auto erros = ui.messagesOf(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].startsWith(MsgFalhaImportacao + QStringLiteral("O veículo de placa ABC1D23 (código 1) "
                                                                         "não tem proprietário cadastrado")))
        << erros[0].toStdString();
    EXPECT_EQ(Estado(), antes);
}

// Unlike the tests of an order, the toll tests do not stop at the first problem: the missing
// category and the missing supplier are both listed. Both rows carry the plate of the route with
// the toll. The second route has toll 0, so the same missing settings give it no rows.
TEST_F(PathfindTest, PedagioSemCategoriaNemFornecedorViraInconsistencia) {
    conn.execute("UPDATE zepra_ven.parametros SET id_categoria_viagem = NULL WHERE codigo_empresa = 3");
    conn.execute("DELETE FROM zepra_mat.fornecedor WHERE codigo_fornecedor = 3");
    const double r = Importa({Cabecalho("ABC1D23", 50, 12.5), Pedido("ABC1D23", 1, 1001, 30001),
                              Cabecalho("GHI2J34", 20, 0), Pedido("GHI2J34", 1, 1004, 30005)});
    EXPECT_EQ(r, 0);
    const std::vector<Linha> esperado = {
        {0, "ABC1D23", "Não foi configurado a Categoria de Viagem no Parametros de Vendas."},
        {0, "ABC1D23", "Não Existe nenhuma Fornecedor vinculados a Empresa."},
    };
    EXPECT_EQ(Linhas(), esperado);
}

TEST_F(PathfindTest, SemTipoDeDespesaNenhumPedagioELancado) {
    janela.idTipoDespesaPedagio = 0;
    const double r = Importa({Cabecalho("ABC1D23", 50, 12.5), Pedido("ABC1D23", 1, 1001, 30001)});
    // Must come before the count: the query reaches the launch through the order's manifest, so an
    // import that linked nothing would also count 0.
    ASSERT_GT(r, 0);
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_fro.lancamento_despesa l JOIN zepra_ven.pedido p "
                    "ON p.sequencial_romaneio = l.sequencial_romaneio WHERE p.sequencial_pedido = 30001"),
              0);
}

TEST_F(PathfindTest, LancamentoExistenteEAtualizadoEItemNaoDuplica) {
    // an ERP whose manifests get their launch (with a toll item) from a trigger
    conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.lanca() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE c integer;
BEGIN
  INSERT INTO zepra_fro.lancamento_despesa (codigo_equipamento, codigo_proprietario, data_viagem,
      km_final, sequencial_romaneio, id_categoria_viagem)
  VALUES (NULL, 4, DATE '2020-01-01', 1, NEW.sequencial_romaneio, 9) RETURNING sequencial_controle INTO c;
  INSERT INTO zepra_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa, valor_despesa)
  VALUES (c, 2, 1);
  RETURN NEW;
END $$;
CREATE TRIGGER lanca AFTER INSERT ON zepra_ven.romaneio FOR EACH ROW EXECUTE FUNCTION pg_temp.lanca();
)SQL");
    // It has to match the item type the trigger inserts, otherwise the import would find no toll
    // item on the launch and add a second one.
    janela.idTipoDespesaPedagio = 2;  // the type that needs approval, already on the launch
    // The header says 3 deliveries but the file has one order, which shows below that the stored
    // count is the header's.
    const double r = Importa({Cabecalho("ABC1D23", 50, 12.5, 3), Pedido("ABC1D23", 1, 1001, 30001)});
    ASSERT_GT(r, 0) << janela.Resultado().mensagem.toStdString();
    const auto q = conn.query(R"SQL(
SELECT l.codigo_equipamento, l.codigo_proprietario, l.data_viagem, l.km_final, l.quantidade_entrega,
       l.id_categoria_viagem, count(i.*), max(i.valor_despesa), max(i.situacao_aprovacao), max(i.origem)
  FROM zepra_fro.lancamento_despesa l
  JOIN zepra_ven.pedido p ON p.sequencial_romaneio = l.sequencial_romaneio
  JOIN zepra_fro.item_lancamento_despesa i ON i.sequencial_controle = l.sequencial_controle
 WHERE p.sequencial_pedido = 30001
 GROUP BY 1, 2, 3, 4, 5, 6)SQL");
    // The import fills in the vehicle and replaces distance and delivery count, but leaves the
    // owner, date and category the trigger wrote. A second launch written by the import would have
    // its own date and category and so form a second group here.
    ASSERT_EQ(q.rows.size(), 1u);
    EXPECT_EQ(q.rows[0][0].toInt(), 1);                       // vehicle set
    EXPECT_EQ(q.rows[0][1].toInt(), 4);                       // owner kept
    EXPECT_EQ(q.rows[0][2].toDate(), QDate(2020, 1, 1));     // trip date kept
    EXPECT_DOUBLE_EQ(q.rows[0][3].toDouble(), 50);
    EXPECT_EQ(q.rows[0][4].toInt(), 3);
    EXPECT_EQ(q.rows[0][5].toInt(), 9);                       // category kept
    // The trigger inserted the item with value 1. One item with 12.5 means it was overwritten; an
    // added item would make the count 2.
    EXPECT_EQ(q.rows[0][6].toInt(), 1);                       // updated, not duplicated
    EXPECT_DOUBLE_EQ(q.rows[0][7].toDouble(), 12.5);
    EXPECT_EQ(q.rows[0][8].toString(), QStringLiteral("P"));
    EXPECT_EQ(q.rows[0][9].toString(), QStringLiteral("A"));
}

// The trigger lets route 1 through with 50 km and stops route 2 with 2000. The result is 0 and not
// -1: an error while posting the toll becomes a row of that route, and the import goes on. In
// PostgreSQL an error blocks the transaction until a savepoint is restored, so the posting has to
// run in a subtransaction of its own.
TEST_F(PathfindTest, ErroDoBancoNoLancamentoViraInconsistenciaDaquelaRotaSo) {
    conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.km_final > 1000 THEN RAISE EXCEPTION 'quilometragem % acima do limite da frota', NEW.km_final; END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER recusa BEFORE INSERT ON zepra_fro.lancamento_despesa FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa();
)SQL");
    const std::string antes = Estado();
    const double r = Importa({Cabecalho("ABC1D23", 50, 12.5), Pedido("ABC1D23", 1, 1001, 30001),
                              Cabecalho("GHI2J34", 2000, 30), Pedido("GHI2J34", 1, 1004, 30005)});
    // Route 1 was fine, yet nothing of it stays: a single listed row is enough to undo the whole
    // import.
    EXPECT_EQ(r, 0);
    const auto linhas = Linhas();
    ASSERT_EQ(linhas.size(), 2u);
    // the launch of route 2 failed; its item then has no launch to hang on
    EXPECT_EQ(std::get<1>(linhas[0]), QStringLiteral("GHI2J34"));
    // The text shows 2000.000 although the header says 2000.00, because the trigger prints the
    // value as the column holds it.
    EXPECT_TRUE(std::get<2>(linhas[0]).contains(QStringLiteral("quilometragem 2000.000 acima do limite da frota")))
        << std::get<2>(linhas[0]).toStdString();
    EXPECT_EQ(std::get<1>(linhas[1]), QStringLiteral("GHI2J34"));
    EXPECT_EQ(Estado(), antes);
}

// Guards against drawing a number from the sequence before knowing whether it is needed. With an
// existing item, the trigger's insert draws the one number and the import must update without
// drawing another; with a new item, the import's own insert draws it.
TEST_F(PathfindTest, ItemDePedagioSoTomaNumeroQuandoENovo) {
    // update in place or insert: either way the sequence gives exactly the number of the item
    for (const bool existente : {false, true}) {
        SCOPED_TRACE(existente ? "item existente, atualizado" : "item novo");
        // Both rounds import the same lines for the same order. Without going back to this
        // savepoint, the second would be refused as a file already imported. The rollback also
        // removes the trigger made in its round.
        conn.executeScript("SAVEPOINT caso");
        if (existente)
            conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.lanca() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE c integer;
BEGIN
  INSERT INTO zepra_fro.lancamento_despesa (codigo_equipamento, codigo_proprietario, data_viagem,
      km_final, sequencial_romaneio, id_categoria_viagem)
  VALUES (NULL, 4, DATE '2020-01-01', 1, NEW.sequencial_romaneio, 9) RETURNING sequencial_controle INTO c;
  INSERT INTO zepra_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa, valor_despesa)
  VALUES (c, 1, 1);
  RETURN NEW;
END $$;
CREATE TRIGGER lanca AFTER INSERT ON zepra_ven.romaneio FOR EACH ROW EXECUTE FUNCTION pg_temp.lanca();
)SQL");
        // Calling nextval uses up a number itself, so the next one drawn is antes + 1. It is read
        // anew in each round, because PostgreSQL sequences do not go back on a rollback.
        const long long antes = Conta("SELECT nextval('zepra_fro.sq_item_lancamento_despesa')");
        ASSERT_GT(Importa({Cabecalho("ABC1D23", 50, 12.5), Pedido("ABC1D23", 1, 1001, 30001)},
                          existente ? QStringLiteral("a.txt") : QStringLiteral("b.txt")),
                  0)
            << janela.Resultado().mensagem.toStdString();
        const long long item = Conta(R"SQL(
SELECT i.sequencial_item_lancamento
  FROM zepra_fro.item_lancamento_despesa i
  JOIN zepra_fro.lancamento_despesa l ON l.sequencial_controle = i.sequencial_controle
  JOIN zepra_ven.pedido p ON p.sequencial_romaneio = l.sequencial_romaneio
 WHERE p.sequencial_pedido = 30001)SQL");
        // last_value tells how many numbers were drawn, and the item's own number tells that the
        // drawn one was used. If the import drew a number and then updated the existing item,
        // last_value would be antes + 2 while the item would still be antes + 1.
        EXPECT_EQ(Conta("SELECT last_value FROM zepra_fro.sq_item_lancamento_despesa"), antes + 1)
            << "one number drawn for the one item";
        EXPECT_EQ(item, antes + 1);
        conn.executeScript("ROLLBACK TO SAVEPOINT caso");
    }
}

// ---- values that cannot be stored: inconsistencies, and nothing written ----

struct CasoForaDoIntervalo {
    // Becomes part of the test name, where gtest takes only letters, digits and underscores, and
    // where each case needs a different one.
    const char* nome;
    // Bad headers are made by overwriting a field with text of the same width: "-999999" has the 7
    // characters of the toll and "9.99E+20" the 8 of the distance. The header stays at 90, so the
    // value is what gets listed and not the length.
    QString cabecalho;
    // The bad loading order "1e9" fills its 3 positions and does read as a number, one thousand
    // million, so it passes as readable and is caught only by its size.
    QString pedido;
    // Problems of the header carry order 0, those of an order line carry 30005. The messages quote
    // the text as it stands in the file.
    std::vector<std::tuple<double, QString, QString>> linhas;  ///< the window's list
};

class ForaDoIntervalo : public PathfindTest, public ::testing::WithParamInterface<CasoForaDoIntervalo> {};

// Covers values that can be read as numbers but not stored. They end as rows with result 0; text
// that is no number at all ends the import with -1, as the cases of ArquivoRuim show.
TEST_P(ForaDoIntervalo, InconsistenciaENadaGravado) {
    const std::string antes = Estado();
    const auto& c = GetParam();
    EXPECT_EQ(Importa({c.cabecalho, c.pedido}), 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(ui.messagesOf(MessageKind::Error), std::vector<QString>{MsgPedidosInconsistentes});
    EXPECT_EQ(Linhas(), c.linhas);
    EXPECT_EQ(Estado(), antes);
}

// order 30005 of client 1004 (no delivery place); company 3 updates the clients' coordinates
INSTANTIATE_TEST_SUITE_P(
    Casos, ForaDoIntervalo,
    ::testing::Values(
        CasoForaDoIntervalo{"latitude", Cabecalho("GHI2J34", 20, 0),
                            Pedido("GHI2J34", 1, 1004, 30005, "9999999999", "-46.6"),
                            {{30005, "GHI2J34", "Latitude \"9999999999\" fora do intervalo de -90 a 90."}}},
        CasoForaDoIntervalo{"longitude", Cabecalho("GHI2J34", 20, 0),
                            Pedido("GHI2J34", 1, 1004, 30005, "-23.5", "-1e308"),
                            {{30005, "GHI2J34", "Longitude \"-1e308\" fora do intervalo de -180 a 180."}}},
        CasoForaDoIntervalo{"pedagio_negativo", Cabecalho("GHI2J34", 20, 0).replace(83, 7, "-999999"),
                            Pedido("GHI2J34", 1, 1004, 30005),
                            {{0, "GHI2J34", "Pedágio negativo: \"-999999\"."}}},
        // it was a database error ("numeric field overflow") that ended the import
        CasoForaDoIntervalo{"distancia_9_99E20", Cabecalho("GHI2J34", 20, 0).replace(75, 8, "9.99E+20"),
                            Pedido("GHI2J34", 1, 1004, 30005),
                            {{0, "GHI2J34", "Distância \"9.99E+20\" não cabe no campo de 8 posições."}}},
        CasoForaDoIntervalo{"ordem_1e9", Cabecalho("GHI2J34", 20, 0),
                            Pedido("GHI2J34", 1, 1004, 30005).replace(16, 3, "1e9"),
                            {{30005, "GHI2J34", "Ordem de carregamento \"1e9\" não cabe no campo de 3 posições."}}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PathfindTest, CoordenadasQueNaoSeGravamNaoSaoTestadas) {
    // Uses the latitude and longitude that the cases above list as out of range. With the setting
    // off they are not going to be written, so they must not hold up the import either.
    conn.execute("UPDATE zepra_ven.parametros SET atualizar_coordenadas_cliente = 0 WHERE codigo_empresa = 3");
    EXPECT_GT(Importa({Cabecalho("GHI2J34", 20, 0), Pedido("GHI2J34", 1, 1004, 30005, "9999999999", "-1e308")}), 0)
        << janela.Resultado().mensagem.toStdString();
}

// ---- coordinates ----

struct CasoCoordenada {
    const char* nome;
    // Kept as UTF-16 literals and turned into QString with fromUtf16, which reads up to the
    // terminating zero; an empty literal gives an empty field, blank in the file.
    const char16_t* latitude;
    const char16_t* longitude;
    // The client written on the line, which can differ from the client of order 30005. The
    // coordinates count only when the two agree.
    long long clienteDaLinha;
    // True for the one case where both values are numeric and the line names the order's own
    // client.
    bool atualiza;
};

class Coordenadas : public PathfindTest, public ::testing::WithParamInterface<CasoCoordenada> {};

// Latitude and longitude are written as a pair or not at all: a blank or unreadable half also
// keeps the other from being stored. Such values are passed over and the import still succeeds,
// unlike numeric ones out of range, which are listed. "-30,5" counts as unreadable because of its
// comma.
TEST_P(Coordenadas, SoParesNumericosDoProprioCliente) {
    // order 30005 (client 1004, no delivery place)
    const QString antes = Valor("SELECT latitude || ' ' || longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1004").toString();
    // Client 1001 is the one named on the line in the case "cliente_de_outro". Checking it as well
    // shows that the coordinates go neither to the order's client nor to the client on the line.
    const QString outro = Valor("SELECT latitude || ' ' || longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1001").toString();
    const auto& c = GetParam();
    const double r = Importa({Cabecalho("GHI2J34", 20, 0),
                              Pedido("GHI2J34", 1, c.clienteDaLinha, 30005, QString::fromUtf16(c.latitude),
                                     QString::fromUtf16(c.longitude))});
    ASSERT_GT(r, 0) << janela.Resultado().mensagem.toStdString();
    const QString depois = Valor("SELECT latitude || ' ' || longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1004").toString();
    if (c.atualiza)
        EXPECT_EQ(depois, QString::fromUtf16(c.latitude) + u' ' + QString::fromUtf16(c.longitude));
    else
        EXPECT_EQ(depois, antes);
    EXPECT_EQ(Valor("SELECT latitude || ' ' || longitude FROM zepra_fin.cliente WHERE codigo_cliente = 1001").toString(),
              outro);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Coordenadas,
    ::testing::Values(CasoCoordenada{"validas", u"-30.5", u"-51.25", 1004, true},
                      CasoCoordenada{"latitude_em_branco", u"", u"-51.25", 1004, false},
                      CasoCoordenada{"longitude_em_branco", u"-30.5", u"", 1004, false},
                      CasoCoordenada{"nao_numerica", u"S30", u"W51", 1004, false},
                      CasoCoordenada{"virgula_decimal", u"-30,5", u"-51,25", 1004, false},
                      CasoCoordenada{"cliente_de_outro", u"-30.5", u"-51.25", 1001, false}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PathfindTest, SemAtualizarCoordenadasNadaMuda) {
    // The coordinates used here are valid and would be written with the setting on, so the setting
    // alone keeps them out.
    conn.execute("UPDATE zepra_ven.parametros SET atualizar_coordenadas_cliente = 0 WHERE codigo_empresa = 3");
    const QString antes = Valor("SELECT latitude FROM zepra_fin.cliente WHERE codigo_cliente = 1004").toString();
    ASSERT_GT(Importa({Cabecalho("GHI2J34", 20, 0), Pedido("GHI2J34", 1, 1004, 30005, "-1.5", "-2.5")}), 0);
    EXPECT_EQ(Valor("SELECT latitude FROM zepra_fin.cliente WHERE codigo_cliente = 1004").toString(), antes);
}

// ---- the same file twice ----

TEST_F(PathfindTest, OMesmoArquivoDuasVezesERecusadoAteSerDesfeito) {
    const QString caminho = RetornoDemo("retorno_pathfind_empresa3.txt");
    const double id = janela.processaRetorno(caminho, 3);
    ASSERT_GT(id, 0);
    // Read from the record because the refusal quotes the date and time of the first import.
    const QDateTime data = Valor("SELECT data_importacao FROM zepra_ven.retorno_roteirizador "
                                 "WHERE id_retorno_roteirizador = :id", {{"id", id}}).toDateTime();
    const std::string depoisDoPrimeiro = Estado();

    // the same bytes under another name: refused, naming the first return
    const QString copia = Arquivo(QStringLiteral("outro_nome.txt"), test::Bytes(caminho));
    // Drops the success message of the first import, so that the count below covers the refusal
    // alone.
    ui.messages.clear();
    // The copy differs only in its name, so the file is recognised by its content. The refusal is
    // -1 with its own situation, Recusado, and gives the id of the earlier return.
    EXPECT_EQ(janela.processaRetorno(copia, 3), -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              MsgArquivoJaImportado.arg(static_cast<long long>(id)).arg(data.toString("dd/MM/yyyy HH:mm:ss")));
    EXPECT_EQ(janela.Resultado().situacao, Situacao::Recusado);
    EXPECT_EQ(janela.Resultado().retornoAnterior, static_cast<long long>(id));
    EXPECT_EQ(Estado(), depoisDoPrimeiro);

    // another company is not refused for it (there its orders are of another company)
    TF_ImportacaoPathFindRotas outra(conn, ui);
    // Result 0 instead of -1 shows that the test for a repeated file is made within one company:
    // the file gets as far as its orders, and those are then listed.
    EXPECT_EQ(outra.processaRetorno(copia, 5), 0);
    EXPECT_EQ(outra.Resultado().situacao, Situacao::Inconsistente);

    // undone, the file may come again
    conn.execute("SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(:id)", {{"id", id}});
    // Succeeds only if undoing also frees the four orders; otherwise they would be listed as
    // already linked to a manifest.
    EXPECT_GT(janela.processaRetorno(copia, 3), 0);
}

TEST_F(PathfindTest, OutraSessaoImportandoAEmpresaRecusaDepoisDeEsperar) {
    // The lock has to be held from a second connection, because the refusal concerns another
    // session. It stays held until the end of the test, when ocupada goes out of scope before its
    // connection does.
    db::Connection outra = test::connect();
    TravaEmpresa ocupada(outra, OperacaoExclusiva::ImportacaoRetorno, 3);
    // The waiting time is a static shared by the whole test program, so the old value is kept and
    // put back. 300 ms keeps the test short while still going through the wait.
    const auto espera = TravaEmpresa::EsperaPadrao;
    TravaEmpresa::EsperaPadrao = std::chrono::milliseconds(300);
    const std::string antes = Estado();
    const double r = janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3);
    // Restored before the checks, since a failing ASSERT leaves the function at once.
    TravaEmpresa::EsperaPadrao = espera;
    EXPECT_EQ(r, -1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral(
        "OPERAÇÃO NÃO PERMITIDA! A importação do retorno da empresa 3 já está em andamento em outra sessão")))
        << ui.messages[0].text.toStdString();
    EXPECT_EQ(Estado(), antes);
    // another company is not held up
    EXPECT_GT(TF_ImportacaoRoadnetRotas(conn, ui).processaRetorno(RetornoDemo("retorno_roadnet_empresa5.txt"), 5), 0);
}

// ---- inside the caller's transaction ----

TEST_F(PathfindTest, RecusaOuFalhaDesfazSoOSavepointDaImportacao) {
    // Stands for work the caller did earlier in the same transaction. It must outlast both a
    // listed file and a database error.
    conn.execute("UPDATE zepra_fin.cliente SET contato = 'antes da importação' WHERE codigo_cliente = 1002");
    EXPECT_EQ(janela.processaRetorno(RetornoDemo("retorno_pathfind_inconsistente.txt"), 3), 0);
    // a database error half-way (a manifest the database refuses)
    conn.executeScript(R"SQL(
CREATE FUNCTION pg_temp.recusa_romaneio() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'romaneio recusado pelo banco';
END $$;
CREATE TRIGGER recusa_romaneio BEFORE INSERT ON zepra_ven.romaneio FOR EACH ROW EXECUTE FUNCTION pg_temp.recusa_romaneio();
)SQL");
    // After an error PostgreSQL refuses further statements until a savepoint is restored. The DROP
    // TRIGGER and the queries below can run only because the import went back to its own
    // savepoint. Distance 0 and toll 0 are accepted, as the file gets as far as the manifest
    // insert.
    EXPECT_EQ(Importa({Cabecalho("ABC1D23", 0, 0), Pedido("ABC1D23", 1, 1001, 30001)}), -1);
    EXPECT_TRUE(ui.messages.back().text.contains(QStringLiteral("romaneio recusado pelo banco")))
        << ui.messages.back().text.toStdString();
    // The trigger was created outside the import's savepoint, so the import's rollback does not
    // remove it, and it would stop the last import of this test.
    conn.executeScript("DROP TRIGGER recusa_romaneio ON zepra_ven.romaneio");
    // the caller's own change survives and its transaction goes on
    EXPECT_EQ(Valor("SELECT contato FROM zepra_fin.cliente WHERE codigo_cliente = 1002").toString(),
              QStringLiteral("antes da importação"));
    EXPECT_GT(janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3), 0);
}

// The delivery sequence is adjusted before the one commit: when that last step fails, nothing
// of the import stays and the user is told it failed, never that it was imported.
TEST_F(PathfindTest, FalhaAoAjustarASequenciaNaoDeixaNadaGravado) {
    const auto Coordenadas1009 = [this] {
        // A NULL column would turn the whole concatenation into NULL; the "-" keeps a missing
        // value visible and comparable.
        return Valor("SELECT coalesce(latitude::text, '-') || ' ' || coalesce(longitude::text, '-') "
                     "FROM zepra_fin.cliente WHERE codigo_cliente = 1009").toString();
    };
    conn.executeScript(R"SQL(
CREATE OR REPLACE FUNCTION zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'sequência de entrega indisponível';
END $$;
)SQL");
    conn.execute("UPDATE zepra_fin.cliente SET contato = 'antes da importação' WHERE codigo_cliente = 1002");
    const std::string antes = Estado();
    const QString coordenadas = Coordenadas1009();
    // The function is replaced inside the test's transaction and comes back with its rollback. It
    // fails after manifests, links and coordinates have been dealt with, so a commit made before
    // the adjustment would leave them behind.
    EXPECT_EQ(janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3), -1);
    ASSERT_EQ(ui.messagesOf(MessageKind::Error).size(), 1u);
    EXPECT_TRUE(ui.messagesOf(MessageKind::Error)[0].startsWith(MsgFalhaImportacao));
    EXPECT_TRUE(ui.messagesOf(MessageKind::Error)[0].contains(QStringLiteral("sequência de entrega indisponível")))
        << ui.messagesOf(MessageKind::Error)[0].toStdString();
    EXPECT_TRUE(ui.messagesOf(MessageKind::Information).empty());
    EXPECT_EQ(Estado(), antes);
    // the coordinates of the file were not written either; the caller's own change stays
    EXPECT_EQ(Coordenadas1009(), coordenadas);
    // Without this the equality above would prove nothing: if the client already had the file's
    // coordinates, writing them would go unnoticed.
    EXPECT_NE(coordenadas, QStringLiteral("-13.0110 -38.4900"));  // what the file would write
    EXPECT_EQ(Valor("SELECT contato FROM zepra_fin.cliente WHERE codigo_cliente = 1002").toString(),
              QStringLiteral("antes da importação"));
}

// ---- check only ----

TEST_F(PathfindTest, VerificarPercorreOMesmoCaminhoENadaGrava) {
    const std::string antes = Estado();
    janela.SomenteVerificar = true;
    janela.DetalhaRomaneios = true;
    const double r = janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3);
    // A clean check also gives 0, like a file with problems; the situation, Verificado here and
    // Inconsistente in the next test, is what separates them.
    EXPECT_EQ(r, 0);
    const auto& res = janela.Resultado();
    EXPECT_EQ(res.situacao, Situacao::Verificado);
    EXPECT_FALSE(res.gravado);
    ASSERT_EQ(res.romaneios.size(), 2u);
    EXPECT_EQ(res.romaneios[0].placa, QStringLiteral("DEF-5678"));
    EXPECT_EQ(res.romaneios[0].codigoVeiculo, 3);
    EXPECT_DOUBLE_EQ(res.romaneios[0].distancia, 95.6);
    EXPECT_DOUBLE_EQ(res.romaneios[0].pedagio.toDouble(), 12.8);
    ASSERT_EQ(res.romaneios[0].pedidos.size(), 2u);
    EXPECT_EQ(res.romaneios[0].pedidos[0].pedido, 30014);  // loading order 1 first
    // The delivery sequence is already in the result of a check: the order with loading order 1 is
    // delivered second of two, as in the stored import.
    EXPECT_EQ(res.romaneios[0].pedidos[0].sequenciaEntrega.toInt(), 2);
    EXPECT_EQ(res.romaneios[0].pedidos[1].pedido, 30013);
    EXPECT_EQ(res.romaneios[1].codigoVeiculo, 4);
    // The message counts 2 manifests and 4 orders.
    EXPECT_EQ(ui.messagesOf(MessageKind::Information),
              std::vector<QString>{MsgVerificacaoConcluida.arg(2).arg(4)});
    EXPECT_EQ(Estado(), antes);
    // and the real import is still possible (no refusal for a file only checked)
    janela.SomenteVerificar = false;
    // The check left no return record behind, so the same bytes are not taken for a repeated file.
    EXPECT_GT(janela.processaRetorno(RetornoDemo("retorno_pathfind_empresa3.txt"), 3), 0);
}

TEST_F(PathfindTest, VerificarArquivoInconsistenteListaAsMesmasFalhas) {
    janela.SomenteVerificar = true;
    EXPECT_EQ(janela.processaRetorno(RetornoDemo("retorno_pathfind_inconsistente.txt"), 3), 0);
    // With rows to list, a check ends as Inconsistente and not as Verificado, with the same number
    // of rows the real import gives for this file.
    EXPECT_EQ(janela.Resultado().situacao, Situacao::Inconsistente);
    EXPECT_EQ(janela.qryInconsistencias.rowCount(), 4u);
}

// ---- trip-monitoring layout ----

QString PedidoMonitoramento(const QString& rotaId, const QString& placa, int ordem, long long pedido) {
    // Positions in this layout: route code 1-9, route id 10-34, plate 35-42, loading order 44-46,
    // client 47-61, order number 71-85, point 87-101, latitude 105-114, longitude from 116. Order
    // 30001 gets the code "RC30001" and the point "POI-30001", so each stored value can be traced
    // to its line. The client is fixed at 1001.
    return QStringLiteral("RC%1").arg(pedido).leftJustified(9, u' ', true) + rotaId.leftJustified(25, u' ', true) +
           placa.leftJustified(8, u' ', true) + u' ' + QString::number(ordem).rightJustified(3, u'0') +
           QStringLiteral("1001").rightJustified(15) + QString(9, u' ') +
           QString::number(pedido).rightJustified(15) + u' ' + QStringLiteral("POI-%1").arg(pedido).leftJustified(15) +
           QString(3, u' ') + QStringLiteral("-23.5").leftJustified(10) + u' ' + QStringLiteral("-46.6");
}

TEST_F(PathfindTest, MonitoramentoGravaOsIdsDaRota) {
    const QString caminho = Arquivo(QStringLiteral("mon.txt"),
                                    Texto({Cabecalho("ABC1D23", 10, 0), PedidoMonitoramento("ROTA-77", "ABC1D23", 1, 30001),
                                           PedidoMonitoramento("ROTA-77", "ABC1D23", 2, 30002)}));
    // The monitoring layout has its own entry point, since the order fields sit at other positions
    // than in processaRetorno. The header is the same 90 characters.
    const double id = janela.processaRetorno14_6(caminho, 3);
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    const auto q = conn.query("SELECT sequencial_pedido, rota_monitoramento_id, rota_monitoramento_codigo, "
                              "rota_monitoramento_poi FROM zepra_ven.pedido WHERE sequencial_pedido IN (30001, 30002) "
                              "ORDER BY 1");
    ASSERT_EQ(q.rows.size(), 2u);
    // The route id is shared by the orders of the header, while code and point are each order's
    // own.
    EXPECT_EQ(q.rows[0][1].toString(), QStringLiteral("ROTA-77"));
    EXPECT_EQ(q.rows[0][2].toString(), QStringLiteral("RC30001"));
    EXPECT_EQ(q.rows[0][3].toString(), QStringLiteral("POI-30001"));
    EXPECT_EQ(q.rows[1][2].toString(), QStringLiteral("RC30002"));
}

TEST_F(PathfindTest, MonitoramentoComDoisIdRouteERecusadoSemJanela) {
    const std::string antes = Estado();
    const QString caminho = Arquivo(QStringLiteral("mon.txt"),
                                    Texto({Cabecalho("ABC1D23", 10, 0), PedidoMonitoramento("ROTA-77", "ABC1D23", 1, 30001),
                                           PedidoMonitoramento("ROTA-78", "ABC1D23", 2, 30002)}));
    // Both lines follow one header and name the same vehicle, so they must agree on the route id.
    // ROTA-77 against ROTA-78 refuses the file with -1 and one message, where a problem with an
    // order would give 0 and a row.
    EXPECT_EQ(janela.processaRetorno14_6(caminho, 3), -1);
    EXPECT_EQ(ui.messagesOf(MessageKind::Error), std::vector<QString>{MsgMesmoIdRoute});
    EXPECT_EQ(janela.qryInconsistencias.rowCount(), 0u);  // the route id test writes no row
    EXPECT_EQ(Estado(), antes);
}

// ---- the file itself ----

struct CasoArquivoRuim {
    const char* nome;
    // Raw bytes rather than lines, since some cases have no line end or hold zero bytes; the
    // binary case passes its length of 16 because the literal contains zeros.
    QByteArray bytes;
    // An empty file or a header of the wrong shape is reported as Information; a field that cannot
    // be read is an Error that names its line and positions.
    MessageKind tipo;
    QString mensagem;  ///< whole text, or the start of it when it ends with "…"
};

class ArquivoRuim : public PathfindTest, public ::testing::WithParamInterface<CasoArquivoRuim> {};

// Reading stops at the first thing wrong. The 10 MB order line gives one message, for positions
// 17-19, because its plate "xxxxxxxx" is readable as text and the loading order "xxx" is the first
// field that must be a number.
TEST_P(ArquivoRuim, UmaMensagemSoMenosUmENadaGravado) {
    const std::string antes = Estado();
    const auto& c = GetParam();
    EXPECT_EQ(janela.processaRetorno(Arquivo(QStringLiteral("ruim.txt"), c.bytes), 3), -1);
    ASSERT_EQ(ui.messages.size(), 1u) << "uma mensagem só (sem \"Operation aborted\")";
    EXPECT_EQ(ui.messages[0].kind, c.tipo);
    if (c.mensagem.endsWith(QChar(0x2026)))
        EXPECT_TRUE(ui.messages[0].text.startsWith(c.mensagem.chopped(1))) << ui.messages[0].text.toStdString();
    else
        EXPECT_EQ(ui.messages[0].text, c.mensagem);
    EXPECT_EQ(Estado(), antes);
}

// Pads with blanks and then cuts, so it can give a header on either side of 90: at 89 the last
// digit of the toll is lost, at 91 a blank is added. The content is otherwise valid, which leaves
// the length as the only fault.
QByteArray Cab(int tamanho) { return Cabecalho("ABC1D23", 1, 0).leftJustified(tamanho).left(tamanho).toLatin1(); }

INSTANTIATE_TEST_SUITE_P(
    Casos, ArquivoRuim,
    ::testing::Values(
        CasoArquivoRuim{"vazio", QByteArray(), MessageKind::Information, MsgArquivoVazio},
        CasoArquivoRuim{"cabecalho_89", Cab(89) + "\r\n", MessageKind::Information, MsgCabecalhoTamanho},
        CasoArquivoRuim{"cabecalho_91", Cab(91) + "\r\n", MessageKind::Information, MsgCabecalhoTamanho},
        CasoArquivoRuim{"sem_header", QByteArray(90, ' ') + "\r\n", MessageKind::Information, MsgCabecalhoSemHeader},
        CasoArquivoRuim{"binario", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), MessageKind::Information,
                        MsgCabecalhoTamanho},
        CasoArquivoRuim{"linha_de_10_mb", QByteArray(10 * 1024 * 1024, 'P'), MessageKind::Information,
                        MsgCabecalhoTamanho},
        CasoArquivoRuim{"pedido_de_10_mb",
                        Texto({Cabecalho("ABC1D23", 1, 0)}) + QByteArray(10 * 1024 * 1024, 'x') + "\r\n",
                        MessageKind::Error,
                        MsgFalhaImportacao + QStringLiteral("Linha 2, posições 17-19 (ordem de carregamento): "
                                                            "\"xxx\" não é um número válido.")},
        CasoArquivoRuim{"cabecalho_sem_distancia", Texto({Cabecalho("ABC1D23", 1, 0).replace(75, 8, QString(8, u' '))}),
                        MessageKind::Error,
                        MsgFalhaImportacao +
                            QStringLiteral("Linha 1, posições 76-83 (distância): \"\" não é um número válido.")},
        // it reached the database as "malformed array literal"
        CasoArquivoRuim{"placa_com_nulo",
                        Texto({Cabecalho("ABC1D23", 1, 0), Pedido("ABC1D23", 1, 1001, 30001).replace(8, 1, QChar(0))}),
                        MessageKind::Error,
                        MsgFalhaImportacao + QStringLiteral("Linha 2, posições 8-15 (placa): \"A\\x00C1D23\" contém "
                                                            "um byte nulo (0x00): não é um valor legível.")}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(PathfindTest, ArquivoQueSumiuOuEPastaFalhaComOMotivo) {
    const std::string antes = Estado();
    const QString sumiu = pasta.filePath(QStringLiteral("sumiu.txt"));
    // A path that cannot be read gives -1 and a message with the reason, the same way a database
    // failure does. Both calls share one list of messages, so two errors are expected below, in
    // the order of the calls.
    EXPECT_EQ(janela.processaRetorno(sumiu, 3), -1);
    EXPECT_EQ(janela.processaRetorno(pasta.path(), 3), -1);
    const auto erros = ui.messagesOf(MessageKind::Error);
    ASSERT_EQ(erros.size(), 2u);
    EXPECT_EQ(erros[0], MsgFalhaImportacao + QStringLiteral("o arquivo \"%1\" não existe.").arg(sumiu));
    EXPECT_EQ(erros[1], MsgFalhaImportacao + QStringLiteral("o arquivo \"%1\" é uma pasta, não um arquivo.").arg(pasta.path()));
    EXPECT_EQ(Estado(), antes);
}

TEST_F(PathfindTest, PlacaComTracoOuEspacoEncontraOVeiculo) {
    // vehicle 3 is stored "DEF 5678", vehicle 2 "BRA-2E19": dashes read as blanks on both sides
    const double r = Importa({Cabecalho("DEF-5678", 1, 0), Pedido("DEF-5678", 1, 1001, 30001),
                              Cabecalho("BRA 2E19", 1, 0), Pedido("BRA 2E19", 1, 1002, 30003)});
    // The codes are listed by order number, so "3,2" means that 30001 went to vehicle 3 and 30003
    // to vehicle 2.
    ASSERT_GT(r, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(Valor("SELECT string_agg(r.codigo_veiculo::text, ',' ORDER BY p.sequencial_pedido) "
                    "FROM zepra_ven.pedido p JOIN zepra_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio "
                    "WHERE p.sequencial_pedido IN (30001, 30003)").toString(),
              QStringLiteral("3,2"));
}

TEST_F(PathfindTest, NadaDoArquivoViraSql) {
    // quotes, semicolons and backslashes in every text field reach the rows as text
    const QString placa = QStringLiteral("A'B;\\\"C");
    const double r = Importa({Cabecalho(placa, 1, 0), QStringLiteral("POLY   ´x'); DROP TABLE zepra_ven.romaneio;--"),
                              Pedido(placa, 1, 1001, 30001)});
    EXPECT_EQ(r, 0);  // the plate is no vehicle
    // The plate must come back character for character, without its padding: no quote doubled, no
    // backslash dropped.
    EXPECT_EQ(std::get<1>(Linhas().at(0)), placa);
    // The count can only be taken if the table named in the POLY line still exists and has rows.
    EXPECT_GT(Conta("SELECT count(*) FROM zepra_ven.romaneio"), 0);
}

} // namespace
