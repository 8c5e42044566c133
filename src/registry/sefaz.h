#pragma once
// The taxpayer registry query (unit U_SEFAZ): is a company, given by its CNPJ and state,
// enabled at the state tax authority? The question goes to the company's NF-e manager
// service, which relays it to SEFAZ and answers with the registry's XML. Answers are kept in
// ZEPRA.CACHE_CADASTRO for a day.
#include "resposta_cadastro.h"

#include "common/db/connection.h"
#include "common/operacao.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace zepra::registry {

enum class TTipoDocumentoConsulta { tdCNPJ, tdIE, tdCPF };

/// The registry query without its (never opened) interactive dialog. One instance may run
/// any number of queries; each starts from an empty XMLCadastro.
class TF_SEFAZ {
public:
    static const QString MsgParametrosNaoConfigurados;  ///< "Parametros NFE não configurado para a empresa"
    static constexpr long TempoLimitePadraoMs = 12000;
    static constexpr int TamanhoMaximoCache = 4000;
    /// Largest answer accepted from the service (real answers are a few kilobytes); a
    /// larger one is a failure (-1 with the reason), so no occurrence stores more than this.
    static constexpr std::size_t TamanhoMaximoResposta = 1024 * 1024;

    explicit TF_SEFAZ(const db::Connection& conn);

    /// Result of the last query (-1 until one decides).
    int Resultado = -1;
    /// The last answer and its fields.
    TXMLCadastro XMLCadastro;
    /// The query always asks by CNPJ.
    TTipoDocumentoConsulta TipoDocumento = TTipoDocumentoConsulta::tdCNPJ;

    /// Longest wait for the service, connection included.
    long TempoLimiteLeituraMs = TempoLimitePadraoMs;
    /// Called while the request waits (a window processes its pending messages there).
    std::function<void()> AoAguardarResposta;

    /// 0 = enabled, 1 = not enabled, -1 = no registration answer (another answer code, a
    /// service exception, a failed connection, a time-out, an HTTP error, an answer over
    /// TamanhoMaximoResposta, no settings), with the reason in XMLCadastro.MotivoRetorno. The
    /// company code is not used: the service settings are those of the session's current
    /// company. A CNPJ/CPF with a bad form or check digits, or a state that is not one of the
    /// 27, throws DocumentoInvalido before anything is looked up or sent. Database errors of
    /// the cache statements and of the client lookup propagate.
    int ConsultaCNPJ(const QString& CNPJ, const QString& UF, double CodigoEmpresa);

    /// The request address for the settings (exposed for tests of its form).
    static QString EnderecoBase(const QString& host, const QString& porta);

private:
    const db::Connection& conn_;

    void ConsultaCadastro(const QString& CNPJ, const QString& UF, TXMLCadastro& cadastro);
    QString BuscaNoServico(const QString& enderecoBase, const QString& grupo,
                           const QString& cnpjEmpresa, const QString& CNPJ, const QString& UF,
                           const QString& usuario, const QString& senha);
    void AtualizaCache(const QString& CNPJ, const QString& UF, const QString& xml);
    void LeCadastro(const QString& resposta, TXMLCadastro& cadastro);
    QString CidadePeloIbge(const QString& cMun, const QString& uf);
    QString InscricaoEstadualCliente(const QString& CNPJ);
};

/// One registry query as an entry, for a caller without a window (the command line, a service).
struct ConsultaCadastro {
    /// Done when the registry answered (enabled or not); failed, with the reason, when it did
    /// not (`resultado` -1).
    operacao::Desfecho desfecho;
    int resultado = -1;  ///< as TF_SEFAZ::ConsultaCNPJ
    TXMLCadastro cadastro;
};

/// Asks the registry about `CNPJ` in `UF` through the NF-e service of the session's company.
/// A malformed CNPJ or state throws DocumentoInvalido; database errors propagate.
ConsultaCadastro ConsultaCadastroSefaz(const operacao::Contexto& ctx, const QString& CNPJ, const QString& UF);

} // namespace zepra::registry
