-- Per-connection state: the CLAUSULA_IN lists, the ZEPRA_SESSION parameters the host writes,
-- and the accounting inconsistencies of a failed accounting run.
--
-- Every connection uses the same list numbers, so each row carries the id of the connection
-- that wrote it in a hidden column SESSAO, and the tables are read and written through simple
-- (auto-updatable) views that show only the rows of the current connection:
--   * the id is "<backend pid>:<backend start in microseconds since the epoch>", unique for
--     the life of the cluster even when a pid is reused by a later connection;
--   * it is computed from pg_stat_activity on first use and cached in the setting
--     zepra.sessao; being deterministic, a cache lost by a rollback is simply recomputed; a
--     cached value that does not begin with this backend's pid is ignored, so a value preset
--     for a role or database, or copied from another connection, never shares lists;
--   * rows of connections that no longer exist are invisible to everybody and are deleted by
--     zepra.limpa_sessoes_encerradas(), run automatically by the first insert of a connection
--     into CLAUSULA_IN or ZEPRA_SESSION and callable at any time.
-- The base tables are UNLOGGED: scratch data, not worth WAL, emptied by a crash anyway.
-- CLAUSULA_IN.NUMERO is bigint, not numeric: the lists hold codes and ids, and an integer
-- column lets "X IN (SELECT NUMERO ...)" use the index of X (a decimal would be rounded).

-- Id of a connection from its pid and start time.
CREATE FUNCTION zepra.sessao_id(p_pid integer, p_inicio timestamptz) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN p_pid::text || ':' || (extract(epoch FROM p_inicio) * 1000000)::bigint::text;

-- The current connection's id, read from pg_stat_activity. Security definer: after
-- SET ROLE zepra_user the connection's own start time is no longer visible to it.
CREATE FUNCTION zepra.sessao_calcula() RETURNS text
  LANGUAGE sql STABLE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
  RETURN (SELECT zepra.sessao_id(a.pid, a.backend_start)
            FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a);

-- Computes the id and caches it for the rest of the connection.
CREATE FUNCTION zepra.sessao_inicia() RETURNS text
  LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_sessao text := zepra.sessao_calcula();
BEGIN
  PERFORM set_config('zepra.sessao', v_sessao, false);
  RETURN v_sessao;
END
$$;

-- The current connection's id: the cached value when it names this backend, else a fresh one.
-- Plain SQL so that it is inlined into the views and the column defaults.
CREATE FUNCTION zepra.sessao_atual() RETURNS text
  LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN current_setting('zepra.sessao', true) LIKE pg_backend_pid()::text || ':%'
              THEN current_setting('zepra.sessao', true)
              ELSE zepra.sessao_inicia() END
$$;

-- Base tables -------------------------------------------------------------------------------

CREATE UNLOGGED TABLE zepra.clausula_in_conexao (
  sessao text NOT NULL DEFAULT zepra.sessao_atual(),
  chave integer NOT NULL,
  numero bigint,
  data date,
  caracter varchar(4000)
);
CREATE INDEX clausula_in_conexao_numero_ix ON zepra.clausula_in_conexao (sessao, chave, numero);
CREATE INDEX clausula_in_conexao_data_ix ON zepra.clausula_in_conexao (sessao, chave, data)
  WHERE data IS NOT NULL;
CREATE INDEX clausula_in_conexao_caracter_ix ON zepra.clausula_in_conexao (sessao, chave, caracter)
  WHERE caracter IS NOT NULL;

CREATE UNLOGGED TABLE zepra.zepra_session_conexao (
  sessao text NOT NULL DEFAULT zepra.sessao_atual(),
  name varchar(200) NOT NULL,
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX zepra_session_conexao_ix ON zepra.zepra_session_conexao (sessao, name);

CREATE UNLOGGED TABLE zepra_fis.inconsistencia_contabilizacao_conexao (
  sessao text NOT NULL DEFAULT zepra.sessao_atual(),
  codigo_empresa integer,
  data date,
  chave varchar(100),
  especie varchar(30),
  documento varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_conexao_ix
  ON zepra_fis.inconsistencia_contabilizacao_conexao (sessao, data);

-- Inconsistencies found by the running accounting process, waiting for
-- zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia (no view: only the package uses it).
CREATE UNLOGGED TABLE zepra_fis.inconsistencia_contabil_pendente (
  id_pendente bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  sessao text NOT NULL DEFAULT zepra.sessao_atual(),
  codigo_empresa integer,
  data date,
  chave varchar(100),
  especie varchar(30),
  documento varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_contabil_pendente_ix
  ON zepra_fis.inconsistencia_contabil_pendente (sessao, id_pendente);

-- Views: the tables as the ERP knows them -----------------------------------------------------
-- security_barrier keeps functions of the caller's conditions from seeing other rows first.

CREATE VIEW zepra.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter
    FROM zepra.clausula_in_conexao
   WHERE sessao = zepra.sessao_atual();

CREATE VIEW zepra.zepra_session WITH (security_barrier) AS
  SELECT name, c_value, n_value
    FROM zepra.zepra_session_conexao
   WHERE sessao = zepra.sessao_atual();

CREATE VIEW zepra_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM zepra_fis.inconsistencia_contabilizacao_conexao
   WHERE sessao = zepra.sessao_atual();

-- Clean-up of the rows of connections that are gone --------------------------------------------

-- Deletes the rows of every connection that no longer exists; returns how many were deleted.
-- Rows locked by another transaction are skipped (never waits). The list of live connections is
-- read inside each DELETE, after its snapshot: a row it can see was committed by a connection
-- that had started before, so that connection is in the list unless it has ended.
CREATE FUNCTION zepra.limpa_sessoes_encerradas() RETURNS integer
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_total integer := 0;
  v_linhas integer;
  v_tabela text;
BEGIN
  -- the backend list is cached per transaction; start from a fresh one
  PERFORM pg_stat_clear_snapshot();

  FOREACH v_tabela IN ARRAY ARRAY['zepra.clausula_in_conexao', 'zepra.zepra_session_conexao',
                                  'zepra_fis.inconsistencia_contabilizacao_conexao',
                                  'zepra_fis.inconsistencia_contabil_pendente'] LOOP
    EXECUTE format(
      'DELETE FROM %1$s WHERE ctid IN (
         SELECT ctid FROM %1$s
          WHERE sessao <> ALL (ARRAY(SELECT zepra.sessao_id(a.pid, a.backend_start)
                                       FROM pg_stat_get_activity(NULL) a
                                      WHERE a.backend_start IS NOT NULL))
            FOR UPDATE SKIP LOCKED)', v_tabela);
    GET DIAGNOSTICS v_linhas = ROW_COUNT;
    v_total := v_total + v_linhas;
  END LOOP;

  RETURN v_total;
END
$$;

-- Runs the clean-up once per connection, at its first insert into a list or the session table.
CREATE FUNCTION zepra.limpa_sessoes_primeiro_uso() RETURNS trigger
  LANGUAGE plpgsql
AS $$
BEGIN
  IF current_setting('zepra.sessao_limpa', true) IS DISTINCT FROM zepra.sessao_atual() THEN
    PERFORM zepra.limpa_sessoes_encerradas();
    PERFORM set_config('zepra.sessao_limpa', zepra.sessao_atual(), false);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER clausula_in_conexao_limpeza
  AFTER INSERT ON zepra.clausula_in_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION zepra.limpa_sessoes_primeiro_uso();
CREATE TRIGGER zepra_session_conexao_limpeza
  AFTER INSERT ON zepra.zepra_session_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION zepra.limpa_sessoes_primeiro_uso();
