// Times the import of a Pathfind and a Roadnet return file of 1,000 and 10,000 routed orders
// (routes of 50) of the generated database, each inside a transaction that is rolled back,
// beside psql doing the same writes set-based from the parsed lines (\copy into a temporary
// table, the return record, INSERT … SELECT of the manifests and the return-order rows, one
// UPDATE of the orders), also rolled back. Then a Pathfind import of 50,000 orders with the
// command line's read-back of the manifests it created, beside the join that read them before.
//   bench_retorno [--db NAME] [--repeticoes R]
#include "bench_util.h"

#include "common/interaction.h"
#include "returns/importacao_rotas.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace zepra;

namespace {

// Rows come from the query in order, so row i lands on route i / 50 + 1 at position i % 50 + 1.
// The fixed-width writer below spells its "50" header field as a literal, so the two have to
// change together.
constexpr int kPorRota = 50;
constexpr int kPedidosLeitura = 50000;

/// The statement that read the new manifests back before: a join of the manifests, their orders
/// and the return's order rows, which the planner, seeing rows written in the same transaction
/// as one, could run as a nested loop over the return's rows for every order.
constexpr char kJuncaoAntiga[] = R"SQL(
SELECT R.SEQUENCIAL_ROMANEIO, R.CODIGO_VEICULO, R.KM_FINAL, R.VALOR_PEDAGIO,
       RP.SEQUENCIAL_PEDIDO, RP.ORDEM_CARREGAMENTO, P.SEQUENCIA_ENTREGA
  FROM ZEPRA_VEN.ROMANEIO R
  LEFT JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO
  LEFT JOIN ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP
         ON RP.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO AND RP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO
 WHERE R.SEQUENCIAL_ROMANEIO = ANY (CAST(:ROMANEIOS AS integer[]))
   AND (P.SEQUENCIAL_PEDIDO IS NULL OR RP.SEQUENCIAL_PEDIDO IS NOT NULL)
 ORDER BY R.SEQUENCIAL_ROMANEIO, RP.ORDEM_CARREGAMENTO, RP.SEQUENCIAL_PEDIDO
)SQL";

// One routed order in parsed form, the common source of the import file and of the CSV given to
// psql, so both sides write the same data. Route and position count from 1. Distance and toll
// belong to the route and are repeated on each of its orders.
struct Linha {
    long long pedido;
    long long cliente;
    int rota;
    int ordem;
    QString placa;
    double km, pedagio;
};

/// N pending orders of the company (not on a manifest), in routes of 50 on active vehicles.
std::vector<Linha> Pedidos(const db::Connection& conn, int empresa, int n) {
    // The fixed ordering makes the plate given to a route repeatable between runs.
    const auto placas = conn.query("SELECT numero_placa FROM zepra_fro.equipamento WHERE ativo_inativo = 'A' "
                                   "ORDER BY codigo_equipamento");
    // Taking the lowest order numbers first makes the selection repeatable: since the imports are
    // rolled back, a later call finds the same orders still off any manifest. The delivery client
    // wins over the ordering client when both are set.
    const auto q = conn.query("SELECT sequencial_pedido, COALESCE(codigo_cliente_remessa, codigo_cliente) "
                              "FROM zepra_ven.pedido WHERE codigo_empresa = :e AND situacao = 'L' "
                              "AND sequencial_romaneio IS NULL ORDER BY sequencial_pedido LIMIT :n",
                              {{"e", empresa}, {"n", n}});
    // The loop below indexes rows up to n - 1, so a shorter result has to stop here.
    if (static_cast<int>(q.rows.size()) < n) throw std::runtime_error("pedidos insuficientes na base");
    std::vector<Linha> out;
    for (int i = 0; i < n; ++i) {
        const int rota = i / kPorRota;
        // Plates wrap around when there are more routes than vehicles. For i = 120 the zero-based
        // route is 2, giving route 3, position 21, distance 102 and toll 12.
        out.push_back({q.rows[i][0].toLongLong(), q.rows[i][1].toLongLong(), rota + 1, i % kPorRota + 1,
                       placas.rows[static_cast<size_t>(rota) % placas.rows.size()][0].toString(),
                       100.0 + rota, 10.0 + rota % 7});
    }
    return out;
}

// Writes the fixed-width layout, where a field is known only by its columns. It relies on the
// lines arriving grouped by route and in position order, as Pedidos returns them, because position
// 1 is what starts a new route header.
QByteArray ArquivoPathfind(const std::vector<Linha>& linhas) {
    QByteArray out;
    for (const Linha& l : linhas) {
        // Header columns, counted from 1: plate 8-15, deliveries 25-26, distance 76-83, toll
        // 84-90. The plate is padded and also cut to 8 characters, so a longer one cannot push the
        // later fields out of place.
        if (l.ordem == 1)
            out += (QStringLiteral("HEADER ") + l.placa.leftJustified(8, u' ', true) + QString(9, u' ') +
                    QStringLiteral("50") + QString(49, u' ') + QString::number(l.km, 'f', 2).rightJustified(8) +
                    QString::number(l.pedagio, 'f', 2).rightJustified(7) + QStringLiteral("\r\n"))
                       .toLatin1();
        // Order line columns: plate 8-15, position 17-19 with leading zeros (21 becomes 021),
        // client 20-34, order number 44-58, then fixed coordinates from 62. With its line ending
        // each line takes 84 bytes.
        out += (QString(7, u' ') + l.placa.leftJustified(8, u' ', true) + u' ' +
                QString::number(l.ordem).rightJustified(3, u'0') + QString::number(l.cliente).rightJustified(15) +
                QString(9, u' ') + QString::number(l.pedido).rightJustified(15) + QString(3, u' ') +
                QStringLiteral("-23.5000   -46.6000  \r\n"))
                   .toLatin1();
    }
    return out;
}

// Writes the semicolon layout, which has no header: the route number closes each line and the
// distance uses a decimal comma, as in 102,0. No toll is written, which is why the baseline stores
// 0 for this layout. The arg calls fill the placeholders from the lowest number up, so their order
// must follow the fields.
QByteArray ArquivoRoadnet(const std::vector<Linha>& linhas) {
    QByteArray out;
    for (const Linha& l : linhas)
        out += QStringLiteral("%1;%2;%3;2025-06-02;%4;%5\r\n")
                   .arg(l.placa)
                   .arg(QString::number(l.km, 'f', 1).replace(u'.', u','))
                   .arg(l.ordem)
                   .arg(l.pedido)
                   .arg(l.rota)
                   .toLatin1();
    return out;
}

/// The same writes, set-based, from the parsed lines.
std::string Baseline(int empresa, const QString& csv, bool pathfind) {
    // The CSV columns must keep the order of the linhas table, and \copy needs a line of its own
    // because psql ends that command at the line break. Manifest numbers are drawn once per route
    // into rotas, so the manifest insert and the order update agree on them. The left join keeps a
    // route whose plate matches no vehicle. The closing ROLLBACK also drops the temporary tables,
    // so the script can run again, though sequence values stay consumed.
    return "BEGIN;\n"
           "CREATE TEMP TABLE linhas (rota integer, placa text, km numeric, pedagio numeric, ordem integer, "
           "pedido bigint);\n"
           "\\copy linhas FROM '" + csv.toStdString() + "' (FORMAT csv)\n"
           "CREATE TEMP TABLE rotas AS SELECT rota, min(placa) AS placa, min(km) AS km, min(pedagio) AS pedagio, "
           "nextval('zepra_ven.sq_romaneio') AS romaneio FROM linhas GROUP BY rota;\n"
           "CREATE TEMP TABLE retorno AS SELECT nextval('zepra_ven.sq_retorno_roteirizador') AS id;\n"
           "INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, "
           "nome_arquivo, situacao) SELECT id, " + std::to_string(empresa) + ", localtimestamp(0), 'retorno.txt', 'F' "
           "FROM retorno;\n"
           "INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, tipo_transporte, local_expedicao, "
           "frete, liberado, codigo_modalidade_frete, km_final, valor_pedagio, usuario_visto, codigo_veiculo, data, "
           "data_saida) SELECT r.romaneio, " + std::to_string(empresa) + ", 'PR', 'L', 'E', 1, '1', r.km, " +
           (pathfind ? "r.pedagio" : "0") + ", session_user, e.codigo_equipamento, localtimestamp(0), "
           "localtimestamp(0) FROM rotas r LEFT JOIN zepra_fro.equipamento e ON e.numero_placa = r.placa;\n"
           "INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, codigo_empresa, placa, "
           "ordem_carregamento, sequencial_pedido) SELECT t.id, " + std::to_string(empresa) + ", l.placa, l.ordem, "
           "l.pedido FROM linhas l CROSS JOIN retorno t;\n"
           "UPDATE zepra_ven.pedido p SET sequencial_romaneio = r.romaneio, usuario_inclusao_romaneio = session_user, "
           "data_inclusao_romaneio = localtimestamp(0) FROM linhas l JOIN rotas r ON r.rota = l.rota "
           "WHERE p.sequencial_pedido = l.pedido;\n"
           "ROLLBACK";
}

} // namespace

// Runs both layouts at two sizes and then the large read-back, all over one connection. The try
// covers the whole body, so a failure in any step ends the program with a message and code 1.
int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_retorno [--db NOME] [--repeticoes R]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_1000000_5");
    const int repeat = opcoes.inteiro("--repeticoes", 3);
    opcoes.confere();
    db::Connection conn = bench::abreBanco(dbname);
    QTemporaryDir temp;

    std::printf("Importação de retorno em %s, melhor de %d execuções (desfeitas)\n\n", dbname.c_str(), repeat);
    const std::vector<int> w = {9, 7, 8, 10, 9, 6};
    bench::printRow({"layout", "pedidos", "rotas", "nossa (s)", "psql (s)", "razão"}, w);
    struct Caso {
        const char* nome;
        int empresa;
        bool pathfind;
    };
    // Each layout is tied to its own company, whose pending orders are the ones selected. The
    // sizes give 20 and 200 routes.
    for (const Caso& c : {Caso{"Pathfind", 1, true}, Caso{"Roadnet", 2, false}}) {
        for (int n : {1000, 10000}) {
            const auto linhas = Pedidos(conn, c.empresa, n);
            const QString arquivo = temp.filePath(QStringLiteral("%1_%2.txt").arg(QString::fromLatin1(c.nome)).arg(n));
            {
                // The inner block closes the file, and so flushes it, before the import opens it
                // by name.
                QFile f(arquivo);
                if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("arquivo");
                f.write(c.pathfind ? ArquivoPathfind(linhas) : ArquivoRoadnet(linhas));
            }
            ScriptedInteraction ui;
            // Each run has its own transaction, opened and undone outside the timed part, so every
            // run starts from the same unassigned orders and the cost of BEGIN and ROLLBACK stays
            // out of the figure.
            auto roda = [&]() {
                conn.executeScript("BEGIN");
                double resultado = 0;
                // One repetition only: a second import in the same transaction would meet orders
                // that the first had already put on manifests. Repeating is left to the caller of
                // roda.
                const double s = bench::bestOf(1, [&] {
                    if (c.pathfind) {
                        retornos::TF_ImportacaoPathFindRotas j(conn, ui);
                        resultado = j.processaRetorno(arquivo, c.empresa);
                    } else {
                        retornos::TF_ImportacaoRoadnetRotas j(conn, ui);
                        resultado = j.processaRetorno(arquivo, c.empresa);
                    }
                });
                // The rollback comes before the result is checked, so a failed import does not
                // leave its transaction open when the exception is thrown.
                conn.executeScript("ROLLBACK");
                if (resultado <= 0)
                    throw std::runtime_error("importação falhou: " +
                                             (ui.messages.empty() ? std::string() : ui.messages.back().text.toStdString()));
                return s;
            };
            roda();  // warm the cache
            // Starts far above any real time so that the first measured run replaces it.
            double nossa = 1e9;
            for (int i = 0; i < repeat; ++i) nossa = std::min(nossa, roda());

            const QString csv = temp.filePath(QStringLiteral("linhas.csv"));
            {
                // The name is reused for each case and the stream truncates the old content. The
                // block closes the file before psql reads it.
                std::ofstream f(csv.toStdString());
                for (const Linha& l : linhas)
                    f << l.rota << ',' << l.placa.toStdString() << ',' << l.km << ',' << l.pedagio << ',' << l.ordem
                      << ',' << l.pedido << '\n';
            }
            // This must follow the rollback in roda: with that transaction still open, the psql
            // update would wait for the row locks held on the same orders.
            const double psql = bench::psqlSeconds(dbname, Baseline(c.empresa, csv, c.pathfind), repeat);

            char a[32], b[32], d[32];
            std::snprintf(a, sizeof a, "%.3f", nossa);
            std::snprintf(b, sizeof b, "%.3f", psql);
            // Above 1 the import is slower than psql: 0.300 s against 0.200 s prints 1.50.
            std::snprintf(d, sizeof d, "%.2f", nossa / psql);
            // Routes are rounded up, so 1,000 orders give 20 and 1,010 would give 21.
            bench::printRow({c.nome, std::to_string(n), std::to_string((n + kPorRota - 1) / kPorRota), a, b, d}, w);
        }
    }

    // The command line's read-back of what a big import created (importar-retorno lists every
    // manifest with its orders): now the import's own plan and one probe per order for the
    // delivery sequence, beside the join it replaced, run on the same rows before the rollback.
    std::printf("\nLeitura dos romaneios criados (importar-retorno), Pathfind, %d pedidos, dentro da importação\n\n",
                kPedidosLeitura);
    const std::vector<int> wl = {9, 11, 12, 15, 16};
    bench::printRow({"pedidos", "importação", "leitura (s)", "junção antiga", "linhas (iguais)"}, wl);
    {
        const auto linhas = Pedidos(conn, 1, kPedidosLeitura);
        const QString arquivo = temp.filePath(QStringLiteral("Pathfind_leitura.txt"));
        {
            QFile f(arquivo);
            if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("arquivo");
            f.write(ArquivoPathfind(linhas));
        }
        ScriptedInteraction ui;
        // The transaction stays open through both reads below, since the new manifests are
        // uncommitted and visible only on this connection.
        conn.executeScript("BEGIN");
        retornos::TF_ImportacaoPathFindRotas j(conn, ui);
        // Set before the import runs, because the order lists are taken from its result
        // afterwards.
        j.DetalhaRomaneios = true;
        double resultado = 0;
        const double importacao = bench::bestOf(1, [&] { resultado = j.processaRetorno(arquivo, 1); });
        if (resultado <= 0) {
            conn.executeScript("ROLLBACK");
            throw std::runtime_error("importação falhou: " +
                                     (ui.messages.empty() ? std::string() : ui.messages.back().text.toStdString()));
        }
        const auto& r = j.Resultado();
        QStringList pedidos, romaneios;
        size_t linhasLidas = 0;
        // One pass collects the keys for both statements and counts the orders. A manifest without
        // orders would add nothing here but one row to the old join, so the final comparison
        // expects each manifest to have at least one.
        for (const auto& m : r.romaneios) {
            romaneios << QString::number(m.numero);
            for (const auto& p : m.pedidos) pedidos << QString::number(p.pedido);
            linhasLidas += m.pedidos.size();
        }
        // Builds PostgreSQL array literals such as {900001,900002}. Each travels as a single text
        // parameter that the statement casts, instead of one parameter per number.
        const QString listaPedidos = u'{' + pedidos.join(u',') + u'}';
        const QString listaRomaneios = u'{' + romaneios.join(u',') + u'}';
        // Only the query for the delivery sequences is timed; walking the import's result and
        // joining the lists are outside the figure.
        const double leitura = bench::bestOf(1, [&] {
            conn.query("SELECT P.SEQUENCIAL_PEDIDO, P.SEQUENCIA_ENTREGA FROM ZEPRA_VEN.PEDIDO P "
                       "WHERE P.SEQUENCIAL_PEDIDO = ANY (CAST(:PEDIDOS AS bigint[]))",
                       {{"PEDIDOS", listaPedidos}});
        });
        size_t linhasAntigas = 0;
        // Stays as the printed cell unless the old join finishes and overwrites it with its time.
        std::string antiga = "(mais de 15 min)";
        // A statement timeout aborts a PostgreSQL transaction, and the savepoint gives it a point
        // to return to. SET LOCAL keeps the limit from outliving this transaction.
        conn.executeScript("SAVEPOINT antiga; SET LOCAL statement_timeout = '15min'");
        try {
            const double s = bench::bestOf(1, [&] {
                linhasAntigas = conn.query(kJuncaoAntiga, {{"ID_RETORNO", r.idRetorno}, {"ROMANEIOS", listaRomaneios}})
                                    .rows.size();
            });
            char b[32];
            std::snprintf(b, sizeof b, "%.3f", s);
            antiga = b;
            conn.executeScript("RELEASE SAVEPOINT antiga");
        } catch (const std::exception&) {
            // Clears the aborted state and also takes back the timeout, which was set after the
            // savepoint. The count of old rows is still 0, so the last column then says "não".
            conn.executeScript("ROLLBACK TO SAVEPOINT antiga");
        }
        conn.executeScript("ROLLBACK");
        char a[32], b[32], d[48];
        std::snprintf(a, sizeof a, "%.3f", importacao);
        std::snprintf(b, sizeof b, "%.3f", leitura);
        // The comparison is between row counts, not contents: 50,000 on both sides prints "50000
        // (sim)".
        std::snprintf(d, sizeof d, "%zu (%s)", linhasLidas, linhasAntigas == linhasLidas ? "sim" : "não");
        bench::printRow({std::to_string(kPedidosLeitura), a, b, antiga, d}, wl);
    }
    return 0;
} catch (const std::exception& e) {
    // Goes to stderr, so rows of the table already printed on stdout are not mixed with the error.
    std::fprintf(stderr, "bench_retorno: %s\n", e.what());
    return 1;
}
