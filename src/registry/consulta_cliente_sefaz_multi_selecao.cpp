/*
 * Checks the customers of the ticked orders in pedidos_ against SEFAZ, the Brazilian state tax
 * authority, stores the outcome and unticks orders whose customer is blocked.
 * gerenciaConsultaClienteSefaz first looks for an order that needs the check, then hands over to a
 * window function or calls FormShow itself. FormShow empties the result list and starts
 * consultarDadosSefaz, which goes through the orders one by one, writes to the database and adds a
 * result line to memPedidos for the grid. Database steps run through Protegido, and an error in
 * the query or its follow-up writes becomes a red line while the loop goes on.
 */
#include "consulta_cliente_sefaz_multi_selecao.h"

#include "common/db/error.h"
#include "common/db/transaction.h"
#include "common/mensagem_erro.h"

#include <QDate>

#include <exception>
#include <type_traits>

namespace zepra::registry {
namespace {

// SITUACAO receives "H" or "B" from consultarDadosSefaz; an exempt customer is stored as "H" too.
constexpr const char* SqlSituacaoPedido =
    "UPDATE ZEPRA_VEN.PEDIDO SET SITUACAO_SINTEGRA = :SITUACAO WHERE SEQUENCIAL_PEDIDO = :PEDIDO";

// In PostgreSQL localtimestamp is the start time of the transaction, so occurrences written inside
// one caller's transaction share the same DATA. A number taken by nextval is not given back on
// rollback, so gaps in the key are normal.
constexpr const char* SqlOcorrencia =
    "INSERT INTO ZEPRA_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE,"
    " DATA, TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO, USUARIO, NOME_ARQUIVO, ARQUIVO)"
    " VALUES (nextval('zepra_fin.sq_ocorrencia_cliente'), :CODIGO_CLIENTE, localtimestamp(0),"
    " :TIPO_CONSULTA, 0, :HISTORICO, localtimestamp(0), session_user, :NOME_ARQUIVO, :ARQUIVO)";

constexpr const char* SqlHistoricoBloqueio =
    "INSERT /*PRG #9001*/ INTO ZEPRA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA,"
    " MOTIVO, TIPO, CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO)"
    " VALUES (nextval('zepra_fin.sq_historico_bloqueio_cliente'), localtimestamp(0),"
    " 'NEGATIVADO - INATIVO NA SEFAZ', 'B', :CODIGO_CLIENTE, session_user, 7)";

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Pauses a grid's repainting for a scope.
class GradeSuspensa {
public:
    // The function may be empty, and then nothing is paused. Only a reference is kept, so the
    // function must outlive this object.
    explicit GradeSuspensa(const std::function<void(bool)>& suspende) : suspende_(suspende) {
        if (suspende_) suspende_(true);
    }
    // Running in the destructor, the resume also happens on an early return or an exception.
    ~GradeSuspensa() {
        if (suspende_) suspende_(false);
    }
    // A copy would resume the grid twice, the first time while the scope is still running.
    GradeSuspensa(const GradeSuspensa&) = delete;
    GradeSuspensa& operator=(const GradeSuspensa&) = delete;

private:
    const std::function<void(bool)>& suspende_;
};

} // namespace

const QString TF_ConsultaClienteSefazMultiSelecao::Caption = QStringLiteral("Consulta Cliente Sefaz");
const QString TF_ConsultaClienteSefazMultiSelecao::CaptionConsultando = QStringLiteral("Consultando Pedido...");
const QString TF_ConsultaClienteSefazMultiSelecao::TextoConsultando = QStringLiteral("Consultando o Pedido... ");
const QString TF_ConsultaClienteSefazMultiSelecao::SituacaoHabilitado = QStringLiteral("HABILITADO");
const QString TF_ConsultaClienteSefazMultiSelecao::SituacaoBloqueado = QStringLiteral("BLOQUEADO");
const QString TF_ConsultaClienteSefazMultiSelecao::SituacaoIsento = QStringLiteral("ISENTO");
const QString TF_ConsultaClienteSefazMultiSelecao::SituacaoErro = QStringLiteral("***ERRO NA CONSULTA A SEFAZ***");
const QString TF_ConsultaClienteSefazMultiSelecao::HistoricoOcorrencia = QStringLiteral("Consulta Automática Sefaz");
// The same words stand as a literal in SqlHistoricoBloqueio, so a change here does not reach the
// database text.
const QString TF_ConsultaClienteSefazMultiSelecao::MotivoBloqueio = QStringLiteral("NEGATIVADO - INATIVO NA SEFAZ");

TF_ConsultaClienteSefazMultiSelecao::TF_ConsultaClienteSefazMultiSelecao(
    const db::Connection& conn, UserInteraction& ui, db::Dataset& Q_Pedidos)
    : cxGridConsultaView(memPedidos), conn_(conn), uiOriginal_(ui), ui_(&ui), pedidos_(Q_Pedidos) {
    // AdicionaLinha fills these columns by position, so a column added or moved here must be added
    // or moved there as well.
    memPedidos.defineColumns({
        {QStringLiteral("PEDIDO"), 0, db::ValueKind::Number},
        {QStringLiteral("CLIENTE"), 0, db::ValueKind::Text},
        {QStringLiteral("SITUACAO"), 0, db::ValueKind::Text},
        {QStringLiteral("BLOQUEADO"), 0, db::ValueKind::Text},
        {QStringLiteral("COR"), 0, db::ValueKind::Text},
        {QStringLiteral("NOME_CLIENTE"), 0, db::ValueKind::Text},
        {QStringLiteral("DOCUMENTO"), 0, db::ValueKind::Text},
        {QStringLiteral("MOTIVO"), 0, db::ValueKind::Text},
    });
    auto& d = cxGridConsultaView.definition();
    // the client by name and tax number: code and salesman told the user nothing
    d.addColumn(QStringLiteral("PEDIDO"), QStringLiteral("Pedido"), 55);
    d.addColumn(QStringLiteral("NOME_CLIENTE"), QStringLiteral("Cliente"), 230);
    d.addColumn(QStringLiteral("DOCUMENTO"), QStringLiteral("CNPJ/CPF"), 130);
    d.addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação Sefaz"), 200);
    d.addColumn(QStringLiteral("BLOQUEADO"), QStringLiteral("Bloqueado"), 70);
    d.addColumn(QStringLiteral("MOTIVO"), QStringLiteral("Motivo"), 195);
    // CLIENTE and COR are not shown, but COR has to be filled because the row colour rules below
    // read it.
    d.addHiddenColumn(QStringLiteral("CLIENTE"));
    d.addHiddenColumn(QStringLiteral("COR"));
    // the colours of cxGridConsultaViewCustomDrawCell; any other COR keeps the black text
    d.addRowColorWhen(QStringLiteral("COR"), {QStringLiteral("Green")}, grid::Color::green());
    d.addRowColorWhen(QStringLiteral("COR"), {QStringLiteral("Red")}, grid::Color::red());
    d.setAutoWidth(true);
    FormCreate();
}

// Repeats FormClose in case the object goes away without having passed through it; the global
// pointer would otherwise keep pointing here.
TF_ConsultaClienteSefazMultiSelecao::~TF_ConsultaClienteSefazMultiSelecao() {
    FormClose();
    FormDestroy();
}

// Keeps a sefaz_ that already exists, so a repeated call does not replace it.
void TF_ConsultaClienteSefazMultiSelecao::FormCreate() {
    if (!sefaz_) sefaz_ = std::make_unique<TF_SEFAZ>(conn_);
    lblConsultandoPedido = CaptionConsultando;
}

void TF_ConsultaClienteSefazMultiSelecao::FormDestroy() { sefaz_.reset(); }

// Clears the global pointer only if it is this object's, leaving another instance's alone. That
// also makes the second call, from the destructor, harmless.
void TF_ConsultaClienteSefazMultiSelecao::FormClose() {
    if (F_ConsultaClienteSefazMultiSelecao == this) F_ConsultaClienteSefazMultiSelecao = nullptr;
}

// Gives the same colours as the COR rules set in the constructor, so the two have to be changed
// together. The comparison is case-sensitive: "Green" is green, while "green", null or another
// value is black.
grid::Color TF_ConsultaClienteSefazMultiSelecao::cxGridConsultaViewCustomDrawCell(size_t linha) const {
    const QVariant& cor = memPedidos.value(linha, QStringLiteral("COR"));
    if (cor.isNull()) return grid::Color::black();
    const QString c = cor.toString().trimmed();
    if (c == u"Green") return grid::Color::green();
    if (c == u"Red") return grid::Color::red();
    return grid::Color::black();
}

// The code is right-aligned in 8 places, so 1234 is preceded by four blanks, then "-" and the
// representative. A longer code is not cut.
QString TF_ConsultaClienteSefazMultiSelecao::TextoCliente(long long codigoCliente,
                                                          const QString& representante) {
    return QString::asprintf("%8lld", codigoCliente) + u'-' + representante;
}

// Day and month take two digits each, so the 5th of March adds 0503 and then the year. Two checks
// of one customer on the same day produce the same name.
QString TF_ConsultaClienteSefazMultiSelecao::NomeArquivoOcorrencia(const QString& cgc, const QDate& data) {
    return cgc + data.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".xml");
}

// A null CONSULTA_SEFAZ converts to 0 and so counts as no check needed.
bool TF_ConsultaClienteSefazMultiSelecao::PrecisaConsulta(size_t linha) const {
    return pedidos_.value(linha, QStringLiteral("CONSULTA_SEFAZ")).toDouble() > 0 &&
           grid::isTicked(pedidos_, linha, QStringLiteral("SELECIONADO"));
}

// With no ticked order to check it returns without opening a window and with bloqueado false.
void TF_ConsultaClienteSefazMultiSelecao::gerenciaConsultaClienteSefaz() {
    bool precisa = false;
    {
        // The block around this ends the pause before the window opens; consultarDadosSefaz sets
        // its own. The scan stops at the first order that needs the check.
        GradeSuspensa suspensa(SuspendeGradePedidos);
        for (size_t i = 0; i < pedidos_.rowCount() && !precisa; ++i) precisa = PrecisaConsulta(i);
    }
    if (!precisa) {
        bloqueado = false;
        return;
    }
    F_ConsultaClienteSefazMultiSelecao = this;
    // This object's own function comes first, then the shared default. Neither branch calls
    // FormShow here, so the window function has to do it for the check to run.
    if (MostraModal)
        MostraModal(*this);
    else if (MostraJanelaPadrao)
        MostraJanelaPadrao(*this);
    else
        FormShow();  // no window to show: the check itself
    FormClose();
}

// Runs the whole check before returning. Lines and progress of an earlier run are cleared first,
// so showing the window again does not mix two results.
void TF_ConsultaClienteSefazMultiSelecao::FormShow() {
    memPedidos.clearRows();
    ui_->setProgress(0, 0);
    lblConsultandoPedido.clear();
    ui_->setProgressLabel(lblConsultandoPedido);
    consultarDadosSefaz();
}

void TF_ConsultaClienteSefazMultiSelecao::AdicionaLinha(const QVariant& pedido, const ClienteLinha& cliente,
                                                        const QString& situacao,
                                                        const QString& bloqueadoTexto, const QString& cor,
                                                        const QString& motivo) {
    // The order of the values is that of defineColumns. A null order stays null instead of turning
    // into 0, and an empty reason is stored as null.
    memPedidos.appendRow({pedido.isNull() ? QVariant() : QVariant(pedido.toDouble()), cliente.cliente, situacao,
                          bloqueadoTexto, cor, cliente.nome, cliente.documento,
                          motivo.isEmpty() ? QVariant() : QVariant(motivo)});
}

// Tells the two kinds of error apart by their run-time type; an error that is not a DbError keeps
// its own text, trimmed.
QString TF_ConsultaClienteSefazMultiSelecao::MotivoErro(const std::exception& e) const {
    const QString tecnico = QString::fromUtf8(e.what()).trimmed();
    // the ERP's own message for a database error, not the server's text
    if (dynamic_cast<const db::DbError*>(&e)) return MensagemErroTraduzida(conn_, tecnico);
    return tecnico;
}

// Inside a caller's transaction a failed statement would abort everything after it; a
// savepoint per step keeps the earlier steps and lets the next order go on.
template <class F>
auto TF_ConsultaClienteSefazMultiSelecao::Protegido(F&& passo) {
    // PostgreSQL accepts a savepoint only inside a transaction, so without one the step runs on
    // its own. As the return type is deduced, this definition must stay above the methods that
    // call it.
    if (!conn_.inTransaction()) return passo();
    db::Savepoint ponto(conn_, "consulta_sefaz");
    // A void result cannot be stored in a variable, hence the two branches. In both, release is
    // reached only if the step did not throw.
    if constexpr (std::is_void_v<decltype(passo())>) {
        passo();
        ponto.release();
    } else {
        auto r = passo();
        ponto.release();
        return r;
    }
}

void TF_ConsultaClienteSefazMultiSelecao::AtualizaSituacaoPedido(const QVariant& pedido,
                                                                 const QString& situacao) {
    Protegido([&] { conn_.execute(SqlSituacaoPedido, {{"SITUACAO", situacao}, {"PEDIDO", pedido}}); });
}

// Records one check of a customer, with the XML reply if there was one.
void TF_ConsultaClienteSefazMultiSelecao::GravaOcorrencia(const QVariant& codigoCliente,
                                                          const QString& cgc, const QString& xml) {
    db::Params p{{"CODIGO_CLIENTE", codigoCliente},
                 {"TIPO_CONSULTA", QStringLiteral("Z")},
                 {"HISTORICO", HistoricoOcorrencia}};
    if (!xml.isEmpty()) {
        // the workstation's date, as the file would have been named there
        p.set("NOME_ARQUIVO", NomeArquivoOcorrencia(cgc, QDate::currentDate()));
        p.set("ARQUIVO", xml);
    } else {
        // File name and content are null together. They are still set, because the statement names
        // both parameters.
        p.set("NOME_ARQUIVO", QVariant());
        p.set("ARQUIVO", QVariant());
    }
    Protegido([&] { conn_.execute(SqlOcorrencia, p); });
}

void TF_ConsultaClienteSefazMultiSelecao::GravaHistoricoBloqueio(const QVariant& codigoCliente) {
    Protegido([&] { conn_.execute(SqlHistoricoBloqueio, {{"CODIGO_CLIENTE", codigoCliente}}); });
}

// Handles the orders in grid order. One that is not ticked or needs no check is passed over
// without a result line.
void TF_ConsultaClienteSefazMultiSelecao::consultarDadosSefaz() {
    if (pedidos_.isEmpty()) return;
    // Lasts for the whole run, so the unticking below does not repaint the orders grid row by row.
    GradeSuspensa suspensa(SuspendeGradePedidos);
    const long long total = static_cast<long long>(pedidos_.rowCount());
    ui_->setProgress(0, total);
    // Keeps the screen alive while the reply is awaited; it is removed after the loop because
    // sefaz_ outlives this run.
    sefaz_->AoAguardarResposta = [this] { ui_->processEvents(); };

    // Looked up once, since the tick is cleared by column index inside the loop.
    const int colSelecionado = pedidos_.requireColumn(QStringLiteral("SELECIONADO"));
    for (size_t i = 0; i < pedidos_.rowCount(); ++i) {
        // Reset for each order; a value left from a blocked one would untick the next order as
        // well.
        bloqueado = false;
        // Counts skipped rows too, so the bar reaches total at the last row: i = 2 of 10 rows
        // shows 3 of 10.
        ui_->setProgress(static_cast<long long>(i) + 1, total);
        if (!PrecisaConsulta(i)) continue;

        const QVariant pedido = pedidos_.value(i, QStringLiteral("SEQUENCIAL_PEDIDO"));
        lblConsultandoPedido = TextoConsultando + texto(pedido);
        ui_->setProgressLabel(lblConsultandoPedido);
        ui_->processEvents();

        const QString cgc = texto(pedidos_.value(i, QStringLiteral("CGC")));
        const QString uf = texto(pedidos_.value(i, QStringLiteral("UF")));
        const QString tipoPessoa = texto(pedidos_.value(i, QStringLiteral("TIPO_PESSOA")));
        const double empresa = pedidos_.value(i, QStringLiteral("CODIGO_EMPRESA")).toDouble();
        const QVariant codigoCliente = pedidos_.value(i, QStringLiteral("CODIGO_CLIENTE"));
        // The first text is the code with the representative for the hidden CLIENTE column; the
        // second, such as "1234 - NAME", is what the grid shows.
        const ClienteLinha cliente{
            TextoCliente(codigoCliente.toLongLong(), texto(pedidos_.value(i, QStringLiteral("REPRESENTANTE")))),
            QString::number(codigoCliente.toLongLong()) + QStringLiteral(" - ") +
                texto(pedidos_.value(i, QStringLiteral("RAZAO_SOCIAL"))).trimmed(),
            cgc.trimmed()};

        // Only "J" is sent to SEFAZ. Another or missing type is marked "H" at once, with no query
        // and no occurrence record.
        if (tipoPessoa != u"J") {
            AtualizaSituacaoPedido(pedido, QStringLiteral("H"));
            AdicionaLinha(pedido, cliente, SituacaoHabilitado, QStringLiteral("NÃO"), QStringLiteral("Green"));
            ui_->processEvents();
            continue;
        }

        // Covers the query and the writes of a single order, so a failure costs that order alone.
        try {
            const int resultado = Protegido([&] { return sefaz_->ConsultaCNPJ(cgc, uf, empresa); });
            const QString xml = sefaz_->XMLCadastro.XML;
            switch (resultado) {
            case 0:
                GravaOcorrencia(codigoCliente, cgc, xml);
                AtualizaSituacaoPedido(pedido, QStringLiteral("H"));
                AdicionaLinha(pedido, cliente, SituacaoHabilitado, QStringLiteral("NÃO"), QStringLiteral("Green"));
                break;
            case 1:
                GravaOcorrencia(codigoCliente, cgc, xml);
                GravaHistoricoBloqueio(codigoCliente);
                AtualizaSituacaoPedido(pedido, QStringLiteral("B"));
                AdicionaLinha(pedido, cliente, SituacaoBloqueado, QStringLiteral("SIM"), QStringLiteral("Red"));
                // Set after the three writes, so an order is unticked only if its block was
                // recorded; an error in one of them leaves the tick in place.
                bloqueado = true;
                break;
            // Exempt is treated like enabled in the database; only the text in the result line
            // differs.
            case -1:
                GravaOcorrencia(codigoCliente, cgc, xml);
                AtualizaSituacaoPedido(pedido, QStringLiteral("H"));
                AdicionaLinha(pedido, cliente, SituacaoIsento, QStringLiteral("NÃO"), QStringLiteral("Green"));
                break;
            // Another result writes nothing and adds no line, and the order keeps its tick.
            default:
                break;
            }
            // in memory only: the generation that follows leaves the order out
            if (bloqueado) pedidos_.setValue(i, colSelecionado, grid::tickValue(pedidos_, colSelecionado, false));
        } catch (const std::exception& e) {
            // The result line gets the user's wording from MotivoErro, while the log keeps the raw
            // error text.
            AdicionaLinha(pedido, cliente, SituacaoErro, QStringLiteral("NÃO"), QStringLiteral("Red"), MotivoErro(e));
            ui_->logLine(TextoConsultando + texto(pedido) + QStringLiteral(": ") + QString::fromUtf8(e.what()),
                         LogColor::Red);
        }
        // Lets the new result line appear before the next query begins.
        ui_->processEvents();
    }
    sefaz_->AoAguardarResposta = nullptr;
}

} // namespace zepra::registry
