// The Visilog import on the demo data (company 2): manifests, loading orders, carrier,
// inconsistency rows stored and listed by order, the messages and results, the bad inputs
// refused before anything is written, and the repairs of the faults of the original import.
#include "fixture_demo_visilog.h"

#include "returns/visilog/importacao_visilog_rotas.h"

#include "common/interaction.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

using namespace zepra::returns::visilog;

namespace zepra::test {
namespace {

// The tests feed JSON route lists to TF_ImportacaoVisilogRotas through grava, which builds a new
// window, runs processaRetorno for company 2 and sums up the outcome in a Resumo. They then look
// at the database: vinculos reads the order rows, and inconsistenciasListadas the rows whose ids
// the import left in CLAUSULA_IN under key 1. Expected manifest numbers are counted from
// proximoRomaneio, read before the import. The fixture's transaction undoes what a test wrote,
// except in AceitosConfirmadosApesarDasInconsistencias, which gives it up and cleans up by hand.
std::string arquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// resultado has three meanings: the id of the stored return on success, 0 when inconsistencies
// were found, and -1 when the text was refused. The two counters come from the window, but
// romaneios is counted in the database, so it shows the manifests that stayed and not the numbers
// drawn.
struct Resumo {
    double resultado = 0;
    int inconsistencias = 0;
    int romaneios = 0;
    int pedidosAceitos = 0;
};

class ImportacaoVisilog : public DemoVisilog {
protected:
    ScriptedInteraction ui;
    // Kept after grava returns, because tests still read Resultado() and the query shown in the
    // window.
    std::unique_ptr<TF_ImportacaoVisilogRotas> janela;

    Resumo grava(const std::string& json) {
        janela = std::make_unique<TF_ImportacaoVisilogRotas>(conn, ui);
        // Must be read before the import: manifests with this number or a higher one are taken as
        // the import's own. If the next number is 50 and the import draws 50 and 51 but keeps only
        // 51, romaneios is 1.
        const long long antes = proximoRomaneio();
        Resumo r;
        r.resultado = janela->processaRetorno(QString::fromUtf8(json.data(), static_cast<qsizetype>(json.size())), 2);
        r.inconsistencias = janela->Resultado().contador;
        r.pedidosAceitos = janela->Resultado().pedidosAceitos;
        r.romaneios = static_cast<int>(contagem("SELECT count(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio >= :m",
                                                {{"m", antes}}));
        return r;
    }

    /// (order, manifest, description, plate) of the rows listed under CLAUSULA_IN 1, by order.
    std::vector<std::tuple<long long, long long, QString, QString>> inconsistenciasListadas() {
        // A null plate is turned into the text '<null>' because toString() gives an empty string
        // for null and for '' alike. The manifest number is the last sort key, so that rows with
        // the same order and description still come in a fixed order.
        const auto r = conn.query(
            "SELECT R.SEQUENCIAL_PEDIDO, R.SEQUENCIAL_ROMANEIO, R.DESCRICAO_INCONSISTENCIA, coalesce(R.PLACA, '<null>')"
            "  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS R"
            " WHERE R.ID_INCONSISTENCIA IN (SELECT NUMERO FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = 1)"
            " ORDER BY R.SEQUENCIAL_PEDIDO, R.DESCRICAO_INCONSISTENCIA, R.SEQUENCIAL_ROMANEIO");
        std::vector<std::tuple<long long, long long, QString, QString>> v;
        for (const auto& l : r.rows) v.emplace_back(l[0].toLongLong(), l[1].toLongLong(), l[2].toString(), l[3].toString());
        return v;
    }

    /// order -> (manifest, loading order) as the order row holds them.
    std::map<long long, std::pair<long long, long long>> vinculos(const std::string& pedidos) {
        // pedidos is a PostgreSQL array literal such as {20001,20002}. Null becomes -1, since
        // toLongLong() would give 0 for it. An order that does not exist has no entry in the map,
        // so comparing whole maps catches it too.
        const auto r = conn.query("SELECT sequencial_pedido, coalesce(sequencial_romaneio, -1), coalesce(ordem_carregamento, -1)"
                                  "  FROM zepra_ven.pedido WHERE sequencial_pedido = ANY(CAST(:p AS bigint[]))",
                                  {{"p", QString::fromStdString(pedidos)}});
        std::map<long long, std::pair<long long, long long>> m;
        for (const auto& l : r.rows) m[l[0].toLongLong()] = {l[1].toLongLong(), l[2].toLongLong()};
        return m;
    }
};

TEST_F(ImportacaoVisilog, ListaDaDemonstracao) {
    // PostgreSQL does not give sequence numbers back on rollback, so the first number differs from
    // test to test and cannot be written as a constant.
    const long long m = proximoRomaneio();
    const auto r = grava(arquivo(ZEPRA_DEMO_DIR "/retornos/visilog_rotas_empresa2.json"));

    EXPECT_EQ(r.resultado, 0) << "inconsistencies: the window is shown";
    EXPECT_EQ(ui.messagesOf(MessageKind::Error),
              std::vector<QString>{"Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique."});
    // One is the cancelled order 20016 and the other the route 7802 that came without a plate.
    EXPECT_EQ(r.inconsistencias, 2);
    EXPECT_EQ(r.romaneios, 1);
    EXPECT_EQ(r.pedidosAceitos, 2);
    const long long idRetorno = janela->Resultado().idRetorno;

    // the window lists the stored rows of this import by order number
    ASSERT_EQ(janela->qryInconsistencias.rowCount(), 2u);
    // A fault of a whole route has no order to name and is stored under order 0, so it sorts
    // first.
    EXPECT_EQ(janela->qryInconsistencias.value(0, "SEQUENCIAL_PEDIDO").toLongLong(), 0);
    EXPECT_EQ(janela->qryInconsistencias.value(1, "SEQUENCIAL_PEDIDO").toLongLong(), 20016);
    EXPECT_EQ(janela->qryInconsistencias.value(1, "PLACA").toString(), "GHI2J34");
    EXPECT_EQ(janela->qryInconsistencias.value(1, "DESCRICAO_INCONSISTENCIA").toString(),
              "O pedido está cancelado ou reprovado.");

    const auto ret = conn.query("SELECT codigo_empresa, nome_arquivo, situacao, arquivo IS NULL,"
                                " data_importacao > now() - interval '1 hour'"
                                "  FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id",
                                {{"id", idRetorno}});
    ASSERT_EQ(ret.rows.size(), 1u);
    EXPECT_EQ(ret.rows[0][0].toInt(), 2);
    EXPECT_EQ(ret.rows[0][1].toString(), "WSVisilog.txt");
    EXPECT_EQ(ret.rows[0][2].toString(), "F");
    EXPECT_TRUE(ret.rows[0][3].toBool()) << "the route list is not stored";
    EXPECT_TRUE(ret.rows[0][4].toBool());

    const auto rom = conn.query(
        "SELECT codigo_empresa, tipo_transporte, local_expedicao, frete IS NULL, liberado, km_final, valor_pedagio IS NULL,"
        "       codigo_modalidade_frete, usuario_visto = session_user, codigo_veiculo, placa_veiculo,"
        "       sequencial_transportadora, data IS NOT NULL AND data_saida IS NOT NULL, exportacao + expedido + vale + sobra"
        "  FROM zepra_ven.romaneio WHERE sequencial_romaneio >= :m ORDER BY sequencial_romaneio",
        {{"m", m}});
    ASSERT_EQ(rom.rows.size(), 1u) << "the route without a plate has no manifest";
    const auto& l = rom.rows[0];
    EXPECT_EQ(l[0].toInt(), 2);
    EXPECT_EQ(l[1].toString(), "TE");
    EXPECT_EQ(l[2].toString(), "L");
    EXPECT_TRUE(l[3].toBool()) << "FRETE stays empty";
    EXPECT_EQ(l[4].toInt(), 1);
    EXPECT_EQ(l[5].toDouble(), 0.0);
    EXPECT_TRUE(l[6].toBool());
    EXPECT_EQ(l[7].toString(), "1");
    EXPECT_TRUE(l[8].toBool());
    EXPECT_EQ(l[9].toInt(), 4) << "GHI2J34 is vehicle 4";
    EXPECT_EQ(l[10].toString(), "GHI2J34");
    EXPECT_EQ(l[11].toInt(), 1) << "owner 2's document is carrier 1's";
    EXPECT_TRUE(l[12].toBool());
    EXPECT_EQ(l[13].toDouble(), 0.0);

    // The two accepted orders keep the loading orders 3 and 2: they are not renumbered to 2 and 1
    // because 20016 was refused. The refused order keeps no link at all.
    EXPECT_EQ(vinculos("{20013,20014,20016}"),
              (std::map<long long, std::pair<long long, long long>>{{20013, {m, 3}}, {20014, {m, 2}}, {20016, {-1, -1}}}));
    const auto rp = conn.query("SELECT sequencial_pedido, placa, ordem_carregamento, codigo_rota_visilog, codigo_empresa"
                               "  FROM zepra_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = :id"
                               " ORDER BY sequencial_pedido",
                               {{"id", idRetorno}});
    ASSERT_EQ(rp.rows.size(), 2u);
    EXPECT_EQ(rp.rows[0][0].toLongLong(), 20013);
    EXPECT_EQ(rp.rows[0][1].toString(), "GHI2J34");
    EXPECT_EQ(rp.rows[0][2].toInt(), 3);
    EXPECT_EQ(rp.rows[0][3].toLongLong(), 7801);
    EXPECT_EQ(rp.rows[0][4].toInt(), 2);
    EXPECT_EQ(rp.rows[1][2].toInt(), 2);

    using T = std::tuple<long long, long long, QString, QString>;
    // The route without a plate is listed with m + 1, a number for which no manifest row exists;
    // the cancelled order carries the number of the manifest it would have joined.
    EXPECT_EQ(inconsistenciasListadas(),
              (std::vector<T>{T{0, m + 1, "Placa não Cadastrada para a Rota: 7802", "<null>"},
                              T{20016, m, "O pedido está cancelado ou reprovado.", "GHI2J34"}}));
    // Casting to date cuts the time off, so the equality holds only for a value stored at
    // midnight.
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis"
                       " WHERE id_inconsistencia = ANY(SELECT numero FROM zepra.clausula_in WHERE chave = 1)"
                       "   AND data_importacao = CAST(data_importacao AS date) AND codigo_empresa = 2"),
              2)
        << "stored with the server's date, no time";
}

TEST_F(ImportacaoVisilog, OrdemDeCarregamentoInverteASequencia) {
    const long long m = proximoRomaneio();
    // The loading order is the number of orders minus the sequence plus one, as the last delivery
    // is loaded first. With three orders, sequence 1 gives 3, 2 gives 2 and 3 gives 1. The list is
    // shuffled to show that the sequence counts and not the position in the list.
    const auto r = grava(R"([{"ROT_PLACA":"BRA2E19","ROT_CODROTA":1,"ROT_LISTPED":[)"
                         R"({"PED_DOC":20002,"PED_ROTA_SEQ":2,"PED_ROTA":9},{"PED_DOC":20004,"PED_ROTA_SEQ":3,"PED_ROTA":9},)"
                         R"({"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":9}]}])");
    EXPECT_EQ(r.inconsistencias, 0);
    EXPECT_EQ(vinculos("{20001,20002,20004}"),
              (std::map<long long, std::pair<long long, long long>>{{20001, {m, 3}}, {20002, {m, 2}}, {20004, {m, 1}}}));
    EXPECT_EQ(contagem("SELECT codigo_veiculo FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m", {{"m", m}}), 2)
        << "BRA2E19 matches BRA-2E19 with the dash removed";
}

TEST_F(ImportacaoVisilog, RotaSemPedidoAceitoNaoFicaMasGastaONumero) {
    const long long m = proximoRomaneio();
    // Three routes draw m, m + 1 and m + 2. The first has only a cancelled order; the second has
    // no ROT_LISTPED, which is accepted and counts as no inconsistency; the third is good. Only m
    // + 2 stays, so gaps in the manifest numbers are normal after an import.
    const auto r = grava(R"([{"ROT_PLACA":"BRA2E19","ROT_LISTPED":[{"PED_DOC":20015,"PED_ROTA_SEQ":1,"PED_ROTA":1}]},)"
                         R"({"ROT_PLACA":"DEF5678"},)"
                         R"({"ROT_PLACA":"DEF5678","ROT_LISTPED":[{"PED_DOC":20003,"PED_ROTA_SEQ":1,"PED_ROTA":3}]}])");
    EXPECT_EQ(r.inconsistencias, 1);
    EXPECT_EQ(r.romaneios, 1);
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (:a, :b)", {{"a", m}, {"b", m + 1}}), 0);
    EXPECT_EQ(contagem("SELECT codigo_veiculo FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m", {{"m", m + 2}}), 3)
        << "DEF5678 matches DEF 5678";
    EXPECT_EQ(contagem("SELECT sequencial_transportadora FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m", {{"m", m + 2}}), 2);
}

TEST_F(ImportacaoVisilog, SoOPrimeiroTesteQueFalhaEListado) {
    const long long m = proximoRomaneio();
    grava(R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[)"
          R"({"PED_DOC":30015,"PED_ROTA_SEQ":1,"PED_ROTA":1},)"   // company 3's and cancelled
          R"({"PED_DOC":20024,"PED_ROTA_SEQ":2,"PED_ROTA":1},)"   // on manifest 21
          R"({"PED_DOC":20015,"PED_ROTA_SEQ":3,"PED_ROTA":1},)"   // cancelled
          R"({"PED_DOC":99999,"PED_ROTA_SEQ":4,"PED_ROTA":1}]}])");  // no such order
    using T = std::tuple<long long, long long, QString, QString>;
    // The checks stop at the first failure: 30015 is cancelled too, but only the company is
    // reported. An order that does not exist gets that same message. The rows name m although no
    // order was accepted and so no manifest m stays. They come back by order number, not in the
    // order of the input.
    EXPECT_EQ(inconsistenciasListadas(),
              (std::vector<T>{T{20015, m, "O pedido está cancelado ou reprovado.", "GHI2J34"},
                              T{20024, m, "O pedido já está vinculado ao romaneio 21.", "GHI2J34"},
                              T{30015, m, "O pedido não é da empresa selecionada.", "GHI2J34"},
                              T{99999, m, "O pedido não é da empresa selecionada.", "GHI2J34"}}));
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_pedido = 20015"), 1)
        << "the demo's stored row of 20015 was deleted before the new one";
}

TEST_F(ImportacaoVisilog, PedidoRepetidoFicaNoPrimeiroRomaneio) {
    const long long m = proximoRomaneio();
    const auto r = grava(R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":1}]},)"
                         R"({"ROT_PLACA":"BRA2E19","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":2},)"
                         R"({"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":2}]}])");
    // The counter counts failures, not stored rows: both mentions of 20001 in the second route
    // count, while a single row is listed below.
    EXPECT_EQ(r.inconsistencias, 2);
    EXPECT_EQ(r.romaneios, 1);
    EXPECT_EQ(vinculos("{20001}"), (std::map<long long, std::pair<long long, long long>>{{20001, {m, 1}}}));
    using T = std::tuple<long long, long long, QString, QString>;
    // The manifest named is the one made by the first route of this same list, so the check must
    // see links written earlier in the same import.
    const QString msg = QStringLiteral("O pedido já está vinculado ao romaneio %1.").arg(m);
    EXPECT_EQ(inconsistenciasListadas(), (std::vector<T>{T{20001, m + 1, msg, "BRA2E19"}}))
        << "a later failure of the same order replaces its earlier row";
}

TEST_F(ImportacaoVisilog, PlacaNaoCadastradaNaoGravaVeiculoEConta) {
    const long long m = proximoRomaneio();
    // An unknown plate is treated more mildly than an empty one: the manifest is made without a
    // vehicle and its orders are linked, where a route with an empty plate gets no manifest.
    // ROT_CODROTA can be left out here because the plate is filled in.
    const auto r = grava(R"([{"ROT_PLACA":"ZZZ9Z99","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":1}]},)"
                         R"({"ROT_PLACA":"INA-0001","ROT_LISTPED":[{"PED_DOC":20002,"PED_ROTA_SEQ":1,"PED_ROTA":1}]}])");
    EXPECT_EQ(r.resultado, 0) << "the unregistered plates are shown, not reported as a success";
    EXPECT_EQ(r.inconsistencias, 2) << "each unregistered plate counts";
    EXPECT_EQ(r.romaneios, 2) << "the orders are still linked";
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (:a, :b)"
                       " AND codigo_veiculo IS NULL AND sequencial_transportadora IS NULL",
                       {{"a", m}, {"b", m + 1}}),
              2)
        << "no vehicle code 0: no vehicle (the inactive vehicle INA-0001 is not found either)";
    using T = std::tuple<long long, long long, QString, QString>;
    // Both rows have order 0 and both stay: the replacement of an order's earlier row must not
    // reach rows that belong to a route, or the second plate would wipe out the first.
    EXPECT_EQ(inconsistenciasListadas(), (std::vector<T>{T{0, m, "Veículo não cadastrado.", "ZZZ9Z99"},
                                                         T{0, m + 1, "Veículo não cadastrado.", "INA-0001"}}));
}

TEST_F(ImportacaoVisilog, SequenciaForaDaRotaViraInconsistencia) {
    const long long m = proximoRomaneio();
    // The range is 1 to 3, the number of orders listed. Outside it the inverted value would leave
    // the range as well: sequence 0 would give 3 - 0 + 1 = 4, and sequence 4 would give 0.
    const auto r = grava(R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":0,"PED_ROTA":1},)"
                         R"({"PED_DOC":20002,"PED_ROTA_SEQ":2,"PED_ROTA":1},{"PED_DOC":20004,"PED_ROTA_SEQ":4,"PED_ROTA":1}]}])");
    EXPECT_EQ(r.inconsistencias, 2);
    // 20002 keeps loading order 2, from 3 - 2 + 1: the two refused orders still count in the
    // length of the route.
    EXPECT_EQ(vinculos("{20001,20002,20004}"),
              (std::map<long long, std::pair<long long, long long>>{{20001, {-1, -1}}, {20002, {m, 2}}, {20004, {-1, -1}}}));
    using T = std::tuple<long long, long long, QString, QString>;
    EXPECT_EQ(inconsistenciasListadas(),
              (std::vector<T>{T{20001, m, "A sequência de entrega (PED_ROTA_SEQ) 0 está fora da rota de 3 pedido(s).", "GHI2J34"},
                              T{20004, m, "A sequência de entrega (PED_ROTA_SEQ) 4 está fora da rota de 3 pedido(s).", "GHI2J34"}}));
}

TEST_F(ImportacaoVisilog, PedidoZeroNaoApagaAsLinhasDeRota) {
    // A refused order first has its older rows deleted by order number. Order 0 is also the mark
    // of route-level rows, so deleting by it would take away the rows of unrelated imports, here
    // ids 3 and 4 of the demo data.
    grava(R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":0,"PED_ROTA_SEQ":1,"PED_ROTA":1}]}])");
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE id_inconsistencia IN (3, 4)"), 2)
        << "the route-level rows of earlier imports (order 0) stay";
    // The bad order itself is still reported, with one row of its own.
    EXPECT_EQ(inconsistenciasListadas().size(), 1u);
}

TEST_F(ImportacaoVisilog, ListaVaziaGravaSoORetorno) {
    const long long m = proximoRomaneio();
    // Blanks around and inside the list are legal JSON. A list without routes is a success: the
    // return is stored and its id is the result, which is why it must be above 0.
    const auto r = grava(" [ ] ");
    EXPECT_GT(r.resultado, 0);
    EXPECT_EQ(r.resultado, janela->Resultado().idRetorno);
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{"Arquivo importado com sucesso!"});
    EXPECT_EQ(r.inconsistencias, 0);
    // No route, so no number is drawn from the sequence.
    EXPECT_EQ(proximoRomaneio(), m);
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra.clausula_in WHERE chave = 1"), 0);
}

TEST_F(ImportacaoVisilog, FreteVazioFicaVazioETransportadoraAusente) {
    const long long m = proximoRomaneio();
    // Changes the demo setting inside the test's transaction, so the rollback restores it.
    conn.execute("UPDATE zepra_ven.parametros SET frete_padrao = NULL WHERE codigo_empresa = 2");
    grava(R"([{"ROT_PLACA":"JKL-3456","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":1}]}])");
    // Accepts null and '' alike; FreteVisilog below tells the two apart.
    const auto l = conn.query("SELECT coalesce(codigo_modalidade_frete, '') = '', codigo_veiculo, sequencial_transportadora IS NULL"
                              "  FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m",
                              {{"m", m}});
    ASSERT_EQ(l.rows.size(), 1u);
    EXPECT_TRUE(l.rows[0][0].toBool());
    EXPECT_EQ(l.rows[0][1].toInt(), 5);
    EXPECT_TRUE(l.rows[0][2].toBool()) << "owner 4 has no document";
}

// Null and empty are separate inputs: fretePadrao is nullptr for a null setting and "" for an
// empty one, while both expect a null modalidade.
struct CasoFrete {
    const char* nome;
    const char* fretePadrao;  ///< null: the setting is null
    std::optional<QString> modalidade;  ///< CODIGO_MODALIDADE_FRETE stored (nothing: null)
};

class FreteVisilog : public ImportacaoVisilog, public ::testing::WithParamInterface<CasoFrete> {};

TEST_P(FreteVisilog, VazioFicaNuloComoNoErp) {
    // the ERP's database holds '' as null; PostgreSQL would keep '' apart
    const long long m = proximoRomaneio();
    // A QVariant made from the type alone is null and is bound as SQL NULL; one holding an empty
    // QString is bound as ''. Passing "" in both cases would make the case nulo a copy of vazio.
    conn.execute("UPDATE zepra_ven.parametros SET frete_padrao = :f WHERE codigo_empresa = 2",
                 {{"f", GetParam().fretePadrao ? QVariant(QString::fromUtf8(GetParam().fretePadrao))
                                               : QVariant(QMetaType::fromType<QString>())}});
    grava(R"([{"ROT_PLACA":"JKL-3456","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":1}]}])");
    const QVariant v = conn.queryValue("SELECT codigo_modalidade_frete FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m",
                                       {{"m", m}});
    // isNull() is needed for the empty cases, because toString() would give the same empty text
    // for null and ''.
    if (GetParam().modalidade)
        EXPECT_EQ(v.toString(), *GetParam().modalidade);
    else
        EXPECT_TRUE(v.isNull()) << '"' << v.toString().toStdString() << '"';
}

INSTANTIATE_TEST_SUITE_P(Casos, FreteVisilog,
                         ::testing::Values(CasoFrete{"nulo", nullptr, std::nullopt},
                                           CasoFrete{"vazio", "", std::nullopt},
                                           CasoFrete{"preenchido", "3", QStringLiteral("3")}),
                         [](const auto& i) { return std::string(i.param.nome); });

TEST_F(ImportacaoVisilog, DesfeitaSemPedidoAceitoLevaSuasInconsistencias) {
    // nothing accepted: no manifest stays, only the rows this import stored
    const auto r = grava(R"([{"ROT_PLACA":"BRA2E19","ROT_LISTPED":[{"PED_DOC":20015,"PED_ROTA_SEQ":1,"PED_ROTA":1}]},)"
                         R"({"ROT_PLACA":"","ROT_CODROTA":"77"}])");
    // The rest of the test needs a stored return with inconsistencies; a refused list would give
    // -1 and no id to undo.
    ASSERT_EQ(r.resultado, 0);
    EXPECT_EQ(r.romaneios, 0);
    const long long id = janela->Resultado().idRetorno;
    // One row for the cancelled order 20015 and one for route 77 without a plate. Neither has a
    // manifest behind it, so only the return's id can lead the undo to them.
    ASSERT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE id_retorno_roteirizador = :id",
                       {{"id", id}}),
              2);
    // The undo runs on the return's id alone and must remove the return together with its
    // inconsistency rows, even when there is no manifest to start from.
    conn.execute("SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => :id)", {{"id", id}});
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id", {{"id", id}}), 0);
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis"
                       " WHERE id_inconsistencia IN (SELECT numero FROM zepra.clausula_in WHERE chave = 1)"),
              0)
        << "the undone return's rows stay on the inconsistency lists";
}

TEST_F(ImportacaoVisilog, ListaAnteriorNaClausulaEApagada) {
    // Puts in an id left by some earlier list. The empty import adds no ids of its own, so the
    // count is 0 only if key 1 is cleared even when there is nothing to list.
    conn.execute("INSERT INTO zepra.clausula_in (chave, numero) VALUES (1, 123456)");
    grava("[]");
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra.clausula_in WHERE chave = 1"), 0);
}

TEST_F(ImportacaoVisilog, AceitosConfirmadosApesarDasInconsistencias) {
    // Ends the fixture's transaction before the import starts. Inside it, nothing the import wrote
    // would be visible to the second connection below.
    transacao.reset();  // the import's own transaction this time
    const long long m = proximoRomaneio();
    const auto r = grava(arquivo(ZEPRA_DEMO_DIR "/retornos/visilog_rotas_empresa2.json"));
    EXPECT_EQ(r.resultado, 0);
    db::Connection outra = connect();
    // Another connection sees committed rows only, so this shows that the accepted orders were
    // committed although the result was 0. EXPECT is used and not ASSERT, because a failed check
    // must not skip the clean-up further down.
    EXPECT_EQ(outra.queryValue("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_romaneio = :m", {{"m", m}}).toLongLong(), 2);
    EXPECT_EQ(outra.queryValue("SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio IN (:a, :b)",
                               {{"a", m}, {"b", m + 1}})
                  .toLongLong(),
              2);
    // leave the demo as it was for the other tests of this program
    outra.executeScript("BEGIN");
    // The rollback no longer helps, so the rows are undone by hand, from those that refer to
    // others to those referred to: orders are unlinked first, then the return's details go, then
    // the manifest and last the return. The number m stays spent, which does no harm as tests read
    // the sequence afresh.
    outra.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = NULL, ordem_carregamento = NULL,"
                  " usuario_inclusao_romaneio = NULL, data_inclusao_romaneio = NULL WHERE sequencial_romaneio = :m", {{"m", m}});
    // Takes m + 1 as well, the number under which the route without a plate was stored.
    outra.execute("DELETE FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio IN (:a, :b)", {{"a", m}, {"b", m + 1}});
    outra.execute("DELETE FROM zepra_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = :id",
                  {{"id", janela->Resultado().idRetorno}});
    outra.execute("DELETE FROM zepra_ven.romaneio WHERE sequencial_romaneio = :m", {{"m", m}});
    outra.execute("DELETE FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = :id",
                  {{"id", janela->Resultado().idRetorno}});
    outra.executeScript("COMMIT");
}

struct CasoRecusado {
    const char* nome;
    std::string texto;
    const char* motivo;  ///< part of the text after "Não foi possível importar o arquivo. Ocorreu o seguinte erro: "
};
std::ostream& operator<<(std::ostream& o, const CasoRecusado& c) { return o << c.nome; }

// Inherits grava and the transaction; the parameter supplies the text to import and the expected
// reason.
class ImportacaoVisilogRecusada : public ImportacaoVisilog, public ::testing::WithParamInterface<CasoRecusado> {};

TEST_P(ImportacaoVisilogRecusada, MensagemClaraENadaGravado) {
    // The demo data may already hold returns, so the check is that the number does not change, not
    // that it is zero.
    const long long retornos = contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador");
    const long long m = proximoRomaneio();
    const auto r = grava(GetParam().texto);
    EXPECT_EQ(r.resultado, -1);
    const auto erros = ui.messagesOf(MessageKind::Error);
    // ASSERT, because erros[0] is read next and would be out of range on an empty list.
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].startsWith("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ")) << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QString::fromUtf8(GetParam().motivo))) << erros[0].toStdString();
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador"), retornos);
    // An unchanged sequence shows more than the absence of rows: it does not go back on rollback,
    // so the import was refused before it drew any manifest number.
    EXPECT_EQ(proximoRomaneio(), m);
    // Several cases hold 20001 in a valid first route. It must stay unlinked, so the whole list
    // has to be checked before the first write.
    EXPECT_EQ(vinculos("{20001}"), (std::map<long long, std::pair<long long, long long>>{{20001, {-1, -1}}}));
}

// Puts a good route in front of the faulty one and closes the list. The messages must therefore
// say "rota 2", and an import that wrote route by route would leave traces of the first.
std::string rotaValidaE(const std::string& segunda) {
    return R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":1}]},)" + segunda + "]";
}

// The cases go from text that is not JSON, through a wrong outer type, to faults in a single
// member. The 10000 nested lists are balanced, so depth is the only ground for refusing them.
// PED_DOC as the text "20002" is not converted to a number, and ROT_CODROTA is demanded here
// because the plate is empty and the route could not be named otherwise.
INSTANTIATE_TEST_SUITE_P(
    Casos, ImportacaoVisilogRecusada,
    ::testing::Values(
        CasoRecusado{"texto_nao_json", "Nenhuma rota encontrada", "não é JSON válido (linha 1, coluna 1)"},
        CasoRecusado{"texto_vazio", "", "não é JSON válido"},
        CasoRecusado{"objeto", R"({"ROT_PLACA":"GHI2J34"})", "deve ser uma lista JSON, mas é um objeto"},
        CasoRecusado{"numero", "7", "deve ser uma lista JSON, mas é um número"},
        CasoRecusado{"aninhado_10000_niveis", std::string(10000, '[') + std::string(10000, ']'), "níveis de aninhamento"},
        CasoRecusado{"membro_de_outro_tipo", rotaValidaE(R"({"ROT_PLACA":"BRA2E19","ROT_LISTPED":[{"PED_DOC":"20002","PED_ROTA_SEQ":1,"PED_ROTA":1}]})"),
                     "PED_DOC deve ser um número inteiro, mas é um texto (pedido 1 da rota 2)"},
        CasoRecusado{"membro_faltando", rotaValidaE(R"({"ROT_PLACA":"","ROT_LISTPED":[]})"),
                     "Falta o membro ROT_CODROTA na lista de rotas (rota 2)"},
        // it reached the database as "malformed array literal"
        CasoRecusado{"placa_com_nulo", rotaValidaE(R"({"ROT_PLACA":"BRA\u00002E19","ROT_LISTPED":[]})"),
                     "ROT_PLACA contém um caractere nulo (\\u0000): não é um valor legível (rota 2)"}),
    [](const ::testing::TestParamInfo<CasoRecusado>& i) { return std::string(i.param.nome); });

TEST_F(ImportacaoVisilog, ListaDe50MBRecusadaSemGravar) {
    std::string grande = "[";
    // The piece ends in a comma, so pieces can be chained without a special case for the first or
    // the last.
    const std::string rota = R"({"ROT_PLACA":"GHI2J34","ROT_CODROTA":1,"ROT_LISTPED":[]},)";
    while (grande.size() < 50u * 1000u * 1000u) grande += rota;
    // Turns the last comma into the closing bracket. The text is then valid JSON with valid
    // routes, and its size is the only reason to refuse it.
    grande.back() = ']';
    const long long retornos = contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador");
    EXPECT_EQ(grava(grande).resultado, -1);
    const auto erros = ui.messagesOf(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    // The limit is 32 * 1024 * 1024 = 33554432 bytes, and the list is at least 50000000 bytes
    // long.
    EXPECT_TRUE(erros[0].contains("o limite é 33554432 bytes")) << erros[0].toStdString();
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador"), retornos);
}

} // namespace
} // namespace zepra::test
