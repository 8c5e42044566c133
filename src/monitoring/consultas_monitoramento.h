#pragma once
// SQL of the trip-monitoring window: settings, the integration log, the source queries of
// the Ravex master data and orders, the ids written back, and the route retrieval writes.
// Every value is bound (":NAME"); nothing is ever pasted into these texts. Numbers that go
// to a platform as text are read as text (trim_scale(x)::text), so they reach the platform
// with "." and no grouping whatever the workstation's settings.

namespace zepra::monitoring::sql {

// ---- settings ----------------------------------------------------------------------------------

/// The seven monitoring columns of a company's parameters (always read for company 1).
inline constexpr char Q_Parametros[] = R"SQL(
SELECT P.LAYOUT_INTEGRACAO, P.ID_API_CARGA_PATHFIND, P.ID_API_CARGA_TRAFEGUS,
       P.CODIGO_PGR_PADRAO, P.ID_API_RAVEX, P.ID_EMPRESA_RAVEX, P.ID_EMBARCADOR_RAVEX
  FROM ZEPRA_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
)SQL";

/// The resource record of one API and resource name (compared in upper case). Blank texts
/// read as null, as the ERP's database stores them.
inline constexpr char Q_ParametrosIntegracao[] = R"SQL(
SELECT A.ID_INTEGRACAO_API,
       A.NOME AS INTEGRACAO,
       NULLIF(BTRIM(A.DOMINIO), '') AS OPERADOR,
       NULLIF(BTRIM(A.USUARIO), '') AS USUARIO,
       NULLIF(BTRIM(A.SENHA), '') AS SENHA,
       NULLIF(BTRIM(A.TOKEN), '') AS TOKEN,
       UPPER(R.NOME_RECURSO) AS NOME_RECURSO,
       COALESCE(A.URL, '') || COALESCE(R.STORED_PROCEDURE, '') AS RECURSO,
       R.ID_INTEGRACAO_RECURSO,
       R.PONTEIRO_INTEGRACAO,
       R.FREQUENCIA
  FROM ZEPRA_MAT.INTEGRACAO_API A
  JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
 WHERE A.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
   AND UPPER(R.NOME_RECURSO) = UPPER(:NOME_RECURSO)
)SQL";

/// Every resource record of one API (Q_ParametrosIntegracao without the name), for an
/// operation that reads its settings once.
inline constexpr char Q_RecursosIntegracao[] = R"SQL(
SELECT A.ID_INTEGRACAO_API,
       A.NOME AS INTEGRACAO,
       NULLIF(BTRIM(A.DOMINIO), '') AS OPERADOR,
       NULLIF(BTRIM(A.USUARIO), '') AS USUARIO,
       NULLIF(BTRIM(A.SENHA), '') AS SENHA,
       NULLIF(BTRIM(A.TOKEN), '') AS TOKEN,
       UPPER(R.NOME_RECURSO) AS NOME_RECURSO,
       COALESCE(A.URL, '') || COALESCE(R.STORED_PROCEDURE, '') AS RECURSO,
       R.ID_INTEGRACAO_RECURSO,
       R.PONTEIRO_INTEGRACAO,
       R.FREQUENCIA
  FROM ZEPRA_MAT.INTEGRACAO_API A
  JOIN ZEPRA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API
 WHERE A.ID_INTEGRACAO_API = :ID_INTEGRACAO_API
 ORDER BY R.ID_INTEGRACAO_RECURSO
)SQL";

/// The token obtained at the last login, kept where the ERP keeps it.
inline constexpr char AtualizaToken[] = R"SQL(
UPDATE ZEPRA_MAT.INTEGRACAO_API
   SET TOKEN = :TOKEN
 WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API
)SQL";

// ---- integration log -------------------------------------------------------------------------

/// One call's row, and (after it) the pointer of a completed call, as data-modifying WITH
/// items: they go in the same statement as what the call stored.
inline constexpr char InsereLogCom[] = R"SQL(
LOG_INSERIDO AS (
INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG,
    IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO,
    RESOLVE_INTEGRACAO)
VALUES (NEXTVAL('zepra_mat.sq_integracao_log'), :LOG_RECURSO, :LOG_TIMESTAMP,
    LEFT(:LOG_IDENTIFICADOR, 500), LEFT(:LOG_CHAVE, 100), :LOG_SITUACAO, :LOG_ENVIO, :LOG_RETORNO,
    :LOG_MENSAGEM, :LOG_RESOLVE)
RETURNING 1)
)SQL";

inline constexpr char MovePonteiroCom[] = R"SQL(,
PONTEIRO_MOVIDO AS (
UPDATE ZEPRA_MAT.INTEGRACAO_RECURSO
   SET PONTEIRO_INTEGRACAO = :LOG_PONTEIRO
 WHERE ID_INTEGRACAO_RECURSO = :LOG_RECURSO
RETURNING 1)
)SQL";

/// Many log rows of one call of a resource at once (route items): a JSON array of objects
/// with the members IDENTIFICADOR, CHAVE, SITUACAO, MENSAGEM, RESOLVE_INTEGRACAO, inserted in
/// array order; the first row takes the id drawn before and the answer, the others a
/// reference to it.
inline constexpr char InsereLogs[] = R"SQL(
INSERT INTO ZEPRA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG,
    IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO,
    RESOLVE_INTEGRACAO)
SELECT CASE WHEN L.N = 1 THEN CAST(:ID_PRIMEIRO AS bigint) ELSE NEXTVAL('zepra_mat.sq_integracao_log') END,
       :ID_INTEGRACAO_RECURSO, :TIMESTAMP_LOG,
       LEFT(L.V->>'IDENTIFICADOR', 500), LEFT(L.V->>'CHAVE', 100), L.V->>'SITUACAO',
       :JSON_ENVIO, CASE WHEN L.N = 1 THEN CAST(:JSON_RETORNO AS text) ELSE CAST(:REFERENCIA AS text) END,
       L.V->>'MENSAGEM', CAST(L.V->>'RESOLVE_INTEGRACAO' AS smallint)
  FROM JSONB_ARRAY_ELEMENTS(CAST(:LINHAS AS jsonb)) WITH ORDINALITY AS L(V, N)
 ORDER BY L.N
)SQL";

inline constexpr char MovePonteiro[] = R"SQL(
UPDATE ZEPRA_MAT.INTEGRACAO_RECURSO
   SET PONTEIRO_INTEGRACAO = :PONTEIRO_INTEGRACAO
 WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO
)SQL";

// ---- manifest status ------------------------------------------------------------------------

/// Monitoring status of the window's manifest, null (and no manifest) read as 0.
inline constexpr char Q_ValidaStatusRomaneio[] = R"SQL(
SELECT COALESCE((SELECT R.STATUS_MONITORAMENTO
                   FROM ZEPRA_VEN.ROMANEIO R
                  WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
                    AND R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO), 0) AS STATUS_MONITORAMENTO
)SQL";

/// The company's default freight modality (FRETE_PADRAO of its parameters).
inline constexpr char FretePadrao[] = R"SQL(
SELECT (SELECT P.FRETE_PADRAO FROM ZEPRA_VEN.PARAMETROS P
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA) AS FRETE_PADRAO
)SQL";

// ---- orders and their master data on Ravex -------------------------------------------------

/// One order with its client (the shipment client when set), the client's type and the
/// delivery place when the order has one (neither null nor 0).
inline constexpr char Q_Pedido[] = R"SQL(
SELECT PD.SEQUENCIAL_PEDIDO, PD.DATA_ENTREGA, PD.DATA_EMISSAO,
       TRIM_SCALE(PD.VALOR)::text AS VALOR, PD.OBSERVACAO,
       C.CODIGO_CLIENTE, C.CGC, C.INSCRICAO_ESTADUAL, C.RAZAO_SOCIAL, C.E_MAIL, C.CONTATO,
       LEFT(ZEPRA.SO_NUMERO(ZEPRA_VEN_PKG_ENTIDADE.TELEFONE_ENTIDADE(C.ID_ENTIDADE, NULL)), 20)
         AS TELEFONE,
       NULLIF(CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0
                   THEN COALESCE(L.ENDERECO, '')
                        || CASE WHEN L.NUMERO IS NOT NULL THEN ', ' || L.NUMERO ELSE '' END
                   ELSE COALESCE(C.ENDERECO, '')
                        || CASE WHEN C.NUMERO IS NOT NULL THEN ', ' || C.NUMERO ELSE '' END
              END, '') AS ENDERECO,
       COALESCE(CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 THEN L.BAIRRO
                     ELSE C.BAIRRO END, ' ') AS BAIRRO,
       LEFT(ZEPRA.SO_NUMERO(CASE WHEN COALESCE(L.SEQUENCIAL_LOCAL_ENTREGA, 0) <> 0 THEN L.CEP
                                 ELSE C.CEP END), 10) AS CEP,
       TC.ID_INTEGRACAO_RAVEX AS GRUPOREFERENCIAID,
       C.ID_INTEGRACAO_RAVEX AS PONTOREFERENCIAID,
       PD.ID_INTEGRACAO_RAVEX AS PED_INTEGRACAO_RAVEX,
       TC.DESCRICAO AS DESCRICAO_TIPO_CLIENTE
  FROM ZEPRA_VEN.PEDIDO PD
  JOIN ZEPRA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(PD.CODIGO_CLIENTE_REMESSA, PD.CODIGO_CLIENTE)
  LEFT JOIN ZEPRA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE
  LEFT JOIN ZEPRA_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = PD.SEQUENCIAL_LOCAL_ENTREGA
 WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND PD.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
)SQL";

inline constexpr char Q_ValidaClienteRavex[] = R"SQL(
SELECT C.CODIGO_CLIENTE, C.SEQUENCIAL_TIPO_CLIENTE,
       C.ID_INTEGRACAO_RAVEX AS CLIENTE_INTEGRACAO_RAVEX,
       TC.ID_INTEGRACAO_RAVEX AS TIPO_CLIENTE_INTEGRACAO_RAVEX
  FROM ZEPRA_FIN.CLIENTE C
  LEFT JOIN ZEPRA_FIN.TIPO_CLIENTE TC ON TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE
)SQL";

/// The order's items with their products; TOTAL_REGISTRO, the item count, on every row.
inline constexpr char Q_ItemPedido[] = R"SQL(
SELECT TRIM_SCALE(IP.QUANTIDADE)::text AS QUANTIDADE,
       TRIM_SCALE(IP.VALOR_UNITARIO)::text AS VALOR_UNITARIO,
       IP.SEQUENCIAL_ITEM_PEDIDO,
       IP.ID_INTEGRACAO_RAVEX AS ITEM_INTEGRACAO_RAVEX,
       PD.ID_INTEGRACAO_RAVEX AS PED_INTEGRACAO_RAVEX,
       PR.ID_INTEGRACAO_RAVEX AS PROD_INTEGRACAO_RAVEX,
       PR.CODIGO_PRODUTO, PR.SEQUENCIAL_PRODUTO, PR.DESCRICAO, PR.UNIDADE_MEDIDA_INDEA,
       TRIM_SCALE(PR.PESO_BRUTO)::text AS PESO_BRUTO,
       TRIM_SCALE(PR.PESO_LIQUIDO)::text AS PESO_LIQUIDO,
       TRIM_SCALE(PR.PRECO_VENDA)::text AS PRECO_VENDA,
       COUNT(*) OVER () AS TOTAL_REGISTRO
  FROM ZEPRA_VEN.ITEM_PEDIDO IP
  JOIN ZEPRA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO
  JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
 WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO
)SQL";

/// Boxes and gross weight of the order's items grouped by product, as text with two
/// decimals and a point; only the first row (lowest product code) is used. Shipped items
/// not loaded in bulk count what was shipped; unit items count units and weigh them by the
/// average weight; the others weigh their quantity and count it in boxes of the average
/// weight (at least 1).
inline constexpr char Q_Peso[] = R"SQL(
SELECT TO_CHAR(ROUND(X.QUANTIDADE_CAIXA), 'FM999999999999990.00') AS QUANTIDADE_CAIXA,
       TO_CHAR(X.PESO_BRUTO, 'FM999999999999990.00') AS PESO_BRUTO,
       0 AS VOLUME
  FROM (SELECT PR.CODIGO_PRODUTO,
               SUM(CASE
                     WHEN IT.EXPEDIDO = 1 AND UPPER(COALESCE(IT.MODO_EMBARQUE, ' ')) <> 'B'
                       THEN COALESCE(NULLIF(IT.QUANTIDADE_EXPEDIDO, 0), IT.QUANTIDADE)
                     WHEN UPPER(IT.TIPO_UNIDADE_MEDIDA) = 'U' THEN COALESCE(IT.QUANTIDADE, 1)
                     ELSE GREATEST(COALESCE(IT.QUANTIDADE
                                            / NULLIF(COALESCE(IT.PESO_MEDIO_ESTOQUE,
                                                              PR.PESO_LIQUIDO, 0), 0), 1), 1)
                   END) AS QUANTIDADE_CAIXA,
               SUM(CASE
                     WHEN IT.EXPEDIDO = 1 AND UPPER(COALESCE(IT.MODO_EMBARQUE, ' ')) <> 'B'
                       THEN COALESCE(NULLIF(IT.QUANTIDADE_PESO, 0), IT.QUANTIDADE)
                     WHEN UPPER(IT.TIPO_UNIDADE_MEDIDA) = 'U'
                       THEN IT.QUANTIDADE * COALESCE(IT.PESO_MEDIO_ESTOQUE, PR.PESO_LIQUIDO, 0)
                     ELSE IT.QUANTIDADE
                   END) AS PESO_BRUTO
          FROM ZEPRA_VEN.ITEM_PEDIDO IT
          JOIN ZEPRA_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = IT.SEQUENCIAL_PEDIDO
          JOIN ZEPRA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO
         WHERE PD.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND IT.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         GROUP BY PR.CODIGO_PRODUTO) X
 ORDER BY X.CODIGO_PRODUTO
 LIMIT 1
)SQL";

/// The vehicle's type as Ravex receives it. PESO is the type's capacity in kg and CUBAGEM
/// its capacity in m3 (each value in its own field); TARA the largest tare of the type's
/// vehicles; NOME the owner's description.
inline constexpr char Q_TipoVeiculo[] = R"SQL(
SELECT PO.CNPJ_CPF, PO.ID_INTEGRACAO_RAVEX AS TRANSPORTADORID,
       TF.ID_INTEGRACAO_RAVEX AS TIPOVEICULOID, E.FROTA, E.NUMERO_PLACA,
       TRIM_SCALE(TF.CAPACIDADE_KG)::text AS PESO,
       TRIM_SCALE(TF.CAPACIDADE_M3)::text AS CUBAGEM,
       (SELECT TRIM_SCALE(MAX(E2.TARA_KG))::text
          FROM ZEPRA_FRO.EQUIPAMENTO E2
         WHERE E2.CODIGO_TIPO = E.CODIGO_TIPO) AS TARA,
       TF.CODIGO_TIPO, PO.DESCRICAO AS NOME, PO.CODIGO_PROPRIETARIO,
       TF.ID_INTEGRACAO_RAVEX
  FROM ZEPRA_FRO.V_EQUIPAMENTO E
  LEFT JOIN ZEPRA_FRO.PROPRIETARIO PO ON PO.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
  LEFT JOIN ZEPRA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO
 WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO
)SQL";

/// The vehicle as Ravex receives it (read again after the carrier lookup, so the body
/// carries the carrier id just stored). PESO is the type's capacity in kg, CUBAGEM in m3.
inline constexpr char Q_Veiculo[] = R"SQL(
SELECT PO.ID_INTEGRACAO_RAVEX AS TRANSPORTADORID,
       TF.ID_INTEGRACAO_RAVEX AS TIPOVEICULOID, E.FROTA, E.NUMERO_PLACA AS PLACA,
       TRIM_SCALE(TF.CAPACIDADE_KG)::text AS PESO,
       TRIM_SCALE(TF.CAPACIDADE_M3)::text AS CUBAGEM,
       TRIM_SCALE(E.TARA_KG)::text AS TARA,
       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END AS TIPO_RODADO,
       PO.ID_INTEGRACAO_RAVEX, PO.CODIGO_PROPRIETARIO, PO.CNPJ_CPF, E.CODIGO_EQUIPAMENTO,
       E.ID_INTEGRACAO_RAVEX AS EQUIPAMENTOID
  FROM ZEPRA_FRO.V_EQUIPAMENTO E
  LEFT JOIN ZEPRA_FRO.PROPRIETARIO PO ON PO.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO
  LEFT JOIN ZEPRA_FRO.TIPO_FROTA TF ON TF.CODIGO_TIPO = E.CODIGO_TIPO
 WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO
)SQL";

// ---- ids written back --------------------------------------------------------------------------

inline constexpr char GravaIdTipoCliente[] =
    "UPDATE ZEPRA_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :ID"
    " WHERE SEQUENCIAL_TIPO_CLIENTE = :CHAVE";
inline constexpr char GravaIdCliente[] =
    "UPDATE ZEPRA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_CLIENTE = :CHAVE";
inline constexpr char GravaIdProduto[] =
    "UPDATE ZEPRA_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :ID WHERE SEQUENCIAL_PRODUTO = :CHAVE";
inline constexpr char GravaIdTipoVeiculo[] =
    "UPDATE ZEPRA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_TIPO = :CHAVE";
inline constexpr char GravaIdProprietario[] =
    "UPDATE ZEPRA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_PROPRIETARIO = :CHAVE";
inline constexpr char GravaIdVeiculo[] =
    "UPDATE ZEPRA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_EQUIPAMENTO = :CHAVE";
inline constexpr char GravaIdPedido[] =
    "UPDATE ZEPRA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :ID WHERE SEQUENCIAL_PEDIDO = :CHAVE";
inline constexpr char GravaIdItemPedido[] =
    "UPDATE ZEPRA_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :ID WHERE SEQUENCIAL_ITEM_PEDIDO = :CHAVE";

/// The order sent through the API: a new row "F"/"E"/"API", or "E" on an existing row that
/// is not "E" yet (an existing "E" row stays as it is).
inline constexpr char MarcaPedidoIntegrado[] = R"SQL(
INSERT INTO ZEPRA_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO,
    SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
VALUES (NEXTVAL('zepra_ven.sq_pedido_integracao'), :SEQUENCIAL_PEDIDO, 'F', 'E', 'API')
ON CONFLICT (SEQUENCIAL_PEDIDO) DO UPDATE SET SITUACAO_INTEGRACAO = 'E'
 WHERE ZEPRA_VEN.PEDIDO_INTEGRACAO.SITUACAO_INTEGRACAO IS DISTINCT FROM 'E'
)SQL";

} // namespace zepra::monitoring::sql
