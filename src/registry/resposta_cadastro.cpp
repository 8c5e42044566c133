/*
 * Turns the text of a registry answer into a TXMLCadastro. LeResposta first rejects an empty or
 * malformed text, then picks the fields by tag name from the same string; the XML parser serves
 * only as a check and its tree is discarded. Exception texts are not XML, so a caller has to sort
 * them out with RespostaDeExcecao before calling LeResposta.
 */
#include "resposta_cadastro.h"

#include "tags_xml.h"

#include <pugixml.hpp>

#include <stdexcept>

namespace zepra::registry {
namespace {

QString leTag(const QString& tag, const QString& origem) {
    return GetValueTag(tag, origem).trimmed();
}

// Trimming comes after decoding, so blanks that were written as entities at either end go as well.
QString leTagDecodificada(const QString& tag, const QString& origem) {
    return DecodificaEntidadesHtml(GetValueTag(tag, origem)).trimmed();
}

} // namespace

const QString MsgRespostaVazia =
    QStringLiteral("O serviço NF-e não devolveu resposta à consulta de cadastro.");
const QString MsgRespostaSemSituacao =
    QStringLiteral("A resposta do serviço NF-e não traz a situação da consulta (cStat).");
const QString MsgRespostaInvalida =
    QStringLiteral("A resposta do serviço NF-e não é um XML válido: %1");

bool RespostaDeExcecao(const QString& resposta) {
    return FindString(QStringLiteral("EXCEPTION"), resposta) ||
           FindString(QStringLiteral("EspdManNFeException"), resposta);
}

// The longer marker must go first: removal ignores case, so taking out "EXCEPTION" first would
// leave "EspdManNFe" behind. "EXCEPTION|EspdManNFeException|Timeout;" becomes "Timeout".
QString MotivoDaExcecao(const QString& resposta) {
    QString motivo = resposta;
    for (const char* marca : {"EspdManNFeException", "EXCEPTION", "|", ";"})
        motivo.remove(QString::fromLatin1(marca), Qt::CaseInsensitive);
    return motivo;
}

// The text is already decoded, so it is re-encoded and parsed as UTF-8 whatever encoding its XML
// declaration names. The position in the message counts bytes of that UTF-8 form, not characters.
QString ProblemaXml(const QString& resposta) {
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


// Every field up to CNAE is overwritten, with an empty text when its tag is absent. Without
// endereco the address fields are left as the record had them, not cleared.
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
    // The complement has no field of its own and is joined to the street, as in "Rua A, Sala 2".
    const QString complemento = leTagDecodificada(QStringLiteral("xCpl"), infCad);
    if (!complemento.isEmpty()) c.Endereco += QStringLiteral(", ") + complemento;
    c.Numero = leTag(QStringLiteral("nro"), infCad);
    c.Bairro = leTagDecodificada(QStringLiteral("xBairro"), infCad);
    if (leMunicipio) c.Cidade = leTagDecodificada(QStringLiteral("xMun"), infCad);
    c.CEP = leTag(QStringLiteral("CEP"), infCad);
}

// Expects bare digits: "01310100" becomes "01310-100". An empty code stays empty instead of
// becoming a lone hyphen.
QString FormataCep(const QString& cep) {
    if (cep.isEmpty()) return cep;
    return cep.left(5) + u'-' + cep.mid(5);
}

// Both throws happen before the first assignment, so a rejected answer leaves the record
// untouched.
void LeResposta(const QString& resposta, TXMLCadastro& cadastro) {
    if (resposta.trimmed().isEmpty()) throw std::runtime_error(MsgRespostaVazia.toStdString());
    const QString problema = ProblemaXml(resposta);
    if (!problema.isEmpty())
        throw std::runtime_error(MsgRespostaInvalida.arg(problema).toStdString());

    const QString infCad = GetValueTag(QStringLiteral("infCad"), resposta);
    LeCamposInfCad(infCad, cadastro, true, FindString(QStringLiteral("<xMun>"), resposta));
    // cStat and xMotivo are searched in the whole answer, since they describe the query and not
    // one registration.
    cadastro.SituacaoRetorno = leTag(QStringLiteral("cStat"), resposta);
    cadastro.MotivoRetorno = leTagDecodificada(QStringLiteral("xMotivo"), resposta);
    // Reduced to digits so that FormataCep can later place a single hyphen, even when the answer
    // already carried one.
    cadastro.CEP = SoNumeros(cadastro.CEP);
    // Gives the user a reason when the XML is well formed but says nothing about the outcome; a
    // reason that was sent is kept.
    if (cadastro.SituacaoRetorno.isEmpty() && cadastro.MotivoRetorno.isEmpty())
        cadastro.MotivoRetorno = MsgRespostaSemSituacao;
}

} // namespace zepra::registry
