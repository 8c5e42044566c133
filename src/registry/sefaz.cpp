/*
 * Queries a client's state registration and decides whether it is enabled. ConsultaCNPJ validates
 * the input, lets ConsultaCadastro fill a record from the database cache or the NF-e service, and
 * reduces it to 0 (enabled), 1 (not enabled) or -1 (undecided). Failures of the service or of
 * reading its answer end as a reason in MotivoRetorno with an empty status, while invalid input
 * throws. ConsultaCadastroSefaz wraps one such query for callers that want a result with its
 * outcome.
 */
#include "sefaz.h"

#include "documento.h"
#include "http_get.h"
#include "tags_xml.h"

namespace zepra::registry {
namespace {

bool temCStat(const QString& resposta) { return FindString(QStringLiteral("<cStat>"), resposta); }

// Settings of the session's current company; the company given to the query is not used.
constexpr const char* SqlParametros =
    "select p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_usuario, p.edoc_senha, e.cgc"
    "  from ZEPRA_NFE.PARAMETROS p"
    "  join ZEPRA_FIS.EMPRESA e on e.codigo_empresa = p.codigo_empresa"
    " where e.codigo_empresa = zepra_pkg_zepra.get_empresa()";

// Only answers from the last 24 hours count, newest first, so the reader can stop at the first
// usable row.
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

// Both sides are reduced to digits, so a number stored with separators still matches. The order
// makes the pick repeatable when several clients share one number.
constexpr const char* SqlInscricaoCliente =
    "select zepra.so_numero(c.inscricao_estadual) inscricao_estadual"
    "  from ZEPRA_FIN.CLIENTE c"
    " where zepra.so_numero(c.cgc) = zepra.so_numero(:CNPJ)"
    " order by c.codigo_cliente";

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

const QString TF_SEFAZ::MsgParametrosNaoConfigurados =
    QStringLiteral("Parametros NFE não configurado para a empresa");

TF_SEFAZ::TF_SEFAZ(const db::Connection& conn) : conn_(conn) {}

QString TF_SEFAZ::EnderecoBase(const QString& host, const QString& porta) {
    const QString h = host.trimmed();
    if (!h.startsWith(QStringLiteral("http"), Qt::CaseInsensitive))
        return QStringLiteral("http://") + h + u':' + porta;
    return h + u':' + porta;
}

// The previous answer is wiped and the result set to -1 before validation, so a query that throws
// cannot leave an earlier client's data behind.
int TF_SEFAZ::ConsultaCNPJ(const QString& CNPJ, const QString& UFInformada, double /*CodigoEmpresa*/) {
    XMLCadastro = TXMLCadastro{};
    Resultado = -1;
    // nothing malformed goes to the service or into the cache
    ValidaConsulta(CNPJ, UFInformada);
    // The normalised state is part of the cache key, so "sp" and " SP " find the same row.
    const QString UF = NormalizaUf(UFInformada);

    TXMLCadastro cadastro;
    try {
        ConsultaCadastro(CNPJ, UF, cadastro);
    } catch (...) {
        XMLCadastro.SituacaoRetorno.clear();
        throw;
    }
    // These four are copied whatever the status, so an undecided query still shows its reason and
    // raw answer.
    XMLCadastro.XML = cadastro.XML;
    XMLCadastro.SituacaoRetorno = cadastro.SituacaoRetorno;
    XMLCadastro.MotivoRetorno = cadastro.MotivoRetorno;
    XMLCadastro.SituacaoCadastro = cadastro.SituacaoCadastro;

    // Status 111 is read as a single registration, which LeResposta has already put in the record.
    // Only cSit "1" means enabled; an empty or different value gives 1.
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
        // The walk stops at the first enabled registration (0) or at the client's own one when it
        // is not enabled (1). XMLCadastro is refilled on each turn, so it ends up describing the
        // registration that decided, or the last one listed when none did.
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
    // Settings are read before the cache, so a company without them gets the reason even if a
    // recent answer is stored.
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
    // Rows without a cStat tag are passed over, so an unusable stored text leads to an older row
    // or to a new request.
    for (const auto& linha : cache.rows) {
        if (temCStat(texto(linha[0]))) {
            resposta = texto(linha[0]);
            emCache = true;
            break;
        }
    }

    // An empty status matches neither 111 nor 112, which is what makes ConsultaCNPJ return -1 with
    // this reason.
    auto falha = [&cadastro](const QString& motivo) {
        cadastro.SituacaoRetorno.clear();
        cadastro.SituacaoCadastro.clear();
        cadastro.MotivoRetorno = motivo;
    };

    if (!emCache) {
        try {
            // The indexes follow the select list of SqlParametros: 2 group, 3 user, 4 password, 5
            // the company's own number. Changing that list means changing them here.
            resposta = BuscaNoServico(base, texto(p[2]), texto(p[5]), CNPJ, UF, texto(p[3]),
                                      texto(p[4]));
        } catch (const std::exception& e) {
            falha(QString::fromUtf8(e.what()));
            return;
        }
        // a cut-off or garbled answer is not kept for a day
        if (resposta.size() <= TamanhoMaximoCache && temCStat(resposta) && ProblemaXml(resposta).isEmpty())
            AtualizaCache(CNPJ, UF, resposta);
    }
    // Stored before the reading starts, so the raw answer remains available even when it proves
    // unreadable.
    cadastro.XML = resposta;

    try {
        // Must come before LeCadastro, which would reject the exception text as bad XML and hide
        // the service's own reason behind a parser message.
        if (RespostaDeExcecao(resposta)) {
            falha(MotivoDaExcecao(resposta));
            return;
        }
        LeCadastro(resposta, cadastro);
    } catch (const std::exception& e) {
        falha(QString::fromUtf8(e.what()));
    }
}

// The town's name is looked up only when the answer has none, or just "-", and does give a cMun
// code. The state used is the one in the answer, not the one queried.
void TF_SEFAZ::LeCadastro(const QString& resposta, TXMLCadastro& cadastro) {
    LeResposta(resposta, cadastro);
    if ((cadastro.Cidade.isEmpty() || cadastro.Cidade == u"-") &&
        FindString(QStringLiteral("<cMun>"), resposta))
        cadastro.Cidade = CidadePeloIbge(GetValueTag(QStringLiteral("cMun"), resposta).trimmed(), cadastro.UF);
}

QString TF_SEFAZ::BuscaNoServico(const QString& base, const QString& grupo,
                                 const QString& cnpjEmpresa, const QString& CNPJ,
                                 const QString& UF, const QString& usuario, const QString& senha) {
    RequisicaoHttp req;
    // Values are percent-encoded because a separator such as "/" or "&" could otherwise alter the
    // query string. The headers below repeat number and group unencoded.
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
    // Called during the wait, so a window can go on repainting while this blocking call runs.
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

// Returns digits only, or an empty text when no client has this number.
QString TF_SEFAZ::InscricaoEstadualCliente(const QString& CNPJ) {
    const db::QueryResult r = conn_.query(SqlInscricaoCliente, {{"CNPJ", CNPJ}});
    return r.rows.empty() ? QString() : texto(r.rows.front()[0]);
}

ConsultaCadastro ConsultaCadastroSefaz(const operacao::Contexto& ctx, const QString& CNPJ, const QString& UF) {
    TF_SEFAZ sefaz(ctx.conn);
    ConsultaCadastro r;
    // Exceptions are not caught here: an invalid number or state reaches the caller as
    // DocumentoInvalido, not as a failed outcome.
    r.resultado = sefaz.ConsultaCNPJ(CNPJ, UF, ctx.empresa);
    r.cadastro = std::move(sefaz.XMLCadastro);
    // A client that is not enabled still counts as done, because the query was answered; only an
    // undecided result is a failure.
    if (r.resultado == 0 || r.resultado == 1)
        r.desfecho.feitos = 1;
    else
        r.desfecho = operacao::Desfecho::Falha(
            QStringLiteral("a consulta não obteve resposta de cadastro (resultado %1): %2")
                .arg(r.resultado)
                .arg(r.cadastro.MotivoRetorno));
    return r;
}

} // namespace zepra::registry
