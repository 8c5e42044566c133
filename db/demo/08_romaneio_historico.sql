-- Demo data 8: a manifest a planner should look at twice, and an order with a whole history.
--
-- Company 3 (Pathfind, Campinas) routed orders 30017, 30018, 30019 and 30028 onto manifest 35
-- of return 8, on the small refrigerated van 10 (CPS3A21, 450 kg and 2,8 m³ of its own,
-- though its fleet type carries 1500 kg): the load is above the capacity. Pathfind gave the
-- route's polyline around Campinas; the company's depot is the client registered with its
-- tax number (1016). Order 30028's client has no coordinates, so the route picture lists it
-- beside the map.
--
-- Order 30017's history: issued, sent in the Pathfind remittance, routed by return 7 onto
-- manifest 34, that return undone (the undo journal keeps both; the return and its manifest
-- are gone), routed again by return 8 onto manifest 35, and its trip inserted and made
-- effective on Trafegus (two integration log rows, status 2). The four orders are in no list
-- of the routing window (30017 has every item labelled, 30018 is not closed, 30019 is open,
-- 30028's client has no state), so the lists the other demo pages promise stay as they are.

-- Where the depot and the stops are.
INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
  (116, 'ZEPRA ALIMENTOS S.A. - FILIAL CAMPINAS', '82.345.678/0003-32', 'J');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc,
    inscricao_estadual, endereco, numero, complemento, bairro, cidade, uf, cep,
    codigo_municipio_ibge, latitude, longitude, situacao, id_entidade, sequencial_regiao_venda,
    sequencial_tipo_cliente, id_tipo_cadastro) VALUES
  (1016, 'ZEPRA ALIMENTOS S.A. - FILIAL CAMPINAS', 'ZEPRA CAMPINAS', 'J', '82.345.678/0003-32',
   '244.876.530.113', 'Rodovia Anhanguera, Km 98', '9800', 'Galpão 4', 'Jardim Nova Europa',
   'CAMPINAS', 'SP', '13065-900', 3509502, '-22.9318', '-47.0965', 'A', 116, 1, 9, 2);

INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao,
    endereco, numero, complemento, bairro, cidade, uf, cep, codigo_municipio_ibge, latitude,
    longitude) VALUES
  (5006, 1002, 'FILIAL VALINHOS', 'Avenida dos Esportes', '850', NULL, 'Vila Santana',
   'VALINHOS', 'SP', '13271-000', 3556206, '-22.9706', '-46.9958'),
  (5007, 1003, 'ARMAZÉM DO ZÉ - SUMARÉ', 'Rua Dom Barreto', '500', NULL, 'Centro', 'SUMARÉ',
   'SP', '13170-000', 3552403, '-22.8219', '-47.2669');

-- The van: its own capacity (450 kg, 2,8 m³) overrides its fleet type's.
INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo,
    codigo_modelo, codigo_denominacao, codigo_proprietario, codigo_tipo, id_bem, frota,
    tipo_rodado, tara_kg, capacidade_carga, capacidade_m3, id_integracao_ravex,
    id_integracao_trafegus) VALUES
  (10, 'CPS3A21', 'SP', 'A', 3, 3, 1, 3, NULL, '110', '04', 1100.000, 450.00, 2.800, NULL, NULL);

-- m³ of one volume of the products of those orders' items (the others give none).
UPDATE zepra_ven.produto p
   SET cubagem = c.cubagem
  FROM (VALUES (2, 0.0010), (3, 0.0450), (4, 0.0240), (7, 0.0400), (8, 0.0030), (9, 0.0120),
               (10, 0.0080), (12, 0.0012)) c (produto, cubagem)
 WHERE p.sequencial_produto = c.produto;

-- Order 30017 went to Pathfind in the remittance of the day before it was routed.
INSERT INTO zepra_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,
    situacao_pedido, situacao_integracao, nome_arquivo) VALUES
  (317, 30017, 'L', 'E',
   '/tmp/zepra-demo/3/exportacao/REMESSA_PEDIDO-' || to_char(CURRENT_DATE - 3, 'DD-MM-YYYY') || '.txt');

-- Return 7 routed 30017 and 30018 onto manifest 34 and was undone an hour later: only the
-- undo journal remembers it.
INSERT INTO zepra_ven.retorno_roteirizador_desfeito (id_retorno_roteirizador, codigo_empresa,
    data_importacao, nome_arquivo, data_exclusao, usuario) VALUES
  (7, 3, CURRENT_DATE - 3 + time '15:02:41', 'RETORNO_PATHFIND_TARDE.txt',
   CURRENT_DATE - 3 + time '16:20:08', 'postgres');
INSERT INTO zepra_ven.pedido_romaneio_desfeito (sequencial_pedido, sequencial_romaneio,
    ordem_carregamento, placa, id_retorno_roteirizador, sequencial_romaneio_novo, data, usuario) VALUES
  (30017, 34, 2, 'GHI2J34', 7, NULL, CURRENT_DATE - 3 + time '16:20:08', 'postgres'),
  (30018, 34, 1, 'GHI2J34', 7, NULL, CURRENT_DATE - 3 + time '16:20:08', 'postgres');

-- Return 8: the Pathfind file as it came (header, polyline, one line per order with the
-- stop's coordinates), stored with the return.
INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
    data_importacao, nome_arquivo, situacao, arquivo, inconsistencias) VALUES
  (8, 3, CURRENT_DATE - 2 + time '09:30:17', 'RETORNO_PATHFIND_MANHA.txt', 'F',
   convert_to(
     'HEADER ' || rpad('CPS3A21', 8) || repeat(' ', 9) || '04' || repeat(' ', 49)
     || lpad('61.30', 8) || lpad('0.00', 7) || E'\r\n'
     || 'POLY   ´vz}jCbpm~G_b@vt@ku@zzAsjAneBcrArrB{fAfnBgkA~gB{pArrBogAfsBobArmBoi@nqAgY~z@ni@caB'
     || 'jdAkeCffAcxCjiAcgDvmAsnD~dAgjDvo@{eDrb@ggCv[s~Arq@w~@r`AchAjiAkiAzaAccAzfA{w@roAwy@gc@jcD'
     || 'ku@nfDccAfvCwrAfqC' || E'\r\n'
     || repeat(' ', 7) || rpad('CPS3A21', 8) || ' ' || '001' || lpad('1006', 15) || repeat(' ', 9)
     || lpad('30028', 15) || repeat(' ', 3) || rpad('', 10) || ' ' || rpad('', 10) || E'\r\n'
     || repeat(' ', 7) || rpad('CPS3A21', 8) || ' ' || '002' || lpad('1002', 15) || repeat(' ', 9)
     || lpad('30018', 15) || repeat(' ', 3) || rpad('-22.9706', 10) || ' ' || rpad('-46.9958', 10) || E'\r\n'
     || repeat(' ', 7) || rpad('CPS3A21', 8) || ' ' || '003' || lpad('1001', 15) || repeat(' ', 9)
     || lpad('30017', 15) || repeat(' ', 3) || rpad('-22.9050', 10) || ' ' || rpad('-47.0590', 10) || E'\r\n'
     || repeat(' ', 7) || rpad('CPS3A21', 8) || ' ' || '004' || lpad('1003', 15) || repeat(' ', 9)
     || lpad('30019', 15) || repeat(' ', 3) || rpad('-22.8219', 10) || ' ' || rpad('-47.2669', 10) || E'\r\n',
     'WIN1252'),
   NULL);

INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida,
    hora_saida, tipo_transporte, local_expedicao, frete, codigo_modalidade_frete, liberado,
    expedido, km_final, valor_pedagio, usuario_visto, codigo_veiculo, placa_veiculo,
    codigo_motorista, polyline_roteirizador, status_monitoramento, id_viagem_trafegus) VALUES
  (35, 3, CURRENT_DATE - 2 + time '09:30:17', CURRENT_DATE - 2 + time '09:30:17', NULL, 'PR', 'L',
   'E', '1', 1, 0, 61.300, 0, 'postgres', 10, NULL, 1,
   'vz}jCbpm~G_b@vt@ku@zzAsjAneBcrArrB{fAfnBgkA~gB{pArrBogAfsBobArmBoi@nqAgY~z@ni@caBjdAkeCffAcxC'
   || 'jiAcgDvmAsnD~dAgjDvo@{eDrb@ggCv[s~Arq@w~@r`AchAjiAkiAzaAccAzfA{w@roAwy@gc@jcDku@nfDccAfvCwrAfqC',
   2, 8035);

INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido,
    id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido,
    codigo_rota_visilog) VALUES
  (10, 8, 3, 'CPS3A21', 1, 30028, NULL),
  (11, 8, 3, 'CPS3A21', 2, 30018, NULL),
  (12, 8, 3, 'CPS3A21', 3, 30017, NULL),
  (13, 8, 3, 'CPS3A21', 4, 30019, NULL);

UPDATE zepra_ven.pedido pd
   SET sequencial_romaneio = 35,
       ordem_carregamento = m.ordem,
       sequencial_local_entrega = m.local_entrega,
       usuario_inclusao_romaneio = 'postgres',
       data_inclusao_romaneio = CURRENT_DATE - 2 + time '09:30:17'
  FROM (VALUES (30028, 1, NULL), (30018, 2, 5006), (30017, 3, 5002), (30019, 4, 5007))
       m (pedido, ordem, local_entrega)
 WHERE pd.sequencial_pedido = m.pedido;
SELECT zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(35);

-- The trip on Trafegus: inserted, then made effective (status 2).
INSERT INTO zepra_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,
    identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno,
    resolve_integracao) VALUES
  (1, 209, to_char(CURRENT_DATE - 2, 'DD/MM/YYYY') || ' 10:05:12', 'InserirViagem Romaneio: 35 INCLUSÃO',
   '35', 'Integração Concluida', '{"viagem":[{"viag_codigo_externo":"35"}]}', '{"cod_viagem":"8035"}',
   '{"cod_viagem":"8035"}', 0),
  (2, 210, to_char(CURRENT_DATE - 2, 'DD/MM/YYYY') || ' 10:05:14', 'Efetivando viagem INCLUSÃO',
   '35', 'Integração Concluida', '{"status_viagem":{"id_novo_status":1}}', '{"status":"OK"}',
   '{"status":"OK"}', 0);
