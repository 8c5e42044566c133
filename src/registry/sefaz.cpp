#include "sefaz.h"

#include "documento.h"
#include "http_get.h"
#include "tags_xml.h"

#include <pugixml.hpp>

namespace zepra::registry {
namespace {

// Settings of the session's current company; the company given to the query is not used.
constexpr const char* SqlParametros =
    "select p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha, e.cgc"
    "  from ZEPRA_NFE.PARAMETROS p"
    "  join ZEPRA_FIS.EMPRESA e on e.codigo_empresa = p.codigo_empresa"
    " where e.codigo_empresa = zepra_pkg_zepra.get_empresa()";

constexpr const char* SqlCache =
    "select xml from ZEPRA.CACHE_CADASTRO"
    " where cnpj = :pCNPJ and uf = :pUF and data >= (localtimestamp(0) - interval '1 day')"
    " order by data desc";

// One statement: rows older than two days and this CNPJ's rows go, the answer comes in.
constexpr const char* SqlAtualizaCache =
    "with apagados as ("
    "  delete from ZEPRA.CACHE_CADASTRO"
    "   where data <= date_trunc('day', localtimestamp(0) - interval '2 day')"
    "      or (cnpj = :pCNPJ and uf = :pUF))"
    " insert into ZEPRA.CACHE_CADASTRO (cnpj, uf, xml) values (:pCNPJ, :pUF, :pXML)";

constexpr const char* SqlCidade =
    "select descricao from ZEPRA_FIN.CIDADE"
    " where codigo_municipio_ibge = :cMun and uf = :UF"
    " order by codigo_cidade";

constexpr const char* SqlInscricaoCliente =
    "select zepra.so_numero(c.inscricao_estadual) inscricao_estadual"
    "  from ZEPRA_FIN.CLIENTE c"
    " where zepra.so_numero(c.cgc) = zepra.so_numero(:CNPJ)"
    " order by c.codigo_cliente";

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString leTag(const QString& tag, const QString& origem) {
    return GetValueTag(tag, origem).trimmed();
}

QString leTagDecodificada(const QString& tag, const QString& origem) {
    return DecodificaEntidadesHtml(GetValueTag(tag, origem)).trimmed();
}

bool temCStat(const QString& resposta) { return FindString(QStringLiteral("<cStat>"), resposta); }

// Empty when the text is well-formed XML, else the parser's reason.
QString problemaXml(const QString& resposta) {
    const QByteArray utf8 = resposta.toUtf8();
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                        pugi::parse_default, pugi::encoding_utf8);
    if (!r) return QString::fromUtf8(r.description()) + QStringLiteral(" (posição ") +
                   QString::number(r.offset) + u')';
    if (!doc.document_element()) return QStringLiteral("nenhum elemento");
    return {};
}

} // namespace

const QString TF_SEFAZ::MsgParametrosNaoConfigurados =
    QStringLiteral("Parametros NFE não configurado para a empresa");
const QString TF_SEFAZ::MsgRespostaVazia =
    QStringLiteral("O serviço NF-e não devolveu resposta à consulta de cadastro.");
const QString TF_SEFAZ::MsgRespostaSemSituacao =
    QStringLiteral("A resposta do serviço NF-e não traz a situação da consulta (cStat).");
const QString TF_SEFAZ::MsgRespostaInvalida =
    QStringLiteral("A resposta do serviço NF-e não é um XML válido: %1");

TF_SEFAZ::TF_SEFAZ(const db::Connection& conn) : conn_(conn) {}

QString TF_SEFAZ::EnderecoBase(const QString& host, const QString& porta) {
    const QString h = host.trimmed();
    if (!h.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        return QStringLiteral("http://") + h + u':' + porta;
    return h + u':' + porta;
}

void LeCamposInfCad(const QString& infCad, TXMLCadastro& c, bool endereco, bool leMunicipio) {
    c.SituacaoCadastro = leTag(QStringLiteral("cSit"), infCad);
    c.Nome = leTagDecodificada(QStringLiteral("xNome"), infCad);
    c.Fantasia = leTagDecodificada(QStringLiteral("xFant"), infCad);
    c.CNPJ = leTag(QStringLiteral("CNPJ"), infCad);
    c.IE = leTag(QStringLiteral("IE"), infCad);
    c.UF = leTag(QStringLiteral("UF"), infCad);
    c.RegimeApuracao = leTagDecodificada(QStringLiteral("xRegApur"), infCad);
    c.CNAE = leTag(QStringLiteral("CNAE"), infCad);
    if (!endereco) return;
    c.Endereco = leTagDecodificada(QStringLiteral("xLgr"), infCad);
    const QString complemento = leTagDecodificada(QStringLiteral("xCpl"), infCad);
    if (!complemento.isEmpty()) c.Endereco += QStringLiteral(", ") + complemento;
    c.Numero = leTag(QStringLiteral("nro"), infCad);
    c.Bairro = leTagDecodificada(QStringLiteral("xBairro"), infCad);
    if (leMunicipio) c.Cidade = leTagDecodificada(QStringLiteral("xMun"), infCad);
    c.CEP = leTag(QStringLiteral("CEP"), infCad);
}

QString FormataCep(const QString& cep) {
    if (cep.isEmpty()) return cep;
    return cep.left(5) + u'-' + cep.mid(5);
}

int TF_SEFAZ::ConsultaCNPJ(const QString& CNPJ, const QString& UFInformada, double /*CodigoEmpresa*/) {
    XMLCadastro = TXMLCadastro{};
    Resultado = -1;
    // nothing malformed goes to the service or into the cache
    ValidaConsulta(CNPJ, UFInformada);
    const QString UF = NormalizaUf(UFInformada);

    TXMLCadastro cadastro;
    try {
        ConsultaCadastro(CNPJ, UF, cadastro);
    } catch (...) {
        XMLCadastro.SituacaoRetorno.clear();
        throw;
    }
    XMLCadastro.XML = cadastro.XML;
    XMLCadastro.SituacaoRetorno = cadastro.SituacaoRetorno;
    XMLCadastro.MotivoRetorno = cadastro.MotivoRetorno;
    XMLCadastro.SituacaoCadastro = cadastro.SituacaoCadastro;

    if (cadastro.SituacaoRetorno == u"111") {
        XMLCadastro = cadastro;
        XMLCadastro.CEP = FormataCep(XMLCadastro.CEP);
        Resultado = XMLCadastro.SituacaoCadastro == u"1" ? 0 : 1;
        return Resultado;
    }

    if (cadastro.SituacaoRetorno == u"112") {
        const QStringList elementos = ElementosTag(QStringLiteral("infCad"), cadastro.XML);
        // several registrations but none listed: as undecided as any unknown answer
        if (elementos.isEmpty()) return Resultado;
        const QString ieCliente = InscricaoEstadualCliente(CNPJ);
        for (const QString& elemento : elementos) {
            const bool endereco = FindString(QStringLiteral("<ender>"), elemento);
            LeCamposInfCad(elemento, XMLCadastro, endereco, FindString(QStringLiteral("<xMun>"), elemento));
            if (endereco) XMLCadastro.CEP = FormataCep(XMLCadastro.CEP);
            if (XMLCadastro.SituacaoCadastro == u"1") return Resultado = 0;
            if (XMLCadastro.IE == ieCliente) return Resultado = 1;
        }
        return Resultado = 1;
    }

    return Resultado;
}

void TF_SEFAZ::ConsultaCadastro(const QString& CNPJ, const QString& UF, TXMLCadastro& cadastro) {
    const db::QueryResult parametros = conn_.query(SqlParametros);
    if (parametros.rows.empty()) {
        cadastro.MotivoRetorno = MsgParametrosNaoConfigurados;
        cadastro.SituacaoRetorno.clear();
        cadastro.SituacaoCadastro.clear();
        return;
    }
    const auto& p = parametros.rows.front();
    const QString base = EnderecoBase(texto(p[0]), texto(p[1]));

    QString resposta;
    bool emCache = false;
    const db::QueryResult cache = conn_.query(SqlCache, {{"pCNPJ", CNPJ}, {"pUF", UF}});
    for (const auto& linha : cache.rows) {
        if (temCStat(texto(linha[0]))) {
            resposta = texto(linha[0]);
            emCache = true;
            break;
        }
    }

    auto falha = [&cadastro](const QString& motivo) {
        cadastro.SituacaoRetorno.clear();
        cadastro.SituacaoCadastro.clear();
        cadastro.MotivoRetorno = motivo;
    };

    if (!emCache) {
        try {
            resposta = BuscaNoServico(base, texto(p[2]), texto(p[5]), CNPJ, UF, texto(p[3]),
                                      texto(p[4]));
        } catch (const std::exception& e) {
            falha(QString::fromUtf8(e.what()));
            return;
        }
        // a cut-off or garbled answer is not kept for a day
        if (resposta.size() <= TamanhoMaximoCache && temCStat(resposta) && problemaXml(resposta).isEmpty())
            AtualizaCache(CNPJ, UF, resposta);
    }
    cadastro.XML = resposta;

    try {
        if (FindString(QStringLiteral("EXCEPTION"), resposta) ||
            FindString(QStringLiteral("EspdManNFeException"), resposta)) {
            QString motivo = resposta;
            for (const char* marca : {"EspdManNFeException", "EXCEPTION", "|", ";"})
                motivo.remove(QString::fromLatin1(marca), Qt::CaseInsensitive);
            falha(motivo);
            return;
        }
        LeCadastro(resposta, cadastro);
    } catch (const std::exception& e) {
        falha(QString::fromUtf8(e.what()));
    }
}

void LeResposta(const QString& resposta, TXMLCadastro& cadastro) {
    if (resposta.trimmed().isEmpty()) throw std::runtime_error(TF_SEFAZ::MsgRespostaVazia.toStdString());
    const QString problema = problemaXml(resposta);
    if (!problema.isEmpty())
        throw std::runtime_error(TF_SEFAZ::MsgRespostaInvalida.arg(problema).toStdString());

    const QString infCad = GetValueTag(QStringLiteral("infCad"), resposta);
    LeCamposInfCad(infCad, cadastro, true, FindString(QStringLiteral("<xMun>"), resposta));
    cadastro.SituacaoRetorno = leTag(QStringLiteral("cStat"), resposta);
    cadastro.MotivoRetorno = leTagDecodificada(QStringLiteral("xMotivo"), resposta);
    cadastro.CEP = SoNumeros(cadastro.CEP);
    if (cadastro.SituacaoRetorno.isEmpty() && cadastro.MotivoRetorno.isEmpty())
        cadastro.MotivoRetorno = TF_SEFAZ::MsgRespostaSemSituacao;
}

void TF_SEFAZ::LeCadastro(const QString& resposta, TXMLCadastro& cadastro) {
    LeResposta(resposta, cadastro);
    if ((cadastro.Cidade.isEmpty() || cadastro.Cidade == u"-") &&
        FindString(QStringLiteral("<cMun>"), resposta))
        cadastro.Cidade = CidadePeloIbge(leTag(QStringLiteral("cMun"), resposta), cadastro.UF);
}

QString TF_SEFAZ::BuscaNoServico(const QString& base, const QString& grupo,
                                 const QString& cnpjEmpresa, const QString& CNPJ,
                                 const QString& UF, const QString& usuario, const QString& senha) {
    RequisicaoHttp req;
    req.url = base.toStdString() + "/ManagerAPIWeb/nfe/conscad?grupo=" + CodificaUrl(grupo) +
              "&cnpj=" + CodificaUrl(cnpjEmpresa) + "&CNPJConsCad=" + CodificaUrl(CNPJ) +
              "&UF=" + CodificaUrl(UF);
    req.cabecalhos = {{"encode", "true"},
                      {"cnpj", cnpjEmpresa.toStdString()},
                      {"grupo", grupo.toStdString()}};
    req.autenticacaoBasica = true;
    req.usuario = usuario.toStdString();
    req.senha = senha.toStdString();
    req.tempoLimiteMs = TempoLimiteLeituraMs;
    req.tamanhoMaximo = TamanhoMaximoResposta;
    req.aoAguardar = AoAguardarResposta;
    return TextoDoCorpo(ExecutaGet(req));
}

void TF_SEFAZ::AtualizaCache(const QString& CNPJ, const QString& UF, const QString& xml) {
    conn_.execute(SqlAtualizaCache, {{"pCNPJ", CNPJ}, {"pUF", UF}, {"pXML", xml}});
}

QString TF_SEFAZ::CidadePeloIbge(const QString& cMun, const QString& uf) {
    bool ok = false;
    const qlonglong codigo = cMun.toLongLong(&ok);
    // a code that is no number names no town (and must not fail the whole answer)
    if (!ok) return {};
    const db::QueryResult r = conn_.query(SqlCidade, {{"cMun", codigo}, {"UF", uf}});
    return r.rows.empty() ? QString() : texto(r.rows.front()[0]);
}

QString TF_SEFAZ::InscricaoEstadualCliente(const QString& CNPJ) {
    const db::QueryResult r = conn_.query(SqlInscricaoCliente, {{"CNPJ", CNPJ}});
    return r.rows.empty() ? QString() : texto(r.rows.front()[0]);
}

} // namespace zepra::registry
