-- Demo data 5: order categories, the orders of every company with their items, and the
-- integration state of the orders already sent.
--
-- Companies 1 to 5 get the same 28 order profiles (table below), numbered
-- SEQUENCIAL_PEDIDO = company * 10000 + profile (10001..10028, 20001..20028, ...), NUMERO_PEDIDO
-- = company * 1000 + profile. Dates are relative to the day the demo is loaded: delivery
-- (DATA_ENTREGA), issue (DATA_EMISSAO) and invoicing (DATA_FATURAMENTO) offsets in days, so
-- that the window's default period (today - 30 .. today) holds the orders whatever date the
-- company's ROTEIRIZAR_PEDIDOS_FILTRO filters. Status 'P' stands for the company's
-- ROTEIRIZAR_PEDIDOS (the status a pending order has: 'L' released, or 'F' for company 5).
-- Items follow four templates (profile modulo 4) plus an all-labelled one (profile 17).
-- db/demo/README.md explains what every profile demonstrates.

INSERT INTO zepra_ven.categoria_pedido (sequencial_categoria_pedido, descricao,
    consulta_sit_cliente_sefaz) VALUES
  (1, 'VENDA NORMAL', 1),
  (2, 'BONIFICAÇÃO', 0),
  (3, 'EXPORTAÇÃO', 0);

INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
    codigo_cliente_remessa, sequencial_local_entrega, codigo_representante,
    sequencial_categoria_pedido, situacao, situacao_sintegra, fechado, data_emissao,
    data_entrega, data_faturamento, hora_inicial, hora_final, observacao)
SELECT e.c * 10000 + p.n, e.c * 1000 + p.n, e.c, p.cliente, p.remessa, p.local_entrega,
       p.representante, p.categoria,
       CASE p.situacao WHEN 'P' THEN par.roteirizar_pedidos ELSE p.situacao END,
       p.sintegra, p.fechado, CURRENT_DATE + p.d_emissao, CURRENT_DATE + p.d_entrega,
       CURRENT_DATE + p.d_faturamento, p.hora_inicial, p.hora_final, p.observacao
  FROM (VALUES (1), (2), (3), (4), (5)) e (c)
  JOIN zepra_ven.parametros par ON par.codigo_empresa = e.c
 CROSS JOIN (VALUES
  -- n, client, shipment client, delivery place, representative, category, status, SEFAZ,
  -- closed, issue, delivery, invoicing, service window (minutes of the day), observation
  ( 1, 1001, NULL, 5001, 1, 1, 'P', NULL, 1,  -2,   0,  -1, 480, 510, 'ENTREGAR NA DOCA 2 ATÉ AS 10H'), -- pending, delivery place, SEFAZ answer cached (enabled)
  ( 2, 1001, NULL, 5002, 1, 1, 'P', 'H',  1,  -3,  -1,  -2, NULL, NULL, NULL),      -- pending, client's second delivery place
  ( 3, 1002, NULL, NULL, 2, 1, 'P', NULL, 1,  -4,  -2,  -3, 420, 480, NULL),        -- pending, SEFAZ check blocks the client
  ( 4, 1003, NULL, NULL, 3, 1, 'P', NULL, 1,  -5,  -3,  -4, NULL, NULL, 'CLIENTE PESSOA FÍSICA'), -- pending, natural person: no SEFAZ query
  ( 5, 1004, NULL, NULL, 2, 2, 'P', NULL, 1,  -6,  -4,  -5, NULL, NULL, NULL),      -- pending, street of 60 characters
  ( 6, 1005, NULL, NULL, 1, 3, 'P', NULL, 1,  -7,  -5,  -6, NULL, NULL, 'EXPORTAÇÃO - CONTÊINER 40 PÉS'), -- pending, client abroad ('EX')
  ( 7, 1015, NULL, 5005, 3, 2, 'P', NULL, 1,  -8,  -6,  -7, NULL, NULL, NULL),      -- pending, delivery place without state: no client-file row
  ( 8, 1007, NULL, NULL, 2, 1, 'P', NULL, 1,  -9,  -7,  -8, 600, 660, NULL),        -- pending, no street number; SEFAZ 112 enabled
  ( 9, 1015, 1011, NULL, 3, 1, 'P', NULL, 1, -10,  -8,  -9, NULL, NULL, NULL),      -- pending, shipment client 1011
  (10, 1010, NULL, NULL, 1, 1, 'P', NULL, 1, -11,  -9, -10, NULL, NULL, NULL),      -- pending, SEFAZ 112 blocks the client
  (11, 1013, NULL, NULL, 1, 1, 'P', 'B',  1,  -5,  -3,  -4, NULL, NULL, NULL),      -- inconsistent: blocked at SEFAZ
  (12, 1004, NULL, NULL, 2, 1, 'P', 'B',  1, -12, -10, -11, NULL, NULL, NULL),      -- inconsistent: blocked at SEFAZ
  (13, 1008, NULL, 5003, 1, 1, 'P', 'H',  1, -14, -12, -13, NULL, NULL, NULL),      -- sent
  (14, 1009, NULL, NULL, 3, 2, 'P', NULL, 1, -15, -13, -14, NULL, NULL, NULL),      -- sent
  (15, 1014, NULL, NULL, 1, 1, 'C', 'H',  1, -16, -14, -15, NULL, NULL, NULL),      -- sent, then cancelled (red in the sent list)
  (16, 1015, NULL, NULL, 2, 1, 'R', 'H',  1, -17, -15, -16, NULL, NULL, NULL),      -- sent, then rejected (red in the sent list)
  (17, 1001, NULL, NULL, 1, 1, 'P', NULL, 1,  -4,  -2,  -3, NULL, NULL, NULL),      -- every item labelled: in no list
  (18, 1002, NULL, NULL, 2, 1, 'P', NULL, 0,  -3,  -1,  -2, NULL, NULL, NULL),      -- not closed: not pending
  (19, 1003, NULL, NULL, 3, 1, 'A', NULL, 1,  -3,  -1,  -2, NULL, NULL, NULL),      -- status 'A' (open): not pending
  (20, 1007, NULL, NULL, 2, 1, 'C', NULL, 1,  -6,  -4,  -5, NULL, NULL, NULL),      -- cancelled, never sent: in no list
  (21, 1001, NULL, 5001, 1, 1, 'P', NULL, 1, -62, -60, -61, NULL, NULL, NULL),      -- pending, 60 days old: outside the default period
  (22, 1009, NULL, NULL, 3, 2, 'P', NULL, 1,  -5,   5,   4, NULL, NULL, NULL),      -- pending, future delivery: default period only by issue date
  (23, 1014, NULL, NULL, 1, 1, 'F', 'H',  1, -20, -18, -19, NULL, NULL, NULL),      -- sent and invoiced, on a shipped manifest
  (24, 1001, NULL, 5001, 1, 1, 'P', 'H',  1,  -8,  -6,  -7, NULL, NULL, NULL),      -- sent and routed (manifest of a route return)
  (25, 1015, NULL, NULL, 3, 1, 'P', 'H',  1,  -8,  -6,  -7, NULL, NULL, NULL),      -- sent and routed (manifest of a route return)
  (26, 1011, NULL, NULL, 2, 2, 'P', NULL, 1,  -7,  -5,  -6, NULL, NULL, NULL),      -- sent; on the trip-monitoring manifest of companies 3, 4, 5
  (27, 1003, NULL, NULL, 3, 2, 'P', NULL, 1,  -4, NULL, -3, NULL, NULL, NULL),      -- pending without delivery date
  (28, 1006, NULL, NULL, 3, 2, 'P', NULL, 1,  -3,  -1,  -2, NULL, NULL, NULL)       -- client without state: the lists join the client's state, in no list
  ) p (n, cliente, remessa, local_entrega, representante, categoria, situacao, sintegra,
       fechado, d_emissao, d_entrega, d_faturamento, hora_inicial, hora_final, observacao);

-- Company 6 has orders but no parameter row: its lists stay empty.
INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
    codigo_representante, sequencial_categoria_pedido, situacao, fechado, data_emissao,
    data_entrega, data_faturamento) VALUES
  (60001, 6001, 6, 1001, 1, 1, 'L', 1, CURRENT_DATE - 3, CURRENT_DATE - 1, CURRENT_DATE - 2),
  (60002, 6002, 6, 1014, 3, 2, 'L', 1, CURRENT_DATE - 2, CURRENT_DATE, CURRENT_DATE - 1);

-- Items: SEQUENCIAL_ITEM_PEDIDO = order * 10 + item. Unit type 'U' counts units or boxes,
-- 'P' sells by weight (quantity in kg). Shipped items (EXPEDIDO 1) carry their shipped
-- quantity and weighed quantity; shipping mode 'B' is bulk.
--   template 1: unshipped: kg item with average weight, boxes, birds with average weight
--   template 2: shipped boxes and packs (mode 'P'), an unshipped tray product
--   template 3: shipped in bulk, boxes, kg item without average weight
--   template 4: kg item below its average weight (1 volume), packs, an inactive product
--   template 5: every item labelled (profile 17)
-- Profile 1 also has a labelled item: the order stays listed because its other items are not.
INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque, valor_unitario,
    expedido, modo_embarque, tipo_unidade_medida, rotulo)
SELECT pd.sequencial_pedido * 10 + t.k, pd.sequencial_pedido, t.produto, t.quantidade,
       t.quantidade_expedido, t.quantidade_peso, t.peso_medio, t.valor_unitario, t.expedido,
       t.modo_embarque, t.tipo_unidade,
       CASE WHEN t.rotulado THEN (pd.sequencial_pedido * 10 + t.k)::integer END
  FROM zepra_ven.pedido pd
  JOIN (VALUES
    -- template, item, product, quantity, shipped qty, weighed qty, average weight, unit price,
    -- shipped, shipping mode, unit type, labelled
    (1, 1,  1,  35.5000, NULL,     NULL,     1.2000, 69.9000, 0, NULL, 'P', false),
    (1, 2,  4,  10.0000, NULL,     NULL,     NULL,   19.9000, 0, NULL, 'U', false),
    (1, 3,  6,  24.0000, NULL,     NULL,     2.1500,  9.9000, 0, NULL, 'U', false),
    (2, 1,  3,   5.0000,  5.0000, 101.4000, NULL,   25.5000, 1, NULL, 'U', false),
    (2, 2,  9,   8.0000,  7.0000,  35.2000, NULL,   15.9000, 1, 'P',  'U', false),
    (2, 3,  8,  40.0000, NULL,     NULL,     NULL,   18.9000, 0, NULL, 'U', false),
    (3, 1,  2, 120.7500, NULL,    118.3000, 5.5000, 49.9000, 1, 'B',  'P', false),
    (3, 2,  7,   3.0000, NULL,     NULL,     NULL,    8.5000, 0, NULL, 'U', false),
    (3, 3, 12,  12.0000, NULL,     NULL,     NULL,    9.9000, 0, NULL, 'P', false),
    (4, 1,  5,   0.5000, NULL,     NULL,     1.8000, 22.9000, 0, NULL, 'P', false),
    (4, 2, 10,   6.0000, NULL,     NULL,     NULL,   21.0000, 0, NULL, 'U', false),
    (4, 3, 11,  10.0000, NULL,     NULL,     NULL,    7.5000, 0, NULL, 'U', false),
    (5, 1,  4,  10.0000, NULL,     NULL,     NULL,   19.9000, 0, NULL, 'U', true),
    (5, 2,  9,   3.0000, NULL,     NULL,     NULL,   15.9000, 0, NULL, 'U', true),
    (6, 4,  2,  15.2000, NULL,     NULL,     NULL,   49.9000, 0, NULL, 'P', true)
  ) t (template, k, produto, quantidade, quantidade_expedido, quantidade_peso, peso_medio,
       valor_unitario, expedido, modo_embarque, tipo_unidade, rotulado)
    ON t.template = CASE WHEN pd.sequencial_pedido % 10000 = 17 THEN 5
                         ELSE (pd.sequencial_pedido % 10000 - 1) % 4 + 1 END
    OR (t.template = 6 AND pd.sequencial_pedido % 10000 = 1);

-- The order value: the item values of the order lists, each rounded to 2 decimals.
UPDATE zepra_ven.pedido pd
   SET valor = v.valor
  FROM (SELECT it.sequencial_pedido,
               sum(coalesce(round(CASE
                 WHEN it.expedido = 1 THEN
                   CASE WHEN it.tipo_unidade_medida = 'U' THEN
                          CASE WHEN coalesce(pr.codigo_unidade_peso, pr.codigo_unidade_medida) = 'KG'
                               THEN coalesce(nullif(it.quantidade_peso, 0), it.quantidade * pr.peso_liquido)
                               ELSE coalesce(nullif(it.quantidade_expedido, 0), it.quantidade) END
                        ELSE coalesce(nullif(it.quantidade_peso, 0), it.quantidade) END
                 ELSE
                   CASE WHEN it.tipo_unidade_medida = 'U' THEN
                          CASE WHEN coalesce(pr.codigo_unidade_peso, pr.codigo_unidade_medida) = 'KG'
                               THEN it.quantidade * pr.peso_liquido
                               ELSE it.quantidade END
                        ELSE coalesce(it.quantidade, 0) END
               END * it.valor_unitario, 2), 0)) AS valor
          FROM zepra_ven.item_pedido it
          JOIN zepra_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto
         GROUP BY it.sequencial_pedido) v
 WHERE v.sequencial_pedido = pd.sequencial_pedido;

-- Orders already sent (profiles 13 to 16 and 23 to 26): their integration row with the
-- status they had when sent and the file each layout writes (layout 4 sends through the API).
INSERT INTO zepra_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,
    situacao_pedido, situacao_integracao, nome_arquivo)
SELECT pd.codigo_empresa * 100 + pd.sequencial_pedido % 10000, pd.sequencial_pedido,
       CASE par.layout_exportacao_dados WHEN 4 THEN 'F' ELSE par.roteirizar_pedidos END,
       'E',
       CASE par.layout_exportacao_dados
         WHEN 1 THEN 'PED' || to_char(pd.data_emissao + 1, 'DDMMYYYY') || '_101500.txt'
         WHEN 2 THEN 'PED' || to_char(pd.data_emissao + 1, 'DDMMYYYY') || '_101500.xls'
         WHEN 3 THEN par.caminho_gravacao_arquivo_exp || '/REMESSA_PEDIDO-'
                     || to_char(pd.data_emissao + 1, 'DD-MM-YYYY') || '.txt'
         WHEN 4 THEN 'API'
         ELSE par.caminho_gravacao_arquivo_exp || '/Pedido-'
              || to_char(pd.data_emissao + 1, 'DD-MM-YYYY') || '.txt'
       END
  FROM zepra_ven.pedido pd
  JOIN zepra_ven.parametros par ON par.codigo_empresa = pd.codigo_empresa
 WHERE pd.sequencial_pedido % 10000 IN (13, 14, 15, 16, 23, 24, 25, 26);

-- Company 4 sent its orders to Ravex: the orders and their items carry the platform's ids.
UPDATE zepra_ven.pedido
   SET id_integracao_ravex = 'PED-' || sequencial_pedido
 WHERE codigo_empresa = 4
   AND sequencial_pedido IN (SELECT sequencial_pedido FROM zepra_ven.pedido_integracao);
UPDATE zepra_ven.item_pedido
   SET id_integracao_ravex = 'ITP-' || sequencial_item_pedido
 WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM zepra_ven.pedido
                              WHERE codigo_empresa = 4 AND id_integracao_ravex IS NOT NULL);
