#pragma once
// Source queries of the remittance files: which rows the writers copy, how every column is
// computed and in which order the rows come. Numbers leave the database already rendered as
// texts with a decimal point, codes already cut to width: those texts are part of the file
// formats. Every value is bound (":NAME"); nothing is ever pasted into these texts.
//
// Oracle habits kept: '' counts as null where it changes a result (lengths, the state test,
// the first non-null coordinate), concatenation treats null as empty (CONCAT), a substring of
// non-positive length is null. Ties of the documented orders are broken by the remaining
// columns so that a file never depends on the plan the server picks; texts sort by code point.

namespace zepra::remessa::sql {

// ---- shared pieces (spliced at compile time; the statements stay fixed texts) -------------

// 'FM9999999999999D00' with the decimal point: exactly two (three) decimals, no padding, no
// group separators, no zero before the point between -1 and 1 (0.5 -> ".50").
#define ZR_DUAS_CASAS(X) "TO_CHAR(" X ", 'FM9999999999999.00')"
#define ZR_TRES_CASAS(X) "TO_CHAR(" X ", 'FM9999999999999.000')"
// The same rendering with the decimal comma removed: a capacity in hundredths (1500 -> "150000").
#define ZR_CENTESIMOS(X) "REPLACE(TO_CHAR(" X ", 'FM9999999999999.00'), '.', '')"

// Three upper-case letters only; the writers fold the rest.
#define ZR_DOBRA(X) "REPLACE(REPLACE(REPLACE(" X ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')"

// Item rules over an item IT and its product PR (outer joined).
#define ZR_PESO_MEDIO "COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)"
#define ZR_EXPEDIDO_W "IT.EXPEDIDO = 1 AND NULLIF(IT.MODO_EMBARQUE, '') <> 'B'"
#define ZR_UNIDADE_KG                                                                             \
    "COALESCE(NULLIF(PR.CODIGO_UNIDADE_PESO, ''), PR.CODIGO_UNIDADE_MEDIDA) = 'KG'"

// Rule W, item weight.
#define ZR_REGRA_W                                                                                \
    "(CASE WHEN " ZR_EXPEDIDO_W " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"     \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * " ZR_PESO_MEDIO                       \
    " ELSE COALESCE(IT.QUANTIDADE, 0) END)"

// Rule Q (volumes) under a shipped test: plain Q uses EXPEDIDO = 1, Q' the test of rule W.
#define ZR_REGRA_Q_COM(TESTE)                                                                     \
    "(CASE WHEN " TESTE " THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)"         \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(IT.QUANTIDADE, 1)"                          \
    " WHEN IT.QUANTIDADE / " ZR_PESO_MEDIO " >= 1 THEN IT.QUANTIDADE / " ZR_PESO_MEDIO            \
    " ELSE 1 END)"
#define ZR_REGRA_Q ZR_REGRA_Q_COM("IT.EXPEDIDO = 1")
#define ZR_REGRA_Q_LINHA ZR_REGRA_Q_COM(ZR_EXPEDIDO_W)

// Rule V, item value; null counts as 0.
#define ZR_REGRA_V                                                                                \
    "COALESCE(CASE WHEN IT.EXPEDIDO = 1 THEN"                                                     \
    " CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                                \
    " CASE WHEN " ZR_UNIDADE_KG                                                                   \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE * PR.PESO_LIQUIDO)"               \
    " * IT.VALOR_UNITARIO"                                                                        \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"     \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"         \
    " ELSE CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                           \
    " CASE WHEN " ZR_UNIDADE_KG " THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO"        \
    " ELSE IT.QUANTIDADE * IT.VALOR_UNITARIO END"                                                 \
    " ELSE COALESCE(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO END END, 0)"

// Rule C, CCO weight.
#define ZR_REGRA_C "(CASE WHEN PR.TIPO_CLASSIFICACAO = 'CCO' THEN " ZR_REGRA_W " ELSE 0 END)"

// Address source: the delivery place's column when the order names one that exists.
#define ZR_ORIGEM(COLUNA)                                                                         \
    "CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L." COLUNA " ELSE C." COLUNA " END"

// Street and number cut to at most 50 characters (X.RUA, X.NUMERO of the inner rows). A
// missing number leaves a trailing ','; a street of 50 characters or more without a number
// gives the single ',' (the cut length is null).
#define ZR_RUA "NULLIF(BTRIM(X.RUA), '')"
#define ZR_NUM "NULLIF(BTRIM(X.NUMERO), '')"
#define ZR_CORTE "(LEAST(LENGTH(" ZR_RUA "), 49) - LENGTH(" ZR_NUM "))"
#define ZR_ENDERECO_50                                                                            \
    "CASE WHEN LENGTH(" ZR_RUA ") + LENGTH(CONCAT(',', " ZR_NUM ")) > 50"                          \
    " THEN CONCAT(CASE WHEN " ZR_CORTE " > 0 THEN SUBSTR(" ZR_RUA ", 1, " ZR_CORTE ") END,"        \
    " BTRIM(CONCAT(',', X.NUMERO)))"                                                              \
    " ELSE CONCAT(" ZR_RUA ", BTRIM(CONCAT(',', X.NUMERO))) END"

// Inner client columns shared by both client queries (LATITUDE/LONGITUDE differ).
#define ZR_CLIENTE_INTERNO_INICIO                                                                 \
    " SELECT C.CODIGO_CLIENTE,"                                                                   \
    " SUBSTR(" ZR_DOBRA("C.RAZAO_SOCIAL") ", 1, 30) AS RAZAO_SOCIAL,"                              \
    " " ZR_DOBRA(ZR_ORIGEM("ENDERECO")) " AS RUA,"                                                \
    " " ZR_ORIGEM("NUMERO") " AS NUMERO,"                                                         \
    " SUBSTR(" ZR_ORIGEM("CIDADE") ", 1, 30) AS MUNICIPIO,"                                       \
    " SUBSTR(" ZR_ORIGEM("BAIRRO") ", 1, 30) AS BAIRRO,"                                          \
    " " ZR_ORIGEM("UF") " AS ESTADO,"                                                             \
    " ZEPRA.SO_NUMERO(" ZR_ORIGEM("CEP") ") AS CEP,"                                              \
    " SUBSTR(TP.CODIGO, 1, 5) AS CANAL,"                                                          \
    " CASE WHEN C.SITUACAO = 'A' THEN '0' ELSE '1' END AS SITUACAO,"

#define ZR_CLIENTE_INTERNO_FIM                                                                    \
    " '0000' AS HORA_INICIAL, '0000' AS HORA_FINAL,"                                              \
    " SUBSTR(REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ"

// Abroad ('EX') is left out, and so is a missing state: the test is not true for a null.
#define ZR_FORA_EXTERIOR "UPPER(NULLIF(" ZR_ORIGEM("UF") ", '')) <> 'EX'"

#define ZR_CLIENTE_AGRUPA " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15"

#define ZR_CLIENTE_ORDEM                                                                          \
    " ORDER BY X.RAZAO_SOCIAL COLLATE \"C\", X.CODIGO_CLIENTE, X.RUA COLLATE \"C\","              \
    " X.NUMERO COLLATE \"C\", X.MUNICIPIO COLLATE \"C\", X.BAIRRO COLLATE \"C\","                 \
    " X.ESTADO COLLATE \"C\", X.CEP COLLATE \"C\", X.LATITUDE COLLATE \"C\","                     \
    " X.LONGITUDE COLLATE \"C\""

// "(SELECT NUMERO FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = N)", read through a function that tells
// the planner a list's size (db/schema/51_clausula_in_numeros.sql): products and
// representatives are then hashed once instead of looked up per item.
#define ZR_LISTA(N) "(SELECT L.NUMERO FROM ZEPRA.CLAUSULA_IN_NUMEROS(" #N ") L (NUMERO))"

// ---- the queries -----------------------------------------------------------------------------

/// Client rows of the listed orders (list 1) of the company: one row per distinct client
/// address, ordered by the name.
inline constexpr char qryRemessaCliente[] =
    "SELECT X.CODIGO_CLIENTE, X.RAZAO_SOCIAL, " ZR_ENDERECO_50 " AS ENDERECO,"
    " X.MUNICIPIO, X.BAIRRO, X.ESTADO, X.CEP, X.CANAL, X.SITUACAO, X.LATITUDE, X.LONGITUDE,"
    " X.HORA_INICIAL, X.HORA_FINAL, X.CNPJ"
    " FROM (" ZR_CLIENTE_INTERNO_INICIO
    " SUBSTR(" ZR_ORIGEM("LATITUDE") ", 1, 10) AS LATITUDE,"
    " SUBSTR(" ZR_ORIGEM("LONGITUDE") ", 1, 10) AS LONGITUDE," ZR_CLIENTE_INTERNO_FIM
    " FROM ZEPRA_VEN.PEDIDO P"
    " JOIN ZEPRA_FIN.CLIENTE C"
    " ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)"
    " LEFT JOIN ZEPRA_FIN.TIPO_CADASTRO TP ON TP.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO"
    " LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L"
    " ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND P.SEQUENCIAL_PEDIDO IN " ZR_LISTA(1)
    " AND " ZR_FORA_EXTERIOR ZR_CLIENTE_AGRUPA ") X" ZR_CLIENTE_ORDEM;

/// Clients of the company's orders (not cancelled) of a period, one row per client and
/// delivery place (places joined by client). The period tests the invoicing date when the
/// company's filter is 'F' and the issue date otherwise; two branches, each on its index.
inline constexpr char Q_CargaIinicialCliente[] =
    "SELECT X.CODIGO_CLIENTE, X.RAZAO_SOCIAL, " ZR_ENDERECO_50 " AS ENDERECO,"
    " X.MUNICIPIO, X.BAIRRO, X.ESTADO, SUBSTR(X.CEP, 1, 10) AS CEP, X.CANAL, X.SITUACAO,"
    " X.LATITUDE, X.LONGITUDE, X.HORA_INICIAL, X.HORA_FINAL, X.CNPJ"
    " FROM (" ZR_CLIENTE_INTERNO_INICIO
    " SUBSTR(COALESCE(NULLIF(C.LATITUDE, ''), L.LATITUDE), 1, 10) AS LATITUDE,"
    " SUBSTR(COALESCE(NULLIF(C.LONGITUDE, ''), L.LONGITUDE), 1, 10) AS LONGITUDE,"
    ZR_CLIENTE_INTERNO_FIM
    " FROM (SELECT P.CODIGO_CLIENTE, P.CODIGO_CLIENTE_REMESSA"
    " FROM ZEPRA_VEN.PARAMETROS PAR"
    " JOIN ZEPRA_VEN.PEDIDO P ON P.CODIGO_EMPRESA = PAR.CODIGO_EMPRESA"
    " WHERE PAR.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND PAR.ROTEIRIZAR_PEDIDOS_FILTRO = 'F'"
    " AND P.SITUACAO <> 'C'"
    " AND P.DATA_FATURAMENTO BETWEEN CAST(:DATA_FATURAMENTO_INICIAL AS date)"
    " AND CAST(:DATA_FATURAMENTO_FINAL AS date)"
    " UNION ALL"
    " SELECT P.CODIGO_CLIENTE, P.CODIGO_CLIENTE_REMESSA"
    " FROM ZEPRA_VEN.PARAMETROS PAR"
    " JOIN ZEPRA_VEN.PEDIDO P ON P.CODIGO_EMPRESA = PAR.CODIGO_EMPRESA"
    " WHERE PAR.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND PAR.ROTEIRIZAR_PEDIDOS_FILTRO IS DISTINCT FROM 'F'"
    " AND P.SITUACAO <> 'C'"
    " AND P.DATA_EMISSAO BETWEEN CAST(:DATA_FATURAMENTO_INICIAL AS date)"
    " AND CAST(:DATA_FATURAMENTO_FINAL AS date)) P"
    " JOIN ZEPRA_FIN.CLIENTE C"
    " ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)"
    " LEFT JOIN ZEPRA_FIN.TIPO_CADASTRO TP ON TP.ID_TIPO_CADASTRO = C.ID_TIPO_CADASTRO"
    " LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L ON L.CODIGO_CLIENTE = C.CODIGO_CLIENTE"
    " WHERE " ZR_FORA_EXTERIOR ZR_CLIENTE_AGRUPA ") X" ZR_CLIENTE_ORDEM;

/// Listed orders (list 1) of the company that have items, with their totals: value (rule V,
/// two decimals), volumes (rule Q, two decimals), weight (rule W, three decimals) and the
/// plain CCO weight (rule C). Ordered by client, then order number.
inline constexpr char qryRemessaPedido[] =
    "SELECT COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) AS CODIGO_CLIENTE,"
    " 'O' AS TIPO_ENTREGA,"
    " TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'YYYY') AS ANO,"
    " TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'MM') AS MES,"
    " TO_CHAR(COALESCE(P.DATA_ENTREGA, P.DATA_EMISSAO), 'DD') AS DIA,"
    " P.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO, P.CODIGO_REPRESENTANTE,"
    " " ZR_DOBRA("R.RAZAO_SOCIAL") " AS NOME_REPRESENTANTE,"
    " " ZR_DUAS_CASAS("SUM(" ZR_REGRA_V ")") " AS VALOR_TOTAL,"
    " " ZR_DUAS_CASAS("SUM(" ZR_REGRA_Q ")") " AS TOTAL_QTDE,"
    " " ZR_TRES_CASAS("SUM(" ZR_REGRA_W ")") " AS TOTAL_PESO,"
    " SUM(" ZR_REGRA_C ") AS PESO_CCO"
    " FROM ZEPRA_VEN.PEDIDO P"
    " JOIN ZEPRA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    " LEFT JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
    " LEFT JOIN ZEPRA_FIN.REPRESENTANTE R ON R.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND P.SEQUENCIAL_PEDIDO IN " ZR_LISTA(1)
    " GROUP BY P.SEQUENCIAL_PEDIDO, R.CODIGO_REPRESENTANTE"
    " ORDER BY 1, P.NUMERO_PEDIDO, P.SEQUENCIAL_PEDIDO";

#define ZR_ITENS_COLUNAS(JANELA)                                                                  \
    "SELECT IT.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO,"                                             \
    " " ZR_DUAS_CASAS("ROUND(" ZR_REGRA_Q_LINHA ")") " AS QUANTIDADE_CAIXA,"                       \
    " " ZR_TRES_CASAS(ZR_REGRA_W) " AS PESO_BRUTO,"                                               \
    " " ZR_DUAS_CASAS("ROUND(" ZR_REGRA_V ", 2)") " AS VALOR_TOTAL,"                               \
    " 0 AS VOLUME,"                                                                               \
    " " ZR_REGRA_C " AS PESO_CCO,"                                                                \
    " ROW_NUMBER() OVER (" JANELA "ORDER BY PR.CODIGO_PRODUTO COLLATE \"C\","                     \
    " IT.SEQUENCIAL_ITEM_PEDIDO) AS SEQ"                                                          \
    " FROM ZEPRA_VEN.ITEM_PEDIDO IT"                                                              \
    " JOIN ZEPRA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO"                      \
    " LEFT JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"

/// Items of one order (:SEQUENCIAL_PEDIDO) of the company, each item its own row, ordered by
/// product code: box quantity (rule Q' rounded, two decimals), gross weight (rule W, three
/// decimals), value (rule V rounded, two decimals), VOLUME 0, plain CCO weight, position SEQ.
inline constexpr char qryRemessaItensPedido[] =
    ZR_ITENS_COLUNAS("")
    " WHERE IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    " AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " ORDER BY PR.CODIGO_PRODUTO COLLATE \"C\", IT.SEQUENCIAL_ITEM_PEDIDO";

/// The items of every listed order (list 1) of the company in one statement: the rows of
/// qryRemessaItensPedido for each order, grouped by order (ascending SEQUENCIAL_PEDIDO) and in
/// that query's order inside an order, SEQ counted per order. The writers read it once and
/// take each order's rows from it, so their files match those of the per-order query.
inline constexpr char qryRemessaItensPedidos[] =
    ZR_ITENS_COLUNAS("PARTITION BY IT.SEQUENCIAL_PEDIDO ")
    " WHERE IT.SEQUENCIAL_PEDIDO IN " ZR_LISTA(1)
    " AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " ORDER BY IT.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO COLLATE \"C\", IT.SEQUENCIAL_ITEM_PEDIDO";

/// Active products of the listed orders (list 1) of the company, once per order and item
/// variant (the item columns the value depends on), ordered by order, then description.
inline constexpr char qryRemessaProduto[] =
    "SELECT P.SEQUENCIAL_PEDIDO, PR.CODIGO_PRODUTO, PR.SEQUENCIAL_LINHA,"
    " SUBSTR(PR.DESCRICAO, 1, 30) AS DESCRICAO,"
    " " ZR_DUAS_CASAS("PR.QUANTIDADE_CAIXA") " AS QUANTIDADE_CAIXA,"
    " " ZR_DUAS_CASAS("PR.PESO_BRUTO") " AS PESO_BRUTO,"
    " " ZR_DUAS_CASAS("PR.PESO_LIQUIDO") " AS PESO_LIQUIDO,"
    " CASE WHEN PR.SITUACAO = 0 THEN 'A' ELSE 'I' END AS SITUACAO,"
    " ROUND(" ZR_REGRA_V ", 2) AS VALOR_TOTAL,"
    " ROW_NUMBER() OVER (ORDER BY P.SEQUENCIAL_PEDIDO, SUBSTR(PR.DESCRICAO, 1, 30) COLLATE \"C\","
    " PR.CODIGO_PRODUTO COLLATE \"C\", MIN(IT.SEQUENCIAL_ITEM_PEDIDO)) AS SEQ"
    " FROM ZEPRA_VEN.PEDIDO P"
    " JOIN ZEPRA_VEN.ITEM_PEDIDO IT ON IT.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    " JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " AND P.SEQUENCIAL_PEDIDO IN " ZR_LISTA(1)
    " AND PR.SITUACAO = 0"
    " GROUP BY P.SEQUENCIAL_PEDIDO, PR.SEQUENCIAL_PRODUTO, IT.EXPEDIDO, IT.TIPO_UNIDADE_MEDIDA,"
    " IT.QUANTIDADE, IT.QUANTIDADE_PESO, IT.QUANTIDADE_EXPEDIDO, IT.VALOR_UNITARIO"
    " ORDER BY SEQ";

/// Active products of the ticked families (list 3) and groups (list 4), each tested on its
/// own; distinct rows ordered by description.
inline constexpr char qryCargaInicialProduto[] =
    "SELECT X.* FROM (SELECT DISTINCT PR.CODIGO_PRODUTO, PR.SEQUENCIAL_LINHA,"
    " SUBSTR(PR.DESCRICAO, 1, 30) AS DESCRICAO,"
    " " ZR_DUAS_CASAS("PR.QUANTIDADE_CAIXA") " AS QUANTIDADE_CAIXA,"
    " " ZR_DUAS_CASAS("PR.PESO_BRUTO") " AS PESO_BRUTO,"
    " " ZR_DUAS_CASAS("PR.PESO_LIQUIDO") " AS PESO_LIQUIDO,"
    " CASE WHEN PR.SITUACAO = 0 THEN 'A' ELSE 'I' END AS SITUACAO"
    " FROM ZEPRA_VEN.PRODUTO PR"
    " JOIN ZEPRA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL"
    " WHERE PR.SITUACAO = 0"
    " AND M.CODIGO_FAMILIA IN " ZR_LISTA(3)
    " AND M.CODIGO_GRUPO IN " ZR_LISTA(4) ") X"
    " ORDER BY X.DESCRICAO COLLATE \"C\", X.CODIGO_PRODUTO COLLATE \"C\", X.SEQUENCIAL_LINHA,"
    " X.QUANTIDADE_CAIXA, X.PESO_BRUTO, X.PESO_LIQUIDO";

/// Ticked active vehicles (list 2): plate without blanks, code, '000' for active, capacities
/// in hundredths; distinct rows ordered by plate.
inline constexpr char qryRemessaVeiculo[] =
    "SELECT X.* FROM (SELECT DISTINCT REPLACE(E.NUMERO_PLACA, ' ', '') AS NUMERO_PLACA,"
    " E.CODIGO_EQUIPAMENTO AS CODIGO,"
    " CASE WHEN E.ATIVO_INATIVO = 'A' THEN '000' ELSE '001' END AS SITUACAO,"
    " " ZR_CENTESIMOS("E.CAPACIDADE_CARGA") " AS CAPACIDADE_CARGA,"
    " " ZR_CENTESIMOS("E.CAPACIDADE_M3") " AS CAPACIDADE_M3"
    " FROM ZEPRA_FRO.EQUIPAMENTO E"
    " LEFT JOIN ZEPRA_FRO.MODELO MO ON MO.CODIGO_MODELO = E.CODIGO_MODELO"
    " LEFT JOIN ZEPRA_FRO.DENOMINACAO D ON D.CODIGO_DENOMINACAO = E.CODIGO_DENOMINACAO"
    " WHERE E.CODIGO_EQUIPAMENTO IN " ZR_LISTA(2)
    " AND E.ATIVO_INATIVO = 'A') X"
    " ORDER BY X.NUMERO_PLACA COLLATE \"C\", X.CODIGO";

#undef ZR_DUAS_CASAS
#undef ZR_TRES_CASAS
#undef ZR_CENTESIMOS
#undef ZR_DOBRA
#undef ZR_PESO_MEDIO
#undef ZR_EXPEDIDO_W
#undef ZR_UNIDADE_KG
#undef ZR_REGRA_W
#undef ZR_REGRA_Q_COM
#undef ZR_REGRA_Q
#undef ZR_REGRA_Q_LINHA
#undef ZR_REGRA_V
#undef ZR_REGRA_C
#undef ZR_ORIGEM
#undef ZR_RUA
#undef ZR_NUM
#undef ZR_CORTE
#undef ZR_ENDERECO_50
#undef ZR_CLIENTE_INTERNO_INICIO
#undef ZR_CLIENTE_INTERNO_FIM
#undef ZR_FORA_EXTERIOR
#undef ZR_CLIENTE_AGRUPA
#undef ZR_CLIENTE_ORDEM
#undef ZR_LISTA
#undef ZR_ITENS_COLUNAS

} // namespace zepra::remessa::sql

#include "common/db/dataset.h"

namespace zepra::remessa {

/// The source queries as datasets, ready to be handed to the writers (which bind and open
/// them). Pass qryRemessaItensPedidos, the single statement for all listed orders, to the
/// order writers; qryRemessaItensPedido gives the same files one order at a time.
struct ConsultasRemessa {
    db::Dataset qryRemessaCliente{sql::qryRemessaCliente};
    db::Dataset Q_CargaIinicialCliente{sql::Q_CargaIinicialCliente};
    db::Dataset qryRemessaPedido{sql::qryRemessaPedido};
    db::Dataset qryRemessaItensPedido{sql::qryRemessaItensPedido};
    db::Dataset qryRemessaItensPedidos{sql::qryRemessaItensPedidos};
    db::Dataset qryRemessaProduto{sql::qryRemessaProduto};
    db::Dataset qryCargaInicialProduto{sql::qryCargaInicialProduto};
    db::Dataset qryRemessaVeiculo{sql::qryRemessaVeiculo};

    /// Queues on the connection's read-ahead, in the order the writers open them, the queries
    /// of one generation's text files (the products only with `produtos`) bound to the
    /// company: each runs on the server while the step before it converts and writes.
    void AntecipaGeracao(const db::Connection& conn, int empresa, bool produtos);
};

} // namespace zepra::remessa
