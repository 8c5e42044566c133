-- Schema ZEPRA_MAT: states, product families, groups and materials, suppliers, outgoing
-- invoices and their returns, and the trip-monitoring integration settings and call log.

CREATE SEQUENCE zepra_mat.sq_integracao_log;

-- UF 'EX' stands for abroad.
CREATE TABLE zepra_mat.estado (
  uf varchar(2) PRIMARY KEY,
  nome varchar(60) NOT NULL,
  codigo_ibge integer
);

CREATE TABLE zepra_mat.familia (
  codigo_familia integer PRIMARY KEY,
  descricao varchar(60) NOT NULL,
  ativo smallint NOT NULL DEFAULT 1
);

-- A group code is unique within its family; the lists address a group by the pair.
CREATE TABLE zepra_mat.grupo (
  codigo_familia integer NOT NULL,
  codigo_grupo integer NOT NULL,
  descricao varchar(60) NOT NULL,
  ativo smallint NOT NULL DEFAULT 1,
  CONSTRAINT grupo_pk PRIMARY KEY (codigo_familia, codigo_grupo)
);

CREATE TABLE zepra_mat.material (
  codigo_material integer PRIMARY KEY,
  descricao varchar(100),
  codigo_familia integer,
  codigo_grupo integer
);
CREATE INDEX material_familia_grupo_ix ON zepra_mat.material (codigo_familia, codigo_grupo);

CREATE TABLE zepra_mat.fornecedor (
  codigo_fornecedor integer PRIMARY KEY,
  id_entidade integer,
  situacao varchar(1) NOT NULL DEFAULT 'A'
);
CREATE INDEX fornecedor_entidade_ix ON zepra_mat.fornecedor (id_entidade);

-- Outgoing invoices (commercial side); the electronic document is ZEPRA_NFE.NOTA_FISCAL.
CREATE TABLE zepra_mat.nota_saida (
  sequencial_nota_saida integer PRIMARY KEY,
  codigo_empresa integer NOT NULL,
  sequencial_romaneio integer,
  sequencial_pedido bigint,
  codigo_cliente integer,
  numero_nota integer,
  serie varchar(3),
  data_emissao date,
  uf_origem varchar(2),
  uf_destino varchar(2),
  peso_bruto numeric NOT NULL DEFAULT 0,
  peso_liquido numeric NOT NULL DEFAULT 0,
  valor_total numeric NOT NULL DEFAULT 0,
  quantidade_volumes numeric NOT NULL DEFAULT 0,
  situacao varchar(1) NOT NULL DEFAULT 'A'
);
CREATE INDEX nota_saida_romaneio_ix ON zepra_mat.nota_saida (sequencial_romaneio);
CREATE INDEX nota_saida_pedido_ix ON zepra_mat.nota_saida (sequencial_pedido);

CREATE TABLE zepra_mat.nota_devolucao (
  id_nota_devolucao integer PRIMARY KEY,
  sequencial_nota_saida integer NOT NULL,
  codigo_empresa integer,
  data date,
  numero_nota integer
);
CREATE INDEX nota_devolucao_nota_saida_ix ON zepra_mat.nota_devolucao (sequencial_nota_saida);

-- "Console de Integração": one row per external API ...
CREATE TABLE zepra_mat.integracao_api (
  id_integracao_api integer PRIMARY KEY,
  nome varchar(100) NOT NULL,
  dominio varchar(100),
  usuario varchar(100),
  senha varchar(255),
  token text,
  url varchar(500)
);

-- ... and one per operation of an API. ponteiro_integracao is text "dd/mm/yyyy hh:mm:ss".
CREATE TABLE zepra_mat.integracao_recurso (
  id_integracao_recurso integer PRIMARY KEY,
  id_integracao_api integer NOT NULL,
  nome_recurso varchar(100) NOT NULL,
  stored_procedure varchar(500),
  ponteiro_integracao varchar(19),
  frequencia integer
);
CREATE UNIQUE INDEX integracao_recurso_nome_uk
  ON zepra_mat.integracao_recurso (id_integracao_api, upper(nome_recurso));

-- One row per external call. timestamp_log is text "dd/mm/yyyy hh:mm:ss" (local time).
CREATE TABLE zepra_mat.integracao_log (
  id_integracao_log bigint PRIMARY KEY DEFAULT nextval('zepra_mat.sq_integracao_log'),
  id_integracao_recurso integer NOT NULL,
  timestamp_log varchar(19),
  identificador varchar(500),
  chave varchar(100),
  situacao varchar(50),
  json_envio text,
  json_retorno text,
  mensagem_retorno text,
  resolve_integracao smallint NOT NULL DEFAULT 0
);
ALTER SEQUENCE zepra_mat.sq_integracao_log OWNED BY zepra_mat.integracao_log.id_integracao_log;
CREATE INDEX integracao_log_recurso_ix ON zepra_mat.integracao_log (id_integracao_recurso);
CREATE INDEX integracao_log_chave_ix ON zepra_mat.integracao_log (chave);
