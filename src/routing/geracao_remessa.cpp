/*
 * Generates shipment files for the ticked orders and records those orders as sent. On the pending
 * page a click first runs the SEFAZ check; then come the confirmation, the company's lock and the
 * writer chosen by layout, while Ravex takes a separate handoff. Writers leave files under
 * temporary names in a ConjuntoArquivos, and Conclui commits the database rows before giving the
 * final names. Along the way motivos_ and motivoParada_ collect reasons and enviados_ the
 * committed orders; ApuraRetidos must run last, because it combines them to explain each ticked
 * order that was not sent.
 */
#include "geracao_remessa.h"

#include "handoff_ravex.h"

#include "remittance/arquivo_remessa.h"
#include "remittance/consultas_remessa.h"
#include "remittance/exportacao_pathfind.h"
#include "remittance/exportacao_roadnet.h"

#include "common/db/error.h"
#include "common/db/transaction.h"
#include "common/forms/excecao.h"
#include "common/grid/grid.h"
#include "common/linhas_json.h"
#include "common/u_zepra.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace zepra::routing {

using namespace zepra::remessa;

const QString TGeracaoRemessa::MsgConfirmaPendentes = QStringLiteral(
    "Confirma a geração dos Arquivos de Roteirização de Remessa para os pedidos selecionados?");
const QString TGeracaoRemessa::MsgConfirmaEnviados =
    QStringLiteral("Confima a geração dos Arquivos de Remessa para os pedidos selecionados?");
const QString TGeracaoRemessa::MsgSucesso = QStringLiteral("Arquivo gerado com sucesso!");
const QString TGeracaoRemessa::MsgSemPedido = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");
const QString TGeracaoRemessa::RotuloRegistrando =
    QStringLiteral("Registrando os pedidos enviados...");
const QString TGeracaoRemessa::RotuloRenomeando =
    QStringLiteral("Dando aos arquivos os nomes finais...");

namespace {

const QString kSelecionado = QStringLiteral("SELECIONADO");

// One statement for the whole list: the rows of the orders that have none are inserted with a
// fresh id, the others get the new status and file name. A list naming an order twice keeps
// its last entry, as the per-order blocks did.
constexpr char kAtualizaPedidoIntegracao[] =
    "INSERT INTO ZEPRA_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO,"
    " SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)"
    " SELECT nextval('zepra_ven.sq_pedido_integracao'), X.SEQ, X.SIT, X.SIT_INT, :NOME_ARQUIVO"
    " FROM (SELECT DISTINCT ON (R.SEQ) R.SEQ, R.SIT, R.SIT_INT"
    " FROM jsonb_to_recordset(CAST(:LISTA AS jsonb)) AS R(ORD int, SEQ bigint, SIT text, SIT_INT text)"
    " ORDER BY R.SEQ, R.ORD DESC) X"
    " ON CONFLICT (SEQUENCIAL_PEDIDO) DO UPDATE SET"
    " SITUACAO_PEDIDO = EXCLUDED.SITUACAO_PEDIDO,"
    " SITUACAO_INTEGRACAO = EXCLUDED.SITUACAO_INTEGRACAO,"
    " NOME_ARQUIVO = EXCLUDED.NOME_ARQUIVO";

// Upsert keyed by client. DISTINCT ON with ORD DESC keeps the last entry of a repeated code: with
// COD 7 at ORD 0 and ORD 4, the row of ORD 4 is used. PostgreSQL needs this, because one INSERT
// with ON CONFLICT DO UPDATE may not touch the same row twice. The conflict clause also relies on
// a unique index on CODIGO_CLIENTE.
constexpr char kAtualizaClienteIntegracao[] =
    "INSERT INTO ZEPRA_VEN.CLIENTE_INTEGRACAO (ID_CLIENTE_INTEGRACAO, CODIGO_CLIENTE,"
    " SITUACAO_INTEGRACAO, NOME_ARQUIVO)"
    " SELECT nextval('zepra_ven.sq_cliente_integracao'), X.COD, X.SIT_INT, :NOME_ARQUIVO"
    " FROM (SELECT DISTINCT ON (R.COD) R.COD, R.SIT_INT"
    " FROM jsonb_to_recordset(CAST(:LISTA AS jsonb)) AS R(ORD int, COD integer, SIT_INT text)"
    " ORDER BY R.COD, R.ORD DESC) X"
    " ON CONFLICT (CODIGO_CLIENTE) DO UPDATE SET"
    " SITUACAO_INTEGRACAO = EXCLUDED.SITUACAO_INTEGRACAO,"
    " NOME_ARQUIVO = EXCLUDED.NOME_ARQUIVO";

// Orders of the list that have an integration row: another generation sent them meanwhile.
constexpr char kJaEnviados[] =
    "SELECT PI.SEQUENCIAL_PEDIDO, PI.NOME_ARQUIVO FROM ZEPRA_VEN.PEDIDO_INTEGRACAO PI"
    " WHERE PI.SEQUENCIAL_PEDIDO IN (SELECT CAST(jsonb_array_elements_text(CAST(:PEDIDOS AS jsonb))"
    " AS bigint))";

// The Visilog client check of every client of the ticked rows at once.
constexpr char kVerificaClientesIntegrados[] =
    "SELECT CI.CODIGO_CLIENTE, CI.SITUACAO_INTEGRACAO FROM ZEPRA_VEN.CLIENTE_INTEGRACAO CI"
    " WHERE CI.CODIGO_CLIENTE IN (SELECT CAST(jsonb_array_elements_text(CAST(:CLIENTES AS jsonb))"
    " AS integer))";

// These overloads let the GravaPedidos template read the order number from any of the three record
// types; a new order type needs one too.
const QString& NumeroPedido(const TPedidoRoteirizador& p) { return p.FNumeroPedido; }
const QString& NumeroPedido(const TPedidoRoadnet& p) { return p.FNumeroPedido; }
const QString& NumeroPedido(const TPedidoRastreador& p) { return p.FDocumento; }

// The whole trimmed text must be an integer: " 123 " gives 123, while "12a" or an empty text
// throws. Called while rows are being recorded, that throw leaves before the commit, so no order
// of the list is marked.
qlonglong Numero(const QString& texto, const char* oQue) {
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' não é um %2 válido").arg(texto.trimmed(), QString::fromUtf8(oQue))
                .toStdString());
    return n;
}

QString Json(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

} // namespace

// The writers' own success messages wait until the files have their names: a generation
// that stops after them must not have said "gerado com sucesso". Everything else goes through.
class InteracaoAdiada : public UserInteraction {
public:
    // Keeps a reference, so the wrapped interaction must outlive this object.
    explicit InteracaoAdiada(UserInteraction& destino) : destino_(destino) {}

    bool confirm(const QString& text) override { return destino_.confirm(text); }
    bool ask(MessageKind kind, const QString& text) override { return destino_.ask(kind, text); }
    void message(MessageKind kind, const QString& text) override {
        // Warnings, errors and questions must reach the user at once, since the generation may
        // stop on them; only Information can wait.
        if (kind == MessageKind::Information)
            adiadas_.push_back(text);
        else
            destino_.message(kind, text);
    }
    QString chooseOpenFile(const QString& t, const QString& f, const QString& d) override {
        return destino_.chooseOpenFile(t, f, d);
    }
    QString chooseSaveFile(const QString& t, const QString& f, const QString& d) override {
        return destino_.chooseSaveFile(t, f, d);
    }
    void setProgress(long long position, long long maximum) override {
        destino_.setProgress(position, maximum);
    }
    void setProgressLabel(const QString& text) override { destino_.setProgressLabel(text); }
    void logLine(const QString& text, LogColor color) override { destino_.logLine(text, color); }
    void processEvents() override { destino_.processEvents(); }

    /// Shows the messages held back, in order.
    void libera() {
        // The list is emptied afterwards, so a second call shows nothing. When a generation fails
        // before this call, the held messages vanish with the object.
        for (const QString& m : adiadas_) destino_.message(MessageKind::Information, m);
        adiadas_.clear();
    }

private:
    UserInteraction& destino_;
    std::vector<QString> adiadas_;
};

TGeracaoRemessa::TGeracaoRemessa(TF_IntegracaoPedidosRoteirizacao& janela) : janela_(janela) {}

// Each click gets a fresh generation object. An abort or a declined question leaves erro empty, so
// the click then ends without an exception.
void TF_IntegracaoPedidosRoteirizacao::B_GerarClick() {
    TGeracaoRemessa geracao(*this);
    geracao.B_GerarClick();
    // the error that ended the click goes on to the error window (only its text counts there)
    if (!geracao.Resultado().erro.isEmpty())
        throw std::runtime_error(geracao.Resultado().erro.toStdString());
}

void TGeracaoRemessa::B_GerarClick() {
    // Clears the outcome of an earlier run, so one object can be clicked again without old reasons
    // or sent orders leaking into the new result.
    resultado_ = {};
    pesquisas_ = 0;
    listasAtualizadas_ = false;
    enviados_.clear();
    motivos_.clear();
    motivoParada_.clear();
    UserInteraction& ui = janela_.Interacao();
    janela_.MostraProgresso(0, QString());
    std::vector<long long> marcados;  // ticked when the button was pressed
    try {
        if (janela_.Layout() == LayoutRavex) {
            // the focused order goes through the trip-monitoring window, nothing else
            const ResultadoHandoff envio = EnviaPedidoRavex(janela_);
            // A handoff that never ran counts as interrupted, just like one that ended in error.
            // No ticks are collected in this branch, so it reports no retained orders.
            resultado_.interrompida = !envio.executado || envio.houveErro;
        } else if (janela_.estado.pgPedidos == PaginaPedidos::Pendentes) {
            // Taken before the SEFAZ check, which can untick rows. The difference tells which
            // orders it blocked: with 10, 11 and 12 ticked before and 10 and 12 after, order 11
            // gets the SEFAZ reason.
            marcados = PedidosMarcados(janela_.Q_Pedidos);
            // A callable set in ConsultaSefaz takes the place of the standard consultation.
            if (ConsultaSefaz) {
                ConsultaSefaz(janela_);
            } else {
                registry::TF_ConsultaClienteSefazMultiSelecao consulta(janela_.Conexao(), ui,
                                                                        janela_.Q_Pedidos);
                consulta.gerenciaConsultaClienteSefaz();
            }
            const auto depois = PedidosMarcados(janela_.Q_Pedidos);
            const std::set<long long> aindaMarcados(depois.begin(), depois.end());
            for (long long p : marcados)
                if (!aindaMarcados.count(p))
                    motivos_[p] = QStringLiteral("bloqueado na SEFAZ (cliente não habilitado)");
            GeraRemessaPendentes();
            // the recording already searched the lists again when it ran
            if (!listasAtualizadas_) Pesquisa();
        } else if (janela_.estado.pgPedidos == PaginaPedidos::Enviados) {
            // The sent page has no SEFAZ check, and its lists are searched again only through
            // Conclui.
            marcados = PedidosMarcados(janela_.Q_PedidosEnviados);
            GeraRemessaEnviados();
        }
    } catch (const forms::EAbort&) {
        // An abort sets the flag but no error text: the places here that abort have already shown
        // their message, and an empty erro keeps the window's click from throwing another.
        resultado_.interrompida = true;
    } catch (const std::exception& e) {
        resultado_.interrompida = true;
        resultado_.erro = QString::fromUtf8(e.what());
        // Tells a lost connection from other errors. One lost during the commit in Conclui arrives
        // as a plain runtime_error and is therefore not marked transitory, since the orders may
        // already be recorded.
        resultado_.transitorio = dynamic_cast<const db::ConnectionError*>(&e) != nullptr;
    } catch (...) {
        resultado_.interrompida = true;
        resultado_.erro = QStringLiteral("erro desconhecido");
    }
    // Reached on every path, because the handlers above let nothing through; the progress is
    // hidden and the retained orders are worked out after failures too.
    janela_.OcultaProgresso();
    ApuraRetidos(marcados);
}

void TGeracaoRemessa::GeraRemessaPendentes() { Gera(Pagina::Pendentes); }

void TGeracaoRemessa::GeraRemessaEnviados() { Gera(Pagina::Enviados); }

void TGeracaoRemessa::Para(const QString& motivo) {
    resultado_.interrompida = true;
    // The first reason wins, so a later, more general stop cannot hide the original cause.
    if (motivoParada_.isEmpty()) motivoParada_ = motivo;
}

void TGeracaoRemessa::Gera(Pagina pagina) {
    UserInteraction& ui = janela_.Interacao();
    const QString& pergunta =
        pagina == Pagina::Pendentes ? MsgConfirmaPendentes : MsgConfirmaEnviados;
    // Declining returns normally instead of aborting, so on the pending page B_GerarClick still
    // goes on to search the lists again.
    if (!ui.confirm(pergunta)) {
        Para(QStringLiteral("geração não confirmada"));
        return;
    }
    // One generation of the company at a time, from here until the files have their names.
    std::optional<TravaEmpresa> trava;
    try {
        // The optional lives outside the try block, so the lock is held until Gera returns or
        // throws, through the writing, the commit and the renaming.
        trava.emplace(janela_.Conexao(), OperacaoExclusiva::GeracaoRemessa, Empresa(), &ui,
                      EsperaTrava);
    } catch (const TravaOcupada& e) {
        ui.message(MessageKind::Error, QString::fromUtf8(e.what()));
        Para(QStringLiteral("outra geração da empresa estava em andamento"));
        forms::Abort();
    }
    // Must come after the lock is obtained: the generation waited for may just have recorded
    // orders that are still ticked here. The sent page skips it, because its orders have
    // integration rows by definition.
    if (pagina == Pagina::Pendentes) DescartaJaEnviados();

    const int layout = janela_.Layout();
    // Any layout other than these two falls through to the text files, with Pathfind as the
    // default format.
    if (layout == LayoutRoteirizador)
        GeraRoteirizador(pagina);
    else if (layout == LayoutVisilog)
        GeraVisilog(pagina);
    else
        // Roadnet regenerates its sent orders with its own writers, as it sends them: the
        // Pathfind files would land in a folder that Roadnet cannot read.
        GeraArquivosTexto(pagina, layout == LayoutRoadnet);
}

db::Dataset& TGeracaoRemessa::Lista(Pagina pagina) {
    return pagina == Pagina::Pendentes ? janela_.Q_Pedidos : janela_.Q_PedidosEnviados;
}

const grid::Grid& TGeracaoRemessa::Grade(Pagina pagina) {
    return pagina == Pagina::Pendentes ? janela_.cxGridPendentesDBTV : janela_.cxGridEnviadosDBTV;
}

// The numbers returned are used as row indexes of Lista(pagina). Ticked rows hidden by the filter
// are absent here, while PedidosMarcados does return them; AnotaOcultos works on that difference.
std::vector<size_t> TGeracaoRemessa::LinhasMarcadas(Pagina pagina) {
    // The grid has no grouping to expand; its view gives the rows in the order and under the
    // filter the user sees.
    return grid::tickedVisibleRows(Grade(pagina).view(), kSelecionado);
}

// Reads the ticks from the dataset itself, whatever the grid's filter. A closed list or a missing
// column gives an empty result instead of an error, and a null tick counts as unticked.
std::vector<long long> TGeracaoRemessa::PedidosMarcados(const db::Dataset& lista) {
    std::vector<long long> out;
    if (!lista.isOpen()) return out;
    const int colTick = lista.columnIndex(kSelecionado);
    const int colPedido = lista.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    if (colTick < 0 || colPedido < 0) return out;
    for (size_t r = 0; r < lista.rowCount(); ++r) {
        const QVariant& tick = lista.value(r, colTick);
        if (!tick.isNull() && tick.toInt() == 1) out.push_back(lista.value(r, colPedido).toLongLong());
    }
    return out;
}

// Gives a reason to ticked orders that the filter hides: with 10 and 11 ticked and only 10
// visible, 11 is noted. A reason already present, such as a SEFAZ block, is kept.
void TGeracaoRemessa::AnotaOcultos(Pagina pagina, const std::vector<size_t>& visiveis) {
    const db::Dataset& lista = Lista(pagina);
    const int colPedido = lista.columnIndex(QStringLiteral("SEQUENCIAL_PEDIDO"));
    if (colPedido < 0) return;
    std::set<long long> vistos;
    for (size_t r : visiveis) vistos.insert(lista.value(r, colPedido).toLongLong());
    for (long long p : PedidosMarcados(lista))
        if (!vistos.count(p) && !motivos_.count(p))
            motivos_[p] = QStringLiteral("oculto pelo filtro da lista: não registrado como enviado");
}

// Unticks pending orders that gained an integration row since the list was searched, notes the
// file that took them and warns once with all their numbers. The other ticked orders go on, so the
// generation may continue with a smaller set, or with none.
void TGeracaoRemessa::DescartaJaEnviados() {
    db::Dataset& lista = janela_.Q_Pedidos;
    const auto marcados = PedidosMarcados(lista);
    if (marcados.empty()) return;
    QJsonArray numeros;
    for (long long p : marcados) numeros.append(p);
    const auto r = janela_.Conexao().query(kJaEnviados, {{"PEDIDOS", Json(numeros)}});
    if (r.rows.empty()) return;
    QHash<long long, QString> arquivo;
    for (const auto& row : r.rows) arquivo.insert(row[0].toLongLong(), row[1].toString());
    const int colPedido = lista.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    QStringList nomes;
    for (size_t l = 0; l < lista.rowCount(); ++l) {
        const long long p = lista.value(l, colPedido).toLongLong();
        const auto it = arquivo.constFind(p);
        // An order that has an integration row but is no longer ticked was not part of this
        // request, so it gets neither a reason nor a mention.
        if (it == arquivo.cend() || lista.value(l, kSelecionado).toInt() != 1) continue;
        // Clearing the tick is what keeps the order out: LinhasMarcadas and
        // CarregaPedidosSelecionados both read it afterwards.
        lista.setValue(l, kSelecionado, 0);
        motivos_[p] = QStringLiteral("já enviado por outra geração (arquivo %1)").arg(it.value());
        nomes << QString::number(p);
    }
    janela_.Interacao().message(
        MessageKind::Warning,
        QStringLiteral("Os pedidos %1 já foram enviados por outra geração enquanto esta "
                       "aguardava e ficaram de fora desta remessa.")
            .arg(nomes.join(QStringLiteral(", "))));
}

// The current row of the company list takes precedence over the combo's value; with neither, the
// result is 0. The lock and the text writers use this same number.
int TGeracaoRemessa::Empresa() const {
    const db::Dataset& e = janela_.Q_Empresa;
    if (e.isOpen() && e.currentRow() >= 0)
        return e.value(static_cast<size_t>(e.currentRow()), QStringLiteral("CODIGO_EMPRESA")).toInt();
    return janela_.estado.cmbEmpresa.value_or(0);
}

// Adds one entry per path the writer filled in, so a result can add two entries, one or none.
// Incomplete files are listed as well. Conclui later finds these entries by caminho to update
// publicado and parcial.
void TGeracaoRemessa::Registra(const ResultadoArquivo& arquivo) {
    if (!arquivo.caminho.isEmpty())
        resultado_.arquivos.push_back({arquivo.caminho, arquivo.completo, false, arquivo.parcial});
    if (!arquivo.caminhoItens.isEmpty())
        resultado_.arquivos.push_back(
            {arquivo.caminhoItens, arquivo.completo, false, arquivo.parcialItens});
}

void TGeracaoRemessa::Pesquisa() {
    ++pesquisas_;
    listasAtualizadas_ = true;
    janela_.B_LocalizarClick();
}

void TGeracaoRemessa::PesquisaAposFalha() noexcept {
    try {
        Pesquisa();
    } catch (...) {
        // the failure being reported matters more than the lists (the connection may be gone)
    }
}

void TGeracaoRemessa::GeraRoteirizador(Pagina pagina) {
    const db::Dataset& lista = Lista(pagina);
    ListaRemessa<TPedidoRoteirizador> pedidos;
    ListaRemessa<TClienteRoteirizador> clientes;
    const auto linhas = LinhasMarcadas(pagina);
    for (size_t linha : linhas) {
        pedidos.Adiciona(TPedidoRoteirizador::DaLinha(lista, linha));
        auto cliente = TClienteRoteirizador::DaLinha(lista, linha);
        // Several orders of one client give a single client record, built from the first of their
        // rows.
        if (!clientes.Contem(cliente.Chave())) clientes.Adiciona(std::move(cliente));
    }
    // Done before the empty check, so that orders hidden by the filter get their reason even when
    // no visible row is ticked.
    AnotaOcultos(pagina, linhas);
    if (pedidos.empty()) return;  // nothing ticked: nothing happens, no message

    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    const auto& formato = forms::FormatoModulo();
    ConjuntoArquivos arquivos;
    InteracaoAdiada ui(janela_.Interacao());
    // Both writers receive this variable, the orders' one last; its value after that call is what
    // GravaPedidos records.
    QString nomeArquivo;
    if (!clientes.empty())
        Registra(GeraArquivoRemessa(janela_.Conexao(), ui, pasta, clientes, nomeArquivo, formato,
                                    &arquivos));
    Registra(GeraArquivoRemessa(janela_.Conexao(), ui, pasta, pedidos, nomeArquivo, formato,
                                &arquivos));
    Conclui(arquivos, [&] { GravaPedidos(pedidos, nomeArquivo); }, ui);
    // Reached only when Conclui did not throw, so the orders are committed and the files have
    // their final names.
    janela_.Interacao().message(MessageKind::Information, MsgSucesso);
}

void TGeracaoRemessa::GeraVisilog(Pagina pagina) {
    const db::Dataset& lista = Lista(pagina);
    const auto linhas = LinhasMarcadas(pagina);
    ListaRemessa<TPedidoRastreador> pedidos;
    ListaRemessa<TClienteRastreador> clientes;

    // Pending page: the state of every client of the ticked rows, read once.
    QHash<QString, QString> situacaoCliente;  // client code -> SITUACAO_INTEGRACAO
    // Sent orders skip this query, because their clients go again whatever their recorded state.
    if (pagina == Pagina::Pendentes && !linhas.empty()) {
        QJsonArray codigos;
        for (size_t linha : linhas) {
            const QVariant c = lista.value(linha, QStringLiteral("CODIGO_CLIENTE"));
            if (!c.isNull()) codigos.append(c.toLongLong());
        }
        const auto r = janela_.Conexao().query(kVerificaClientesIntegrados,
                                                {{"CLIENTES", Json(codigos)}});
        for (const auto& row : r.rows)
            situacaoCliente.insert(QString::number(row[0].toLongLong()), row[1].toString());
    }

    for (size_t linha : linhas) {
        // Added before the client is examined, so the continue below leaves out the client and
        // never the order.
        pedidos.Adiciona(TPedidoRastreador::DaLinha(lista, linha));
        const QVariant codigo = lista.value(linha, QStringLiteral("CODIGO_CLIENTE"));
        // The text must be built exactly like the keys of situacaoCliente, or the lookup would
        // miss. A null code gives a null key, which is not found and is treated as a client
        // without a row.
        const QString chave = codigo.isNull() ? QString() : QString::number(codigo.toLongLong());
        QString idEntrada = QStringLiteral("A");
        // On the pending page the client's recorded state decides. If client 5 has no row, 6 has
        // 'P' and 7 has another state, 5 goes with "I", 6 goes with "A" and 7 is left out. On the
        // sent page they would all go with "A".
        if (pagina == Pagina::Pendentes) {
            const auto it = situacaoCliente.constFind(chave);
            if (it == situacaoCliente.cend())
                idEntrada = QStringLiteral("I");
            else if (it.value() != QStringLiteral("P"))
                continue;  // already known to Visilog: only its orders go
        }
        auto cliente = TClienteRastreador::DaLinha(lista, linha, idEntrada);
        if (!clientes.Contem(cliente.Chave())) clientes.Adiciona(std::move(cliente));
    }
    AnotaOcultos(pagina, linhas);
    if (linhas.empty()) return;

    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    const auto& formato = forms::FormatoModulo();
    ConjuntoArquivos arquivos;
    InteracaoAdiada ui(janela_.Interacao());
    // A workbook not written (declined overwrite, failed save) sends nothing, the clients'
    // one included: its orders would reach Visilog without their clients.
    auto escrito = [&](const ResultadoArquivo& r, const QString& qual) {
        // Registered before the checks, so a workbook that was refused or failed still appears in
        // the result.
        Registra(r);
        // Tested ahead of completo so that a declined overwrite gets its own reason.
        if (r.sobrescritaRecusada) {
            Para(QStringLiteral("a planilha de %1 já existia e não foi sobrescrita").arg(qual));
            return false;
        }
        if (!r.completo) {
            Para(QStringLiteral("a planilha de %1 não foi gravada").arg(qual));
            return false;
        }
        return true;
    };
    QString nomeClientes, nomePedidos;
    // The clients' workbook comes first, and its failure returns before the orders' one is
    // attempted. Nothing is recorded or renamed on that path. With no client to send, the orders
    // go alone.
    if (!clientes.empty() &&
        !escrito(GeraArquivoRemessa(janela_.Conexao(), ui, pasta, clientes, nomeClientes, formato,
                                    &arquivos),
                 QStringLiteral("clientes")))
        return;
    if (!escrito(GeraArquivoRemessa(janela_.Conexao(), ui, pasta, pedidos, nomePedidos, formato,
                                    &arquivos),
                 QStringLiteral("pedidos")))
        return;
    Conclui(
        arquivos,
        [&] {
            // Both lists are recorded inside the single transaction opened by Conclui, so a
            // failure on the orders also undoes the clients.
            if (!clientes.empty()) GravaClientes(clientes, nomeClientes);
            GravaPedidos(pedidos, nomePedidos);
        },
        ui);
    janela_.Interacao().message(MessageKind::Information, MsgSucesso);
}

void TGeracaoRemessa::GeraArquivosTexto(Pagina pagina, bool roadnet) {
    UserInteraction& uiJanela = janela_.Interacao();
    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    // Checked before anything is loaded or queried. This stop and the next one show their message
    // first, because B_GerarClick handles an abort silently.
    if (pasta.trimmed().isEmpty()) {
        uiJanela.message(MessageKind::Error, MsgCaminhoExportacaoVazio);
        janela_.OcultaProgresso();
        forms::Abort();
    }
    const db::Dataset& lista = Lista(pagina);
    const auto linhas = LinhasMarcadas(pagina);
    // Loads IN list 1 from every ticked row, hidden ones included, whereas linhas holds just the
    // visible ones. The records built from linhas below are the ones marked as sent.
    if (CarregaPedidosSelecionados(Lista(pagina)) < 1) {
        uiJanela.message(MessageKind::Error, MsgSemPedido);
        janela_.OcultaProgresso();
        forms::Abort();
    }
    AnotaOcultos(pagina, linhas);
    if (linhas.empty()) return;  // every ticked order is hidden by the grid's filter

    const db::Connection& conn = janela_.Conexao();
    const int empresa = Empresa();
    const auto& formato = forms::FormatoModulo();
    ConsultasRemessa q;
    ConjuntoArquivos arquivos;
    // The date comes from the database server, not from this machine. It is read before the
    // read-ahead scope opens, because no other statement may run on the connection while those
    // queries are pending.
    arquivos.defineData(DataHoraServidor(conn).date());
    // The writers' queries go to the server one after the other while the records are built
    // and each file is written; nothing else runs on the connection until the last is read.
    db::ReadAheadScope leituraAntecipada(conn);
    // The last argument is true for Pathfind, the one of the two formats that also exports
    // products below.
    q.AntecipaGeracao(conn, empresa, !roadnet);

    ListaRemessa<TPedidoRoteirizador> pedidosPathfind;
    ListaRemessa<TPedidoRoadnet> pedidosRoadnet;
    ListaRemessa<TClienteRoteirizador> clientes;  // the writers read the clients themselves
    for (size_t linha : linhas) {
        // Only the list of the chosen format is filled; the other stays empty and is never
        // recorded.
        if (roadnet)
            pedidosRoadnet.Adiciona(TPedidoRoadnet::DaLinha(lista, linha));
        else
            pedidosPathfind.Adiciona(TPedidoRoteirizador::DaLinha(lista, linha));
        auto cliente = TClienteRoteirizador::DaLinha(lista, linha);
        if (!clientes.Contem(cliente.Chave())) clientes.Adiciona(std::move(cliente));
    }

    InteracaoAdiada ui(uiJanela);
    // The first file that fails stops the generation: the writer said why.
    auto escreve = [&](const ResultadoArquivo& r) {
        // Registered even when incomplete, so the result shows the file at which the generation
        // stopped.
        Registra(r);
        if (!r.completo) Para(QStringLiteral("um arquivo da remessa não foi gravado"));
        return r.completo;
    };
    // Declared outside the branches because the check and the recording after them are common to
    // both formats.
    ResultadoArquivo pedidos;
    if (roadnet) {
        if (!escreve(ExportaClientesRoadnet(conn, ui, pasta, empresa, q.qryRemessaCliente, formato,
                                            &arquivos)))
            return;
        pedidos = ExportaPedidosRoadnet(conn, ui, pasta, empresa, q.qryRemessaPedido,
                                        q.qryRemessaItensPedidos, formato, &arquivos);
    } else {
        // The || stops at the first failure: without the clients' file the products' one is not
        // attempted, and without either the orders' file is not written.
        if (!escreve(ExportaClientesPathFind(conn, ui, pasta, empresa, q.qryRemessaCliente, formato,
                                             &arquivos)) ||
            !escreve(ExportaProdutosPathFind(conn, ui, pasta, empresa, ModoProdutos::Geracao,
                                             q.qryRemessaProduto, formato, &arquivos)))
            return;
        pedidos = ExportaPedidosPathFind(conn, ui, pasta, empresa, q.qryRemessaPedido,
                                         q.qryRemessaItensPedidos, formato, &arquivos);
    }
    if (!escreve(pedidos)) return;
    // The orders file's path is recorded as the file name. No MsgSucesso follows here: the
    // writers' own messages, released by Conclui, report the success.
    if (roadnet)
        Conclui(arquivos, [&] { GravaPedidos(pedidosRoadnet, pedidos.caminho); }, ui);
    else
        Conclui(arquivos, [&] { GravaPedidos(pedidosPathfind, pedidos.caminho); }, ui);
}

// Commits what grava records first, then gives the files their final names. In this order a failed
// recording never leaves a file that a routing system could read, while a failed renaming leaves
// complete files that the user can rename by hand. Both failures leave by exception, so callers
// may treat a normal return as full success.
void TGeracaoRemessa::Conclui(ConjuntoArquivos& arquivos, const std::function<void()>& grava,
                              InteracaoAdiada& mensagens) {
    UserInteraction& ui = janela_.Interacao();
    const db::Connection& conn = janela_.Conexao();
    // Finds the result entry by its final path and stores the temporary name under which the file
    // really stands.
    auto marca = [this](const QString& temporario, const QString& final) {
        for (auto& a : resultado_.arquivos)
            if (a.caminho == final) a.parcial = temporario;
    };
    ui.setProgressLabel(RotuloRegistrando);
    // grava raises the counters before the commit, so the old values are needed to undo that: from
    // 0, three recorded orders make 3, and a failed commit must bring it back to 0.
    const long long pedidosAntes = resultado_.pedidosMarcados;
    const long long clientesAntes = resultado_.clientesMarcados;
    try {
        db::Transaction transacao(conn);
        grava();
        // This inner try covers the commit alone. A connection lost inside grava means that
        // nothing was committed, so it goes straight to the outer handler and the temporary files
        // are removed.
        try {
            transacao.commit();
        } catch (const db::ConnectionError& e) {
            // The server may have committed before the connection went: the files stay, under
            // names no routing system reads, for the user to decide.
            QStringList nomes;
            // mantem gives the files up from the set's cleanup; without it they would be deleted
            // although the orders may already stand as sent.
            for (const auto& a : arquivos.mantem()) {
                marca(a.temporario, a.final);
                nomes << QStringLiteral("\"%1\"").arg(a.temporario);
            }
            // Thrown inside the outer try, so the handler below still restores the counters and
            // searches the lists before the user sees this text.
            throw std::runtime_error(
                QStringLiteral(
                    "A conexão com o banco de dados caiu enquanto os pedidos eram registrados como "
                    "enviados, e não se sabe se o registro foi gravado (%1). Os arquivos completos "
                    "ficaram com os nomes provisórios: %2. Veja na lista Enviados se os pedidos "
                    "constam: se constam, renomeie os arquivos tirando \".parcial\" do nome; se "
                    "não, apague-os e gere de novo.")
                    .arg(QString::fromUtf8(e.what()), nomes.join(QStringLiteral(", ")))
                    .toStdString());
        }
    } catch (...) {
        resultado_.pedidosMarcados = pedidosAntes;
        resultado_.clientesMarcados = clientesAntes;
        // Otherwise these numbers would be added to enviados_ by a later recording that succeeds.
        aRegistrar_.clear();
        PesquisaAposFalha();
        throw;  // the set removes the temporaries it still holds
    }
    // Numbers become sent only after the commit; ApuraRetidos leaves out whatever is in this set.
    enviados_.insert(aRegistrar_.begin(), aRegistrar_.end());
    aRegistrar_.clear();

    ui.setProgressLabel(RotuloRenomeando);
    // Taken before publica, which reports only failures: a file listed here without a matching
    // failure was renamed.
    const auto pendentes = arquivos.arquivos();
    const auto falhas = arquivos.publica();
    for (const auto& p : pendentes) {
        const bool falhou = std::any_of(falhas.begin(), falhas.end(), [&](const auto& f) {
            return f.arquivo.temporario == p.temporario;
        });
        for (auto& a : resultado_.arquivos)
            if (a.caminho == p.final) {
                // With two files of which the second fails, the first becomes published with an
                // empty parcial, and the second keeps its temporary name there.
                a.publicado = !falhou;
                a.parcial = falhou ? p.temporario : QString();
            }
    }
    ui.setProgressLabel(QString());
    // Comes before the failure check, because the orders are recorded by now and the lists must
    // show it even if a file kept its temporary name.
    Pesquisa();
    if (!falhas.empty()) {
        QStringList itens;
        for (const auto& f : falhas)
            itens << QStringLiteral("\"%1\" para \"%2\" (%3)")
                         .arg(f.arquivo.temporario, f.arquivo.final, f.motivo);
        // The orders are already in enviados_, so this error marks the run as interrupted without
        // listing them as retained.
        throw std::runtime_error(
            QStringLiteral("Os pedidos foram registrados como enviados, mas %1 arquivo(s) não "
                           "receberam o nome final e ficaram com o nome provisório, que o sistema "
                           "de roteirização não lê. Renomeie-os à mão: %2.")
                .arg(falhas.size())
                .arg(itens.join(QStringLiteral("; ")))
                .toStdString());
    }
    // Last on purpose: any exception above skips it, and the success messages are never shown.
    mensagens.libera();
}

// Replaces the content of IN list 1 with the ticked orders and returns how many there are. The
// list is cleared before any early return, so orders of a previous run cannot remain. A list
// without the tick column gives 0, which the caller treats as nothing ticked.
int TGeracaoRemessa::CarregaPedidosSelecionados(db::Dataset& query) {
    const db::Connection& conn = janela_.Conexao();
    LimpaClausulaIn(conn, 1);
    if (!query.isOpen() || query.isEmpty()) return 0;
    const int colTick = query.columnIndex(kSelecionado);
    const int colPedido = query.requireColumn(QStringLiteral("SEQUENCIAL_PEDIDO"));
    if (colTick < 0) return 0;
    std::vector<QVariant> numeros;
    for (size_t r = 0; r < query.rowCount(); ++r) {
        const QVariant& tick = query.value(r, colTick);
        if (!tick.isNull() && tick.toInt() == 1)
            numeros.push_back(query.value(r, colPedido).toDouble());  // bigint -> the float kind
    }
    if (!numeros.empty()) InsereClausulaIn(conn, 1, numeros);
    return static_cast<int>(numeros.size());
}

// Sends the whole list to the server as one JSON parameter in one statement. It opens no
// transaction, so the caller must hold one and must restore pedidosMarcados and clear aRegistrar_
// if anything fails before the commit.
template <class T>
void TGeracaoRemessa::GravaPedidos(const ListaRemessa<T>& lista, const QString& nomeArquivo) {
    LinhasJson linhas;
    int ordem = 0;
    std::vector<long long> numeros;
    numeros.reserve(lista.size());
    for (const auto& [chave, registro] : lista) {
        const qlonglong n = Numero(NumeroPedido(registro), "número de pedido");
        // The keys must stay in lower case: PostgreSQL folds the unquoted column names of the
        // recordset to lower case, and a column without a matching key reads as null. ord numbers
        // the entries from 0, which lets the statement keep the last one of a repeated order.
        linhas.linha()
            .numero(QLatin1StringView("ord"), ordem++)
            .numero(QLatin1StringView("seq"), n)
            .texto(QLatin1StringView("sit"), registro.FSituacaoPedido)
            .texto(QLatin1StringView("sit_int"), registro.FSituacaoIntegracao);
        numeros.push_back(n);
    }
    if (linhas.vazia()) return;
    janela_.Conexao().execute(kAtualizaPedidoIntegracao,
                              {{"LISTA", linhas.json()}, {"NOME_ARQUIVO", nomeArquivo}});
    // Counts the rows sent, not the rows the server reports as changed.
    resultado_.pedidosMarcados += linhas.linhas();
    // Provisional until the caller commits; only then do the numbers move to enviados_.
    aRegistrar_.insert(aRegistrar_.end(), numeros.begin(), numeros.end());
}

// Works like GravaPedidos, with FCNPJ read as the numeric client code, so punctuation in it makes
// Numero throw. Clients have no counterpart of aRegistrar_: on failure the caller has just the
// counter to restore.
void TGeracaoRemessa::GravaClientes(const ListaRemessa<TClienteRastreador>& lista,
                                    const QString& nomeArquivo) {
    LinhasJson linhas;
    int ordem = 0;
    for (const auto& [chave, registro] : lista)
        linhas.linha()
            .numero(QLatin1StringView("ord"), ordem++)
            .numero(QLatin1StringView("cod"), Numero(registro.FCNPJ, "código de cliente"))
            .texto(QLatin1StringView("sit_int"), registro.FSituacaoIntegracao);
    if (linhas.vazia()) return;
    janela_.Conexao().execute(kAtualizaClienteIntegracao,
                              {{"LISTA", linhas.json()}, {"NOME_ARQUIVO", nomeArquivo}});
    resultado_.clientesMarcados += linhas.linhas();
}

// Records orders in a transaction of its own, with no files involved. It must not be used inside
// Conclui, which already holds a transaction around GravaPedidos. On failure it undoes the counter
// and the provisional numbers, then rethrows the original error after trying to refresh the lists.
template <class T>
void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<T>& lista, const QString& nomeArquivo) {
    const long long antes = resultado_.pedidosMarcados;
    try {
        db::Transaction transacao(janela_.Conexao());
        GravaPedidos(lista, nomeArquivo);
        transacao.commit();
    } catch (...) {
        resultado_.pedidosMarcados = antes;
        aRegistrar_.clear();
        PesquisaAposFalha();
        throw;
    }
    enviados_.insert(aRegistrar_.begin(), aRegistrar_.end());
    aRegistrar_.clear();
    Pesquisa();
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here; a new order type needs its own line.
template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRoteirizador>&,
                                                    const QString&);
template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRoadnet>&,
                                                    const QString&);
template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRastreador>&,
                                                    const QString&);

// Unlike the orders' version, it does not search the lists again, on success or on failure.
void TGeracaoRemessa::MarcaClientesEnviados(const ListaRemessa<TClienteRastreador>& lista,
                                            const QString& nomeArquivo) {
    const long long antes = resultado_.clientesMarcados;
    try {
        db::Transaction transacao(janela_.Conexao());
        GravaClientes(lista, nomeArquivo);
        transacao.commit();
    } catch (...) {
        resultado_.clientesMarcados = antes;
        throw;
    }
}

// A reason noted for the order itself wins over the general one, which is the error text, else the
// first stop reason, else a bare interruption. With 10, 11 and 12 ticked, 10 sent and 11 blocked
// at SEFAZ in a run that was not interrupted, 11 is listed with the SEFAZ reason and 12 as "não
// enviado".
void TGeracaoRemessa::ApuraRetidos(const std::vector<long long>& marcados) {
    QString geral;
    if (resultado_.interrompida) {
        if (!resultado_.erro.isEmpty())
            geral = QStringLiteral("geração interrompida: ") + resultado_.erro;
        else if (!motivoParada_.isEmpty())
            geral = QStringLiteral("geração interrompida: ") + motivoParada_;
        else
            geral = QStringLiteral("geração interrompida");
    } else {
        geral = QStringLiteral("não enviado");
    }
    std::set<long long> vistos;
    for (long long p : marcados) {
        // insert reports false for a number already seen, so an order ticked on two rows is listed
        // once.
        if (enviados_.count(p) || !vistos.insert(p).second) continue;
        const auto it = motivos_.find(p);
        resultado_.retidos.push_back({p, it != motivos_.end() ? it->second : geral});
    }
}

} // namespace zepra::routing
