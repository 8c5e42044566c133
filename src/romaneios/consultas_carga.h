#pragma once
// SQL of a manifest's load against its vehicle's capacity. Every value is bound; nothing is
// pasted into these texts.
//
// One statement for all the manifests of a route return: the manifests (those holding the
// return's orders now, and those the API import made for it), their orders once, the items
// of all those orders in one aggregate (products by hash join), then one row per manifest with
// its vehicle and fleet type. No statement runs per manifest or per order.
#include "common/sql_itens_pedido.h"

namespace zepra::romaneios::sql {

// (two index lookups joined by UNION: an OR of both would scan every manifest)
#define ZEPRA_ROMANEIOS_DO_RETORNO                                                                 \
    "WITH RO AS (SELECT R.SEQUENCIAL_ROMANEIO FROM ZEPRA_VEN.ROMANEIO R"                            \
    " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR"                                  \
    " AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                      \
    " UNION SELECT R.SEQUENCIAL_ROMANEIO"                                                          \
    " FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP"                                               \
    " JOIN ZEPRA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO"                     \
    " JOIN ZEPRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = PD.SEQUENCIAL_ROMANEIO"                 \
    " WHERE RP.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR"                                 \
    " AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA),"

#define ZEPRA_UM_ROMANEIO                                                                          \
    "WITH RO AS (SELECT R.SEQUENCIAL_ROMANEIO FROM ZEPRA_VEN.ROMANEIO R"                           \
    " WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO),"

// A stop is the order's delivery place when it has one, else its (shipment) client; places
// and clients are told apart by sign.
#define ZEPRA_CARGA_CORPO                                                                          \
    " PED AS (SELECT PD.SEQUENCIAL_ROMANEIO, PD.SEQUENCIAL_PEDIDO,"                                \
    " CASE WHEN COALESCE(PD.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0"                                     \
    " THEN -CAST(PD.SEQUENCIAL_LOCAL_ENTREGA AS bigint)"                                           \
    " ELSE COALESCE(PD.CODIGO_CLIENTE_REMESSA, PD.CODIGO_CLIENTE) END AS PARADA"                   \
    " FROM ZEPRA_VEN.PEDIDO PD"                                                                    \
    " WHERE PD.SEQUENCIAL_ROMANEIO IN (SELECT RO.SEQUENCIAL_ROMANEIO FROM RO)),"                   \
    " ITENS AS (SELECT IT.SEQUENCIAL_PEDIDO,"                                                      \
    " SUM(" ZEPRA_ITEM_QTDE ") AS VOLUMES,"                                                        \
    " SUM(" ZEPRA_ITEM_PESO ") AS PESO,"                                                           \
    " SUM((" ZEPRA_ITEM_PESO ") * COALESCE(PR.PESO_BRUTO / NULLIF(PR.PESO_LIQUIDO, 0), 1))"        \
    " AS PESO_BRUTO,"                                                                              \
    " SUM(" ZEPRA_ITEM_VALOR ") AS VALOR,"                                                         \
    " SUM((" ZEPRA_ITEM_QTDE ") * PR.CUBAGEM) AS CUBAGEM,"                                         \
    " COUNT(*) FILTER (WHERE PR.CUBAGEM IS NULL) AS SEM_CUBAGEM"                                   \
    " FROM ZEPRA_VEN.ITEM_PEDIDO IT"                                                               \
    " JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"                  \
    " WHERE IT.SEQUENCIAL_PEDIDO IN (SELECT PED.SEQUENCIAL_PEDIDO FROM PED)"                       \
    " GROUP BY IT.SEQUENCIAL_PEDIDO),"                                                             \
    " T AS (SELECT PED.SEQUENCIAL_ROMANEIO, COUNT(*) AS PEDIDOS,"                                  \
    " COUNT(DISTINCT PED.PARADA) AS ENTREGAS,"                                                     \
    " COALESCE(SUM(I.PESO), 0) AS PESO_LIQUIDO, COALESCE(SUM(I.PESO_BRUTO), 0) AS PESO_BRUTO,"     \
    " COALESCE(SUM(I.VOLUMES), 0) AS VOLUMES, COALESCE(SUM(I.VALOR), 0) AS VALOR,"                 \
    " SUM(I.CUBAGEM) AS CUBAGEM, COALESCE(SUM(I.SEM_CUBAGEM), 0) AS ITENS_SEM_CUBAGEM"             \
    " FROM PED LEFT JOIN ITENS I ON I.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"                   \
    " GROUP BY PED.SEQUENCIAL_ROMANEIO)"                                                           \
    " SELECT R.SEQUENCIAL_ROMANEIO, COALESCE(R.CODIGO_VEICULO, 0) AS CODIGO_VEICULO,"              \
    " COALESCE(E.NUMERO_PLACA, R.PLACA_VEICULO) AS PLACA, TF.DESCRICAO AS TIPO_VEICULO,"           \
    " COALESCE(T.PEDIDOS, 0) AS PEDIDOS, COALESCE(T.ENTREGAS, 0) AS ENTREGAS,"                     \
    " COALESCE(T.PESO_LIQUIDO, 0) AS PESO_LIQUIDO, COALESCE(T.PESO_BRUTO, 0) AS PESO_BRUTO,"       \
    " COALESCE(T.VOLUMES, 0) AS VOLUMES, T.CUBAGEM,"                                               \
    " COALESCE(T.ITENS_SEM_CUBAGEM, 0) AS ITENS_SEM_CUBAGEM, COALESCE(T.VALOR, 0) AS VALOR,"       \
    " R.KM_FINAL, R.VALOR_PEDAGIO,"                                                                \
    " COALESCE(NULLIF(E.CAPACIDADE_CARGA, 0), NULLIF(TF.CAPACIDADE_KG, 0)) AS CAPACIDADE_KG,"      \
    " COALESCE(NULLIF(E.CAPACIDADE_M3, 0), NULLIF(TF.CAPACIDADE_M3, 0)) AS CAPACIDADE_M3"          \
    " FROM RO JOIN ZEPRA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = RO.SEQUENCIAL_ROMANEIO"         \
    " LEFT JOIN T ON T.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO"                                \
    " LEFT JOIN ZEPRA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO"                \
    " LEFT JOIN ZEPRA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO"                         \
    " ORDER BY R.SEQUENCIAL_ROMANEIO"

/// Every manifest of a route return of the company.
inline constexpr char CargaRetorno[] = ZEPRA_ROMANEIOS_DO_RETORNO ZEPRA_CARGA_CORPO;
/// One manifest of the company.
inline constexpr char CargaRomaneio[] = ZEPRA_UM_ROMANEIO ZEPRA_CARGA_CORPO;

#undef ZEPRA_ROMANEIOS_DO_RETORNO
#undef ZEPRA_UM_ROMANEIO
#undef ZEPRA_CARGA_CORPO

/// The company of a route return (no row: unknown return).
inline constexpr char EmpresaRetorno[] =
    "SELECT R.CODIGO_EMPRESA FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR R"
    " WHERE R.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR";
/// The company of a manifest (no row: unknown manifest).
inline constexpr char EmpresaRomaneio[] =
    "SELECT R.CODIGO_EMPRESA FROM ZEPRA_VEN.ROMANEIO R"
    " WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO";

} // namespace zepra::romaneios::sql
