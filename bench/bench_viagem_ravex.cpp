// Times Envia of a Ravex manifest against the fake Ravex on 127.0.0.1: a manifest of 200
// orders with one authorised invoice of 10 items each, sent as an invoiced trip (trip, 200
// deliveries, 200 invoices, 2,000 items); once with the fake answering at once and once with
// a latency per answer. Counts the HTTP calls beside the count the sending implies (login,
// trip lookup, trip, a lookup and a delivery per order, an invoice per invoice, an item per
// item) and the statements sent to the database per invoice (a libpq trace). Everything runs
// in one transaction that is rolled back: the database keeps its demo data.
#include "bench_util.h"
#include "conta_comandos.h"
#include "rodada_ravex.h"

#include "common/interaction.h"
#include "fakes/fake_ravex.h"
#include "monitoring/integracao_monitoramento_viagens.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>

using namespace zepra;
using monitoring::TF_IntegracaoMonitoramentoViagens;

namespace {

constexpr int kPedidos = 200;       // one invoice each
constexpr int kItensPorNota = 10;
constexpr int kRomaneio = 9042;

/// The manifest: a copy of the demo's manifest 42 (company 4, vehicle and driver on Ravex)
/// with 200 copies of its order 40023, each with an authorised invoice of 10 items.
void CriaRomaneio(const db::Connection& c) {
    c.executeScript(R"SQL(
CREATE TEMP TABLE b_rom ON COMMIT DROP AS SELECT * FROM zepra_ven.romaneio WHERE sequencial_romaneio = 42;
UPDATE b_rom SET sequencial_romaneio = 9042, id_viagem_monitoramento = NULL;
INSERT INTO zepra_ven.romaneio SELECT * FROM b_rom;

CREATE TEMP TABLE b_ped ON COMMIT DROP AS
  SELECT pd.*, g.n AS b_n FROM zepra_ven.pedido pd CROSS JOIN generate_series(1, 200) g(n)
   WHERE pd.sequencial_pedido = 40023;
UPDATE b_ped SET sequencial_pedido = 9100000 + b_n, numero_pedido = 910000 + b_n, sequencial_romaneio = 9042,
                 ordem_carregamento = b_n, id_entrega_monitoramento = NULL, id_integracao_ravex = NULL;
ALTER TABLE b_ped DROP COLUMN b_n;
INSERT INTO zepra_ven.pedido SELECT * FROM b_ped;

CREATE TEMP TABLE b_ns ON COMMIT DROP AS
  SELECT ns.*, g.n AS b_n FROM zepra_mat.nota_saida ns CROSS JOIN generate_series(1, 200) g(n)
   WHERE ns.sequencial_nota_saida = 4;
UPDATE b_ns SET sequencial_nota_saida = 9100000 + b_n, sequencial_pedido = 9100000 + b_n,
                sequencial_romaneio = 9042, numero_nota = 70000 + b_n;
ALTER TABLE b_ns DROP COLUMN b_n;
INSERT INTO zepra_mat.nota_saida SELECT * FROM b_ns;

INSERT INTO zepra_nfe.nota_fiscal (id_nota_fiscal, sequencial_nota_saida, numero, serie, data_emissao,
    valor_total, situacao)
SELECT ns.sequencial_nota_saida, ns.sequencial_nota_saida, ns.numero_nota, ns.serie, CURRENT_DATE, ns.valor_total, 'A'
  FROM zepra_mat.nota_saida ns WHERE ns.sequencial_romaneio = 9042;

INSERT INTO zepra_nfe.item_nota (id_item_nota, id_nota_fiscal, sequencial_produto, codigo_produto, descricao,
    unidade, quantidade, valor_unitario)
SELECT nf.id_nota_fiscal * 10 + k, nf.id_nota_fiscal, pr.sequencial_produto,
       pr.codigo_produto::text, pr.descricao, 'KG', 10 + k, 5.25
  FROM zepra_nfe.nota_fiscal nf
  JOIN zepra_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida
  CROSS JOIN generate_series(1, 10) k
  JOIN zepra_ven.produto pr ON pr.sequencial_produto = 2
 WHERE ns.sequencial_romaneio = 9042;
)SQL");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_viagem_ravex [--db NOME] [--latencia MS]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_ravex");
    const int latencia = opcoes.inteiro("--latencia", 2);
    opcoes.confere();
    db::Connection conn;
    try {
        conn = bench::abreBanco(dbname, 4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_viagem_ravex: o banco %s não abre: %s\n", dbname.c_str(), e.what());
        return 1;
    }
    QTemporaryDir temp;

    fakes::FakeRavex ravex;
    bench::ligaAoFake(conn, ravex);
    CriaRomaneio(conn);
    const long itens = conn.queryValue("SELECT COUNT(*) FROM zepra_nfe.item_nota WHERE id_nota_fiscal > 9100000")
                           .toLongLong();
    // login, trip lookup, trip; a lookup and a delivery per order; an invoice per invoice; an
    // item per item
    const long esperadas = 3 + 2L * kPedidos + kPedidos + long(kPedidos) * kItensPorNota;

    auto rodada = [&](int ms) {
        bench::Medida m;
        bench::abreRodada(conn, ravex, ms);
        ravex.limpaScripts();
        ScriptedInteraction ui;
        bench::ContaComandos conta(conn.handle(), temp.filePath("trace_viagem.txt"));
        const auto t0 = std::chrono::steady_clock::now();
        {
            TF_IntegracaoMonitoramentoViagens j(conn, ui);
            j.vCodigoEmpresa = 4;
            j.vSequencialRomaneio = kRomaneio;
            j.FormShow();
            j.btn_EnviaClick();
            m.erro = j.HouveErro();
        }
        m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        m.comandos = conta.Para();
        const long guardados =
            conn.queryValue("SELECT COUNT(id_integracao_monitoramento) FROM zepra_nfe.item_nota"
                            " WHERE id_nota_fiscal > 9100000")
                .toLongLong();
        if (guardados != itens) m.erro = true;
        bench::fechaRodada(conn, ravex, m);
        return m;
    };

    std::printf("Envia de um romaneio Ravex em %s contra o fake em 127.0.0.1 (transação desfeita ao fim)\n"
                "%d pedidos, %d notas de %d itens; chamadas HTTP esperadas: %ld\n\n",
                dbname.c_str(), kPedidos, kPedidos, kItensPorNota, esperadas);
    const std::vector<int> w = {10, 10, 8, 10, 10, 16, 6};
    bench::printRow({"latência", "tempo (s)", "logins", "HTTP", "esperadas", "comandos/nota", "erro"}, w);
    for (int ms : {0, latencia}) {
        const bench::Medida r = rodada(ms);
        bench::printRow({std::to_string(ms) + " ms", QString::number(r.segundos, 'f', 2).toStdString(),
                         std::to_string(r.logins), std::to_string(r.chamadas), std::to_string(esperadas),
                         QString::number(double(r.comandos) / kPedidos, 'f', 1).toStdString(), r.erro ? "sim" : "não"},
                        w);
    }
    conn.execute("ROLLBACK");
    return 0;
}
