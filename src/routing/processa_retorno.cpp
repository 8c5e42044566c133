// "&Processar Retorno" of the routing window: where the routing system's answer comes from
// and which import turns it into manifests, by the company's layout.
#include "processa_retorno.h"

#include "handoff_ravex.h"


namespace zepra::routing {

const QString TF_IntegracaoPedidosRoteirizacao::MsgConfirmaRetorno =
    QStringLiteral("Deseja Confirmar o Processo de Retorno?");
const QString TF_IntegracaoPedidosRoteirizacao::MsgRetornoSemEmpresa =
    QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação.");

namespace {

const QString kTituloAbrir = QStringLiteral("Arquivo de Retorno");
const QString kFiltroTexto = QStringLiteral("Arquivos de Texto (*.txt)|*.TXT");

} // namespace

// The lambda holds the window by reference, so it may be called only while janela exists. Values
// are fetched by column name through Parametro.
retornos::ParametrosRetorno ParametrosRetornoDa(const TF_IntegracaoPedidosRoteirizacao& janela) {
    return retornos::ParametrosRetornoDe([&janela](const QString& coluna) { return janela.Parametro(coluna); });
}

returns::visilog::PedidoRetornoVisilog PedidoRetornoVisilogDa(const TF_IntegracaoPedidosRoteirizacao& janela) {
    const retornos::ParametrosRetorno p = ParametrosRetornoDa(janela);
    // The braces fill the request by position, so the order here must follow its fields. A missing
    // company becomes 0, but the button handler turns away both cases before it gets here.
    return {janela.estado.cmbEmpresa.value_or(0), p.usuarioVisilog, p.senhaVisilog, janela.estado.edtDataInicial,
            janela.estado.edtDataFinal};
}

void TF_IntegracaoPedidosRoteirizacao::B_ProcessarRetornoClick() {
    if (!ui_.confirm(MsgConfirmaRetorno)) return;
    const int layout = Layout();
    // The range test relies on the layout constants being consecutive. Any layout outside it ends
    // quietly, even after the user has confirmed.
    if (layout < LayoutVisilog || layout > LayoutRoadnet) return;
    // No selection and company 0 are treated alike, so the dereference below is reached only with
    // a value.
    if (!estado.cmbEmpresa || *estado.cmbEmpresa == 0) {
        ui_.message(MessageKind::Information, MsgRetornoSemEmpresa);
        if (ganchos.FocaEmpresa) ganchos.FocaEmpresa();
        return;
    }
    const int empresa = *estado.cmbEmpresa;

    if (layout == LayoutVisilog) {
        // With semRotas set the import brought nothing to show, so the lists stay as they are and
        // Notifica is not called.
        if (!returns::visilog::ProcessaRetornoVisilog(conn_, ui_, PedidoRetornoVisilogDa(*this)).semRotas) {
            qryRetornoBeforeOpen();
            AbreLista(qryRetorno, cxGridRotaDBTableView1);
            Notifica();
        }
        return;
    }
    if (layout == LayoutRavex) {
        // the trip-monitoring window fetches the routes, creates the manifests, shows its
        // lines; the lists are searched again afterwards
        ProcessaRetornoRavex(*this);
        return;
    }

    const QString caminho = ui_.chooseOpenFile(kTituloAbrir, kFiltroTexto);
    // An empty path means the dialog was cancelled: nothing is imported and the lists are not
    // reopened.
    if (caminho.isEmpty()) return;
    const retornos::ParametrosRetorno parametros = ParametrosRetornoDa(*this);
    retornos::OpcoesArquivoRetorno opcoes;
    // Visilog and Ravex have already returned, so one import serves the remaining layouts and this
    // flag tells Roadnet from the others.
    opcoes.roadnet = layout == LayoutRoadnet;
    opcoes.monitoramento = parametros.monitoramento;
    opcoes.idTipoDespesaPedagio = parametros.idTipoDespesaPedagio;
    const auto importacao = retornos::ImportaArquivoRetorno({conn_, empresa, &ui_, nullptr}, caminho, opcoes);
    // The importacao pointer is followed only when resultado is 0. The list is reopened below for
    // other results too.
    if (importacao.resultado == 0) importacao.importacao->MostraModal();

    qryRetornoBeforeOpen();
    AbreLista(qryRetorno, cxGridRotaDBTableView1);
    Notifica();
}

} // namespace zepra::routing
