// Times the Ravex routing path against the fake Ravex on 127.0.0.1: the retrieval of 100
// planned routes of 100 orders each, and 1,000 vehicles sent in one trip-monitoring window;
// on each network of the platform benchmarks (at once; 2 ms per round trip; 25 ms per round
// trip over https, the handshakes paying theirs). Counts the logins, the HTTP calls, the
// connections the client opened and the statements sent to the database (a libpq trace) per
// call, beside the goals. Also times the tick helper of the vehicle list (MarcaRegistrosCarga)
// on 10,000 vehicles beside the linear search it replaced. Everything runs in one transaction
// that is rolled back: the database keeps its demo data.
//   bench_ravex [--db NAME] [--sem-rotas] [--rede MS]
#include "bench_util.h"
#include "conta_comandos.h"
#include "rodada_ravex.h"

#include "common/interaction.h"
#include "common/u_zepra.h"
#include "fakes/fake_ravex.h"
#include "monitoring/integracao_monitoramento_viagens.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace zepra;
using monitoring::TF_IntegracaoMonitoramentoViagens;

namespace {

constexpr int kRotas = 100;
constexpr int kPedidosPorRota = 100;
constexpr int kVeiculos = 1000;
constexpr int kVeiculosMarcacao = 10000;

double Segundos(const std::function<void()>& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_ravex [--db NOME] [--sem-rotas] [--rede MS]");
    const std::string dbname = opcoes.texto("--db", "zepra_demo");
    const bool semRotas = opcoes.sinal("--sem-rotas");
    // one network only (its delay per round trip); -1: all of them
    const int soRede = opcoes.inteiro("--rede", -1);
    opcoes.confere();
    db::Connection conn;
    try {
        conn = bench::abreBanco(dbname, 4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ravex: o banco %s não abre: %s\n", dbname.c_str(), e.what());
        return 1;
    }
    QTemporaryDir temp;

    bench::FakesRavex fake;
    bench::abreTransacao(conn);

    // 10,000 pending orders of company 4, routed by the fake in 100 routes of 100
    conn.execute(
        "INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
        " sequencial_categoria_pedido, situacao, fechado, data_emissao, data_entrega, data_faturamento)"
        " SELECT 9000000 + n, 900000 + n, 4, 1001, 1, 'L', 1, CURRENT_DATE - 2, CURRENT_DATE, CURRENT_DATE - 1"
        " FROM generate_series(1, :N) AS n",
        {{"N", kRotas * kPedidosPorRota}});
    const std::string ontem =
        QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
    std::vector<fakes::FakeRavex::Rota> rotas;
    for (int r = 0; r < kRotas; ++r) {
        fakes::FakeRavex::Rota rota{90000 + r, r % 2 ? "ABC1D23" : "DEF-5678", 100000.0 + r, ontem, {}};
        for (int p = 0; p < kPedidosPorRota; ++p)
            rota.itens.push_back({9000000 + r * kPedidosPorRota + p + 1, p + 1});
        rotas.push_back(std::move(rota));
    }
    fake.http.defineRotas(rotas);
    fake.https.defineRotas(std::move(rotas));

    // 1,000 vehicles of a type already on Ravex whose owner has no document: one call each
    conn.execute(
        "INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo,"
        " codigo_proprietario, codigo_tipo, frota, tipo_rodado, tara_kg)"
        " SELECT 500000 + n, 'BEN' || lpad(n::text, 4, '0'), 'MG', 'A', 4, 1, n::text, '01', 7000"
        " FROM generate_series(1, :N) AS n",
        {{"N", kVeiculosMarcacao}});

    const QString ponteiro = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toString("dd/MM/yyyy HH:mm:ss");
    auto rodadaRotas = [&](const bench::Rede& rede) {
        bench::Medida m;
        fake.aponta(conn, rede);
        fakes::FakeRavex& ravex = fake.de(rede);
        bench::abreRodada(conn, ravex, 0);
        conn.execute("UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao = :p WHERE id_integracao_recurso = 310",
                     {{"p", ponteiro}});
        ScriptedInteraction ui;
        bench::ContaComandos conta(conn.handle(), temp.filePath("trace_rotas.txt"));
        m.segundos = Segundos([&] {
            TF_IntegracaoMonitoramentoViagens j(conn, ui);
            j.vCodigoEmpresa = 4;
            j.FormShow();
            fake.confia(j.Ravex(), rede);
            j.btnProcessaRetornoClick();
            m.erro = j.HouveErro();
            if (m.erro) bench::contaErro(j);
            m.conexoes = j.Ravex().ConexoesAbertas();
        });
        m.comandos = conta.Para();
        const long long ligados = conn.queryValue(
            "SELECT COUNT(*) FROM zepra_ven.pedido WHERE sequencial_pedido > 9000000 AND sequencial_romaneio IS NOT NULL")
                                      .toLongLong();
        if (ligados != kRotas * kPedidosPorRota) m.erro = true;
        bench::fechaRodada(conn, ravex, m);
        return m;
    };
    auto rodadaVeiculos = [&](const bench::Rede& rede) {
        bench::Medida m;
        fake.aponta(conn, rede);
        fakes::FakeRavex& ravex = fake.de(rede);
        bench::abreRodada(conn, ravex, 0);
        ScriptedInteraction ui;
        bench::ContaComandos conta(conn.handle(), temp.filePath("trace_veiculos.txt"));
        m.segundos = Segundos([&] {
            TF_IntegracaoMonitoramentoViagens j(conn, ui);
            j.vCodigoEmpresa = 4;
            j.FormShow();
            fake.confia(j.Ravex(), rede);
            for (int v = 1; v <= kVeiculos; ++v) {
                j.vCodigoEquipamento = 500000 + v;
                j.btnEnviaCargaClick();
            }
            m.erro = j.HouveErro();
            if (m.erro) bench::contaErro(j);
            m.conexoes = j.Ravex().ConexoesAbertas();
        });
        m.comandos = conta.Para();
        bench::fechaRodada(conn, ravex, m);
        return m;
    };

    std::printf("Ravex em %s contra o fake em 127.0.0.1 (transação desfeita ao fim)\n\n", dbname.c_str());
    const std::vector<int> w = {28, 13, 9, 7, 6, 9, 12, 11, 26, 5};
    bench::printRow({"operação", "rede", "tempo (s)", "logins", "HTTP", "conexões", "comandos/cham.", "ms/chamada",
                     "meta", "erro"},
                    w);
    auto linha = [&](const char* operacao, const bench::Rede& rede, const bench::Medida& r, const std::string& meta) {
        const double chamadas = std::max(1L, r.chamadas);
        bench::printRow({operacao, rede.nome(), QString::number(r.segundos, 'f', 2).toStdString(),
                         std::to_string(r.logins), std::to_string(r.chamadas), std::to_string(r.conexoes),
                         QString::number(double(r.comandos) / chamadas, 'f', 1).toStdString(),
                         QString::number(1000.0 * r.segundos / chamadas, 'f', 2).toStdString(), meta,
                         r.erro ? "sim" : "não"},
                        w);
    };
    // on a far network the goal is the calls' round trips plus what the run at once took
    double veiculosNaHora = 0;
    for (const bench::Rede& rede : bench::kRedes) {
        if (soRede >= 0 && rede.idaEVoltaMs != soRede) continue;
        const bench::Medida r = rodadaVeiculos(rede);
        std::string meta;
        if (rede.idaEVoltaMs == 0) {
            veiculosNaHora = r.segundos;
            meta = "<= 2,5 s; <= 3 comandos";
        } else {
            const double alvo = 1.15 * r.chamadas * rede.idaEVoltaMs / 1000.0 + veiculosNaHora;
            meta = "<= " + QString::number(alvo, 'f', 1).toStdString() + " s (1,15 x RTT + banco)";
        }
        linha("1.000 veículos numa janela", rede, r, meta);
    }
    if (!semRotas)
        for (const bench::Rede& rede : bench::kRedes) {
            if (soRede >= 0 && rede.idaEVoltaMs != soRede) continue;
            const bench::Medida r = rodadaRotas(rede);
            linha("100 rotas x 100 pedidos", rede, r,
                  QString::number(double(r.comandos) / (kRotas * kPedidosPorRota), 'f', 2).toStdString() + " comandos/pedido");
        }

    // the tick helper on 10,000+ vehicles: by key (now) beside the linear search (before)
    {
        ScriptedInteraction ui;
        routing::TF_IntegracaoPedidosRoteirizacao janela(conn, ui);
        janela.FormCreate();
        janela.FormShow();
        janela.SelecionaEmpresa(4);
        janela.estado.pgPrincipal = routing::PaginaPrincipal::CargaInicial;
        janela.estado.pgCargaInicial = routing::PaginaCargaInicial::Veiculos;
        janela.pgCargaInicialChange();
        db::Dataset& q = janela.qryVeiculos;
        const double agora = bench::bestOf(3, [&] { janela.btnInverterSelecaoVeiculosClick(); });
        // the search it replaced: every row shown looked up from the top of the list
        const double antes = bench::bestOf(1, [&] {
            const auto linhas = janela.cxGridVeiculosDBTV.view().rows();
            const int cc = q.requireColumn(QStringLiteral("CODIGO"));
            const int cs = q.requireColumn(QStringLiteral("SELECIONADO"));
            for (size_t i = 0; i < linhas.size(); ++i) {
                const QString codigo = q.value(linhas[i], cc).toString();
                for (size_t r = 0; r < q.rowCount(); ++r)
                    if (q.value(r, cc).toString() == codigo) {
                        q.setValue(r, cs, 1 - q.value(r, cs).toInt());
                        break;
                    }
            }
        });
        std::printf("\nMarcaRegistrosCarga (inverter) em %zu veículos: por chave %.3f s; busca linear (antes) %.3f s\n",
                    q.rowCount(), agora, antes);
    }
    conn.execute("ROLLBACK");
    return 0;
}
