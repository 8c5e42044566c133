-- Demo data 99: the demo rows carry explicit keys, so every sequence of the ERP schemas is
-- moved past the highest key of the column it feeds (the column that owns it). A manifest
-- number may also have been drawn for a route that was refused and never stored: those
-- numbers live on in the inconsistency rows and must not be drawn again.

DO $$
DECLARE
  v record;
  v_maximo bigint;
BEGIN
  FOR v IN
    SELECT s.oid::regclass AS sequencia, a.attrelid::regclass AS tabela, a.attname AS coluna
      FROM pg_class s
      JOIN pg_namespace n ON n.oid = s.relnamespace
      JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid
                      AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')
      JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid
     WHERE s.relkind = 'S'
       AND n.nspname IN ('zepra', 'zepra_ven', 'zepra_fin', 'zepra_fis', 'zepra_fro',
                         'zepra_mat', 'zepra_nfe', 'zepra_rh')
  LOOP
    EXECUTE format('SELECT max(%I) FROM %s', v.coluna, v.tabela) INTO v_maximo;
    IF v.sequencia = 'zepra_ven.sq_romaneio'::regclass THEN
      SELECT greatest(v_maximo, max(sequencial_romaneio)) INTO v_maximo
        FROM zepra_ven.retorno_roteirizador_inconsis;
    END IF;
    IF v_maximo IS NOT NULL THEN
      PERFORM setval(v.sequencia, v_maximo, true);
    END IF;
  END LOOP;
END
$$;
