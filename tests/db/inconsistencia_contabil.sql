-- Package ZEPRA_FIS.PKG_INCONSISTENCIA_CONTABIL: an accounting run records its inconsistencies,
-- fails with the CTB_ONLINE marker, grava_inconsistencia moves them into
-- ZEPRA_FIS.INCONSISTENCIA_CONTABILIZACAO, zera_inconsistencia resets the state; all per
-- connection. The statements are those of the error window's accounting branch.
\o /dev/null

CREATE EXTENSION IF NOT EXISTS dblink;
CREATE FUNCTION teste_conexao() RETURNS text LANGUAGE sql AS $$
  SELECT format('host=%s port=%s dbname=%s user=%s',
                split_part(current_setting('unix_socket_directories'), ',', 1),
                current_setting('port'), current_database(), session_user)
$$;

-- the run finds three problems (committed statements, as a run that fails afterwards)
SELECT zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(1, DATE '2026-12-13', 'NF 10', 'NFS', '10', 'Conta contábil do cliente não configurada.');
SELECT zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(1, DATE '2026-12-12', 'NF 11', 'NFS', '11', repeat('x', 300));
SELECT zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(2, DATE '2026-12-13', 'DUP 5', 'DUP', '5', 'Histórico padrão inexistente.');

DO $$
DECLARE
  v_mensagem text;
BEGIN
  -- another connection runs its own accounting at the same time
  PERFORM dblink_connect('b', teste_conexao());
  PERFORM * FROM dblink('b', $q$SELECT 1 FROM zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(3, DATE '2026-12-01', 'B', 'NFE', '1', 'da outra conexão')$q$) AS t(n integer);

  -- the failing run raises the accounting marker
  BEGIN
    PERFORM zepra_fis_pkg_inconsistencia_contabil.verifica_inconsistencia();
    RAISE EXCEPTION 'no accounting error raised';
  EXCEPTION WHEN raise_exception THEN
    GET STACKED DIAGNOSTICS v_mensagem = MESSAGE_TEXT;
    ASSERT position('CTB_ONLINE' IN v_mensagem) > 0, 'marker missing: ' || v_mensagem;
    ASSERT v_mensagem LIKE '%3 inconsistência(s)%', 'count missing: ' || v_mensagem;
  END;
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao), 'shown before grava';

  -- "BEGIN  ZEPRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"
  PERFORM zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia();
  ASSERT (SELECT string_agg(codigo_empresa || '/' || data || '/' || chave || '/' || especie || '/' || documento, ','
                            ORDER BY data, especie, documento)
            FROM zepra_fis.inconsistencia_contabilizacao)
         = '1/2026-12-12/NF 11/NFS/11,2/2026-12-13/DUP 5/DUP/5,1/2026-12-13/NF 10/NFS/10',
    'rows of Q_Inconsistencia';
  ASSERT (SELECT substr(i.descricao_erro, 1, 250) FROM zepra_fis.inconsistencia_contabilizacao i
           WHERE i.documento = '11') = repeat('x', 250), 'description cut for the grid';
  ASSERT (SELECT length(descricao_erro) FROM zepra_fis.inconsistencia_contabilizacao
           WHERE documento = '11') = 300, 'full description kept for the report';
  -- moved, not copied: a second grava adds nothing and the run no longer fails
  PERFORM zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia();
  ASSERT (SELECT count(*) FROM zepra_fis.inconsistencia_contabilizacao) = 3, 'grava copied twice';
  PERFORM zepra_fis_pkg_inconsistencia_contabil.verifica_inconsistencia();

  -- the other connection neither sees nor lost anything
  ASSERT (SELECT n FROM dblink('b', 'SELECT count(*) FROM zepra_fis.inconsistencia_contabilizacao') AS t(n bigint)) = 0,
    'other connection sees the inconsistencies';
  PERFORM * FROM dblink('b', 'SELECT 1 FROM zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia()') AS t(n integer);
  ASSERT (SELECT v FROM dblink('b', 'SELECT string_agg(chave, '','') FROM zepra_fis.inconsistencia_contabilizacao') AS t(v text)) = 'B',
    'other connection lost its pending inconsistency';
  ASSERT (SELECT count(*) FROM zepra_fis.inconsistencia_contabilizacao) = 3, 'other connection''s grava reached this one';

  -- "BEGIN  ZEPRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE ZEPRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
  PERFORM zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(1, DATE '2026-12-14', 'NF 12', 'NFS', '12', 'pendente');
  PERFORM zepra_fis_pkg_inconsistencia_contabil.zera_inconsistencia();
  DELETE FROM zepra_fis.inconsistencia_contabilizacao;
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao), 'table not emptied';
  PERFORM zepra_fis_pkg_inconsistencia_contabil.verifica_inconsistencia();  -- nothing pending after zera
  PERFORM zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia();
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao), 'zera left pending rows';
  ASSERT (SELECT n FROM dblink('b', 'SELECT count(*) FROM zepra_fis.inconsistencia_contabilizacao') AS t(n bigint)) = 1,
    'the clean-up of this connection emptied the other one';
  PERFORM dblink_disconnect('b');
END
$$;

-- The same through the application role.
DO $$
BEGIN
  CREATE ROLE zepra_teste_contabil LOGIN IN ROLE zepra_user;
EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
END
$$;
SET SESSION AUTHORIZATION zepra_teste_contabil;
SET ROLE zepra_user;
DO $$
BEGIN
  PERFORM zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(1, DATE '2026-12-13', 'K', 'NFS', '1', 'x');
  PERFORM zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia();
  ASSERT (SELECT count(*) FROM zepra_fis.inconsistencia_contabilizacao) = 1, 'grava through zepra_user';
  PERFORM zepra_fis_pkg_inconsistencia_contabil.zera_inconsistencia();
  DELETE FROM zepra_fis.inconsistencia_contabilizacao;
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_fis.inconsistencia_contabilizacao), 'delete through zepra_user';
END
$$;
RESET ROLE;
RESET SESSION AUTHORIZATION;
