// Times, on the generated database, the load of a return's manifests against their vehicles'
// capacity (one statement per return) beside a hand-written aggregate over the same rows, and
// an order's history. It adds, inside a transaction that is rolled back: a return of M
// manifests of N pending orders of company 1 each, an earlier return of a tenth of those orders
// that was undone, the trip calls of the manifests and the deliveries of their orders in the
// integration log (and 200,000 unrelated log rows), and SEFAZ checks of their clients (and
// 200,000 unrelated ones).
//   bench_romaneios [--db NOME] [--repeticoes R] [--manifestos M] [--por-manifesto N]
#include "bench_util.h"

#include "common/sql_itens_pedido.h"
#include "romaneios/carga_romaneio.h"
#include "romaneios/historico_pedido.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace zepra;

namespace {

// Owner of the inserted rows and of the orders picked, and also the company passed to the two
// measured functions, so all of them must use this one value.
constexpr int kEmpresa = 1;
// A fixed number instead of one from a sequence, so the aggregate can select by it. It has to be
// free in the database, or manifests already under it would enter the totals.
constexpr long long kRetorno = 900001;
constexpr long long kRetornoDesfeito = 900000;
// Manifest M, counted from 0, is numbered this plus M: 200 manifests take 900001 to 900200. The
// log rows of the trip calls use the same numbers, as text, for their key.
constexpr int kPrimeiroRomaneio = 900001;

/// The aggregate one would write by hand for manifests known by their return: every item of
/// every order on them, grouped by manifest, with the vehicle's capacity.
const char* const kAgregadoAMao =
    "SELECT R.SEQUENCIAL_ROMANEIO, COUNT(DISTINCT P.SEQUENCIAL_PEDIDO) AS PEDIDOS,"
    " COUNT(DISTINCT CASE WHEN COALESCE(P.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0"
    " THEN -CAST(P.SEQUENCIAL_LOCAL_ENTREGA AS bigint)"
    " ELSE COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) END) AS ENTREGAS,"
    " SUM(" ZEPRA_ITEM_PESO ") AS PESO,"
    " SUM((" ZEPRA_ITEM_PESO ") * COALESCE(PR.PESO_BRUTO / NULLIF(PR.PESO_LIQUIDO, 0), 1)) AS PESO_BRUTO,"
    " SUM(" ZEPRA_ITEM_QTDE ") AS VOLUMES, SUM(" ZEPRA_ITEM_VALOR ") AS VALOR,"
    " SUM((" ZEPRA_ITEM_QTDE ") * PR.CUBAGEM) AS CUBAGEM,"
    " MIN(COALESCE(NULLIF(E.CAPACIDADE_CARGA, 0), NULLIF(TF.CAPACIDADE_KG, 0))) AS CAPACIDADE_KG"
    " FROM ZEPRA_VEN.ROMANEIO R"
    " JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"
    " JOIN ZEPRA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    " JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
    " LEFT JOIN ZEPRA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"
    " LEFT JOIN ZEPRA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO"
    " WHERE R.ID_RETORNO_ROTEIRIZADOR = :RETORNO"
    " GROUP BY R.SEQUENCIAL_ROMANEIO ORDER BY R.SEQUENCIAL_ROMANEIO";

// Formats seconds with three decimals, so 0.01234 becomes "0.012".
std::string segundos(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", s);
    return b;
}

// Takes seconds and prints milliseconds with one decimal, so 0.01234 becomes "12.3". Histories use
// it because three decimals of a second would hide their differences.
std::string ms(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", s * 1000);
    return b;
}

/// What the benchmark adds to the database (rolled back at the end).
void Prepara(const db::Connection& conn, int manifestos, int porManifesto) {
    // The defaults give 200 * 50 = 10,000 orders, exactly enough to fill every manifest.
    const int pedidos = manifestos * porManifesto;
    // One parameter set serves the statements below, each naming just the values it needs, so the
    // numbering stays the same across tables.
    const db::Params p{{"RETORNO", kRetorno}, {"DESFEITO", kRetornoDesfeito}, {"EMPRESA", kEmpresa},
                       {"PRIMEIRO", kPrimeiroRomaneio}, {"MANIFESTOS", manifestos}, {"POR", porManifesto},
                       {"PEDIDOS", pedidos}};
    // the routed orders: the oldest pending orders of company 1, numbered in order
    conn.execute("CREATE TEMPORARY TABLE bench_rota ON COMMIT DROP AS"
                 " SELECT ROW_NUMBER() OVER (ORDER BY SEQUENCIAL_PEDIDO) - 1 AS I, SEQUENCIAL_PEDIDO"
                 " FROM (SELECT SEQUENCIAL_PEDIDO FROM ZEPRA_VEN.PEDIDO WHERE CODIGO_EMPRESA = :EMPRESA"
                 " AND SITUACAO = 'L' AND SEQUENCIAL_ROMANEIO IS NULL ORDER BY SEQUENCIAL_PEDIDO LIMIT :PEDIDOS) X",
                 p);
    // Checked before anything is inserted: with fewer orders the last manifests would be short or
    // empty and the printed sizes would be wrong.
    if (conn.queryValue("SELECT COUNT(*) FROM bench_rota").toInt() < pedidos)
        throw std::runtime_error("pedidos pendentes insuficientes na base");
    // The inserted times form a sequence for the histories: the undone return was imported 5 hours
    // ago and undone 4 hours ago, this one came 2 hours ago, the trip calls 1 hour ago and the
    // deliveries 50 minutes ago.
    conn.execute("INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,"
                 " DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) VALUES"
                 " (:RETORNO, :EMPRESA, localtimestamp(0) - interval '2 hours', 'BENCH.txt', 'F')",
                 p);
    // Vehicles are taken from 190 successive codes starting at the lowest, so M = 195 reuses the
    // one of M = 5. Distance and trip number also grow with M, which makes the manifests
    // distinguishable.
    conn.execute("INSERT INTO ZEPRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA, DATA_SAIDA, KM_FINAL,"
                 " VALOR_PEDAGIO, CODIGO_VEICULO, ID_RETORNO_ROTEIRIZADOR, STATUS_MONITORAMENTO, ID_VIAGEM_TRAFEGUS)"
                 " SELECT :PRIMEIRO + M, :EMPRESA, localtimestamp(0), localtimestamp(0), 100 + M, 10,"
                 " (SELECT MIN(CODIGO_EQUIPAMENTO) FROM ZEPRA_FRO.EQUIPAMENTO) + M % 190, :RETORNO, 2, 700000 + M"
                 " FROM generate_series(0, :MANIFESTOS - 1) M",
                 p);
    conn.execute("INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA,"
                 " ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)"
                 " SELECT :RETORNO, :EMPRESA, 'BEN' || (I / :POR), I % :POR + 1, SEQUENCIAL_PEDIDO FROM bench_rota",
                 p);
    // Uses the same division as the return's rows, so both place an order alike: I = 120 goes to
    // manifest 900003, position 21. From here on these orders no longer pass the "not on a
    // manifest" filter, so later statements must find them through bench_rota rather than select
    // them again.
    conn.execute("UPDATE ZEPRA_VEN.PEDIDO P SET SEQUENCIAL_ROMANEIO = :PRIMEIRO + B.I / :POR,"
                 " ORDEM_CARREGAMENTO = B.I % :POR + 1, USUARIO_INCLUSAO_ROMANEIO = 'bench',"
                 " DATA_INCLUSAO_ROMANEIO = localtimestamp(0) - interval '2 hours'"
                 " FROM bench_rota B WHERE P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO",
                 p);
    // a tenth of them had been routed by a return that was undone
    conn.execute("INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_DESFEITO (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA,"
                 " DATA_IMPORTACAO, NOME_ARQUIVO, DATA_EXCLUSAO, USUARIO) VALUES (:DESFEITO, :EMPRESA,"
                 " localtimestamp(0) - interval '5 hours', 'BENCH_ANTES.txt', localtimestamp(0) - interval '4 hours', 'bench')",
                 p);
    // Takes I = 0, 10, 20 and so on, 1,000 rows for 10,000 orders. The old manifests are numbered
    // from 800000, apart from the new ones, so an order's two routings can be told from each
    // other.
    conn.execute("INSERT INTO ZEPRA_VEN.PEDIDO_ROMANEIO_DESFEITO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO,"
                 " ORDEM_CARREGAMENTO, PLACA, ID_RETORNO_ROTEIRIZADOR, DATA, USUARIO)"
                 " SELECT SEQUENCIAL_PEDIDO, 800000 + I / :POR, I % :POR + 1, 'BEN0001', :DESFEITO,"
                 " localtimestamp(0) - interval '4 hours', 'bench' FROM bench_rota WHERE I % 10 = 0",
                 p);
    // the trip calls: a Trafegus API and its resources, two calls per manifest, one delivery
    // per order, and unrelated rows under other keys
    conn.execute("INSERT INTO ZEPRA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, USUARIO, SENHA, URL) VALUES"
                 " (9002, 'BENCH TRAFEGUS', 'u', 's', 'http://127.0.0.1:1'),"
                 " (9003, 'BENCH RAVEX', 'u', 's', 'http://127.0.0.1:1')");
    // These four numbers are referred to literally by the log inserts below: 9209 and 9210 for the
    // trip calls, 9318 for the deliveries, 9305 for unrelated rows.
    conn.execute("INSERT INTO ZEPRA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                 " STORED_PROCEDURE) VALUES (9209, 9002, 'InserirViagem', '/v'), (9210, 9002, 'AtualizarViagem', '/v'),"
                 " (9318, 9003, 'enviarEntregas', '/e'), (9305, 9003, 'enviarPedido', '/p')");
    // The cross join with the two resources gives two rows per manifest, 400 for 200 manifests.
    // The key is the manifest number as text, and the time is text too, written day first.
    conn.execute("INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE,"
                 " SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
                 " SELECT R, to_char(localtimestamp(0) - interval '1 hour', 'DD/MM/YYYY HH24:MI:SS'), 'bench',"
                 " CAST(:PRIMEIRO + M AS text), 'Integração Concluida', '{}', '{}', '{}', 0"
                 " FROM generate_series(0, :MANIFESTOS - 1) M, (VALUES (9209), (9210)) V (R)",
                 p);
    // Here the key is the order number, not the manifest number, so an order's history has to look
    // in the log under both kinds of key.
    conn.execute("INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE,"
                 " SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
                 " SELECT 9318, to_char(localtimestamp(0) - interval '50 minutes', 'DD/MM/YYYY HH24:MI:SS'), 'bench',"
                 " CAST(SEQUENCIAL_PEDIDO AS text), 'Integração Concluida', '{}', '{}', '{}', 0 FROM bench_rota",
                 p);
    // Even N falls under resource 9305 and odd N under 9305 - 96 = 9209, the resource of a trip
    // call. Those odd keys stop below 200,000 while the manifests start at 900001, so they share
    // the resource without matching a manifest.
    conn.execute("INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR, CHAVE,"
                 " SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)"
                 " SELECT 9305 - (N % 2) * 96, '01/01/2026 00:00:00', 'ruído', CAST(N AS text), 'Integração Concluida',"
                 " '{}', '{}', '{}', 0 FROM generate_series(1, 200000) N");
    // SEFAZ checks: three on the routed orders' clients around their issue, and many others
    conn.execute("INSERT INTO ZEPRA_FIN.OCORRENCIA_CLIENTE (CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA,"
                 " HISTORICO, USUARIO)"
                 " SELECT DISTINCT ON (P.CODIGO_CLIENTE, K) P.CODIGO_CLIENTE, P.DATA_EMISSAO + K * interval '1 day'"
                 " + time '10:00', 'Z', 0, 'Consulta Automática Sefaz', 'bench'"
                 " FROM bench_rota B JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO,"
                 " generate_series(-1, 1) K");
    // The dates spread over 700 days from the start of 2025. The client code is 1 + N modulo the
    // highest code, so it stays within the range in use, and the inner join drops codes that do
    // not exist, which can leave fewer than 200,000 rows.
    conn.execute("INSERT INTO ZEPRA_FIN.OCORRENCIA_CLIENTE (CODIGO_CLIENTE, DATA, TIPO_CONSULTA, TIPO_OCORRENCIA,"
                 " HISTORICO, USUARIO)"
                 " SELECT C.CODIGO_CLIENTE, DATE '2025-01-01' + (N % 700) * interval '1 day', 'Z', 0,"
                 " 'Consulta Automática Sefaz', 'bench'"
                 " FROM generate_series(1, 200000) N"
                 " JOIN ZEPRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = 1 + N % (SELECT MAX(CODIGO_CLIENTE) FROM ZEPRA_FIN.CLIENTE)");
    // Without this the planner would work from statistics taken before the bulk inserts, and the
    // timings would reflect poor row estimates. Autovacuum cannot help, as the rows are
    // uncommitted; ANALYZE, unlike VACUUM, may run inside a transaction.
    conn.execute("ANALYZE ZEPRA_VEN.PEDIDO, ZEPRA_VEN.ROMANEIO, ZEPRA_VEN.RETORNO_ROTEIRIZADOR,"
                 " ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO, ZEPRA_VEN.PEDIDO_ROMANEIO_DESFEITO,"
                 " ZEPRA_MAT.INTEGRACAO_LOG, ZEPRA_FIN.OCORRENCIA_CLIENTE");
}

} // namespace

// Prepares the data, times the load and then the histories, and undoes everything at the end. All
// of it shares one connection and one transaction, because the prepared rows are visible nowhere
// else.
int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv,
                         "bench_romaneios [--db NOME] [--repeticoes R] [--manifestos M] [--por-manifesto N]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_1000000_5");
    const int repeat = opcoes.inteiro("--repeticoes", 5);
    const int manifestos = opcoes.inteiro("--manifestos", 200);
    const int porManifesto = opcoes.inteiro("--por-manifesto", 50);
    opcoes.confere();

    db::Connection conn = bench::abreBanco(dbname, kEmpresa);
    // Must come before Prepara: bench_rota is created with ON COMMIT DROP, so outside an explicit
    // transaction it would vanish after its own statement, and the inserts would be stored for
    // good.
    conn.execute("BEGIN");
    // The preparation is timed and printed by itself, so it does not enter the figures of the
    // tables.
    const auto t0 = std::chrono::steady_clock::now();
    Prepara(conn, manifestos, porManifesto);
    std::printf("dados do benchmark: %s s (%d romaneios de %d pedidos, desfeitos, log e consultas SEFAZ)\n\n",
                segundos(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()).c_str(),
                manifestos, porManifesto);

    // the load of the return: ours (one statement) and the hand-written aggregate
    romaneios::ResultadoCarga carga;
    // The result of the last repetition is kept for the comparison with the aggregate below.
    const double nossa = bench::bestOf(repeat, [&] {
        carga = romaneios::CalculaCarga({conn, kEmpresa, nullptr, nullptr}, {kRetorno, 0, 95.0});
    });
    // Checked once after the timing, since a failed calculation would otherwise appear as a fast
    // run.
    if (!carga.desfecho.ok()) throw std::runtime_error(carga.desfecho.detalhes.toStdString());
    db::QueryResult mao;
    const double aMao = bench::bestOf(repeat, [&] { mao = conn.query(kAgregadoAMao, {{"RETORNO", kRetorno}}); });
    // Rows are paired by index, which relies on both results being in manifest number order; the
    // aggregate sorts for this. Equal sizes are required first, so the index is valid in both, and
    // the loop stops at the first difference.
    bool igual = mao.rows.size() == carga.romaneios.size();
    for (size_t i = 0; igual && i < mao.rows.size(); ++i) {
        const auto& c = carga.romaneios[i];
        const auto& l = mao.rows[i];
        // Numbers and counts must match exactly. The sums are compared within 1e-6, because they
        // are held as doubles and may differ in the last digits. The cubage and capacity columns
        // of the aggregate take no part in the comparison.
        igual = l[0].toLongLong() == c.romaneio && l[1].toLongLong() == c.pedidos && l[2].toLongLong() == c.entregas &&
                std::fabs(l[3].toDouble() - c.pesoLiquido) < 1e-6 && std::fabs(l[4].toDouble() - c.pesoBruto) < 1e-6 &&
                std::fabs(l[5].toDouble() - c.volumes) < 1e-6 && std::fabs(l[6].toDouble() - c.valor) < 1e-6;
    }
    const std::vector<int> w = {28, 11, 11, 11, 9, 7};
    bench::printRow({"carga do retorno", "romaneios", "nossa (s)", "à mão (s)", "razão", "igual"}, w);
    char razao[16];
    // Below 1 the program's own statement is the faster: 0.050 s against 0.100 s prints 0.50.
    std::snprintf(razao, sizeof razao, "%.2f", nossa / aMao);
    // The manifest count printed is the one returned, not the one requested. A mismatch shows as
    // "NÃO" in the row and does not stop the run.
    bench::printRow({std::to_string(manifestos * porManifesto) + " pedidos", std::to_string(carga.romaneios.size()),
                     segundos(nossa), segundos(aMao), razao, igual ? "sim" : "NÃO"},
                    w);

    // the history of 100 of the routed orders, each the best of its runs
    const auto amostra = conn.query("SELECT SEQUENCIAL_PEDIDO FROM bench_rota WHERE I % (SELECT GREATEST(COUNT(*) / 100, 1)"
                                    " FROM bench_rota) = 0 ORDER BY I LIMIT 100");
    std::vector<double> tempos;
    size_t eventos = 0;
    // With 10,000 orders the sample step is 100, so it takes I = 0, 100, up to 9,900. Each is also
    // a multiple of 10, so these orders all carry the undone routing as well, and their histories
    // are longer than that of an average routed order.
    for (const auto& l : amostra.rows) {
        romaneios::ResultadoHistorico h;
        // Keeps one time per order, the best of its repetitions, so the quantiles show the spread
        // between orders and not the noise between runs.
        tempos.push_back(bench::bestOf(repeat, [&] {
            h = romaneios::LeHistoricoPedido({conn, kEmpresa, nullptr, nullptr}, l[0].toLongLong());
        }));
        if (!h.desfecho.ok()) throw std::runtime_error(h.desfecho.detalhes.toStdString());
        // Adds the events of the last repetition only, so the average does not grow with the
        // number of repetitions.
        eventos += h.historico.eventos.size();
    }
    // The quantiles below index by rank and the maximum is read from the end, so the sort has to
    // come first.
    std::sort(tempos.begin(), tempos.end());
    // Picks an existing measurement without interpolating: with 100 times, 0.5 reads index 50 and
    // 0.95 index 95. The minimum keeps q = 1 on the last element. It needs at least one time, as
    // size() - 1 is unsigned.
    const auto quantil = [&](double q) { return tempos[std::min(tempos.size() - 1, static_cast<size_t>(q * tempos.size()))]; };
    std::printf("\n");
    const std::vector<int> v = {28, 9, 13, 12, 12, 12};
    bench::printRow({"histórico do pedido", "pedidos", "eventos/ped.", "mediana (ms)", "p95 (ms)", "máximo (ms)"}, v);
    char porPedido[16];
    // Both sides are converted first, since an integer division would lose the decimal that is
    // printed.
    std::snprintf(porPedido, sizeof porPedido, "%.1f", static_cast<double>(eventos) / static_cast<double>(tempos.size()));
    bench::printRow({"roteirizados", std::to_string(tempos.size()), porPedido, ms(quantil(0.5)), ms(quantil(0.95)),
                     ms(tempos.back())},
                    v);
    // Removes the benchmark's rows and the temporary table together. It comes after the last
    // query, as the histories still read them.
    conn.execute("ROLLBACK");
    return 0;
} catch (const std::exception& e) {
    // An exception skips the ROLLBACK above, but nothing was committed, and PostgreSQL discards an
    // open transaction when its connection ends.
    std::fprintf(stderr, "bench_romaneios: %s\n", e.what());
    return 1;
}
