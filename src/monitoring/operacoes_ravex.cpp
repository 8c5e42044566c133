// The routing operations under the Ravex layout: an order with the master data it lacks on
// the platform, and a vehicle with its type and carrier. Each call stores the platform's id
// back, so a later run skips what is already there.
#include "integracao_monitoramento_viagens.h"

#include "consultas_monitoramento.h"
#include "formatos.h"

#include "common/forms/excecao.h"
#include "common/trava_empresa.h"

#include <optional>

namespace zepra::monitoring {
namespace {

const QString kFecho = QStringLiteral(", verifique no console de integração");
// the misspelt closing some calls have always shown
const QString kFechoVerique = QStringLiteral(", verique no console de integração");

// Gives the body builders a field reader over the dataset's current row; with no current row it
// answers a null value instead of reading a field. The lambda keeps a reference, so the dataset
// must outlive it and must stay on the intended row while the body is built.
CampoFonte Linha(const db::Dataset& ds) {
    return [&ds](const QString& campo) -> QVariant {
        if (ds.currentRow() < 0) return {};
        return ds.field(campo);
    };
}

// Gives an empty text for a value that Vazio accepts and trimmed text otherwise. produtosEnviados_
// is both filled and searched with this form, so the same product always compares equal.
QString Texto(const QVariant& v) { return Vazio(v) ? QString() : v.toString().trimmed(); }

} // namespace

// ---- source queries --------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::openQuerys(const QString& vProcesso) {
    // Each process opens its own group of queries; any other process name opens nothing.
    // OperacaoEnviaPedido runs this branch again between its steps, because a dataset keeps the
    // values it was opened with and would not show an id stored since.
    if (vProcesso == QLatin1String("EnviaPedidoRavex")) {
        AbreConsulta(Q_Pedido, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                                {"SEQUENCIAL_PEDIDO", static_cast<qlonglong>(vSequencialPedido)}});
        // The client comes from the order row, so Q_Pedido has to be open first. A missing order
        // or a null client is looked up as client 0, which keeps the parameter from being null.
        const QVariant cliente = Q_Pedido.currentRow() >= 0 ? Q_Pedido.field(QStringLiteral("CODIGO_CLIENTE")) : QVariant();
        AbreConsulta(Q_ValidaClienteRavex, {{"CODIGO_CLIENTE", cliente.isNull() ? QVariant(0) : cliente}});
        if (Q_ValidaClienteRavex.currentRow() >= 0) {
            // These two become the row keys under which enviarPontoReferencia and
            // enviarGrupoReferencia store the platform's ids.
            vCodigoCliente = Q_ValidaClienteRavex.field(QStringLiteral("CODIGO_CLIENTE"));
            vSequencialTipoCliente = Q_ValidaClienteRavex.field(QStringLiteral("SEQUENCIAL_TIPO_CLIENTE"));
        }
    } else if (vProcesso == QLatin1String("MonitoramentoRavex")) {
        const db::Params romaneio{{"SEQUENCIAL_ROMANEIO", vSequencialRomaneio}, {"CODIGO_EMPRESA", vCodigoEmpresa}};
        AbreConsulta(Q_ViagemFaturada, romaneio);
        AbreConsulta(Q_Entregas, romaneio);
        AbreConsulta(Q_NotasFiscais, romaneio);
    }
}

// Must run right after openQuerys and before anything reads Q_Pedido: the sending steps take its
// fields without checking again that there is a row.
bool TF_IntegracaoMonitoramentoViagens::VerificaPedidoAberto() {
    if (Q_Pedido.currentRow() >= 0) return true;
    // like a failed check: said in red, nothing called, nothing logged
    vStatusCode = kStatusFalha;
    // No request was built, so the text of an earlier call must not stay behind as if it belonged
    // to this failure.
    vJsonEnvio.clear();
    vIdentificador = QStringLiteral("Pedido não encontrado");
    vErro = true;
    // The order number is held as a floating value. Format 'f' with 0 decimals shows 1234567 as
    // "1234567"; the default format keeps six significant digits and would show 1.23457e+06.
    exibirLog(QStringLiteral("Atenção, pedido %1 não encontrado na empresa %2")
                  .arg(QString::number(vSequencialPedido, 'f', 0))
                  .arg(vCodigoEmpresa),
              LogColor::Red);
    return false;
}

// ---- master data ---------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(const QString& ARecurso, int AIdAPI) {
    // Read before the call, so the log row's key is the id the client type had until now and not
    // the one just received. OperacaoEnviaPedido comes here only when that field is empty.
    const QString chaveAntes = Texto(Q_ValidaClienteRavex.field(QStringLiteral("TIPO_CLIENTE_INTEGRACAO_RAVEX")));
    const Json corpo = CorpoGrupoReferencia(Texto(Q_Pedido.field(QStringLiteral("DESCRICAO_TIPO_CLIENTE"))));
    RespostaPlataforma resposta;
    // EnviaCadastro hands back only the platform's id. The lambda therefore copies the answer into
    // resposta, captured by reference, so that LogSucesso can still store it; the other sending
    // methods do the same.
    const QString id = EnviaCadastro(
        {ARecurso, QStringLiteral("Enviando Tipo de Cliente..."), QStringLiteral("Envio de Grupo de Referência Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "), kFecho},
        AIdAPI, [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarGrupoReferencia(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        });
    // The statement that stores the id is only prepared here. It travels with the log row through
    // LogSucesso, so the id and the row that reports it are kept together or not at all. It is
    // passed by address and must live until that call returns.
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdTipoCliente, id, vSequencialTipoCliente);
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído"), resposta,
               vJsonEnvio, chaveAntes, AIdAPI, &grava);
    exibirLog(QStringLiteral("Tipo de Cliente enviado com sucesso..."), LogColor::Green);
    return true;
}

// The body is read from the order row, but the id is stored on the client vCodigoCliente, which
// openQuerys took from the client query. The log key is the new platform id, where the product and
// vehicle steps use the local code.
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(const QString& ARecurso, int AIdAPI) {
    const Json corpo = CorpoPontoReferencia(Linha(Q_Pedido));
    RespostaPlataforma resposta;
    const QString id = EnviaCadastro(
        {ARecurso, QStringLiteral("Enviando Ponto de Referencia..."), QStringLiteral("Envio de Ponto de Referência Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "), kFecho},
        AIdAPI, [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarPontoReferencia(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        });
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdCliente, id, vCodigoCliente);
    LogSucesso(ARecurso, QStringLiteral("Envio de Ponto de Referência Concluído"), resposta, vJsonEnvio, id, AIdAPI, &grava);
    exibirLog(QStringLiteral("Ponto de Referência enviado com sucesso..."), LogColor::Green);
    return true;
}

// Works on the item the caller's loop stands on: vSequencialProduto and the current row of
// Q_ItemPedido must name the same product, since the body comes from the row and the stored id
// goes to the variable's product.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(const QString& ARecurso, int AIdAPI) {
    const QString produto = Texto(vSequencialProduto);
    const Json corpo = CorpoProduto(Linha(Q_ItemPedido));
    RespostaPlataforma resposta;
    const QString id = EnviaCadastro(
        {ARecurso, QStringLiteral("Enviando Produto: ") + produto, QStringLiteral("Envio de Produto Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Produto - "), kFecho},
        AIdAPI, [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarProdutos(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        });
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdProduto, id, vSequencialProduto);
    // The caller's item dataset is not reopened inside its loop, so a second item of this product
    // still shows no platform id there. With items 1 and 2 both of product 50, the first sends it
    // and adds "50", and the second finds "50" here and is skipped.
    produtosEnviados_.insert(produto);
    LogSucesso(ARecurso, QStringLiteral("Envio de Produto Concluído"), resposta, vJsonEnvio, produto, AIdAPI, &grava);
    exibirLog(QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"), LogColor::Green);
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(const QString& ARecurso, int AIdAPI) {
    const Json corpo = CorpoTipoVeiculo(Linha(Q_TipoVeiculo));
    // Taken from the same row as the body; it names the type that receives the id and is also the
    // key of the log row.
    const QVariant tipo = Q_TipoVeiculo.field(QStringLiteral("CODIGO_TIPO"));
    RespostaPlataforma resposta;
    const QString id = EnviaCadastro(
        {ARecurso, QStringLiteral("Enviando Tipo Veículo..."), QStringLiteral("Envio de Tipo Veículo Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "), kFecho},
        AIdAPI, [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarTipoVeiculo(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        });
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdTipoVeiculo, id, tipo);
    LogSucesso(ARecurso, QStringLiteral("Envio de Tipo Veículo Concluído"), resposta, vJsonEnvio, Texto(tipo), AIdAPI, &grava);
    exibirLog(QStringLiteral("Tipo Veículo enviado com sucesso..."), LogColor::Green);
    return true;
}

// Returns false only when the lookup itself failed. A carrier that is not on the platform still
// gives true, so the vehicle can be sent without one; vExisteTransportadora tells the two outcomes
// apart.
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(const QString& ARecurso, int AIdAPI) {
    exibirLog(QStringLiteral("Localizando Transportadora..."), LogColor::Black);
    vExisteTransportadora = false;
    const RecursoIntegracao rec = RecursoOuAborta(ARecurso, AIdAPI);
    // The document comes from Q_TipoVeiculo and the owner from Q_Veiculo, so both must be open on
    // the same vehicle. OperacaoEnviaCarga opens them with the same CODIGO_EQUIPAMENTO.
    const QString documento = Texto(Q_TipoVeiculo.field(QStringLiteral("CNPJ_CPF")));
    const QVariant proprietario = Q_Veiculo.field(QStringLiteral("CODIGO_PROPRIETARIO"));
    const ChamadaPlataforma c = Ravex().LocalizarTransportadora(rec.recurso, documento);
    const RespostaPlataforma& r = c.resposta;
    // Despite its name this also lets 200 through: it means the platform gave an answer that can
    // be judged. A 404 or 200 goes on to the check below, while a 401, a 500 or no answer at all
    // takes the failure path.
    const bool naoEncontrada = r.respondeu && (r.status == 404 || r.status == 200);
    if (!naoEncontrada) {
        // no answer, a refused login, a bad request or a platform error: the lookup failed
        RegistraFalha(r, c.url, QStringLiteral("Consulta de Transportadora Pendente"),
                      QStringLiteral("Atenção! Falha na Consulta da Transportadora - "), kFecho);
        registrarLogIntegracao(ARecurso, Inclusao, vIdentificador, r.Texto(), c.url, Texto(proprietario),
                               vStatusCode, AIdAPI);
        return false;
    }
    const RespostaRavex lida = LeRespostaRavex(r.corpo);
    const QString id = getCamposJsonString(r.corpo, QStringLiteral("id")).trimmed();
    // A 200 alone does not prove a match: the body must also report success and carry an id. A 200
    // with an empty id is handled as a carrier not located.
    if (r.status == 200 && lida.sucesso && !id.isEmpty()) {
        vExisteTransportadora = true;
        // Here the id is stored by a call of its own before the log row, not as a statement sent
        // along with it. The caller reopens Q_Veiculo afterwards to see it.
        GravaId(sql::GravaIdProprietario, id, proprietario);
        exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."), LogColor::Green);
        LogSucesso(ARecurso, id, r, c.url, Texto(proprietario), AIdAPI);
    } else {
        exibirLog(QStringLiteral("Transportadora não localizada"), LogColor::Highlight);
        // the lookup was made: its row says the carrier is not on the platform
        vStatusCode = r.status;
        // Under SituacaoLog a 404 falls in 300..414 and reads as pending on the client side, while
        // a 200 without a usable id reads as concluded.
        registrarLogIntegracao(ARecurso, Consulta, QStringLiteral("Transportadora não localizada"), r.corpo, c.url,
                               Texto(proprietario), r.status, AIdAPI);
    }
    return true;
}

// Q_Veiculo must have been opened after the type and carrier steps, since the body is built from
// its current row and would otherwise lack the ids they stored.
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(const QString& ARecurso, int AIdAPI) {
    const Json corpo = CorpoVeiculo(Linha(Q_Veiculo));
    const QVariant equipamento = Q_Veiculo.field(QStringLiteral("CODIGO_EQUIPAMENTO"));
    RespostaPlataforma resposta;
    const QString id = EnviaCadastro(
        {ARecurso, QStringLiteral("Enviando Veículo"), QStringLiteral("Envio de Veículo Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Veículo - "), kFecho},
        AIdAPI, [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarVeiculo(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        });
    const EscritorLog::Junto grava = Gravacao(sql::GravaIdVeiculo, id, equipamento);
    LogSucesso(ARecurso, id, resposta, vJsonEnvio, Texto(equipamento), AIdAPI, &grava);
    exibirLog(QStringLiteral("Veículo enviado com sucesso..."), LogColor::Green);
    return true;
}

// ---- orders -------------------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::enviarPedido(const QString& ARecurso, int AIdAPI) {
    AbreConsulta(Q_Peso, {{"CODIGO_EMPRESA", vCodigoEmpresa},
                          {"SEQUENCIAL_PEDIDO", static_cast<qlonglong>(vSequencialPedido)}});
    // An order without a weight row is still sent, with an empty weight text.
    const QString pesoBruto = Q_Peso.currentRow() >= 0 ? Texto(Q_Peso.field(QStringLiteral("PESO_BRUTO"))) : QString();
    const Json corpo = CorpoPedido(Linha(Q_Pedido), pesoBruto, parametros_.idEmpresaRavex);
    const QVariant pedido = Q_Pedido.field(QStringLiteral("SEQUENCIAL_PEDIDO"));
    RespostaPlataforma resposta;
    // Ravex has no lookup of an order: a lost answer must not make a second one
    const auto id = EnviaCadastroSemConsulta(
        {ARecurso, QStringLiteral("Enviando Pedido"), QStringLiteral("Envio de Pedido Pendente"),
         QStringLiteral("Atenção! Falha no Envio do Pedido - "), kFechoVerique},
        AIdAPI, RegistroEnvio::Pedido, pedido.toLongLong(), corpo,
        [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarPedido(rec.recurso, corpo);
            resposta = c.resposta;
            return c;
        },
        sql::GravaIdPedido);
    // An empty result means there is no id to store, so no success row is written and the
    // operation stops before any item is sent.
    if (!id) return false;
    // The closing statement comes ready from EnviaCadastroSemConsulta and goes with the success
    // row, so the sending is not closed without its row.
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio do Pedido Concluído"), resposta, vJsonEnvio, id->id, AIdAPI,
               &id->conclusao);
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(const QString& ARecurso, int AIdAPI) {
    const QString item = Texto(vSequencialItemPedido);
    // The platform's order id is part of the item request and is read from the item row.
    // Q_ItemPedido must therefore be opened after the order's id is stored, or the first run of an
    // order would send its items with an empty id.
    const QString idPedido = Texto(Q_ItemPedido.field(QStringLiteral("PED_INTEGRACAO_RAVEX")));
    const Json corpo = CorpoItemPedido(Linha(Q_ItemPedido));
    RespostaPlataforma resposta;
    const auto enviado = EnviaCadastroSemConsulta(
        {ARecurso, QStringLiteral("Enviando Item: ") + item, QStringLiteral("Envio de Itens do Pedido Pendente"),
         QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "), kFecho},
        AIdAPI, RegistroEnvio::ItemPedido, vSequencialItemPedido.toLongLong(), corpo,
        [&](const RecursoIntegracao& rec) {
            ChamadaPlataforma c = Ravex().EnviarItensPedido(rec.recurso, idPedido, corpo);
            resposta = c.resposta;
            return c;
        },
        sql::GravaIdItemPedido);
    // Stopping at the first failed item leaves the order unmarked; the items already sent have
    // their ids stored, and a later run goes on with the rest.
    if (!enviado) return false;
    LogSucesso(ARecurso, QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído"), resposta, vJsonEnvio,
               item, AIdAPI, &enviado->conclusao);
    exibirLog(QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso..."), LogColor::Green);
    return true;
}

void TF_IntegracaoMonitoramentoViagens::MarcaPedidoIntegrado() {
    conn_.execute(sql::MarcaPedidoIntegrado, {{"SEQUENCIAL_PEDIDO", static_cast<qlonglong>(vSequencialPedido)}});
}

// ---- routing operations ----------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(const QString& AIntegracao, int AIdAPI) {
    // one sending of the order at a time; what it already has on Ravex is read once it is held
    if (!TravaOperacao(OperacaoExclusiva::EnvioPedido, static_cast<long long>(vSequencialPedido)) ||
        !PreparaOperacao(AIntegracao, AIdAPI, true))
        return false;
    // The set covers one run only. Across runs, the stored product id is what prevents a second
    // sending.
    produtosEnviados_.clear();

    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (!VerificaPedidoAberto()) return false;
    // a client without a type has no reference group to send
    if (!Vazio(vSequencialTipoCliente) &&
        Vazio(Q_ValidaClienteRavex.field(QStringLiteral("TIPO_CLIENTE_INTEGRACAO_RAVEX"))))
        if (!enviarGrupoReferencia(QStringLiteral("enviarGrupoReferencia"), AIdAPI)) return false;

    // Reopened so that the order and client rows carry the reference group id that may just have
    // been stored.
    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (Vazio(Q_ValidaClienteRavex.field(QStringLiteral("CLIENTE_INTEGRACAO_RAVEX"))))
        if (!enviarPontoReferencia(QStringLiteral("enviarPontoReferencia"), AIdAPI)) return false;

    const db::Params itens{{"CODIGO_EMPRESA", vCodigoEmpresa},
                           {"SEQUENCIAL_PEDIDO", static_cast<qlonglong>(vSequencialPedido)}};
    AbreConsulta(Q_ItemPedido, itens);
    for (Q_ItemPedido.first(); !Q_ItemPedido.eof(); Q_ItemPedido.next()) {
        vSequencialProduto = Q_ItemPedido.field(QStringLiteral("SEQUENCIAL_PRODUTO"));
        // two items of one product send it once
        if (Vazio(Q_ItemPedido.field(QStringLiteral("PROD_INTEGRACAO_RAVEX"))) &&
            !produtosEnviados_.count(Texto(vSequencialProduto)))
            if (!enviarProdutos(QStringLiteral("enviarProdutos"), AIdAPI)) return false;
    }

    // The client and product steps may have stored ids since the last opening. An order that
    // already has its platform id skips the sending and goes straight to its items, which is how
    // an interrupted run resumes.
    openQuerys(QStringLiteral("EnviaPedidoRavex"));
    if (Vazio(Q_Pedido.field(QStringLiteral("PED_INTEGRACAO_RAVEX"))))
        if (!enviarPedido(QStringLiteral("enviarPedido"), AIdAPI)) return false;

    // Opened again because the rows read for the products predate the order's platform id, which
    // enviarItensPedido needs from each item.
    AbreConsulta(Q_ItemPedido, itens);
    const long long total =
        Q_ItemPedido.currentRow() >= 0 ? Q_ItemPedido.field(QStringLiteral("TOTAL_REGISTRO")).toLongLong() : 0;
    long long contados = 0;
    for (Q_ItemPedido.first(); !Q_ItemPedido.eof(); Q_ItemPedido.next()) {
        vSequencialItemPedido = Q_ItemPedido.field(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"));
        if (Vazio(Q_ItemPedido.field(QStringLiteral("ITEM_INTEGRACAO_RAVEX"))))
            if (!enviarItensPedido(QStringLiteral("enviarItensPedido"), AIdAPI)) return false;
        // Counts items already on the platform as well as those just sent. With 3 items of which 1
        // was there before, two are sent and the count still reaches 3, the total. An order
        // without items compares 0 with 0 and is marked too.
        ++contados;
    }
    if (contados == total) {
        MarcaPedidoIntegrado();
        exibirLog(QStringLiteral("Pedido integrado com sucesso..."), LogColor::Green);
    }
    return true;
}

bool TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(const QString& AIntegracao, int AIdAPI) {
    if (!PreparaOperacao(AIntegracao, AIdAPI, true)) return false;
    // Declared outside the try block so that the lock, taken inside it, is still held while
    // obterRotas runs. Only a busy lock is caught here; errors of the retrieval itself pass on to
    // the caller.
    std::optional<TravaEmpresa> trava;
    try {
        // one retrieval per company at a time: two would import the same routes twice
        trava.emplace(conn_, OperacaoExclusiva::ImportacaoRetorno, vCodigoEmpresa, ui_);
    } catch (const TravaOcupada& e) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
        vErro = true;
        exibirLog(QString::fromUtf8(e.what()), LogColor::Red);
        return false;
    }
    return obterRotas(QStringLiteral("obterRotas"), AIdAPI);
}

// The order of steps matters: type, then carrier, then vehicle, because each one stores an id that
// the next reading of the vehicle picks up. A step that returns false ends the operation before
// the vehicle is sent.
bool TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(const QString& AIntegracao, int AIdAPI) {
    if (!PreparaOperacao(AIntegracao, AIdAPI, true)) return false;
    const db::Params veiculo{{"CODIGO_EQUIPAMENTO", vCodigoEquipamento}};

    AbreConsulta(Q_TipoVeiculo, veiculo);
    // Checked before any field is read. It leaves the same failure state as VerificaPedidoAberto:
    // status 999, no request text, a red message and no log row.
    if (Q_TipoVeiculo.currentRow() < 0) {
        vStatusCode = kStatusFalha;
        vJsonEnvio.clear();
        vIdentificador = QStringLiteral("Veículo não encontrado");
        vErro = true;
        exibirLog(QStringLiteral("Atenção, veículo %1 não encontrado").arg(vCodigoEquipamento), LogColor::Red);
        return false;
    }
    // a vehicle without a fleet type has no type to send: the platform judges the vehicle
    if (!Vazio(Q_TipoVeiculo.field(QStringLiteral("CODIGO_TIPO"))) &&
        Vazio(Q_TipoVeiculo.field(QStringLiteral("ID_INTEGRACAO_RAVEX"))))
        if (!enviarTipoVeiculo(QStringLiteral("enviarTipoVeiculo"), AIdAPI)) return false;

    // Opened only now, after the type step, so the vehicle row can show a type id stored a moment
    // ago.
    AbreConsulta(Q_Veiculo, veiculo);
    // The lookup resets this flag itself, but a vehicle whose owner has no document skips the
    // lookup and would keep the answer of an earlier vehicle.
    vExisteTransportadora = false;
    if (!Vazio(Q_Veiculo.field(QStringLiteral("CNPJ_CPF")))) {
        if (!localizarTransportadora(QStringLiteral("localizarTransportadora"), AIdAPI)) return false;
        // the carrier id the lookup may have stored goes with the vehicle
        AbreConsulta(Q_Veiculo, veiculo);
    }
    // Tested last, so the type and the carrier are still brought up to date for a vehicle that is
    // already on the platform; only the sending of the vehicle is skipped, and the operation still
    // succeeds.
    if (Vazio(Q_Veiculo.field(QStringLiteral("EQUIPAMENTOID")))) {
        if (!enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), AIdAPI)) return false;
    } else {
        exibirLog(QStringLiteral("Veículo %1 já está integrado com Ravex").arg(vCodigoEquipamento),
                  LogColor::Highlight);
    }
    return true;
}

} // namespace zepra::monitoring
