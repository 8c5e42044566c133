#pragma once
// What one order item counts for in the order lists' totals, as SQL expressions over the item
// IT (ZEPRA_VEN.ITEM_PEDIDO) and its product PR (ZEPRA_VEN.PRODUTO, outer-joined): volumes,
// weight and value. The order lists sum them per order; the manifest views per manifest, so a
// manifest's totals are the totals of its orders as the lists show them. Spliced at compile
// time only: the statements stay fixed texts.

// Average weight of an item: its own, else the product's net weight, else 0.
#define ZEPRA_PESO_MEDIO "COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)"
#define ZEPRA_UNIDADE_KG "COALESCE(PR.CODIGO_UNIDADE_PESO, PR.CODIGO_UNIDADE_MEDIDA) = 'KG'"

/// Volumes of the item (TOTAL_QTDE).
#define ZEPRA_ITEM_QTDE                                                                            \
    "CASE WHEN IT.EXPEDIDO = 1"                                                                    \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)"                             \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(IT.QUANTIDADE, 1)"                           \
    " WHEN IT.QUANTIDADE / " ZEPRA_PESO_MEDIO " >= 1 THEN IT.QUANTIDADE / " ZEPRA_PESO_MEDIO       \
    " ELSE 1 END"

/// Weight of the item in kg (TOTAL_PESO).
#define ZEPRA_ITEM_PESO                                                                            \
    "CASE WHEN IT.EXPEDIDO = 1 AND IT.MODO_EMBARQUE <> 'B'"                                        \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)"                                 \
    " WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN IT.QUANTIDADE * " ZEPRA_PESO_MEDIO                    \
    " ELSE COALESCE(IT.QUANTIDADE, 0) END"

/// Value of the item, rounded to cents (VALOR_TOTAL).
#define ZEPRA_ITEM_VALOR                                                                           \
    "COALESCE(ROUND(CASE WHEN IT.EXPEDIDO = 1 THEN"                                                \
    " CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                                 \
    " CASE WHEN " ZEPRA_UNIDADE_KG                                                                 \
    " THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE * PR.PESO_LIQUIDO)"               \
    " * IT.VALOR_UNITARIO"                                                                         \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"     \
    " ELSE COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE) * IT.VALOR_UNITARIO END"         \
    " ELSE CASE WHEN IT.TIPO_UNIDADE_MEDIDA = 'U' THEN"                                            \
    " CASE WHEN " ZEPRA_UNIDADE_KG " THEN IT.QUANTIDADE * PR.PESO_LIQUIDO * IT.VALOR_UNITARIO"     \
    " ELSE IT.QUANTIDADE * IT.VALOR_UNITARIO END"                                                  \
    " ELSE COALESCE(IT.QUANTIDADE, 0) * IT.VALOR_UNITARIO END END, 2), 0)"
