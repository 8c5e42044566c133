// Nothing sent twice, from the command line: two real roteirizacao processes on the same
// manifest or order at once against the fakes slowed down (the second waits, then finds the
// work done or is refused naming who holds it), an undo of the return while Envia waits for
// the platform, a process killed in the middle of a write that has no lookup, and the call
// left without an answer resolved with registra-id or --reenviar.
#include "fixture_monitoramento.h"

#include "support/cli_teste.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace zepra::test {
namespace {

using fakes::FakePathfind;
using fakes::FakeTrafegus;

/// A roteirizacao process on this program's database, its output kept in files.
class Processo {
public:
    // Starts the program and returns as soon as it is running, so a test can build a second
    // Processo while the first still works. The database option goes before the caller's
    // arguments. Output goes to files rather than pipes, so a child that prints a lot is not held
    // up while nobody reads.
    explicit Processo(const std::vector<std::string>& args) {
        QStringList a{QStringLiteral("--db"), QString::fromStdString(conninfo())};
        for (const auto& s : args) a << QString::fromStdString(s);
        p_.setStandardOutputFile(pasta_.filePath(QStringLiteral("out")));
        p_.setStandardErrorFile(pasta_.filePath(QStringLiteral("err")));
        p_.start(QStringLiteral(ZEPRA_ROTEIRIZACAO), a);
        EXPECT_TRUE(p_.waitForStarted(10000)) << p_.errorString().toStdString();
    }
    ~Processo() {
        // A failed ASSERT leaves the test early, possibly while the child still waits on a slowed
        // fake. Killing it here keeps it from writing to the database during the next test.
        if (p_.state() != QProcess::NotRunning) mata();
    }
    /// Its exit and what it printed, once it ended.
    SaidaCli Espera() {
        const bool terminou = p_.waitForFinished(120000);
        EXPECT_TRUE(terminou) << "the process did not end";
        // -1 stands for a time-out or a crash. The tests expect 0, 1 or 2, so neither can pass for
        // a normal end.
        const int codigo = terminou && p_.exitStatus() == QProcess::NormalExit ? p_.exitCode() : -1;
        return {codigo, Le(QStringLiteral("out")), Le(QStringLiteral("err"))};
    }
    /// SIGKILL: no handler runs, nothing is cleaned up.
    void mata() {
        p_.kill();
        // kill() only sends the signal. The wait makes sure the process is gone before the caller
        // looks at what it left behind.
        p_.waitForFinished(10000);
    }

private:
    // Declared before p_ on purpose: members are destroyed in reverse order, so the process object
    // goes first and the directory with its output files is removed after it.
    QTemporaryDir pasta_;
    QProcess p_;
    // Returns an empty text when the file cannot be opened, so a missing output shows up as a
    // failed text comparison and not as an error of its own.
    std::string Le(const QString& nome) {
        QFile f(pasta_.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
};

/// Waits until `condicao` holds (false after `ms`).
bool Aguarda(const std::function<bool()>& condicao, int ms = 30000) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condicao()) {
        // The condition is tested before the limit, so it is checked at least once even with `ms`
        // at 0. A true result can come up to one 20 ms pause late, which is small beside the
        // delays of seconds set on the fakes.
        if (std::chrono::steady_clock::now() > limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Base for tests where the program runs as separate processes while the fakes stay in this one.
// That lets a test slow a resource, start a process, watch the fake until the request arrives, and
// act while the process is still waiting for its answer.
class Concorrencia : public TresPlataformasTest {
protected:
    QTemporaryDir pasta;

    // The processes open their own connections: everything is committed, and put back at the end.
    void SetUp() override {
        // Set before the base SetUp so that it already holds when that runs. Rows left in an open
        // transaction here would be invisible to the child processes.
        transacaoExterna = false;
        TresPlataformasTest::SetUp();
        ravex->defineLatencia(0);
        const QString ini = pasta.filePath(QStringLiteral("zepra.ini"));
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any process can read it.
        std::ofstream(ini.toStdString()) << "[Trafegus]\naplicacao=001\n";
        // Child processes inherit the environment as it is when they start, so this has to come
        // before the first Processo.
        qputenv("ZEPRA_INI", ini.toLocal8Bit());
    }

    void TearDown() override {
        // The ini file disappears with `pasta`, and the variable would otherwise keep pointing at
        // it for later tests in this program.
        qunsetenv("ZEPRA_INI");
        pathfind->reinicia();
        trafegus->reinicia();
        ravex->limpaScripts();
        // No rollback can take back what was committed, so the ids, statuses and recorded calls
        // are cleared by hand. A test that uses another manifest, invoice, vehicle or driver has
        // to add it here, or later tests will find it already integrated.
        conn.executeScript(
            "UPDATE zepra_ven.parametros SET layout_integracao = 'X' WHERE codigo_empresa = 1;"
            "UPDATE zepra_ven.romaneio SET status_monitoramento = 0, id_viagem_trafegus = NULL,"
            " id_viagem_monitoramento = NULL WHERE sequencial_romaneio IN (31, 33, 42, 52);"
            "UPDATE zepra_ven.pedido SET id_entrega_monitoramento = NULL WHERE sequencial_romaneio = 42;"
            "UPDATE zepra_nfe.nota_fiscal SET id_integracao_monitoramento = NULL WHERE id_nota_fiscal IN (4, 5);"
            "UPDATE zepra_nfe.item_nota SET id_integracao_monitoramento = NULL WHERE id_nota_fiscal IN (4, 5);"
            "UPDATE zepra_fro.equipamento SET id_integracao_trafegus = NULL WHERE codigo_equipamento = 8;"
            "UPDATE zepra_rh.funcionario SET id_motorista_trafegus = NULL WHERE codigo_funcionario IN (1, 2, 3);"
            "DELETE FROM zepra_mat.integracao_envio;");
        TresPlataformasTest::TearDown();
    }

    /// Requests that reached a resource of the layout's fake.
    static size_t Escritas(char layout, const std::string& recurso) {
        // The Ravex fake can filter its requests by resource, while the other two give the list of
        // resource names, counted below. Any letter other than 'X' and 'T' means Pathfind.
        if (layout == 'X') return ravex->requisicoes(recurso).size();
        size_t n = 0;
        for (const auto& r : layout == 'T' ? trafegus->recursos() : pathfind->recursos()) n += r == recurso ? 1 : 0;
        return n;
    }

    static void Atrasa(char layout, const std::string& recurso, int ms) {
        // Only the named resource is slowed; the other requests of the run keep their speed, so
        // the wait falls on the write the test wants to interrupt.
        if (layout == 'X') ravex->defineLatencia(ms, recurso);
        else if (layout == 'T') trafegus->defineLatencia(ms, recurso);
        else pathfind->defineLatencia(ms, recurso);
    }

    long long ChamadaEmAndamento(const char* registro, long long chave) {
        // 'A' marks a call still without a recorded outcome. The result is 0 when there is none,
        // and the newest id when there are several, so callers test for greater than 0.
        return Valor("SELECT COALESCE(MAX(id_integracao_envio), 0) FROM zepra_mat.integracao_envio"
                     " WHERE registro = :r AND chave = :c AND situacao = 'A'",
                     {{"r", QString::fromLatin1(registro)}, {"c", chave}})
            .toLongLong();
    }

    static bool Contem(const std::string& texto, const std::string& parte) {
        return texto.find(parte) != std::string::npos;
    }
};

// ---- two runs at once -------------------------------------------------------------------------

struct CasoDois {
    const char* nome;
    char layout;
    std::vector<std::string> args;
    const char* lento;  ///< the write slowed down (3 s); its arrival starts the second run
    // Totals expected after both runs have ended. They equal the writes of a single run, so one
    // repeated write by the second process makes its count too high.
    std::vector<std::pair<std::string, size_t>> escritas;  ///< what one run writes, per resource
    // 0 where the second run finds the work done and accepts it, 1 where it refuses to go on
    // because of the state the first one left.
    int codigoSegunda;
    const char* linhaSegunda;  ///< what the second run says once it got the manifest or order
};

// GoogleTest finds this by argument type and prints the case's name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const CasoDois& c, std::ostream* os) { *os << c.nome; }

class DoisAoMesmoTempo : public Concorrencia, public ::testing::WithParamInterface<CasoDois> {};

TEST_P(DoisAoMesmoTempo, OSegundoEsperaEReleAntesDeEnviar) {
    const CasoDois& c = GetParam();
    Layout(c.layout);
    Atrasa(c.layout, c.lento, 3000);
    Processo a(c.args);
    // Once the slow write has arrived, the first run is in the middle of its work and will stay
    // there for about 3 s. Starting the second run earlier could let it get in first, and the test
    // would no longer show who waits for whom.
    ASSERT_TRUE(Aguarda([&] { return Escritas(c.layout, c.lento) >= 1; })) << "the first run never wrote";
    Processo b(c.args);
    const SaidaCli ra = a.Espera();
    const SaidaCli rb = b.Espera();
    EXPECT_EQ(ra.codigo, 0) << ra.err;
    // Checked only after both processes ended, so a late write by the second is counted too. For
    // the Trafegus trip, a second run that did not read the manifest again would bring
    // InserirViagem to 2.
    for (const auto& [recurso, n] : c.escritas) EXPECT_EQ(Escritas(c.layout, recurso), n) << recurso << "\n" << rb.err;
    EXPECT_EQ(rb.codigo, c.codigoSegunda) << rb.err;
    EXPECT_TRUE(Contem(rb.err, "Aguardando o término d")) << "the second run waited\n" << rb.err;
    EXPECT_TRUE(Contem(rb.err, c.linhaSegunda)) << rb.err;
}

// The four cases cover a manifest on each platform and a Ravex order. On Ravex, manifest 42 gives
// one trip, 2 deliveries, 2 invoices and 6 invoice items, and the second run ends with 0. On
// Trafegus and Pathfind the second run finds the trip already sent or in release and ends with 1.
INSTANTIATE_TEST_SUITE_P(
    Casos, DoisAoMesmoTempo,
    ::testing::Values(
        CasoDois{"ViagemTrafegus", 'T', {"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"}, "InserirViagem",
                 {{"InserirViagem", 1}, {"AtualizarViagem", 1}, {"EnviarVeiculo", 1}}, 1, "Atenção Viagem Enviada!"},
        CasoDois{"ViagemFaturadaRavex", 'X', {"--empresa", "4", "monitoramento", "envia", "--romaneio", "42"},
                 "enviarViagemFaturada",
                 {{"enviarViagemFaturada", 1}, {"enviarEntregas", 2}, {"enviarNotasFiscais", 2},
                  {"enviarItensNotasFiscais", 6}},
                 0, "Viagem já está integrado com Ravex"},
        CasoDois{"PedidoRavex", 'X', {"--empresa", "4", "enviar-pedido", "--pedido", "40008"}, "enviarPedido",
                 {{"enviarPedido", 1}}, 0, "Pedido integrado com sucesso..."},
        CasoDois{"CarregamentoPathfind", 'P', {"--empresa", "3", "monitoramento", "envia", "--romaneio", "33"},
                 "confirmarCarregamento", {{"confirmarCarregamento", 1}, {"liberarViagem", 1}}, 1,
                 "Viagem em Liberação, utilize a opção Resolve"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Concorrencia, SegundoRecusadoComQuemTemORomaneio) {
    Layout('P');
    // every answer 6 s (each within the 10 s time-out): the first run holds the manifest for
    // longer than the second one waits
    pathfind->defineLatencia(6000);
    const std::vector<std::string> args{"--empresa", "3", "monitoramento", "envia", "--romaneio", "33"};
    Processo a(args);
    ASSERT_TRUE(Aguarda([] { return Escritas('P', "confirmarCarregamento") >= 1; }));
    // The first run still has the rest of the 6 s confirmation and then the 6 s release ahead of
    // it, so it keeps the manifest for roughly 12 s from here.
    Processo b(args);
    // The second process is awaited first because it must give up while the first is still
    // working.
    const SaidaCli rb = b.Espera();
    EXPECT_EQ(rb.codigo, 1) << rb.err;
    EXPECT_TRUE(Contem(rb.err, "OPERAÇÃO NÃO PERMITIDA! A operação de monitoramento do romaneio 33 já está em "
                               "andamento em outra sessão ("))
        << rb.err;
    EXPECT_TRUE(Contem(rb.err, "processo ")) << "who holds it\n" << rb.err;
    EXPECT_TRUE(Contem(rb.err, "Aguarde o término e tente novamente. Por favor verifique.")) << rb.err;
    // The refusal must not disturb the holder: the first run still finishes normally, and its
    // confirmation is the only one the fake received.
    const SaidaCli ra = a.Espera();
    EXPECT_EQ(ra.codigo, 0) << ra.err;
    EXPECT_EQ(Escritas('P', "confirmarCarregamento"), 1u);
}

// ---- an undo while Envia waits for the platform --------------------------------------------------

TEST_F(Concorrencia, DesfazerDuranteEnviaEhRecusadoENadaVaiParaARotaZero) {
    Layout('P');
    // the demo's manifest 31 (return 1) made ready for Pathfind
    conn.execute("UPDATE zepra_ven.pedido SET rota_monitoramento_id = 'ROTA-DEMO-0031',"
                 " rota_monitoramento_poi = 'POI-' || sequencial_pedido WHERE sequencial_romaneio = 31");
    Atrasa('P', "confirmarCarregamento", 3000);
    Processo envia({"--empresa", "3", "monitoramento", "envia", "--romaneio", "31"});
    // The undo may start only when Envia is already waiting for the platform; started sooner, it
    // could succeed before Envia had the manifest.
    ASSERT_TRUE(Aguarda([] { return Escritas('P', "confirmarCarregamento") >= 1; }));
    Processo desfaz({"--empresa", "3", "--sim", "desfazer-retorno", "--retorno", "1"});
    const SaidaCli rd = desfaz.Espera();
    const SaidaCli re = envia.Espera();
    EXPECT_EQ(rd.codigo, 1) << rd.out << rd.err;
    EXPECT_TRUE(Contem(rd.out, "Romaneio 31 está em operação no monitoramento em outra sessão (")) << rd.out;
    EXPECT_EQ(re.codigo, 0) << re.err;
    // The manifest survived the undo, and Envia took it to status 2 after the release was
    // accepted.
    EXPECT_EQ(Valor("SELECT status_monitoramento FROM zepra_ven.romaneio WHERE sequencial_romaneio = 31").toInt(), 2);
    // A manifest that vanished halfway could leave the release without a route and turn it into a
    // request for route 0. No request may carry such a path.
    for (const auto& r : pathfind->requisicoes())
        EXPECT_FALSE(Contem(r.caminho, "/routes/0/")) << r.caminho;
    // Comparing the whole list checks order and number as well: one confirmation, then one
    // release, with nothing repeated.
    EXPECT_EQ(pathfind->recursos(),
              (std::vector<std::string>{"Authenticate", "confirmarCarregamento", "liberarViagem"}));
}

// ---- a process killed in the middle of a write that has no lookup ------------------------------

TEST_F(Concorrencia, ProcessoMortoDeixaAChamadaQueParaOProximoAteSerResolvida) {
    Layout('T');
    // A minute is far longer than the test needs to see the request and kill the process, so the
    // answer cannot arrive first.
    Atrasa('T', "InserirViagem", 60000);
    {
        Processo a({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"});
        ASSERT_TRUE(Aguarda([] { return Escritas('T', "InserirViagem") >= 1; }));
        a.mata();
    }
    // The commands below talk to the same fake and would otherwise wait a minute for each new
    // trip.
    trafegus->defineLatencia(0);
    // The two sides now disagree: the fake holds the trip, but the process died before it could
    // store the trip's code.
    ASSERT_EQ(trafegus->viagens().size(), 1u) << "the platform made the trip";
    // The record outlives the kill because it was committed before the request went out. It is the
    // only trace on this side that a trip may exist.
    const long long chamada = ChamadaEmAndamento("VIAGEM_TRAFEGUS", 52);
    ASSERT_GT(chamada, 0) << "the call was recorded before the request";
    const std::string n = std::to_string(chamada);

    // the log shows it
    const SaidaCli lista = RodaCli({"log-integracao", "--em-andamento", "--csv"});
    EXPECT_EQ(lista.codigo, 0) << lista.err;
    EXPECT_TRUE(Contem(lista.out, "Chamada;Enviada em;Usuário;API;Recurso;Registro;Empresa;Romaneio;Pedido\n")) << lista.out;
    EXPECT_TRUE(Contem(lista.out, n + ";")) << lista.out;
    // Read against the header: API 2, resource InserirViagem, the record's description, company 5,
    // manifest 52 and an empty order. The first three columns vary from run to run, so they are
    // left out of the match.
    EXPECT_TRUE(Contem(lista.out, ";2;InserirViagem;viagem do romaneio 52;5;52;\n")) << lista.out;
    const SaidaCli log = RodaCli({"log-integracao"});
    EXPECT_TRUE(Contem(log.err, "Aviso: 1 chamada ficou sem resposta e aguarda verificação (log-integracao "
                                "--em-andamento).")) << log.err;

    // the next Envia stops on it and says how to get out
    const SaidaCli parado = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52"});
    // Both commands offered in the message carry the call's number, so the user's decision applies
    // to this call and not to whichever one is newest.
    EXPECT_EQ(parado.codigo, 1);
    EXPECT_TRUE(Contem(parado.err, "está parado: a chamada " + n + " (InserirViagem")) << parado.err;
    EXPECT_TRUE(Contem(parado.err, "roteirizacao --empresa 5 monitoramento envia --romaneio 52 --reenviar " + n))
        << parado.err;
    EXPECT_TRUE(Contem(parado.err, "roteirizacao --empresa 5 monitoramento registra-id --chamada " + n + " --id ID"))
        << parado.err;
    EXPECT_EQ(Escritas('T', "InserirViagem"), 1u) << "nothing sent twice";

    // the user found the trip on Trafegus and records its code
    const std::string viagem = std::to_string(trafegus->viagens().begin()->first);
    // Exit code 2 means the command line itself is wrong; 1 means it was understood but refused,
    // as with the bad id and the wrong company below. None of the three may close the call, since
    // the correct command after them still has to find it open.
    EXPECT_EQ(RodaCli({"--empresa", "5", "monitoramento", "registra-id", "--chamada", n}).codigo, 2) << "needs --id";
    const SaidaCli errado = RodaCli({"--empresa", "5", "monitoramento", "registra-id", "--chamada", n, "--id", "abc"});
    EXPECT_EQ(errado.codigo, 1);
    EXPECT_TRUE(Contem(errado.err, "\"abc\" não é um id do Trafegus")) << errado.err;
    EXPECT_EQ(RodaCli({"--empresa", "4", "monitoramento", "registra-id", "--chamada", n, "--id", viagem}).codigo, 1)
        << "another company's call";
    const SaidaCli registra =
        RodaCli({"--empresa", "5", "monitoramento", "registra-id", "--chamada", n, "--id", viagem});
    EXPECT_EQ(registra.codigo, 0) << registra.err;
    // Recording the id does what the lost answer would have done: the trip's code goes to the
    // manifest and the status becomes 1, for example "7/1" for trip 7. Resolve then carries on
    // from there and makes the trip effective without inserting it again.
    EXPECT_EQ(Valor("SELECT id_viagem_trafegus::text || '/' || status_monitoramento FROM zepra_ven.romaneio"
                    " WHERE sequencial_romaneio = 52")
                  .toString()
                  .toStdString(),
              viagem + "/1");
    const SaidaCli resolve = RodaCli({"--empresa", "5", "monitoramento", "resolve", "--romaneio", "52"});
    EXPECT_EQ(resolve.codigo, 0) << resolve.err;
    EXPECT_EQ(trafegus->viagens().begin()->second.estado, FakeTrafegus::EstadoViagem::Efetivada);
    EXPECT_EQ(Escritas('T', "InserirViagem"), 1u);
    // The call is no longer in flight once its id was recorded, so its number cannot be used to
    // force a second trip.
    const SaidaCli depois = RodaCli({"--empresa", "5", "monitoramento", "envia", "--romaneio", "52", "--reenviar", n});
    EXPECT_EQ(depois.codigo, 1) << "a call already resolved is not sent again";
    EXPECT_TRUE(Contem(depois.err, "A chamada " + n + " não é uma chamada sem resposta do romaneio 52")) << depois.err;
}

TEST_F(Concorrencia, ReenviarPelaLinhaDeComando) {
    // The fake does the work and then drops the connection, so the order exists on its side while
    // the program gets no answer.
    ravex->derrubaResposta("enviarPedido");
    const SaidaCli perdida = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009"});
    EXPECT_EQ(perdida.codigo, 1);
    const long long chamada = ChamadaEmAndamento("PEDIDO", 40009);
    ASSERT_GT(chamada, 0) << perdida.err;
    const std::string n = std::to_string(chamada);
    EXPECT_TRUE(Contem(perdida.err, "ficou sem resposta")) << perdida.err;
    EXPECT_TRUE(Contem(perdida.err, "enviar-pedido --pedido 40009 --reenviar " + n)) << perdida.err;

    const SaidaCli parado = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009"});
    EXPECT_EQ(parado.codigo, 1);
    EXPECT_TRUE(Contem(parado.err, "está parado")) << parado.err;
    // 99999 is a valid number that is not this order's open call, so it is refused with 1; "x" is
    // not a number and fails as a usage error with 2.
    EXPECT_EQ(RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009", "--reenviar", "99999"}).codigo, 1);
    EXPECT_EQ(RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009", "--reenviar", "x"}).codigo, 2);
    // Still the first request alone: neither the plain retry nor the two wrong numbers reached the
    // platform.
    EXPECT_EQ(ravex->requisicoes("enviarPedido").size(), 1u);

    // the user checked that Ravex has no such order
    const SaidaCli reenvia = RodaCli({"--empresa", "4", "enviar-pedido", "--pedido", "40009", "--reenviar", n});
    EXPECT_EQ(reenvia.codigo, 0) << reenvia.err;
    // One lost request plus the one the user asked for. Naming the right call is what allows the
    // second.
    EXPECT_EQ(ravex->requisicoes("enviarPedido").size(), 2u);
    EXPECT_EQ(Valor("SELECT situacao_integracao FROM zepra_ven.pedido_integracao WHERE sequencial_pedido = 40009")
                  .toString(),
              QStringLiteral("E"));
    // 0 means no call is open any more: sending again also closed the lost one, so the next run of
    // this order is not stopped.
    EXPECT_EQ(ChamadaEmAndamento("PEDIDO", 40009), 0);
}

// The stop messages tell users to run these options, so the help of each command has to list them.
TEST_F(Concorrencia, AjudaDasNovasOpcoes) {
    const SaidaCli m = RodaCli({"monitoramento", "--help"});
    EXPECT_TRUE(Contem(m.out, "registra-id --chamada C")) << m.out;
    EXPECT_TRUE(Contem(m.out, "--reenviar C")) << m.out;
    const SaidaCli p = RodaCli({"enviar-pedido", "--help"});
    EXPECT_TRUE(Contem(p.out, "--reenviar C")) << p.out;
    const SaidaCli l = RodaCli({"log-integracao", "--help"});
    EXPECT_TRUE(Contem(l.out, "--em-andamento")) << l.out;
}

} // namespace
} // namespace zepra::test
