-- Package ZEPRA_VEN.PKG_ROMANEIO: the delivery sequence of a manifest
-- (ajusta_sequencia_pedidos) and the undo of the manifests of a route return
-- (desfazer_roteirizados), both when it is done and when it is refused.
\o /dev/null

INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO zepra_ven.entidade (id_entidade, nome) VALUES (1, 'Cliente Um');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, id_entidade) VALUES (10, 'Cliente Um', 1);
INSERT INTO zepra_fro.tipo_despesa (sequencial_tipo_despesa, descricao) VALUES (1, 'Pedágio');

-- A route return with one manifest holding the given orders (loading order = position).
CREATE FUNCTION teste_rota(p_retorno integer, p_romaneio integer, p_pedidos bigint[]) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo)
  VALUES (p_retorno, 1, localtimestamp(0), 'retorno.txt')
  ON CONFLICT DO NOTHING;
  INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, tipo_transporte)
  VALUES (p_romaneio, 1, localtimestamp(0), localtimestamp(0), 'PR');
  INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, fechado,
                                data_emissao, sequencial_romaneio, ordem_carregamento,
                                usuario_inclusao_romaneio, data_inclusao_romaneio,
                                rota_monitoramento_id, rota_monitoramento_codigo, rota_monitoramento_poi)
  SELECT p.numero, 1, 10, 'A', 1, DATE '2026-12-01', p_romaneio, p.posicao, 'importador',
         localtimestamp(0), 'R1', 'C1', 'POI' || p.posicao
    FROM unnest(p_pedidos) WITH ORDINALITY AS p(numero, posicao);
  INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, codigo_empresa, placa,
                                                     ordem_carregamento, sequencial_pedido)
  SELECT p_retorno, 1, 'ABC1234', p.posicao, p.numero
    FROM unnest(p_pedidos) WITH ORDINALITY AS p(numero, posicao);
END
$$;

------------------------------------------------------------------------------------------------
-- ajusta_sequencia_pedidos
------------------------------------------------------------------------------------------------
SELECT teste_rota(1, 100, ARRAY[1001, 1002, 1003, 1004, 1005, 1006]::bigint[]);
SELECT teste_rota(2, 101, ARRAY[1101, 1102]::bigint[]);
-- loading orders as the importers leave them: Roadnet/Visilog write the order's own value,
-- Pathfind only the return row's
UPDATE zepra_ven.pedido SET ordem_carregamento = v.ordem
  FROM (VALUES (1001, 3), (1002, 1), (1003, 2), (1004, NULL), (1005, NULL), (1006, 3)) AS v(pedido, ordem)
 WHERE sequencial_pedido = v.pedido;
UPDATE zepra_ven.retorno_roteirizador_pedido SET ordem_carregamento = 9 WHERE sequencial_pedido = 1004;
DELETE FROM zepra_ven.retorno_roteirizador_pedido WHERE sequencial_pedido = 1005;
-- a later return of the same order wins over an earlier one
INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao)
VALUES (3, 1, localtimestamp(0));
INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, codigo_empresa, ordem_carregamento, sequencial_pedido)
VALUES (3, 1, 5, 1004);

CREATE TABLE teste_sequencia (pedido bigint, ordem integer, sequencia integer);
INSERT INTO teste_sequencia VALUES
  (1004, 5, 1),      -- loading order from its latest return row
  (1001, 3, 2),      -- same loading order as 1006: by order number
  (1006, 3, 3),
  (1003, 2, 4),
  (1002, 1, 5),
  (1005, NULL, 6);   -- no loading order anywhere: delivered last

SELECT zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(100.0);
DO $$
DECLARE
  v_caso record;
  v_pedido record;
BEGIN
  FOR v_caso IN SELECT * FROM teste_sequencia LOOP
    SELECT ordem_carregamento, sequencia_entrega INTO v_pedido
      FROM zepra_ven.pedido WHERE sequencial_pedido = v_caso.pedido;
    ASSERT v_pedido.ordem_carregamento IS NOT DISTINCT FROM v_caso.ordem
           AND v_pedido.sequencia_entrega = v_caso.sequencia,
      format('order %s: loading %s delivery %s, expected %s and %s', v_caso.pedido,
             v_pedido.ordem_carregamento, v_pedido.sequencia_entrega, v_caso.ordem, v_caso.sequencia);
  END LOOP;
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.pedido WHERE sequencial_romaneio = 101 AND sequencia_entrega IS NOT NULL),
    'another manifest was renumbered';

  -- running it again changes nothing; an order leaving the manifest closes the gap
  PERFORM zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(100);
  ASSERT (SELECT string_agg(sequencial_pedido || ':' || sequencia_entrega, ',' ORDER BY sequencia_entrega)
            FROM zepra_ven.pedido WHERE sequencial_romaneio = 100)
         = '1004:1,1001:2,1006:3,1003:4,1002:5,1005:6', 'second run';
  UPDATE zepra_ven.pedido SET sequencial_romaneio = 101, sequencia_entrega = NULL WHERE sequencial_pedido = 1006;
  PERFORM zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(100);
  ASSERT (SELECT string_agg(sequencial_pedido || ':' || sequencia_entrega, ',' ORDER BY sequencia_entrega)
            FROM zepra_ven.pedido WHERE sequencial_romaneio = 100)
         = '1004:1,1001:2,1003:3,1002:4,1005:5', 'renumbered after an order left';

  -- an unknown manifest: nothing happens
  PERFORM zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(999);
  -- the loop of the importers over CLAUSULA_IN list 2
  DELETE FROM zepra.clausula_in WHERE chave = 2;
  INSERT INTO zepra.clausula_in (chave, numero) VALUES (2, 100), (2, 101);
  PERFORM zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(numero) FROM zepra.clausula_in WHERE chave = 2;
  ASSERT (SELECT string_agg(sequencial_pedido || ':' || sequencia_entrega, ',' ORDER BY sequencia_entrega)
            FROM zepra_ven.pedido WHERE sequencial_romaneio = 101)
         = '1006:1,1102:2,1101:3', 'manifest 101 through list 2';
END
$$;

------------------------------------------------------------------------------------------------
-- desfazer_roteirizados: a return whose manifests can be undone
------------------------------------------------------------------------------------------------
SELECT teste_rota(10, 200, ARRAY[2001, 2002]::bigint[]);
SELECT teste_rota(10, 201, ARRAY[2003]::bigint[]);
-- the API import names its return on the manifest (here one left without orders)
INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, id_retorno_roteirizador, id_integracao_ravex)
VALUES (202, 1, 10, 'rota-77');
-- a toll expense posted for manifest 200 and an inconsistency row of manifest 201
INSERT INTO zepra_fro.lancamento_despesa (sequencial_romaneio, data_viagem) VALUES (200, DATE '2026-12-01');
INSERT INTO zepra_fro.item_lancamento_despesa (sequencial_controle, sequencial_tipo_despesa, valor_despesa)
SELECT sequencial_controle, 1, 12.5 FROM zepra_fro.lancamento_despesa WHERE sequencial_romaneio = 200;
INSERT INTO zepra_ven.retorno_roteirizador_inconsis (sequencial_romaneio, sequencial_pedido, descricao_inconsistencia, codigo_empresa)
VALUES (201, 0, 'Veículo não cadastrado.', 1);
-- another return that must stay as it is
SELECT teste_rota(11, 300, ARRAY[3001]::bigint[]);
INSERT INTO zepra_fro.lancamento_despesa (sequencial_romaneio) VALUES (300);
INSERT INTO zepra_ven.retorno_roteirizador_inconsis (sequencial_romaneio, sequencial_pedido, descricao_inconsistencia, codigo_empresa)
VALUES (300, 0, 'outra rota', 1);

SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => 10);
DO $$
BEGIN
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 10),
    'return record not deleted';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_pedido WHERE id_retorno_roteirizador = 10),
    'return order rows not deleted';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (200, 201, 202)),
    'manifests not deleted';
  ASSERT (SELECT count(*) FROM zepra_ven.pedido
           WHERE sequencial_pedido IN (2001, 2002, 2003)
             AND sequencial_romaneio IS NULL AND ordem_carregamento IS NULL AND sequencia_entrega IS NULL
             AND usuario_inclusao_romaneio IS NULL AND data_inclusao_romaneio IS NULL
             AND rota_monitoramento_id IS NULL AND rota_monitoramento_codigo IS NULL
             AND rota_monitoramento_poi IS NULL) = 3,
    'orders not unlinked';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fro.lancamento_despesa WHERE sequencial_romaneio = 200)
         AND NOT EXISTS (SELECT 1 FROM zepra_fro.item_lancamento_despesa),
    'toll expense of the manifest not deleted';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio = 201),
    'inconsistency rows of the manifest not deleted';

  ASSERT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 11
                    AND inconsistencias IS NULL), 'other return touched';
  ASSERT (SELECT sequencial_romaneio FROM zepra_ven.pedido WHERE sequencial_pedido = 3001) = 300,
    'order of the other return unlinked';
  ASSERT EXISTS (SELECT 1 FROM zepra_fro.lancamento_despesa WHERE sequencial_romaneio = 300)
         AND EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio = 300),
    'rows of the other manifest deleted';

  -- an unknown (or already undone) return is ignored
  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(10);
  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(NULL);
END
$$;

------------------------------------------------------------------------------------------------
-- desfazer_roteirizados: refused, one case per reason; nothing changes but INCONSISTENCIAS
------------------------------------------------------------------------------------------------
CREATE TABLE teste_recusa (caso integer PRIMARY KEY, nome text, condicao text, motivo text);
-- condicao: statement run on the prepared return (%1$s = its first manifest, %2$s = its
-- second manifest)
INSERT INTO teste_recusa VALUES
  (1, 'shipped', 'UPDATE zepra_ven.romaneio SET expedido = 1 WHERE sequencial_romaneio = %2$s',
   'Romaneio %2$s já foi expedido.'),
  (2, 'being shipped', 'UPDATE zepra_ven.romaneio SET em_expedicao = 1 WHERE sequencial_romaneio = %1$s',
   'Romaneio %1$s está em expedição.'),
  (3, 'invoiced', 'INSERT INTO zepra_mat.nota_saida (sequencial_nota_saida, codigo_empresa, sequencial_romaneio, situacao) VALUES (%1$s, 1, %1$s, ''C'')',
   'Romaneio %1$s possui nota fiscal emitida.'),
  (4, 'Pathfind trip', 'UPDATE zepra_ven.romaneio SET status_monitoramento = 2 WHERE sequencial_romaneio = %1$s',
   'Romaneio %1$s já foi enviado ao sistema de monitoramento.'),
  (5, 'Trafegus trip', 'UPDATE zepra_ven.romaneio SET id_viagem_trafegus = 55 WHERE sequencial_romaneio = %2$s',
   'Romaneio %2$s já foi enviado ao sistema de monitoramento.'),
  (6, 'Ravex trip', 'UPDATE zepra_ven.romaneio SET id_viagem_monitoramento = 77 WHERE sequencial_romaneio = %1$s',
   'Romaneio %1$s já foi enviado ao sistema de monitoramento.'),
  (7, 'foreign order', 'INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, data_emissao, sequencial_romaneio) VALUES (%1$s * 10 + 9, 1, 10, ''A'', DATE ''2026-12-01'', %1$s)',
   'Romaneio %1$s possui pedidos que não pertencem a esta rota.'),
  (8, 'two reasons', 'UPDATE zepra_ven.romaneio SET expedido = 1, status_monitoramento = 1 WHERE sequencial_romaneio = %1$s',
   E'Romaneio %1$s já foi expedido.\nRomaneio %1$s já foi enviado ao sistema de monitoramento.'),
  (9, 'platform write without an answer', 'INSERT INTO zepra_mat.integracao_envio (id_integracao_envio, recurso, registro, chave, codigo_empresa, sequencial_romaneio) VALUES (%2$s, ''InserirViagem'', ''VIAGEM_TRAFEGUS'', %2$s, 1, %2$s)',
   'Romaneio %2$s tem envio ao monitoramento sem resposta (chamada %2$s, InserirViagem): verifique na plataforma e resolva a chamada antes de desfazer.');

DO $$
DECLARE
  v_caso record;
  v_retorno integer;
  v_rom1 integer;
  v_rom2 integer;
  v_antes text;
  v_depois text;
  v_esperado text;
  v_obtido text;
BEGIN
  FOR v_caso IN SELECT * FROM teste_recusa ORDER BY caso LOOP
    v_retorno := 100 + v_caso.caso;
    v_rom1 := 1000 + v_caso.caso * 10;
    v_rom2 := v_rom1 + 1;
    PERFORM teste_rota(v_retorno, v_rom1, ARRAY[v_rom1 * 10 + 1, v_rom1 * 10 + 2]::bigint[]);
    PERFORM teste_rota(v_retorno, v_rom2, ARRAY[v_rom2 * 10 + 1]::bigint[]);
    INSERT INTO zepra_fro.lancamento_despesa (sequencial_romaneio) VALUES (v_rom1);
    EXECUTE format(v_caso.condicao, v_rom1, v_rom2);

    -- everything the undo would touch, as text
    v_antes := (SELECT string_agg(t, '|' ORDER BY t) FROM (
        SELECT format('R %s %s %s', r.sequencial_romaneio, r.expedido, r.status_monitoramento) t
          FROM zepra_ven.romaneio r WHERE r.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('P %s %s %s %s %s %s', p.sequencial_pedido, p.sequencial_romaneio, p.ordem_carregamento,
                      p.usuario_inclusao_romaneio, p.rota_monitoramento_id, p.rota_monitoramento_poi)
          FROM zepra_ven.pedido p WHERE p.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('RP %s %s', rp.sequencial_pedido, rp.ordem_carregamento)
          FROM zepra_ven.retorno_roteirizador_pedido rp WHERE rp.id_retorno_roteirizador = v_retorno
        UNION ALL
        SELECT format('L %s', l.sequencial_romaneio)
          FROM zepra_fro.lancamento_despesa l WHERE l.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('RR %s', rr.id_retorno_roteirizador)
          FROM zepra_ven.retorno_roteirizador rr WHERE rr.id_retorno_roteirizador = v_retorno) x);

    PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(v_retorno);

    v_depois := (SELECT string_agg(t, '|' ORDER BY t) FROM (
        SELECT format('R %s %s %s', r.sequencial_romaneio, r.expedido, r.status_monitoramento) t
          FROM zepra_ven.romaneio r WHERE r.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('P %s %s %s %s %s %s', p.sequencial_pedido, p.sequencial_romaneio, p.ordem_carregamento,
                      p.usuario_inclusao_romaneio, p.rota_monitoramento_id, p.rota_monitoramento_poi)
          FROM zepra_ven.pedido p WHERE p.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('RP %s %s', rp.sequencial_pedido, rp.ordem_carregamento)
          FROM zepra_ven.retorno_roteirizador_pedido rp WHERE rp.id_retorno_roteirizador = v_retorno
        UNION ALL
        SELECT format('L %s', l.sequencial_romaneio)
          FROM zepra_fro.lancamento_despesa l WHERE l.sequencial_romaneio IN (v_rom1, v_rom2)
        UNION ALL
        SELECT format('RR %s', rr.id_retorno_roteirizador)
          FROM zepra_ven.retorno_roteirizador rr WHERE rr.id_retorno_roteirizador = v_retorno) x);

    ASSERT v_depois = v_antes,
      format(E'case %s (%s): data changed\n before: %s\n after:  %s', v_caso.caso, v_caso.nome, v_antes, v_depois);
    v_esperado := E'A rota não pode ser desfeita.\n' || format(v_caso.motivo, v_rom1, v_rom2);
    v_obtido := (SELECT inconsistencias FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = v_retorno);
    ASSERT v_obtido IS NOT DISTINCT FROM v_esperado,
      format(E'case %s (%s): INCONSISTENCIAS\n got:      %s\n expected: %s', v_caso.caso, v_caso.nome, v_obtido, v_esperado);
  END LOOP;
END
$$;

-- After the cause is removed the same return can be undone.
DO $$
BEGIN
  UPDATE zepra_ven.romaneio SET expedido = 0 WHERE sequencial_romaneio = 1011;
  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(101);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 101),
    'return not undone after the cause was removed';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (1010, 1011)),
    'manifests not deleted after the cause was removed';
END
$$;

------------------------------------------------------------------------------------------------
-- desfazer_roteirizados: a partial import that accepted no order left no manifest, only the
-- inconsistency rows it stored under its return; the undo takes them, and no other's
------------------------------------------------------------------------------------------------
DO $$
BEGIN
  INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo)
  VALUES (20, 1, localtimestamp(0), 'WSVisilog.txt'), (21, 1, localtimestamp(0), 'WSVisilog.txt');
  -- manifest numbers drawn for the routes and never stored
  INSERT INTO zepra_ven.retorno_roteirizador_inconsis (sequencial_romaneio, sequencial_pedido,
      descricao_inconsistencia, codigo_empresa, id_retorno_roteirizador)
  VALUES (700, 7001, 'O pedido está cancelado ou reprovado.', 1, 20),
         (701, 0, 'Placa não Cadastrada para a Rota: 9', 1, 20),
         (702, 7002, 'O pedido não é da empresa selecionada.', 1, 21),
         (703, 0, 'Veículo não cadastrado.', 1, NULL);

  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(20);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 20),
    'return without manifests not undone';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio IN (700, 701)),
    'inconsistency rows of the undone return left behind';
  ASSERT (SELECT count(*) FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio IN (702, 703)) = 2,
    'rows of another return, or of none, deleted';
END
$$;
