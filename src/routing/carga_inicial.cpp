// The initial loads of the "Carga Inicial" page: products, vehicles and clients to the files
// of the company's routing system.
#include "integracao_pedidos_roteirizacao.h"

#include "handoff_ravex.h"

#include "common/trava_empresa.h"
#include "common/u_zepra.h"
#include "routing/remittance/arquivo_remessa.h"
#include "routing/remittance/consultas_remessa.h"
#include "routing/remittance/exportacao_pathfind.h"
#include "routing/remittance/exportacao_roadnet.h"

#include "common/grid/grid.h"

#include <memory>

namespace zepra::routing {

const QString TF_IntegracaoPedidosRoteirizacao::MsgPerguntaCargaProdutos =
    QStringLiteral("Deseja gerar a carga inicial dos produtos selecionados?");
const QString TF_IntegracaoPedidosRoteirizacao::MsgPerguntaCargaVeiculos =
    QStringLiteral("Deseja gerar a carga inicial dos veículos selecionados?");
const QString TF_IntegracaoPedidosRoteirizacao::MsgSemRegistroCarga = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um registro. Por favor verifique.");
const QString TF_IntegracaoPedidosRoteirizacao::MsgSemVeiculoCarga = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um veículo. Por favor verifique.");

namespace {

const QString kSelecionado = QStringLiteral("SELECIONADO");

/// Puts the list back on the row it stood on, whatever happens.
class VoltaALinha {
public:
    explicit VoltaALinha(db::Dataset& d) : d_(d), linha_(d.currentRow()) {}
    ~VoltaALinha() {
        // A list that had no current row, or that now has too few rows to hold the old position,
        // is left as it stands.
        if (linha_ >= 0 && static_cast<size_t>(linha_) < d_.rowCount()) d_.setCurrentRow(linha_);
    }
    // A copy would move the row once more when destroyed, so copying is disabled.
    VoltaALinha(const VoltaALinha&) = delete;
    VoltaALinha& operator=(const VoltaALinha&) = delete;

private:
    db::Dataset& d_;
    long linha_;
};

// The writer's completo flag alone chooses between Gravada and Falhou. The record count is the
// caller's own figure, not one read back from the file.
ResultadoCarga DoArquivo(const remessa::ResultadoArquivo& arquivo, int registros) {
    ResultadoCarga r;
    r.situacao = arquivo.completo ? ResultadoCarga::Situacao::Gravada : ResultadoCarga::Situacao::Falhou;
    r.caminho = arquivo.caminho;
    r.registros = registros;
    return r;
}

/// The ticked rows' values of a field, as the numbers CLAUSULA_IN takes.
std::vector<QVariant> Marcados(const db::Dataset& d, const QString& campo) {
    std::vector<QVariant> out;
    if (!d.isOpen() || d.isEmpty()) return out;
    const int tick = d.columnIndex(kSelecionado);
    const int coluna = d.requireColumn(campo);
    // A list without the tick column counts as having nothing ticked.
    if (tick < 0) return out;
    // Walks every row of the dataset, whatever filter a grid shows, so ticked rows that are out of
    // sight are included.
    for (size_t r = 0; r < d.rowCount(); ++r)
        if (grid::isTicked(d, r, kSelecionado)) out.emplace_back(static_cast<double>(d.value(r, coluna).toInt()));
    return out;
}

/// The company's initial-load lock, or the refusal shown and nothing.
std::unique_ptr<TravaEmpresa> TravaCarga(const db::Connection& conn, UserInteraction& ui, int empresa) {
    // Only a busy lock becomes a warning and a null pointer; other exceptions go on to the caller.
    try {
        return std::make_unique<TravaEmpresa>(conn, OperacaoExclusiva::CargaInicial, empresa, &ui);
    } catch (const TravaOcupada& ocupada) {
        ui.message(MessageKind::Warning, QString::fromUtf8(ocupada.what()));
        return nullptr;
    }
}

} // namespace

// Fills IN lists 3 (families) and 4 (groups) from the same ticked rows. Both are cleared before
// the empty check, so an earlier selection cannot survive. The result counts rows, not distinct
// families: three ticked groups of one family return 3 and pass that family's code three times.
int TF_IntegracaoPedidosRoteirizacao::CarregaGruposSelecionados(db::Dataset& query) {
    LimpaClausulaIn(conn_, 3);
    LimpaClausulaIn(conn_, 4);
    const auto familias = Marcados(query, QStringLiteral("CODIGO_FAMILIA"));
    if (familias.empty()) return 0;
    InsereClausulaIn(conn_, 3, familias);
    InsereClausulaIn(conn_, 4, Marcados(query, QStringLiteral("CODIGO_GRUPO")));
    return static_cast<int>(familias.size());
}

// List 2 is cleared even when nothing is ticked, so codes of an earlier load do not stay in it.
int TF_IntegracaoPedidosRoteirizacao::CarregaVeiculosSelecionados() {
    LimpaClausulaIn(conn_, 2);
    const auto veiculos = Marcados(qryVeiculos, QStringLiteral("CODIGO"));
    if (!veiculos.empty()) InsereClausulaIn(conn_, 2, veiculos);
    return static_cast<int>(veiculos.size());
}

// A declined question, an empty selection and a busy lock all return a default result, and the
// last two must also hide the progress already shown. The selection is loaded before the lock is
// requested, so an empty one never takes it.
ResultadoCarga TF_IntegracaoPedidosRoteirizacao::btnCargaProdutosClick() {
    if (!ui_.confirm(MsgPerguntaCargaProdutos)) return {};
    VoltaALinha volta(qryProdutos);
    MostraProgresso(0, QString());
    const int grupos = CarregaGruposSelecionados(qryProdutos);
    if (grupos < 1) {
        ui_.message(MessageKind::Error, MsgSemRegistroCarga);
        OcultaProgresso();
        return {};
    }
    const int empresa = estado.cmbEmpresa.value_or(0);
    // Kept in a named variable so that the lock lasts until the method returns, after the file is
    // written.
    const auto trava = TravaCarga(conn_, ui_, empresa);
    if (!trava) {
        OcultaProgresso();
        return {};
    }
    remessa::ConsultasRemessa q;
    const QString pasta = remessa::PastaExportacao(Q_Parametros);
    // Roadnet has its own writer; any other layout gets the Pathfind one.
    const auto arquivo =
        Layout() == LayoutRoadnet
            ? remessa::ExportaProdutosRoadnet(conn_, ui_, pasta, empresa, 1, q.qryCargaInicialProduto)
            : remessa::ExportaProdutosPathFind(conn_, ui_, pasta, empresa, remessa::ModoProdutos::CargaInicial,
                                               q.qryCargaInicialProduto);
    OcultaProgresso();
    // The count reported is the number of ticked groups, not of products in the file.
    return DoArquivo(arquivo, grupos);
}

ResultadoCarga TF_IntegracaoPedidosRoteirizacao::btnCargaVeiculosClick() {
    if (!ui_.confirm(MsgPerguntaCargaVeiculos)) return {};
    VoltaALinha volta(qryVeiculos);
    MostraProgresso(0, QString());
    const int veiculos = CarregaVeiculosSelecionados();
    if (veiculos < 1) {
        ui_.message(MessageKind::Error, MsgSemVeiculoCarga);
        OcultaProgresso();
        return {};
    }
    const int empresa = estado.cmbEmpresa.value_or(0);
    const auto trava = TravaCarga(conn_, ui_, empresa);
    if (!trava) {
        OcultaProgresso();
        return {};
    }
    // Ravex receives the vehicles through its own handoff and no file is written here, so caminho
    // keeps its default. The ticked count is reported even when the handoff had an error.
    if (Layout() == LayoutRavex) {
        OcultaProgresso();
        // the lines the trip-monitoring window wrote decide the result
        const ResultadoHandoff h = EnviaVeiculosRavex(*this);
        ResultadoCarga r;
        r.situacao = h.houveErro ? ResultadoCarga::Situacao::Falhou : ResultadoCarga::Situacao::Enviada;
        r.registros = veiculos;
        return r;
    }
    remessa::ConsultasRemessa q;
    const auto arquivo =
        remessa::ExportaVeiculosPathFind(conn_, ui_, remessa::PastaExportacao(Q_Parametros), q.qryRemessaVeiculo);
    OcultaProgresso();
    return DoArquivo(arquivo, veiculos);
}

ResultadoCarga TF_IntegracaoPedidosRoteirizacao::SpeedButton2Click() {
    const int empresa = estado.cmbEmpresa.value_or(0);
    auto trava = TravaCarga(conn_, ui_, empresa);
    if (!trava) return {};
    // the period of the list's last search; none yet: no client
    auto& p = Q_CargaIinicialCliente.params();
    // A date set by an earlier search is kept; a missing one becomes a null that still carries the
    // QDate type.
    for (const char* data : {"DATA_FATURAMENTO_INICIAL", "DATA_FATURAMENTO_FINAL"})
        if (!p.contains(data)) p.set(data, QVariant(QMetaType::fromType<QDate>()));
    const QString pasta = remessa::PastaExportacao(Q_Parametros);
    const auto arquivo =
        Layout() == LayoutRoadnet
            ? remessa::ExportaClientesRoadnet(conn_, ui_, pasta, empresa, Q_CargaIinicialCliente)
            : remessa::ExportaClientesPathFind(conn_, ui_, pasta, empresa, Q_CargaIinicialCliente);
    // Releases the lock before the list is searched again, so the search does not prolong it. The
    // search runs even when the file came out incomplete.
    trava.reset();
    LocalizaClientesCarga();
    // This load does not work from ticked rows, hence the count of 0.
    return DoArquivo(arquivo, 0);
}

} // namespace zepra::routing
