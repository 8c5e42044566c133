// Times Envia of a Ravex manifest against the fake Ravex on 127.0.0.1: a manifest of 200
// orders with one authorised invoice of 10 items each, sent as an invoiced trip (trip, 200
// deliveries, 200 invoices, 2,000 items); on each network of the platform benchmarks (at
// once; 2 ms per round trip; 25 ms per round trip over https). Counts the HTTP calls beside
// the count the sending implies (login, trip lookup, trip, a lookup and a delivery per order,
// an invoice per invoice, an item per item), the connections the client opened and the
// statements sent to the database (a libpq trace) per invoice and per call, beside the goals.
// Everything runs in one transaction that is rolled back: the database keeps its demo data.
//   bench_viagem_ravex [--db NAME] [--rede MS]
#include "bench_util.h"
#include "conta_comandos.h"
#include "rodada_ravex.h"

#include "common/interaction.h"
#include "fakes/fake_ravex.h"
#include "monitoring/integracao_monitoramento_viagens.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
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
    bench::Opcoes opcoes(argc, argv, "bench_viagem_ravex [--db NOME] [--rede MS]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_ravex");
    // one network only (its delay per round trip); -1: all of them
    const int soRede = opcoes.inteiro("--rede", -1);
    opcoes.confere();
    db::Connection conn;
    try {
        conn = bench::abreBanco(dbname, 4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_viagem_ravex: o banco %s não abre: %s\n", dbname.c_str(), e.what());
        return 1;
    }
    QTemporaryDir temp;

    bench::FakesRavex fake;
    bench::abreTransacao(conn);
    CriaRomaneio(conn);
    const long itens = conn.queryValue("SELECT COUNT(*) FROM zepra_nfe.item_nota WHERE id_nota_fiscal > 9100000")
                           .toLongLong();
    // login, trip lookup, trip; a lookup and a delivery per order; an invoice per invoice; an
    // item per item
    const long esperadas = 3 + 2L * kPedidos + kPedidos + long(kPedidos) * kItensPorNota;

    auto rodada = [&](const bench::Rede& rede) {
        bench::Medida m;
        fake.aponta(conn, rede);
        fakes::FakeRavex& ravex = fake.de(rede);
        bench::abreRodada(conn, ravex, 0);
        ravex.limpaScripts();
        ScriptedInteraction ui;
        bench::ContaComandos conta(conn.handle(), temp.filePath("trace_viagem.txt"));
        const auto t0 = std::chrono::steady_clock::now();
        {
            TF_IntegracaoMonitoramentoViagens j(conn, ui);
            j.vCodigoEmpresa = 4;
            j.vSequencialRomaneio = kRomaneio;
            j.FormShow();
            fake.confia(j.Ravex(), rede);
            j.btn_EnviaClick();
            m.erro = j.HouveErro();
            if (m.erro) bench::contaErro(j);
            m.conexoes = j.Ravex().ConexoesAbertas();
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
    const std::vector<int> w = {13, 10, 7, 7, 9, 14, 15, 11, 26, 5};
    bench::printRow({"rede", "tempo (s)", "logins", "HTTP", "conexões", "comandos/nota", "comandos/cham.", "ms/chamada",
                     "meta", "erro"},
                    w);
    // on a far network the goal is the calls' round trips plus what the run at once took
    double naHora = 0;
    for (const bench::Rede& rede : bench::kRedes) {
        if (soRede >= 0 && rede.idaEVoltaMs != soRede) continue;
        const bench::Medida r = rodada(rede);
        std::string meta;
        if (rede.idaEVoltaMs == 0) {
            naHora = r.segundos;
            meta = "<= 3 s; <= 15 comandos/nota";
        } else {
            const double alvo = 1.15 * r.chamadas * rede.idaEVoltaMs / 1000.0 + naHora;
            meta = "<= " + QString::number(alvo, 'f', 1).toStdString() + " s (1,15 x RTT + banco)";
        }
        const double chamadas = std::max(1L, r.chamadas);
        bench::printRow({rede.nome(), QString::number(r.segundos, 'f', 2).toStdString(), std::to_string(r.logins),
                         std::to_string(r.chamadas), std::to_string(r.conexoes),
                         QString::number(double(r.comandos) / kPedidos, 'f', 1).toStdString(),
                         QString::number(double(r.comandos) / chamadas, 'f', 2).toStdString(),
                         QString::number(1000.0 * r.segundos / chamadas, 'f', 2).toStdString(), meta,
                         r.erro ? "sim" : "não"},
                        w);
    }
    conn.execute("ROLLBACK");
    return 0;
}
