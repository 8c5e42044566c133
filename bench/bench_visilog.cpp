// Benchmark of the Visilog route import: a route list of 10,000 orders in 100 routes, fetched
// from the fake Visilog service over SOAP and imported (parse, tests, manifests, links) inside
// a transaction that is rolled back, beside psql doing the same writes set-based from the same
// JSON with jsonb_to_recordset (its whole process timed, connection included).
//   bench_visilog [--db NAME] [--repeticoes R]
// The database is a copy of the demo (scripts/bench.sh makes zepra_bench_visilog); the 10,000
// orders of company 2 (900000001…) are added once and stay.
#include "bench_util.h"

#include "fakes/fake_visilog.h"
#include "returns/visilog/importacao_visilog_rotas.h"
#include "returns/visilog/servico_visilog.h"

#include "common/db/connection.h"
#include "common/interaction.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace zepra;
using namespace zepra::returns::visilog;

namespace {

constexpr int Rotas = 100;
constexpr int PorRota = 100;
// The orders take the range 900000001 to 900010000, Rotas * PorRota numbers in a row. The count,
// the delete and the insert below, and the JSON, all rely on it having no gaps.
constexpr long long Primeiro = 900000001;

// Used in turn by r % 5, so each plate serves 20 of the 100 routes.
const char* const Placas[] = {"GHI2J34", "BRA2E19", "DEF5678", "ABC1D23", "MNO4P56"};

// Makes sure that the 10,000 orders exist before any timing. This is committed, unlike the import
// runs. The copies get a null sequencial_romaneio, which the ok step of scriptPsql requires of an
// order it accepts.
void criaPedidos(const db::Connection& conn) {
    const long long existentes =
        conn.queryValue("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido BETWEEN :a AND :b",
                        {{"a", Primeiro}, {"b", Primeiro + Rotas * PorRota - 1}})
            .toLongLong();
    // Only a full set is reused; any other count is deleted and built again below.
    if (existentes == Rotas * PorRota) {
        conn.execute("ANALYZE zepra_ven.pedido");
        return;
    }
    conn.executeScript("BEGIN");
    // Clears a partial set inside the same transaction as the insert, so other sessions see either
    // the old rows or the full new set. In the insert g starts at 1, hence :a + g - 1 for the
    // first number.
    conn.execute("DELETE FROM zepra_ven.pedido WHERE sequencial_pedido BETWEEN :a AND :b",
                 {{"a", Primeiro}, {"b", Primeiro + Rotas * PorRota - 1}});
    // copies of a pending order of company 2
    conn.execute("INSERT INTO zepra_ven.pedido SELECT (jsonb_populate_record(NULL::zepra_ven.pedido, to_jsonb(p)"
                 " || jsonb_build_object('sequencial_pedido', :a + g - 1, 'numero_pedido', 800000 + g,"
                 " 'sequencial_romaneio', NULL, 'ordem_carregamento', NULL))).*"
                 " FROM zepra_ven.pedido p, generate_series(1, :n) g WHERE p.sequencial_pedido = 20001",
                 {{"a", Primeiro}, {"n", Rotas * PorRota}});
    conn.executeScript("COMMIT");
    // the planner must know the table grew from the demo's few orders
    conn.execute("ANALYZE zepra_ven.pedido");
}

// Builds the array of routes, each with its plate and its list of orders, that both the fake
// service and the psql script receive. The text is joined by hand without escaping, which works
// because the values are numbers and the plates above.
std::string listaRotas() {
    std::string j = "[";
    for (int r = 0; r < Rotas; ++r) {
        if (r) j += ",";
        j += "{\"ROT_CODROTA\":" + std::to_string(8000 + r) + ",\"ROT_PLACA\":\"" + Placas[r % 5] + "\",\"ROT_LISTPED\":[";
        for (int p = 0; p < PorRota; ++p) {
            if (p) j += ",";
            // Route r takes its own block of 100 orders: r = 1, p = 0 gives order 900000101,
            // position 1, route 8001. No order is in two routes.
            j += "{\"PED_DOC\":" + std::to_string(Primeiro + r * PorRota + p) + ",\"PED_ROTA_SEQ\":" +
                 std::to_string(p + 1) + ",\"PED_ROTA\":" + std::to_string(8000 + r) + "}";
        }
        j += "]}";
    }
    return j + "]";
}

// the same writes, set-based, from the same JSON
std::string scriptPsql(const std::string& json) {
    // The JSON goes into a quoted SQL literal, so it must hold no single quote. The veic step
    // compares plates without dashes and blanks; its LEFT JOIN keeps a route with no vehicle and
    // its LIMIT 1 stops two matches from doubling one. PostgreSQL runs the inserts in rom and rp
    // to the end although the final UPDATE does not read them. Loading order is the reverse of the
    // delivery position: with 100 orders, position 1 gets 100 and position 100 gets 1. The
    // ROLLBACK lets each repetition find the orders unassigned, though the sequences keep their
    // advance.
    return "BEGIN;\n"
           "WITH ret AS (INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,"
           " data_importacao, nome_arquivo, situacao) VALUES (nextval('zepra_ven.sq_retorno_roteirizador'), 2,"
           " localtimestamp(0), 'WSVisilog.txt', 'F') RETURNING id_retorno_roteirizador AS id),\n"
           "rotas AS (SELECT x.*, nextval('zepra_ven.sq_romaneio') AS romaneio FROM jsonb_to_recordset('" +
           json +
           "'::jsonb) AS x(\"ROT_PLACA\" text, \"ROT_CODROTA\" text, \"ROT_LISTPED\" jsonb)),\n"
           "veic AS (SELECT r.*, e.codigo_equipamento FROM rotas r LEFT JOIN LATERAL (SELECT e.codigo_equipamento"
           " FROM zepra_fro.equipamento e WHERE e.ativo_inativo = 'A' AND replace(replace(e.numero_placa, '-', ''), ' ', '')"
           " = replace(replace(r.\"ROT_PLACA\", '-', ''), ' ', '') ORDER BY 1 LIMIT 1) e ON true),\n"
           "rom AS (INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, tipo_transporte,"
           " local_expedicao, liberado, codigo_modalidade_frete, km_final, usuario_visto, codigo_veiculo, placa_veiculo,"
           " data, data_saida) SELECT romaneio, 2, 'TE', 'L', 1, '1', 0, session_user, codigo_equipamento, \"ROT_PLACA\","
           " localtimestamp(0), localtimestamp(0) FROM veic RETURNING 1),\n"
           "ped AS (SELECT v.romaneio, v.\"ROT_PLACA\" AS placa, jsonb_array_length(v.\"ROT_LISTPED\") AS qt, p.*"
           " FROM veic v, jsonb_to_recordset(v.\"ROT_LISTPED\") AS p(\"PED_DOC\" bigint, \"PED_ROTA_SEQ\" int, \"PED_ROTA\" bigint)),\n"
           "ok AS (SELECT ped.* FROM ped JOIN zepra_ven.pedido o ON o.sequencial_pedido = ped.\"PED_DOC\""
           " AND o.codigo_empresa = 2 AND o.sequencial_romaneio IS NULL AND o.situacao NOT IN ('C', 'R')),\n"
           "rp AS (INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido,"
           " id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido, codigo_rota_visilog)"
           " SELECT nextval('zepra_ven.sq_retorno_roteirizador_pedido'), ret.id, 2, placa, qt - \"PED_ROTA_SEQ\" + 1,"
           " \"PED_DOC\", \"PED_ROTA\" FROM ok, ret RETURNING 1)\n"
           "UPDATE zepra_ven.pedido o SET sequencial_romaneio = ok.romaneio, usuario_inclusao_romaneio = session_user,"
           " data_inclusao_romaneio = localtimestamp(0), ordem_carregamento = ok.qt - ok.\"PED_ROTA_SEQ\" + 1"
           " FROM ok WHERE o.sequencial_pedido = ok.\"PED_DOC\";\n"
           "ROLLBACK;\n";
}

} // namespace

// The try covers the whole body, so a failed connection, setup or run ends in the handler with
// exit code 1; Opcoes exits with 2 by itself.
int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_visilog [--db NOME] [--repeticoes R]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_visilog");
    const int repeat = opcoes.inteiro("--repeticoes", 3);
    opcoes.confere();
    db::Connection conn = bench::abreBanco(dbname, 2);
    criaPedidos(conn);

    const std::string json = listaRotas();
    fakes::FakeVisilog servico;
    servico.inicia(0);
    servico.defineResposta({fakes::RespostaVisilog::Tipo::Resultado, json, 0});
    ConfiguracaoVisilog config;
    // The port is read after inicia, once the service has been started.
    config.host = QStringLiteral("127.0.0.1:%1").arg(servico.porta());
    config.conta = 4321;
    config.local = QStringLiteral("001");
    const PedidoRotasVisilog pedido{QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("01/01/2000"),
                                    QStringLiteral("31/12/2099")};

    // One full import: fetch over SOAP, process, undo. Creating the client and the window is part
    // of the measured time, but the database connection is already open.
    auto roda = [&] {
        conn.executeScript("BEGIN");
        auto s = CriaServicoVisilog(false, {}, nullptr, &config);
        const QString lista = BuscaRotasVisilog(*s, config, pedido);
        ScriptedInteraction ui;
        TF_ImportacaoVisilogRotas janela(conn, ui);
        const double r = janela.processaRetorno(lista, 2);
        const int aceitos = janela.Resultado().pedidosAceitos;
        // The results were copied out before this. Undoing the writes frees the orders again,
        // without which the next run would find them already on a manifest.
        conn.executeScript("ROLLBACK");
        // Demands all 10,000 orders, so that a run which turned some away cannot count as a fast
        // one.
        if (r <= 0 || aceitos != Rotas * PorRota)
            throw std::runtime_error("importação falhou: " + janela.Resultado().mensagem.toStdString() + " (" +
                                     std::to_string(aceitos) + " aceitos)");
    };
    // Its time is not kept, but its check is: a broken import stops the program before anything is
    // measured.
    roda();  // warm the caches
    const double nossa = bench::bestOf(repeat, roda);
    // Runs after our own measurements, on the same JSON and with the same number of repetitions.
    const double psql = bench::psqlSeconds(dbname, scriptPsql(json), repeat);

    std::printf("Importação Visilog em %s, melhor de %d execuções (desfeitas)\n\n", dbname.c_str(), repeat);
    const std::vector<int> w = {7, 8, 10, 9, 6};
    bench::printRow({"rotas", "pedidos", "nossa (s)", "psql (s)", "razão"}, w);
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, "%.3f", nossa);
    std::snprintf(b, sizeof b, "%.3f", psql);
    // Below 1 the import was faster than psql: 2 s against 4 s prints 0.50.
    std::snprintf(c, sizeof c, "%.2f", nossa / psql);
    bench::printRow({std::to_string(Rotas), std::to_string(Rotas * PorRota), a, b, c}, w);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_visilog: %s\n", e.what());
    return 1;
}
