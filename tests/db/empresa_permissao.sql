-- Current company of a connection (zepra_pkg_zepra.set_empresa / get_empresa) and the company
-- permission of the connected user (zepra.permissao_empresa).

INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES
  (1, 'Frigorífico Um'), (2, 'Frigorífico Dois'), (3, 'Frigorífico Três'), (4, 'Frigorífico Quatro');

CREATE TABLE teste_estado (chave text PRIMARY KEY, valor text);

-- set / get, per connection
DO $$
BEGIN
  ASSERT zepra_pkg_zepra.get_empresa() IS NULL, 'a company before any was set';
  PERFORM zepra_pkg_zepra.set_empresa(3);
  ASSERT zepra_pkg_zepra.get_empresa() = 3, 'set_empresa(3)';
  PERFORM zepra_pkg_zepra.set_empresa(2.0);
  ASSERT zepra_pkg_zepra.get_empresa() = 2, 'set_empresa with a decimal value';
  PERFORM zepra_pkg_zepra.set_empresa('4');
  ASSERT zepra_pkg_zepra.get_empresa() = 4, 'set_empresa with a text bind';
  ASSERT pg_typeof(zepra_pkg_zepra.get_empresa()) = 'integer'::regtype, 'get_empresa is an integer';
  PERFORM zepra_pkg_zepra.set_empresa(NULL);
  ASSERT zepra_pkg_zepra.get_empresa() IS NULL, 'set_empresa(NULL) clears';
  PERFORM zepra_pkg_zepra.set_empresa(1);
END
$$;

-- the company lasts for the connection, across transactions, and is not another connection's
BEGIN;
SELECT zepra_pkg_zepra.set_empresa(2) \gset
COMMIT;
DO $$
BEGIN
  ASSERT zepra_pkg_zepra.get_empresa() = 2, 'company lost after commit';
END
$$;
\connect
DO $$
BEGIN
  ASSERT zepra_pkg_zepra.get_empresa() IS NULL, 'company of the previous connection';
END
$$;

-- Permission: superusers everywhere (existing companies only); other users by their own rows
-- or by the rows of a role they belong to.
DO $$
BEGIN
  BEGIN
    CREATE ROLE zepra_teste_grupo_vendas NOLOGIN;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
  END;
  BEGIN
    CREATE ROLE zepra_teste_ana LOGIN IN ROLE zepra_user;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
  END;
  BEGIN
    CREATE ROLE zepra_teste_bia LOGIN IN ROLE zepra_user, zepra_teste_grupo_vendas;
  EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
  END;
END
$$;

INSERT INTO zepra.usuario_empresa (usuario, codigo_empresa) VALUES
  ('zepra_teste_ana', 1), ('zepra_teste_ana', 3), ('zepra_teste_grupo_vendas', 2),
  ('zepra_teste_bia', 4), ('role_que_nao_existe', 1);

CREATE TABLE teste_permissao (usuario text, empresa numeric, esperado integer);
INSERT INTO teste_permissao VALUES
  ('postgres', 1, 1), ('postgres', 4, 1), ('postgres', 99, 0), ('postgres', NULL, 0),
  ('zepra_teste_ana', 1, 1), ('zepra_teste_ana', 2, 0), ('zepra_teste_ana', 3, 1),
  ('zepra_teste_ana', 4, 0), ('zepra_teste_ana', 1.0, 1),
  ('zepra_teste_bia', 1, 0), ('zepra_teste_bia', 2, 1), ('zepra_teste_bia', 3, 0),
  ('zepra_teste_bia', 4, 1), ('zepra_teste_bia', 99, 0);
GRANT SELECT ON teste_permissao TO zepra_user;
GRANT SELECT, INSERT ON teste_estado TO zepra_user;

-- Each case runs with the case's user as the connected user (session_user) and the
-- application role enabled, as the library connects.
DO $$
DECLARE
  v_caso record;
  v_obtido integer;
BEGIN
  FOR v_caso IN SELECT * FROM teste_permissao ORDER BY usuario, empresa LOOP
    EXECUTE format('SET SESSION AUTHORIZATION %I', v_caso.usuario);
    IF v_caso.usuario <> 'postgres' THEN
      SET ROLE zepra_user;
    END IF;
    v_obtido := zepra.permissao_empresa(v_caso.empresa);
    RESET ROLE;
    RESET SESSION AUTHORIZATION;
    ASSERT v_obtido = v_caso.esperado,
      format('permissao_empresa(%s) for %s: %s, expected %s', v_caso.empresa, v_caso.usuario,
             v_obtido, v_caso.esperado);
  END LOOP;
END
$$;

-- The company list of the routing window for a user: only the permitted companies.
SET SESSION AUTHORIZATION zepra_teste_ana;
SET ROLE zepra_user;
INSERT INTO teste_estado
SELECT 'empresas_ana', string_agg(codigo_empresa::text, ',' ORDER BY codigo_empresa)
  FROM zepra_fis.empresa
 WHERE zepra.permissao_empresa(empresa.codigo_empresa) = 1;
RESET ROLE;
RESET SESSION AUTHORIZATION;
DO $$
BEGIN
  ASSERT (SELECT valor FROM teste_estado WHERE chave = 'empresas_ana') = '1,3', 'company list of ana';
END
$$;
