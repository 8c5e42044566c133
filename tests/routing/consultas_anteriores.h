/*
 * Assembles three SELECT statements at compile time by joining string literals, so each one is a
 * constant with no code behind it. An inner set called PED chooses the orders by company and
 * period; the joins add client, delivery place, region and representative; two LATERAL subqueries,
 * T and TEL, supply totals and telephone. The fragments know each other only by these aliases, so
 * T and TEL must come after the joins that define PED and C. Every statement takes the same three
 * parameters, :CODIGO_EMPRESA, :DATA_INICIAL and :DATA_FINAL. The macros are undefined at the end
 * and only the constants remain for the includer.
 */
#pragma once
// The order-list statements as they were before the totals and telephones became set-based
// (a LATERAL subquery per order for the totals, the telephone function per row). Kept only
// to prove that the current statements return the same rows, in the same order, with the
// same values.

namespace zepra::test::anteriores {

// The columns an inner branch passes outwards, where they are read as PED. A column of the order
// that the outer query needs must be added here, and it then reaches every branch at once, as
// UNION ALL demands the same columns in the same order on each side. The period column can be
// tested inside a branch without being listed: DATA_FATURAMENTO is not here. There is no comma at
// the end, so a branch that adds a column brings its own.
#define ANTIGA_PED_COLUNAS                                                                          \
    "PD.SEQUENCIAL_PEDIDO, PD.CODIGO_EMPRESA, PD.CODIGO_CLIENTE, PD.CODIGO_CLIENTE_REMESSA, "      \
    "PD.SEQUENCIAL_LOCAL_ENTREGA, PD.CODIGO_REPRESENTANTE, PD.SEQUENCIAL_CATEGORIA_PEDIDO, "       \
    "PD.SITUACAO, PD.SITUACAO_SINTEGRA, PD.DATA_EMISSAO, PD.DATA_ENTREGA, PD.HORA_INICIAL, "       \
    "PD.HORA_FINAL, PD.OBSERVACAO, PD.SEQUENCIAL_ROMANEIO"

// One branch of the pending/inconsistent inner set: filter letter, period column, extra test.
#define ANTIGA_RAMO_PENDENTE(FILTRO, COLUNA, CONDICAO)                                              \
    " SELECT " ANTIGA_PED_COLUNAS                                                                   \
    " FROM ZEPRA_VEN.PARAMETROS P"                                                                 \
    " JOIN ZEPRA_VEN.PEDIDO PD ON PD.CODIGO_EMPRESA = P.CODIGO_EMPRESA"                            \
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                    \
    " AND PD.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                     \
    " AND PD.FECHADO = 1"                                                                          \
    " AND P.ROTEIRIZAR_PEDIDOS_FILTRO = '" FILTRO "'"                                              \
    " AND PD." COLUNA " BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"         \
    " AND " CONDICAO

// An order that was never sent: a row in PEDIDO_INTEGRACAO rules it out whatever that row's
// status. The order's status must also equal the one the company's parameters ask for, and a null
// parameter matches no order. The text is placed after an AND, so it may join its tests with AND
// only; an OR would need parentheses around the whole. It relies on the aliases PD and P of the
// surrounding branch.
#define ANTIGA_SEM_INTEGRACAO                                                                       \
    "NOT EXISTS (SELECT 1 FROM ZEPRA_VEN.PEDIDO_INTEGRACAO PI"                                     \
    " WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO)"                                          \
    " AND PD.SITUACAO = P.ROTEIRIZAR_PEDIDOS"

// An order cancelled after it had been sent: at least one integration row must hold a status other
// than 'C'. A row with a null status does not count, since the comparison is then neither true nor
// false. This condition needs an integration row and ANTIGA_SEM_INTEGRACAO needs there to be none,
// so no order can meet both.
#define ANTIGA_CANCELADO_ENVIADO                                                                    \
    "PD.SITUACAO = 'C'"                                                                            \
    " AND EXISTS (SELECT 1 FROM ZEPRA_VEN.PEDIDO_INTEGRACAO PI"                                    \
    " WHERE PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO AND PI.SITUACAO_PEDIDO <> 'C')"

// Three filter letters times two conditions make six branches. The letter is compared with the
// company's ROTEIRIZAR_PEDIDOS_FILTRO, so for one parameter row a single date column is in force:
// with 'E' only the two DATA_EMISSAO branches can return rows. UNION ALL does not remove
// duplicates and does not have to, because letters and conditions exclude each other. BETWEEN
// includes both ends, so equal start and end dates select that one day.
#define ANTIGA_PED_PENDENTE                                                                         \
    "(" ANTIGA_RAMO_PENDENTE("F", "DATA_FATURAMENTO", ANTIGA_SEM_INTEGRACAO)                         \
    " UNION ALL" ANTIGA_RAMO_PENDENTE("E", "DATA_EMISSAO", ANTIGA_SEM_INTEGRACAO)                    \
    " UNION ALL" ANTIGA_RAMO_PENDENTE("T", "DATA_ENTREGA", ANTIGA_SEM_INTEGRACAO)                    \
    " UNION ALL" ANTIGA_RAMO_PENDENTE("F", "DATA_FATURAMENTO", ANTIGA_CANCELADO_ENVIADO)             \
    " UNION ALL" ANTIGA_RAMO_PENDENTE("E", "DATA_EMISSAO", ANTIGA_CANCELADO_ENVIADO)                 \
    " UNION ALL" ANTIGA_RAMO_PENDENTE("T", "DATA_ENTREGA", ANTIGA_CANCELADO_ENVIADO) ") PED"

// The integration row is joined and not merely tested with EXISTS, because its NOME_ARQUIVO is
// shown. The price is one line for each matching row: an order with two rows in situation 'E' is
// listed twice, once with each file name. Unlike the pending branch, this one tests neither
// FECHADO nor the order's status, so an order cancelled later stays in the list.
#define ANTIGA_RAMO_ENVIADO(FILTRO, COLUNA)                                                         \
    " SELECT " ANTIGA_PED_COLUNAS ", PI.NOME_ARQUIVO"                                               \
    " FROM ZEPRA_VEN.PARAMETROS P"                                                                 \
    " JOIN ZEPRA_VEN.PEDIDO PD ON PD.CODIGO_EMPRESA = P.CODIGO_EMPRESA"                            \
    " JOIN ZEPRA_VEN.PEDIDO_INTEGRACAO PI ON PI.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO"          \
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                    \
    " AND PD.CODIGO_EMPRESA = :CODIGO_EMPRESA"                                                     \
    " AND P.ROTEIRIZAR_PEDIDOS_FILTRO = '" FILTRO "'"                                              \
    " AND PD." COLUNA " BETWEEN CAST(:DATA_INICIAL AS date) AND CAST(:DATA_FINAL AS date)"         \
    " AND PI.SITUACAO_INTEGRACAO = 'E'"

// It takes the same alias, PED, as the pending set, so the joins, the totals and the shared
// columns work on either without change. The difference is NOME_ARQUIVO, which exists only here,
// and so only a statement built on this set can select it. As with the pending set, the filter
// letter lets the branches of one date column through.
#define ANTIGA_PED_ENVIADO                                                                          \
    "(" ANTIGA_RAMO_ENVIADO("F", "DATA_FATURAMENTO")                                                \
    " UNION ALL" ANTIGA_RAMO_ENVIADO("E", "DATA_EMISSAO")                                           \
    " UNION ALL" ANTIGA_RAMO_ENVIADO("T", "DATA_ENTREGA") ") PED"

// A column from the delivery place when the order names one (neither null nor 0), else from
// the client.
#define ANTIGA_ORIGEM(COLUNA)                                                                       \
    "CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 THEN L." COLUNA " ELSE C." COLUNA " END"

// Oracle's '' is NULL: an empty number counts as missing.
#define ANTIGA_NUMERO_ORIGEM "NULLIF(" ANTIGA_ORIGEM("NUMERO") ", '')"

// Street and number in one text: 'Rua A' with '12' gives 'Rua A, 12', and with an empty number
// just 'Rua A'. With neither, the outer NULLIF turns the empty result into NULL. The source is
// chosen by whether the order has a delivery place, not column by column: if the place has no
// number, the client's number is not borrowed, which would otherwise mix two addresses.
#define ANTIGA_COLUNAS_CLIENTE                                                                      \
    " C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, C.NOME_FANTAZIA,"                                          \
    " NULLIF(COALESCE(" ANTIGA_ORIGEM("ENDERECO") ", '')"                                           \
    " || CASE WHEN " ANTIGA_NUMERO_ORIGEM " IS NOT NULL THEN ', ' || " ANTIGA_NUMERO_ORIGEM          \
    " ELSE '' END, '') AS ENDERECO,"

// Missing district, city, state code and state name come out as a single space and not as NULL.
// The state's name follows the same choice as the address: ETL was joined by the delivery place's
// UF and ET by the client's. The telephone, however, belongs to the client even when the address
// is the delivery place's, and it fills both TELEFONE and FAX. The list ends without a comma, so a
// statement that adds columns after it must supply one, while the others go straight on to FROM.
#define ANTIGA_COLUNAS_ENDERECO                                                                     \
    " COALESCE(NULLIF(" ANTIGA_ORIGEM("BAIRRO") ", ''), ' ') AS BAIRRO,"                            \
    " COALESCE(NULLIF(" ANTIGA_ORIGEM("CIDADE") ", ''), ' ') AS CIDADE,"                            \
    " COALESCE(NULLIF(" ANTIGA_ORIGEM("UF") ", ''), ' ') AS UF,"                                    \
    " COALESCE(NULLIF(CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0"                      \
    " THEN ETL.NOME ELSE ET.NOME END, ''), ' ') AS ESTADO,"                                        \
    " SUBSTR(ZEPRA.SO_NUMERO(" ANTIGA_ORIGEM("CEP") "), 1, 10) AS CEP,"                             \
    " SUBSTR(TEL.TELEFONE, 1, 20) AS TELEFONE,"                                                    \
    " SUBSTR(TEL.TELEFONE, 1, 20) AS FAX,"                                                         \
    " 'A' AS ID_ENTRADA,"                                                                          \
    " C.SEQUENCIAL_REGIAO_VENDA, R.NOME,"                                                          \
    " RP.NOME_FANTASIA AS REPRESENTANTE"

// These come first in all three statements, right after SELECT, and end with a comma because more
// columns must follow. PEDIDO_INATIVO has no ELSE, so it is NULL for an order that is not
// cancelled. The two pending statements leave out status 'C', so only the list of sent orders can
// show 'S'.
#define ANTIGA_COLUNAS_PEDIDO                                                                       \
    " 0 AS SELECIONADO,"                                                                           \
    " PED.SEQUENCIAL_PEDIDO, PED.SITUACAO, PED.DATA_EMISSAO, PED.DATA_ENTREGA,"                    \
    " CASE WHEN PED.SITUACAO = 'C' THEN 'S' END AS PEDIDO_INATIVO,"

// The note is cut to 20 characters and falls back to the client's trade name when it is null or
// empty. The service time is 20 when either hour is missing, but equal hours give 0 and not 20. T
// must be joined by ANTIGA_TOTAIS. Its TOTAL_QTDE turns weight into pieces for an item that is
// neither shipped nor sold by unit: 30 at an average weight of 12 counts as 2.5, while 6 would be
// 0.5 and is raised to 1.
#define ANTIGA_COLUNAS_TOTAIS                                                                       \
    " SUBSTR(COALESCE(NULLIF(PED.OBSERVACAO, ''), C.NOME_FANTAZIA), 1, 20) AS OBSERVACAO_PEDIDO,"  \
    " COALESCE(PED.HORA_FINAL - PED.HORA_INICIAL, 20) AS TEMPO_SERVICO,"                           \
    " T.TOTAL_QTDE, T.TOTAL_PESO, T.VALOR_TOTAL,"

// Average weight of an item: its own, else the product's net weight, else 0.
#define ANTIGA_PESO_MEDIO "COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)"
// The measuring unit is looked at only when the weight unit is null. With both null the test is
// not true, and the CASE takes its ELSE, pricing by piece. It matters for items sold by unit: 10
// pieces of 2.5 net weight at a price of 4 are worth 10 * 2.5 * 4 = 100 when the unit is KG, and
// 10 * 4 = 40 otherwise.
#define ANTIGA_UNIDADE_KG "COALESCE(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'"

// Totals of the order over all its items with a product; the count of unlabelled items
// decides whether the order is listed at all (items without product count there too).
// The product is a per-item lookup on its key (OFFSET 0 keeps it one): a hash join inside
// the per-order subquery would rebuild its table for every order.
#define ANTIGA_TOTAIS                                                                               \
    " CROSS JOIN LATERAL (SELECT"                                                                  \
    " SUM(CASE WHEN IT.EXPEDIDO = 1"                                                               \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)"                             \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(IT.QUANTIDADE, 1)"                           \
    " WHEN IT.QUANTIDADE / " ANTIGA_PESO_MEDIO " >= 1 THEN IT.QUANTIDADE / " ANTIGA_PESO_MEDIO       \
    " ELSE 1 END) FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS TOTAL_QTDE,"                 \
    " SUM(CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B'"                                   \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"                                 \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * " ANTIGA_PESO_MEDIO                    \
    " ELSE COALESCE(IT.QUANTIDADE, 0) END) FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL)"       \
    " AS TOTAL_PESO,"                                                                              \
    " SUM(COALESCE(ROUND(CASE WHEN IT.EXPEDIDO = 1 THEN"                                           \
    " CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                                 \
    " CASE WHEN " ANTIGA_UNIDADE_KG                                                                 \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE * PR.PESO_LIQUIDO)"               \
    " * IT.VALOR_UNITARIO"                                                                         \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"     \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"         \
    " ELSE CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                            \
    " CASE WHEN " ANTIGA_UNIDADE_KG " THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO"     \
    " ELSE IT.QUANTIDADE * IT.VALOR_UNITARIO END"                                                  \
    " ELSE COALESCE(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO END END, 2), 0))"                        \
    " FILTER (WHERE PR.SEQUENCIAL_PRODUTO IS NOT NULL) AS VALOR_TOTAL,"                            \
    " COUNT(*) FILTER (WHERE IT.ROTULO IS NULL) AS ITENS_SEM_ROTULO"                               \
    " FROM ZEPRA_VEN.ITEM_PEDIDO IT"                                                               \
    " LEFT JOIN LATERAL (SELECT PR.SEQUENCIAL_PRODUTO, PR.PESO_LIQUIDO, PR.CODIGO_UNIDADE_PESO,"   \
    " PR.CODIGO_UNIDADE_MEDIDA FROM ZEPRA_VEN.PRODUTO PR"                                          \
    " WHERE PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO OFFSET 0) PR ON TRUE"                    \
    " WHERE IT.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO) T"

// OFFSET 0 keeps the telephone a single call although two columns show it.
#define ANTIGA_JUNCOES                                                                              \
    " JOIN ZEPRA_FIN.CLIENTE C"                                                                    \
    " ON C.CODIGO_CLIENTE = COALESCE(PED.CODIGO_CLIENTE_REMESSA, PED.CODIGO_CLIENTE)"              \
    " JOIN ZEPRA_MAT.ESTADO ET ON ET.UF = C.UF"                                                    \
    " LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L"                                                         \
    " ON L.SEQUENCIAL_LOCAL_ENTREGA = PED.SEQUENCIAL_LOCAL_ENTREGA"                                \
    " LEFT JOIN ZEPRA_MAT.ESTADO ETL ON ETL.UF = L.UF"                                             \
    " LEFT JOIN ZEPRA_FIN.REGIAO_VENDA R ON R.SEQUENCIAL_REGIAO_VENDA = C.SEQUENCIAL_REGIAO_VENDA" \
    " JOIN ZEPRA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = PED.CODIGO_REPRESENTANTE"

// It reads C.ID_ENTIDADE, so it has to stand after ANTIGA_JUNCOES, where C is defined. A SELECT
// without FROM returns exactly one row, so the CROSS JOIN neither drops an order whose client has
// no telephone, which then shows NULL, nor repeats one. Two columns of ANTIGA_COLUNAS_ENDERECO
// read TEL.TELEFONE, so a statement that uses those columns must include this fragment too.
#define ANTIGA_TELEFONE                                                                             \
    " CROSS JOIN LATERAL (SELECT"                                                                  \
    " ZEPRA_VEN_PKG_ENTIDADE.TELEFONE_ENTIDADE(C.ID_ENTIDADE, NULL) AS TELEFONE OFFSET 0) TEL"

/// Pending orders of the company and period (`Q_Pedidos`).
inline constexpr char Q_Pedidos[] =
    "SELECT" ANTIGA_COLUNAS_PEDIDO
    " PED.SITUACAO_SINTEGRA,"
    " PED.SEQUENCIAL_ROMANEIO," ANTIGA_COLUNAS_TOTAIS ANTIGA_COLUNAS_CLIENTE
    " COALESCE(" ANTIGA_NUMERO_ORIGEM ", '0') AS NUMERO," ANTIGA_COLUNAS_ENDERECO ","
    " C.CGC, PED.CODIGO_EMPRESA, C.TIPO_PESSOA,"
    " COALESCE(CP.CONSULTA_SIT_CLIENTE_SEFAZ, 0) AS CONSULTA_SEFAZ,"
    " TC.DESCRICAO AS DESCRICAO_TIPO_CLIENTE,"
    " C.INSCRICAO_ESTADUAL, C.E_MAIL, C.CONTATO, C.ID_INTEGRACAO_RAVEX, RP.CODIGO_REPRESENTANTE"
    " FROM " ANTIGA_PED_PENDENTE ANTIGA_JUNCOES
    " JOIN ZEPRA_VEN.CATEGORIA_PEDIDO CP"
    " ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = PED.SEQUENCIAL_CATEGORIA_PEDIDO"
    " LEFT JOIN ZEPRA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE"
    ANTIGA_TOTAIS ANTIGA_TELEFONE
    " WHERE NOT PED.SITUACAO IN ('C', 'R')"
    " AND COALESCE(PED.SITUACAO_SINTEGRA, 'N') <> 'B'"
    " AND T.ITENS_SEM_ROTULO > 0"
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

/// Orders held back because their client is blocked at SEFAZ (`Q_PedidosInconsistente`).
inline constexpr char Q_PedidosInconsistente[] =
    "SELECT" ANTIGA_COLUNAS_PEDIDO
    " CASE WHEN PED.SITUACAO_SINTEGRA = 'B' THEN 'Bloqueado na SEFAZ' END AS SITUACAO_SINTEGRA,"
    " PED.SEQUENCIAL_ROMANEIO," ANTIGA_COLUNAS_TOTAIS ANTIGA_COLUNAS_CLIENTE
    " COALESCE(" ANTIGA_NUMERO_ORIGEM ", '0') AS NUMERO," ANTIGA_COLUNAS_ENDERECO
    " FROM " ANTIGA_PED_PENDENTE ANTIGA_JUNCOES ANTIGA_TOTAIS ANTIGA_TELEFONE
    " WHERE NOT PED.SITUACAO IN ('C', 'R')"
    " AND COALESCE(PED.SITUACAO_SINTEGRA, 'N') = 'B'"
    " AND T.ITENS_SEM_ROTULO > 0"
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

/// Orders already sent (`Q_PedidosEnviados`), whatever their status.
inline constexpr char Q_PedidosEnviados[] =
    "SELECT" ANTIGA_COLUNAS_PEDIDO
    " PED.NOME_ARQUIVO," ANTIGA_COLUNAS_TOTAIS ANTIGA_COLUNAS_CLIENTE ANTIGA_COLUNAS_ENDERECO
    " FROM " ANTIGA_PED_ENVIADO ANTIGA_JUNCOES ANTIGA_TOTAIS ANTIGA_TELEFONE
    " WHERE T.ITENS_SEM_ROTULO > 0"
    " ORDER BY PED.SEQUENCIAL_PEDIDO";

#undef ANTIGA_PED_COLUNAS
#undef ANTIGA_RAMO_PENDENTE
#undef ANTIGA_SEM_INTEGRACAO
#undef ANTIGA_CANCELADO_ENVIADO
#undef ANTIGA_PED_PENDENTE
#undef ANTIGA_RAMO_ENVIADO
#undef ANTIGA_PED_ENVIADO
#undef ANTIGA_ORIGEM
#undef ANTIGA_NUMERO_ORIGEM
#undef ANTIGA_COLUNAS_CLIENTE
#undef ANTIGA_COLUNAS_ENDERECO
#undef ANTIGA_COLUNAS_PEDIDO
#undef ANTIGA_COLUNAS_TOTAIS
#undef ANTIGA_PESO_MEDIO
#undef ANTIGA_UNIDADE_KG
#undef ANTIGA_TOTAIS
#undef ANTIGA_JUNCOES
#undef ANTIGA_TELEFONE

} // namespace zepra::test::anteriores
