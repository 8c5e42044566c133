#pragma once
// The route return operations as entries: a return file imported for a company (layouts 3
// Pathfind and 5 Roadnet) and a return undone. Each takes what it needs explicitly and says
// what was done; the routing window's handlers and the command line call the same entries.
#include "importacao_rotas.h"

#include "common/operacao.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace zepra::retornos {

inline const QString MsgPerguntaDesfazer = QStringLiteral("Deseja desfazer a rota importada pelo sistema?");
inline const QString MsgDesfazerRavex = QStringLiteral("Processo desfazer rota Ravex não permitido.");
inline const QString MsgRotaNaoDesfeita =
    QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências.");
inline const QString MsgDesfazerConcluido = QStringLiteral("Processo desfazer rota concluído.");

/// The company's parameters (ZEPRA_VEN.PARAMETROS) that choose and shape a route return.
struct ParametrosRetorno {
    int layout = 0;                     ///< LAYOUT_EXPORTACAO_DADOS (0 when null)
    QVariant idTipoDespesaPedagio = 0;  ///< ID_TIPO_DESPESA_PEDAGIO (0 when null)
    /// Pathfind's trip-monitoring layout: UTILIZA_MONITORAMENTO_VIAGEM = 1 and LAYOUT_INTEGRACAO P.
    bool monitoramento = false;
    QString usuarioVisilog;  ///< USUARIO_WS_VISILOG
    QString senhaVisilog;    ///< SENHA_WS_VISILOG
};

/// The parameters from a reader of the row's columns (a window's open row, a query's).
ParametrosRetorno ParametrosRetornoDe(const std::function<QVariant(const QString&)>& coluna);
/// The company's parameters read from the database (all defaults when it has none).
ParametrosRetorno LeParametrosRetorno(const db::Connection& conn, int empresa);

struct OpcoesArquivoRetorno {
    bool roadnet = false;           ///< layout 5's reader; else Pathfind's
    bool monitoramento = false;     ///< Pathfind: the trip-monitoring layout (idRoute)
    QVariant idTipoDespesaPedagio = 0;
    bool somenteVerificar = false;  ///< the whole import rolled back at the end
    bool detalhaRomaneios = false;  ///< the manifests read back into the result
};

struct ImportacaoArquivo {
    operacao::Desfecho desfecho;
    /// The importer's result: the new return id, 0 (inconsistencies: the import window shows
    /// them) or -1 (failed or refused; the user was told).
    double resultado = -1;
    /// The import window's core, with the outcome and the inconsistency list.
    std::unique_ptr<TImportacaoRotas> importacao;
};

/// Imports the return file at `caminho` for the context's company; the user is told through
/// the context's channel as the import windows tell it.
ImportacaoArquivo ImportaArquivoRetorno(const operacao::Contexto& ctx, const QString& caminho,
                                        const OpcoesArquivoRetorno& opcoes);

/// The outcome of an import: imported or checked is done (the orders accepted counted);
/// inconsistencies or a refusal are refused (the inconsistencies counted); an error failed.
operacao::Desfecho DesfechoDaImportacao(const ResultadoImportacao& r);

/// Undoes the manifests of a return through the server routine, which keeps the return and
/// writes the reason in INCONSISTENCIAS when it cannot. Under layout 4 (`ravex`) nothing is
/// undone: refused with MsgDesfazerRavex, not told. The routine's own errors are not reported
/// here: done (MsgDesfazerConcluido) when the return is gone, refused (MsgRotaNaoDesfeita, the
/// reason in the details) when it stays.
operacao::Desfecho DesfazRetorno(const operacao::Contexto& ctx, const QVariant& retorno, bool ravex);

} // namespace zepra::retornos
