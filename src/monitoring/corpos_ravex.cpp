// Request bodies of the Ravex calls, members in the order the platform documents them.
#include "clientes_plataformas.h"
#include "formatos.h"

namespace zepra::monitoring {
namespace {

// A null or invalid value becomes "", so a member assigned from Texto is written as an empty
// string, neither JSON null nor left out: a null BAIRRO gives "bairro":"". Other types take
// QVariant's own text, so an integer 42 becomes "42".
std::string Texto(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    return v.toString().toStdString();
}

// Returns text, so the amounts, weights and ids built with it go out as quoted JSON strings.
// NumeroTexto decides the format and what a null gives; changing the return type here would change
// the wire type of those members in the builders below.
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

// CampoFonte is called with a field name and gives that field's value, so the builder does not
// depend on where the row comes from. The caller's source has to answer to exactly the names used
// here.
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
    // The coordinates are the text "0", not the number, which keeps them strings as in
    // CorpoEntrega, where the same members are read from the source.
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
    // Weights take Numero rather than Texto so that NumeroTexto sets their format; Texto would
    // give whatever QVariant makes of the type the source happens to return.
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
    // These two do not depend on t: a source that gains such fields has no effect on the body
    // until they are read here.
    j["descricao"] = "";
    j["ehCavalo"] = false;
    return j;
}

Json CorpoVeiculo(const CampoFonte& v) {
    Json j = Json::object();
    // The field is spelled TRANSPORTADORID here and TRANSPORTADORAID in CorpoViagemFaturada,
    // though both fill transportadoraId. The spelling belongs to each caller's source, so the
    // names cannot be unified on this side alone.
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

// Weight and unit arrive as arguments and skip Numero and Texto: they are written as given, so the
// caller must format the weight beforehand. A null QString ends as "".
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
    // The platform's id of the product, not the code sent by CorpoProduto. A null field still
    // writes the member, as "", so a caller that needs a registered product must check before
    // building the item.
    j["produtoId"] = Texto(i(QStringLiteral("PROD_INTEGRACAO_RAVEX")));
    return j;
}

// inicio and fim are copied as they come, with no call to DataIsoRavex as in CorpoPedido, so the
// caller must pass them already in the platform's date form.
Json CorpoViagemFaturada(const CampoFonte& v, const QString& inicio, const QString& fim,
                         const QString& embarcadorId, const QString& unidadeId) {
    Json j = Json::object();
    j["identificador"] = Numero(v(QStringLiteral("IDENTIFICADOR")));
    j["estimativaInicio"] = inicio.toStdString();
    j["estimativaFim"] = fim.toStdString();
    j["temperaturaMinima"] = Numero(v(QStringLiteral("TEMPERATURAMINIMA")));
    j["temperaturaMaxima"] = Numero(v(QStringLiteral("TEMPERATURAMAXIMA")));
    j["produto"] = "";
    j["observacoes"] = "";
    j["tipo"] = Texto(v(QStringLiteral("TIPO")));
    j["pesoBrutoTotal"] = Numero(v(QStringLiteral("PESOBRUTOTOTAL")));
    j["pesoLiquidoTotal"] = Numero(v(QStringLiteral("PESOLIQUIDOTOTAL")));
    j["valor"] = Numero(v(QStringLiteral("VALOR")));
    j["numeroOrdemCarregamento"] = "";
    j["kmEstimado"] = Numero(v(QStringLiteral("KMESTIMADO")));
    j["quantidadeCaixas"] = Numero(v(QStringLiteral("QUANTIDADECAIXAS")));
    j["possuiOrdemEspecial"] = false;
    j["divisaoEmpresarial"] = Numero(v(QStringLiteral("DIVISAOEMPRESARIAL")));
    j["computarIndicador"] = true;
    j["origemId"] = Numero(v(QStringLiteral("ORIGEMID")));
    j["destinoId"] = Numero(v(QStringLiteral("DESTINOID")));
    j["tabelaFreteId"] = Numero(v(QStringLiteral("TABELAFRETEID")));
    j["motoristaId"] = Numero(v(QStringLiteral("MOTORISTAID")));
    j["embarcadorId"] = embarcadorId.toStdString();
    j["unidadeId"] = unidadeId.toStdString();
    // This id and the next two go through Texto, so a null is certain to give "". The ids written
    // with Numero depend on what NumeroTexto returns for a null; swapping the helper can change
    // what an unset id looks like.
    j["cooperativaId"] = Texto(v(QStringLiteral("COOPERATIVAID")));
    j["transportadoraId"] = Texto(v(QStringLiteral("TRANSPORTADORAID")));
    j["veiculoId"] = Texto(v(QStringLiteral("VEICULOID")));
    j["viagemPlanejadaId"] = Numero(v(QStringLiteral("VIAGEMPLANEJADAID")));
    j["projetoId"] = Numero(v(QStringLiteral("PROJETOID")));
    return j;
}

Json CorpoEntrega(const CampoFonte& e) {
    Json j = Json::object();
    j["sequencia"] = Numero(e(QStringLiteral("SEQUENCIA")));
    j["quantidadeEstimadaNotasFiscais"] = Numero(e(QStringLiteral("QUANTIDADEESTIMADANOTASFISCAIS")));
    j["latitude"] = Texto(e(QStringLiteral("LATITUDE")));
    j["longitude"] = Texto(e(QStringLiteral("LONGITUDE")));
    // nullptr writes the member with a JSON null. That differs from not assigning it, which leaves
    // the name out of the body, and from Texto, which would send "".
    j["dataEstimadaInicioEntrega"] = nullptr;
    j["dataEstimadaFimEntrega"] = nullptr;
    j["pesoBruto"] = Numero(e(QStringLiteral("PESO_BRUTO")));
    j["pesoLiquido"] = Numero(e(QStringLiteral("PESO_LIQUIDO")));
    // A JSON number, while CorpoTipoVeiculo and CorpoVeiculo send cubagem as text through Numero.
    j["cubagem"] = 0;
    j["tipoCliente"] = Texto(e(QStringLiteral("TIPOCLIENTE")));
    j["cidade"] = Texto(e(QStringLiteral("CIDADE")));
    j["bairro"] = Texto(e(QStringLiteral("BAIRRO")));
    j["pontoReferenciaId"] = Texto(e(QStringLiteral("PONTOREFERENCIAID")));
    j["agendamentoDataHora"] = nullptr;
    return j;
}

Json CorpoNotaFiscal(const CampoFonte& n, const QString& remetenteId) {
    Json j = Json::object();
    j["sequencia"] = Numero(n(QStringLiteral("SEQUENCIA")));
    j["numero"] = Numero(n(QStringLiteral("NUMERO")));
    j["serie"] = Texto(n(QStringLiteral("SERIE")));
    j["tipoOperacao"] = Texto(n(QStringLiteral("TIPOOCORRENCIA")));
    j["estimativaInicio"] = nullptr;
    j["estimativaFim"] = nullptr;
    j["pesoBruto"] = Numero(n(QStringLiteral("PESOBRUTO")));
    j["pesoLiquido"] = Numero(n(QStringLiteral("PESOLIQUIDO")));
    j["cubagem"] = 0;
    j["valor"] = Numero(n(QStringLiteral("VALOR")));
    j["quantidadeCaixas"] = Numero(n(QStringLiteral("QUANTIDADECAIXAS")));
    j["observacoes"] = nullptr;
    j["numeroOrdem"] = nullptr;
    j["ordemEspecial"] = false;
    const QVariant cte = n(QStringLiteral("NUMEROCTE"));
    // The three CT-e members go together: with a null NUMEROCTE none is written and the other two
    // fields are not even read, so the body lacks the names instead of carrying nulls. The test is
    // for null only; a number of 0 or an empty text still writes all three.
    if (!cte.isNull() && cte.isValid()) {
        j["numeroCte"] = Numero(cte);
        j["dataEmissaoCte"] = DataIsoRavex(n(QStringLiteral("DATAEMISSAOCTE"))).toStdString();
        j["valorCte"] = Numero(n(QStringLiteral("VALORCTE")));
    }
    j["remetenteId"] = remetenteId.toStdString();
    j["quantidadeEstimadaItens"] = Numero(n(QStringLiteral("QUANTIDADEESTIMADAITENS")));
    // Plain numeric zeros, whereas remetenteId above is a string; quoting them would change their
    // type on the wire.
    j["gerenteId"] = 0;
    j["supervisorId"] = 0;
    j["vendedorId"] = 0;
    j["numeroPedido"] = Numero(n(QStringLiteral("NUMEROPEDIDO")));
    return j;
}

Json CorpoItemNotaFiscal(const CampoFonte& i) {
    Json j = Json::object();
    j["sequencia"] = Numero(i(QStringLiteral("SEQUENCIA")));
    j["referenciaItem"] = Texto(i(QStringLiteral("REFERENCIAITEM")));
    j["descricaoItem"] = Texto(i(QStringLiteral("DESCRICAOITEM")));
    j["unidade"] = Texto(i(QStringLiteral("UNIDADE")));
    j["valorUnitario"] = Numero(i(QStringLiteral("VALORUNITARIO")));
    j["quantidade"] = Numero(i(QStringLiteral("QUANTIDADE")));
    // Invoice sources spell the weights PESOBRUTO and PESOLIQUIDO, without the underscore that
    // CorpoProduto and CorpoEntrega read.
    j["pesoBruto"] = Numero(i(QStringLiteral("PESOBRUTO")));
    j["pesoLiquido"] = Numero(i(QStringLiteral("PESOLIQUIDO")));
    j["prioridade"] = Numero(i(QStringLiteral("PRIORIDADE")));
    j["validoAte"] = nullptr;
    j["dataFabricacao"] = nullptr;
    j["produtoId"] = Texto(i(QStringLiteral("PRODUTOID")));
    return j;
}

} // namespace zepra::monitoring
