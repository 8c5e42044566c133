#pragma once
// Layout 2 of "&Processar Retorno": the period's routes asked of the Visilog service (or a
// route list the user kept), the warning for a period without routes, the import, and the
// import window shown when it lists inconsistencies. The return dispatcher, the command line
// and the tests call it.
#include "common/db/connection.h"
#include "common/interaction.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace zepra::returns::visilog {

/// "Não foi Encontrada rotas Ativas nesse Período!"
inline const QString MsgSemRotasNoPeriodo = QStringLiteral("Não foi Encontrada rotas Ativas nesse Período!");

class TF_ImportacaoVisilogRotas;

struct OpcoesRetornoVisilog {
    /// The route list to import instead of asking the service (a file the user kept).
    std::optional<QString> rotas;
    /// Where the service's answer (after the "T" rule) is written, before it is imported.
    QString salvarEm;
    /// Installation settings file (empty: the installation's).
    QString arquivoConfiguracao;
    /// Shows the import window modally (the importer's result 0); unset: the module's way
    /// (TImportacaoRotas::MostraModal).
    std::function<void(TF_ImportacaoVisilogRotas&)> mostraJanela;
    /// Called on the import before it runs (the command line sets SomenteVerificar and
    /// DetalhaRomaneios) and after it ran, whatever its result (the command line prints it).
    std::function<void(TF_ImportacaoVisilogRotas&)> antesDeImportar;
    std::function<void(TF_ImportacaoVisilogRotas&)> depoisDeImportar;
};

/// What layout 2 asks of the service: the company's credentials (USUARIO_WS_VISILOG,
/// SENHA_WS_VISILOG) and the period; and the company the routes are imported for.
struct PedidoRetornoVisilog {
    int empresa = 0;
    QString usuario;
    QString senha;
    QDate de;
    QDate ate;
};

struct ResultadoRetornoVisilog {
    bool semRotas = false;   ///< the list was exactly "[]": warned, nothing imported
    double resultado = 0;    ///< the importer result otherwise
    int pedidosAceitos = 0;
    int inconsistencias = 0;
};

/// Steps of layout 2 for the company, period and credentials asked. A failure of the settings,
/// of the service or of saving the answer throws (the caller's error window or exit code
/// tells it); the import reports its own.
ResultadoRetornoVisilog ProcessaRetornoVisilog(const db::Connection& conn, UserInteraction& ui,
                                               const PedidoRetornoVisilog& pedido,
                                               const OpcoesRetornoVisilog& opcoes = {});

} // namespace zepra::returns::visilog
