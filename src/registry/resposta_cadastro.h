#pragma once
// Reading the NF-e manager service's answer to a registry query (the registry's XML, or the
// service's exception text). Pure text work, no database: the query of sefaz.h looks the town
// up afterwards.
#include <QString>

namespace zepra::registry {

/// The answer and the fields read from it; all text, empty when absent.
struct TXMLCadastro {
    QString XML;               ///< the whole answer
    QString SituacaoRetorno;   ///< cStat
    QString MotivoRetorno;     ///< xMotivo, or the reason of a failure
    QString SituacaoCadastro;  ///< cSit
    QString Nome;
    QString Fantasia;
    QString CNPJ;
    QString IE;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString CEP;
    QString UF;
    QString RegimeApuracao;
    QString CNAE;

    friend bool operator==(const TXMLCadastro&, const TXMLCadastro&) = default;
};

extern const QString MsgRespostaVazia;
extern const QString MsgRespostaSemSituacao;
extern const QString MsgRespostaInvalida;  ///< "%1" = the parser's reason

/// Whether the answer is the service's exception text ("EXCEPTION" or "EspdManNFeException",
/// case as written).
bool RespostaDeExcecao(const QString& resposta);
/// The exception text without its markers ("EspdManNFeException", "EXCEPTION", "|", ";",
/// ignoring case).
QString MotivoDaExcecao(const QString& resposta);

/// Empty when the text is well-formed XML with an element, else the parser's reason. No
/// DOCTYPE or entity of the text is expanded and nothing outside it is read.
QString ProblemaXml(const QString& resposta);

/// Fields of one infCad element into the record; the address fields only when `endereco`,
/// the town (xMun) only when `leMunicipio`. Names, street, complement, district and town are
/// HTML-entity-decoded; values are trimmed; CEP as written.
void LeCamposInfCad(const QString& infCad, TXMLCadastro& cadastro, bool endereco, bool leMunicipio);

/// Reads a service answer into the record (fields of the first infCad, cStat, xMotivo, the
/// digits of CEP); throws std::runtime_error with the reason for an empty answer or one that
/// is not well-formed XML. The town is not looked up from its IBGE code here.
void LeResposta(const QString& resposta, TXMLCadastro& cadastro);

/// "-" after the fifth character of a non-empty postal code.
QString FormataCep(const QString& cep);

} // namespace zepra::registry
