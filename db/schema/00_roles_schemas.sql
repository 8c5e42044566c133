-- Roles and schemas of the ERP database port.
-- Roles are cluster-wide, so they are created only when missing; the same file can be applied
-- to every database of a cluster (template, demo, test clones).
-- zepra_user is the application role: login roles of the workstations are made members of it
-- (GRANT zepra_user TO some_login) and the library enables it with SET ROLE zepra_user.
-- No password lives here: login roles and their passwords belong to the installation.

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zepra_user') THEN
    CREATE ROLE zepra_user NOLOGIN;
  END IF;
END
$$;

-- ERP data schemas
CREATE SCHEMA IF NOT EXISTS zepra;
CREATE SCHEMA IF NOT EXISTS zepra_ven;
CREATE SCHEMA IF NOT EXISTS zepra_fin;
CREATE SCHEMA IF NOT EXISTS zepra_fis;
CREATE SCHEMA IF NOT EXISTS zepra_fro;
CREATE SCHEMA IF NOT EXISTS zepra_mat;
CREATE SCHEMA IF NOT EXISTS zepra_nfe;
CREATE SCHEMA IF NOT EXISTS zepra_rh;

-- Oracle packages: routine R of package P in schema S is the function s_p.r(...)
CREATE SCHEMA IF NOT EXISTS zepra_pkg_zepra;
CREATE SCHEMA IF NOT EXISTS zepra_pkg_erro;
CREATE SCHEMA IF NOT EXISTS zepra_ven_pkg_entidade;
CREATE SCHEMA IF NOT EXISTS zepra_ven_pkg_romaneio;
CREATE SCHEMA IF NOT EXISTS zepra_fis_pkg_inconsistencia_contabil;
