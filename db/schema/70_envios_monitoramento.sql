-- The module's own record of the platform writes that have no lookup (a Ravex order, order
-- item, invoice and invoice item, a Trafegus trip, a Pathfind loading confirmation): the row
-- is committed before the request and closed with its outcome after it. A row left open
-- ('A') is a call whose answer never came (time-out, dropped connection, a process that
-- died): the platform may hold the record, so the next run stops on it until the user sends
-- it again or records the platform's id by hand. The ERP's own tables and the integration
-- log are not changed by this.

CREATE SEQUENCE zepra_mat.sq_integracao_envio;

-- registro: PEDIDO, ITEM_PEDIDO (Ravex order and item), NOTA_FISCAL, ITEM_NOTA (Ravex invoice
-- and item), VIAGEM_TRAFEGUS, CARREGAMENTO_PATHFIND (keyed by the manifest).
-- situacao: A sent, no answer yet (in flight); C answered, done (id_plataforma the id
-- stored); R answered with a refusal; N never left (no connection); M the id (or, for
-- Pathfind, the confirmation) recorded by hand; S sent again by the user's choice; X the
-- Ravex trip it belonged to was cancelled.
CREATE TABLE zepra_mat.integracao_envio (
  id_integracao_envio bigint PRIMARY KEY DEFAULT nextval('zepra_mat.sq_integracao_envio'),
  id_integracao_api integer,
  recurso varchar(100) NOT NULL,
  registro varchar(30) NOT NULL
    CHECK (registro IN ('PEDIDO', 'ITEM_PEDIDO', 'NOTA_FISCAL', 'ITEM_NOTA', 'VIAGEM_TRAFEGUS',
                        'CARREGAMENTO_PATHFIND')),
  chave bigint NOT NULL,
  codigo_empresa integer NOT NULL,
  sequencial_romaneio integer,
  sequencial_pedido bigint,
  json_envio text,
  situacao char(1) NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'C', 'R', 'N', 'M', 'S', 'X')),
  status integer,
  id_plataforma varchar(100),
  data_envio timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario_envio varchar(100) NOT NULL DEFAULT session_user,
  data_conclusao timestamp(0),
  usuario_conclusao varchar(100)
);
ALTER SEQUENCE zepra_mat.sq_integracao_envio OWNED BY zepra_mat.integracao_envio.id_integracao_envio;
-- at most one call in flight per record
CREATE UNIQUE INDEX integracao_envio_andamento_uk
  ON zepra_mat.integracao_envio (registro, chave) WHERE situacao = 'A';
CREATE INDEX integracao_envio_romaneio_ix
  ON zepra_mat.integracao_envio (sequencial_romaneio) WHERE situacao = 'A';

-- Why manifests cannot be undone now: a monitoring operation of another session holds the
-- manifest (the advisory lock the module takes for Envia, Resolve and Cancela, src/common/
-- trava_empresa.cpp: keys x'5A520004' and the manifest), or a platform write of the manifest
-- was left without an answer. The lock, when free, is taken for the rest of the transaction,
-- so no operation starts on a manifest while it is being undone.
CREATE FUNCTION zepra_ven_pkg_romaneio.romaneios_em_monitoramento(p_romaneios integer[])
  RETURNS TABLE (sequencial_romaneio integer, motivo text)
  LANGUAGE plpgsql
AS $$
DECLARE
  v_romaneio integer;
  v_quem text;
BEGIN
  FOREACH v_romaneio IN ARRAY coalesce(p_romaneios, '{}') LOOP
    IF NOT pg_try_advisory_xact_lock(x'5A520004'::integer, v_romaneio) THEN
      SELECT 'usuário ' || coalesce(a.usename::text, '?') || ', processo ' || l.pid
        INTO v_quem
        FROM pg_catalog.pg_locks l
        LEFT JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid
       WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2
         AND l.database = (SELECT d.oid FROM pg_catalog.pg_database d WHERE d.datname = current_database())
         AND l.classid = x'5A520004'::integer::bigint::oid
         AND l.objid = v_romaneio::bigint::oid
         AND l.pid <> pg_backend_pid()
       ORDER BY l.pid
       LIMIT 1;
      sequencial_romaneio := v_romaneio;
      motivo := 'Romaneio ' || v_romaneio || ' está em operação no monitoramento em outra sessão'
                || coalesce(' (' || v_quem || ')', '') || ': aguarde o término e tente de novo.';
      RETURN NEXT;
    END IF;
  END LOOP;
  RETURN QUERY
    SELECT e.sequencial_romaneio,
           'Romaneio ' || e.sequencial_romaneio || ' tem envio ao monitoramento sem resposta (chamada '
           || e.id_integracao_envio || ', ' || e.recurso || '): verifique na plataforma e resolva a chamada antes de desfazer.'
      FROM zepra_mat.integracao_envio e
     WHERE e.situacao = 'A' AND e.sequencial_romaneio = ANY (coalesce(p_romaneios, '{}'))
     ORDER BY e.sequencial_romaneio, e.id_integracao_envio;
END
$$;
