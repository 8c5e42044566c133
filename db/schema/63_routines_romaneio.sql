-- Package ZEPRA_VEN.PKG_ROMANEIO: delivery sequence of a load manifest and the undo of the
-- manifests of a route return. Naming rule of the routines: see 60_routines_zepra.sql.
--
-- The manifests of a route return are the manifests holding the orders that the return
-- accepted (RETORNO_ROTEIRIZADOR_PEDIDO -> PEDIDO.SEQUENCIAL_ROMANEIO), plus those created by
-- the API import, which names its return in ROMANEIO.ID_RETORNO_ROTEIRIZADOR.

-- Renumbers the delivery sequence (PEDIDO.SEQUENCIA_ENTREGA) of the manifest's orders 1..n.
-- The last order loaded is delivered first, so the sequence follows the loading order
-- (ORDEM_CARREGAMENTO) from the highest down; an order without loading order takes the one of
-- its latest return row, and orders without any come last, by order number. An unknown or
-- empty manifest changes nothing.
CREATE FUNCTION zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(p_sequencial_romaneio numeric)
  RETURNS void
  LANGUAGE sql
AS $$
  WITH carga AS (
    SELECT p.sequencial_pedido,
           coalesce(p.ordem_carregamento,
                    -- the last (order, row id) up to the order's own: one probe of that index
                    -- backwards, whatever the planner makes of rows written in this transaction
                    -- (with "WHERE order = x ORDER BY row id" it walked the whole table by row id
                    -- for every order of an import of thousands)
                    (SELECT u.ordem_carregamento
                       FROM (SELECT rp.sequencial_pedido, rp.ordem_carregamento
                               FROM zepra_ven.retorno_roteirizador_pedido rp
                              WHERE (rp.sequencial_pedido, rp.id_retorno_roteirizador_pedido)
                                    <= (p.sequencial_pedido, 2147483647)
                              ORDER BY rp.sequencial_pedido DESC, rp.id_retorno_roteirizador_pedido DESC
                              LIMIT 1) u
                      WHERE u.sequencial_pedido = p.sequencial_pedido)) AS ordem_carregamento
      FROM zepra_ven.pedido p
     WHERE p.sequencial_romaneio = p_sequencial_romaneio::bigint
  ), numerada AS (
    SELECT sequencial_pedido, ordem_carregamento,
           row_number() OVER (ORDER BY ordem_carregamento DESC NULLS LAST, sequencial_pedido)
             AS sequencia_entrega
      FROM carga
  )
  UPDATE zepra_ven.pedido p
     SET ordem_carregamento = n.ordem_carregamento,
         sequencia_entrega = n.sequencia_entrega
    FROM numerada n
   WHERE p.sequencial_pedido = n.sequencial_pedido
$$;

-- Undoes the manifests of a route return: their orders leave the manifest (manifest, loading
-- order, delivery sequence, inclusion user and date, monitoring route ids back to null), the
-- manifests are deleted with their fleet expense launches and import inconsistencies, and the
-- return record is deleted with its order rows and the inconsistency rows it stored (those of
-- routes that left no manifest too).
-- A manifest cannot be undone when it is shipped or being shipped, has outgoing invoices
-- (cancelled ones included: they keep pointing at it), was sent to a trip-monitoring platform, or holds orders of other returns
-- or of no return, or while a monitoring operation of another session runs on it or one of
-- its platform writes waits for the user (romaneios_em_monitoramento, 70_envios_monitoramento.sql). Then nothing changes except the return's INCONSISTENCIAS, which receives
-- the reasons, one line per manifest and reason. An unknown return is ignored.
CREATE FUNCTION zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador numeric)
  RETURNS void
  LANGUAGE plpgsql
AS $$
DECLARE
  v_romaneios integer[];
  v_motivos text;
BEGIN
  PERFORM 1
     FROM zepra_ven.retorno_roteirizador r
    WHERE r.id_retorno_roteirizador = p_id_retorno_roteirizador::bigint
      FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;

  SELECT coalesce(array_agg(ro.sequencial_romaneio ORDER BY ro.sequencial_romaneio), '{}')
    INTO v_romaneios
    FROM zepra_ven.romaneio ro
   WHERE ro.id_retorno_roteirizador = p_id_retorno_roteirizador::bigint
      OR ro.sequencial_romaneio IN (
           SELECT pe.sequencial_romaneio
             FROM zepra_ven.retorno_roteirizador_pedido rp
             JOIN zepra_ven.pedido pe ON pe.sequencial_pedido = rp.sequencial_pedido
            WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador::bigint);

  -- hold the manifests and their orders while they are checked and undone
  PERFORM 1 FROM zepra_ven.romaneio ro
   WHERE ro.sequencial_romaneio = ANY (v_romaneios)
     FOR UPDATE;
  PERFORM 1 FROM zepra_ven.pedido pe
   WHERE pe.sequencial_romaneio = ANY (v_romaneios)
     FOR UPDATE;

  SELECT string_agg(m.motivo, E'\n' ORDER BY m.sequencial_romaneio, m.ordem)
    INTO v_motivos
    FROM (
      SELECT ro.sequencial_romaneio, 1 AS ordem,
             'Romaneio ' || ro.sequencial_romaneio || ' já foi expedido.' AS motivo
        FROM zepra_ven.romaneio ro
       WHERE ro.sequencial_romaneio = ANY (v_romaneios) AND ro.expedido = 1
      UNION ALL
      SELECT ro.sequencial_romaneio, 2,
             'Romaneio ' || ro.sequencial_romaneio || ' está em expedição.'
        FROM zepra_ven.romaneio ro
       WHERE ro.sequencial_romaneio = ANY (v_romaneios) AND ro.em_expedicao = 1
      UNION ALL
      SELECT ro.sequencial_romaneio, 3,
             'Romaneio ' || ro.sequencial_romaneio || ' possui nota fiscal emitida.'
        FROM zepra_ven.romaneio ro
       WHERE ro.sequencial_romaneio = ANY (v_romaneios)
         AND EXISTS (SELECT 1 FROM zepra_mat.nota_saida ns
                      WHERE ns.sequencial_romaneio = ro.sequencial_romaneio)
      UNION ALL
      SELECT ro.sequencial_romaneio, 4,
             'Romaneio ' || ro.sequencial_romaneio || ' já foi enviado ao sistema de monitoramento.'
        FROM zepra_ven.romaneio ro
       WHERE ro.sequencial_romaneio = ANY (v_romaneios)
         AND (coalesce(ro.status_monitoramento, 0) <> 0
              OR ro.id_viagem_monitoramento IS NOT NULL
              OR ro.id_viagem_trafegus IS NOT NULL)
      UNION ALL
      SELECT ro.sequencial_romaneio, 5,
             'Romaneio ' || ro.sequencial_romaneio || ' possui pedidos que não pertencem a esta rota.'
        FROM zepra_ven.romaneio ro
       WHERE ro.sequencial_romaneio = ANY (v_romaneios)
         AND EXISTS (SELECT 1 FROM zepra_ven.pedido pe
                      WHERE pe.sequencial_romaneio = ro.sequencial_romaneio
                        AND NOT EXISTS (
                              SELECT 1 FROM zepra_ven.retorno_roteirizador_pedido rp
                               WHERE rp.id_retorno_roteirizador = p_id_retorno_roteirizador::bigint
                                 AND rp.sequencial_pedido = pe.sequencial_pedido))
      UNION ALL
      SELECT em.sequencial_romaneio, 6, em.motivo
        FROM zepra_ven_pkg_romaneio.romaneios_em_monitoramento(v_romaneios) em
    ) m;

  IF v_motivos IS NOT NULL THEN
    UPDATE zepra_ven.retorno_roteirizador
       SET inconsistencias = 'A rota não pode ser desfeita.' || E'\n' || v_motivos
     WHERE id_retorno_roteirizador = p_id_retorno_roteirizador::bigint;
    RETURN;
  END IF;

  UPDATE zepra_ven.pedido
     SET sequencial_romaneio = NULL,
         ordem_carregamento = NULL,
         sequencia_entrega = NULL,
         usuario_inclusao_romaneio = NULL,
         data_inclusao_romaneio = NULL,
         rota_monitoramento_id = NULL,
         rota_monitoramento_codigo = NULL,
         rota_monitoramento_poi = NULL
   WHERE sequencial_romaneio = ANY (v_romaneios);

  -- the expense items go with their launch (ON DELETE CASCADE)
  DELETE FROM zepra_fro.lancamento_despesa WHERE sequencial_romaneio = ANY (v_romaneios);
  DELETE FROM zepra_ven.retorno_roteirizador_inconsis WHERE sequencial_romaneio = ANY (v_romaneios);
  DELETE FROM zepra_ven.romaneio WHERE sequencial_romaneio = ANY (v_romaneios);
  -- the return's order rows go with it (ON DELETE CASCADE)
  DELETE FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = p_id_retorno_roteirizador::bigint;
END
$$;
