// Layout 2 of "&Processar Retorno" on the demo's company 2 against the fake Visilog service:
// the routes of the period imported, the exact authentication text and SOAPAction seen by the
// service, the warning for "[]" and "T?[]", a kept list imported without the service, the
// answer saved, and a service failure that writes nothing.
#include "fixture_demo_visilog.h"

#include "fakes/fake_visilog.h"
#include "returns/visilog/configuracao_visilog.h"
#include "returns/visilog/importacao_visilog_rotas.h"
#include "returns/visilog/processa_retorno_visilog.h"

#include "common/interaction.h"
#include "routing/processa_retorno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <string>

#include <sys/stat.h>

using namespace zepra::returns::visilog;
using zepra::fakes::FakeVisilog;
using zepra::fakes::RespostaVisilog;

namespace zepra::test {
namespace {

// Gives each test a window on company 2, a scripted ui and a configuration file in its own
// temporary folder that points at the fake service. The fake is shared by the suite, so SetUp
// clears what the last test left in it. Tests change the window state or the fake's answer first
// and then call processa(), which reads both at that moment.
class RetornoVisilog : public DemoVisilog {
protected:
    static inline std::unique_ptr<FakeVisilog> servico;
    QTemporaryDir pasta;
    QString ini;
    ScriptedInteraction ui;
    std::unique_ptr<routing::TF_IntegracaoPedidosRoteirizacao> janela;
    int janelasMostradas = 0;
    size_t linhasNaJanela = 0;

    static void SetUpTestSuite() {
        // The static function here hides the base one, so the demo's suite setup runs only because
        // it is called by name, before the fake starts.
        DemoVisilog::SetUpTestSuite();
        servico = std::make_unique<FakeVisilog>();
        // Port 0 lets the system pick a free port; porta() then tells which one, and SetUp writes
        // it into the configuration.
        servico->inicia(0);
    }
    static void TearDownTestSuite() { servico.reset(); }

    void SetUp() override {
        DemoVisilog::SetUp();
        // An answer set by defineResposta would otherwise stay in force for the next test, and
        // total() would count requests of earlier tests.
        servico->restauraRespostas();
        servico->zeraContagem();
        ini = pasta.filePath(QStringLiteral("zepra.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The local keeps its leading zeros as text: 001 reaches the service as "001", while conta
        // 4321 goes out as a JSON number.
        f.write(QStringLiteral("[Visilog]\nhost=127.0.0.1:%1\nconta=4321\nlocal=001\ntempo_limite=5\n")
                    .arg(servico->porta())
                    .toUtf8());
        // Closing flushes the text, so the import finds the whole file when it opens it by name.
        f.close();
        janela = std::make_unique<routing::TF_IntegracaoPedidosRoteirizacao>(conn, ui);
        janela->FormCreate();
        janela->FormShow();
        janela->SelecionaEmpresa(2);
    }

    // Runs the import with the caller's options, but arquivoConfiguracao and mostraJanela are
    // overwritten here, so a test can usefully set only the others, such as rotas or salvarEm.
    ResultadoRetornoVisilog processa(OpcoesRetornoVisilog o = {}) {
        o.arquivoConfiguracao = ini;
        // Called in place of showing the window. The row count is copied out because the window is
        // only borrowed by reference during the call.
        o.mostraJanela = [this](TF_ImportacaoVisilogRotas& j) {
            ++janelasMostradas;
            linhasNaJanela = j.qryInconsistencias.rowCount();
        };
        return ProcessaRetornoVisilog(janela->Conexao(), ui, routing::PedidoRetornoVisilogDa(*janela), o);
    }
    // Tests compare this count before and after a run, so rows already in the table do not matter.
    long long retornos() { return contagem("SELECT count(*) FROM zepra_ven.retorno_roteirizador"); }
};

TEST_F(RetornoVisilog, RotasDoPeriodoImportadasComAutenticacaoExata) {
    const auto r = processa();
    EXPECT_FALSE(r.semRotas);
    // A result of 0 does not mean that nothing was imported: here two orders are accepted and two
    // inconsistencies are listed in the same run.
    EXPECT_EQ(r.resultado, 0);
    EXPECT_EQ(r.pedidosAceitos, 2);
    EXPECT_EQ(r.inconsistencias, 2);
    EXPECT_EQ(janelasMostradas, 1);
    EXPECT_EQ(linhasNaJanela, 2u);
    const auto req = servico->ultima();
    EXPECT_EQ(req.parametros.at("SeacAut"),
              R"([{"AUT_CONTA":4321,"AUT_LOCAL":"001","AUT_SENHA":"demo","AUT_USUARIO":"demo"}])");
    // The quotes belong to the header value, as SOAP 1.1 writes it, so they are part of the
    // comparison.
    EXPECT_EQ(req.cabecalho("SOAPAction"), "\"http://tempuri.org/getRotasPer\"");
    // Compared with the window's own dates, not fixed ones, so the test holds whatever period the
    // form starts with.
    EXPECT_EQ(req.parametros.at("dateI"), janela->estado.edtDataInicial.toString("dd/MM/yyyy").toStdString());
    EXPECT_EQ(req.parametros.at("dateF"), janela->estado.edtDataFinal.toString("dd/MM/yyyy").toStdString());
    EXPECT_EQ(contagem("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (20013, 20014)"
                       " AND sequencial_romaneio IS NOT NULL"),
              2);
}

class SemRotas : public RetornoVisilog, public ::testing::WithParamInterface<const char*> {};

// An empty list must end in exactly one warning, with no new return row and no window. With "T1[]"
// the two leading characters are dropped first, which leaves "[]".
TEST_P(SemRotas, AvisoENadaImportado) {
    servico->defineResposta({RespostaVisilog::Tipo::Resultado, GetParam(), 0});
    const long long antes = retornos();
    const auto r = processa();
    EXPECT_TRUE(r.semRotas);
    EXPECT_EQ(ui.messagesOf(MessageKind::Warning), std::vector<QString>{"Não foi Encontrada rotas Ativas nesse Período!"});
    EXPECT_EQ(retornos(), antes);
    EXPECT_EQ(janelasMostradas, 0);
}

INSTANTIATE_TEST_SUITE_P(Respostas, SemRotas, ::testing::Values("[]", "T?[]", "T1[]"),
                         [](const auto& info) {
                             // the case's own text, made a test name
                             std::string n = "c" + std::to_string(info.index) + "_";
                             // GoogleTest takes only letters, digits and underscores in a name, so
                             // "T?[]" at index 1 becomes "c1_T___". The index keeps names apart
                             // when different texts reduce to the same underscores. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (const char ch : std::string(info.param))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

TEST_F(RetornoVisilog, PeriodoSemRotasNoServicoDeDemonstracao) {
    // The period is changed after SetUp and still counts, because the request is built from the
    // window state inside processa().
    janela->estado.edtDataInicial = QDate(2001, 1, 1);
    janela->estado.edtDataFinal = QDate(2001, 1, 31);
    EXPECT_TRUE(processa().semRotas);
    EXPECT_EQ(servico->ultima().parametros.at("dateI"), "01/01/2001");
}

TEST_F(RetornoVisilog, RespostaGuardadaEmArquivo) {
    OpcoesRetornoVisilog o;
    o.salvarEm = pasta.filePath(QStringLiteral("rotas.json"));
    processa(o);
    QFile f(o.salvarEm);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the answer must be saved as received, without being reformatted.
    EXPECT_EQ(f.readAll(), QByteArray(FakeVisilog::RotasDemo));
}

TEST_F(RetornoVisilog, RespostaNaoSubstituiArquivoEspecialENadaImporta) {
    // what "--salvar-json /dev/full" did as root: the device became a regular file
    OpcoesRetornoVisilog o;
    o.salvarEm = pasta.filePath(QStringLiteral("fila"));
    // A FIFO stands in for the device because it can be created without root and is equally not a
    // regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(o.salvarEm).constData(), 0644), 0);
    const long long antes = retornos();
    try {
        processa(o);
        FAIL() << "no error";
    } catch (const ErroVisilog& e) {
        EXPECT_NE(std::string(e.what()).find("existe e é um FIFO, não um arquivo comum"), std::string::npos) << e.what();
    }
    struct stat st {};
    // lstat looks at the name itself, so a link put in its place would not pass for the FIFO.
    ASSERT_EQ(::lstat(QFile::encodeName(o.salvarEm).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // QDir::System is needed for the FIFO to be listed at all, and QDir::Hidden would reveal a
    // temporary file whose name starts with a dot. The default order is by name, so "fila" comes
    // first.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("fila"), QStringLiteral("zepra.ini")}))
        << "no temporary file left";
    EXPECT_EQ(retornos(), antes);
}

TEST_F(RetornoVisilog, ListaGuardadaImportadaSemOServico) {
    OpcoesRetornoVisilog o;
    // ROT_CODROTA can be left out because the plate is filled; the reader asks for it when the
    // plate is empty.
    o.rotas = QStringLiteral(R"([{"ROT_PLACA":"GHI2J34","ROT_LISTPED":[{"PED_DOC":20001,"PED_ROTA_SEQ":1,"PED_ROTA":5}]}])");
    const auto r = processa(o);
    EXPECT_GT(r.resultado, 0);
    EXPECT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{"Arquivo importado com sucesso!"});
    // The count was zeroed in SetUp, so 0 proves that a list given in rotas makes no request at
    // all.
    EXPECT_EQ(servico->total(), 0);
}

TEST_F(RetornoVisilog, FalhaDoServicoNaoGravaNada) {
    // The service answers, but with a SOAP fault; its text must reach the caller inside
    // ErroVisilog and the count of returns must stay the same.
    servico->defineResposta({RespostaVisilog::Tipo::FalhaSoap, "Serviço indisponível", 0});
    const long long antes = retornos();
    try {
        processa();
        FAIL() << "no error";
    } catch (const ErroVisilog& e) {
        EXPECT_NE(std::string(e.what()).find("Serviço indisponível"), std::string::npos) << e.what();
    }
    EXPECT_EQ(retornos(), antes);
}

TEST_F(RetornoVisilog, ConfiguracaoAusenteDizOQueFalta) {
    QFile f(ini);
    // WriteOnly truncates the file, so the keys written by SetUp are gone and only host remains.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Visilog]\nhost=127.0.0.1\n");
    f.close();
    try {
        processa();
        FAIL() << "no error";
    } catch (const ErroVisilog& e) {
        EXPECT_NE(std::string(e.what()).find("falta a chave conta"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace zepra::test
