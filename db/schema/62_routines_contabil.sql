-- Package ZEPRA_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies of a failed on-line
-- accounting run. While it runs, the accounting process records what it finds with
-- adiciona_inconsistencia (a pending list of the connection); when it fails it raises an error
-- carrying the marker CTB_ONLINE (verifica_inconsistencia). The error window then calls
-- grava_inconsistencia, which moves the pending list into ZEPRA_FIS.INCONSISTENCIA_CONTABILIZACAO
-- (per connection) for display, and finally zera_inconsistencia and a DELETE of that table.
-- The pending rows must be committed before the error is raised (a rollback takes them away).
-- The pending list has no view: the routines are security definers that touch only the rows
-- of the calling connection. Naming rule of the routines: see 60_routines_zepra.sql.

CREATE FUNCTION zepra_fis_pkg_inconsistencia_contabil.adiciona_inconsistencia(
    p_codigo_empresa numeric, p_data date, p_chave text, p_especie text, p_documento text,
    p_descricao_erro text)
  RETURNS void
  LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
  INSERT INTO zepra_fis.inconsistencia_contabil_pendente
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (p_codigo_empresa, p_data, p_chave, p_especie, p_documento, p_descricao_erro)
$$;

-- Raises the accounting error when the connection has pending inconsistencies.
CREATE FUNCTION zepra_fis_pkg_inconsistencia_contabil.verifica_inconsistencia() RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
  v_quantidade integer;
BEGIN
  SELECT count(*) INTO v_quantidade
    FROM zepra_fis.inconsistencia_contabil_pendente
   WHERE sessao = zepra.sessao_atual();
  IF v_quantidade > 0 THEN
    RAISE EXCEPTION 'CTB_ONLINE: a contabilização encontrou % inconsistência(s).', v_quantidade;
  END IF;
END
$$;

-- Moves the connection's pending inconsistencies into INCONSISTENCIA_CONTABILIZACAO, in the
-- order they were found.
CREATE FUNCTION zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  WITH movidas AS (
    DELETE FROM zepra_fis.inconsistencia_contabil_pendente
     WHERE sessao = zepra.sessao_atual()
    RETURNING id_pendente, codigo_empresa, data, chave, especie, documento, descricao_erro
  )
  INSERT INTO zepra_fis.inconsistencia_contabilizacao
         (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM movidas
   ORDER BY id_pendente;
END
$$;

-- Forgets the connection's pending inconsistencies.
CREATE FUNCTION zepra_fis_pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
  LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp
AS $$
  DELETE FROM zepra_fis.inconsistencia_contabil_pendente WHERE sessao = zepra.sessao_atual()
$$;
