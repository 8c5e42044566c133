#pragma once
// The batch SEFAZ client check before a remittance of pending orders (unit
// U_ConsultaClienteSefazMultiSelecao), without its widgets. For every ticked order whose
// category asks for it, the client's registration is queried; a client no longer enabled
// gets an occurrence and a block-history row, its order is marked blocked and unticked in
// the routing window's pending list, so the generation that follows leaves it out. Progress
// and the current order go through the user-interaction channel; one result row per order
// goes to memPedidos, which the window's grid shows.
#include "sefaz.h"

#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/grid.h"
#include "common/interaction.h"

#include <QString>

#include <QDate>

#include <exception>
#include <functional>
#include <memory>

namespace zepra::registry {

class TF_ConsultaClienteSefazMultiSelecao {
public:
    // ---- the window's texts ----
    static const QString Caption;               ///< "Consulta Cliente Sefaz"
    static const QString CaptionConsultando;    ///< "Consultando Pedido..."
    static const QString TextoConsultando;      ///< "Consultando o Pedido... " + order
    static const QString SituacaoHabilitado;    ///< "HABILITADO"
    static const QString SituacaoBloqueado;     ///< "BLOQUEADO"
    static const QString SituacaoIsento;        ///< "ISENTO"
    static const QString SituacaoErro;          ///< "***ERRO NA CONSULTA A SEFAZ***"
    static const QString HistoricoOcorrencia;   ///< "Consulta Automática Sefaz"
    static const QString MotivoBloqueio;        ///< "NEGATIVADO - INATIVO NA SEFAZ"

    /// The check over `Q_Pedidos`, the routing window's pending list (fields SELECIONADO,
    /// CONSULTA_SEFAZ, SEQUENCIAL_PEDIDO, CGC, UF, TIPO_PESSOA, CODIGO_EMPRESA, CODIGO_CLIENTE,
    /// REPRESENTANTE), on the window's connection and channel:
    ///   TF_ConsultaClienteSefazMultiSelecao f(janela.Conexao(), janela.Interacao(), janela.Q_Pedidos);
    /// Runs FormCreate.
    TF_ConsultaClienteSefazMultiSelecao(const db::Connection& conn, UserInteraction& ui,
                                        db::Dataset& Q_Pedidos);
    ~TF_ConsultaClienteSefazMultiSelecao();
    TF_ConsultaClienteSefazMultiSelecao(const TF_ConsultaClienteSefazMultiSelecao&) = delete;
    TF_ConsultaClienteSefazMultiSelecao& operator=(const TF_ConsultaClienteSefazMultiSelecao&) = delete;

    /// Result rows: PEDIDO, CLIENTE, SITUACAO, BLOQUEADO, COR, and what the user reads the
    /// client by: NOME_CLIENTE (code and corporate name), DOCUMENTO (CNPJ or CPF as stored),
    /// MOTIVO (why an error row failed).
    db::Dataset memPedidos;
    /// What the window's grid shows of memPedidos (CLIENTE and COR hidden, rows coloured by
    /// COR).
    grid::Grid cxGridConsultaView;
    /// The current order's client was found blocked.
    bool bloqueado = false;
    /// Caption of lblConsultandoPedido.
    QString lblConsultandoPedido;

    /// Shows the window modally; its FormShow runs the check. Unset: the module's default
    /// (MostraJanelaPadrao) or, without one, the check runs without a window.
    std::function<void(TF_ConsultaClienteSefazMultiSelecao&)> MostraModal;
    /// The module's way of showing the window, installed by the Qt layer once.
    static inline std::function<void(TF_ConsultaClienteSefazMultiSelecao&)> MostraJanelaPadrao;
    /// Suspends (true) and resumes (false) the pending grid's repainting around the walks.
    std::function<void(bool)> SuspendeGradePedidos;

    /// Entry point of the generation: shows the window only when a ticked order needs the
    /// check, and returns when it is closed. Otherwise clears `bloqueado` and shows nothing.
    void gerenciaConsultaClienteSefaz();

    // ---- window life ----
    /// Creates the hidden registry query window.
    void FormCreate();
    /// Empties the result rows, resets the progress and the label, runs the check.
    void FormShow();
    /// Clears F_ConsultaClienteSefazMultiSelecao when it names this window.
    void FormClose();
    /// Frees the registry query window.
    void FormDestroy();

    /// Text colour of a result row by its COR ("Green", "Red", anything else black).
    grid::Color cxGridConsultaViewCustomDrawCell(size_t linha) const;

    /// The registry query window (exists between FormCreate and FormDestroy).
    TF_SEFAZ* F_SEFAZ() const noexcept { return sefaz_.get(); }
    db::Dataset& Q_Pedidos() noexcept { return pedidos_; }
    const db::Connection& Conexao() const noexcept { return conn_; }
    /// The channel progress and messages go through; a window replaces it while shown.
    UserInteraction& Interacao() const noexcept { return *ui_; }
    void DefineInteracao(UserInteraction* ui) { ui_ = ui ? ui : &uiOriginal_; }

    /// "%8d" of the client code, "-" and the representative.
    static QString TextoCliente(long long codigoCliente, const QString& representante);
    /// The occurrence's file name: the CGC as stored, the date as DDMMYYYY, ".xml".
    static QString NomeArquivoOcorrencia(const QString& cgc, const QDate& data);

private:
    const db::Connection& conn_;
    UserInteraction& uiOriginal_;
    UserInteraction* ui_;
    db::Dataset& pedidos_;
    std::unique_ptr<TF_SEFAZ> sefaz_;

    void consultarDadosSefaz();
    struct ClienteLinha {
        QString cliente;    ///< the CLIENTE text: code and salesman
        QString nome;       ///< code and corporate name
        QString documento;  ///< CNPJ / CPF as stored
    };
    void AdicionaLinha(const QVariant& pedido, const ClienteLinha& cliente, const QString& situacao,
                       const QString& bloqueadoTexto, const QString& cor, const QString& motivo = {});
    /// Why an order's check failed, in words for the user.
    QString MotivoErro(const std::exception& e) const;
    bool PrecisaConsulta(size_t linha) const;
    void AtualizaSituacaoPedido(const QVariant& pedido, const QString& situacao);
    void GravaOcorrencia(const QVariant& codigoCliente, const QString& cgc, const QString& xml);
    void GravaHistoricoBloqueio(const QVariant& codigoCliente);
    template <class F>
    auto Protegido(F&& passo);
};

/// The window of the running check, for the opener that releases it.
inline TF_ConsultaClienteSefazMultiSelecao* F_ConsultaClienteSefazMultiSelecao = nullptr;

} // namespace zepra::registry
