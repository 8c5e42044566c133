/*
 * Stores a list of Visilog routes as one import: a return record, a manifest for each route with
 * accepted orders, the links of those orders, and a row for each problem found. The facts are read
 * in bulk first, the tests then run in memory, and the results are written at the end with
 * statements over arrays. Because nothing is written during the tests, links made by this import
 * and rows replaced by later failures are tracked in local maps. A failed test refuses a route or
 * an order without stopping the rest.
 */
#include "gravacao_rotas_visilog.h"

#include "common/db/transaction.h"
#include "common/u_zepra.h"

#include <QSet>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace zepra::returns::visilog {

const QString MensagensInconsistencia::PedidoOutraEmpresa = QStringLiteral("O pedido não é da empresa selecionada.");
// Ends in a blank because the manifest number is appended to it, as the route code is to
// PlacaNaoCadastrada.
const QString MensagensInconsistencia::PedidoComRomaneio = QStringLiteral("O pedido já está vinculado ao romaneio ");
const QString MensagensInconsistencia::PedidoCancelado = QStringLiteral("O pedido está cancelado ou reprovado.");
const QString MensagensInconsistencia::VeiculoNaoCadastrado = QStringLiteral("Veículo não cadastrado.");
const QString MensagensInconsistencia::PlacaNaoCadastrada = QStringLiteral("Placa não Cadastrada para a Rota: ");
const QString MensagensInconsistencia::SequenciaForaDaRota =
    QStringLiteral("A sequência de entrega (PED_ROTA_SEQ) %1 está fora da rota de %2 pedido(s).");

namespace {

// ---- statements ----

constexpr const char* SqlRetorno =
    "INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO,"
    " NOME_ARQUIVO, SITUACAO)"
    " VALUES (nextval('zepra_ven.sq_retorno_roteirizador'), :CODIGO_EMPRESA,"
    " date_trunc('second', clock_timestamp())::timestamp, 'WSVisilog.txt', 'F')"
    " RETURNING ID_RETORNO_ROTEIRIZADOR";

// one manifest number per route, in the list's order (refused routes take theirs too)
constexpr const char* SqlNumerosRomaneio =
    "SELECT nextval('zepra_ven.sq_romaneio') AS N FROM generate_series(1, :QTDE) ORDER BY 1";

// vehicle of each plate (dashes and blanks removed on both sides, no trimming) and the carrier
// whose entity has the vehicle owner's document
constexpr const char* SqlVeiculos =
    "SELECT PL.PLACA, V.CODIGO_EQUIPAMENTO, T.SEQUENCIAL_TRANSPORTADORA"
    "  FROM unnest(CAST(:PLACAS AS text[])) AS PL(PLACA)"
    "  LEFT JOIN LATERAL ("
    "    SELECT E.CODIGO_EQUIPAMENTO"
    "      FROM ZEPRA_FRO.EQUIPAMENTO E"
    "      LEFT JOIN ZEPRA_FIS.BEM B ON B.ID_BEM = E.ID_BEM"
    "      LEFT JOIN ZEPRA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO"
    "     WHERE E.ATIVO_INATIVO = 'A'"
    "       AND REPLACE( REPLACE(E.NUMERO_PLACA,'-', ''), ' ', '') =  REPLACE( REPLACE(PL.PLACA,'-', ''), ' ' , '')"
    "     ORDER BY E.CODIGO_EQUIPAMENTO LIMIT 1) V ON TRUE"
    "  LEFT JOIN LATERAL ("
    "    SELECT T.SEQUENCIAL_TRANSPORTADORA"
    "      FROM ZEPRA_FRO.EQUIPAMENTO EQ"
    "      JOIN ZEPRA_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = EQ.CODIGO_PROPRIETARIO"
    "      JOIN ZEPRA_VEN.ENTIDADE E ON p.cnpj_cpf               = e.cpf_cnpj"
    "      JOIN ZEPRA_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE"
    "     WHERE EQ.CODIGO_EQUIPAMENTO = V.CODIGO_EQUIPAMENTO"
    "     ORDER BY T.SEQUENCIAL_TRANSPORTADORA LIMIT 1) T ON TRUE";

// what the three order tests read, for every order of the list at once
constexpr const char* SqlPedidos =
    "SELECT D.DOC, P.SEQUENCIAL_PEDIDO IS NOT NULL AS DA_EMPRESA, R.SEQUENCIAL_ROMANEIO,"
    "       COALESCE(P.SITUACAO IN ('C','R'), FALSE) AS CANCELADO"
    "  FROM unnest(CAST(:PEDIDOS AS bigint[])) AS D(DOC)"
    "  LEFT JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = D.DOC AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    "  LEFT JOIN ZEPRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO";

// a failing test first deletes the stored rows of its order
constexpr const char* SqlLimpaInconsistencias =
    "DELETE FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE SEQUENCIAL_PEDIDO = ANY(CAST(:PEDIDOS AS bigint[]))";

// The arrays are unnested side by side, so element k of each makes row k. PostgreSQL fills a
// shorter array with nulls, so they must have the same length. An empty plate is stored as null,
// and the returned ids are those of the new rows.
constexpr const char* SqlInconsistencias =
    "INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO,"
    " DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, PLACA)"
    " SELECT nextval('zepra_ven.sq_retorno_roteirizador_incon'), X.ROMANEIO, X.PEDIDO, X.DESCRICAO,"
    "        :CODIGO_EMPRESA, CAST(clock_timestamp() AS date), NULLIF(X.PLACA, '')"
    "   FROM unnest(CAST(:ROMANEIOS AS integer[]), CAST(:PEDIDOS AS bigint[]), CAST(:DESCRICOES AS text[]),"
    "               CAST(:PLACAS AS text[])) AS X(ROMANEIO, PEDIDO, DESCRICAO, PLACA)"
    " RETURNING ID_INCONSISTENCIA";

// The literals match the column list by position, so a column added to one needs its value at the
// same place in the other. Vehicle and carrier may be null, and an empty default freight is stored
// as null.
constexpr const char* SqlRomaneios =
    "INSERT INTO ZEPRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, TIPO_TRANSPORTE, LOCAL_EXPEDICAO, FRETE,"
    " LIBERADO, EXPORTACAO, EXPEDIDO, VALOR_FRETE, POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, VALE, SOBRA,"
    " EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, PAGAR_DESCARGA,"
    " PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, CODIGO_MODALIDADE_FRETE, KM_FINAL, USUARIO_VISTO,"
    " CODIGO_VEICULO, PLACA_VEICULO, SEQUENCIAL_TRANSPORTADORA, DATA, DATA_SAIDA)"
    " SELECT X.ROMANEIO, :CODIGO_EMPRESA, 'TE', 'L', NULL, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"
    "        NULLIF(CAST(:FRETE_PADRAO AS text), ''), 0, session_user, X.VEICULO, X.PLACA, X.TRANSPORTADORA,"
    "        date_trunc('second', clock_timestamp())::timestamp, date_trunc('second', clock_timestamp())::timestamp"
    "   FROM unnest(CAST(:ROMANEIOS AS integer[]), CAST(:VEICULOS AS integer[]), CAST(:PLACAS AS text[]),"
    "               CAST(:TRANSPORTADORAS AS integer[])) AS X(ROMANEIO, VEICULO, PLACA, TRANSPORTADORA)";

// ROTA is the order's own PED_ROTA from the service, not the number of the manifest created for
// it.
constexpr const char* SqlRetornoPedidos =
    "INSERT INTO ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, ID_RETORNO_ROTEIRIZADOR,"
    " CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, CODIGO_ROTA_VISILOG)"
    " SELECT nextval('zepra_ven.sq_retorno_roteirizador_pedido'), :ID_RETORNO_ROTEIRIZADOR, :CODIGO_EMPRESA,"
    "        X.PLACA, X.ORDEM, X.PEDIDO, X.ROTA"
    "   FROM unnest(CAST(:PLACAS AS text[]), CAST(:ORDENS AS integer[]), CAST(:PEDIDOS AS bigint[]),"
    "               CAST(:ROTAS AS bigint[])) AS X(PLACA, ORDEM, PEDIDO, ROTA)";

// Matches on the order number alone, so the list must hold only orders that passed the company
// test. Each may appear once, since an UPDATE joined to several rows for one order would apply
// just one of them.
constexpr const char* SqlVinculaPedidos =
    "UPDATE ZEPRA_VEN.PEDIDO P"
    "   SET SEQUENCIAL_ROMANEIO = X.ROMANEIO, USUARIO_INCLUSAO_ROMANEIO = session_user,"
    "       DATA_INCLUSAO_ROMANEIO = date_trunc('second', clock_timestamp())::timestamp,"
    "       ORDEM_CARREGAMENTO = X.ORDEM"
    "  FROM unnest(CAST(:PEDIDOS AS bigint[]), CAST(:ROMANEIOS AS integer[]), CAST(:ORDENS AS integer[]))"
    "       AS X(PEDIDO, ROMANEIO, ORDEM)"
    " WHERE P.SEQUENCIAL_PEDIDO = X.PEDIDO";

// ---- array parameters ----

QString numeros(const std::vector<std::optional<long long>>& v) {
    // Writes a PostgreSQL array literal, with an empty element as NULL: 12, nothing and 7 give
    // {12,NULL,7}. An empty vector gives {}, and the CAST in the statement supplies the type.
    QString s = QStringLiteral("{");
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += QLatin1Char(',');
        s += v[i] ? QString::number(*v[i]) : QStringLiteral("NULL");
    }
    return s + QLatin1Char('}');
}

QString numeros(const std::vector<long long>& v) {
    QString s = QStringLiteral("{");
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s += QLatin1Char(',');
        s += QString::number(v[i]);
    }
    return s + QLatin1Char('}');
}

// A problem held in memory until the tests end. The plate is empty for a route that came without
// one.
struct Inconsistencia {
    long long romaneio;
    long long pedido;  ///< 0 for a route-level row
    QString descricao;
    QString placa;
};

// What SqlPedidos found for one order. The other two fields mean something only when daEmpresa is
// true, because the statement joins the order by number and company together and finds nothing for
// another company's order.
struct FatosPedido {
    bool daEmpresa = false;
    std::optional<long long> romaneio;
    bool cancelado = false;
};

// Both are empty when no active vehicle has the plate. A vehicle may also have no carrier, and its
// manifest is then stored with a null one.
struct Veiculo {
    std::optional<long long> codigo;
    std::optional<long long> transportadora;
};

} // namespace

// Everything from the return record to the order links is committed together at the end; an
// exception on the way skips the commit. An empty list still creates the return record, with all
// counts at zero. resultado.inconsistencias counts each failure, whereas idsInconsistencia holds
// only the rows stored, so the count can exceed the number of ids.
ResultadoGravacaoVisilog GravaRotasVisilog(const db::Connection& conn, const std::vector<RotaVisilog>& rotas,
                                           int codigoEmpresa, const QString& fretePadrao) {
    // Shares the number 1 with InsereClausulaIn below, which runs only when there are
    // inconsistencies. Without this call an import free of them would not touch what an earlier
    // one left.
    LimpaClausulaIn(conn, 1);
    db::Transaction tx(conn);
    ResultadoGravacaoVisilog resultado;
    resultado.idRetorno = conn.queryValue(SqlRetorno, {{"CODIGO_EMPRESA", codigoEmpresa}}).toInt();

    // ---- read everything the tests need, one statement each ----
    std::vector<long long> numerosRomaneio;
    // numerosRomaneio[r] belongs to rotas[r], so the query must give exactly one number per route.
    // Sequence values are not returned by a rollback, so the numbers of a failed import stay used
    // as well.
    if (!rotas.empty()) {
        const auto r = conn.query(SqlNumerosRomaneio, {{"QTDE", static_cast<qlonglong>(rotas.size())}});
        for (const auto& linha : r.rows) numerosRomaneio.push_back(linha[0].toLongLong());
    }

    QStringList placas;
    QSet<QString> placasVistas;
    std::set<long long> docs;
    for (const RotaVisilog& rota : rotas) {
        // A route without a plate is refused whole further down, so neither its plate nor its
        // orders need looking up.
        if (rota.ROT_PLACA.isEmpty()) continue;
        if (!placasVistas.contains(rota.ROT_PLACA)) {
            placasVistas.insert(rota.ROT_PLACA);
            placas << rota.ROT_PLACA;
        }
        for (const PedidoVisilog& p : rota.ROT_LISTPED) docs.insert(p.PED_DOC);
    }
    std::map<QString, Veiculo> veiculos;
    if (!placas.isEmpty()) {
        const auto r = conn.query(SqlVeiculos, {{"PLACAS", db::textArray(placas)}});
        for (const auto& linha : r.rows) {
            Veiculo v;
            if (!linha[1].isNull()) v.codigo = linha[1].toLongLong();
            if (!linha[2].isNull()) v.transportadora = linha[2].toLongLong();
            // The key is the plate as the service sent it, because the statement strips dashes and
            // blanks only to compare. ABC-1234 and ABC1234 are therefore two keys that lead to the
            // same vehicle, and the lookup by ROT_PLACA finds either.
            veiculos[linha[0].toString()] = v;
        }
    }
    std::unordered_map<long long, FatosPedido> fatos;
    if (!docs.empty()) {
        const auto r = conn.query(SqlPedidos, {{"PEDIDOS", numeros(std::vector<long long>(docs.begin(), docs.end()))},
                                               {"CODIGO_EMPRESA", codigoEmpresa}});
        for (const auto& linha : r.rows) {
            FatosPedido f;
            f.daEmpresa = linha[1].toBool();
            // The number comes from the joined manifest, not from the order, so an order that
            // names a manifest no longer in the table counts as free.
            if (!linha[2].isNull()) f.romaneio = linha[2].toLongLong();
            f.cancelado = linha[3].toBool();
            fatos[linha[0].toLongLong()] = f;
        }
    }

    // ---- the tests, route by route and order by order ----
    std::vector<Inconsistencia> inconsistencias;
    // Runs index for index with inconsistencias. registra appends to both, so rows must be added
    // only through it.
    std::vector<bool> descartada;  // rows deleted again by a later failure of the same order
    std::unordered_map<long long, size_t> ultimaDoPedido;
    std::set<long long> pedidosLimpos;  // orders whose earlier stored rows go
    auto registra = [&](long long romaneio, long long pedido, const QString& descricao, const QString& placa) {
        inconsistencias.push_back({romaneio, pedido, descricao, placa});
        descartada.push_back(false);
        ++resultado.inconsistencias;
    };
    // Records a failed order and marks its previous row as discarded. If order 50 fails at index 0
    // and again at index 3, descartada[0] becomes true and ultimaDoPedido[50] becomes 3, so only
    // the second row is stored.
    auto falhaPedido = [&](long long romaneio, long long pedido, const QString& descricao, const QString& placa) {
        // only the order's latest row survives, as the cleaning before each row leaves it; no
        // order is numbered 0 or less, and the route-level rows (order 0) are never cleaned
        if (pedido > 0) {
            pedidosLimpos.insert(pedido);
            if (auto it = ultimaDoPedido.find(pedido); it != ultimaDoPedido.end()) descartada[it->second] = true;
            // Taken before registra appends, so the current size is the index the new row will
            // get.
            ultimaDoPedido[pedido] = inconsistencias.size();
        }
        registra(romaneio, pedido, descricao, placa);
    };

    std::unordered_map<long long, long long> vinculados;  // order -> manifest of this import
    // The romaneio lists grow in step, one element per manifest kept, and the aceito lists
    // likewise, one per accepted order. The statements pair them by position, so a value pushed to
    // one list of a group needs its partner in the others.
    std::vector<std::optional<long long>> romaneioNumero, romaneioVeiculo, romaneioTransportadora;
    QStringList romaneioPlaca;
    QStringList aceitoPlaca;
    std::vector<long long> aceitoOrdem, aceitoPedido, aceitoRota, aceitoRomaneio;

    for (size_t r = 0; r < rotas.size(); ++r) {
        const RotaVisilog& rota = rotas[r];
        const long long romaneio = numerosRomaneio[r];
        if (rota.ROT_PLACA.isEmpty()) {
            // One row with order 0 stands for the whole route; its orders are not tested and get
            // no rows of their own.
            registra(romaneio, 0, MensagensInconsistencia::PlacaNaoCadastrada + rota.ROT_CODROTA, QString());
            continue;
        }
        const Veiculo veiculo = veiculos[rota.ROT_PLACA];
        // There is no continue here: the route's orders are still tested, and those accepted are
        // linked to a manifest with a null vehicle and carrier.
        if (!veiculo.codigo) {
            // the manifest keeps no vehicle, and the unregistered plate counts
            registra(romaneio, 0, MensagensInconsistencia::VeiculoNaoCadastrado, rota.ROT_PLACA);
        }
        // Counts the route's orders as received, refused ones included. It is both the upper limit
        // of the sequence and the base for reversing it.
        const long long n = static_cast<long long>(rota.ROT_LISTPED.size());
        int aceitos = 0;
        for (const PedidoVisilog& p : rota.ROT_LISTPED) {
            const FatosPedido& f = fatos[p.PED_DOC];
            // The tests run in a fixed order: company, existing manifest, cancelled, sequence. The
            // first failure ends them, so one appearance of an order adds at most one row.
            if (!f.daEmpresa) {
                falhaPedido(romaneio, p.PED_DOC, MensagensInconsistencia::PedidoOutraEmpresa, rota.ROT_PLACA);
                continue;
            }
            std::optional<long long> vinculo = f.romaneio;
            // The stored facts were read before the tests and know nothing of links made since. An
            // order listed twice is accepted the first time and refused the second, with the
            // number of the manifest it has just received.
            if (auto it = vinculados.find(p.PED_DOC); it != vinculados.end()) vinculo = it->second;
            if (vinculo) {
                falhaPedido(romaneio, p.PED_DOC,
                            MensagensInconsistencia::PedidoComRomaneio + QString::number(*vinculo) + QLatin1Char('.'),
                            rota.ROT_PLACA);
                continue;
            }
            if (f.cancelado) {
                falhaPedido(romaneio, p.PED_DOC, MensagensInconsistencia::PedidoCancelado, rota.ROT_PLACA);
                continue;
            }
            if (p.PED_ROTA_SEQ < 1 || p.PED_ROTA_SEQ > n) {
                falhaPedido(romaneio, p.PED_DOC,
                            MensagensInconsistencia::SequenciaForaDaRota.arg(p.PED_ROTA_SEQ).arg(n), rota.ROT_PLACA);
                continue;
            }
            vinculados[p.PED_DOC] = romaneio;
            aceitoPlaca << rota.ROT_PLACA;
            // Loading runs opposite to delivery, so the last delivery is loaded first: in a route
            // of 5 orders, sequence 1 gets 5 and sequence 5 gets 1. Refused orders leave gaps, so
            // if the second of 3 is refused the others keep 3 and 1.
            aceitoOrdem.push_back(n - p.PED_ROTA_SEQ + 1);
            aceitoPedido.push_back(p.PED_DOC);
            aceitoRota.push_back(p.PED_ROTA);
            aceitoRomaneio.push_back(romaneio);
            ++aceitos;
        }
        // a manifest without accepted orders is not kept; its number stays used
        if (aceitos == 0) continue;
        romaneioNumero.push_back(romaneio);
        romaneioVeiculo.push_back(veiculo.codigo);
        romaneioPlaca << rota.ROT_PLACA;
        romaneioTransportadora.push_back(veiculo.transportadora);
    }

    // ---- the writes, one statement each ----
    if (!pedidosLimpos.empty())
        conn.execute(SqlLimpaInconsistencias,
                     {{"PEDIDOS", numeros(std::vector<long long>(pedidosLimpos.begin(), pedidosLimpos.end()))}});
    // The delete above has to come before this insert, because it goes by order number alone and
    // would remove the new rows too.
    if (!inconsistencias.empty()) {
        std::vector<long long> rom, ped;
        QStringList desc, pla;
        // At least one row always remains: a row is discarded only when a newer one for the same
        // order takes its place, and route rows are never discarded.
        for (size_t k = 0; k < inconsistencias.size(); ++k) {
            if (descartada[k]) continue;
            const Inconsistencia& i = inconsistencias[k];
            rom.push_back(i.romaneio);
            ped.push_back(i.pedido);
            desc << i.descricao.left(4000);
            pla << i.placa;
        }
        const auto r = conn.query(SqlInconsistencias, {{"ROMANEIOS", numeros(rom)},
                                                       {"PEDIDOS", numeros(ped)},
                                                       {"DESCRICOES", db::textArray(desc)},
                                                       {"PLACAS", db::textArray(pla)},
                                                       {"CODIGO_EMPRESA", codigoEmpresa}});
        std::vector<QVariant> ids;
        for (const auto& linha : r.rows) {
            resultado.idsInconsistencia.push_back(linha[0].toLongLong());
            ids.push_back(linha[0].toDouble());
        }
        InsereClausulaIn(conn, 1, ids);
    }
    // A manifest is kept only with an accepted order, so this one test covers all three
    // statements. The manifests are inserted before the orders are pointed at their numbers.
    if (!romaneioNumero.empty()) {
        conn.execute(SqlRomaneios, {{"ROMANEIOS", numeros(romaneioNumero)},
                                    {"VEICULOS", numeros(romaneioVeiculo)},
                                    {"PLACAS", db::textArray(romaneioPlaca)},
                                    {"TRANSPORTADORAS", numeros(romaneioTransportadora)},
                                    {"CODIGO_EMPRESA", codigoEmpresa},
                                    {"FRETE_PADRAO", fretePadrao}});
        conn.execute(SqlRetornoPedidos, {{"PLACAS", db::textArray(aceitoPlaca)},
                                         {"ORDENS", numeros(aceitoOrdem)},
                                         {"PEDIDOS", numeros(aceitoPedido)},
                                         {"ROTAS", numeros(aceitoRota)},
                                         {"ID_RETORNO_ROTEIRIZADOR", resultado.idRetorno},
                                         {"CODIGO_EMPRESA", codigoEmpresa}});
        conn.execute(SqlVinculaPedidos, {{"PEDIDOS", numeros(aceitoPedido)},
                                         {"ROMANEIOS", numeros(aceitoRomaneio)},
                                         {"ORDENS", numeros(aceitoOrdem)}});
    }
    // Counts manifests actually created, not routes received: a route with no accepted order is
    // missing here although it used up a number.
    resultado.romaneios = static_cast<int>(romaneioNumero.size());
    resultado.pedidosAceitos = static_cast<int>(aceitoPedido.size());
    tx.commit();
    return resultado;
}

} // namespace zepra::returns::visilog
