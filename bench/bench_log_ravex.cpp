// What one Ravex answer costs the integration log and the terminal, against the fake Ravex on
// 127.0.0.1, with generated answers: the items of a route whose orders are all refused
// (1,000 to 100,000 of them, one log row each), and refused answers with status 200 of 70 KB to
// 15 MB (JSON with the platform's message, text that is no JSON, an unrequested gzip body).
// For each: the answer's size, the rows and bytes written to ZEPRA_MAT.INTEGRACAO_LOG (every
// text column; the round's login row left out), what the old scheme would have written (the
// answer twice on every row), the bytes of the progress lines (what the terminal gets), the
// time and the peak memory.
// Everything runs in one transaction that is rolled back: the database keeps its demo data.
//   bench_log_ravex [--db NAME] [--maximo N]
#include "bench_util.h"
#include "rodada_ravex.h"

#include "common/interaction.h"
#include "fakes/fake_ravex.h"
#include "monitoring/integracao_monitoramento_viagens.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace zepra;
using monitoring::TF_IntegracaoMonitoramentoViagens;

namespace {

struct Caso {
    std::string nome;
    std::string recurso;  ///< the resource whose answer is generated
    std::string corpo;
    fakes::CamposFake cabecalhos;
    long long pedidos = 0;  ///< refused orders of the route (item answers)
};

struct Resultado {
    long long linhas = 0;
    long long bytesLog = 0;
    long long bytesTerminal = 0;
    double segundos = 0;
    double picoMB = 0;
    bool erro = false;
};

std::string Itens(long long n) {
    std::string s = R"({"success":true,"data":[)";
    for (long long i = 1; i <= n; ++i) {
        if (i > 1) s += ',';
        s += R"({"id":)" + std::to_string(95000000 + i) + R"(,"pedido":{"numero":)" + std::to_string(8000000 + i) +
             R"(,"ordemCarregamento":)" + std::to_string(i) + "}}";
    }
    return s + "]}";
}

std::string RecusaJson(size_t tamanho) {
    std::string s = R"({"success":false,"data":"período bloqueado para a unidade","rotas":[)";
    while (s.size() < tamanho) s += R"({"id":1234567,"veiculo":{"Placa":"ABC1D23"},"distanciaAjustadaemMetros":1000},)";
    return s + "{}]}";
}

std::string Gzip(size_t tamanho) {
    std::string s("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    std::mt19937 aleatorio(7);
    while (s.size() < tamanho) s += static_cast<char>(aleatorio() & 0xff);
    return s;
}

std::string Bytes(long long n) {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(n).toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_log_ravex [--db NOME] [--maximo N]");
    const std::string dbname = opcoes.texto("--db", "zepra_demo");
    const int maximo = opcoes.inteiro("--maximo", 100000);
    opcoes.confere();
    db::Connection conn;
    try {
        conn = bench::abreBanco(dbname, 4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_log_ravex: o banco %s não abre: %s\n", dbname.c_str(), e.what());
        return 1;
    }
    fakes::FakeRavex ravex;
    bench::ligaAoFake(conn, ravex);
    const std::string ontem =
        QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).toString("yyyy-MM-ddTHH:mm:ss").toStdString();
    ravex.defineRotas({fakes::FakeRavex::Rota{97001, "ABC1D23", 1000, ontem, {{40001, 1}}}});
    const QString ponteiro = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)).toString("dd/MM/yyyy HH:mm:ss");

    std::vector<Caso> casos;
    for (long long n : {1000LL, 10000LL, 100000LL})
        if (n <= maximo) casos.push_back({"itens: " + Bytes(n) + " pedidos recusados", "obterItensRota", Itens(n), {}, n});
    for (size_t t : {70u * 1024u, 1024u * 1024u, 15u * 1024u * 1024u})
        casos.push_back({"recusa 200 JSON " + Bytes(static_cast<long long>(t / 1024)) + " KB", "obterRotas", RecusaJson(t),
                         {}, 0});
    casos.push_back({"recusa 200 texto 15.360 KB", "obterRotas", "<html>" + std::string(15u * 1024u * 1024u, 'h'), {}, 0});
    casos.push_back({"recusa 200 gzip 421 KB", "obterRotas", Gzip(421u * 1024u), {{"Content-Encoding", "gzip"}}, 0});

    auto roda = [&](const Caso& c) {
        Resultado r;
        bench::abreRodada(conn, ravex, 0);
        conn.execute("UPDATE zepra_mat.integracao_recurso SET ponteiro_integracao = :p WHERE id_integracao_recurso = 310",
                     {{"p", ponteiro}});
        const long long antes =
            conn.queryValue("SELECT COALESCE(MAX(id_integracao_log), 0) FROM zepra_mat.integracao_log").toLongLong();
        fakes::FakeRavex::Resposta script{200, c.corpo, "application/json", 0, 1};
        script.cabecalhos = c.cabecalhos;
        ravex.script(c.recurso, script);
        ScriptedInteraction ui;
        bench::resetPeakMemory();
        const auto t0 = std::chrono::steady_clock::now();
        {
            TF_IntegracaoMonitoramentoViagens j(conn, ui);
            j.vCodigoEmpresa = 4;
            j.FormShow();
            j.btnProcessaRetornoClick();
            r.erro = !j.HouveErro();  // every case is a refusal: no red line is the error
        }
        r.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.picoMB = bench::peakResidentMB();
        for (const auto& l : ui.logs) r.bytesTerminal += l.text.toUtf8().size() + 1;
        const auto q = conn.query(
            "SELECT COUNT(*), COALESCE(SUM(OCTET_LENGTH(COALESCE(IDENTIFICADOR, '')) + OCTET_LENGTH(COALESCE(CHAVE, ''))"
            " + OCTET_LENGTH(COALESCE(SITUACAO, '')) + OCTET_LENGTH(COALESCE(JSON_ENVIO, ''))"
            " + OCTET_LENGTH(COALESCE(JSON_RETORNO, '')) + OCTET_LENGTH(COALESCE(MENSAGEM_RETORNO, ''))), 0)"
            " FROM ZEPRA_MAT.INTEGRACAO_LOG L JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R USING (ID_INTEGRACAO_RECURSO)"
            " WHERE L.ID_INTEGRACAO_LOG > :antes AND UPPER(R.NOME_RECURSO) <> 'AUTHENTICATE'",
            {{"antes", antes}});
        r.linhas = q.rows.at(0)[0].toLongLong();
        r.bytesLog = q.rows.at(0)[1].toLongLong();
        bench::Medida m;
        bench::fechaRodada(conn, ravex, m);
        return r;
    };

    std::printf("Log de integração e terminal por resposta do Ravex em %s (fake em 127.0.0.1, transação desfeita)\n\n",
                dbname.c_str());
    const std::vector<int> w = {34, 14, 8, 14, 18, 12, 9, 9, 5};
    bench::printRow({"caso", "resposta (B)", "linhas", "log (B)", "antes: 2 por linha", "terminal (B)", "tempo (s)",
                     "pico (MB)", "erro"},
                    w);
    for (const Caso& c : casos) {
        const Resultado r = roda(c);
        // the old scheme: the whole answer in JSON_RETORNO and MENSAGEM_RETORNO of every row
        const long long antigo = static_cast<long long>(c.corpo.size()) * 2 * std::max(1LL, c.pedidos);
        bench::printRow({c.nome, Bytes(static_cast<long long>(c.corpo.size())), Bytes(r.linhas), Bytes(r.bytesLog),
                         Bytes(antigo), Bytes(r.bytesTerminal), QString::number(r.segundos, 'f', 2).toStdString(),
                         QString::number(r.picoMB, 'f', 0).toStdString(), r.erro ? "sim" : "não"},
                        w);
    }
    conn.execute("ROLLBACK");
    return 0;
}
