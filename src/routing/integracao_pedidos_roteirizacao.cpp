/*
 * Drives the window that exchanges orders, vehicles and customers with the routing platforms. The
 * chosen company leads everything: its parameters give the layout, and the layout decides the
 * captions and which pages exist. A search checks company and period, reads the list of the active
 * page together with the returns, and completes the grid columns. Changes are kept in `estado` and
 * announced through Notifica, so whoever shows the window only has to observe it. The parameters
 * must be loaded before a list is searched, and the lists are emptied when the company changes, so
 * that rows of two companies never mix.
 */
#include "integracao_pedidos_roteirizacao.h"

#include "arquivo_temporario.h"
#include "consultas_integracao.h"

#include "common/grid/excel_export.h"
#include "common/u_zepra.h"
#include "returns/operacoes_retorno.h"
#include "routing/remittance/consultas_remessa.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace zepra::routing {

const QString TF_IntegracaoPedidosRoteirizacao::CaptionPadrao =
    QStringLiteral("Integração Roteirização");
const QString TF_IntegracaoPedidosRoteirizacao::MsgSemInconsistentes =
    QStringLiteral("ATENÇÃO! Não existem dados inconsistentes visíveis para a impressão");
const QString TF_IntegracaoPedidosRoteirizacao::MsgPerguntaDesfazer = retornos::MsgPerguntaDesfazer;
const QString TF_IntegracaoPedidosRoteirizacao::MsgDesfazerRavex = retornos::MsgDesfazerRavex;
const QString TF_IntegracaoPedidosRoteirizacao::MsgRotaNaoDesfeita = retornos::MsgRotaNaoDesfeita;
const QString TF_IntegracaoPedidosRoteirizacao::MsgDesfazerConcluido = retornos::MsgDesfazerConcluido;
const QString TF_IntegracaoPedidosRoteirizacao::MsgSemEmpresa =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Selecione a empresa. Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgEmpresaSemPermissao = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! O usuário não tem permissão para trabalhar na empresa %1. "
    "Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgPeriodoSemData = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! Informe as datas inicial e final do período. Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgPeriodoInvertido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! A data inicial do período é posterior à data final. "
    "Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgNomeArquivoInvalido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! O retorno não tem um nome de arquivo válido. Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgErroMarcacao =
    QStringLiteral("Ocorreu o seguinte erro: ");

namespace {

const QString kSelecionado = QStringLiteral("SELECIONADO");
// Weights get thousands grouping and two decimals, volumes no decimals: 1234.5 is shown with a
// second decimal, 1234 volumes as a whole number.
const QString kFormatoPeso = QStringLiteral("##,##0.00");
const QString kFormatoQtde = QStringLiteral("##,##0");
const QString kEnviar = QStringLiteral("Enviar");
const QString kGerar = QStringLiteral("&Gerar");
const QString kGerarCarga = QStringLiteral("Gerar Carga");

// The columns the three order lists share, from the client's trade name to the volumes.
void adicionaColunasDoPedido(grid::GridDefinition& d) {
    d.addColumn("NOME_FANTAZIA", QStringLiteral("Nome Fantasia"));
    d.addColumn("BAIRRO", QStringLiteral("Bairro"));
    d.addColumn("CIDADE", QStringLiteral("Cidade"));
    d.addColumn("REPRESENTANTE", QStringLiteral("Vendedor"));
    d.addColumn("DATA_EMISSAO", QStringLiteral("Emissão"));
    d.addColumn("DATA_ENTREGA", QStringLiteral("Entrega"));
    d.addColumn("TOTAL_PESO", QStringLiteral("Peso"));
    d.addColumn("TOTAL_QTDE", QStringLiteral("Volumes"));
}

grid::GridDefinition definicaoPendentes() {
    grid::GridDefinition d;
    d.addCheckBoxColumn(kSelecionado);
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Razão Social"));
    adicionaColunasDoPedido(d);
    d.addColumn("NOME", QStringLiteral("Região Venda"));
    // SITUACAO is not among the columns added here; completaColunasOcultas adds it as a hidden one
    // if the query returns it.
    d.addRowColorWhen("SITUACAO", {QStringLiteral("C")}, grid::Color::red());
    return d;
}

grid::GridDefinition definicaoInconsistentes() {
    grid::GridDefinition d;
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"));
    d.addColumn("SITUACAO_SINTEGRA", QStringLiteral("Motivo"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Razão Social"));
    adicionaColunasDoPedido(d);
    d.addColumn("NOME", QStringLiteral("Região Venda"));
    return d;
}

grid::GridDefinition definicaoEnviados() {
    grid::GridDefinition d;
    d.addCheckBoxColumn(kSelecionado);
    d.addColumn("SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Cliente"));
    adicionaColunasDoPedido(d);
    d.addColumn("NOME_ARQUIVO", QStringLiteral("Arquivo"));
    d.addRowColorWhen("SITUACAO", {QStringLiteral("C"), QStringLiteral("R")}, grid::Color::red());
    return d;
}

grid::GridDefinition definicaoProdutos() {
    grid::GridDefinition d;
    d.addCheckBoxColumn(kSelecionado);
    d.addColumn("FAMILIA", QStringLiteral("Família"));
    d.addColumn("GRUPO", QStringLiteral("Grupo"));
    d.addHiddenColumn("CODIGO_GRUPO");
    d.addHiddenColumn("CODIGO_FAMILIA");
    return d;
}

grid::GridDefinition definicaoVeiculos() {
    grid::GridDefinition d;
    d.addCheckBoxColumn(kSelecionado);
    d.addColumn("CODIGO", QStringLiteral("Código"));
    // Hidden at first; Q_ParametrosAfterOpen shows it when the company uses Ravex and hides it
    // again for the other layouts.
    d.addColumn("ID_INTEGRACAO_RAVEX", QStringLiteral("ID Ravex")).visible = false;
    d.addColumn("DENOMINACAO", QStringLiteral("Descrição"));
    d.addColumn("NUMERO_PLACA", QStringLiteral("Placa"));
    d.addColumn("UF_PLACA", QStringLiteral("UF"));
    d.addColumn("MODELO", QStringLiteral("Modelo"));
    d.addColumn("PROPRIETARIO", QStringLiteral("Proprietário"));
    return d;
}

grid::GridDefinition definicaoClientes() {
    grid::GridDefinition d;
    d.addColumn("CODIGO_CLIENTE", QStringLiteral("Código"));
    d.addColumn("RAZAO_SOCIAL", QStringLiteral("Razão Social"));
    d.addColumn("ENDERECO", QStringLiteral("Endereço"));
    d.addColumn("CEP", QStringLiteral("CEP"));
    d.addColumn("MUNICIPIO", QStringLiteral("Cidade"));
    d.addColumn("ESTADO", QStringLiteral("UF"));
    return d;
}

grid::GridDefinition definicaoRetornos() {
    grid::GridDefinition d;
    d.addColumn("ID_RETORNO_ROTEIRIZADOR", QStringLiteral("Código"));
    d.addColumn("DATA_IMPORTACAO", QStringLiteral("Data Importação"));
    d.addColumn("INCONSISTENCIAS", QStringLiteral("Inconsistências"));
    d.addHiddenColumn("SITUACAODESC");
    d.addHiddenColumn("CODIGO_EMPRESA");
    d.addHiddenColumn("SITUACAO");
    d.addHiddenColumn("ARQUIVO");
    return d;
}

/// Every field of the list that the grid does not show yet gets a hidden column, so that the
/// operations reading the grid's rows find all of them.
void completaColunasOcultas(grid::Grid& grade) {
    // Columns already in the definition are skipped, so those set up with a caption keep it, and
    // the function can run after every opening of the list.
    for (const auto& c : grade.dataset().columns())
        if (!grade.definition().column(c.name)) grade.definition().addHiddenColumn(c.name.toUpper());
}

// No company becomes a null parameter instead of 0, which could be taken for a company code.
QVariant chaveOuNulo(const std::optional<int>& v) {
    return v ? QVariant(*v) : QVariant();
}

// An invalid date becomes a null parameter, so a list can be opened even when the period is
// incomplete.
QVariant dataOuNulo(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

} // namespace

// No list is opened here. The datasets receive their SQL and the grids their dataset and columns;
// the rows come with FormShow, a search or the first visit to a page.
TF_IntegracaoPedidosRoteirizacao::TF_IntegracaoPedidosRoteirizacao(const db::Connection& conn,
                                                                   UserInteraction& ui)
    : Q_Empresa(sql::Q_Empresa),
      Q_Parametros(sql::Q_Parametros),
      Q_Pedidos(sql::Q_Pedidos),
      Q_PedidosInconsistente(sql::Q_PedidosInconsistente),
      Q_PedidosEnviados(sql::Q_PedidosEnviados),
      qryProdutos(sql::qryProdutos),
      qryVeiculos(sql::qryVeiculos),
      Q_CargaIinicialCliente(remessa::sql::Q_CargaIinicialCliente),
      qryRetorno(sql::qryRetorno),
      cxGridPendentesDBTV(Q_Pedidos, definicaoPendentes()),
      cxGridInsocnsistentesDBTV(Q_PedidosInconsistente, definicaoInconsistentes()),
      cxGridEnviadosDBTV(Q_PedidosEnviados, definicaoEnviados()),
      cxGridProdutosDBTV(qryProdutos, definicaoProdutos()),
      cxGridVeiculosDBTV(qryVeiculos, definicaoVeiculos()),
      cxGridCargaClientesDBTV(Q_CargaIinicialCliente, definicaoClientes()),
      cxGridRotaDBTableView1(qryRetorno, definicaoRetornos()),
      PastaTemporaria(QDir::tempPath()),
      conn_(conn),
      ui_(ui) {}

TF_IntegracaoPedidosRoteirizacao::~TF_IntegracaoPedidosRoteirizacao() {
    // The global pointer is cleared only when it refers to this window, so destroying one instance
    // does not detach another that has taken its place.
    if (F_IntegracaoPedidosRoteirizacao == this) F_IntegracaoPedidosRoteirizacao = nullptr;
}

// ---- change notification ------------------------------------------------------------------

size_t TF_IntegracaoPedidosRoteirizacao::Observa(std::function<void()> observador) {
    // The counter only goes up, so the id of an observer that has left is not given to a later
    // one.
    const size_t id = proximoObservador_++;
    observadores_.emplace_back(id, std::move(observador));
    return id;
}

void TF_IntegracaoPedidosRoteirizacao::DeixaDeObservar(size_t id) {
    // An id that is not in the list removes nothing, so leaving twice has no effect.
    std::erase_if(observadores_, [id](const auto& o) { return o.first == id; });
}

void TF_IntegracaoPedidosRoteirizacao::Notifica() {
    // a copy: an observer may subscribe or leave while being told
    const auto lista = observadores_;
    // Since the loop runs over the copy, an observer removed during the round is still called in
    // it, and one added during the round is first told at the next change.
    for (const auto& o : lista)
        if (o.second) o.second();
}

// ---- window life ----------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::FormCreate() {
    // The details window is built once and kept. It receives a function instead of a layout
    // number, so it gets the layout of the company chosen at the moment it asks.
    if (!detalhes_)
        detalhes_ = std::make_unique<TF_RoteirizadosDetalhes>(conn_, [this] { return Layout(); });
    estado.pgPedidos = PaginaPedidos::Pendentes;
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::FormShow() {
    // The company list must be open before `locate` can look for the user's current company. When
    // that company is not listed, the combo stays empty and the searches refuse to run until one
    // is chosen.
    Q_Empresa.open(conn_);
    std::optional<int> atual;
    const int empresa = EmpresaAtual(conn_);
    if (Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresa)) atual = empresa;
    estado.cmbEmpresa = atual;
    cmbEmpresaCloseUp();

    // The periods are counted from the server's date, so a wrong clock on the workstation does not
    // shift them. With 31 March as today, the order period starts on 1 March.
    const QDate hoje = DataHoraServidor(conn_).date();
    estado.edtDataInicial = hoje.addDays(-30);
    estado.edtDataFinal = hoje;
    estado.cxDtInicialCargaDados = hoje.addDays(-360);
    estado.cxDtFinalCargaDados = hoje;

    estado.pgPrincipal = PaginaPrincipal::Pedidos;
    estado.pgPedidos = PaginaPedidos::Pendentes;
    AjustaPaginasAtivas();
    estado.pnlProgressBarVisible = false;
    Notifica();
}

QString TF_IntegracaoPedidosRoteirizacao::CaptionDoLayout(int layout) {
    switch (layout) {
    case LayoutRoteirizador: return QStringLiteral("Integração Pedidos Roteirizador");
    case LayoutVisilog: return QStringLiteral("Integração Pedidos - Visilog");
    case LayoutPathfind: return QStringLiteral("Integração Pedidos Pathfind");
    case LayoutRavex: return QStringLiteral("Integração Pedidos Ravex 2.0");
    case LayoutRoadnet: return QStringLiteral("Integração Pedidos Roadnet");
    // A layout with no case of its own gets the general caption.
    default: return CaptionPadrao;
    }
}

// ---- parameters and pages ---------------------------------------------------------------------

QVariant TF_IntegracaoPedidosRoteirizacao::Parametro(const QString& coluna) const {
    // Without an open parameter list or a current row the answer is a null value, which callers
    // must expect for a company that has no parameters.
    if (!Q_Parametros.isOpen() || Q_Parametros.currentRow() < 0) return {};
    return Q_Parametros.field(coluna);
}

// A missing or null parameter counts as layout 0. The value is read from the parameter row at each
// call, so it follows the company as soon as Q_Parametros is reopened.
int TF_IntegracaoPedidosRoteirizacao::Layout() const {
    const QVariant v = Parametro(QStringLiteral("LAYOUT_EXPORTACAO_DADOS"));
    return v.isNull() ? 0 : v.toInt();
}

// Must run whenever the company changes, also when it is set by code. It loads the parameters of
// the company, drops the lists of the previous one and lets Q_ParametrosAfterOpen adapt the
// window.
void TF_IntegracaoPedidosRoteirizacao::cmbEmpresaCloseUp() {
    Q_Parametros.params().set("CODIGO_EMPRESA", chaveOuNulo(estado.cmbEmpresa));
    Q_Parametros.open(conn_);
    // Choosing the same company again keeps rows and ticks; going from company 3 to 5 empties the
    // lists. If opening the parameters throws, empresaDasListas_ keeps its old value, so a search
    // with the new company comes through here again.
    if (empresaDasListas_ != estado.cmbEmpresa) EsvaziaListasDaEmpresa();
    empresaDasListas_ = estado.cmbEmpresa;
    Q_ParametrosAfterOpen();
}

void TF_IntegracaoPedidosRoteirizacao::EsvaziaListasDaEmpresa() {
    // rows (and ticks) of another company must never reach this company's remittance
    for (db::Dataset* lista : {&Q_Pedidos, &Q_PedidosInconsistente, &Q_PedidosEnviados,
                               &Q_CargaIinicialCliente, &qryRetorno})
        if (lista->isOpen()) lista->close();
    // With the returns closed there is no row whose file could be shown; drawing a row that has a
    // file enables the button again.
    estado.btnVisualizarArqEnabled = false;
}

// Does by code what choosing in the combo does. Without a company the current row of the company
// list stays where it is, while the parameters are reopened with a null company.
void TF_IntegracaoPedidosRoteirizacao::SelecionaEmpresa(std::optional<int> codigoEmpresa) {
    estado.cmbEmpresa = codigoEmpresa;
    if (codigoEmpresa && Q_Empresa.isOpen())
        Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), *codigoEmpresa);
    cmbEmpresaCloseUp();
}

// Turns the layout into captions and visible pages. It sets each of these flags on every call, so
// nothing from the previous company's layout remains.
void TF_IntegracaoPedidosRoteirizacao::Q_ParametrosAfterOpen() {
    const int layout = Layout();
    // The range tests here rely on the numeric order of the layout constants, from Visilog through
    // Pathfind and Ravex to Roadnet. A new layout placed inside that range gets these pages as
    // well.
    const bool retorno = layout >= LayoutVisilog && layout <= LayoutRoadnet;
    estado.B_ProcessarRetornoVisible = retorno;
    estado.tabPedidoRoteirizadoVisible = retorno;
    estado.tbCargaInicialVisible = layout >= LayoutPathfind && layout <= LayoutRoadnet;

    // caption, captions and pages follow the company chosen now, not the one shown first
    const bool ravex = layout == LayoutRavex;
    estado.Caption = CaptionDoLayout(layout);
    estado.B_GerarCaption = ravex ? kEnviar : kGerar;
    estado.btnCargaVeiculosCaption = ravex ? kEnviar : kGerarCarga;
    cxGridVeiculosDBTV.definition().setVisible("ID_INTEGRACAO_RAVEX", ravex);
    estado.tbProdutosVisible = !ravex;
    estado.tbVeiculosVisible = true;  // Roadnet hides it when the page is entered
    estado.tbCargaClientesVisible = !ravex;
    // Has to follow the visibility flags above, because it reads them to decide whether the active
    // pages can stay.
    AjustaPaginasAtivas();
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::AjustaPaginasAtivas() {
    // a page control never keeps a hidden page active
    if (estado.pgPedidos == PaginaPedidos::Roteirizados && !estado.tabPedidoRoteirizadoVisible)
        estado.pgPedidos = PaginaPedidos::Pendentes;
    if (estado.pgPrincipal == PaginaPrincipal::CargaInicial && !estado.tbCargaInicialVisible)
        estado.pgPrincipal = PaginaPrincipal::Pedidos;
    auto visivel = [this](PaginaCargaInicial p) {
        switch (p) {
        case PaginaCargaInicial::Produtos: return estado.tbProdutosVisible;
        case PaginaCargaInicial::Veiculos: return estado.tbVeiculosVisible;
        case PaginaCargaInicial::Clientes: return estado.tbCargaClientesVisible;
        }
        return false;
    };
    if (!visivel(estado.pgCargaInicial)) {
        // The first visible page in this order wins. Under Ravex, products and customers are
        // hidden, so a window that was on the products page moves to the vehicles.
        for (auto p : {PaginaCargaInicial::Produtos, PaginaCargaInicial::Veiculos,
                       PaginaCargaInicial::Clientes})
            if (visivel(p)) {
                estado.pgCargaInicial = p;
                break;
            }
    }
}

void TF_IntegracaoPedidosRoteirizacao::pgPrincipalChange() {
    if (estado.pgPrincipal != PaginaPrincipal::CargaInicial) return;
    // Roadnet uses products and customers but not vehicles. If the vehicles page was active,
    // AjustaPaginasAtivas moves to the products, and the call below then loads the page that is
    // really shown.
    if (Layout() == LayoutRoadnet) {
        estado.tbCargaClientesVisible = true;
        estado.tbProdutosVisible = true;
        estado.tbVeiculosVisible = false;
        AjustaPaginasAtivas();
    }
    pgCargaInicialChange();
}

// Products and vehicles are read on the first visit to their page and kept while they are open, so
// their ticks survive a change of page. The customers are not loaded here because they need a
// period; LocalizaClientesCarga reads them.
void TF_IntegracaoPedidosRoteirizacao::pgCargaInicialChange() {
    if (estado.pgCargaInicial == PaginaCargaInicial::Produtos && !qryProdutos.isOpen())
        AbreLista(qryProdutos, cxGridProdutosDBTV);
    else if (estado.pgCargaInicial == PaginaCargaInicial::Veiculos && !qryVeiculos.isOpen())
        AbreLista(qryVeiculos, cxGridVeiculosDBTV);
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::tabPedidosShow() {
    estado.pgPedidos = PaginaPedidos::Pendentes;
    Notifica();
}

// ---- search ---------------------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::AbreLista(db::Dataset& lista, grid::Grid& grade) {
    lista.open(conn_);  // on failure the list keeps its rows and the error goes on
    // Comes after the opening because the columns are taken from the opened list.
    completaColunasOcultas(grade);
}

bool TF_IntegracaoPedidosRoteirizacao::ValidaEmpresa() {
    if (!estado.cmbEmpresa) {
        ui_.message(MessageKind::Warning, MsgSemEmpresa);
        return false;
    }
    // The permission is asked from the database at every check, so a change in the user's rights
    // counts from the next search on. A query without a value converts to 0 and is refused like a
    // missing permission.
    const QVariant permitida =
        conn_.queryValue(sql::PermissaoEmpresa, {{"CODIGO_EMPRESA", *estado.cmbEmpresa}});
    if (permitida.toInt() != 1) {
        ui_.message(MessageKind::Warning, MsgEmpresaSemPermissao.arg(*estado.cmbEmpresa));
        return false;
    }
    return true;
}

// Both ends belong to the period: 10 March to 10 March passes, 11 March to 10 March is refused.
// The message is shown here, so the caller only has to stop.
bool TF_IntegracaoPedidosRoteirizacao::ValidaPeriodo(const QDate& inicial, const QDate& final) {
    if (!inicial.isValid() || !final.isValid()) {
        ui_.message(MessageKind::Warning, MsgPeriodoSemData);
        return false;
    }
    if (inicial > final) {
        ui_.message(MessageKind::Warning, MsgPeriodoInvertido);
        return false;
    }
    return true;
}

// The search button serves both main pages. On the initial load page it looks for customers;
// otherwise it reads the list of the active order page and then the returns. False means that a
// check failed, and the user has already been told why. An error while opening a list goes on as
// an exception.
bool TF_IntegracaoPedidosRoteirizacao::B_LocalizarClick() {
    if (estado.pgPrincipal == PaginaPrincipal::CargaInicial) return LocalizaClientesCarga();
    if (!ValidaEmpresa() || !ValidaPeriodo(estado.edtDataInicial, estado.edtDataFinal))
        return false;
    // a company set without its close-up still gets its own parameters before its lists
    if (empresaDasListas_ != estado.cmbEmpresa) cmbEmpresaCloseUp();

    // Dereferencing the company needs a value, which ValidaEmpresa has already established at this
    // point.
    auto abre = [this](db::Dataset& lista, grid::Grid& grade) {
        lista.params()
            .set("CODIGO_EMPRESA", *estado.cmbEmpresa)
            .set("DATA_INICIAL", estado.edtDataInicial)
            .set("DATA_FINAL", estado.edtDataFinal);
        AbreLista(lista, grade);
    };
    // The page is read only now because cmbEmpresaCloseUp may have changed it: a window on the
    // routed page moves to the pending orders when the new company's layout has no returns.
    switch (estado.pgPedidos) {
    case PaginaPedidos::Pendentes:
        abre(Q_Pedidos, cxGridPendentesDBTV);
        Q_PedidosAfterOpen();
        break;
    case PaginaPedidos::Enviados:
        abre(Q_PedidosEnviados, cxGridEnviadosDBTV);
        Q_PedidosEnviadosAfterOpen();
        break;
    case PaginaPedidos::Inconsistentes:
        abre(Q_PedidosInconsistente, cxGridInsocnsistentesDBTV);
        Q_PedidosInconsistenteAfterOpen();
        break;
    // This page shows the returns, which are read below whatever page is active.
    case PaginaPedidos::Roteirizados:
        break;
    }
    // The parameters have to be set again before each opening, otherwise the returns would be read
    // for the company and period of the previous search.
    qryRetornoBeforeOpen();
    AbreLista(qryRetorno, cxGridRotaDBTableView1);

    OcultaProgresso();
    ui_.processEvents();
    return true;
}

// Searches the customers for the initial load with that page's own period, not the one of the
// orders. The order lists and the returns are not read here.
bool TF_IntegracaoPedidosRoteirizacao::LocalizaClientesCarga() {
    if (!ValidaEmpresa() ||
        !ValidaPeriodo(estado.cxDtInicialCargaDados, estado.cxDtFinalCargaDados))
        return false;
    if (empresaDasListas_ != estado.cmbEmpresa) cmbEmpresaCloseUp();
    // the company of the combo is the current row of its list
    if (Q_Empresa.isOpen()) Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), *estado.cmbEmpresa);
    Q_CargaIinicialCliente.params()
        .set("CODIGO_EMPRESA", *estado.cmbEmpresa)
        .set("DATA_FATURAMENTO_INICIAL", estado.cxDtInicialCargaDados)
        .set("DATA_FATURAMENTO_FINAL", estado.cxDtFinalCargaDados);
    AbreLista(Q_CargaIinicialCliente, cxGridCargaClientesDBTV);
    Notifica();
    return true;
}

// Accepts a missing company or date and passes it as null, because btnExcluirRotaClick reads the
// returns again without the checks that a search makes.
void TF_IntegracaoPedidosRoteirizacao::qryRetornoBeforeOpen() {
    qryRetorno.params()
        .set("CODIGO_EMPRESA", chaveOuNulo(estado.cmbEmpresa))
        .set("DATA_INICIAL", dataOuNulo(estado.edtDataInicial))
        .set("DATA_FINAL", dataOuNulo(estado.edtDataFinal));
}

// The formats are set after each opening, and the notification then lets the observers show the
// new rows. The two methods below do the same for their own lists.
void TF_IntegracaoPedidosRoteirizacao::Q_PedidosAfterOpen() {
    cxGridPendentesDBTV.definition().setDisplayFormat("TOTAL_PESO", kFormatoPeso);
    cxGridPendentesDBTV.definition().setDisplayFormat("TOTAL_QTDE", kFormatoQtde);
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::Q_PedidosEnviadosAfterOpen() {
    cxGridEnviadosDBTV.definition().setDisplayFormat("TOTAL_PESO", kFormatoPeso);
    cxGridEnviadosDBTV.definition().setDisplayFormat("TOTAL_QTDE", kFormatoQtde);
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::Q_PedidosInconsistenteAfterOpen() {
    cxGridInsocnsistentesDBTV.definition().setDisplayFormat("TOTAL_PESO", kFormatoPeso);
    cxGridInsocnsistentesDBTV.definition().setDisplayFormat("TOTAL_QTDE", kFormatoQtde);
    Notifica();
}

// ---- selection helpers --------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::TickPendentes(grid::TickMode modo) {
    // A list that has no tick column, as before its first opening, is left alone and nobody is
    // notified.
    if (Q_Pedidos.columnIndex(kSelecionado) < 0) return;
    cxGridPendentesDBTV.tickVisible(modo);
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::TickEnviados(grid::TickMode modo) {
    if (Q_PedidosEnviados.columnIndex(kSelecionado) < 0) return;
    cxGridEnviadosDBTV.tickVisible(modo);
    Notifica();
}

void TF_IntegracaoPedidosRoteirizacao::b_SelecionarTodosClick() { TickPendentes(grid::TickMode::Tick); }
void TF_IntegracaoPedidosRoteirizacao::b_DesmarcarTodosClick() { TickPendentes(grid::TickMode::Untick); }
void TF_IntegracaoPedidosRoteirizacao::b_InverterSelecaoClick() { TickPendentes(grid::TickMode::Invert); }
void TF_IntegracaoPedidosRoteirizacao::b_SelecionarTodosEnviadosClick() { TickEnviados(grid::TickMode::Tick); }
void TF_IntegracaoPedidosRoteirizacao::b_DesmarcarTodosEnviadosClick() { TickEnviados(grid::TickMode::Untick); }
void TF_IntegracaoPedidosRoteirizacao::b_InverterSelecaoEnviadosClick() { TickEnviados(grid::TickMode::Invert); }

// The six buttons below share MarcaRegistrosCarga. The first number is the mode (0 unticks, 1
// ticks, 2 inverts), the second the kind of list (1 products, 2 vehicles), which decides the key
// used to find the records.
void TF_IntegracaoPedidosRoteirizacao::btnSelecionarTodosProdutosClick() {
    MarcaRegistrosCarga(cxGridProdutosDBTV, 1, 1, qryProdutos);
}
void TF_IntegracaoPedidosRoteirizacao::btnDesmarcarTodosProdutosClick() {
    MarcaRegistrosCarga(cxGridProdutosDBTV, 0, 1, qryProdutos);
}
void TF_IntegracaoPedidosRoteirizacao::btnInverterSelecaoProdutosClick() {
    MarcaRegistrosCarga(cxGridProdutosDBTV, 2, 1, qryProdutos);
}
void TF_IntegracaoPedidosRoteirizacao::btnSelecionarTodosVeiculosClick() {
    MarcaRegistrosCarga(cxGridVeiculosDBTV, 1, 2, qryVeiculos);
}
void TF_IntegracaoPedidosRoteirizacao::btnDesmarcarTodosVeiculosClick() {
    MarcaRegistrosCarga(cxGridVeiculosDBTV, 0, 2, qryVeiculos);
}
void TF_IntegracaoPedidosRoteirizacao::btnInverterSelecaoVeiculosClick() {
    MarcaRegistrosCarga(cxGridVeiculosDBTV, 2, 2, qryVeiculos);
}

// Changes the ticks of the rows shown in the grid, not of the whole query. Each shown row is
// matched by key with a record of `query`, and the new value is written there. Errors end here as
// a message, so the buttons never have to handle them.
void TF_IntegracaoPedidosRoteirizacao::MarcaRegistrosCarga(const grid::Grid& view, int modo,
                                                           int tipo, db::Dataset& query) {
    QString rotulo;
    switch (modo) {
    case 0: rotulo = QStringLiteral("Desmarcando registros..."); break;
    case 1: rotulo = QStringLiteral("Selecionando registros..."); break;
    case 2: rotulo = QStringLiteral("Invertendo seleção de registros..."); break;
    }
    try {
        MostraProgresso(0, rotulo);
        // Checked inside the try, after the panel is shown, so that an invalid mode or kind also
        // hides the panel and reaches the user as a message.
        if (modo < 0 || modo > 2) throw std::invalid_argument("modo de marcação inválido");
        if (tipo != 1 && tipo != 2) throw std::invalid_argument("tipo de lista inválido");

        // the rows shown when the button was pressed, in the order shown
        const std::vector<size_t> linhas = view.view().rows();
        // Positions start at 0, so the last one is the number of rows less one: five rows run from
        // 0 to 4. With no rows the maximum is -1 and the loop below does not run.
        estado.cxProgressBarMaximum = static_cast<long long>(linhas.size()) - 1;
        const db::Dataset& origem = view.dataset();
        const int colSelecionado = query.requireColumn(kSelecionado);

        // the query's records by key, built once (the first record of a key wins, as a
        // search from the top would find it)
        auto chaveDe = [tipo](const db::Dataset& d, size_t r) {
            if (tipo == 1)
                return QString::number(d.value(r, QStringLiteral("CODIGO_GRUPO")).toInt()) + u';' +
                       QString::number(d.value(r, QStringLiteral("CODIGO_FAMILIA")).toInt());
            return d.value(r, QStringLiteral("CODIGO")).toString();
        };
        if (tipo == 1) {
            query.requireColumn(QStringLiteral("CODIGO_GRUPO"));
            query.requireColumn(QStringLiteral("CODIGO_FAMILIA"));
        } else {
            query.requireColumn(QStringLiteral("CODIGO"));
        }
        QHash<QString, long> registros;
        registros.reserve(static_cast<qsizetype>(query.rowCount()));
        // Runs from the last row to the first because a later insert replaces an earlier one: if
        // rows 2 and 7 share a key, 7 is stored first and 2 then takes its place. The decrement
        // inside the condition ends the loop after row 0 without using a wrapped unsigned index.
        for (size_t r = query.rowCount(); r-- > 0;) registros.insert(chaveDe(query, r), static_cast<long>(r));

        for (size_t i = 0; i < linhas.size(); ++i) {
            // The default of -1 marks a key without a record, since row 0 is a valid result. Such
            // a row is skipped, but the progress still advances.
            const long encontrado = registros.value(chaveDe(origem, linhas[i]), -1);
            if (encontrado >= 0) {
                const auto r = static_cast<size_t>(encontrado);
                // The current row of the query moves along with the marking and ends on the last
                // record found.
                query.setCurrentRow(encontrado);
                // Inverting works on the number: 0 becomes 1 and 1 becomes 0. A null tick reads as
                // 0, so it becomes ticked.
                const int novo = modo == 2 ? 1 - query.value(r, colSelecionado).toInt() : modo;
                // 0 and 1 are written in the form that tickValue gives for this column; another
                // result of the inversion is stored as a plain number, for example -2 from a
                // stored 3.
                query.setValue(r, colSelecionado,
                               novo == 0 || novo == 1 ? grid::tickValue(query, colSelecionado, novo == 1)
                                                      : QVariant(novo));
            }
            // Pending events are handled after each row, which is why the loop works on the row
            // list taken at the start and not on the live view.
            AvancaProgresso(static_cast<long long>(i));
        }
        estado.cxLblProgressBarCaption.clear();
        OcultaProgresso();
    } catch (const std::exception& e) {
        // The panel is hidden before the message appears. Nothing is rolled back: rows handled
        // before the error keep their new mark.
        estado.cxLblProgressBarCaption.clear();
        OcultaProgresso();
        ui_.message(MessageKind::Error, MsgErroMarcacao + QString::fromUtf8(e.what()));
    }
}

// ---- export and print ----------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::btnExportaExcelClick() {
    // An empty list exports nothing and shows no message, unlike the printing of the inconsistent
    // orders below.
    if (Q_Pedidos.rowCount() > 0) ExportaGridExcel(cxGridPendentesDBTV, ui_);
}

void TF_IntegracaoPedidosRoteirizacao::SpeedButton1Click() {
    if (Q_PedidosEnviados.rowCount() > 0) ExportaGridExcel(cxGridEnviadosDBTV, ui_);
}

void TF_IntegracaoPedidosRoteirizacao::SpeedButton3Click() {
    if (Q_PedidosInconsistente.rowCount() > 0) {
        // The preview belongs to whoever installed the hook; without one the click has no effect.
        if (ganchos.VisualizaImpressao) ganchos.VisualizaImpressao(cxGridInsocnsistentesDBTV);
    } else {
        ui_.message(MessageKind::Warning, MsgSemInconsistentes);
    }
}

// ---- returns page ------------------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::btnDetalhesRotaClick() {
    // Covers a call made before FormCreate has built the details window.
    if (!detalhes_)
        detalhes_ = std::make_unique<TF_RoteirizadosDetalhes>(conn_, [this] { return Layout(); });
    // The details window is given the returns list itself, not a copied id, and has to receive it
    // before FormShow starts.
    detalhes_->dsrRetorno = &qryRetorno;
    detalhes_->FormShow();
    if (ganchos.MostraDetalhes) ganchos.MostraDetalhes(*detalhes_);
}

// Undoes the selected return after a confirmation. The outcome reported to the user does not come
// from the operation's result but from whether the return is still in the list once it has been
// read again.
void TF_IntegracaoPedidosRoteirizacao::btnExcluirRotaClick() {
    if (qryRetorno.rowCount() == 0 || qryRetorno.currentRow() < 0) return;
    if (!ui_.confirm(MsgPerguntaDesfazer)) return;

    // Kept before anything is undone, because reading the list again replaces the row it comes
    // from.
    const QVariant id = qryRetorno.field(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
    // the outcome is read from the list again whatever happened while undoing
    auto resultado = [this, &id] {
        qryRetornoBeforeOpen();
        AbreLista(qryRetorno, cxGridRotaDBTableView1);
        Notifica();
        bool encontrado = false;
        const int coluna = qryRetorno.columnIndex(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
        // A missing id column leaves the loop at once, so `encontrado` stays false. The ids are
        // compared as text, so a different numeric type in the value does not prevent a match.
        for (size_t r = 0; coluna >= 0 && r < qryRetorno.rowCount(); ++r)
            if (qryRetorno.value(r, coluna).toString() == id.toString()) {
                // The return that is still there becomes the current row again, so the user stays
                // on it after the list was reopened.
                qryRetorno.setCurrentRow(static_cast<long>(r));
                encontrado = true;
                break;
            }
        // If return 57 is still listed, the user reads that the route was not undone; if it has
        // gone, that the undoing is complete.
        ui_.message(MessageKind::Information, encontrado ? MsgRotaNaoDesfeita : MsgDesfazerConcluido);
    };
    try {
        const bool ravex = Layout() == LayoutRavex;
        const operacao::Desfecho d =
            retornos::DesfazRetorno({conn_, estado.cmbEmpresa.value_or(0), &ui_, nullptr}, id, ravex);
        // Under Ravex the operation's own message comes first, followed by the outcome read from
        // the list.
        if (ravex) ui_.message(MessageKind::Information, d.mensagem);
    } catch (...) {
        // Part of the work may have been done before the error, so the list is read and the
        // outcome reported first; then the exception goes on to the caller.
        resultado();
        throw;
    }
    resultado();
}

// Keeps only what follows the last slash or backslash, so a stored path cannot lead out of the
// temporary folder. Both signs count on every platform: "pasta\ret.txt" and "pasta/ret.txt" both
// give "ret.txt". Without a separator lastIndexOf gives -1 and the whole name is kept. A name that
// ends in a separator, or is "." or "..", gives an empty result, which the caller must treat as
// invalid.
QString TF_IntegracaoPedidosRoteirizacao::NomeArquivoSeguro(const QString& nome) {
    const qsizetype barra = std::max(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\'));
    const QString parte = nome.mid(barra + 1);
    if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String("..")) return {};
    return parte;
}

// Writes the file stored with the current return to the temporary folder and gives back its path.
// An empty result means that nothing was written: there is no current row, no stored file or no
// usable name, and only the last case shows a message.
QString TF_IntegracaoPedidosRoteirizacao::btnVisualizarArqClick() {
    if (qryRetorno.currentRow() < 0) return {};
    const QVariant arquivo = qryRetorno.field(QStringLiteral("ARQUIVO"));
    if (arquivo.isNull()) return {};
    const QString nome = NomeArquivoSeguro(qryRetorno.field(QStringLiteral("NOME_ARQUIVO")).toString());
    if (nome.isEmpty()) {
        ui_.message(MessageKind::Warning, MsgNomeArquivoInvalido);
        return {};
    }
    const QString caminho = QDir(PastaTemporaria).filePath(nome);
    GravaArquivoTemporario(caminho, arquivo.toByteArray());
    // Opening is left to the hook; the path is returned even when none is installed.
    if (ganchos.AbreArquivo) ganchos.AbreArquivo(caminho);
    return caminho;
}

// `linha` is a row of the returns list, and one past its end simply has no file. Null and empty
// contents both count as no file.
bool TF_IntegracaoPedidosRoteirizacao::PossuiArquivo(size_t linha) const {
    if (linha >= qryRetorno.rowCount()) return false;
    const QVariant v = qryRetorno.value(linha, QStringLiteral("ARQUIVO"));
    return !v.isNull() && !v.toByteArray().isEmpty();
}

void TF_IntegracaoPedidosRoteirizacao::cxGridRotaDBTableView1CustomDrawCell(size_t linha) {
    const bool habilitado = PossuiArquivo(linha);
    // This runs while cells are drawn. Leaving when nothing changed keeps the observers from being
    // told at each cell, which could start another drawing.
    if (habilitado == estado.btnVisualizarArqEnabled) return;
    estado.btnVisualizarArqEnabled = habilitado;
    Notifica();
}

// ---- progress panel ----------------------------------------------------------------------------------

void TF_IntegracaoPedidosRoteirizacao::MostraProgresso(long long maximo, const QString& rotulo) {
    estado.pnlProgressBarVisible = true;
    estado.cxProgressBarPosition = 0;
    estado.cxProgressBarMaximum = maximo;
    estado.cxLblProgressBarCaption = rotulo;
    Notifica();
    ui_.processEvents();
}

// Takes the absolute position, not a step, and handles pending events so that the bar moves while
// the loop is still running.
void TF_IntegracaoPedidosRoteirizacao::AvancaProgresso(long long posicao) {
    estado.cxProgressBarPosition = posicao;
    Notifica();
    ui_.processEvents();
}

// Only hides the panel. The caption and the position stay, so a caller that wants the text gone
// clears it itself, as MarcaRegistrosCarga does.
void TF_IntegracaoPedidosRoteirizacao::OcultaProgresso() {
    estado.pnlProgressBarVisible = false;
    Notifica();
}

} // namespace zepra::routing
