// Route retrieval from the fake Ravex: the period after the "obterRotas" pointer, each route a
// return record and a manifest with its vehicle and distance, its orders linked in loading
// order; refused orders, unknown plates and answers that cannot be read; each route stored or
// undone as a whole, with no transaction left open.
#include "fixture_monitoramento.h"

#include <QDateTime>

namespace zepra::test {
namespace {

using fakes::FakeRavex;
using monitoring::TF_IntegracaoMonitoramentoViagens;

// Noon of yesterday lies inside the period the import asks for: the demo's pointer stands at
// yesterday's midnight and the period is one day long, so the route is twelve hours from either
// end.
std::string Ontem() {
    return QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
}

// The tests script the routes the fake offers, run one import and compare what was stored with
// what was logged and shown. The pointer matters in most of them: it may move only when the period
// is finished, or routes would be skipped without notice.
class Rotas : public MonitoramentoTest {
protected:
    // Company 4 is the default because the demo's orders from 40001 on are its own, while 30001
    // belongs to another company and serves as the refused order. A second call opens a new
    // window, so it starts from what the first one stored.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> Importa(int empresa = 4) {
        auto j = Janela(empresa);
        j->btnProcessaRetornoClick();
        return j;
    }

    struct Romaneio {
        long long numero;
        std::string ravex;
        int veiculo;
        double km;
        std::vector<std::string> pedidos;  // "order:loading order", in loading order
    };
    // An order shows up here only if it is linked on both sides: its own row points at the
    // manifest, and the return has a row for it with the loading order. A half-made link is
    // missing from the list and fails the comparison. Manifests come in number order, so index 0
    // is the first one created.
    std::vector<Romaneio> Novos() {
        std::vector<Romaneio> out;
        // Returns numbered up to 5 are left out, as are those with another file name, so the
        // demo's rows do not mix with the import's. Equal loading orders are sorted by the id of
        // the return's order row, which keeps the result stable: 40005:2 comes before 40007:2.
        const auto r = conn.query(
            "SELECT R.SEQUENCIAL_ROMANEIO, R.ID_INTEGRACAO_RAVEX, COALESCE(R.CODIGO_VEICULO, 0), R.KM_FINAL,"
            "  (SELECT string_agg(P.SEQUENCIAL_PEDIDO || ':' || RP.ORDEM_CARREGAMENTO, ','"
            "                     ORDER BY RP.ORDEM_CARREGAMENTO, RP.ID_RETORNO_ROTEIRIZADOR_PEDIDO)"
            "     FROM ZEPRA_VEN.PEDIDO P JOIN ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP"
            "       ON RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
            "      AND RP.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR"
            "    WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO)"
            " FROM ZEPRA_VEN.ROMANEIO R JOIN ZEPRA_VEN.RETORNO_ROTEIRIZADOR T"
            "   ON T.ID_RETORNO_ROTEIRIZADOR = R.ID_RETORNO_ROTEIRIZADOR"
            " WHERE T.NOME_ARQUIVO = 'Retorno Integração RAVEX' AND T.ID_RETORNO_ROTEIRIZADOR > 5"
            " ORDER BY R.SEQUENCIAL_ROMANEIO");
        for (const auto& row : r.rows) {
            Romaneio m{row[0].toLongLong(), row[1].toString().toStdString(), row[2].toInt(), row[3].toDouble(), {}};
            // The aggregate arrives as one text such as 40001:1,40002:2 and is split at the
            // commas. A manifest without orders gives a null, read as an empty text; skipping
            // empty parts turns that into an empty list instead of a list with one blank entry.
            for (const QString& p : row[4].toString().split(u',', Qt::SkipEmptyParts)) m.pedidos.push_back(p.toStdString());
            out.push_back(m);
        }
        return out;
    }
    // The pointer is kept as text, day first. Tests read it before and after the import and
    // compare the two texts, so they see whether it moved without depending on the current time.
    QString PonteiroRotas() {
        return Valor("SELECT ponteiro_integracao FROM zepra_mat.integracao_recurso WHERE id_integracao_recurso = 310")
            .toString();
    }
    long long Contagem(const char* sql) { return Valor(sql).toLongLong(); }
};

// The plain case from end to end: two planned routes become two manifests, five orders are linked,
// and the pointer moves on. A second import then shows that the same routes do not come back.
TEST_F(Rotas, RotasPlanejadasViramRomaneiosNaOrdemDeCarregamento) {
    // This has to be read before the import, which moves the pointer: the period sent to the
    // platform is checked against the old value.
    const QString antes = PonteiroRotas();
    auto j = Importa();

    const auto rotas = ravex->requisicoes("obterRotas");
    ASSERT_EQ(rotas.size(), 1u);
    const QDateTime inicio = QDateTime::fromString(antes, "dd/MM/yyyy HH:mm:ss");
    // The stored time goes out with the same digits, milliseconds and a Z added, without a time
    // zone conversion. A pointer at midnight gives T00:00:00.000Z as the start, and the end is the
    // same time one day later.
    EXPECT_EQ(rotas[0].parametros.at("pDataInicial"), inicio.toString("yyyy-MM-ddTHH:mm:ss.zzzZ").toStdString());
    EXPECT_EQ(rotas[0].parametros.at("pDataFinal"), inicio.addDays(1).toString("yyyy-MM-ddTHH:mm:ss.zzzZ").toStdString());
    // The list of routes is asked for once, then the items once per route. The login comes first
    // because no token is stored.
    EXPECT_EQ(Chamadas(), (std::vector<std::string>{"Authenticate", "obterRotas", "obterItensRota", "obterItensRota"}))
        << Painel(*j);

    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 2u);
    EXPECT_EQ(novos[0].ravex, "7001");
    EXPECT_EQ(novos[0].veiculo, 3) << "DEF-5678 is the vehicle stored as DEF 5678";
    EXPECT_DOUBLE_EQ(novos[0].km, 48.251);  // 48250.5 m in km, rounded to the column's three decimals
    EXPECT_EQ(novos[0].pedidos, (std::vector<std::string>{"40001:1", "40002:2"}));
    EXPECT_EQ(novos[1].ravex, "7002");
    EXPECT_EQ(novos[1].veiculo, 1);
    // The item of 40007 has no loading order and follows 40005, so it gets 2 as well. Two orders
    // may thus share a position, and code that reads them cannot take the number as unique.
    EXPECT_EQ(novos[1].pedidos, (std::vector<std::string>{"40004:1", "40005:2", "40007:2"}))
        << "an item without loading order takes the previous one's";
    // the manifest's fixed values and its orders' link
    const auto r = conn.query("SELECT R.TIPO_TRANSPORTE, R.LIBERADO, R.LOCAL_EXPEDICAO, R.FRETE,"
                              " R.CODIGO_MODALIDADE_FRETE, R.VALOR_PEDAGIO, R.USUARIO_VISTO = SESSION_USER,"
                              " (SELECT COUNT(*) FROM ZEPRA_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
                              "   AND P.USUARIO_INCLUSAO_ROMANEIO IS NOT NULL AND P.DATA_INCLUSAO_ROMANEIO IS NOT NULL"
                              "   AND P.SEQUENCIA_ENTREGA IS NOT NULL)"
                              " FROM ZEPRA_VEN.ROMANEIO R WHERE R.ID_INTEGRACAO_RAVEX = '7001'");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("PR"));
    EXPECT_EQ(r.rows[0][1].toInt(), 1);
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("L"));
    EXPECT_EQ(r.rows[0][3].toString(), QStringLiteral("E"));
    EXPECT_EQ(r.rows[0][4].toString(), QStringLiteral("0"));
    EXPECT_EQ(r.rows[0][5].toDouble(), 0.0);
    EXPECT_TRUE(r.rows[0][6].toBool());
    // The subquery counts just the orders that have the inclusion's user, its date and a delivery
    // sequence. Two is the full count for route 7001, so neither 40001 nor 40002 was linked
    // without them.
    EXPECT_EQ(r.rows[0][7].toInt(), 2);

    // one row per accepted order and the final row; the pointer moved to the present time
    const auto logs = Logs();
    std::vector<std::string> ids;
    for (const auto& l : logs) ids.push_back(l.recurso + "|" + l.identificador + "|" + l.situacao);
    // Seven rows: one for the login, two for the orders of 7001, three for those of 7002 and the
    // final one. The item rows are counted per order and not per call, so two calls give five
    // rows.
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "AUTHENTICATE|Atualização Token INCLUSÃO|Integração Concluida",
                       "OBTERITENSROTA|Atualização de Ítens Rotas Concluído INCLUSÃO|Integração Concluida",
                       "OBTERITENSROTA|Atualização de Ítens Rotas Concluído INCLUSÃO|Integração Concluida",
                       "OBTERITENSROTA|Atualização de Ítens Rotas Concluído INCLUSÃO|Integração Concluida",
                       "OBTERITENSROTA|Atualização de Ítens Rotas Concluído INCLUSÃO|Integração Concluida",
                       "OBTERITENSROTA|Atualização de Ítens Rotas Concluído INCLUSÃO|Integração Concluida",
                       "OBTERROTAS|Rotas finalizada e Concluído INCLUSÃO|Integração Concluida"}));
    EXPECT_EQ(logs.back().chave, "7001") << "the first id of the answer";
    EXPECT_NE(PonteiroRotas(), antes);
    EXPECT_EQ(Linhas(*j, LogColor::Green), (std::vector<QString>{QStringLiteral("Roteirização id: 7001 concluída..."),
                                                                 QStringLiteral("Roteirização id: 7002 concluída...")}));
    EXPECT_FALSE(j->HouveErro());

    // the next retrieval asks for the period after this one: nothing new
    ravex->zeraRegistro();
    auto k = Importa();
    EXPECT_EQ(Linhas(*k, LogColor::Highlight), std::vector<QString>{QStringLiteral("Nenhuma Roteirização Disponível...")});
    EXPECT_EQ(Novos().size(), 2u);
    // An answer without routes still ends the retrieval with the final row, so the log shows that
    // the period was asked for.
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
}

// A refused order is left out on its own: the orders after it in the same route, and the routes
// after that one, are still imported. As each route keeps at least one order, the period counts as
// finished.
TEST_F(Rotas, PedidoRecusadoFicaSoNoLogEAsRotasSeguintesContinuam) {
    // The first route mixes the outcomes: 40001 and 40002 are accepted, 30001 is of another
    // company, 40024 is already on a manifest and 40020 is cancelled. The accepted ones stand at
    // both ends, so a stop at the first refusal would lose 40002.
    ravex->defineRotas({
        FakeRavex::Rota{8001, "ABC1D23", 1000, Ontem(), {{40001, 1}, {30001, 2}, {40024, 3}, {40020, 4}, {40002, 5}}},
        FakeRavex::Rota{8002, "GHI2J34", 2000, Ontem(), {{40004, 1}}},
    });
    const QString antes = PonteiroRotas();
    auto j = Importa();
    // The refusals appear in the order of the items, one red line for each, and the list is
    // compared whole, so an extra line would fail the test.
    EXPECT_EQ(Linhas(*j, LogColor::Red),
              (std::vector<QString>{QStringLiteral("Pedido não é da empresa corrente"),
                                    QStringLiteral("Pedido já está vinculado a um romaneio"),
                                    QStringLiteral("Pedido cancelado")}));
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 2u) << "a route with a refusal does not stop the routes after it\n" << Painel(*j);
    // Accepted orders keep the loading order of the platform. The gap left by the three refused
    // ones is not closed, so 40002 stays at 5 and does not become 2.
    EXPECT_EQ(novos[0].pedidos, (std::vector<std::string>{"40001:1", "40002:5"}));
    EXPECT_EQ(novos[1].ravex, "8002");
    EXPECT_EQ(novos[1].pedidos, std::vector<std::string>{"40004:1"});
    EXPECT_EQ(ravex->requisicoes("obterItensRota").size(), 2u);
    EXPECT_EQ(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40024").toInt(), 41)
        << "the order on manifest 41 stays there";
    std::vector<std::string> situacoes;
    for (const auto& l : Logs())
        if (l.recurso == "OBTERITENSROTA") situacoes.push_back(l.identificador.substr(0, 36) + "|" + l.situacao);
    // Five items of the first route and one of the second make six rows. Three of them are
    // refusals, counted next by the situation at the end of the text.
    EXPECT_EQ(situacoes.size(), 6u);
    EXPECT_EQ(std::count_if(situacoes.begin(), situacoes.end(),
                            [](const std::string& s) { return s.ends_with("Integração Pendente (Falha)"); }),
              3);
    EXPECT_TRUE(ui.questions.empty()) << "every route was stored: nothing to decide";
    EXPECT_NE(PonteiroRotas(), antes) << "every route of the period is stored: the next retrieval goes on";
}

// When all its orders are refused, the route would leave a manifest with nothing on it, so the
// return and the manifest are taken back. The log rows of the refusals must outlive that undoing,
// or nobody could tell why the route is missing.
TEST_F(Rotas, RotaSemPedidoAceitoNaoDeixaRomaneioVazio) {
    ravex->defineRotas({FakeRavex::Rota{8101, "ABC1D23", 1000, Ontem(), {{30001, 1}, {40024, 2}}}});
    // Both totals are taken over the whole tables before the import. Comparing totals also catches
    // a return stored without its manifest, which Novos would not list because it joins the two.
    const long long retornos = Contagem("SELECT COUNT(*) FROM zepra_ven.retorno_roteirizador");
    const long long romaneios = Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio");
    auto j = Importa();
    EXPECT_EQ(Linhas(*j, LogColor::Red).size(), 2u);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.retorno_roteirizador"), retornos);
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio"), romaneios);
    int pendentes = 0;
    for (const auto& l : Logs())
        if (l.identificador == "Atualização de Ítens Rotas Pendente INCLUSÃO") ++pendentes;
    EXPECT_EQ(pendentes, 2) << "the refusals' rows stay";
}

// The middle route of three cannot be stored. The user answers No, so the pointer stays and the
// next retrieval receives the same three routes; it has to recognise the two already stored and
// fetch just the one that was missing.
TEST_F(Rotas, PeriodoImportadoEmParteContinuaPulandoAsRotasGuardadas) {
    ravex->defineRotas({
        FakeRavex::Rota{8501, "ABC1D23", 1000, Ontem(), {{40001, 1}}},
        FakeRavex::Rota{8502, "GHI2J34", 1000, Ontem(), {{30001, 1}}},  // an order of another company
        FakeRavex::Rota{8503, "DEF-5678", 1000, Ontem(), {{40004, 1}}},
    });
    const QString antes = PonteiroRotas();
    // The answer is set before the import because the question comes inside it, after the routes
    // were read. No keeps the period open.
    ui.confirmAnswers = {false};
    auto j = Importa();
    auto novos = Novos();
    ASSERT_EQ(novos.size(), 2u) << Painel(*j);
    EXPECT_EQ(novos[0].ravex, "8501");
    EXPECT_EQ(novos[1].ravex, "8503") << "the refused route did not stop the one after it";
    // One question is asked for the period. It names the route left out, so the user can decide
    // with the number at hand.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0], TF_IntegracaoMonitoramentoViagens::MsgConcluiPeriodoSemRotas.arg(QStringLiteral("8502")));
    EXPECT_EQ(Linhas(*j, LogColor::Highlight).back(), TF_IntegracaoMonitoramentoViagens::MsgPeriodoMantido);
    EXPECT_EQ(PonteiroRotas(), antes) << "No: the same period is asked again";
    // The final row goes together with the moved pointer. As the period was kept, the last row of
    // the log must be another one.
    EXPECT_NE(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");

    // the planner mends route 8502 on the platform; the next retrieval asks for the same period
    ravex->defineRotas({
        FakeRavex::Rota{8501, "ABC1D23", 1000, Ontem(), {{40001, 1}}},
        FakeRavex::Rota{8502, "GHI2J34", 1000, Ontem(), {{40002, 1}}},
        FakeRavex::Rota{8503, "DEF-5678", 1000, Ontem(), {{40004, 1}}},
    });
    // The record of requests is cleared so that the counts below belong to the second import. The
    // questions are cleared next for the same reason, as the later check expects none.
    ravex->zeraRegistro();
    ui.questions.clear();
    auto k = Importa();
    EXPECT_FALSE(k->HouveErro()) << Painel(*k);
    // The messages carry the manifest numbers from the first import, still held in novos. The list
    // is read again further down, so this comparison has to come before that.
    EXPECT_EQ(Linhas(*k, LogColor::Highlight),
              (std::vector<QString>{
                  TF_IntegracaoMonitoramentoViagens::MsgRotaJaImportada.arg(QStringLiteral("8501")).arg(novos[0].numero),
                  TF_IntegracaoMonitoramentoViagens::MsgRotaJaImportada.arg(QStringLiteral("8503")).arg(novos[1].numero)}));
    const auto itens = ravex->requisicoes("obterItensRota");
    // Skipping the stored routes before their items are read is what keeps them from being
    // imported twice: 40001 and 40004 already sit on a manifest and would otherwise be refused as
    // linked.
    ASSERT_EQ(itens.size(), 1u) << "the stored routes are not asked for again";
    EXPECT_EQ(itens[0].caminho, "/api/v1/rotas/8502/itens");
    novos = Novos();
    ASSERT_EQ(novos.size(), 3u);
    // Route 8502 is second in the platform's answer but third here, because its manifest was
    // created in the later import and the list follows the manifest number.
    EXPECT_EQ(novos[2].ravex, "8502");
    EXPECT_EQ(novos[2].pedidos, std::vector<std::string>{"40002:1"});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_NE(PonteiroRotas(), antes) << "every route of the period is stored now";
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
}

// The other answer to the same question: with Yes the refused route is given up, the pointer moves
// past its period and the final row is written. The highlighted line is then the user's notice of
// which route was left.
TEST_F(Rotas, RotaRecusadaDeixadaDeForaPorDecisaoDoUsuario) {
    ravex->defineRotas({FakeRavex::Rota{8601, "ABC1D23", 1000, Ontem(), {{30001, 1}}},
                        FakeRavex::Rota{8602, "GHI2J34", 1000, Ontem(), {{40004, 1}}}});
    const QString antes = PonteiroRotas();
    ui.confirmAnswers = {true};
    auto j = Importa();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(Linhas(*j, LogColor::Highlight).back(),
              TF_IntegracaoMonitoramentoViagens::MsgRotasDeixadas.arg(QStringLiteral("8601")));
    ASSERT_EQ(Novos().size(), 1u);
    EXPECT_NE(PonteiroRotas(), antes) << "Yes: the period is done";
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
    // the refusal's row of the undone route is there, its answer with it
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_mat.integracao_log WHERE identificador ="
                       " 'Atualização de Ítens Rotas Pendente INCLUSÃO' AND mensagem_retorno ="
                       " 'Pedido 30001: Pedido não é da empresa corrente.' AND json_retorno LIKE '{%'"),
              1);
}

// An unknown plate ends the import, unlike a refused order: 8201 is already stored and stays, 8202
// leaves only an inconsistency row, and 8203 is not read even though its plate is known.
TEST_F(Rotas, PlacaDesconhecidaGuardaInconsistenciaEEncerra) {
    ravex->defineRotas({
        FakeRavex::Rota{8201, "ABC1D23", 1000, Ontem(), {{40001, 1}}},
        FakeRavex::Rota{8202, "ZZZ9Z99", 1000, Ontem(), {{40002, 1}}},
        FakeRavex::Rota{8203, "GHI2J34", 1000, Ontem(), {{40004, 1}}},
    });
    auto j = Importa();
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_GE(vermelhas.size(), 1u);
    EXPECT_EQ(vermelhas[0], QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"));
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 1u) << "the route before stays, the ones after are not read";
    EXPECT_EQ(novos[0].ravex, "8201");
    const auto inc = conn.query("SELECT descricao_inconsistencia, sequencial_pedido, placa, sequencial_romaneio"
                                " FROM zepra_ven.retorno_roteirizador_inconsis WHERE placa = 'ZZZ9Z99'"
                                " AND sequencial_romaneio > :n",  // the demo has a row of its own
                                {{"n", novos[0].numero}});
    ASSERT_EQ(inc.rows.size(), 1u);
    EXPECT_EQ(inc.rows[0][0].toString(), QStringLiteral("Veículo não cadastrado."));
    EXPECT_EQ(inc.rows[0][1].toInt(), 0);
    // The number was drawn before the plate was looked up, so the inconsistency row carries a
    // manifest number for which no manifest exists. With 8201 as number n, the row of 8202 holds n
    // + 1.
    EXPECT_EQ(inc.rows[0][3].toLongLong(), novos[0].numero + 1) << "the manifest number drawn for the route";
    EXPECT_TRUE(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40002").isNull());
}

// An empty list is a valid answer, not a failure. The pointer has to move, otherwise the import
// would ask for the same empty period again and again and not reach later routes.
TEST_F(Rotas, RespostaVaziaAvisaEMoveOPonteiro) {
    ravex->defineRotas({});
    const QString antes = PonteiroRotas();
    auto j = Importa();
    EXPECT_EQ(Linhas(*j, LogColor::Highlight), std::vector<QString>{QStringLiteral("Nenhuma Roteirização Disponível...")});
    EXPECT_NE(PonteiroRotas(), antes);
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
}

// The resource tells which of the two calls fails, and the test chooses its checks by it. The
// fields are filled by position in the cases below.
struct CasoRespostaRuim {
    const char* nome;
    const char* recurso;
    int status;
    const char* corpo;
    int atrasoMs;
    const char* situacao;
};

class RespostaRuim : public Rotas, public ::testing::WithParamInterface<CasoRespostaRuim> {};

// Whatever is wrong with the answer, the import ends with a red line, leaves no half-linked
// manifest and keeps the pointer, so the period can be asked for again. The pending log row has
// its resolve flag at 1.
TEST_P(RespostaRuim, NadaMeioVinculado) {
    const auto& c = GetParam();
    ravex->script(c.recurso, {c.status, c.corpo, "application/json", c.atrasoMs, 1});
    const QString antes = PonteiroRotas();
    const long long romaneios = Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio");
    auto j = Importa();
    EXPECT_TRUE(j->HouveErro());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    // The last red line is checked, and by its beginning alone, because the rest depends on the
    // failure of the case.
    EXPECT_TRUE(vermelhas.back().startsWith(QStringLiteral("Atenção! Falha na Atualização de Rotas - ")))
        << vermelhas.back().toStdString();
    // A failed list of routes must leave the number of manifests as it was. When the items fail,
    // the manifest of the first route was already begun, so the check is that no new one is left.
    // The comparison is by resource name, so it must match the spelling in the cases.
    if (std::string(c.recurso) == "obterRotas") {
        EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio"), romaneios);
    } else {
        EXPECT_EQ(Novos().size(), 0u) << "the first route's items failed: its manifest is undone";
    }
    // Order 40001 is the first of the fake's default routes, so it would be the first to show a
    // link left behind.
    EXPECT_TRUE(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40001").isNull());
    EXPECT_EQ(PonteiroRotas(), antes) << "a failed retrieval does not skip its period";
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().situacao, c.situacao);
    EXPECT_EQ(logs.back().resolve, 1);
}

// The answers get further before they fail: not JSON, JSON without success, success without data,
// data that is not a list, then one wrong value inside a route or an item. A distance given as the
// text "12,5" is refused instead of being read as some number. The 5000 ms delay has to stay above
// the window's time limit.
INSTANTIATE_TEST_SUITE_P(
    Casos, RespostaRuim,
    ::testing::Values(
        CasoRespostaRuim{"RotasNaoJson", "obterRotas", 200, "<html/>", 0, "Integração Pendente (Falha)"},
        CasoRespostaRuim{"RotasSuccessFalso", "obterRotas", 200, R"({"success":false,"data":"período inválido"})", 0,
                         "Integração Pendente (Falha)"},
        CasoRespostaRuim{"RotasSemData", "obterRotas", 200, R"({"success":true})", 0, "Integração Pendente (Falha)"},
        CasoRespostaRuim{"RotasDataObjeto", "obterRotas", 200, R"({"success":true,"data":{"id":1}})", 0,
                         "Integração Pendente (Falha)"},
        CasoRespostaRuim{"RotasDistanciaTexto", "obterRotas", 200,
                         R"({"success":true,"data":[{"id":1,"distanciaAjustadaemMetros":"12,5","veiculo":{"Placa":"ABC1D23"}}]})",
                         0, "Integração Pendente (Falha)"},
        CasoRespostaRuim{"Rotas401", "obterRotas", 401, R"({"message":"denied"})", 0, "Integração Pendente (Cliente)"},
        CasoRespostaRuim{"Rotas500", "obterRotas", 500, "erro", 0, "Integração Pendente (Servidor)"},
        CasoRespostaRuim{"RotasLento", "obterRotas", 200, R"({"success":true,"data":[]})", 5000,
                         "Integração Pendente (Falha)"},
        CasoRespostaRuim{"ItensNaoJson", "obterItensRota", 200, "nada", 0, "Integração Pendente (Falha)"},
        CasoRespostaRuim{"ItensSemPedido", "obterItensRota", 200, R"({"success":true,"data":[{"x":1}]})", 0,
                         "Integração Pendente (Falha)"},
        CasoRespostaRuim{"ItensNumeroRuim", "obterItensRota", 200,
                         R"({"success":true,"data":[{"pedido":{"numero":"quarenta"}}]})", 0,
                         "Integração Pendente (Falha)"},
        CasoRespostaRuim{"Itens500", "obterItensRota", 500, "erro", 0, "Integração Pendente (Servidor)"}),
    [](const ::testing::TestParamInfo<CasoRespostaRuim>& i) { return std::string(i.param.nome); });

// ---- what one call logs --------------------------------------------------------------------------

TEST_F(Rotas, RespostaGuardadaUmaVezPorChamada) {
    // one accepted order and 300 refused ones in one route's answer
    FakeRavex::Rota rota{8701, "ABC1D23", 1000, Ontem(), {{40001, 1}}};
    // The refused orders run from 900001 to 900300 with loading orders 2 to 301, after the
    // accepted 40001 at 1. A regular numbering lets the loop below work out the expected message
    // from the row's index.
    for (int i = 1; i <= 300; ++i) rota.itens.push_back({900000 + i, i + 1});
    ravex->defineRotas({rota});
    auto j = Importa();
    ASSERT_EQ(Novos().size(), 1u) << Painel(*j);

    // Sizes are measured by the server in bytes, because accented letters take more than one. The
    // rows start after the fixture's first log id and are sorted by id, so the first one is the
    // row that holds the answer.
    const auto r = conn.query(
        "SELECT L.ID_INTEGRACAO_LOG, L.JSON_RETORNO, L.MENSAGEM_RETORNO, L.RESOLVE_INTEGRACAO,"
        "       OCTET_LENGTH(L.JSON_RETORNO) + OCTET_LENGTH(L.MENSAGEM_RETORNO)"
        "  FROM ZEPRA_MAT.INTEGRACAO_LOG L JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R USING (ID_INTEGRACAO_RECURSO)"
        " WHERE UPPER(R.NOME_RECURSO) = 'OBTERITENSROTA' AND L.ID_INTEGRACAO_LOG > :primeiro ORDER BY 1",
        {{"primeiro", primeiroLog_}});
    // One accepted order and 300 refused ones give 301 rows, although the items were fetched in a
    // single call.
    ASSERT_EQ(r.rows.size(), 301u) << "one row per routed order";
    const long long primeira = r.rows[0][0].toLongLong();
    const QString resposta = r.rows[0][1].toString();
    ASSERT_TRUE(resposta.startsWith(QStringLiteral("{\"success\":true"))) << resposta.left(200).toStdString();
    // The sum is held against the size of the answer plus 120 bytes for each of the 301 rows,
    // 36120 in all. If the rows each kept a copy, the total would be near 301 times the answer.
    long long bytes = 0;
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const auto& row = r.rows[i];
        bytes += row[4].toLongLong();
        // Row 0 holds the full answer; the rows after it name its id. Deleting that first row
        // would therefore leave the others without their answer.
        if (i > 0) {
            EXPECT_EQ(row[1].toString(), QStringLiteral("[resposta no registro %1 do log]").arg(primeira));
        }
        // Row 0 is the accepted order and row i the order 900000 + i, so row 1 speaks of 900001
        // and row 300 of 900300. This also proves that the rows are written in the order of the
        // items.
        const QString esperada = i == 0 ? QStringLiteral("Pedido 40001 vinculado ao romaneio %1.").arg(Novos()[0].numero)
                                        : QStringLiteral("Pedido %1: Pedido não é da empresa corrente.").arg(900000 + i);
        EXPECT_EQ(row[2].toString(), esperada);
        // The flag is 0 for the order that was linked and 1 for a refusal, so the refusals can be
        // found as still to be resolved.
        EXPECT_EQ(row[3].toInt(), i == 0 ? 0 : 1);
    }
    // the answer once, each row a short reference and its own message
    EXPECT_LT(bytes, resposta.toUtf8().size() + 301 * 120) << "log bytes for an answer of " << resposta.size();
}

// The body is a std::string and not a plain pointer because the compressed case contains zero
// bytes, at which a C string would end.
struct CasoRespostaGrande {
    const char* nome;
    std::string corpo;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    const char* naLinha;   ///< in the red line
    const char* noLog;     ///< at the end of the row's JSON_RETORNO
};

class RespostaRecusadaGrande : public Rotas, public ::testing::WithParamInterface<CasoRespostaGrande> {};

// A huge or unreadable answer must not flood the terminal, the window or the database. The line
// gets a shortened text, and the log keeps more of the answer but only up to a limit, with a note
// where it was cut.
TEST_P(RespostaRecusadaGrande, PoucosQuilobytesNaLinhaEUmaVezNoLogAteOLimite) {
    const auto& c = GetParam();
    FakeRavex::Resposta script{200, c.corpo, "application/json", 0, 1};
    script.cabecalhos = c.cabecalhos;
    ravex->script("obterRotas", script);
    auto j = Importa();
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_EQ(vermelhas.size(), 1u) << Painel(*j);
    const QString& linha = vermelhas[0];
    EXPECT_TRUE(linha.startsWith(QStringLiteral("Atenção! Falha na Atualização de Rotas - ")));
    EXPECT_TRUE(linha.endsWith(QStringLiteral(", verifique no console de integração"))) << linha.right(200).toStdString();
    EXPECT_TRUE(linha.contains(QString::fromStdString(c.naLinha))) << linha.left(300).toStdString();
    EXPECT_LE(linha.size(), 5000) << "of an answer of " << c.corpo.size() << " bytes";
    // The loop guards against raw bytes of a compressed body reaching the terminal, where they
    // could act as control characters. Line breaks are allowed.
    for (const QChar ch : linha) EXPECT_TRUE(ch.isPrint() || ch == u'\n') << "raw byte " << int(ch.unicode());
    // The sizes are added over all lines logged, so a long answer cannot get past the limit by
    // being split or repeated in a second line.
    size_t terminal = 0;
    for (const auto& l : ui.logs) terminal += l.text.size();
    EXPECT_LE(terminal, 8000u) << "what the terminal gets";

    const auto r = conn.query("SELECT L.JSON_RETORNO, L.MENSAGEM_RETORNO, L.SITUACAO FROM ZEPRA_MAT.INTEGRACAO_LOG L"
                              " JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R USING (ID_INTEGRACAO_RECURSO)"
                              " WHERE L.ID_INTEGRACAO_LOG > :primeiro AND UPPER(R.NOME_RECURSO) = 'OBTERROTAS'",
                              {{"primeiro", primeiroLog_}});
    ASSERT_EQ(r.rows.size(), 1u);
    const QString guardado = r.rows[0][0].toString();
    // The log keeps up to 128 * 1024 = 131072 characters, and the other 60 leave room for the note
    // about the cut. The answers of some 300000 characters go over the limit; the compressed one
    // is replaced by its note.
    EXPECT_LE(guardado.size(), 128 * 1024 + 60);
    EXPECT_TRUE(guardado.endsWith(QString::fromStdString(c.noLog))) << guardado.right(100).toStdString();
    // The numbers cut off the fixed text around the message: the beginning up to the dash and its
    // space has 41 characters, and the ending ", verifique no console de integração" has 36. A
    // change to either text needs its number changed here.
    EXPECT_EQ(r.rows[0][1].toString(), linha.mid(41, linha.size() - 41 - 36)) << "the message is what the line showed";
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("Integração Pendente (Falha)"));
}

// The result is valid JSON only if the start leaves an object and a list open. Each repeated
// element ends with a comma, so an empty object closes the row before the brackets. With 33
// characters per element, the text passes the wanted size by at most 32 before the four closing
// ones are added.
std::string RespostaLonga(const std::string& inicio, size_t tamanho) {
    std::string s = inicio;
    while (s.size() < tamanho) s += "{\"id\":1234567,\"placa\":\"ABC1D23\"},";
    return s + "{}]}";
}

// The first case shows that the message in data is preferred to the raw body; the second has no
// message, so its beginning is shown. The third gives the length 17 explicitly, because the bytes
// contain zeros, and with 5000 more the answer has the 5017 bytes named in the note.
INSTANTIATE_TEST_SUITE_P(
    Casos, RespostaRecusadaGrande,
    ::testing::Values(
        CasoRespostaGrande{"JsonComMensagem", RespostaLonga(R"({"success":false,"data":"período bloqueado","rotas":[)", 300000),
                           {}, "data: período bloqueado [resposta de 3", "caracteres cortados]"},
        CasoRespostaGrande{"TextoQueNaoEJson", "<html>" + std::string(300000, 'h') + "</html>", {},
                           "<html>hhhh", "caracteres cortados]"},
        CasoRespostaGrande{"Gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\x07\x00", 17) +
                                       std::string(5000, '\x9c'),
                           {{"Content-Encoding", "gzip"}},
                           "[resposta compactada (gzip) de 5017 bytes: não pode ser lida como texto]",
                           "[resposta compactada (gzip) de 5017 bytes: não pode ser lida como texto]"}),
    [](const ::testing::TestParamInfo<CasoRespostaGrande>& i) { return std::string(i.param.nome); });

// The limits are in force only while a log row is written, so the test cannot read them
// afterwards; a trigger notes them at each insert. Table, function and trigger are not dropped
// here and rely on the fixture's transaction, so this test should not move to the class without
// one.
TEST_F(Rotas, EscritaDoLogComTempoLimiteQueParaSemOCliente) {
    // what the server had in force while each log row went in
    conn.executeScript(
        "CREATE TABLE public.limites_log (recurso integer, tempo text, verificacao text);"
        "CREATE FUNCTION public.grava_limites_log() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN INSERT INTO public.limites_log VALUES (NEW.id_integracao_recurso,"
        "   current_setting('statement_timeout'), current_setting('client_connection_check_interval'));"
        "   RETURN NEW; END $$;"
        "CREATE TRIGGER limites_log BEFORE INSERT ON zepra_mat.integracao_log"
        " FOR EACH ROW EXECUTE FUNCTION public.grava_limites_log();");
    auto j = Importa();
    ASSERT_FALSE(j->HouveErro()) << Painel(*j);
    // the rows of the routed orders, written many at once
    const auto r = conn.query("SELECT DISTINCT tempo, verificacao FROM public.limites_log L"
                              " JOIN zepra_mat.integracao_recurso R ON R.id_integracao_recurso = L.recurso"
                              " WHERE UPPER(R.nome_recurso) = 'OBTERITENSROTA'");
    // The distinct pairs come down to one row, so the rows of the routed orders were written under
    // the same limits: 30 seconds per statement, and a look every second at whether the client is
    // still connected.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("30s"));
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("1s"));
    // the caller's transaction gets its own settings back
    EXPECT_EQ(Valor("SELECT current_setting('statement_timeout')").toString(), QStringLiteral("0"));
    // Both settings must be back at 0, which switches them off in PostgreSQL. If they stayed, the
    // caller's later statements in the same transaction would run under the log's 30 seconds.
    EXPECT_EQ(Valor("SELECT current_setting('client_connection_check_interval')").toString(), QStringLiteral("0"));
}

// ---- the window's own transactions (no caller's transaction around them) ------------------------

class RotasSemTransacaoExterna : public Rotas {
protected:
    // The flag has to be cleared before the base's SetUp so that it applies there. The window then
    // opens and commits transactions of its own, as it does for a user, which the tests under a
    // surrounding transaction cannot show.
    void SetUp() override {
        transacaoExterna = false;
        Rotas::SetUp();
    }
    // The order of the statements counts. Orders are unlinked while the manifests are still there
    // to find them by, then the return's order rows, the manifests and the returns go. The pointer
    // of resource 310 returns to yesterday's midnight, the place the other tests start from. The
    // base's TearDown comes last because the connection is needed until then.
    void TearDown() override {
        // undo what the import stored, so the demo stays as the other tests expect it
        conn.executeScript(
            "UPDATE zepra_ven.pedido SET sequencial_romaneio = NULL, usuario_inclusao_romaneio = NULL,"
            "  data_inclusao_romaneio = NULL, ordem_carregamento = NULL, sequencia_entrega = NULL"
            " WHERE sequencial_romaneio IN (SELECT sequencial_romaneio FROM zepra_ven.romaneio"
            "  WHERE id_retorno_roteirizador > 6);"
            "DELETE FROM zepra_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador > 6;"
            "DELETE FROM zepra_ven.romaneio WHERE id_retorno_roteirizador > 6;"
            "DELETE FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador > 6;"
            "DELETE FROM zepra_ven.retorno_roteirizador_inconsis WHERE placa = 'ZZZ9Z99';"
            "DELETE FROM zepra_mat.integracao_log;"
            "UPDATE zepra_mat.integracao_api SET token = NULL;"
            "UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao = NULL WHERE id_integracao_recurso <> 310;"
            "UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao ="
            "  to_char(CURRENT_DATE - 1, 'DD/MM/YYYY') || ' 00:00:00' WHERE id_integracao_recurso = 310;");
        Rotas::TearDown();
    }
};

// Each route is committed by itself: 8301 is stored for good before the items of 8302 are read,
// and the failure of the second undoes that one alone.
TEST_F(RotasSemTransacaoExterna, CadaRotaConfirmadaNaoDeixaTransacaoAberta) {
    ravex->defineRotas({
        FakeRavex::Rota{8301, "ABC1D23", 1000, Ontem(), {{40001, 1}}},
        FakeRavex::Rota{8302, "GHI2J34", 1000, Ontem(), {{40002, 1}}},
    });
    // the second route's items fail: the first route stays, the second is undone
    ravex->script("obterItensRota", {200, R"({"success":true,"data":[{"pedido":{"numero":40001,"ordemCarregamento":1}}]})",
                                     "application/json", 0, 1});
    // Scripts for the same resource are used in the order they were given, so the good answer
    // above goes to the first route and this 500 to the second.
    ravex->script("obterItensRota", {500, "erro", "text/plain", 0, 1});
    auto j = Importa();
    EXPECT_FALSE(conn.inTransaction()) << "nothing left open on the shared connection";
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 1u);
    EXPECT_EQ(novos[0].ravex, "8301");
    EXPECT_EQ(novos[0].pedidos, std::vector<std::string>{"40001:1"});
    EXPECT_TRUE(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40002").isNull());
    // another connection sees the first route committed
    db::Connection outra = connect();
    // A separate connection sees committed data only. The same count on the shared connection
    // would be 1 even if the route were still waiting in an open transaction.
    EXPECT_EQ(outra.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex = '8301'").toInt(), 1);
    EXPECT_EQ(outra.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex = '8302'").toInt(), 0);
}

// The refusal comes first and the accepted orders after it, with no outer transaction to hide the
// effect. If a refusal undid the manifest and the import went on, 40001 and 40002 would point at a
// manifest that no longer exists.
TEST_F(RotasSemTransacaoExterna, PrimeiroPedidoRecusadoNaoDeixaPedidosNumRomaneioDesfeito) {
    ravex->defineRotas({FakeRavex::Rota{8401, "ABC1D23", 1000, Ontem(), {{30001, 1}, {40001, 2}, {40002, 3}}}});
    auto j = Importa();
    EXPECT_FALSE(conn.inTransaction());
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 1u);
    // The refused first item keeps its place free: the accepted orders stay at 2 and 3 as the
    // platform sent them.
    EXPECT_EQ(novos[0].pedidos, (std::vector<std::string>{"40001:2", "40002:3"}));
    // every linked order points at a stored manifest
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.pedido p WHERE p.sequencial_pedido IN (30001, 40001, 40002)"
                       " AND p.sequencial_romaneio IS NOT NULL AND NOT EXISTS (SELECT 1 FROM zepra_ven.romaneio r"
                       "                  WHERE r.sequencial_romaneio = p.sequencial_romaneio)"),
              0);
}

} // namespace
} // namespace zepra::test
