// "&Gerar" under faults and against a second user, on a committed database: a full disk, a
// read-only folder, the database connection killed at each step, a rename that fails after
// the statuses were recorded, and two generations of the same orders. After each, either no
// order is marked and no file has a final name, or every file is complete under its final
// name and every order is marked.
#include "routing/geracao_remessa.h"

#include "fixture_roteirizacao.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <map>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zepra;
using namespace std::chrono_literals;
using routing::PaginaPedidos;
using routing::TGeracaoRemessa;

namespace {

// A channel that lets a test act at a given moment of the generation.
class InteracaoComGatilho : public ScriptedInteraction {
public:
    std::function<void(const QString&)> aoRotulo;
    void setProgressLabel(const QString& text) override {
        ScriptedInteraction::setProgressLabel(text);
        if (aoRotulo) aoRotulo(text);
    }
};

// Mounts made by these tests stay inside this process when it may have a mount namespace
// of its own (root); they are undone at the end of each test.
class Montagem {
public:
    static bool Disponivel() {
        static const bool ok = [] {
            if (::geteuid() != 0) return false;
            if (::unshare(CLONE_NEWNS) != 0) return false;
            return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return ok;
    }
    ~Montagem() {
        if (!ponto_.isEmpty()) ::umount2(QFile::encodeName(ponto_).constData(), MNT_DETACH);
    }
    bool tmpfs(const QString& ponto, const char* tamanho) {
        const std::string opcoes = std::string("size=") + tamanho + ",mode=0777";
        if (::mount("tmpfs", QFile::encodeName(ponto).constData(), "tmpfs", 0, opcoes.c_str()) != 0)
            return false;
        ponto_ = ponto;
        return true;
    }
    bool somenteLeitura(const QString& ponto) {
        const QByteArray p = QFile::encodeName(ponto);
        if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
        ponto_ = ponto;
        return ::mount(nullptr, p.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString ponto_;
};

// A file may not grow past the limit while it is set (a full disk, for our writes only).
class LimiteDeArquivo {
public:
    explicit LimiteDeArquivo(rlim_t bytes) {
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &anterior_);
        rlimit novo = anterior_;
        novo.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &novo);
    }
    ~LimiteDeArquivo() {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, sinal_);
    }

private:
    rlimit anterior_{};
    void (*sinal_)(int) = nullptr;
};

class Falhas : public ::testing::Test {
protected:
    // The generation commits, so the data are committed once per program; each test puts the
    // integration rows back as the fixture has them.
    static void SetUpTestSuite() {
        db::Connection c = test::connect();
        // every suite of this program shares the data
        if (c.queryValue("SELECT count(*) FROM zepra_fis.empresa").toLongLong() > 0) return;
        c.executeScript(test::kCadastros);
        c.executeScript(test::kPedidos);
        c.execute("UPDATE zepra_ven.categoria_pedido SET consulta_sit_cliente_sefaz = 0");
    }

    db::Connection conn = test::connect();
    db::Connection observador = test::connect();
    InteracaoComGatilho ui;
    QTemporaryDir temp;
    QString pasta;

    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        pasta = temp.filePath(QStringLiteral("exportacao"));
        ASSERT_TRUE(QDir().mkpath(pasta));
        observador.executeScript(
            "DELETE FROM zepra_ven.pedido_integracao WHERE sequencial_pedido NOT IN (2001, 2002, 2003, 2004);"
            "DELETE FROM zepra_ven.cliente_integracao;");
        defineLayout(3);
    }

    void defineLayout(int layout) {
        observador.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = :l,"
                           " caminho_gravacao_arquivo_exp = :c WHERE codigo_empresa = 1",
                           {{"l", layout}, {"c", pasta}});
    }

    /// Company 1's window on `c`, pending page of March 2024 searched, orders ticked.
    static std::unique_ptr<routing::TF_IntegracaoPedidosRoteirizacao> janela(
        db::Connection& c, UserInteraction& u, const std::vector<long long>& marcados) {
        auto j = std::make_unique<routing::TF_IntegracaoPedidosRoteirizacao>(c, u);
        j->FormCreate();
        j->FormShow();
        j->SelecionaEmpresa(1);
        j->estado.edtDataInicial = QDate(2024, 3, 1);
        j->estado.edtDataFinal = QDate(2024, 3, 31);
        j->estado.pgPedidos = PaginaPedidos::Pendentes;
        EXPECT_TRUE(j->B_LocalizarClick());
        for (long long p : marcados) {
            bool achou = false;
            for (size_t r = 0; r < j->Q_Pedidos.rowCount(); ++r)
                if (j->Q_Pedidos.value(r, QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong() == p) {
                    j->Q_Pedidos.setValue(r, QStringLiteral("SELECIONADO"), 1);
                    achou = true;
                }
            EXPECT_TRUE(achou) << p;
        }
        return j;
    }

    /// SEQUENCIAL_PEDIDO -> NOME_ARQUIVO of the orders this test may send (1001-1003).
    std::map<long long, std::string> marcados() {
        std::map<long long, std::string> out;
        const auto r = observador.query("SELECT sequencial_pedido, nome_arquivo FROM zepra_ven.pedido_integracao"
                                        " WHERE sequencial_pedido IN (1001, 1002, 1003)");
        for (const auto& row : r.rows) out[row[0].toLongLong()] = row[1].toString().toStdString();
        return out;
    }
    long long clientesMarcados() {
        return observador.queryValue("SELECT count(*) FROM zepra_ven.cliente_integracao").toLongLong();
    }

    QStringList nomes() const { return QDir(pasta).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    QStringList finais() const {
        QStringList out;
        for (const QString& n : nomes())
            if (!n.endsWith(QLatin1String(".parcial"))) out << n;
        return out;
    }

    /// Kills the server process of `alvo` and waits until the server has let it go.
    void derruba(const db::Connection& alvo) {
        const int pid = PQbackendPID(alvo.handle());
        observador.queryValue("SELECT pg_terminate_backend(:p)", {{"p", pid}});
        for (int i = 0; i < 3000; ++i) {
            if (observador.queryValue("SELECT count(*) FROM pg_stat_activity WHERE pid = :p", {{"p", pid}})
                    .toLongLong() == 0)
                return;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "o servidor não encerrou o processo " << pid;
    }

    /// Neither half happened: no order or client marked, no file under a final name, every
    /// ticked order listed as not sent.
    void nadaAconteceu(const TGeracaoRemessa& g, const std::vector<long long>& marcadosAntes) {
        EXPECT_TRUE(g.Resultado().interrompida);
        EXPECT_EQ(g.Resultado().pedidosMarcados, 0);
        EXPECT_TRUE(marcados().empty());
        EXPECT_EQ(clientesMarcados(), 0);
        EXPECT_TRUE(finais().isEmpty()) << nomes().join(' ').toStdString();
        EXPECT_LE(nomes().size(), 2) << nomes().join(' ').toStdString();  // a failed writer's lines
        for (const auto& a : g.Resultado().arquivos) EXPECT_FALSE(a.publicado) << a.caminho.toStdString();
        ASSERT_EQ(g.Resultado().retidos.size(), marcadosAntes.size());
        for (size_t i = 0; i < marcadosAntes.size(); ++i) {
            EXPECT_EQ(g.Resultado().retidos[i].pedido, marcadosAntes[i]);
            EXPECT_TRUE(g.Resultado().retidos[i].motivo.startsWith(QStringLiteral("geração interrompida")))
                << g.Resultado().retidos[i].motivo.toStdString();
        }
        EXPECT_TRUE(ui.messagesOf(MessageKind::Information).empty());  // no false success
    }

    /// Both halves happened: every file complete under its final name, every order marked
    /// with the order file's name.
    void tudoAconteceu(const TGeracaoRemessa& g, int arquivosEsperados) {
        EXPECT_EQ(finais().size(), arquivosEsperados) << nomes().join(' ').toStdString();
        EXPECT_EQ(nomes().size(), arquivosEsperados) << nomes().join(' ').toStdString();
        ASSERT_EQ(g.Resultado().arquivos.size(), static_cast<size_t>(arquivosEsperados));
        for (const auto& a : g.Resultado().arquivos) {
            EXPECT_TRUE(a.completo && a.publicado) << a.caminho.toStdString();
            EXPECT_TRUE(QFileInfo(a.caminho).size() > 0) << a.caminho.toStdString();
        }
        const auto m = marcados();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m.at(1001), m.at(1002));
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m.at(1001))) ||
                    QFileInfo::exists(QDir(pasta).filePath(QString::fromStdString(m.at(1001)))))
            << m.at(1001);
    }
};

// ---- a full disk and a read-only folder -------------------------------------------------

enum class Falha { LimiteDeTamanho, TmpfsCheio, SomenteLeitura };

struct CasoFalha {
    const char* nome;
    int layout;
    Falha falha;
    long bytes;  // file size limit, or the tmpfs size in KiB
};

void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.nome; }

class FalhaDeDisco : public Falhas, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaDeDisco, NenhumPedidoMarcadoNenhumArquivoFinal) {
    const auto& c = GetParam();
    defineLayout(c.layout);
    auto j = janela(conn, ui, {1001, 1002});
    ui.defaultConfirm = true;
    TGeracaoRemessa g(*j);

    Montagem montagem;
    std::unique_ptr<LimiteDeArquivo> limite;
    switch (c.falha) {
    case Falha::LimiteDeTamanho:
        limite = std::make_unique<LimiteDeArquivo>(static_cast<rlim_t>(c.bytes));
        break;
    case Falha::TmpfsCheio:
        if (!Montagem::Disponivel() || !montagem.tmpfs(pasta, (std::to_string(c.bytes) + "k").c_str()))
            GTEST_SKIP() << "sem permissão para montar um tmpfs";
        break;
    case Falha::SomenteLeitura:
        if (Montagem::Disponivel()) {
            if (!montagem.somenteLeitura(pasta)) GTEST_SKIP() << "sem permissão para montar";
        } else if (::geteuid() != 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(pasta).constData(), 0555), 0);
        } else {
            GTEST_SKIP() << "root sem montagem própria escreve em qualquer pasta";
        }
        break;
    }
    g.B_GerarClick();
    limite.reset();

    nadaAconteceu(g, {1001, 1002});
    // the user was told: a writer's message, or the error that ended the click
    EXPECT_TRUE(!ui.messagesOf(MessageKind::Error).empty() || !ui.messagesOf(MessageKind::Warning).empty() ||
                !g.Resultado().erro.isEmpty());
    if (c.falha == Falha::SomenteLeitura) {
        EXPECT_TRUE(nomes().isEmpty()) << nomes().join(' ').toStdString();
    }
    ::chmod(QFile::encodeName(pasta).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FalhaDeDisco,
    ::testing::Values(
        // the client file (478 bytes) completes, the order file (648) does not
        CasoFalha{"PathfindLimiteNoArquivoDePedidos", 3, Falha::LimiteDeTamanho, 600},
        CasoFalha{"RoadnetLimiteNoPrimeiroArquivo", 5, Falha::LimiteDeTamanho, 300},
        CasoFalha{"RoteirizadorLimite", 1, Falha::LimiteDeTamanho, 300},
        CasoFalha{"VisilogLimite", 2, Falha::LimiteDeTamanho, 3000},
        // one page: the client file takes it, the next file finds the disk full
        CasoFalha{"PathfindTmpfsCheio", 3, Falha::TmpfsCheio, 4},
        CasoFalha{"RoadnetTmpfsCheio", 5, Falha::TmpfsCheio, 4},
        CasoFalha{"RoteirizadorTmpfsCheio", 1, Falha::TmpfsCheio, 4},
        CasoFalha{"VisilogTmpfsCheio", 2, Falha::TmpfsCheio, 4},
        CasoFalha{"PathfindSomenteLeitura", 3, Falha::SomenteLeitura, 0},
        CasoFalha{"RoadnetSomenteLeitura", 5, Falha::SomenteLeitura, 0},
        CasoFalha{"RoteirizadorSomenteLeitura", 1, Falha::SomenteLeitura, 0},
        CasoFalha{"VisilogSomenteLeitura", 2, Falha::SomenteLeitura, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- the database connection killed at each step ----------------------------------------

enum class Momento { Escrevendo, Registrando, Renomeando };

struct CasoConexao {
    const char* nome;
    int layout;
    Momento momento;
    int arquivos;  // files of the layout, when everything happened
};

void PrintTo(const CasoConexao& c, std::ostream* os) { *os << c.nome; }

class ConexaoDerrubada : public Falhas, public ::testing::WithParamInterface<CasoConexao> {};

TEST_P(ConexaoDerrubada, OuNadaOuTudo) {
    const auto& c = GetParam();
    defineLayout(c.layout);
    auto j = janela(conn, ui, {1001, 1002});
    ui.defaultConfirm = true;
    bool derrubada = false;
    ui.aoRotulo = [&](const QString& rotulo) {
        const bool agora =
            (c.momento == Momento::Escrevendo && rotulo.startsWith(QStringLiteral("Gerando "), Qt::CaseInsensitive)) ||
            (c.momento == Momento::Registrando && rotulo == TGeracaoRemessa::RotuloRegistrando) ||
            (c.momento == Momento::Renomeando && rotulo == TGeracaoRemessa::RotuloRenomeando);
        if (agora && !derrubada) {
            derrubada = true;
            derruba(conn);
        }
    };
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_TRUE(derrubada);
    EXPECT_TRUE(g.Resultado().interrompida);  // at least the lists could not be searched again
    if (c.momento == Momento::Renomeando) {
        tudoAconteceu(g, c.arquivos);
        EXPECT_TRUE(g.Resultado().retidos.empty());
    } else {
        nadaAconteceu(g, {1001, 1002});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConexaoDerrubada,
    ::testing::Values(CasoConexao{"PathfindEscrevendo", 3, Momento::Escrevendo, 3},
                      CasoConexao{"PathfindRegistrando", 3, Momento::Registrando, 3},
                      CasoConexao{"PathfindRenomeando", 3, Momento::Renomeando, 3},
                      CasoConexao{"RoadnetRegistrando", 5, Momento::Registrando, 3},
                      CasoConexao{"RoteirizadorEscrevendo", 1, Momento::Escrevendo, 2},
                      CasoConexao{"VisilogRegistrando", 2, Momento::Registrando, 2},
                      CasoConexao{"VisilogRenomeando", 2, Momento::Renomeando, 2}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- a rename that fails after the statuses were recorded -------------------------------

TEST_F(Falhas, RenomeacaoQueFalhaDepoisDoRegistroNomeiaOsArquivos) {
    auto j = janela(conn, ui, {1001, 1002});
    ui.defaultConfirm = true;
    QString bloqueado;
    ui.aoRotulo = [&](const QString& rotulo) {
        if (rotulo != TGeracaoRemessa::RotuloRenomeando) return;
        // something takes the order file's final name meanwhile
        for (const QString& n : nomes())
            if (n.startsWith(QLatin1String("REMESSA_PEDIDO")) && n.endsWith(QLatin1String(".parcial"))) {
                bloqueado = QDir(pasta).filePath(n.chopped(8));
                QDir().mkpath(bloqueado + QStringLiteral("/ocupado"));
            }
    };
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    ASSERT_FALSE(bloqueado.isEmpty());
    const QString erro = g.Resultado().erro;
    EXPECT_TRUE(g.Resultado().interrompida);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Os pedidos foram registrados como enviados, mas 1 arquivo(s)")))
        << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("\"%1.parcial\" para \"%1\"").arg(bloqueado))) << erro.toStdString();
    // the orders were recorded with the name the file was meant to have; its content is whole
    const auto m = marcados();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(QString::fromStdString(m.at(1001)), bloqueado);
    EXPECT_EQ(QFileInfo(bloqueado + QStringLiteral(".parcial")).size(), 648);
    EXPECT_EQ(g.Resultado().pedidosMarcados, 2);
    EXPECT_TRUE(g.Resultado().retidos.empty());
    int publicados = 0;
    for (const auto& a : g.Resultado().arquivos) {
        if (a.publicado) ++publicados;
        else EXPECT_EQ(a.parcial, bloqueado + QStringLiteral(".parcial"));
    }
    EXPECT_EQ(publicados, 2);
}

// ---- Visilog: the client workbook decides for the orders too ----------------------------

enum class Planilha { SobrescritaRecusada, NaoGravada };

struct CasoPlanilha {
    const char* nome;
    Planilha caso;
    const char* motivo;
};

void PrintTo(const CasoPlanilha& c, std::ostream* os) { *os << c.nome; }

class PlanilhaDeClientes : public Falhas, public ::testing::WithParamInterface<CasoPlanilha> {};

TEST_P(PlanilhaDeClientes, SemElaNenhumPedidoVai) {
    const auto& c = GetParam();
    defineLayout(2);
    auto j = janela(conn, ui, {1001, 1002});
    QString existente;
    std::unique_ptr<LimiteDeArquivo> limite;
    if (c.caso == Planilha::SobrescritaRecusada) {
        ui.confirmAnswers = {true, false};  // generate: yes; overwrite the clients' workbook: no
        // the clients' workbook of this second is there already
        ui.aoRotulo = [&](const QString& rotulo) {
            const QString prefixo = QStringLiteral("Gerando Arquivo CLI");
            if (!rotulo.startsWith(prefixo) || !existente.isEmpty()) return;
            existente = QDir(pasta).filePath(rotulo.mid(16).chopped(3));
            QFile f(existente);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("anterior");
        };
    } else {
        ui.defaultConfirm = true;
        limite = std::make_unique<LimiteDeArquivo>(3000);  // no workbook fits
    }
    TGeracaoRemessa g(*j);
    g.B_GerarClick();
    limite.reset();

    EXPECT_TRUE(g.Resultado().interrompida);
    EXPECT_TRUE(marcados().empty());
    EXPECT_EQ(clientesMarcados(), 0);
    for (const QString& n : nomes()) EXPECT_FALSE(n.startsWith(QLatin1String("PED"))) << n.toStdString();
    ASSERT_EQ(g.Resultado().retidos.size(), 2u);
    EXPECT_EQ(g.Resultado().retidos[0].motivo, QStringLiteral("geração interrompida: ") + QString::fromUtf8(c.motivo));
    EXPECT_TRUE(ui.messagesOf(MessageKind::Information).empty());
    if (c.caso == Planilha::SobrescritaRecusada) {
        ASSERT_FALSE(existente.isEmpty());
        EXPECT_EQ(nomes(), QStringList{QFileInfo(existente).fileName()});
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("anterior"));
    } else {
        const auto avisos = ui.messagesOf(MessageKind::Warning);
        ASSERT_EQ(avisos.size(), 1u);
        EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Erro ao Salvar o arquivo no caminho ") + pasta + "/CLI"))
            << avisos[0].toStdString();
        EXPECT_TRUE(nomes().isEmpty()) << nomes().join(' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, PlanilhaDeClientes,
    ::testing::Values(
        CasoPlanilha{"SobrescritaRecusada", Planilha::SobrescritaRecusada,
                     "a planilha de clientes já existia e não foi sobrescrita"},
        CasoPlanilha{"NaoGravada", Planilha::NaoGravada, "a planilha de clientes não foi gravada"}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---- two users generating the same orders -----------------------------------------------

TEST_F(Falhas, DuasGeracoesDosMesmosPedidosEnviamUmaVez) {
    db::Connection conn2 = test::connect();
    InteracaoComGatilho ui2;
    ui2.defaultConfirm = true;
    ui.defaultConfirm = true;
    auto primeira = janela(conn, ui, {1001, 1002});
    auto segunda = janela(conn2, ui2, {1001, 1002});  // both lists show the orders as pending

    std::mutex m;
    std::condition_variable cv;
    bool segundaEsperando = false;
    ui2.aoRotulo = [&](const QString& rotulo) {
        if (!rotulo.startsWith(QStringLiteral("Aguardando o término"))) return;
        std::lock_guard<std::mutex> l(m);
        segundaEsperando = true;
        cv.notify_all();
    };
    TGeracaoRemessa g2(*segunda);
    g2.EsperaTrava = 120s;
    std::thread outra;
    // while the first records its orders, the second user presses the button and waits
    ui.aoRotulo = [&](const QString& rotulo) {
        if (rotulo != TGeracaoRemessa::RotuloRegistrando || outra.joinable()) return;
        outra = std::thread([&] { g2.B_GerarClick(); });
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return segundaEsperando; });
    };
    TGeracaoRemessa g1(*primeira);
    g1.B_GerarClick();
    ASSERT_TRUE(outra.joinable());
    outra.join();

    ASSERT_FALSE(g1.Resultado().interrompida) << g1.Resultado().erro.toStdString();
    EXPECT_EQ(g1.Resultado().pedidosMarcados, 2);
    tudoAconteceu(g1, 3);  // only the first one's files are in the folder

    // the second one found them sent, said so, and sent nothing
    EXPECT_EQ(g2.Resultado().pedidosMarcados, 0);
    EXPECT_TRUE(g2.Resultado().arquivos.empty());
    const auto avisos = ui2.messagesOf(MessageKind::Warning);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Os pedidos 1001, 1002 já foram enviados por outra geração")))
        << avisos[0].toStdString();
    ASSERT_EQ(g2.Resultado().retidos.size(), 2u);
    const QString arquivo = QString::fromStdString(marcados().at(1001));
    for (const auto& r : g2.Resultado().retidos)
        EXPECT_EQ(r.motivo, QStringLiteral("já enviado por outra geração (arquivo %1)").arg(arquivo));
}

TEST_F(Falhas, SegundaGeracaoQueNaoEsperaEhRecusadaComONomeDeQuemRoda) {
    db::Connection conn2 = test::connect();
    ScriptedInteraction ui2;
    ui2.defaultConfirm = true;
    ui.defaultConfirm = true;
    auto primeira = janela(conn, ui, {1001});
    auto segunda = janela(conn2, ui2, {1001, 1002});
    TGeracaoRemessa g2(*segunda);
    g2.EsperaTrava = 0ms;
    ui.aoRotulo = [&](const QString& rotulo) {
        if (rotulo == TGeracaoRemessa::RotuloRegistrando) g2.B_GerarClick();
    };
    TGeracaoRemessa g1(*primeira);
    g1.B_GerarClick();
    ASSERT_FALSE(g1.Resultado().interrompida) << g1.Resultado().erro.toStdString();

    EXPECT_TRUE(g2.Resultado().interrompida);
    const auto erros = ui2.messagesOf(MessageKind::Error);
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_TRUE(erros[0].startsWith(
        QStringLiteral("OPERAÇÃO NÃO PERMITIDA! A geração da remessa da empresa 1 já está em andamento em outra sessão")))
        << erros[0].toStdString();
    EXPECT_TRUE(erros[0].contains(QStringLiteral("processo %1").arg(PQbackendPID(conn.handle()))))
        << erros[0].toStdString();
    ASSERT_EQ(g2.Resultado().retidos.size(), 2u);
    EXPECT_EQ(g2.Resultado().retidos[1].motivo,
              QStringLiteral("geração interrompida: outra geração da empresa estava em andamento"));
    EXPECT_EQ(marcados().size(), 1u);
}

} // namespace
