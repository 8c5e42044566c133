#pragma once
// The window of the batch SEFAZ client check ("Consulta Cliente Sefaz"): the order being
// checked and a progress bar on top, one coloured result row per order below. The check runs
// when the window is shown and the user closes it when done. The window is the check's
// user-interaction channel while it is up: progress and the label come here, messages go on
// to the channel the check had.
#include "common/forms/views/global_form5.h"
#include "common/interaction.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"

#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QProgressBar;

namespace zepra::views {
class GridWidget;
}

namespace zepra::registry::views {

class TF_ConsultaClienteSefazMultiSelecao : public forms::TF_Single_Form5, private UserInteraction {
    Q_OBJECT
public:
    explicit TF_ConsultaClienteSefazMultiSelecao(registry::TF_ConsultaClienteSefazMultiSelecao& nucleo,
                                                 QWidget* parent = nullptr);
    ~TF_ConsultaClienteSefazMultiSelecao() override;

    QFrame* pnlTop;
    QLabel* lblConsultandoPedido;
    QProgressBar* barraProgressoConsulta;
    zepra::views::GridWidget* cxGridConsulta;

    /// Base behaviour, then the check once the window has been painted.
    void FormShow() override;
    /// Whether the check of this showing has ended (normally or by an error).
    bool Concluida() const noexcept { return concluida_; }
    /// An error that escaped the check (rethrown to the opener after the window closes).
    std::exception_ptr Erro() const noexcept { return erro_; }
    registry::TF_ConsultaClienteSefazMultiSelecao& Nucleo() noexcept { return nucleo_; }

protected:
    /// Closing waits for the running check; then FormClose.
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    registry::TF_ConsultaClienteSefazMultiSelecao& nucleo_;
    bool rodando_ = false;
    bool concluida_ = false;
    std::exception_ptr erro_;
    size_t linhasMostradas_ = 0;

    void executaConsulta();
    void atualizaGrade();

    // the check's channel while the window is up
    bool confirm(const QString& text) override;
    bool ask(MessageKind kind, const QString& text) override;
    void message(MessageKind kind, const QString& text) override;
    QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder) override;
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder) override;
    void setProgress(long long position, long long maximum) override;
    void setProgressLabel(const QString& text) override;
    void logLine(const QString& text, LogColor color) override;
    void processEvents() override;

    UserInteraction* anterior_ = nullptr;
};

/// Shows the window modally (through the module's modal runner) for a check; an error that
/// escaped the check is rethrown after the window is closed.
void MostraConsultaClienteSefaz(registry::TF_ConsultaClienteSefazMultiSelecao& nucleo,
                                QWidget* parent = nullptr);

/// Makes every gerenciaConsultaClienteSefaz of the module show this window (over `parent`).
/// Done once by the Qt layer; callable again.
void RegistraJanelaConsultaSefaz(QWidget* parent = nullptr);
/// The same, over the window `pai` names when the check is shown (null: no owner).
void RegistraJanelaConsultaSefaz(std::function<QWidget*()> pai);

} // namespace zepra::registry::views
