#pragma once
// "Importação de Rotas Visilog" (TF_ImportacaoVisilogRotas) without its widgets: the route
// list of the Visilog service becomes the importer core's plan and is imported partially:
// the accepted orders are committed whatever failed, the inconsistency rows are stored and the
// window lists the rows of this import by order number.
#include "rotas_visilog.h"

#include "returns/importacao_rotas.h"
#include "returns/importador_retorno.h"

#include <QString>

#include <vector>

namespace zepra::returns::visilog {

/// Stored on the return record.
inline const QString NomeArquivoVisilog = QStringLiteral("WSVisilog.txt");
/// Refused route: followed by its ROT_CODROTA.
inline const QString MsgPlacaNaoCadastrada = QStringLiteral("Placa não Cadastrada para a Rota: ");
/// A delivery position outside the route: %1 the position, %2 the route's number of orders.
inline const QString MsgSequenciaForaDaRota =
    QStringLiteral("A sequência de entrega (PED_ROTA_SEQ) %1 está fora da rota de %2 pedido(s).");

/// The Visilog import's decisions for the importer core.
retornos::PerfilImportacao PerfilVisilog();
/// The routes as the core's plan: a route without a plate, or with a plate longer than its
/// column, is refused as a whole; each order's loading order is (orders of the route) −
/// PED_ROTA_SEQ + 1, and a PED_ROTA_SEQ outside 1..(orders of the route) is refused with its
/// own row.
retornos::PlanoImportacao PlanoVisilog(const std::vector<RotaVisilog>& rotas);

class TF_ImportacaoVisilogRotas : public retornos::TImportacaoRotas {
public:
    TF_ImportacaoVisilogRotas(const db::Connection& conn, UserInteraction& ui);

    /// Imports the route list text for the company: the new return id, 0 (inconsistencies
    /// stored: show the window) or -1 (the text is no route list, or the import failed; the
    /// user was told).
    double processaRetorno(const QString& arquivoJSon, int codigo_empresa);

private:
    void ReabreInconsistencias();
};

} // namespace zepra::returns::visilog
