/*
 * Joins string literals at compile time into three statements: pendentes, inconsistentes and
 * enviados. In each one, PED picks the orders, T sums their items, TEL picks one telephone per
 * entity, and the column and join pieces then read those three names. The pieces are glued with
 * nothing between them, so each carries its own blanks and commas, and their order cannot change
 * freely. A new list must therefore name its order step PED and keep the aliases that the columns
 * use. The macros are undefined at the end, which leaves only the constants to whoever includes
 * this.
 */
#pragma once
// The "ideal" baseline of the order-list benchmark: for each list, the best set-based
// statement for the same rows that we could write by hand, knowing what the module cannot
// know in general: the generated companies filter the period by delivery date (filter 'T'),
// so only the delivery-date branch can return rows. Same columns, same values, same order
// (the benchmark checks that psql prints the same bytes for both). Binds: :CODIGO_EMPRESA,
// :DATA_INICIAL, :DATA_FINAL.

namespace zepra::bench::ideal {

// Totals per order over its items (products by hash join), only orders with an unlabelled
// item; the telephones of the listed clients' entities in one pass.
#define IDEAL_TOTAIS_E_TELEFONES                                                                   \
    " T AS (SELECT IT.SEQUENCIAL_PEDIDO,"                                                          \
    " SUM(CASE WHEN IT.EXPEDIDO = 1 THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)" \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(IT.QUANTIDADE, 1)"                           \
    " ELSE GREATEST(IT.QUANTIDADE / COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0), 1) END)"  \
    " FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS TOTAL_QTDE,"                             \
    " SUM(CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B'"                                   \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"                                 \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U'"                                                           \
    " THEN IT.QUANTIDADE * COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)"                    \
    " ELSE COALESCE(IT.QUANTIDADE, 0) END) FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL)"       \
    " AS TOTAL_PESO,"                                                                              \
    " SUM(COALESCE(ROUND(CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                              \
    " CASE WHEN COALESCE(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG' THEN"            \
    " CASE WHEN IT.EXPEDIDO = 1"                                                                   \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE * PR.PESO_LIQUIDO)"               \
    " ELSE IT.QUANTIDADE * PR.PESO_LIQUIDO END"                                                    \
    " WHEN IT.EXPEDIDO = 1 THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)"        \
    " ELSE IT.QUANTIDADE END"                                                                      \
    " WHEN IT.EXPEDIDO = 1 THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"            \
    " ELSE COALESCE(IT.QUANTIDADE, 0) END * IT.VALOR_UNITARIO, 2), 0))"                            \
    " FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS VALOR_TOTAL"                             \
    " FROM PED JOIN ZEPRA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"      \
    " LEFT JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"             \
    " GROUP BY IT.SEQUENCIAL_PEDIDO HAVING COUNT(*) FILTER (WHERE IT.ROTULO IS NULL) > 0),"        \
    " TEL AS (SELECT DISTINCT ON (TT.ID_ENTIDADE) TT.ID_ENTIDADE,"                                 \
    " CASE WHEN NULLIF(BTRIM(TT.DDD), '') IS NOT NULL THEN '(' || BTRIM(TT.DDD) || ') ' ELSE ''"   \
    " END || BTRIM(TT.NUMERO) AS TELEFONE"                                                         \
    " FROM ZEPRA_VEN.ENTIDADE_TELEFONE TT"                                                         \
    " ORDER BY TT.ID_ENTIDADE, TT.PRINCIPAL DESC,"                                                 \
    " CASE TT.TIPO WHEN 'C' THEN 1 WHEN 'M' THEN 2 WHEN 'R' THEN 3 ELSE 4 END,"                    \
    " TT.ID_ENTIDADE_TELEFONE)"

// Address columns from the delivery place when the order names one, else from the client.
#define IDEAL_L "COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0"
// COL must be a string literal, because it is joined to its neighbours: "CEP" gives CASE WHEN ...
// THEN L.CEP ELSE C.CEP END. The choice is made per order and not per column, so a delivery place
// with a null CEP yields null and not the client's CEP. When the left join finds no place, L's key
// is null, COALESCE makes it 0 and the client's column is taken.
#define IDEAL_ORIGEM(COL) "CASE WHEN " IDEAL_L " THEN L." COL " ELSE C." COL " END"
// Turns an empty number into null, so that one test covers both cases: the address then leaves out
// its ", " part, and the NUMERO column of the first two lists shows '0'.
#define IDEAL_NUMERO "NULLIF(" IDEAL_ORIGEM("NUMERO") ", '')"

// Ends in a comma because each list goes on with columns of its own. The CASE has no ELSE, so
// PEDIDO_INATIVO is null unless the order is cancelled; that can happen only in enviados, as the
// PED step of the other two leaves out situation 'C'.
#define IDEAL_COLUNAS_INICIO                                                                       \
    "SELECT 0 AS SELECIONADO, PED.SEQUENCIAL_PEDIDO, PED.SITUACAO, PED.DATA_EMISSAO,"              \
    " PED.DATA_ENTREGA, CASE WHEN PED.SITUACAO = 'C' THEN 'S' END AS PEDIDO_INATIVO,"

// The totals come ready from T, one row per order. An unshipped item sold by weight, 10 with an
// average weight of 2.5, counts as 4 units, and one of 2 counts as 1, the minimum. An unshipped
// 'U' item of 3 whose product weighs 2.5 and is priced per KG at 4.00 is worth 30.00; values are
// rounded per item, before the sum. TEMPO_SERVICO is 20 when either hour is null. In ENDERECO the
// inner COALESCE keeps a null street from wiping out the number, and the outer NULLIF gives null
// when both are missing.
#define IDEAL_COLUNAS_MEIO                                                                         \
    " SUBSTR(COALESCE(NULLIF(PED.OBSERVACAO, ''), C.NOME_FANTAZIA), 1, 20) AS OBSERVACAO_PEDIDO,"  \
    " COALESCE(PED.HORA_FINAL - PED.HORA_INICIAL, 20) AS TEMPO_SERVICO,"                           \
    " T.TOTAL_QTDE, T.TOTAL_PESO, T.VALOR_TOTAL, C.CODIGO_CLIENTE, C.RAZAO_SOCIAL,"                \
    " C.NOME_FANTAZIA, NULLIF(COALESCE(" IDEAL_ORIGEM("ENDERECO") ", '') || CASE WHEN "            \
    IDEAL_NUMERO " IS NOT NULL THEN ', ' || " IDEAL_NUMERO " ELSE '' END, '') AS ENDERECO,"

// BAIRRO, CIDADE, UF and ESTADO show one blank instead of null or empty text, while CEP and the
// telephone may stay null. TEL keeps one number per entity: the highest PRINCIPAL, then type C, M,
// R or other, then the lowest id. DDD 11 with number 1234 reads '(11) 1234', and the same text
// fills FAX. There is no comma at the end, so a list that adds columns must bring one.
#define IDEAL_COLUNAS_ENDERECO                                                                     \
    " COALESCE(NULLIF(" IDEAL_ORIGEM("BAIRRO") ", ''), ' ') AS BAIRRO,"                            \
    " COALESCE(NULLIF(" IDEAL_ORIGEM("CIDADE") ", ''), ' ') AS CIDADE,"                            \
    " COALESCE(NULLIF(" IDEAL_ORIGEM("UF") ", ''), ' ') AS UF,"                                    \
    " COALESCE(NULLIF(CASE WHEN " IDEAL_L " THEN ETL.NOME ELSE ET.NOME END, ''), ' ') AS ESTADO,"  \
    " SUBSTR(ZEPRA.SO_NUMERO(" IDEAL_ORIGEM("CEP") "), 1, 10) AS CEP,"                             \
    " SUBSTR(TEL.TELEFONE, 1, 20) AS TELEFONE, SUBSTR(TEL.TELEFONE, 1, 20) AS FAX,"                \
    " 'A' AS ID_ENTRADA, C.SEQUENCIAL_REGIAO_VENDA, R.NOME, RP.NOME_FANTASIA AS REPRESENTANTE"

// The plain joins also filter. An order disappears if T has no row for it (no items, or all of
// them labelled), or if its client, the client's state or its representative is not found. The
// client's state must exist even when the delivery place's address is shown. The left joins keep
// orders that lack a delivery place, a region or a telephone. T is grouped by order and TEL is
// distinct by entity, so neither can repeat an order.
#define IDEAL_JUNCOES                                                                              \
    " FROM PED JOIN T ON T.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO"                              \
    " JOIN ZEPRA_FIN.CLIENTE C"                                                                    \
    " ON C.CODIGO_CLIENTE = COALESCE(PED.CODIGO_CLIENTE_REMESSA, PED.CODIGO_CLIENTE)"              \
    " JOIN ZEPRA_MAT.ESTADO ET ON ET.UF = C.UF"                                                    \
    " LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L"                                                         \
    " ON L.SEQUENCIAL_LOCAL_ENTREGA = PED.SEQUENCIAL_LOCAL_ENTREGA"                                \
    " LEFT JOIN ZEPRA_MAT.ESTADO ETL ON ETL.UF = L.UF"                                             \
    " LEFT JOIN ZEPRA_FIN.REGIAO_VENDA R ON R.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA" \
    " JOIN ZEPRA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PED.CODIGO_REPRESENTANTE"       \
    " LEFT JOIN TEL ON TEL.ID_ENTIDADE = C.ID_ENTIDADE"

// Orders of the company delivered in the period, closed, with the pending status of the
// parameters and no integration row, not cancelled or returned; blocked at SEFAZ or not.
#define IDEAL_PED_PENDENTE(SINTEGRA)                                                               \
    "WITH PED AS (SELECT PD.* FROM ZEPRA_VEN.PEDIDO PD"                                            \
    " JOIN ZEPRA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = PD.CODIGO_EMPRESA"                         \
    " WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ROTEIRIZAR_PEDIDOS_FILTRO = 'T'"             \
    " AND PD.DATA_ENTREGA BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"       \
    " AND PD.FECHADO = 1 AND PD.SITUACAO = P.ROTEIRIZAR_PEDIDOS AND PD.SITUACAO NOT IN ('C', 'R')" \
    " AND COALESCE(PD.SITUACAO_SINTEGRA, 'N') " SINTEGRA                                           \
    " AND NOT EXISTS (SELECT FROM ZEPRA_VEN.PEDIDO_INTEGRACAO PI"                                  \
    " WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)),"

// The argument completes the comparison on SITUACAO_SINTEGRA, where null is read as 'N'. An order
// with no status is therefore listed here, and none can be in both this list and inconsistentes.
// The category is a plain join, so an order without one is dropped, while a missing client type
// only leaves its description null. The closing ORDER BY matters because the comparison with the
// module's output is byte by byte.
inline constexpr char pendentes[] =
    IDEAL_PED_PENDENTE("<> 'B'") IDEAL_TOTAIS_E_TELEFONES
    IDEAL_COLUNAS_INICIO " PED.SITUACAO_SINTEGRA, PED.SEQUENCIAL_ROMANEIO," IDEAL_COLUNAS_MEIO
    " COALESCE(" IDEAL_NUMERO ", '0') AS NUMERO," IDEAL_COLUNAS_ENDERECO ","
    " C.CGC, PED.CODIGO_EMPRESA, C.TIPO_PESSOA,"
    " COALESCE(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 0) AS CONSULTA_SEFAZ,"
    " TC.DESCRICAO AS DESCRICAO_TIPO_CLIENTE, C.INSCRICAO_ESTADUAL, C.E_MAIL, C.CONTATO,"
    " C.ID_INTEGRACAO_RAVEX, RP.CODIGO_REPRESENTANTE"
    IDEAL_JUNCOES
    " JOIN ZEPRA_VEN.CATEGORIA_PEDIDO CP"
    " ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = PED.SEQUENCIAL_CATEGORIA_PEDIDO"
    " LEFT JOIN ZEPRA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

// The same PED step with the opposite status test. Each row here has status 'B', so a fixed text
// replaces the column. The category and client type are not joined, so an order without a category
// can still show up. PED also demands that the order has no PEDIDO_INTEGRACAO row, whatever its
// state, whereas enviados joins that table and needs a row with 'E'; an order thus cannot be in
// both lists at once.
inline constexpr char inconsistentes[] =
    IDEAL_PED_PENDENTE("= 'B'") IDEAL_TOTAIS_E_TELEFONES
    IDEAL_COLUNAS_INICIO " 'Bloqueado na SEFAZ' AS SITUACAO_SINTEGRA, PED.SEQUENCIAL_ROMANEIO,"
    IDEAL_COLUNAS_MEIO " COALESCE(" IDEAL_NUMERO ", '0') AS NUMERO," IDEAL_COLUNAS_ENDERECO
    IDEAL_JUNCOES " ORDER BY PED.SEQUENCIAL_PEDIDO";

// Orders of the company delivered in the period with an integration row "sent".
inline constexpr char enviados[] =
    "WITH PED AS (SELECT PD.*, PI.NOME_ARQUIVO FROM ZEPRA_VEN.PEDIDO PD"
    " JOIN ZEPRA_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = PD.CODIGO_EMPRESA"
    " JOIN ZEPRA_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO"
    " WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ROTEIRIZAR_PEDIDOS_FILTRO = 'T'"
    " AND PD.DATA_ENTREGA BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"
    " AND PI.SITUACAO_INTEGRACAO = 'E'),"
    IDEAL_TOTAIS_E_TELEFONES IDEAL_COLUNAS_INICIO " PED.NOME_ARQUIVO," IDEAL_COLUNAS_MEIO
    IDEAL_COLUNAS_ENDERECO IDEAL_JUNCOES " ORDER BY PED.SEQUENCIAL_PEDIDO";

#undef IDEAL_TOTAIS_E_TELEFONES
#undef IDEAL_L
#undef IDEAL_ORIGEM
#undef IDEAL_NUMERO
#undef IDEAL_COLUNAS_INICIO
#undef IDEAL_COLUNAS_MEIO
#undef IDEAL_COLUNAS_ENDERECO
#undef IDEAL_JUNCOES
#undef IDEAL_PED_PENDENTE

} // namespace zepra::bench::ideal
