-- Per-connection lists: ZEPRA.CLAUSULA_IN, ZEPRA.ZEPRA_SESSION and
-- ZEPRA_FIS.INCONSISTENCIA_CONTABILIZACAO keep each connection's rows apart, a new connection
-- (even one that gets the pid of a dead one) never sees old rows, and dead rows are cleaned.
-- A second live connection is opened with dblink; \connect gives a brand-new one.

CREATE EXTENSION IF NOT EXISTS dblink;

-- values that must survive \connect
CREATE TABLE teste_estado (chave text PRIMARY KEY, valor text);

CREATE FUNCTION teste_conexao() RETURNS text LANGUAGE sql AS $$
  SELECT format('host=%s port=%s dbname=%s user=%s',
                split_part(current_setting('unix_socket_directories'), ',', 1),
                current_setting('port'), current_database(), session_user)
$$;

-- Two live connections fill the same list numbers with their own rows.
DO $$
DECLARE
  v_a bigint; v_b bigint; v_soma_b bigint; v_sessao_a bigint;
BEGIN
  PERFORM dblink_connect('b', teste_conexao());

  INSERT INTO zepra.clausula_in (chave, numero) SELECT 1, g FROM generate_series(1, 1000) g;
  INSERT INTO zepra.clausula_in (chave, caracter) VALUES (2, 'A1'), (2, 'A2');
  INSERT INTO zepra.zepra_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'ana', 1);
  INSERT INTO zepra_fis.inconsistencia_contabilizacao (codigo_empresa, chave) VALUES (1, 'A');

  PERFORM dblink_exec('b', 'INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 5001 )');
  PERFORM dblink_exec('b', 'INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 1 , 5002 )');
  PERFORM dblink_exec('b', 'INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( 2 , DATE ''2026-12-13'' )');
  PERFORM dblink_exec('b', 'INSERT INTO ZEPRA.ZEPRA_SESSION ( NAME , C_VALUE , N_VALUE ) VALUES ( ''*BDE*USER NAME'' , ''bia'' , 1 )');
  PERFORM dblink_exec('b', 'INSERT INTO ZEPRA_FIS.INCONSISTENCIA_CONTABILIZACAO ( CODIGO_EMPRESA , CHAVE ) VALUES ( 1 , ''B'' )');

  SELECT count(*), sum(numero) INTO v_a, v_sessao_a FROM zepra.clausula_in WHERE chave = 1;
  ASSERT v_a = 1000 AND v_sessao_a = 500500, format('list 1 of A: %s rows, sum %s', v_a, v_sessao_a);
  SELECT n, s INTO v_b, v_soma_b
    FROM dblink('b', 'SELECT count(*), sum(numero) FROM zepra.clausula_in WHERE chave = 1') AS t(n bigint, s numeric);
  ASSERT v_b = 2 AND v_soma_b = 10003, format('list 1 of B: %s rows, sum %s', v_b, v_soma_b);

  ASSERT (SELECT string_agg(caracter, ',' ORDER BY caracter) FROM zepra.clausula_in WHERE chave = 2) = 'A1,A2',
    'list 2 of A mixes rows of B';
  ASSERT (SELECT d FROM dblink('b', 'SELECT data FROM zepra.clausula_in WHERE chave = 2') AS t(d date)) = DATE '2026-12-13',
    'list 2 of B';
  ASSERT (SELECT string_agg(c_value, ',') FROM zepra.zepra_session WHERE name LIKE '*BDE*%') = 'ana',
    'session rows of A';
  ASSERT (SELECT v FROM dblink('b', 'SELECT string_agg(c_value, '','') FROM zepra.zepra_session') AS t(v text)) = 'bia',
    'session rows of B';
  ASSERT (SELECT string_agg(chave, ',') FROM zepra_fis.inconsistencia_contabilizacao) = 'A',
    'accounting inconsistencies of A';

  -- B empties its list 1: A's list stays whole
  PERFORM dblink_exec('b', 'DELETE FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = 1');
  ASSERT (SELECT n FROM dblink('b', 'SELECT count(*) FROM zepra.clausula_in WHERE chave = 1') AS t(n bigint)) = 0,
    'B did not empty its list 1';
  ASSERT (SELECT count(*) FROM zepra.clausula_in WHERE chave = 1) = 1000, 'B emptied the list of A';

  -- A's selection reaches statements through the list
  ASSERT (SELECT count(*) FROM generate_series(1, 5000) g
           WHERE g IN (SELECT numero FROM zepra.clausula_in WHERE chave = 1)) = 1000,
    'IN (SELECT NUMERO ...) of A';

  INSERT INTO teste_estado
  SELECT 'b', s FROM dblink('b', 'SELECT zepra.sessao_atual()') AS t(s text);
  INSERT INTO teste_estado
  SELECT 'b_pid', p::text FROM dblink('b', 'SELECT pg_backend_pid()') AS t(p integer);
  INSERT INTO teste_estado VALUES ('a', zepra.sessao_atual());
END
$$;

-- A value of zepra.sessao that does not name this backend is ignored: A cannot reach B's rows
-- by copying B's id, and a preset value is never shared.
DO $$
DECLARE
  v_b text := (SELECT valor FROM teste_estado WHERE chave = 'b');
BEGIN
  PERFORM set_config('zepra.sessao', v_b, false);
  ASSERT (SELECT count(*) FROM zepra.clausula_in WHERE chave = 2) = 2, 'copied id reached the rows of B';
  ASSERT zepra.sessao_atual() = (SELECT valor FROM teste_estado WHERE chave = 'a'), 'own id not restored';
END
$$;

-- A pid is reused by later connections: rows of an earlier connection with this backend's pid
-- are not this connection's rows.
DO $$
BEGIN
  INSERT INTO zepra.clausula_in_conexao (sessao, chave, numero)
  VALUES (pg_backend_pid()::text || ':1', 1, 9999), (pg_backend_pid()::text || ':1', 5, 8888);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra.clausula_in WHERE numero IN (9999, 8888) OR chave = 5),
    'rows of an earlier connection with the same pid are visible';
END
$$;

-- The connection B dies; a new connection C does not see its rows, and its first insert
-- removes the rows of the dead connections (B and the fake one above), not those of A or C.
DO $$
DECLARE
  v_b text := (SELECT valor FROM teste_estado WHERE chave = 'b');
  v_a text := (SELECT valor FROM teste_estado WHERE chave = 'a');
BEGIN
  PERFORM dblink_disconnect('b');
  -- waits until the process is gone (no-op if it already ended)
  PERFORM pg_terminate_backend(p.pid, 60000)
     FROM pg_stat_activity p
    WHERE p.pid = (SELECT valor::integer FROM teste_estado WHERE chave = 'b_pid')
      AND zepra.sessao_id(p.pid, p.backend_start) = v_b;
  ASSERT (SELECT count(*) FROM zepra.clausula_in_conexao WHERE sessao = v_b) = 1,
    'rows of B before the clean-up';

  PERFORM dblink_connect('c', teste_conexao());
  ASSERT (SELECT n FROM dblink('c', 'SELECT count(*) FROM zepra.clausula_in') AS t(n bigint)) = 0,
    'new connection sees old rows';
  ASSERT (SELECT n FROM dblink('c', 'SELECT count(*) FROM zepra.zepra_session') AS t(n bigint)) = 0,
    'new connection sees old session rows';
  PERFORM dblink_exec('c', 'INSERT INTO ZEPRA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 4 , 1 )');

  ASSERT NOT EXISTS (SELECT 1 FROM zepra.clausula_in_conexao WHERE sessao = v_b), 'rows of B not cleaned';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra.zepra_session_conexao WHERE sessao = v_b), 'session rows of B not cleaned';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao_conexao WHERE sessao = v_b),
    'accounting rows of B not cleaned';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra.clausula_in_conexao WHERE sessao = pg_backend_pid()::text || ':1'),
    'rows of the earlier connection with the same pid not cleaned';
  ASSERT (SELECT count(*) FROM zepra.clausula_in_conexao WHERE sessao = v_a) = 1002, 'rows of A were cleaned';
  ASSERT (SELECT n FROM dblink('c', 'SELECT count(*) FROM zepra.clausula_in') AS t(n bigint)) = 1,
    'row of C';
  ASSERT zepra.limpa_sessoes_encerradas() = 0, 'second clean-up found rows';
  PERFORM dblink_disconnect('c');
END
$$;

-- A reconnection is a new connection: the rows of the previous one are not there. Its first
-- use runs in a transaction that is rolled back: the cached id goes with it and comes back
-- the same.
\connect
BEGIN;
INSERT INTO zepra.clausula_in (chave, numero) VALUES (1, 20);
SELECT current_setting('zepra.sessao') AS sessao_desfeita \gset
ROLLBACK;
INSERT INTO teste_estado VALUES ('desfeita', :'sessao_desfeita');
DO $$
DECLARE
  v_desfeita text := (SELECT valor FROM teste_estado WHERE chave = 'desfeita');
BEGIN
  ASSERT coalesce(current_setting('zepra.sessao', true), '') = '', 'cached id survived the rollback';
  ASSERT zepra.sessao_atual() = v_desfeita, 'id changed after rollback';
  ASSERT v_desfeita <> (SELECT valor FROM teste_estado WHERE chave = 'a'), 'same id after reconnect';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra.clausula_in), 'old list rows after reconnect';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra.zepra_session), 'old session rows after reconnect';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao), 'old accounting rows after reconnect';
  ASSERT EXISTS (SELECT 1 FROM zepra.clausula_in_conexao
                  WHERE sessao = (SELECT valor FROM teste_estado WHERE chave = 'a')),
    'the rows of the previous connection should still be stored (no clean-up ran)';
  INSERT INTO zepra.clausula_in (chave, numero) VALUES (1, 10);
  ASSERT (SELECT array_agg(numero) FROM zepra.clausula_in WHERE chave = 1) = ARRAY[10::bigint],
    'list after rollback';
END
$$;

-- The text forms the library binds convert under the session formats.
DO $$ BEGIN PERFORM zepra.set_nls_parameters(); END $$;
INSERT INTO zepra.clausula_in (chave, data) VALUES (2, '13/12/2026');
INSERT INTO zepra.clausula_in (chave, numero) VALUES (3, '42');
DO $$
BEGIN
  ASSERT (SELECT data FROM zepra.clausula_in WHERE chave = 2) = DATE '2026-12-13', 'dd/mm/yyyy into DATA';
  ASSERT (SELECT numero FROM zepra.clausula_in WHERE chave = 3) = 42, 'text into NUMERO';
END
$$;

-- Through the application role: lists work, the stored rows stay closed.
DO $$
BEGIN
  CREATE ROLE zepra_teste_sessao LOGIN IN ROLE zepra_user;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;
SET SESSION AUTHORIZATION zepra_teste_sessao;
SET ROLE zepra_user;
DO $$
BEGIN
  DELETE FROM zepra.clausula_in WHERE chave = 1;
  INSERT INTO zepra.clausula_in (chave, numero) VALUES (1, 77);
  ASSERT (SELECT array_agg(numero) FROM zepra.clausula_in WHERE chave = 1) = ARRAY[77::bigint],
    'list through zepra_user';
  BEGIN
    PERFORM count(*) FROM zepra.clausula_in_conexao;
    RAISE EXCEPTION 'zepra_user reads the stored rows of every connection';
  EXCEPTION WHEN insufficient_privilege THEN NULL;
  END;
END
$$;
RESET ROLE;
RESET SESSION AUTHORIZATION;
