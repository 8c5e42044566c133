#pragma once
// The writes of a Visilog route import, set-based: the return record, one manifest per route
// with a plate and accepted orders, the return-order rows, the orders linked with their
// loading order, and the inconsistency rows stored at once. The tests of every order run
// in memory over one query of all the list's orders, in the list's order, so the outcome
// is the one a route-by-route, order-by-order import gives.
#include "rotas_visilog.h"

#include "common/db/connection.h"

#include <QString>

#include <vector>

namespace zepra::returns::visilog {

/// Texts stored in the inconsistency rows.
struct MensagensInconsistencia {
    static const QString PedidoOutraEmpresa;   ///< "O pedido não é da empresa selecionada."
    static const QString PedidoComRomaneio;    ///< "O pedido já está vinculado ao romaneio " + n + "."
    static const QString PedidoCancelado;      ///< "O pedido está cancelado ou reprovado."
    static const QString VeiculoNaoCadastrado; ///< "Veículo não cadastrado."
    static const QString PlacaNaoCadastrada;   ///< "Placa não Cadastrada para a Rota: " + code
    static const QString SequenciaForaDaRota;  ///< "%1" sequence, "%2" number of orders
};

struct ResultadoGravacaoVisilog {
    int idRetorno = 0;           ///< the new return record
    int inconsistencias = 0;     ///< failed orders, refused routes and unregistered plates
    int romaneios = 0;           ///< manifests kept
    int pedidosAceitos = 0;
    std::vector<long long> idsInconsistencia;  ///< rows stored by this import (also CLAUSULA_IN 1)
};

/// Writes the routes for the company inside the connection's transaction (started and
/// committed here unless the caller's is active), whatever the number of inconsistencies.
/// CLAUSULA_IN list 1 is emptied first and then lists the inconsistency rows kept. An empty
/// freight setting stays empty. Database errors propagate; the guard rolls back what it began.
ResultadoGravacaoVisilog GravaRotasVisilog(const db::Connection& conn, const std::vector<RotaVisilog>& rotas,
                                           int codigoEmpresa, const QString& fretePadrao);

} // namespace zepra::returns::visilog
