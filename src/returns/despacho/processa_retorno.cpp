// "&Processar Retorno" of the routing window: where the routing system's answer comes from
// and which import turns it into manifests, by the company's layout.
#include "returns/importacao_rotas.h"

#include "routing/handoff_ravex.h"
#include "routing/integracao_pedidos_roteirizacao.h"

#include <memory>

#ifdef ZEPRA_COM_VISILOG
#include "returns/visilog/processa_retorno_visilog.h"
#endif

namespace zepra::routing {

const QString TF_IntegracaoPedidosRoteirizacao::MsgConfirmaRetorno =
    QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString TF_IntegracaoPedidosRoteirizacao::MsgRetornoSemEmpresa =
    QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.");
// %1 receives the name of the layout.
const QString TF_IntegracaoPedidosRoteirizacao::MsgRetornoIndisponivel = QStringLiteral(
    "A importação do retorno do layout %1 ainda não está disponível nesta versão do módulo.");

namespace {

const QString kTituloAbrir = QStringLiteral("Arquivo de Retorno");
const QString kFiltroTexto = QStringLiteral("Arquivos de Texto (*.txt)|*.TXT");

} // namespace

// Each layout takes its own path: Visilog and Ravex are handed over whole and return early, while
// Pathfind and Roadnet read a text file chosen by the user and share the steps at the end.
void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick() {
    if (!ui_.confirm(MsgConfirmaRetorno)) return;
    const int layout = Layout();
    // Takes Visilog as the lowest layout value and Roadnet as the highest; anything outside ends
    // without a message.
    if (layout < LayoutVisilog || layout > LayoutRoadnet) return;
    // No selection and company 0 are treated alike.
    if (!estado.cmbEmpresa || *estado.cmbEmpresa == 0) {
        ui_.message(MessageKind::Information, MsgRetornoSemEmpresa);
        if (ganchos.FocaEmpresa) ganchos.FocaEmpresa();
        return;
    }
    const int empresa = *estado.cmbEmpresa;

#ifdef ZEPRA_COM_VISILOG
    if (layout == LayoutVisilog) {
        // The list is searched again only when the answer held routes.
        if (!returns::visilog::ProcessaRetornoVisilog(*this).semRotas) {
            qryRetornoBeforeOpen();
            AbreLista(qryRetorno, cxGridRotaDBTableView1);
            Notifica();
        }
        return;
    }
#endif
    if (layout == LayoutRavex) {
        // the trip-monitoring window fetches the routes, creates the manifests, shows its
        // lines; the lists are searched again afterwards
        ProcessaRetornoRavex(*this);
        return;
    }
    // Reached only in a build without ZEPRA_COM_VISILOG, as the block above returns for this
    // layout.
    if (layout == LayoutVisilog) {
        ui_.message(MessageKind::Information, MsgRetornoIndisponivel.arg(QStringLiteral("Visilog")));
        return;
    }

    const QString caminho = ui_.chooseOpenFile(kTituloAbrir, kFiltroTexto);
    // An empty path means the dialog was cancelled; nothing has been read or changed so far.
    if (caminho.isEmpty()) return;
    const QVariant tipo = Parametro(QStringLiteral("ID_TIPO_DESPESA_PEDAGIO"));
    // A parameter without a value is passed on as 0, so the import never receives a null.
    const QVariant idTipoDespesaPedagio = tipo.isNull() ? QVariant(0) : tipo;

    std::unique_ptr<retornos::TImportacaoRotas> janela;
    double resultado = -1;
    if (layout == LayoutPathfind) {
        auto pathfind = std::make_unique<retornos::TF_ImportacaoPathFindRotas>(conn_, ui_);
        pathfind->idTipoDespesaPedagio = idTipoDespesaPedagio;
        // Both parameters must agree: monitoring set to 1 with integration layout "P" selects
        // processaRetorno14_6, and any other pair selects processaRetorno.
        const bool monitoramento =
            Parametro(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1 &&
            Parametro(QStringLiteral("LAYOUT_INTEGRACAO")).toString() == QLatin1String("P");
        resultado = monitoramento ? pathfind->processaRetorno14_6(caminho, empresa)
                                  : pathfind->processaRetorno(caminho, empresa);
        // The concrete type is needed only up to here; through the base pointer both imports share
        // the display step below.
        janela = std::move(pathfind);
    } else {
        // Pathfind, Ravex and Visilog are already dealt with, so this branch serves Roadnet.
        auto roadnet = std::make_unique<retornos::TF_ImportacaoRoadnetRotas>(conn_, ui_);
        roadnet->idTipoDespesaPedagio = idTipoDespesaPedagio;
        resultado = roadnet->processaRetorno(caminho, empresa);
        janela = std::move(roadnet);
    }
    // Only a result of 0 opens the import's window; the list below is searched again whatever the
    // result.
    if (resultado == 0) janela->MostraModal();

    qryRetornoBeforeOpen();
    AbreLista(qryRetorno, cxGridRotaDBTableView1);
    Notifica();
}

} // namespace zepra::routing
