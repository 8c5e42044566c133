#pragma once
// Life of the module inside the host: the module-wide objects (error window, data module, the
// most recent routing window), the three entry points' bodies, and the hook through which the
// routing window's code supplies its window.
#include "common/db/connection.h"
#include "common/forms/views/f_erro.h"
#include "common/forms/views/global_form5.h"
#include "datamodule_library.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace zepra::host {

// ---- module-wide objects (created at the first entry point call, freed by LibExit) ----
extern forms::TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
/// The most recently created routing window (null once it is freed).
extern QPointer<forms::TF_Single_Form5> F_IntegracaoPedidosRoteirizacao;

// ---- the routing window ----
/// Creates the routing window on the data module. The routing window's code registers it;
/// until then the module opens a placeholder window with the same caption.
using FabricaJanelaRoteirizacao =
    std::function<std::unique_ptr<forms::TF_Single_Form5>(TDataModule_Library&)>;
/// Registers the factory (an empty one restores the placeholder).
void RegistraJanelaRoteirizacao(FabricaJanelaRoteirizacao fabrica);
bool JanelaRoteirizacaoRegistrada();

/// Stands in for the routing window while its code is not part of the module.
class TF_IntegracaoRoteirizacaoProvisoria : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_IntegracaoRoteirizacaoProvisoria(QWidget* parent = nullptr);
};

// ---- server clock check of a modal opening ----
inline constexpr char MensagemRelogioDivergente[] =
    "Data/hora do servidor é muito diferente do computador local.";
/// True when the clocks are more than 3 hours apart, either way (exactly 3 hours is allowed).
/// Both are compared as wall-clock readings.
bool RelogiosDivergentes(const QDateTime& servidor, const QDateTime& local);

/// The clocks Ex_F_IntegracaoPedidosRoteirizacao reads; an empty member means the standard
/// one (DataHoraServidor on Database1, the workstation's clock).
struct Relogios {
    std::function<QDateTime()> servidor;
    std::function<QDateTime()> local;
};
void DefineRelogios(Relogios relogios);

// ---- session parameters ----
inline constexpr const char* SqlLeSessao =
    "select * from zepra.zepra_session where name like '*BDE*%' order by n_value";
inline constexpr const char* SqlApagaSessao =
    "delete from zepra.zepra_session where name like '*BDE*%'";
/// Reads the host's "*BDE*" session rows in n_value order as "NAME=VALUE" lines (the marker
/// removed from the names), then deletes them — only after all were read, in one transaction
/// (a savepoint inside the host's own transaction).
QString LeParametrosSessao(const db::Connection& conexao);

// ---- entry points (their C++ bodies; the exported C functions catch what these throw) ----
/// Load-time creation: the Qt application when the host has none, F_Erro, DataModule_Library,
/// the short date format. Runs once until LibExit.
void InicializaModulo();
bool ModuloInicializado();
void DBSync(PGconn* host);
void Ex_F_IntegracaoPedidosRoteirizacao(bool modal);
void LibExit();
/// An error that escaped an entry point: shown by the error window when it exists, else
/// written to the standard error output; a silent abort shows nothing. Never throws.
void ReportaErroEntrada(const std::exception_ptr& erro) noexcept;

} // namespace zepra::host
