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

std::string Ontem() {
    return QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
}

class Rotas : public MonitoramentoTest {
protected:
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
    std::vector<Romaneio> Novos() {
        std::vector<Romaneio> out;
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
            for (const QString& p : row[4].toString().split(u',', Qt::SkipEmptyParts)) m.pedidos.push_back(p.toStdString());
            out.push_back(m);
        }
        return out;
    }
    QString PonteiroRotas() {
        return Valor("SELECT ponteiro_integracao FROM zepra_mat.integracao_recurso WHERE id_integracao_recurso = 310")
            .toString();
    }
    long long Contagem(const char* sql) { return Valor(sql).toLongLong(); }
};

TEST_F(Rotas, RotasPlanejadasViramRomaneiosNaOrdemDeCarregamento) {
    const QString antes = PonteiroRotas();
    auto j = Importa();

    const auto rotas = ravex->requisicoes("obterRotas");
    ASSERT_EQ(rotas.size(), 1u);
    const QDateTime inicio = QDateTime::fromString(antes, "dd/MM/yyyy HH:mm:ss");
    EXPECT_EQ(rotas[0].parametros.at("pDataInicial"), inicio.toString("yyyy-MM-ddTHH:mm:ss.zzzZ").toStdString());
    EXPECT_EQ(rotas[0].parametros.at("pDataFinal"), inicio.addDays(1).toString("yyyy-MM-ddTHH:mm:ss.zzzZ").toStdString());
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
    EXPECT_EQ(r.rows[0][7].toInt(), 2);

    // one row per accepted order and the final row; the pointer moved to the present time
    const auto logs = Logs();
    std::vector<std::string> ids;
    for (const auto& l : logs) ids.push_back(l.recurso + "|" + l.identificador + "|" + l.situacao);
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
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
}

TEST_F(Rotas, PedidoRecusadoFicaSoNoLogEAImportacaoParaDepoisDaRota) {
    ravex->defineRotas({
        FakeRavex::Rota{8001, "ABC1D23", 1000, Ontem(), {{40001, 1}, {30001, 2}, {40024, 3}, {40020, 4}, {40002, 5}}},
        FakeRavex::Rota{8002, "GHI2J34", 2000, Ontem(), {{40004, 1}}},
    });
    const QString antes = PonteiroRotas();
    auto j = Importa();
    EXPECT_EQ(Linhas(*j, LogColor::Red),
              (std::vector<QString>{QStringLiteral("Pedido não é da empresa corrente"),
                                    QStringLiteral("Pedido já está vinculado a um romaneio"),
                                    QStringLiteral("Pedido cancelado")}));
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 1u) << "the import stops after the route with a refusal";
    EXPECT_EQ(novos[0].pedidos, (std::vector<std::string>{"40001:1", "40002:5"}));
    EXPECT_EQ(ravex->requisicoes("obterItensRota").size(), 1u);
    EXPECT_EQ(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40024").toInt(), 41)
        << "the order on manifest 41 stays there";
    std::vector<std::string> situacoes;
    for (const auto& l : Logs())
        if (l.recurso == "OBTERITENSROTA") situacoes.push_back(l.identificador.substr(0, 36) + "|" + l.situacao);
    EXPECT_EQ(situacoes.size(), 5u);
    EXPECT_EQ(std::count_if(situacoes.begin(), situacoes.end(),
                            [](const std::string& s) { return s.ends_with("Integração Pendente (Falha)"); }),
              3);
    EXPECT_EQ(PonteiroRotas(), antes) << "no final row: the period is asked again next time";
}

TEST_F(Rotas, RotaSemPedidoAceitoNaoDeixaRomaneioVazio) {
    ravex->defineRotas({FakeRavex::Rota{8101, "ABC1D23", 1000, Ontem(), {{30001, 1}, {40024, 2}}}});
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
    EXPECT_EQ(inc.rows[0][3].toLongLong(), novos[0].numero + 1) << "the manifest number drawn for the route";
    EXPECT_TRUE(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40002").isNull());
}

TEST_F(Rotas, RespostaVaziaAvisaEMoveOPonteiro) {
    ravex->defineRotas({});
    const QString antes = PonteiroRotas();
    auto j = Importa();
    EXPECT_EQ(Linhas(*j, LogColor::Highlight), std::vector<QString>{QStringLiteral("Nenhuma Roteirização Disponível...")});
    EXPECT_NE(PonteiroRotas(), antes);
    EXPECT_EQ(Logs().back().identificador, "Rotas finalizada e Concluído INCLUSÃO");
}

struct CasoRespostaRuim {
    const char* nome;
    const char* recurso;
    int status;
    const char* corpo;
    int atrasoMs;
    const char* situacao;
};

class RespostaRuim : public Rotas, public ::testing::WithParamInterface<CasoRespostaRuim> {};

TEST_P(RespostaRuim, NadaMeioVinculado) {
    const auto& c = GetParam();
    ravex->script(c.recurso, {c.status, c.corpo, "application/json", c.atrasoMs, 1});
    const QString antes = PonteiroRotas();
    const long long romaneios = Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio");
    auto j = Importa();
    EXPECT_TRUE(j->HouveErro());
    const auto vermelhas = Linhas(*j, LogColor::Red);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_TRUE(vermelhas.back().startsWith(QStringLiteral("Atenção! Falha na Atualização de Rotas - ")))
        << vermelhas.back().toStdString();
    if (std::string(c.recurso) == "obterRotas") {
        EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.romaneio"), romaneios);
    } else {
        EXPECT_EQ(Novos().size(), 0u) << "the first route's items failed: its manifest is undone";
    }
    EXPECT_TRUE(Valor("SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 40001").isNull());
    EXPECT_EQ(PonteiroRotas(), antes) << "a failed retrieval does not skip its period";
    const auto logs = Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back().situacao, c.situacao);
    EXPECT_EQ(logs.back().resolve, 1);
}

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

// ---- the window's own transactions (no caller's transaction around them) ------------------------

class RotasSemTransacaoExterna : public Rotas {
protected:
    void SetUp() override {
        transacaoExterna = false;
        Rotas::SetUp();
    }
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

TEST_F(RotasSemTransacaoExterna, CadaRotaConfirmadaNaoDeixaTransacaoAberta) {
    ravex->defineRotas({
        FakeRavex::Rota{8301, "ABC1D23", 1000, Ontem(), {{40001, 1}}},
        FakeRavex::Rota{8302, "GHI2J34", 1000, Ontem(), {{40002, 1}}},
    });
    // the second route's items fail: the first route stays, the second is undone
    ravex->script("obterItensRota", {200, R"({"success":true,"data":[{"pedido":{"numero":40001,"ordemCarregamento":1}}]})",
                                     "application/json", 0, 1});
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
    EXPECT_EQ(outra.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex = '8301'").toInt(), 1);
    EXPECT_EQ(outra.queryValue("SELECT COUNT(*) FROM zepra_ven.romaneio WHERE id_integracao_ravex = '8302'").toInt(), 0);
}

TEST_F(RotasSemTransacaoExterna, PrimeiroPedidoRecusadoNaoDeixaPedidosNumRomaneioDesfeito) {
    ravex->defineRotas({FakeRavex::Rota{8401, "ABC1D23", 1000, Ontem(), {{30001, 1}, {40001, 2}, {40002, 3}}}});
    auto j = Importa();
    EXPECT_FALSE(conn.inTransaction());
    const auto novos = Novos();
    ASSERT_EQ(novos.size(), 1u);
    EXPECT_EQ(novos[0].pedidos, (std::vector<std::string>{"40001:2", "40002:3"}));
    // every linked order points at a stored manifest
    EXPECT_EQ(Contagem("SELECT COUNT(*) FROM zepra_ven.pedido p WHERE p.sequencial_pedido IN (30001, 40001, 40002)"
                       " AND p.sequencial_romaneio IS NOT NULL AND NOT EXISTS (SELECT 1 FROM zepra_ven.romaneio r"
                       "                  WHERE r.sequencial_romaneio = p.sequencial_romaneio)"),
              0);
}

} // namespace
} // namespace zepra::test
