#pragma once
// The routing window "Integração Roteirização" on screen: the controls of the window's core
// (routing/integracao_pedidos_roteirizacao.h), mirrored from its state after every change
// it reports, with the user's edits written back before each handler runs.
#include "common/db/connection.h"
#include "common/forms/views/global_form5.h"
#include "common/qtui/qt_interaction.h"
#include "common/views/grid_printer.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QModelIndex;
class QShowEvent;
class QDateEdit;
class QFrame;
class QHideEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QUrl;

namespace zepra::views {
class GridWidget;
}

namespace zepra::routing::views {

class TF_RoteirizadosDetalhes;

class TF_IntegracaoPedidosRoteirizacao : public forms::TF_Single_Form5 {
    Q_OBJECT
    // first: the core talks through it from its first handler on
    qtui::QtInteraction interacao_;
    routing::TF_IntegracaoPedidosRoteirizacao nucleo_;

public:
    /// Text shown by the operations that this build of the module does not carry yet.
    static const QString MsgOperacaoIndisponivel;

    /// Creates the window on the connection (its creation handler runs here) and makes it
    /// the module's routing window (F_IntegracaoPedidosRoteirizacao) while it lives.
    explicit TF_IntegracaoPedidosRoteirizacao(const db::Connection& conexao,
                                              QWidget* parent = nullptr);
    ~TF_IntegracaoPedidosRoteirizacao() override;

    routing::TF_IntegracaoPedidosRoteirizacao& Nucleo() noexcept { return nucleo_; }
    qtui::QtInteraction& Interacao() noexcept { return interacao_; }

    // ---- tool bar (B_Sair inherited) ----
    QToolButton* B_Localizar;
    QToolButton* B_Gerar;
    QToolButton* B_ProcessarRetorno;

    // ---- pages ----
    QTabWidget* pgPrincipal;
    QWidget* tabPedidos;
    QWidget* tbCargaInicial;

    QFrame* pnlTop;
    QLabel* lblEmpresa;
    QComboBox* cmbEmpresa;
    QLabel* lblPeriodo;
    QDateEdit* edtDataInicial;
    QDateEdit* edtDataFinal;

    QTabWidget* pgPedidos;
    QWidget* tabPedidoPendente;
    QWidget* tabPedidosInconsistente;
    QWidget* tabPedidoEnviado;
    QWidget* tabPedidoRoteirizado;

    zepra::views::GridWidget* cxGridPendentes;
    /// Under each order list: its orders, the ticked ones and their weight, volumes and value.
    QLabel* lblResumoPendentes;
    QLabel* lblResumoInconsistentes;
    QLabel* lblResumoEnviados;
    QFrame* pnlBotoesSelecao;
    QPushButton* b_SelecionarTodos;
    QPushButton* b_DesmarcarTodos;
    QPushButton* b_InverterSelecao;
    QPushButton* btnExportaExcel;
    /// "Histórico" of the focused order, under each order list.
    QPushButton* btnHistoricoPendentes;
    QPushButton* btnHistoricoInconsistentes;
    QPushButton* btnHistoricoEnviados;

    QFrame* pnlBarraInconsistentes;
    QPushButton* SpeedButton3;
    zepra::views::GridWidget* cxGridInconsistentes;

    zepra::views::GridWidget* cxGridEnviados;
    QFrame* pnlBotoesSelecaoEnviados;
    QPushButton* b_SelecionarTodosEnviados;
    QPushButton* b_DesmarcarTodosEnviados;
    QPushButton* b_InverterSelecaoEnviados;
    QPushButton* SpeedButton1;

    QFrame* Panel1;
    QToolButton* btnDetalhesRota;
    QToolButton* btnExcluirRota;
    QToolButton* btnVisualizarArq;
    zepra::views::GridWidget* cxGridRota;

    QTabWidget* pgCargaInicial;
    QWidget* tbProdutos;
    QWidget* tbVeiculos;
    QWidget* tbCargaClientes;

    QPushButton* btnCargaProdutos;
    zepra::views::GridWidget* cxGridProdutos;
    QPushButton* btnSelecionarTodosProdutos;
    QPushButton* btnDesmarcarTodosProdutos;
    QPushButton* btnInverterSelecaoProdutos;

    QPushButton* btnCargaVeiculos;
    zepra::views::GridWidget* cxGridVeiculos;
    QPushButton* btnSelecionarTodosVeiculos;
    QPushButton* btnDesmarcarTodosVeiculos;
    QPushButton* btnInverterSelecaoVeiculos;

    QPushButton* SpeedButton2;
    QLabel* lblClientesFaturamento;
    QDateEdit* cxDtInicialCargaDados;
    QLabel* lblE;
    QDateEdit* cxDtFinalCargaDados;
    zepra::views::GridWidget* cxGridCargaClientes;

    // ---- progress panel ----
    QFrame* pnlProgressBar;
    QProgressBar* cxProgressBar;
    QLabel* cxLblProgressBar;

    /// The route details window, created with this window and living as long as it.
    TF_RoteirizadosDetalhes* F_RoteirizadosDetalhes;

    /// How a stored return file is opened: by default AbreComProgramaDoSistema.
    std::function<void(const QString& caminho)> AbreArquivoExterno;
    /// Hands a file to the desktop's program for its type (QDesktopServices by default);
    /// false when none took it.
    std::function<bool(const QUrl& arquivo)> AbreUrl;
    /// Opens the file with the desktop's program; tells the user when that is not possible.
    void AbreComProgramaDoSistema(const QString& caminho);
    /// What heads the printed pages of a list: the page, the company shown and the period the
    /// list was searched for.
    zepra::views::GridPrinter::Heading CabecalhoImpressao(const grid::Grid& grade) const;
    /// Text of the line under an order list's grid (what the labels show).
    QString TextoResumo(const zepra::views::GridWidget& grade) const;

    /// The core's show handler, then the controls follow its state.
    void FormShow() override;

    /// Makes every control show the core's state (captions, visibility, pages, company,
    /// dates, progress panel, grids).
    void Sincroniza();
    /// Writes the user's own edits (company, dates, active pages) into the core's state.
    void LeControles();

    /// Where the user's choices of this window are kept, asked when it opens; unset keeps
    /// none. The module sets ArquivoPreferenciasPadrao when it loads.
    static std::function<QString()>& ArquivoPreferencias();
    /// An INI file in the user's configuration folder.
    static QString ArquivoPreferenciasPadrao();
    /// Brings back the user's last company, period length, order page, and each list's sort
    /// and column widths.
    void RestauraPreferencias();
    /// Keeps them for the next opening, under the connected user.
    void GravaPreferencias();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct MarcaGrade {
        bool aberta = false;
        unsigned long long versao = 0;
        QString definicao;
    };

    QAction* acaoProcessarRetorno_ = nullptr;
    QAction* separadorProcessarRetorno_ = nullptr;
    size_t observador_ = 0;
    bool sincronizando_ = false;
    bool sincronizarDeNovo_ = false;
    unsigned long long versaoEmpresas_ = ~0ULL;
    std::map<zepra::views::GridWidget*, MarcaGrade> marcas_;
    QString usuarioPreferencias_;  // empty until the user's choices were read
    QString arquivoPreferencias_;
    /// Saved sorts waiting for their list's first search (a closed list has no fields).
    std::map<zepra::views::GridWidget*, std::pair<QString, bool>> ordensPendentes_;

    void MontaTela();
    void LigaEventos();
    void SincronizaUmaVez();
    void SincronizaGrade(zepra::views::GridWidget& grade);
    std::vector<zepra::views::GridWidget*> Grades() const;
    /// Runs a handler body with the user's edits written first; errors go to the module's
    /// error window.
    template <class F>
    void Executa(F&& corpo);
    void OperacaoIndisponivel();
    void MostraInconsistencias(const QModelIndex& indice);
    void AtualizaResumos();
    /// The history of the order focused in the grid.
    void MostraHistorico(const zepra::views::GridWidget& grade);
};

} // namespace zepra::routing::views
