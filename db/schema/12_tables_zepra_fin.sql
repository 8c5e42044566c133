-- Schema ZEPRA_FIN: clients, their delivery places, sales regions, representatives, client
-- types, towns, client occurrences and block history.
-- Street numbers are text (varchar(10)): "S/N" and "123A" exist. Coordinates are text as the
-- routing systems send them. CGC keeps the tax number as typed (with . / -); compare digits
-- with zepra.so_numero.

CREATE SEQUENCE zepra_fin.sq_cidade;
CREATE SEQUENCE zepra_fin.sq_ocorrencia_cliente;
CREATE SEQUENCE zepra_fin.sq_historico_bloqueio_cliente;

CREATE TABLE zepra_fin.regiao_venda (
  sequencial_regiao_venda integer PRIMARY KEY,
  nome varchar(60) NOT NULL
);

CREATE TABLE zepra_fin.representante (
  codigo_representante integer PRIMARY KEY,
  razao_social varchar(100),
  nome_fantasia varchar(60),
  id_entidade integer
);

CREATE TABLE zepra_fin.tipo_cadastro (
  id_tipo_cadastro integer PRIMARY KEY,
  codigo varchar(10),
  descricao varchar(60)
);

CREATE TABLE zepra_fin.tipo_cliente (
  sequencial_tipo_cliente integer PRIMARY KEY,
  descricao varchar(60) NOT NULL,
  id_integracao_ravex varchar(50)
);

CREATE TABLE zepra_fin.cliente (
  codigo_cliente integer PRIMARY KEY,
  razao_social varchar(100) NOT NULL,
  nome_fantazia varchar(100),
  tipo_pessoa varchar(1),
  cgc varchar(20),
  inscricao_estadual varchar(20),
  endereco varchar(100),
  numero varchar(20),
  complemento varchar(60),
  bairro varchar(60),
  cidade varchar(60),
  uf varchar(2),
  cep varchar(20),
  codigo_municipio_ibge integer,
  latitude varchar(20),
  longitude varchar(20),
  e_mail varchar(100),
  contato varchar(60),
  situacao varchar(1) NOT NULL DEFAULT 'A',
  id_entidade integer,
  sequencial_regiao_venda integer,
  sequencial_tipo_cliente integer,
  id_tipo_cadastro integer,
  id_integracao_ravex varchar(50)
);
CREATE INDEX cliente_cgc_ix ON zepra_fin.cliente (cgc);
CREATE INDEX cliente_entidade_ix ON zepra_fin.cliente (id_entidade);

CREATE TABLE zepra_fin.local_entrega (
  sequencial_local_entrega integer PRIMARY KEY,
  codigo_cliente integer NOT NULL,
  descricao varchar(60),
  endereco varchar(100),
  numero varchar(20),
  complemento varchar(60),
  bairro varchar(60),
  cidade varchar(60),
  uf varchar(2),
  cep varchar(20),
  codigo_municipio_ibge integer,
  latitude varchar(20),
  longitude varchar(20)
);
CREATE INDEX local_entrega_cliente_ix ON zepra_fin.local_entrega (codigo_cliente);

CREATE TABLE zepra_fin.cidade (
  codigo_cidade integer PRIMARY KEY DEFAULT nextval('zepra_fin.sq_cidade'),
  descricao varchar(60) NOT NULL,
  uf varchar(2) NOT NULL,
  codigo_municipio_ibge integer
);
ALTER SEQUENCE zepra_fin.sq_cidade OWNED BY zepra_fin.cidade.codigo_cidade;
CREATE INDEX cidade_ibge_uf_ix ON zepra_fin.cidade (codigo_municipio_ibge, uf);

CREATE TABLE zepra_fin.ocorrencia_cliente (
  sequencial_ocorrencia_cliente integer PRIMARY KEY
    DEFAULT nextval('zepra_fin.sq_ocorrencia_cliente'),
  codigo_cliente integer NOT NULL,
  data timestamp(0) NOT NULL,
  tipo_consulta varchar(1),
  tipo_ocorrencia smallint,
  historico varchar(500),
  data_criacao timestamp(0),
  usuario varchar(63),
  nome_arquivo varchar(255),
  arquivo text
);
ALTER SEQUENCE zepra_fin.sq_ocorrencia_cliente
  OWNED BY zepra_fin.ocorrencia_cliente.sequencial_ocorrencia_cliente;
CREATE INDEX ocorrencia_cliente_cliente_ix ON zepra_fin.ocorrencia_cliente (codigo_cliente);

CREATE TABLE zepra_fin.historico_bloqueio_cliente (
  id_historico_bloqueio integer PRIMARY KEY
    DEFAULT nextval('zepra_fin.sq_historico_bloqueio_cliente'),
  codigo_cliente integer NOT NULL,
  data timestamp(0) NOT NULL,
  motivo varchar(200),
  tipo varchar(1),
  usuario varchar(63),
  tipo_motivo smallint
);
ALTER SEQUENCE zepra_fin.sq_historico_bloqueio_cliente
  OWNED BY zepra_fin.historico_bloqueio_cliente.id_historico_bloqueio;
CREATE INDEX historico_bloqueio_cliente_ix ON zepra_fin.historico_bloqueio_cliente (codigo_cliente);
