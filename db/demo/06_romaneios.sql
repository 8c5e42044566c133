-- Demo data 6: route returns with their accepted orders and inconsistencies, the load
-- manifests (romaneios) holding the routed orders, a toll expense, outgoing invoices with
-- their electronic invoices (NF-e) and transport documents (CT-e).
--
-- Manifest numbers: company * 10 + n. Returns (the "Roteirizados" page, default period):
--   1 company 3 Pathfind, manifest 31 (orders 30024, 30025): can be undone; file stored
--   2 company 3 Pathfind, manifest 32 (order 30023): shipped and invoiced, cannot be undone
--   3 company 2 Visilog, manifest 21 (orders 20024, 20025) plus inconsistency rows
--   4 company 5 Roadnet, manifest 51 (orders 50024, 50025): can be undone; file stored
--   5 company 4 Ravex API, manifest 41 (orders 40024, 40025); undo is refused under layout 4
--   6 company 5, status 'P' (Pendente), no manifest
-- Manifests outside the returns: 11 and 22 (shipped, invoiced), 33 (company 3, Pathfind
-- monitoring ids), 42 (company 4, Ravex invoiced trip with NF-e), 52 (company 5, Trafegus
-- trip with driver, assistants, carrier, NF-e and CT-e).

INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
    data_importacao, nome_arquivo, situacao, arquivo, inconsistencias) VALUES
  (1, 3, CURRENT_DATE - 5 + time '14:30:12', 'RETORNO_PATHFIND_DEMO.txt', 'F', NULL, NULL),
  (2, 3, CURRENT_DATE - 17 + time '09:10:45', 'RETORNO_PATHFIND_EXPEDIDO.txt', 'F', NULL, NULL),
  (3, 2, CURRENT_DATE - 5 + time '11:02:33', 'WSVisilog.txt', 'F', NULL, NULL),
  (4, 5, CURRENT_DATE - 5 + time '16:45:00', 'RETORNO_ROADNET_DEMO.txt', 'F', NULL, NULL),
  (5, 4, CURRENT_DATE - 5 + time '08:20:05', 'Retorno Integração RAVEX', 'F', NULL, NULL),
  (6, 5, CURRENT_DATE - 1 + time '10:00:00', 'RETORNO_ROADNET_PENDENTE.txt', 'P', NULL, NULL);

-- The files of returns 1 and 4 as the routing systems wrote them (Windows-1252, CR LF).
-- Pathfind: a 90-character header (plate, deliveries, distance, toll), a polyline line and
-- one line per order (plate, loading order, client, order, latitude, longitude).
UPDATE zepra_ven.retorno_roteirizador
   SET arquivo = convert_to(
         'HEADER ' || rpad('ABC1D23', 8) || repeat(' ', 9) || '02' || repeat(' ', 49)
         || lpad('182.40', 8) || lpad('23.50', 7) || E'\r\n'
         || 'POLY   ´_p~iF~ps|U_ulLnnqC_mqNvxq`@' || E'\r\n'
         || repeat(' ', 7) || rpad('ABC1D23', 8) || ' ' || '001' || lpad('1015', 15)
         || repeat(' ', 9) || lpad('30025', 15) || repeat(' ', 3) || rpad('-23.1010', 10) || ' '
         || rpad('-47.0120', 10) || E'\r\n'
         || repeat(' ', 7) || rpad('ABC1D23', 8) || ' ' || '002' || lpad('1001', 15)
         || repeat(' ', 9) || lpad('30024', 15) || repeat(' ', 3) || rpad('-23.5560', 10) || ' '
         || rpad('-46.5150', 10) || E'\r\n', 'WIN1252')
 WHERE id_retorno_roteirizador = 1;

-- Roadnet: plate; distance; loading order; route date; order; route number.
UPDATE zepra_ven.retorno_roteirizador
   SET arquivo = convert_to(
         'PQR5S67;96,3;1;' || to_char(CURRENT_DATE - 6, 'YYYY-MM-DD') || ';50024;1' || E'\r\n'
         || 'PQR5S67;96,3;2;' || to_char(CURRENT_DATE - 6, 'YYYY-MM-DD') || ';50025;1' || E'\r\n',
         'WIN1252')
 WHERE id_retorno_roteirizador = 4;

INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida,
    hora_saida, tipo_transporte, local_expedicao, frete, codigo_modalidade_frete, liberado,
    expedido, km_final, valor_pedagio, usuario_visto, codigo_veiculo, placa_veiculo,
    codigo_motorista, codigo_entregador, codigo_entregador2, sequencial_transportadora,
    polyline_roteirizador, id_retorno_roteirizador, id_integracao_ravex) VALUES
  (11, 1, CURRENT_DATE - 18 + time '07:00', CURRENT_DATE - 17 + time '06:30', '06:30', 'PR', 'L',
   'E', '0', 1, 1, 240.000, 0, 'postgres', 1, 'ABC1D23', 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (21, 2, CURRENT_DATE - 5 + time '11:02', CURRENT_DATE - 5 + time '11:02', NULL, 'TE', 'L',
   NULL, '1', 1, 0, 0, NULL, 'postgres', 2, 'BRA-2E19', NULL, NULL, NULL, 1, NULL, NULL, NULL),
  (22, 2, CURRENT_DATE - 18 + time '07:15', CURRENT_DATE - 17 + time '06:00', '06:00', 'PR', 'L',
   'E', '1', 1, 1, 410.000, 0, 'postgres', 4, 'GHI2J34', 1, NULL, NULL, 1, NULL, NULL, NULL),
  (31, 3, CURRENT_DATE - 5 + time '14:30', CURRENT_DATE - 5 + time '14:30', NULL, 'PR', 'L',
   'E', '1', 1, 0, 182.400, 23.50, 'postgres', 1, NULL, NULL, NULL, NULL, NULL,
   '_p~iF~ps|U_ulLnnqC_mqNvxq`@', NULL, NULL),
  (32, 3, CURRENT_DATE - 17 + time '09:10', CURRENT_DATE - 16 + time '05:45', '05:45', 'PR', 'L',
   'E', '1', 1, 1, 530.000, 0, 'postgres', 4, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (33, 3, CURRENT_DATE - 4 + time '10:00', CURRENT_DATE - 3 + time '07:00', '07:00', 'PR', 'L',
   'E', '1', 1, 0, 65.000, 0, 'postgres', 6, 'MNO4P56', 1, 2, NULL, NULL,
   'fxq|Cxc~`HkAuBiCgE', NULL, NULL),
  (41, 4, CURRENT_DATE - 5 + time '08:20', CURRENT_DATE - 5 + time '08:20', NULL, 'PR', 'L',
   'E', '0', 1, 0, 151.250, 0, 'postgres', 9, NULL, NULL, NULL, NULL, NULL, NULL, 5, 'RX-41'),
  (42, 4, CURRENT_DATE - 19 + time '15:00', CURRENT_DATE - 18 + time '07:30', '07:30', 'PR', 'L',
   'E', '0', 1, 1, 320.000, 0, 'postgres', 9, 'STU6V78', 1, 2, NULL, NULL, NULL, NULL, NULL),
  (51, 5, CURRENT_DATE - 5 + time '16:45', CURRENT_DATE - 5 + time '16:45', NULL, 'PR', 'L',
   'E', '0', 1, 0, 96.300, 0, 'postgres', 8, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52, 5, CURRENT_DATE - 19 + time '16:00', CURRENT_DATE - 18 + time '06:15', '06:15', 'PR', 'L',
   'E', '0', 1, 1, 2150.000, 0, 'postgres', 8, 'PQR5S67', 1, 2, 3, 3,
   'nwb~Afv`{EoBqDyCaF', NULL, NULL);

-- Orders on the manifests, with their loading order (the last delivery is loaded first) and
-- the delivery sequence the server routine gives them.
UPDATE zepra_ven.pedido pd
   SET sequencial_romaneio = m.romaneio,
       ordem_carregamento = m.ordem,
       usuario_inclusao_romaneio = 'postgres',
       data_inclusao_romaneio = ro.data
  FROM (VALUES (10023, 11, 1), (20024, 21, 2), (20025, 21, 1), (20023, 22, 1),
               (30024, 31, 2), (30025, 31, 1), (30023, 32, 1), (30026, 33, 1),
               (40024, 41, 1), (40025, 41, 2), (40023, 42, 2), (40026, 42, 1),
               (50024, 51, 1), (50025, 51, 2), (50023, 52, 2), (50026, 52, 1))
       m (pedido, romaneio, ordem)
  JOIN zepra_ven.romaneio ro ON ro.sequencial_romaneio = m.romaneio
 WHERE pd.sequencial_pedido = m.pedido;

DO $$
BEGIN
  PERFORM zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(sequencial_romaneio)
     FROM zepra_ven.romaneio;
END
$$;

-- Pathfind trip monitoring (manifest 33): the route id, code and point of interest of the
-- monitoring-layout return file.
UPDATE zepra_ven.pedido
   SET rota_monitoramento_id = 'ROTA-DEMO-0033',
       rota_monitoramento_codigo = 'R00000033',
       rota_monitoramento_poi = 'POI-30026'
 WHERE sequencial_pedido = 30026;

INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido,
    id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido,
    codigo_rota_visilog) VALUES
  (1, 1, 3, 'ABC1D23', 2, 30024, NULL),
  (2, 1, 3, 'ABC1D23', 1, 30025, NULL),
  (3, 2, 3, 'GHI2J34', 1, 30023, NULL),
  (4, 3, 2, 'BRA-2E19', 2, 20024, 7701),
  (5, 3, 2, 'BRA-2E19', 1, 20025, 7701),
  (6, 4, 5, 'PQR5S67', 1, 50024, NULL),
  (7, 4, 5, 'PQR5S67', 2, 50025, NULL),
  (8, 5, 4, 'STU6V78', 1, 40024, NULL),
  (9, 5, 4, 'STU6V78', 2, 40025, NULL);

-- Inconsistencies stored by the Visilog import (partial, its return named on each row) and by
-- the Ravex route import (which names none). The manifest numbers 23 and 43 were drawn for
-- refused routes and never stored.
INSERT INTO zepra_ven.retorno_roteirizador_inconsis (id_inconsistencia, sequencial_romaneio,
    sequencial_pedido, descricao_inconsistencia, codigo_empresa, data_importacao, placa,
    id_retorno_roteirizador) VALUES
  (1, 21, 20015, 'O pedido está cancelado ou reprovado.', 2, CURRENT_DATE - 5, 'BRA-2E19', 3),
  (2, 21, 30001, 'O pedido não é da empresa selecionada.', 2, CURRENT_DATE - 5, 'BRA-2E19', 3),
  (3, 23, 0, 'Placa não Cadastrada para a Rota: 7702', 2, CURRENT_DATE - 5, '', 3),
  (4, 43, 0, 'Veículo não cadastrado.', 4, CURRENT_DATE - 5 + time '08:20:05', 'ZZZ9Z99', NULL);

-- The toll of the Pathfind route of return 1, booked as a trip expense of manifest 31.
INSERT INTO zepra_fro.lancamento_despesa (sequencial_controle, codigo_equipamento,
    codigo_proprietario, data_viagem, data_final_viagem, quantidade_entrega, km_inicial,
    km_final, sequencial_romaneio, id_categoria_viagem) VALUES
  (1, 1, 1, CURRENT_DATE - 5, CURRENT_DATE - 5, 2, 0, 182.400, 31, 1);
INSERT INTO zepra_fro.item_lancamento_despesa (sequencial_item_lancamento, sequencial_controle,
    sequencial_tipo_despesa, data_ocorrencia, valor_despesa, id_grupo_despesa, origem,
    codigo_fornecedor, situacao_aprovacao, data_criacao, usuario_criacao) VALUES
  (1, 1, 1, CURRENT_DATE - 5, 23.50, 3, 'A', 3, 'A', CURRENT_DATE - 5 + time '14:30:12', 'postgres');

-- Outgoing invoices of the shipped and invoiced orders (one per order), with the weights,
-- value and volumes of their items.
INSERT INTO zepra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio,
    sequencial_pedido, codigo_cliente, numero_nota, serie, data_emissao, uf_origem, uf_destino,
    peso_bruto, peso_liquido, valor_total, quantidade_volumes, situacao)
SELECT n.nota, pd.codigo_empresa, pd.sequencial_romaneio, pd.sequencial_pedido,
       pd.codigo_cliente, n.numero, '1', pd.data_faturamento, emp.uf, cl.uf,
       round(t.peso * 1.03, 4), round(t.peso, 4), pd.valor, round(t.volumes, 4), 'A'
  FROM (VALUES (1, 10023, 1501), (2, 20023, 2501), (3, 30023, 3501), (4, 40023, 4501),
               (5, 40026, 4502), (6, 50023, 5501), (7, 50026, 5502)) n (nota, pedido, numero)
  JOIN zepra_ven.pedido pd ON pd.sequencial_pedido = n.pedido
  JOIN zepra_fis.empresa emp ON emp.codigo_empresa = pd.codigo_empresa
  JOIN zepra_fin.cliente cl ON cl.codigo_cliente = coalesce(pd.codigo_cliente_remessa, pd.codigo_cliente)
  JOIN LATERAL (
    SELECT sum(CASE WHEN it.tipo_unidade_medida = 'U'
                    THEN it.quantidade * coalesce(it.peso_medio_estoque, pr.peso_liquido, 0)
                    ELSE it.quantidade END) AS peso,
           sum(CASE WHEN it.tipo_unidade_medida = 'U' THEN it.quantidade
                    ELSE greatest(it.quantidade / coalesce(it.peso_medio_estoque, pr.peso_liquido), 1)
               END) AS volumes
      FROM zepra_ven.item_pedido it
      JOIN zepra_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto
     WHERE it.sequencial_pedido = pd.sequencial_pedido) t ON true;

-- Their electronic invoices: authorised ('A'); nota 5 also has an earlier cancelled one.
INSERT INTO zepra_nfe.nota_fiscal (id_nota_fiscal, sequencial_nota_saida, numero, serie,
    data_emissao, chave_acesso, valor_total, situacao)
SELECT ns.sequencial_nota_saida, ns.sequencial_nota_saida, ns.numero_nota, ns.serie,
       ns.data_emissao + time '18:00',
       e.codigo_ibge::text || to_char(ns.data_emissao, 'YYMM') || zepra.so_numero(emp.cgc) || '55'
         || lpad(ns.serie, 3, '0') || lpad(ns.numero_nota::text, 9, '0') || '1'
         || lpad(ns.sequencial_nota_saida::text, 8, '0') || '0',
       ns.valor_total, 'A'
  FROM zepra_mat.nota_saida ns
  JOIN zepra_fis.empresa emp ON emp.codigo_empresa = ns.codigo_empresa
  JOIN zepra_mat.estado e ON e.uf = emp.uf;

INSERT INTO zepra_nfe.nota_fiscal (id_nota_fiscal, sequencial_nota_saida, numero, serie,
    data_emissao, chave_acesso, valor_total, situacao)
SELECT 8, 5, 4499, '1', data_emissao + time '17:00', NULL, valor_total, 'C'
  FROM zepra_mat.nota_saida WHERE sequencial_nota_saida = 5;

-- Invoice items: the order's items (id_item_nota = the order item's number).
INSERT INTO zepra_nfe.item_nota (id_item_nota, id_nota_fiscal, sequencial_produto,
    codigo_produto, descricao, unidade, quantidade, valor_unitario)
SELECT it.sequencial_item_pedido, nf.id_nota_fiscal, pr.sequencial_produto, pr.codigo_produto,
       pr.descricao, pr.unidade_medida_indea, it.quantidade, it.valor_unitario
  FROM zepra_nfe.nota_fiscal nf
  JOIN zepra_mat.nota_saida ns ON ns.sequencial_nota_saida = nf.sequencial_nota_saida
  JOIN zepra_ven.item_pedido it ON it.sequencial_pedido = ns.sequencial_pedido
  JOIN zepra_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto
 WHERE nf.situacao = 'A';

-- Transport documents: company 5's trip has an authorised CT-e for order 50023 and a
-- cancelled one for 50026 (that stop therefore has none); company 4's trip one for 40023.
INSERT INTO zepra_fis.cte_viagem (id_cte, codigo_empresa, sequencial_romaneio, numero_documento,
    serie, data_emissao, valor_prestacao_servico_total, situacao, chave_acesso) VALUES
  (1, 5, 52, 901, '1', CURRENT_DATE - 18 + time '05:50', 850.00, 'A', NULL),
  (2, 5, 52, 900, '1', CURRENT_DATE - 18 + time '05:40', 310.00, 'C', NULL),
  (3, 4, 42, 801, '1', CURRENT_DATE - 18 + time '07:00', 1200.00, 'A', NULL);
INSERT INTO zepra_fis.cte_viagem_pedido (id_cte_viagem_pedido, id_cte, sequencial_pedido,
    sequencial_nota_saida) VALUES
  (1, 1, 50023, 6),
  (2, 2, 50026, 7),
  (3, 3, 40023, 4);
