#pragma once
// The route import windows without their widgets: "Importação Pathfind Inconsistências"
// (TF_ImportacaoPathFindRotas) and "Importação Roadnet Inconsistências"
// (TF_ImportacaoRoadnetRotas). Each reads its return file, hands the parsed routes to the
// importer core and tells the user the outcome; when the import ends with inconsistencies
// the dispatcher shows the window, whose grid lists them (Pedido, Placa, Mensagem) and can be
// exported to Excel. The window, the command line and the tests call the same objects.
#include "importador_retorno.h"
#include "leitor_pathfind.h"
#include "planos.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/grid.h"
#include "common/interaction.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace zepra::retornos {

inline const QString MsgImportadoSucesso = QStringLiteral("Arquivo importado com sucesso!");
inline const QString MsgPedidosInconsistentes = QStringLiteral(
    "Os pedidos listados não foram importados, existe(m) inconsistência(s) nos dados! Favor verique.");
/// Followed by the error's text.
inline const QString MsgFalhaImportacao =
    QStringLiteral("Não foi possível importar o arquivo. Ocorreu o seguinte erro: ");
inline const QString MsgMesmoIdRoute =
    QStringLiteral("Atenção, todos os pedidos devem ter o mesmo idRoute.");
inline const QString MsgArquivoVazio =
    QStringLiteral("Não foi possível importar o arquivo!\rO arquivo selecionado está vazio.");
inline const QString MsgArquivoSemPedidos = QStringLiteral(
    "Não foi possível importar o arquivo!\rO arquivo selecionado não tem nenhuma linha de pedido.");
/// Check-only run that would import: %1 manifests, %2 orders.
inline const QString MsgVerificacaoConcluida = QStringLiteral(
    "Verificação concluída: o arquivo pode ser importado (%1 romaneio(s), %2 pedido(s)). "
    "Nada foi gravado.");

/// The largest return file read (64 MiB, far beyond any routing plan).
inline constexpr qint64 kTamanhoMaximoRetorno = 64LL * 1024 * 1024;

/// The bytes of a return file. Throws std::runtime_error with a Portuguese reason when it does
/// not exist, is no regular file (a folder, a FIFO, a device: refused before it is opened, so
/// nothing waits for a writer), cannot be opened (a loop of symbolic links, no permission) or
/// read, or exceeds kTamanhoMaximoRetorno.
QByteArray LeArquivoRetorno(const QString& caminho);

/// The file name without its folder (after the last '/' or '\').
QString NomeSemPasta(const QString& caminho);

/// What the route import windows share: the inconsistency list, its export, the toll expense
/// type and the outcome messages.
class TImportacaoRotas {
public:
    TImportacaoRotas(const db::Connection& conn, UserInteraction& ui, QString caption);
    virtual ~TImportacaoRotas() = default;
    TImportacaoRotas(const TImportacaoRotas&) = delete;
    TImportacaoRotas& operator=(const TImportacaoRotas&) = delete;

    QString Caption;
    /// Expense type of the tolls, set by the dispatcher (0 when not configured).
    QVariant idTipoDespesaPedagio = 0;
    /// Check only: the whole import runs and is rolled back; nothing is written.
    bool SomenteVerificar = false;
    /// Read the manifests back into Resultado().romaneios (the command line prints them).
    bool DetalhaRomaneios = false;

    /// Inconsistencies of the last import, in memory only: ID_INCONSISTENCIA,
    /// SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, DESCRICAO_INCONSISTENCIA (at most 250
    /// characters), CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA, LINHA (line of the file).
    db::Dataset qryInconsistencias;
    /// Pedido, Placa, Mensagem.
    grid::Grid cxGridInconsistenciasDBTV;

    /// Excel export of the inconsistency grid (file chosen by the user).
    void btnExportarExcelClick();

    /// Shows the window modally (the dispatcher does it when the result is 0) through
    /// MostraJanelaPadrao; without one (no Qt layer) nothing is shown.
    void MostraModal();
    /// How the module shows an import window, installed by the Qt layer.
    static inline std::function<void(TImportacaoRotas&)> MostraJanelaPadrao;

    /// Everything the last import did (also for refusals before the core ran); its
    /// inconsistencies are the rows of qryInconsistencias.
    const ResultadoImportacao& Resultado() const noexcept { return resultado_; }
    const db::Connection& Conexao() const noexcept { return conn_; }
    UserInteraction& Interacao() const noexcept { return ui_; }

protected:
    const db::Connection& conn_;
    UserInteraction& ui_;
    ResultadoImportacao resultado_;

    /// Empties the list and the last outcome.
    void Inicia();
    /// A refusal of the file before the core ran: the message (one only), result -1.
    double Recusa(const QString& mensagem, MessageKind tipo = MessageKind::Information);
    /// A failure before the core ran: "Não foi possível importar o arquivo…", result -1.
    double Falha(const QString& texto);
    /// Runs the core on the plan and tells the user the outcome; returns the importer result.
    /// The plan and the profile are let go before the outcome is listed.
    double Importa(int empresa, PerfilImportacao perfil, PlanoImportacao plano);
    /// Messages and list of a core outcome; the inconsistencies move into qryInconsistencias
    /// (Resultado().inconsistencias is left empty).
    double Conclui(ResultadoImportacao resultado, int empresa);
};

class TF_ImportacaoPathFindRotas : public TImportacaoRotas {
public:
    TF_ImportacaoPathFindRotas(const db::Connection& conn, UserInteraction& ui);

    /// Imports the standard Pathfind return file at `caminho` for the company: the new return
    /// id, 0 (inconsistencies: show the window) or -1 (failed or refused; the user was told).
    double processaRetorno(const QString& caminho, int codigo_empresa);
    /// The same for the trip-monitoring layout: every order must carry the route id of the
    /// file's first order line, else "Atenção, todos os pedidos devem ter o mesmo idRoute." and -1.
    double processaRetorno14_6(const QString& caminho, int codigo_empresa);

private:
    double Processa(const QString& caminho, int empresa, LayoutPathfind layout);
};

class TF_ImportacaoRoadnetRotas : public TImportacaoRotas {
public:
    TF_ImportacaoRoadnetRotas(const db::Connection& conn, UserInteraction& ui);

    /// Imports the Roadnet return file at `caminho` for the company (results as Pathfind's).
    double processaRetorno(const QString& caminho, int codigo_empresa);
};

} // namespace zepra::retornos
