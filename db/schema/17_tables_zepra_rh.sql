-- Schema ZEPRA_RH: employees (drivers and delivery assistants of the manifests).

CREATE TABLE zepra_rh.funcionario (
  codigo_funcionario integer PRIMARY KEY,
  id_entidade integer,
  nome varchar(100) NOT NULL,
  ativo smallint NOT NULL DEFAULT 1,
  id_motorista_trafegus bigint
);
CREATE INDEX funcionario_entidade_ix ON zepra_rh.funcionario (id_entidade);
