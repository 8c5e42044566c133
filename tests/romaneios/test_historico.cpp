// An order's history: the demo's order 30017 (sent, routed, undone, routed again, its trip on
// Trafegus), the SEFAZ steps of its client, what a remittance file name tells, and the undo
// journal the triggers keep when an order leaves its manifest.
#include "fixture_romaneios.h"

#include "romaneios/historico_pedido.h"

#include <QDate>

#include <nlohmann/json.hpp>

using namespace zepra;
using namespace zepra::romaneios;

namespace {

// Reads an order's history with LeHistoricoPedido and checks the events in the order they are
// returned, since that order is itself part of the result. Le() fetches the history, Etapas()
// reduces it to the stages and Dia() builds the expected moments from the database's own current
// date. Some tests first insert log rows or move an order through conn, then read, so that the new
// rows enter the history. The parameterised suite at the end needs no order: it gives file names
// straight to LeNomeRemessa.
class Historico : public test::RomaneiosTeste {
protected:
    // Comparing a whole list of stages checks number and order in one go, and a failure prints the
    // complete sequence.
    std::vector<EtapaHistorico> Etapas(const HistoricoPedido& h) {
        std::vector<EtapaHistorico> out;
        for (const auto& e : h.eventos) out.push_back(e.etapa);
        return out;
    }
    // Not fatal, because ASSERT cannot be used in a function that returns a value. After a failure
    // the returned history may be empty, so callers check the size or the iterator before using an
    // event.
    HistoricoPedido Le(int empresa, long long pedido) {
        const ResultadoHistorico r = LeHistoricoPedido(Ctx(empresa), pedido);
        EXPECT_TRUE(r.desfecho.ok()) << r.desfecho.mensagem.toStdString() << r.desfecho.detalhes.toStdString();
        return r.historico;
    }
    // The day is asked of the server and not of the local clock because the rows the tests insert
    // are dated from CURRENT_DATE too. Dia(-3, 15, 2, 41) is 15:02:41 three days before that date,
    // and with no time given the result is midnight.
    QDateTime Dia(int deslocamento, int h = 0, int m = 0, int s = 0) {
        return QDateTime(conn.queryValue("SELECT CURRENT_DATE").toDate().addDays(deslocamento), QTime(h, m, s));
    }
};

TEST_F(Historico, EnviadoRoteirizadoDesfeitoRoteirizadoDeNovoEMonitorado) {
    const HistoricoPedido h = Le(3, 30017);
    using E = EtapaHistorico;
    // Fatal because e[0] to e[7] are used below. Being undone does not erase the first routing:
    // both routings stay, with the undoing between them.
    ASSERT_EQ(Etapas(h), (std::vector<E>{E::Emissao, E::Remessa, E::Roteirizado, E::Desfeito, E::Roteirizado,
                                         E::Monitoramento, E::Monitoramento, E::Situacao}));
    const auto& e = h.eventos;
    EXPECT_EQ(e[0].data, Dia(-4));
    // the remittance's day comes from the file name; no time, no user
    EXPECT_EQ(e[1].precisao, PrecisaoData::Dia);
    // Only the day is compared, as the time of an event with day precision carries no meaning.
    EXPECT_EQ(e[1].data.date(), Dia(-3).date());
    EXPECT_TRUE(e[1].descricao.contains(QStringLiteral("Pathfind"))) << e[1].descricao.toStdString();
    EXPECT_TRUE(e[1].observacao.startsWith(QStringLiteral("Hora e usuário do envio não registrados"))) << e[1].observacao.toStdString();
    EXPECT_EQ(e[2].data, Dia(-3, 15, 2, 41));
    EXPECT_EQ(e[2].descricao, QStringLiteral("Roteirizado pelo retorno 7 (RETORNO_PATHFIND_TARDE.txt): romaneio 34, "
                                             "placa GHI2J34, ordem de carregamento 2."));
    // The undoing is an event with its own moment, 16:20:08, and does not alter the routing of
    // 15:02:41 before it. It names manifest 34, although the order is now in 35.
    EXPECT_EQ(e[3].data, Dia(-3, 16, 20, 8));
    EXPECT_EQ(e[3].descricao,
              QStringLiteral("Retorno 7 desfeito por postgres: o pedido saiu do romaneio 34 (placa GHI2J34)."));
    EXPECT_EQ(e[4].data, Dia(-2, 9, 30, 17));
    EXPECT_EQ(e[4].descricao, QStringLiteral("Roteirizado pelo retorno 8 (RETORNO_PATHFIND_MANHA.txt): romaneio 35, "
                                             "placa CPS3A21, ordem de carregamento 3."));
    EXPECT_EQ(e[5].data, Dia(-2, 10, 5, 12));
    EXPECT_EQ(e[5].descricao,
              QStringLiteral("Trafegus, InserirViagem: InserirViagem Romaneio: 35 INCLUSÃO - Integração Concluida."));
    // Two log entries two seconds apart remain two events; they are not merged into one.
    EXPECT_EQ(e[6].data, Dia(-2, 10, 5, 14));
    // The closing event describes the present state and not something that happened, so it comes
    // last whatever the dates of the others. It brings together the order's status, its SEFAZ
    // check, its manifest and the trip.
    EXPECT_EQ(e[7].descricao, QStringLiteral("Pedido L (liberado); sem consulta SEFAZ registrada no pedido; no "
                                             "romaneio 35 (placa CPS3A21): viagem efetivada no Trafegus (viagem 8035)."));
}

TEST_F(Historico, ConsultasEBloqueiosDoClienteDesdeAEmissao) {
    // client 1001's checks: one before the order was issued (not its), two after
    conn.execute("INSERT INTO zepra_fin.ocorrencia_cliente (codigo_cliente, data, tipo_consulta, tipo_ocorrencia,"
                 " historico, usuario) VALUES"
                 " (1001, CURRENT_DATE - 9 + time '08:00', 'Z', 0, 'Consulta Automática Sefaz', 'ana'),"
                 " (1001, CURRENT_DATE - 3 + time '10:14:50', 'Z', 0, 'Consulta Automática Sefaz', 'ana'),"
                 " (1001, CURRENT_DATE - 3 + time '10:15:30', 'X', 0, 'Outra consulta', 'ana')");
    conn.execute("INSERT INTO zepra_fin.historico_bloqueio_cliente (codigo_cliente, data, motivo, tipo, usuario,"
                 " tipo_motivo) VALUES (1001, CURRENT_DATE - 3 + time '10:14:51', 'NEGATIVADO - INATIVO NA SEFAZ',"
                 " 'B', 'ana', 7)");
    // Read after the inserts, so that the new rows take part. The order was issued four days ago,
    // which leaves the check of nine days ago outside its history.
    const HistoricoPedido h = Le(3, 30017);
    using E = EtapaHistorico;
    // Only the first four events matter here, so the check is a minimum and not the exact count.
    ASSERT_GE(h.eventos.size(), 4u);
    EXPECT_EQ(h.eventos[1].etapa, E::Sefaz);
    // The check at 10:14:50 and the block at 10:14:51 are one second apart, so their order shows
    // that events are sorted down to the second.
    EXPECT_EQ(h.eventos[1].data, Dia(-3, 10, 14, 50));
    EXPECT_EQ(h.eventos[2].etapa, E::Bloqueio);
    EXPECT_TRUE(h.eventos[2].atencao);
    EXPECT_EQ(h.eventos[2].descricao,
              QStringLiteral("Cliente 1001 bloqueado: NEGATIVADO - INATIVO NA SEFAZ (por ana)."));
    // the remittance of that day, whose time is not kept, after the day's checks
    EXPECT_EQ(h.eventos[3].etapa, E::Remessa);
    // Three checks were inserted but one counts: the first is older than the order, and the one of
    // type 'X' does not become a Sefaz event.
    EXPECT_EQ(std::count_if(h.eventos.begin(), h.eventos.end(), [](const auto& e) { return e.etapa == E::Sefaz; }), 1);
}

TEST_F(Historico, UmPedidoQueSaiDoRomaneioFicaNoDiario) {
    // the undo routine, then the order moved by hand from one manifest to another
    conn.execute("SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(1)");
    // Return 1 has been undone as a whole by now, and this order was one of those it had routed.
    const HistoricoPedido h = Le(3, 30024);
    using E = EtapaHistorico;
    ASSERT_EQ(Etapas(h), (std::vector<E>{E::Emissao, E::Remessa, E::Roteirizado, E::Desfeito, E::Situacao}));
    EXPECT_TRUE(h.eventos[2].descricao.startsWith(QStringLiteral("Roteirizado pelo retorno 1 (RETORNO_PATHFIND_DEMO.txt): "
                                                                 "romaneio 31, placa ABC1D23, ordem de carregamento 2.")))
        << h.eventos[2].descricao.toStdString();
    // Only the beginning is compared, because the name of the database user who ran the undoing
    // follows and depends on the connection.
    EXPECT_TRUE(h.eventos[3].descricao.startsWith(QStringLiteral("Retorno 1 desfeito por "))) << h.eventos[3].descricao.toStdString();
    EXPECT_TRUE(h.eventos.back().descricao.contains(QStringLiteral("em nenhum romaneio")));

    // A plain UPDATE, without the undo routine, must leave its trace in the history as well.
    conn.execute("UPDATE zepra_ven.pedido SET sequencial_romaneio = 33 WHERE sequencial_pedido = 30023");
    const HistoricoPedido movido = Le(3, 30023);
    // The move has no stage of its own: it appears as Desfeito, and only the wording tells it from
    // a return that was undone.
    const auto it = std::find_if(movido.eventos.begin(), movido.eventos.end(),
                                 [](const auto& e) { return e.etapa == E::Desfeito; });
    ASSERT_NE(it, movido.eventos.end());
    EXPECT_TRUE(it->descricao.startsWith(QStringLiteral("Pedido passado do romaneio 32 (placa GHI2J34) para o romaneio 33 por ")))
        << it->descricao.toStdString();
}

TEST_F(Historico, RecusaNaImportacaoEEnvioPelaApi) {
    // the Visilog import refused 20015 (cancelled) and stored the day only
    const HistoricoPedido visilog = Le(2, 20015);
    // Searched by stage and not by position, so that other events of the order do not matter to
    // this test.
    const auto recusa = std::find_if(visilog.eventos.begin(), visilog.eventos.end(),
                                     [](const auto& e) { return e.etapa == EtapaHistorico::Inconsistencia; });
    ASSERT_NE(recusa, visilog.eventos.end());
    EXPECT_EQ(recusa->precisao, PrecisaoData::Dia);
    EXPECT_EQ(recusa->descricao, QStringLiteral("Recusado na importação de um retorno (romaneio 21), placa BRA-2E19: "
                                                "O pedido está cancelado ou reprovado."));
    // a Ravex order: the date of the sending comes from the log row of its order id
    conn.execute("INSERT INTO zepra_mat.integracao_log (id_integracao_recurso, timestamp_log, identificador, chave,"
                 " situacao, resolve_integracao) VALUES (305, to_char(CURRENT_DATE - 7, 'DD/MM/YYYY') || ' 11:12:13',"
                 " 'Confirmação de Envio do Pedido Concluído INCLUSÃO', 'PED-40024', 'Integração Concluida', 0)");
    // The log keeps its moment as text, day first, and the row belongs to the order through
    // PED-40024 in its key. From it the sending gets a full time, 11:12:13, and so the precision
    // Hora.
    const HistoricoPedido ravex = Le(4, 40024);
    const auto envio = std::find_if(ravex.eventos.begin(), ravex.eventos.end(),
                                    [](const auto& e) { return e.etapa == EtapaHistorico::Remessa; });
    ASSERT_NE(envio, ravex.eventos.end());
    EXPECT_EQ(envio->precisao, PrecisaoData::Hora);
    EXPECT_EQ(envio->data, Dia(-7, 11, 12, 13));
    EXPECT_EQ(envio->descricao, QStringLiteral("Enviado ao Ravex 2.0 pela API (pedido PED-40024 no Ravex)."));
}

TEST_F(Historico, RecusaOPedidoDeOutraEmpresa) {
    // Called directly and not through Le(), which would record the expected refusal as a failure.
    // Order 30017 is found under company 3, so the company of the context decides what can be
    // read.
    const ResultadoHistorico r = LeHistoricoPedido(Ctx(2), 30017);
    EXPECT_EQ(r.desfecho.classe, Classe::Recusado);
    EXPECT_EQ(r.desfecho.mensagem,
              QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O pedido 30017 não existe na empresa 2. Por favor verifique."));
}

TEST_F(Historico, JsonComDataEPrecisao) {
    const auto j = nlohmann::json::parse(HistoricoJson(Le(3, 30017)).toStdString());
    EXPECT_EQ(j["pedido"], 30017);
    // The same eight events as in the list of stages, in the same order, so index 3 is the undoing
    // and index 7 the present state.
    ASSERT_EQ(j["eventos"].size(), 8u);
    EXPECT_EQ(j["eventos"][1]["precisao"], "dia");
    // With day precision the JSON carries the date alone, without a midnight that a reader could
    // take for a real time.
    EXPECT_EQ(j["eventos"][1]["data"], Dia(-3).date().toString(Qt::ISODate).toStdString());
    EXPECT_EQ(j["eventos"][3]["etapa"], "Desfeito");
    EXPECT_EQ(j["eventos"][3]["retorno"], 7);
    // The present state has no date, and the key is still written, as null. It has to exist,
    // because operator[] on a const json does not add a missing key.
    EXPECT_EQ(j["eventos"][7]["data"], nullptr);
    EXPECT_EQ(j["eventos"][7]["id_viagem_trafegus"], 8035);
}

// One file name and what must be read from it. A default QDateTime stands for no date and goes
// together with PrecisaoData::Desconhecida.
struct CasoNome {
    const char* nome;
    const char* arquivo;
    const char* sistema;
    QDateTime data;
    PrecisaoData precisao;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// CasoNome. Without it a failure would print the raw bytes of the structure.
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.nome; }

class NomeDaRemessa : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeDaRemessa, SistemaEData) {
    const CasoNome& c = GetParam();
    const NomeRemessa r = LeNomeRemessa(QString::fromUtf8(c.arquivo));
    EXPECT_EQ(r.sistema, QString::fromUtf8(c.sistema));
    EXPECT_EQ(r.data, c.data);
    EXPECT_EQ(r.precisao, c.precisao);
}

// The name of each case becomes part of the test's name, so it must be unique and hold only ASCII
// letters, digits and underscores. The rows cover a folder before the name with either slash, a _2
// after the date, and 31-02-2026, a day that does not exist: the system is still recognised but
// the date is dropped. PED13122026_231507 gives 23:15:07, while PED13122026.xls counts as midnight
// with the precision Hora.
INSTANTIATE_TEST_SUITE_P(
    Casos, NomeDaRemessa,
    ::testing::Values(
        CasoNome{"pathfind", "/tmp/x/REMESSA_PEDIDO-13-12-2026.txt", "Pathfind", QDateTime(QDate(2026, 12, 13), QTime(0, 0)),
                 PrecisaoData::Dia},
        CasoNome{"pathfind_segundo_do_dia", "C:\\Pathfind\\REMESSA_PEDIDO-13-12-2026_2.txt", "Pathfind",
                 QDateTime(QDate(2026, 12, 13), QTime(0, 0)), PrecisaoData::Dia},
        CasoNome{"roadnet", "/tmp/x/Pedido-01-02-2027.txt", "Roadnet", QDateTime(QDate(2027, 2, 1), QTime(0, 0)),
                 PrecisaoData::Dia},
        CasoNome{"roteirizador", "PED13122026_231507.txt", "Roteirizador",
                 QDateTime(QDate(2026, 12, 13), QTime(23, 15, 7)), PrecisaoData::Hora},
        CasoNome{"visilog_meia_noite", "PED13122026.xls", "Visilog", QDateTime(QDate(2026, 12, 13), QTime(0, 0)),
                 PrecisaoData::Hora},
        CasoNome{"api", "API", "Ravex 2.0", QDateTime(), PrecisaoData::Desconhecida},
        CasoNome{"data_impossivel", "REMESSA_PEDIDO-31-02-2026.txt", "Pathfind", QDateTime(), PrecisaoData::Desconhecida},
        CasoNome{"desconhecido", "pedidos_01.txt", "", QDateTime(), PrecisaoData::Desconhecida}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
