// The Roadnet import on the demo data (company 5), and the importer core under the profile of
// a partial import (what the Visilog route list needs): committed whatever failed, rows stored.
#include "demo_retornos.h"

#include "returns/importacao_rotas.h"
#include "returns/importador_retorno.h"

#include <gtest/gtest.h>

using namespace zepra;
using namespace zepra::retornos;
using test::RetornoDemo;

namespace {

// Ends each line with CRLF, the last one included, and encodes as Latin-1, so a character outside
// that set would not survive. An empty list gives an empty array.
QByteArray Texto(const QStringList& linhas) {
    QByteArray out;
    for (const QString& l : linhas) out += l.toLatin1() + "\r\n";
    return out;
}

// Googletest builds a new fixture object for each test, so results and inconsistencies held by the
// window do not carry over from one test to the next.
class RoadnetTest : public test::RetornoTest {
protected:
    // Built after the base class, whose conn and ui it takes; tests read the messages shown
    // through ui and the refused rows from the window itself.
    TF_ImportacaoRoadnetRotas janela{conn, ui};

    // The tests tell three outcomes apart by the return value: above 0 it is the id of the stored
    // return, 0 means the orders had inconsistencies, and -1 means the content could not be used
    // and a message was shown.
    double Importa(const QByteArray& bytes) {
        return janela.processaRetorno(Arquivo(QStringLiteral("roadnet.txt"), bytes), 5);
    }

    /// order:manifest's vehicle:km:loading order of the orders of a return, by order.
    QString Romaneios(double id) {
        // The fifth field is the delivery sequence: "50014:8:120.500:1:2" is order 50014, vehicle
        // 8, 120.500 km, loaded first, delivered second. Only the vehicle is guarded against null.
        // A null in another field makes the whole item null, and string_agg skips it, so the order
        // would be absent from the string, as would one without a manifest.
        return Valor(R"SQL(
SELECT string_agg(p.sequencial_pedido || ':' || coalesce(r.codigo_veiculo::text, '-') || ':' || r.km_final
                  || ':' || p.ordem_carregamento || ':' || p.sequencia_entrega, ' ' ORDER BY rp.id_retorno_roteirizador_pedido)
  FROM zepra_ven.retorno_roteirizador_pedido rp
  JOIN zepra_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
  JOIN zepra_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE rp.id_retorno_roteirizador = :id)SQL",
                     {{"id", id}})
            .toString();
    }
};

TEST_F(RoadnetTest, ArquivoDaDemoViraDoisRomaneios) {
    const double id = janela.processaRetorno(RetornoDemo("retorno_roadnet_empresa5.txt"), 5);
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{MsgImportadoSucesso});
    // Within a route the delivery sequence runs opposite to the loading order: of two orders, the
    // one loaded first is delivered second.
    EXPECT_EQ(Romaneios(id), QStringLiteral("50014:8:120.500:1:2 50013:8:120.500:2:1 "
                                            "50002:2:64.200:1:2 50001:2:64.200:2:1"));
    // DISTINCT folds the four stored orders into one row per plate. A third row would mean that
    // two orders with the same plate ended up with different manifest values. Sorting by plate
    // puts BRA before PQR, which the row indexes below rely on.
    const auto m = conn.query(R"SQL(
SELECT DISTINCT r.valor_pedagio, r.codigo_modalidade_frete, r.polyline_roteirizador IS NULL, rp.placa
  FROM zepra_ven.retorno_roteirizador_pedido rp
  JOIN zepra_ven.pedido p ON p.sequencial_pedido = rp.sequencial_pedido
  JOIN zepra_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio
 WHERE rp.id_retorno_roteirizador = :id ORDER BY rp.placa)SQL",
                              {{"id", id}});
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(m.rows[0][0].toDouble(), 0);
    EXPECT_EQ(m.rows[0][1].toString(), QStringLiteral("0"));  // FRETE_PADRAO empty
    EXPECT_TRUE(m.rows[0][2].toBool());
    // The stored plate keeps the hyphen it had in the file, although the vehicle is found without
    // regard to it.
    EXPECT_EQ(m.rows[0][3].toString(), QStringLiteral("BRA-2E19"));
    EXPECT_EQ(m.rows[1][3].toString(), QStringLiteral("PQR5S67"));
    // The return keeps the file itself, compared here byte for byte and not as decoded text.
    EXPECT_EQ(Valor("SELECT arquivo FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id",
                    {{"id", id}}).toByteArray(),
              test::Bytes(RetornoDemo("retorno_roadnet_empresa5.txt")));
}

TEST_F(RoadnetTest, PlacaMaiorQueAColunaEInconsistenciaCurta) {
    // a plate of a megabyte: listed cut to the column, and nothing written
    const std::string antes = Estado();
    // 1024 * 1024 is 1048576, the length the message below must report: the count is of the full
    // plate, not of the shortened one.
    const QByteArray placa(1024 * 1024, 'P');
    EXPECT_EQ(Importa("PQR5S67;10;1;2025-06-02;50001;7\r\n" + placa + ";10;2;2025-06-02;50002;7\r\n"), 0);
    const auto& q = janela.qryInconsistencias;
    // The valid first line is not listed, but it is not imported either: one bad line is enough to
    // hold back the whole file.
    ASSERT_EQ(q.rowCount(), 1u);
    EXPECT_EQ(q.value(0, QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(), 50002);
    // 19 letters plus the ellipsis make exactly the 20 characters that the column takes.
    EXPECT_EQ(q.value(0, QStringLiteral("PLACA")).toString(), QString(19, u'P') + QChar(0x2026));
    EXPECT_EQ(q.value(0, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString(),
              QStringLiteral("A placa tem 1048576 caracteres; cabem no máximo 20."));
    EXPECT_EQ(Estado(), antes);
}

TEST_F(RoadnetTest, LinhasEmBrancoSaoIgnoradas) {
    // The blank line of three spaces stands between two lines of route 7 and must not split them:
    // both orders stay in one manifest, with loading orders 1 and 2.
    const double id = Importa("PQR5S67;10;1;2025-06-02;50001;7\r\n   \r\nPQR5S67;10;2;2025-06-02;50002;7\r\n\r\n");
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(Romaneios(id), QStringLiteral("50001:8:10.000:1:2 50002:8:10.000:2:1"));
}

TEST_F(RoadnetTest, PrimeiraLinhaComRotaZeroAbreUmRomaneio) {
    // Zero is a natural start value for a "previous route" variable. Detecting a new route by
    // comparison with it alone would see no change on the first line and leave these orders
    // without a manifest.
    const double id = Importa(Texto({"PQR5S67;10;1;2025-06-02;50001;0", "PQR5S67;10;2;2025-06-02;50002;0"}));
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(Romaneios(id), QStringLiteral("50001:8:10.000:1:2 50002:8:10.000:2:1"));
}

TEST_F(RoadnetTest, RotasPelaMudancaDoNumero) {
    // same number not adjacent: two manifests; adjacent with another plate: the first line's vehicle
    const double id = Importa(Texto({"PQR5S67;10;1;2025-06-02;50001;7", "BRA-2E19;99;2;2025-06-02;50002;7",
                                     "JKL-3456;20;1;2025-06-02;50003;8", "GHI2J34;30;1;2025-06-02;50004;7"}));
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(Romaneios(id), QStringLiteral("50001:8:10.000:1:2 50002:8:10.000:2:1 "
                                            "50003:5:20.000:1:1 50004:4:30.000:1:1"));
    // Unlike the manifest's vehicle, the plate stored with each order is the one from its own
    // line, so BRA-2E19 still appears here.
    EXPECT_EQ(Valor("SELECT string_agg(placa, ',' ORDER BY id_retorno_roteirizador_pedido) "
                    "FROM zepra_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = :id",
                    {{"id", id}}).toString(),
              QStringLiteral("PQR5S67,BRA-2E19,JKL-3456,GHI2J34"));
}

TEST_F(RoadnetTest, PlacaSemTracosNemEspacos) {
    // Outer spaces, inner spaces and hyphens all lead to vehicle 8. The two lines use different
    // route numbers, so each order is alone in its manifest and gets 1:1.
    const double id = Importa(Texto({" PQR 5S67 ;10;1;2025-06-02;50001;7", "PQR-5S-67;10;1;2025-06-02;50002;8"}));
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    EXPECT_EQ(Romaneios(id), QStringLiteral("50001:8:10.000:1:1 50002:8:10.000:1:1"));
}

TEST_F(RoadnetTest, InconsistenciasComAPlacaDaLinha) {
    const std::string antes = Estado();
    EXPECT_EQ(Importa(Texto({"PQR5S67;10;1;2025-06-02;50015;7", "XXX0000;10;2;2025-06-02;50024;7",
                             "XXX0000;10;1;2025-06-02;50001;8"})),
              0);
    std::vector<std::pair<QString, QString>> linhas;
    for (size_t r = 0; r < janela.qryInconsistencias.rowCount(); ++r)
        linhas.emplace_back(janela.qryInconsistencias.value(r, QStringLiteral("PLACA")).toString(),
                            janela.qryInconsistencias.value(r, QStringLiteral("DESCRICAO_INCONSISTENCIA")).toString());
    // XXX0000 on the second line is not reported as unregistered, since route 7 takes its vehicle
    // from its first line; that row is about the order's link to manifest 51. The plate is looked
    // up for route 8, which it opens, and there it is refused.
    const std::vector<std::pair<QString, QString>> esperado = {
        {"PQR5S67", "O pedido está cancelado ou reprovado."},
        {"XXX0000", "O pedido já está vinculado ao romaneio 51."},
        {"XXX0000", "Veículo não cadastrado."},
    };
    EXPECT_EQ(linhas, esperado);
    EXPECT_EQ(Estado(), antes);
}

TEST_F(RoadnetTest, ByteWindows1252QueUtf8RecusariaChegaComoTexto) {
    // In Windows-1252 the bytes C7 C3 are "ÇÃ". In UTF-8, C7 must be followed by a byte from 80 to
    // BF, so C3 makes the sequence invalid. The plate is not registered, which brings the decoded
    // text back in the inconsistency list.
    EXPECT_EQ(Importa(QByteArray("A\xC7\xC3O-1;10;1;2025-06-02;50001;7\r\n")), 0);
    ASSERT_EQ(janela.qryInconsistencias.rowCount(), 1u);
    EXPECT_EQ(janela.qryInconsistencias.value(0, QStringLiteral("PLACA")).toString(), QStringLiteral("AÇÃO-1"));
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CasoRuim {
    const char* nome;
    QByteArray bytes;
    MessageKind tipo;
    QString mensagem;
};

// WithParamInterface adds the parameter without a second testing::Test base; TestWithParam would
// bring one in beside the fixture's own.
class RoadnetRuim : public RoadnetTest, public ::testing::WithParamInterface<CasoRuim> {};

TEST_P(RoadnetRuim, UmaMensagemENadaGravado) {
    const std::string antes = Estado();
    EXPECT_EQ(Importa(GetParam().bytes), -1);
    // An assertion that stops the test, because the next lines index the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, GetParam().tipo);
    EXPECT_EQ(ui.messages[0].text, GetParam().mensagem);
    EXPECT_EQ(Estado(), antes);
}

// Files with no orders give an information message, unreadable content an error. In data_invalida
// the first line is good, yet nothing may be stored. In binario the length 10 is passed explicitly
// because the data contains zero bytes, and the literal is split after \x7f because E is a hex
// digit and would join the escape. With no semicolon in it, field 2 is empty.
INSTANTIATE_TEST_SUITE_P(
    Casos, RoadnetRuim,
    ::testing::Values(
        CasoRuim{"vazio", QByteArray(), MessageKind::Information, MsgArquivoVazio},
        CasoRuim{"so_linhas_em_branco", "\r\n  \r\n", MessageKind::Information, MsgArquivoSemPedidos},
        CasoRuim{"data_invalida", Texto({"PQR5S67;10;1;2025-06-02;50001;7", "PQR5S67;10;1;2025-02-30;50002;7"}),
                 MessageKind::Error,
                 MsgFalhaImportacao + QStringLiteral("Linha 2, campo 4 (data da rota): \"2025-02-30\" não é uma "
                                                     "data válida (aaaa-mm-dd).")},
        CasoRuim{"binario", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10), MessageKind::Error,
                 MsgFalhaImportacao + QStringLiteral("Linha 1, campo 2 (distância): \"\" não é um número válido.")}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(RoadnetTest, TransacaoPropriaGravaEODesfazerRestaura) {
    conn.executeScript("ROLLBACK");  // the import runs in a transaction of its own
    const std::string antes = Estado();
    const double id = janela.processaRetorno(RetornoDemo("retorno_roadnet_empresa5.txt"), 5);
    ASSERT_GT(id, 0) << janela.Resultado().mensagem.toStdString();
    // Without an outer transaction the importer must open and close its own, leaving the
    // connection as it found it.
    EXPECT_FALSE(conn.inTransaction());
    {
        db::Connection outra = test::connect();  // committed: another session sees it
        EXPECT_EQ(outra.queryValue("SELECT count(*) FROM zepra_ven.retorno_roteirizador_pedido "
                                   "WHERE id_retorno_roteirizador = :id", {{"id", id}}).toInt(),
                  4);
    }
    // The import is already committed, so no rollback can remove it; this call is also the
    // cleanup. The checks just above use EXPECT so that a failure there still reaches it.
    conn.execute("SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(:id)", {{"id", id}});
    EXPECT_EQ(Estado(), antes);
}

// ---- the core under a partial profile ----

TEST_F(RoadnetTest, ImportacaoParcialGravaOAceitoEAsInconsistencias) {
    // rows stored by earlier imports: the refused order's goes, a route's (order 0) stays
    conn.execute("INSERT INTO zepra_ven.retorno_roteirizador_inconsis (sequencial_romaneio, sequencial_pedido, "
                 "descricao_inconsistencia, codigo_empresa, data_importacao, placa) VALUES "
                 "(1, 20016, 'antiga', 2, now(), 'X'), (1, 0, 'rota antiga', 2, now(), 'X')");
    PerfilImportacao perfil;
    perfil.nomeArquivo = QStringLiteral("WSVisilog.txt");
    // Accepted orders are committed even when others are refused, so a stored return can come with
    // result 0.
    perfil.confirmacao = Confirmacao::Parcial;
    perfil.regraPlaca = RegraPlaca::SemTracoNemEspacoSemAparar;
    // An unregistered vehicle is still listed as an inconsistency but left out of the counter,
    // which is why four rows are listed below and three counted.
    perfil.veiculoNaoCadastradoConta = false;
    perfil.veiculoZeroComoNulo = false;
    perfil.testaVeiculo = false;
    perfil.gravaInconsistencias = true;
    perfil.inconsistenciaSemHora = true;
    perfil.ordemNoPedido = true;
    perfil.ajustaSequencia = false;
    perfil.tipoTransporte = QStringLiteral("TE");
    perfil.frete = QVariant();
    perfil.modalidadeZeroQuandoVazia = false;
    perfil.gravaPlacaVeiculo = true;
    perfil.buscaTransportadora = true;
    // Manifests left without an accepted order are deleted at the end, but their numbers stay
    // used.
    perfil.removeRomaneioSemPedido = true;

    PlanoImportacao plano;
    // Orders refer to their route by its index in this vector.
    plano.rotas = {RotaPlano{}, RotaPlano{}, RotaPlano{}, RotaPlano{}};
    plano.rotas[0].placa = QStringLiteral("GHI2J34");
    // A route that arrives with a refusal takes its orders down with it: 20001 is reported as
    // RotaRecusada whatever its own state.
    plano.rotas[1].recusa = QStringLiteral("Placa não Cadastrada para a Rota: 7802");
    plano.rotas[2].placa = QStringLiteral("BRA2E19");
    plano.rotas[3].placa = QStringLiteral("NAO0000");
    auto pedido = [](size_t rota, double numero, double ordem) {
        PedidoPlano p;
        p.rota = rota;
        p.pedido = numero;
        p.ordemCarregamento = ordem;
        return p;
    };
    // Route 0 mixes an accepted and a refused order, route 1 is refused, route 2 has one order of
    // another company, and route 3 has a good order on an unregistered plate.
    plano.pedidos = {pedido(0, 20013, 3), pedido(0, 20016, 2), pedido(1, 20001, 1), pedido(2, 30001, 1),
                     pedido(3, 20014, 1)};
    // Runs parallel to the orders, one route code for each, so it is sized after they are filled
    // in.
    plano.rotasVisilog.assign(plano.pedidos.size(), 7801);
    // Route 1 has no plate, so its order gets an empty one.
    for (auto& p : plano.pedidos) p.placa = p.placaInconsistencia = plano.rotas[p.rota].placa;

    ImportadorRetorno importador(conn, 2, perfil);
    const ResultadoImportacao r = importador.Importa(plano);
    ASSERT_EQ(r.situacao, Situacao::Inconsistente) << r.mensagem.toStdString();
    EXPECT_TRUE(r.gravado);
    EXPECT_EQ(r.resultado, 0);
    EXPECT_EQ(r.contador, 3);  // refused route, 20016 rejected, 30001 of another company
    // Same order as plano.pedidos, one reason per order.
    const std::vector<MotivoPedido> motivos = {MotivoPedido::Aceito, MotivoPedido::Cancelado,
                                               MotivoPedido::RotaRecusada, MotivoPedido::Empresa,
                                               MotivoPedido::Aceito};
    std::vector<MotivoPedido> obtidos;
    for (const auto& p : r.pedidos) obtidos.push_back(p.motivo);
    EXPECT_EQ(obtidos, motivos);

    // only the manifests with accepted orders stay; the route refused drew its number anyway
    ASSERT_EQ(r.numerosRomaneios.size(), 4u);
    // The four numbers go in as a single array literal, such as {1,2,3,4}, cast by PostgreSQL. Two
    // rows come back, for routes 0 and 3, because the manifest of route 1 was refused and that of
    // route 2 lost its one order.
    const auto m = conn.query(R"SQL(
SELECT sequencial_romaneio, tipo_transporte, frete, codigo_veiculo, placa_veiculo,
       sequencial_transportadora, codigo_modalidade_frete, valor_pedagio, km_final
  FROM zepra_ven.romaneio WHERE sequencial_romaneio = ANY (CAST(:m AS integer[])) ORDER BY 1)SQL",
                              {{"m", QStringLiteral("{%1,%2,%3,%4}").arg(r.numerosRomaneios[0]).arg(r.numerosRomaneios[1])
                                         .arg(r.numerosRomaneios[2]).arg(r.numerosRomaneios[3])}});
    ASSERT_EQ(m.rows.size(), 2u);
    EXPECT_EQ(m.rows[0][0].toLongLong(), r.numerosRomaneios[0]);
    EXPECT_EQ(m.rows[0][1].toString(), QStringLiteral("TE"));
    EXPECT_TRUE(m.rows[0][2].isNull());
    EXPECT_EQ(m.rows[0][3].toInt(), 4);
    EXPECT_EQ(m.rows[0][4].toString(), QStringLiteral("GHI2J34"));
    EXPECT_EQ(m.rows[0][5].toInt(), 1);  // vehicle 4's owner is carrier 1
    EXPECT_EQ(m.rows[0][6].toString(), QStringLiteral("1"));
    EXPECT_TRUE(m.rows[0][7].isNull());
    EXPECT_EQ(m.rows[1][0].toLongLong(), r.numerosRomaneios[3]);
    EXPECT_EQ(m.rows[1][3].toInt(), 0);  // unregistered plate kept as 0 under this profile

    // The coalesce to -1 makes a missing delivery sequence visible: with ajustaSequencia off it
    // stays null, while the loading order 3 from the plan is written to the order.
    EXPECT_EQ(Valor("SELECT ordem_carregamento || ':' || sequencial_romaneio || ':' || coalesce(sequencia_entrega, -1) "
                    "FROM zepra_ven.pedido WHERE sequencial_pedido = 20013").toString(),
              QStringLiteral("3:%1:-1").arg(r.numerosRomaneios[0]));
    EXPECT_EQ(Valor("SELECT codigo_rota_visilog FROM zepra_ven.retorno_roteirizador_pedido "
                    "WHERE sequencial_pedido = 20013 AND id_retorno_roteirizador = :id", {{"id", r.idRetorno}}).toInt(),
              7801);

    // stored rows, with the day only; the order's old row replaced, the route's old row kept
    const auto i = conn.query(R"SQL(
SELECT sequencial_pedido, descricao_inconsistencia, coalesce(placa, '(nulo)'),
       data_importacao = CURRENT_DATE::timestamp, sequencial_romaneio
  FROM zepra_ven.retorno_roteirizador_inconsis
 WHERE codigo_empresa = 2 AND (sequencial_pedido IN (0, 20016, 30001, 20001) OR placa = 'NAO0000')
   AND descricao_inconsistencia NOT LIKE 'Placa não Cadastrada para a Rota: 7802' || '%' OR id_inconsistencia IN
       (SELECT numero FROM zepra.clausula_in WHERE chave = 1)
 ORDER BY id_inconsistencia)SQL");
    // Joins order, description and plate as "20016|antiga|X", so that an old row can be searched
    // for whole.
    std::vector<QString> textos;
    for (const auto& l : i.rows) textos.push_back(l[0].toString() + u'|' + l[1].toString() + u'|' + l[2].toString());
    EXPECT_NE(std::find(textos.begin(), textos.end(), QStringLiteral("0|rota antiga|X")), textos.end());
    EXPECT_EQ(std::find(textos.begin(), textos.end(), QStringLiteral("20016|antiga|X")), textos.end());
    ASSERT_EQ(r.inconsistencias.size(), 4u);
    // route by route: route 0's refused order, the refused route, route 2's order, route 3's plate
    EXPECT_EQ(r.inconsistencias[0].pedido, 20016);
    EXPECT_EQ(r.inconsistencias[1].descricao, QStringLiteral("Placa não Cadastrada para a Rota: 7802"));
    // The row keeps the number drawn for the refused route, although no manifest with that number
    // remains.
    EXPECT_EQ(r.inconsistencias[1].romaneio, r.numerosRomaneios[1]);
    EXPECT_EQ(r.inconsistencias[2].pedido, 30001);
    EXPECT_EQ(r.inconsistencias[3].descricao, MsgVeiculoNaoCadastrado);
    // Key 1 of clausula_in holds the ids of the rows this import stored. The other three have the
    // plates of routes 0, 2 and 3, so one null is expected.
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE id_inconsistencia IN "
                    "(SELECT numero FROM zepra.clausula_in WHERE chave = 1) AND placa IS NULL "
                    "AND data_importacao = CURRENT_DATE::timestamp"),
              1);  // the refused route's row: empty plate stored as null
    EXPECT_EQ(Conta("SELECT count(*) FROM zepra.clausula_in WHERE chave = 1"), 4);
}

} // namespace
