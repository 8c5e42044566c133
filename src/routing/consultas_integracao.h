#pragma once
// SQL of the routing window: the company list, the parameters, the three order lists, the
// initial-load lists, the route return list with its undo and the routed-orders details.
// Every value is bound (":NAME"); nothing is ever pasted into these texts.
//
// Speed: the period always filters a bare date column between two dates bound as dates, so
// each branch of the order lists is an index range scan on (codigo_empresa, date); the
// parameter row is joined first, which leaves the branches of the other filters unexecuted.
// The listed orders (PED) are gathered once; the totals of all of them come from one
// aggregate over their items (products by hash join) and the telephones of their clients
// from one pass over the telephone rows, instead of a subquery or a function call per order.

#include "common/sql_itens_pedido.h"
#include "returns/consultas_retorno.h"

namespace zepra::routing::sql {

// ---- companies and parameters -------------------------------------------------------------

/// Permitted companies; RAZAO_SOCIAL is the combo's text, the code as Oracle's
/// TO_CHAR(code,'09') renders it: a sign position (blank for positive codes), two digits, and
/// "###" when the code does not fit two digits.
inline constexpr char Q_Empresa[] = R"SQL(
SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL
  FROM (SELECT EMPRESA.CODIGO_EMPRESA,
               CASE WHEN EMPRESA.CODIGO_EMPRESA BETWEEN -99 AND 99
                    THEN TO_CHAR(EMPRESA.CODIGO_EMPRESA, '09') ELSE '###' END
                 || ' - ' || EMPRESA.RAZAO_SOCIAL AS RAZAO_SOCIAL
          FROM ZEPRA_FIS.EMPRESA EMPRESA
         WHERE ZEPRA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA) = 1) E
 ORDER BY E.RAZAO_SOCIAL COLLATE "C", E.CODIGO_EMPRESA
)SQL";

/// The company's parameter row: the statement the return operations read it with.
inline constexpr auto& Q_Parametros = retornos::sql::ParametrosEmpresa;

/// 1 when the connected user may work in the company.
inline constexpr char PermissaoEmpresa[] =
    "SELECT ZEPRA.PERMISSAO_EMPRESA(:CODIGO_EMPRESA)";

// ---- order lists ------------------------------------------------------------------------------
// Building blocks shared by the three lists. They are spliced at compile time only; the
// statements stay fixed texts.

#define ZEPRA_PED_COLUNAS                                                                          \
    "PD.SEQUENCIAL_PEDIDO, PD.CODIGO_EMPRESA, PD.CODIGO_CLIENTE, PD.CODIGO_CLIENTE_REMESSA, "      \
    "PD.SEQUENCIAL_LOCAL_ENTREGA, PD.CODIGO_REPRESENTANTE, PD.SEQUENCIAL_CATEGORIA_PEDIDO, "       \
    "PD.SITUACAO, PD.SITUACAO_SINTEGRA, PD.DATA_EMISSAO, PD.DATA_ENTREGA, PD.HORA_INICIAL, "       \
    "PD.HORA_FINAL, PD.OBSERVACAO, PD.SEQUENCIAL_ROMANEIO"

// One branch of the pending/inconsistent inner set: filter letter, period column, extra test.
#define ZEPRA_RAMO_PENDENTE(FILTRO, COLUNA, CONDICAO)                                              \
    " SELECT " ZEPRA_PED_COLUNAS                                                                   \
    " FROM ZEPRA_VEN.PARAMETROS P"                                                                 \
    " JOIN ZEPRA_VEN.PEDIDO PD ON PD.CODIGO_EMPRESA = P.CODIGO_EMPRESA"                            \
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                    \
    " AND PD.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                     \
    " AND PD.FECHADO = 1"                                                                          \
    " AND P.ROTEIRIZAR_PEDIDOS_FILTRO = '" FILTRO "'"                                              \
    " AND PD." COLUNA " BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"         \
    " AND " CONDICAO

#define ZEPRA_SEM_INTEGRACAO                                                                       \
    "NOT EXISTS (SELECT 1 FROM ZEPRA_VEN.PEDIDO_INTEGRACAO PI"                                     \
    " WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)"                                          \
    " AND PD.SITUACAO = P.ROTEIRIZAR_PEDIDOS"

// The inner set has three more branches, the cancelled orders already sent (status 'C' with an
// integration row not cancelled), but both lists that use it keep only orders whose status
// is neither 'C' nor 'R': those branches can never give a listed row, and the planner cannot
// see that (it would scan the period's orders once more for each). They are left out.
#define ZEPRA_PED_PENDENTE                                                                         \
    "(" ZEPRA_RAMO_PENDENTE("F", "DATA_FATURAMENTO", ZEPRA_SEM_INTEGRACAO)                         \
    " UNION ALL" ZEPRA_RAMO_PENDENTE("E", "DATA_EMISSAO", ZEPRA_SEM_INTEGRACAO)                    \
    " UNION ALL" ZEPRA_RAMO_PENDENTE("T", "DATA_ENTREGA", ZEPRA_SEM_INTEGRACAO) ")"

#define ZEPRA_RAMO_ENVIADO(FILTRO, COLUNA)                                                         \
    " SELECT " ZEPRA_PED_COLUNAS ", PI.NOME_ARQUIVO"                                               \
    " FROM ZEPRA_VEN.PARAMETROS P"                                                                 \
    " JOIN ZEPRA_VEN.PEDIDO PD ON PD.CODIGO_EMPRESA = P.CODIGO_EMPRESA"                            \
    " JOIN ZEPRA_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO"          \
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                    \
    " AND PD.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                     \
    " AND P.ROTEIRIZAR_PEDIDOS_FILTRO = '" FILTRO "'"                                              \
    " AND PD." COLUNA " BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"         \
    " AND PI.SITUACAO_INTEGRACAO = 'E'"

#define ZEPRA_PED_ENVIADO                                                                          \
    "(" ZEPRA_RAMO_ENVIADO("F", "DATA_FATURAMENTO")                                                \
    " UNION ALL" ZEPRA_RAMO_ENVIADO("E", "DATA_EMISSAO")                                           \
    " UNION ALL" ZEPRA_RAMO_ENVIADO("T", "DATA_ENTREGA") ")"

// A column from the delivery place when the order names one (neither null nor 0), else from
// the client.
#define ZEPRA_ORIGEM(COLUNA)                                                                       \
    "CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 THEN L." COLUNA " ELSE C." COLUNA " END"

// Oracle's '' is NULL: an empty number counts as missing.
#define ZEPRA_NUMERO_ORIGEM "NULLIF(" ZEPRA_ORIGEM("NUMERO") ", '')"

#define ZEPRA_COLUNAS_CLIENTE                                                                      \
    " C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, C.NOME_FANTAZIA,"                                          \
    " NULLIF(COALESCE(" ZEPRA_ORIGEM("ENDERECO") ", '')"                                           \
    " || CASE WHEN " ZEPRA_NUMERO_ORIGEM " IS NOT NULL THEN ', ' || " ZEPRA_NUMERO_ORIGEM          \
    " ELSE '' END, '') AS ENDERECO,"

#define ZEPRA_COLUNAS_ENDERECO                                                                     \
    " COALESCE(NULLIF(" ZEPRA_ORIGEM("BAIRRO") ", ''), ' ') AS BAIRRO,"                            \
    " COALESCE(NULLIF(" ZEPRA_ORIGEM("CIDADE") ", ''), ' ') AS CIDADE,"                            \
    " COALESCE(NULLIF(" ZEPRA_ORIGEM("UF") ", ''), ' ') AS UF,"                                    \
    " COALESCE(NULLIF(CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0"                      \
    " THEN ETL.NOME ELSE ET.NOME END, ''), ' ') AS ESTADO,"                                        \
    " SUBSTR(ZEPRA.SO_NUMERO(" ZEPRA_ORIGEM("CEP") "), 1, 10) AS CEP,"                             \
    " SUBSTR(TEL.TELEFONE, 1, 20) AS TELEFONE,"                                                    \
    " SUBSTR(TEL.TELEFONE, 1, 20) AS FAX,"                                                         \
    " 'A' AS ID_ENTRADA,"                                                                          \
    " C.SEQUENCIAL_REGIAO_VENDA, R.NOME,"                                                          \
    " RP.NOME_FANTASIA AS REPRESENTANTE"

#define ZEPRA_COLUNAS_PEDIDO                                                                       \
    " 0 AS SELECIONADO,"                                                                           \
    " PED.SEQUENCIAL_PEDIDO, PED.SITUACAO, PED.DATA_EMISSAO, PED.DATA_ENTREGA,"                    \
    " CASE WHEN PED.SITUACAO = 'C' THEN 'S' END AS PEDIDO_INATIVO,"

#define ZEPRA_COLUNAS_TOTAIS                                                                       \
    " SUBSTR(COALESCE(NULLIF(PED.OBSERVACAO, ''), C.NOME_FANTAZIA), 1, 20) AS OBSERVACAO_PEDIDO,"  \
    " COALESCE(PED.HORA_FINAL - PED.HORA_INICIAL, 20) AS TEMPO_SERVICO,"                           \
    " T.TOTAL_QTDE, T.TOTAL_PESO, T.VALOR_TOTAL,"

// Totals of each listed order over all its items with a product, for all listed orders in
// one aggregate; the count of unlabelled items decides whether the order is listed at all
// (items without product count there too).
#define ZEPRA_CTE_TOTAIS                                                                           \
    " T AS (SELECT IT.SEQUENCIAL_PEDIDO,"                                                          \
    " SUM(" ZEPRA_ITEM_QTDE ") FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS TOTAL_QTDE,"    \
    " SUM(" ZEPRA_ITEM_PESO ") FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL)"                   \
    " AS TOTAL_PESO,"                                                                              \
    " SUM(" ZEPRA_ITEM_VALOR ")"                                                                   \
    " FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS VALOR_TOTAL"                             \
    " FROM ZEPRA_VEN.ITEM_PEDIDO IT"                                                               \
    " LEFT JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"             \
    " WHERE IT.SEQUENCIAL_PEDIDO IN (SELECT PED.SEQUENCIAL_PEDIDO FROM PED)"                       \
    " GROUP BY IT.SEQUENCIAL_PEDIDO"                                                               \
    " HAVING COUNT(*) FILTER (WHERE IT.ROTULO IS NULL) > 0)"

// The telephone that ZEPRA_VEN_PKG_ENTIDADE.TELEFONE_ENTIDADE(ID_ENTIDADE, NULL) gives (same
// choice, same text), for the entities of the listed orders' clients at once.
#define ZEPRA_CTE_TELEFONE                                                                         \
    " TEL AS (SELECT DISTINCT ON (TT.ID_ENTIDADE) TT.ID_ENTIDADE,"                                 \
    " CASE WHEN NULLIF(BTRIM(TT.DDD), '') IS NOT NULL THEN '(' || BTRIM(TT.DDD) || ') ' ELSE ''"   \
    " END || BTRIM(TT.NUMERO) AS TELEFONE"                                                         \
    " FROM ZEPRA_VEN.ENTIDADE_TELEFONE TT"                                                         \
    " WHERE TT.ID_ENTIDADE IN (SELECT CAST(CT.ID_ENTIDADE AS bigint) FROM PED"                     \
    " JOIN ZEPRA_FIN.CLIENTE CT"                                                                   \
    " ON CT.CODIGO_CLIENTE = COALESCE(PED.CODIGO_CLIENTE_REMESSA, PED.CODIGO_CLIENTE))"            \
    " ORDER BY TT.ID_ENTIDADE, TT.PRINCIPAL DESC,"                                                 \
    " CASE TT.TIPO WHEN 'C' THEN 1 WHEN 'M' THEN 2 WHEN 'R' THEN 3 ELSE 4 END,"                    \
    " TT.ID_ENTIDADE_TELEFONE)"

// The listed orders once, then their totals and telephones.
#define ZEPRA_COM(PEDIDOS, CONDICAO)                                                               \
    "WITH PED AS (SELECT * FROM " PEDIDOS " PD WHERE " CONDICAO "),"                               \
    ZEPRA_CTE_TOTAIS "," ZEPRA_CTE_TELEFONE " "

#define ZEPRA_JUNCOES                                                                              \
    " FROM PED JOIN T ON T.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"                              \
    " JOIN ZEPRA_FIN.CLIENTE C"                                                                    \
    " ON C.CODIGO_CLIENTE = COALESCE(PED.CODIGO_CLIENTE_REMESSA, PED.CODIGO_CLIENTE)"              \
    " JOIN ZEPRA_MAT.ESTADO ET ON ET.UF = C.UF"                                                    \
    " LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L"                                                         \
    " ON L.SEQUENCIAL_LOCAL_ENTREGA = PED.SEQUENCIAL_LOCAL_ENTREGA"                                \
    " LEFT JOIN ZEPRA_MAT.ESTADO ETL ON ETL.UF = L.UF"                                             \
    " LEFT JOIN ZEPRA_FIN.REGIAO_VENDA R ON R.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA" \
    " JOIN ZEPRA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PED.CODIGO_REPRESENTANTE"       \
    " LEFT JOIN TEL ON TEL.ID_ENTIDADE = CAST(C.ID_ENTIDADE AS bigint)"

#define ZEPRA_LISTADO "NOT PD.SITUACAO IN ('C', 'R')"

/// Pending orders of the company and period (`Q_Pedidos`).
inline constexpr char Q_Pedidos[] =
    ZEPRA_COM(ZEPRA_PED_PENDENTE,
              ZEPRA_LISTADO " AND COALESCE(PD.SITUACAO_SINTEGRA, 'N') <> 'B'")
    "SELECT" ZEPRA_COLUNAS_PEDIDO
    " PED.SITUACAO_SINTEGRA,"
    " PED.SEQUENCIAL_ROMANEIO," ZEPRA_COLUNAS_TOTAIS ZEPRA_COLUNAS_CLIENTE
    " COALESCE(" ZEPRA_NUMERO_ORIGEM ", '0') AS NUMERO," ZEPRA_COLUNAS_ENDERECO ","
    " C.CGC, PED.CODIGO_EMPRESA, C.TIPO_PESSOA,"
    " COALESCE(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 0) AS CONSULTA_SEFAZ,"
    " TC.DESCRICAO AS DESCRICAO_TIPO_CLIENTE,"
    " C.INSCRICAO_ESTADUAL, C.E_MAIL, C.CONTATO, C.ID_INTEGRACAO_RAVEX, RP.CODIGO_REPRESENTANTE"
    ZEPRA_JUNCOES
    " JOIN ZEPRA_VEN.CATEGORIA_PEDIDO CP"
    " ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = PED.SEQUENCIAL_CATEGORIA_PEDIDO"
    " LEFT JOIN ZEPRA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

/// Orders held back because their client is blocked at SEFAZ (`Q_PedidosInconsistente`).
inline constexpr char Q_PedidosInconsistente[] =
    ZEPRA_COM(ZEPRA_PED_PENDENTE,
              ZEPRA_LISTADO " AND COALESCE(PD.SITUACAO_SINTEGRA, 'N') = 'B'")
    "SELECT" ZEPRA_COLUNAS_PEDIDO
    " CASE WHEN PED.SITUACAO_SINTEGRA = 'B' THEN 'Bloqueado na SEFAZ' END AS SITUACAO_SINTEGRA,"
    " PED.SEQUENCIAL_ROMANEIO," ZEPRA_COLUNAS_TOTAIS ZEPRA_COLUNAS_CLIENTE
    " COALESCE(" ZEPRA_NUMERO_ORIGEM ", '0') AS NUMERO," ZEPRA_COLUNAS_ENDERECO
    ZEPRA_JUNCOES
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

/// Orders already sent (`Q_PedidosEnviados`), whatever their status.
inline constexpr char Q_PedidosEnviados[] =
    ZEPRA_COM(ZEPRA_PED_ENVIADO, "TRUE")
    "SELECT" ZEPRA_COLUNAS_PEDIDO
    " PED.NOME_ARQUIVO," ZEPRA_COLUNAS_TOTAIS ZEPRA_COLUNAS_CLIENTE ZEPRA_COLUNAS_ENDERECO
    ZEPRA_JUNCOES
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

#undef ZEPRA_PED_COLUNAS
#undef ZEPRA_RAMO_PENDENTE
#undef ZEPRA_SEM_INTEGRACAO
#undef ZEPRA_PED_PENDENTE
#undef ZEPRA_RAMO_ENVIADO
#undef ZEPRA_PED_ENVIADO
#undef ZEPRA_ORIGEM
#undef ZEPRA_NUMERO_ORIGEM
#undef ZEPRA_COLUNAS_CLIENTE
#undef ZEPRA_COLUNAS_ENDERECO
#undef ZEPRA_COLUNAS_PEDIDO
#undef ZEPRA_COLUNAS_TOTAIS
#undef ZEPRA_CTE_TOTAIS
#undef ZEPRA_CTE_TELEFONE
#undef ZEPRA_COM
#undef ZEPRA_JUNCOES
#undef ZEPRA_LISTADO

// ---- initial-load lists -----------------------------------------------------------------------

inline constexpr char qryProdutos[] = R"SQL(
SELECT G.CODIGO_GRUPO, G.DESCRICAO AS GRUPO, F.CODIGO_FAMILIA, F.DESCRICAO AS FAMILIA,
       0 AS SELECIONADO
  FROM ZEPRA_MAT.GRUPO G
  JOIN ZEPRA_MAT.FAMILIA F ON F.CODIGO_FAMILIA = G.CODIGO_FAMILIA
 WHERE G.ATIVO = 1
 ORDER BY F.CODIGO_FAMILIA, G.CODIGO_GRUPO
)SQL";

inline constexpr char qryVeiculos[] = R"SQL(
SELECT E.CODIGO_EQUIPAMENTO AS CODIGO, E.NUMERO_PLACA, E.UF_PLACA,
       M.DESCRICAO AS MODELO, PR.DESCRICAO AS PROPRIETARIO, D.DESCRICAO AS DENOMINACAO,
       E.ID_INTEGRACAO_RAVEX, 0 AS SELECIONADO
  FROM ZEPRA_FRO.EQUIPAMENTO E
  LEFT JOIN ZEPRA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO
  LEFT JOIN ZEPRA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
  LEFT JOIN ZEPRA_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO
 WHERE E.CODIGO_EQUIPAMENTO IS NOT NULL
   AND E.ATIVO_INATIVO = 'A'
)SQL";

// ---- route returns ------------------------------------------------------------------------------

/// Returns imported on the days of the period. The day test is written as a half-open range
/// on the stamp, which is what trunc(stamp) BETWEEN two days means, so the index serves it.
inline constexpr char qryRetorno[] = R"SQL(
SELECT R.CODIGO_EMPRESA, R.ID_RETORNO_ROTEIRIZADOR, R.DATA_IMPORTACAO,
       CASE R.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'F' THEN 'Finalizado' END AS SITUACAODESC,
       R.SITUACAO, R.ARQUIVO, R.NOME_ARQUIVO, R.INCONSISTENCIAS
  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR R
 WHERE R.DATA_IMPORTACAO >= CAST(:DATA_INICIAL AS date)
   AND R.DATA_IMPORTACAO < CAST(:DATA_FINAL AS date) + 1
   AND R.CODIGO_EMPRESA = :CODIGO_EMPRESA
 ORDER BY R.ID_RETORNO_ROTEIRIZADOR
)SQL";

// ---- routed orders details --------------------------------------------------------------------

/// The manifests now holding the return's orders, each once, with vehicle, model and owner.
inline constexpr char qryRomaneios[] = R"SQL(
SELECT RO.SEQUENCIAL_ROMANEIO, RO.DATA_SAIDA, RO.HORA_SAIDA, RO.ID_INTEGRACAO_RAVEX,
       E.NUMERO_PLACA, M.DESCRICAO AS MODELO, PR.DESCRICAO AS PROPRIETARIO
  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP
  JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO
  JOIN ZEPRA_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
  LEFT JOIN ZEPRA_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = RO.CODIGO_VEICULO
  LEFT JOIN ZEPRA_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO
  LEFT JOIN ZEPRA_FRO.PROPRIETARIO PR ON PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
 WHERE RP.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR
 GROUP BY RO.SEQUENCIAL_ROMANEIO, RO.DATA_SAIDA, RO.HORA_SAIDA, RO.ID_INTEGRACAO_RAVEX,
          E.NUMERO_PLACA, M.DESCRICAO, PR.DESCRICAO
 ORDER BY RO.SEQUENCIAL_ROMANEIO
)SQL";

/// The return's orders with client, value, loading order and current manifest.
inline constexpr char qryPedidosDetalhes[] = R"SQL(
SELECT P.SEQUENCIAL_PEDIDO, P.DATA_EMISSAO, C.RAZAO_SOCIAL, P.VALOR, P.ORDEM_CARREGAMENTO,
       P.SEQUENCIAL_ROMANEIO, P.ID_INTEGRACAO_RAVEX
  FROM ZEPRA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO RP
  JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = RP.SEQUENCIAL_PEDIDO
  JOIN ZEPRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
 WHERE RP.ID_RETORNO_ROTEIRIZADOR = :ID_RETORNO_ROTEIRIZADOR
 ORDER BY P.SEQUENCIAL_PEDIDO
)SQL";

} // namespace zepra::routing::sql
