#pragma once
// The trip-monitoring window "Integração Monitoramento de Viagens" on screen: the manifest
// header, the operations panel and the progress panel whose coloured lines the window core
// writes. While shown it is the core's user-interaction channel: lines land in its panel and
// every line repaints it; questions and messages go on to the opener's channel.
#include "common/forms/views/global_form5.h"
#include "common/interaction.h"
#include "monitoring/integracao_monitoramento_viagens.h"

#include <functional>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace zepra::monitoring::views {

class TF_IntegracaoMonitoramentoViagens : public forms::TF_Single_Form5, private UserInteraction {
    Q_OBJECT
public:
    explicit TF_IntegracaoMonitoramentoViagens(monitoring::TF_IntegracaoMonitoramentoViagens& nucleo,
                                              QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    QFrame* pnlRomaneio;
    QLabel* lblRomaneio;
    QLabel* lblTransportador;
    QLabel* lblPlaca;
    QFrame* pnlOperacoes;
    QPushButton* btn_Envia;
    QPushButton* btnCorrige;
    QPushButton* btnCancela;
    QPushButton* btnEnviaCarga;
    QPushButton* btnEnviaPedidos;
    QPushButton* btnProcessaRetorno;
    QPushButton* btnCancelaRota;
    QGroupBox* pnlProgresso;
    QTextEdit* memoRetorno;
    /// Shown when the last operation stopped on a platform call left without an answer.
    QFrame* pnlChamadaSemResposta;
    QLabel* lblChamadaSemResposta;
    QPushButton* btnReenviar;
    QPushButton* btnRegistrarId;

    /// The core's show step, then the panels follow its state.
    void FormShow() override;
    monitoring::TF_IntegracaoMonitoramentoViagens& Nucleo() noexcept { return nucleo_; }

    /// Panels and caption from the core's state.
    void Sincroniza();
    /// Runs a core handler with this window as the core's channel (its lines land here).
    void Executa(const std::function<void()>& acao);
    /// "Reenviar": after the user confirms that the platform does not hold the record, it is
    /// sent again.
    void btnReenviarClick();
    /// "Registrar Id": the id the user read on the platform (asked here; for the Pathfind
    /// confirmation a Yes is enough) is recorded and the operation goes on.
    void btnRegistrarIdClick();
    /// How the id is asked (replaceable in tests); empty when cancelled.
    std::function<QString(const QString& pergunta)> PerguntaId;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    monitoring::TF_IntegracaoMonitoramentoViagens& nucleo_;
    UserInteraction* anterior_ = nullptr;
    bool rodando_ = false;
    size_t linhasMostradas_ = 0;

    bool confirm(const QString& text) override;
    void message(MessageKind kind, const QString& text) override;
    QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder) override;
    QString chooseSaveFile(const QString& title, const QString& filter, const QString& folder) override;
    void setProgress(long long position, long long maximum) override;
    void setProgressLabel(const QString& text) override;
    void logLine(const QString& text, LogColor color) override;
    void processEvents() override;
};

/// The routing hand-offs show this window: shown, the action run with the panel repainting
/// after each line, hidden, then shown modally (through the module's modal runner) until the
/// user closes it.
void ExecutaComoJanela(monitoring::TF_IntegracaoMonitoramentoViagens& nucleo, const std::function<void()>& acao,
                       QWidget* parent = nullptr);

/// Makes every routing hand-off of the module show this window (over the active window).
void RegistraJanelaMonitoramento();

} // namespace zepra::monitoring::views
