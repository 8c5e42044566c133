#include "geracao_remessa.h"

#include "remittance/arquivo_remessa.h"
#include "remittance/consultas_remessa.h"
#include "remittance/exportacao_pathfind.h"
#include "remittance/exportacao_roadnet.h"

#include "common/db/transaction.h"
#include "common/forms/excecao.h"
#include "common/grid/grid.h"
#include "common/u_zepra.h"
#include "registry/consulta_cliente_sefaz_multi_selecao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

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
const QString TGeracaoRemessa::MsgRavexIndisponivel = QStringLiteral(
    "O envio de pedidos ao Ravex 2.0 não está disponível nesta versão. Nenhum pedido foi enviado.");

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

// The Visilog client check of every client of the ticked rows at once.
constexpr char kVerificaClientesIntegrados[] =
    "SELECT CI.CODIGO_CLIENTE, CI.SITUACAO_INTEGRACAO FROM ZEPRA_VEN.CLIENTE_INTEGRACAO CI"
    " WHERE CI.CODIGO_CLIENTE IN (SELECT CAST(jsonb_array_elements_text(CAST(:CLIENTES AS jsonb))"
    " AS integer))";

const QString& NumeroPedido(const TPedidoRoteirizador& p) { return p.FNumeroPedido; }
const QString& NumeroPedido(const TPedidoRoadnet& p) { return p.FNumeroPedido; }
const QString& NumeroPedido(const TPedidoRastreador& p) { return p.FDocumento; }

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

TGeracaoRemessa::TGeracaoRemessa(TF_IntegracaoPedidosRoteirizacao& janela) : janela_(janela) {}

void TF_IntegracaoPedidosRoteirizacao::B_GerarClick() { TGeracaoRemessa(*this).B_GerarClick(); }

void TGeracaoRemessa::B_GerarClick() {
    resultado_ = {};
    pesquisas_ = 0;
    listasAtualizadas_ = false;
    UserInteraction& ui = janela_.Interacao();
    janela_.MostraProgresso(0, QString());
    try {
        if (janela_.estado.B_GerarCaption == QStringLiteral("Enviar")) {
            // The hand-off to the monitoring window belongs to a later build; say so rather
            // than pretend the orders went out.
            ui.message(MessageKind::Information, MsgRavexIndisponivel);
            resultado_.interrompida = true;
        } else if (janela_.estado.pgPedidos == PaginaPedidos::Pendentes) {
            if (ConsultaSefaz) {
                ConsultaSefaz(janela_);
            } else {
                registry::TF_ConsultaClienteSefazMultiSelecao consulta(janela_.Conexao(), ui,
                                                                        janela_.Q_Pedidos);
                consulta.gerenciaConsultaClienteSefaz();
            }
            GeraRemessaPendentes();
            // The marking already searched the lists again when it ran.
            if (!listasAtualizadas_) Pesquisa();
        } else if (janela_.estado.pgPedidos == PaginaPedidos::Enviados) {
            GeraRemessaEnviados();
        }
    } catch (const forms::EAbort&) {
        resultado_.interrompida = true;
    } catch (const std::exception& e) {
        resultado_.interrompida = true;
        resultado_.erro = QString::fromUtf8(e.what());
    } catch (...) {
        resultado_.interrompida = true;
        resultado_.erro = QStringLiteral("erro desconhecido");
    }
    janela_.OcultaProgresso();
}

void TGeracaoRemessa::GeraRemessaPendentes() { Gera(Pagina::Pendentes); }

void TGeracaoRemessa::GeraRemessaEnviados() { Gera(Pagina::Enviados); }

void TGeracaoRemessa::Gera(Pagina pagina) {
    const QString& pergunta =
        pagina == Pagina::Pendentes ? MsgConfirmaPendentes : MsgConfirmaEnviados;
    if (!janela_.Interacao().confirm(pergunta)) {
        resultado_.interrompida = true;
        return;
    }
    const int layout = janela_.Layout();
    if (layout == LayoutRoteirizador)
        GeraRoteirizador(pagina);
    else if (layout == LayoutVisilog)
        GeraVisilog(pagina);
    else
        // The sent page has no Roadnet branch: it regenerates with the Pathfind writers.
        GeraArquivosTexto(pagina, pagina == Pagina::Pendentes && layout == LayoutRoadnet);
}

db::Dataset& TGeracaoRemessa::Lista(Pagina pagina) {
    return pagina == Pagina::Pendentes ? janela_.Q_Pedidos : janela_.Q_PedidosEnviados;
}

const grid::Grid& TGeracaoRemessa::Grade(Pagina pagina) {
    return pagina == Pagina::Pendentes ? janela_.cxGridPendentesDBTV : janela_.cxGridEnviadosDBTV;
}

std::vector<size_t> TGeracaoRemessa::LinhasMarcadas(Pagina pagina) {
    // The grid has no grouping to expand; its view gives the rows in the order and under the
    // filter the user sees.
    return grid::tickedVisibleRows(Grade(pagina).view(), kSelecionado);
}

int TGeracaoRemessa::Empresa() const {
    const db::Dataset& e = janela_.Q_Empresa;
    if (e.isOpen() && e.currentRow() >= 0)
        return e.value(static_cast<size_t>(e.currentRow()), QStringLiteral("CODIGO_EMPRESA")).toInt();
    return janela_.estado.cmbEmpresa.value_or(0);
}

void TGeracaoRemessa::Registra(const ResultadoArquivo& arquivo) {
    if (!arquivo.caminho.isEmpty()) resultado_.arquivos.push_back({arquivo.caminho, arquivo.completo});
    if (!arquivo.caminhoItens.isEmpty())
        resultado_.arquivos.push_back({arquivo.caminhoItens, arquivo.completo});
}

void TGeracaoRemessa::Pesquisa() {
    ++pesquisas_;
    listasAtualizadas_ = true;
    janela_.B_LocalizarClick();
}

void TGeracaoRemessa::GeraRoteirizador(Pagina pagina) {
    const db::Dataset& lista = Lista(pagina);
    ListaRemessa<TPedidoRoteirizador> pedidos;
    ListaRemessa<TClienteRoteirizador> clientes;
    for (size_t linha : LinhasMarcadas(pagina)) {
        pedidos.Adiciona(TPedidoRoteirizador::DaLinha(lista, linha));
        auto cliente = TClienteRoteirizador::DaLinha(lista, linha);
        if (!clientes.Contem(cliente.Chave())) clientes.Adiciona(std::move(cliente));
    }
    if (pedidos.empty()) return;  // nothing ticked: nothing happens, no message

    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    QString nomeArquivo;
    if (!clientes.empty())
        Registra(GeraArquivoRemessa(janela_.Conexao(), janela_.Interacao(), pasta, clientes,
                                    nomeArquivo));
    const auto arquivo =
        GeraArquivoRemessa(janela_.Conexao(), janela_.Interacao(), pasta, pedidos, nomeArquivo);
    Registra(arquivo);
    if (!arquivo.completo) return;
    MarcaPedidosEnviados(pedidos, nomeArquivo);
    janela_.Interacao().message(MessageKind::Information, MsgSucesso);
}

void TGeracaoRemessa::GeraVisilog(Pagina pagina) {
    const db::Dataset& lista = Lista(pagina);
    const auto linhas = LinhasMarcadas(pagina);
    ListaRemessa<TPedidoRastreador> pedidos;
    ListaRemessa<TClienteRastreador> clientes;

    // Pending page: the state of every client of the ticked rows, read once.
    QHash<QString, QString> situacaoCliente;  // client code -> SITUACAO_INTEGRACAO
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
        pedidos.Adiciona(TPedidoRastreador::DaLinha(lista, linha));
        const QVariant codigo = lista.value(linha, QStringLiteral("CODIGO_CLIENTE"));
        const QString chave = codigo.isNull() ? QString() : QString::number(codigo.toLongLong());
        QString idEntrada = QStringLiteral("A");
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
    if (linhas.empty()) return;

    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    QString nomeArquivo;
    if (!clientes.empty()) {
        const auto arquivo =
            GeraArquivoRemessa(janela_.Conexao(), janela_.Interacao(), pasta, clientes, nomeArquivo);
        Registra(arquivo);
        if (arquivo.completo && !arquivo.sobrescritaRecusada)
            MarcaClientesEnviados(clientes, nomeArquivo);
    }
    if (pedidos.empty()) return;
    const auto arquivo =
        GeraArquivoRemessa(janela_.Conexao(), janela_.Interacao(), pasta, pedidos, nomeArquivo);
    Registra(arquivo);
    // A declined overwrite or an unsaved workbook sent nothing: the orders stay as they were.
    if (!arquivo.completo || arquivo.sobrescritaRecusada) return;
    MarcaPedidosEnviados(pedidos, nomeArquivo);
    janela_.Interacao().message(MessageKind::Information, MsgSucesso);
}

void TGeracaoRemessa::GeraArquivosTexto(Pagina pagina, bool roadnet) {
    UserInteraction& ui = janela_.Interacao();
    const QString pasta = PastaExportacao(janela_.Q_Parametros);
    if (pasta.trimmed().isEmpty()) {
        ui.message(MessageKind::Error, MsgCaminhoExportacaoVazio);
        janela_.OcultaProgresso();
        forms::Abort();
    }
    const db::Dataset& lista = Lista(pagina);
    const auto linhas = LinhasMarcadas(pagina);
    ListaRemessa<TPedidoRoteirizador> pedidosPathfind;
    ListaRemessa<TPedidoRoadnet> pedidosRoadnet;
    ListaRemessa<TClienteRoteirizador> clientes;  // the writers read the clients themselves
    for (size_t linha : linhas) {
        if (roadnet)
            pedidosRoadnet.Adiciona(TPedidoRoadnet::DaLinha(lista, linha));
        else
            pedidosPathfind.Adiciona(TPedidoRoteirizador::DaLinha(lista, linha));
        auto cliente = TClienteRoteirizador::DaLinha(lista, linha);
        if (!clientes.Contem(cliente.Chave())) clientes.Adiciona(std::move(cliente));
    }

    if (CarregaPedidosSelecionados(Lista(pagina)) < 1) {
        ui.message(MessageKind::Error, MsgSemPedido);
        janela_.OcultaProgresso();
        forms::Abort();
    }
    if (linhas.empty()) return;  // every ticked order is hidden by the grid's filter

    const db::Connection& conn = janela_.Conexao();
    const int empresa = Empresa();
    ConsultasRemessa q;
    bool completo = true;
    auto escreve = [&](const ResultadoArquivo& r) {
        Registra(r);
        completo = completo && r.completo;
        return r;
    };
    if (roadnet) {
        escreve(ExportaClientesRoadnet(conn, ui, pasta, empresa, q.qryRemessaCliente));
        const auto pedidos = escreve(ExportaPedidosRoadnet(conn, ui, pasta, empresa,
                                                           q.qryRemessaPedido, q.qryRemessaItensPedidos));
        // Orders go out only with their whole file set.
        if (completo) MarcaPedidosEnviados(pedidosRoadnet, pedidos.caminho);
    } else {
        escreve(ExportaClientesPathFind(conn, ui, pasta, empresa, q.qryRemessaCliente));
        escreve(ExportaProdutosPathFind(conn, ui, pasta, empresa, ModoProdutos::Geracao,
                                        q.qryRemessaProduto));
        const auto pedidos = escreve(ExportaPedidosPathFind(
            conn, ui, pasta, empresa, q.qryRemessaPedido, q.qryRemessaItensPedidos));
        if (completo) MarcaPedidosEnviados(pedidosPathfind, pedidos.caminho);
    }
}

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

void TGeracaoRemessa::GravaPedidos(const QString& lista, const QString& nomeArquivo) {
    db::Transaction transacao(janela_.Conexao());
    janela_.Conexao().execute(kAtualizaPedidoIntegracao,
                              {{"LISTA", lista}, {"NOME_ARQUIVO", nomeArquivo}});
    transacao.commit();
}

template <class T>
void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<T>& lista, const QString& nomeArquivo) {
    try {
        QJsonArray linhas;
        int ordem = 0;
        for (const auto& [chave, registro] : lista) {
            QJsonObject o;
            o.insert(QStringLiteral("ord"), ordem++);
            o.insert(QStringLiteral("seq"), Numero(NumeroPedido(registro), "número de pedido"));
            o.insert(QStringLiteral("sit"), registro.FSituacaoPedido);
            o.insert(QStringLiteral("sit_int"), registro.FSituacaoIntegracao);
            linhas.append(o);
        }
        if (!linhas.isEmpty()) GravaPedidos(Json(linhas), nomeArquivo);
        resultado_.pedidosMarcados += linhas.size();
    } catch (...) {
        Pesquisa();
        throw;
    }
    Pesquisa();
}

template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRoteirizador>&,
                                                    const QString&);
template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRoadnet>&,
                                                    const QString&);
template void TGeracaoRemessa::MarcaPedidosEnviados(const ListaRemessa<TPedidoRastreador>&,
                                                    const QString&);

void TGeracaoRemessa::MarcaClientesEnviados(const ListaRemessa<TClienteRastreador>& lista,
                                            const QString& nomeArquivo) {
    QJsonArray linhas;
    int ordem = 0;
    for (const auto& [chave, registro] : lista) {
        QJsonObject o;
        o.insert(QStringLiteral("ord"), ordem++);
        o.insert(QStringLiteral("cod"), Numero(registro.FCNPJ, "código de cliente"));
        o.insert(QStringLiteral("sit_int"), registro.FSituacaoIntegracao);
        linhas.append(o);
    }
    if (linhas.isEmpty()) return;
    db::Transaction transacao(janela_.Conexao());
    janela_.Conexao().execute(kAtualizaClienteIntegracao,
                              {{"LISTA", Json(linhas)}, {"NOME_ARQUIVO", nomeArquivo}});
    transacao.commit();
    resultado_.clientesMarcados += linhas.size();
}

} // namespace zepra::routing
