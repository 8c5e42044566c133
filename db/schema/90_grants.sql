-- Privileges of the application role zepra_user (see 00_roles_schemas.sql).
-- The module reads and writes the ERP tables, takes sequence values and runs the routines.
-- It reaches the per-connection tables only through their views (the *_conexao tables and
-- the pending accounting list stay closed), and only reads the permission and message
-- catalogues, which the administrator maintains.

GRANT USAGE ON SCHEMA zepra, zepra_ven, zepra_fin, zepra_fis, zepra_fro, zepra_mat, zepra_nfe,
  zepra_rh, zepra_pkg_zepra, zepra_pkg_erro, zepra_ven_pkg_entidade, zepra_ven_pkg_romaneio,
  zepra_fis_pkg_inconsistencia_contabil
  TO zepra_user;

GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA zepra, zepra_ven, zepra_fin,
  zepra_fis, zepra_fro, zepra_mat, zepra_nfe, zepra_rh
  TO zepra_user;

REVOKE ALL ON zepra.clausula_in_conexao, zepra.zepra_session_conexao,
  zepra_fis.inconsistencia_contabilizacao_conexao, zepra_fis.inconsistencia_contabil_pendente
  FROM zepra_user;
REVOKE INSERT, UPDATE, DELETE ON zepra.usuario_empresa, zepra.mensagem_erro FROM zepra_user;
REVOKE UPDATE, DELETE ON zepra_mat.integracao_log FROM zepra_user;
-- the undo journals are written by their triggers and only read
REVOKE UPDATE, DELETE ON zepra_ven.retorno_roteirizador_desfeito, zepra_ven.pedido_romaneio_desfeito
  FROM zepra_user;

GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA zepra, zepra_ven, zepra_fin, zepra_fis,
  zepra_fro, zepra_mat, zepra_nfe, zepra_rh
  TO zepra_user;

GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA zepra, zepra_fro, zepra_pkg_zepra, zepra_pkg_erro,
  zepra_ven_pkg_entidade, zepra_ven_pkg_romaneio, zepra_fis_pkg_inconsistencia_contabil
  TO zepra_user;
