// Request bodies of the Ravex calls, members in the order the platform documents them.
#include "clientes_plataformas.h"
#include "formatos.h"

namespace zepra::monitoring {
namespace {

std::string Texto(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    return v.toString().toStdString();
}

std::string Numero(const QVariant& v) { return NumeroTexto(v).toStdString(); }

} // namespace

QString TextoJson(const Json& corpo) {
    return QString::fromStdString(corpo.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json CorpoGrupoReferencia(const QString& nome) {
    Json j = Json::object();
    j["nome"] = nome.toStdString();
    return j;
}

Json CorpoPontoReferencia(const CampoFonte& p) {
    Json j = Json::object();
    j["codigo"] = Texto(p(QStringLiteral("CODIGO_CLIENTE")));
    j["tipoPessoa"] = "F";
    j["cnPjCpf"] = Texto(p(QStringLiteral("CGC")));
    j["numeroIdentificacao"] = Texto(p(QStringLiteral("INSCRICAO_ESTADUAL")));
    j["nome"] = Texto(p(QStringLiteral("RAZAO_SOCIAL")));
    j["telefone"] = Texto(p(QStringLiteral("TELEFONE")));
    j["email"] = Texto(p(QStringLiteral("E_MAIL")));
    j["contato"] = Texto(p(QStringLiteral("E_MAIL")));
    j["endereco"] = Texto(p(QStringLiteral("ENDERECO")));
    j["complemento"] = "";
    j["bairro"] = Texto(p(QStringLiteral("BAIRRO")));
    j["cep"] = Texto(p(QStringLiteral("CEP")));
    j["latitude"] = "0";
    j["longitude"] = "0";
    j["grupoReferenciaId"] = Texto(p(QStringLiteral("GRUPOREFERENCIAID")));
    return j;
}

Json CorpoProduto(const CampoFonte& i) {
    Json j = Json::object();
    j["codigo"] = Texto(i(QStringLiteral("CODIGO_PRODUTO")));
    j["descricao"] = Texto(i(QStringLiteral("DESCRICAO")));
    j["unidade"] = Texto(i(QStringLiteral("UNIDADE_MEDIDA_INDEA")));
    j["pesoLiquido"] = Numero(i(QStringLiteral("PESO_LIQUIDO")));
    j["pesoBruto"] = Numero(i(QStringLiteral("PESO_BRUTO")));
    return j;
}

Json CorpoTipoVeiculo(const CampoFonte& t) {
    Json j = Json::object();
    j["nome"] = Texto(t(QStringLiteral("NOME")));
    j["peso"] = Numero(t(QStringLiteral("PESO")));
    j["cubagem"] = Numero(t(QStringLiteral("CUBAGEM")));
    j["tara"] = Numero(t(QStringLiteral("TARA")));
    j["descricao"] = "";
    j["ehCavalo"] = false;
    return j;
}

Json CorpoVeiculo(const CampoFonte& v) {
    Json j = Json::object();
    j["transportadoraId"] = Texto(v(QStringLiteral("TRANSPORTADORID")));
    j["tipoVeiculoId"] = Texto(v(QStringLiteral("TIPOVEICULOID")));
    j["frota"] = Texto(v(QStringLiteral("FROTA")));
    j["placa"] = Texto(v(QStringLiteral("PLACA")));
    j["peso"] = Numero(v(QStringLiteral("PESO")));
    j["cubagem"] = Numero(v(QStringLiteral("CUBAGEM")));
    j["tara"] = Numero(v(QStringLiteral("TARA")));
    j["eixos"] = Numero(v(QStringLiteral("TIPO_RODADO")));
    j["spot"] = false;
    j["estrangeiro"] = false;
    return j;
}

Json CorpoPedido(const CampoFonte& p, const QString& pesoBruto, const QString& unidadeId) {
    Json j = Json::object();
    j["numero"] = Numero(p(QStringLiteral("SEQUENCIAL_PEDIDO")));
    j["estimativaEntrega"] = DataIsoRavex(p(QStringLiteral("DATA_ENTREGA"))).toStdString();
    j["dataPedido"] = DataIsoRavex(p(QStringLiteral("DATA_EMISSAO"))).toStdString();
    j["pesoBruto"] = pesoBruto.toStdString();
    j["pesoLiquido"] = pesoBruto.toStdString();
    j["valorPedido"] = Numero(p(QStringLiteral("VALOR")));
    j["observacoes"] = Texto(p(QStringLiteral("OBSERVACAO")));
    j["unidadeId"] = unidadeId.toStdString();
    j["pontoReferenciaId"] = Texto(p(QStringLiteral("PONTOREFERENCIAID")));
    return j;
}

Json CorpoItemPedido(const CampoFonte& i) {
    Json j = Json::object();
    j["quantidade"] = Numero(i(QStringLiteral("QUANTIDADE")));
    j["valorUnitario"] = Numero(i(QStringLiteral("VALOR_UNITARIO")));
    j["produtoId"] = Texto(i(QStringLiteral("PROD_INTEGRACAO_RAVEX")));
    return j;
}

} // namespace zepra::monitoring
