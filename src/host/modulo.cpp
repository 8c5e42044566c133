/*
 * Ties the module's life to its host: builds the shared objects on first use, adopts the host's
 * database connection, opens routing windows and takes everything down again. DBSync and the
 * window opening both run InicializaModulo first, so either may be the host's first call. DBSync
 * turns the host's session rows into the parameters and language of Database1, whose connection
 * the data module hands on. LibExit undoes the initialisation, and a later entry call builds it
 * anew. The shared state lives in the three globals and one Estado object.
 */
#include "modulo.h"

#include "common/db/error.h"
#include "common/db/transaction.h"
#include "common/forms/configuracao_instalacao.h"
#include "common/forms/configuracao_modulo.h"
#include "common/forms/excecao.h"
#include "common/forms/views/execucao_modal.h"
#include "common/forms/views/traducoes_qt.h"
#include "common/u_zepra.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zepra::host {

forms::TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
QPointer<forms::TF_Single_Form5> F_IntegracaoPedidosRoteirizacao;

namespace {

// fabrica and relogios are left alone by LibExit, so a factory registered at load time still
// serves after a shutdown and a new initialisation. aplicacaoPropria stays null when the host
// already has a QApplication.
struct Estado {
    bool inicializado = false;
    std::unique_ptr<QApplication> aplicacaoPropria;
    std::vector<QPointer<QWidget>> janelasNaoModais;
    FabricaJanelaRoteirizacao fabrica;
    Relogios relogios;
};

// Built on first use because the window factory is registered by a static initialiser in another
// source file, which may run before this file's own globals are constructed.
Estado& estado() {
    static Estado e;
    return e;
}

// argc/argv must outlive the application object
int g_argc = 1;
char g_nome[] = "zepra_roteirizacao";
char* g_argv[] = {g_nome, nullptr};

// A host without Qt gets an application object of ours. Qt ends the process when it cannot
// reach a display, so refuse first when there is clearly none.
void garanteAplicacao() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // Widgets need a full QApplication, and a process can hold only one application object, so
        // a plain QCoreApplication cannot be replaced here and is refused.
        if (!qobject_cast<QApplication*>(app))
            throw std::runtime_error("O aplicativo não oferece interface gráfica (QApplication).");
        return;
    }
    const char* plataforma = std::getenv("QT_QPA_PLATFORM");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty text counts as unset. QT_QPA_PLATFORM=offscreen passes without
    // any display, while DISPLAY="" alone is refused.
    if (!(plataforma && *plataforma) && !(x11 && *x11) && !(wayland && *wayland))
        throw std::runtime_error(
            "Nenhuma tela disponível para as janelas do módulo (DISPLAY, WAYLAND_DISPLAY ou "
            "QT_QPA_PLATFORM).");
    estado().aplicacaoPropria = std::make_unique<QApplication>(g_argc, g_argv);
}

// Needs DataModule_Library to exist. A registered factory that returns null is an error; the
// placeholder is used only when no factory is registered.
std::unique_ptr<forms::TF_Single_Form5> criaJanelaRoteirizacao() {
    if (estado().fabrica) {
        auto janela = estado().fabrica(*DataModule_Library);
        if (!janela) throw std::runtime_error("A janela de roteirização não foi criada.");
        return janela;
    }
    return std::make_unique<TF_IntegracaoRoteirizacaoProvisoria>();
}

// Keeps the date and time digits and drops the zone: 14:00 at UTC-3 becomes 14:00 UTC, not 17:00.
// Without it the comparison would be between instants, not between readings.
QDateTime relogioParede(const QDateTime& t) {
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

} // namespace

// ---- routing window ----

void RegistraJanelaRoteirizacao(FabricaJanelaRoteirizacao fabrica) {
    estado().fabrica = std::move(fabrica);
}

bool JanelaRoteirizacaoRegistrada() { return static_cast<bool>(estado().fabrica); }

TF_IntegracaoRoteirizacaoProvisoria::TF_IntegracaoRoteirizacaoProvisoria(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_IntegracaoPedidosRoteirizacao"));
    setWindowTitle(QStringLiteral("Integração Roteirização"));
    resize(1000, 640);
    auto* aviso = new QLabel(
        QStringLiteral("A janela de integração de pedidos com a roteirização não está presente "
                       "nesta versão do módulo."),
        AreaCliente());
    aviso->setObjectName(QStringLiteral("lblIndisponivel"));
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setWordWrap(true);
    // The label and the layout both have the client area as parent, so Qt frees them together with
    // it.
    auto* layout = new QVBoxLayout(AreaCliente());
    layout->addWidget(aviso);
}

// ---- clock check ----

bool RelogiosDivergentes(const QDateTime& servidor, const QDateTime& local) {
    const QDateTime s = relogioParede(servidor), l = relogioParede(local);
    constexpr qint64 tresHoras = 3 * 3600;
    // With the server at 12:00:00, local readings from 09:00:00 to 15:00:00 pass; 08:59:59 and
    // 15:00:01 count as divergent.
    return s.addSecs(-tresHoras) > l || l > s.addSecs(tresHoras);
}

void DefineRelogios(Relogios relogios) { estado().relogios = std::move(relogios); }

// ---- session parameters ----

QString LeParametrosSessao(const db::Connection& conexao) {
    try {
        db::Transaction transacao(conexao);
        std::optional<db::Savepoint> ponto;
        // When the host already has a transaction open, the read and delete are bracketed by a
        // savepoint inside it.
        if (!transacao.owner()) ponto.emplace(conexao, "zepra_parametros_sessao");
        const db::QueryResult linhas = conexao.query(SqlLeSessao);
        const int nome = linhas.columnIndex(QStringLiteral("name"));
        const int valor = linhas.columnIndex(QStringLiteral("c_value"));
        QString texto;
        // A row "*BDE*LANGUAGE" with value X becomes the line "LANGUAGE=X" ended by CR LF. No rows
        // give an empty text.
        for (const auto& linha : linhas.rows)
            texto += SubstituiTexto(linha[nome].toString(), QStringLiteral("*BDE*"), QString()) +
                     QLatin1Char('=') + linha[valor].toString() + QLatin1String("\r\n");
        conexao.execute(SqlApagaSessao);
        if (ponto) ponto->release();
        transacao.commit();
        return texto;
    } catch (const db::DbError& e) {
        // Adds the context to the message and passes on the SQLSTATE, detail and hint, so callers
        // can still tell errors apart by code.
        db::throwDbError("Não foi possível ler e apagar os parâmetros da sessão "
                         "(zepra.zepra_session): " + std::string(e.what()),
                         e.sqlstate(), e.detail(), e.hint());
    }
}

// ---- entry points ----

bool ModuloInicializado() { return estado().inicializado; }

// The flag is set last and each object is created only if still null, so a call after a failed
// attempt goes on with what already exists. The application object comes first because no window
// can be built without it.
void InicializaModulo() {
    Estado& e = estado();
    if (e.inicializado) return;
    garanteAplicacao();
    if (!F_Erro) F_Erro = new forms::TF_Erro();
    if (!DataModule_Library) DataModule_Library = new TDataModule_Library(forms::PastaExecutavelHost());
    // The error window keeps a link to a connection owned by the data module, which is why LibExit
    // deletes the window before the data module.
    F_Erro->DefineConexao(&DataModule_Library->Database1.Conexao());
    forms::FormatoModulo().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    e.inicializado = true;
}

void DBSync(PGconn* host) {
    // 1. the application object (and the load-time objects, on the first call)
    InicializaModulo();
    // 2. errors of the module's windows end in the error window from now on
    forms::InstalaManipuladorExcecao([](QObject* sender, const QString& mensagem) {
        // F_Erro is looked up at the time of the error, since LibExit may have cleared it.
        if (F_Erro) F_Erro->Translate(sender, mensagem);
    });
    TDatabase& db = DataModule_Library->Database1;
    // 3.
    db.Close();
    if (!host)
        throw db::ConnectionError("O aplicativo não informou a conexão com o banco de dados.", "08003");
    // 4. adopting logs nothing in and runs no after-connect handler
    db.SetHandle(host);
    // 5.
    const QString parametros = LeParametrosSessao(db.Conexao());
    // 6.-8. the parameter list may only change while no handle is adopted
    db.SetHandle(nullptr);
    // The rows were deleted when read, so this text is now the only copy of the host's parameters.
    db.SetParamsText(parametros);
    db.SetHandle(host);
    // 9.
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(
        IdiomaDoParametro(db.ParamValue(QStringLiteral("LANGUAGE"))));
    // Qt's standard buttons and dialogs speak the session's language too
    forms::InstalaTraducoesQt(DataModule_Library->siLangDispatcher_Main.ActiveLanguage());
}

// The window is held by a unique_ptr while the clocks are read, so an exception there frees it and
// the global QPointer falls back to null.
void Ex_F_IntegracaoPedidosRoteirizacao(bool modal) {
    InicializaModulo();
    Estado& e = estado();
    std::unique_ptr<forms::TF_Single_Form5> janela = criaJanelaRoteirizacao();
    F_IntegracaoPedidosRoteirizacao = janela.get();

    const QDateTime servidor = e.relogios.servidor ? e.relogios.servidor()
                                                   : DataHoraServidor(DataModule_Library->Database1.Conexao());
    const QDateTime local = e.relogios.local ? e.relogios.local() : QDateTime::currentDateTime();

    if (modal) {
        if (RelogiosDivergentes(servidor, local))
            forms::MostraMensagem(forms::TipoMensagem::Aviso,
                                  QString::fromUtf8(MensagemRelogioDivergente));
        else
            forms::ExecutaModal(*janela);
        return;  // the window is freed here in both cases
    }
    // modeless: lives until the user closes it (or LibExit)
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->show();
    // Qt now owns the window and deletes it on close; the QPointer in the list then turns null, so
    // LibExit cannot delete it twice.
    e.janelasNaoModais.emplace_back(janela.release());
}

// Goes in reverse order of dependence: windows, exception handler, error window, data module, then
// the application object. Without a completed initialisation it does nothing.
void LibExit() {
    Estado& e = estado();
    if (!e.inicializado) return;
    for (auto& janela : e.janelasNaoModais) delete janela.data();
    e.janelasNaoModais.clear();
    F_IntegracaoPedidosRoteirizacao = nullptr;
    forms::RemoveManipuladorExcecao();
    if (auto* erro = F_Erro) {
        // Cleared before the delete, so code that runs during destruction sees null instead of a
        // dying window.
        F_Erro = nullptr;
        delete erro;
    }
    if (auto* dm = DataModule_Library) {
        DataModule_Library = nullptr;
        delete dm;
    }
    // the counterpart of the toolkit's finalisation: nothing of Qt may outlive an unload
    e.aplicacaoPropria.reset();
    e.inicializado = false;
}

// erro must hold an exception, as rethrowing a null pointer is undefined. The rethrow only sorts
// out EAbort, which ends silently.
void ReportaErroEntrada(const std::exception_ptr& erro) noexcept {
    try {
        std::rethrow_exception(erro);
    } catch (const forms::EAbort&) {
        return;
    } catch (...) {
    }
    QString mensagem;
    try {
        mensagem = forms::MensagemExcecao(erro);
        if (F_Erro) {
            F_Erro->Translate(nullptr, mensagem);
            return;
        }
    } catch (...) {
    }
    // Reached without an error window or when showing the message failed; the text is empty if
    // building it was what threw.
    std::fprintf(stderr, "zepra_roteirizacao: %s\n", mensagem.toLocal8Bit().constData());
}

} // namespace zepra::host
