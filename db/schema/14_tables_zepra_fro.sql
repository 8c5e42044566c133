-- Schema ZEPRA_FRO: the fleet (vehicles and their models, denominations, owners and fleet
-- types) and the fleet expenses (trip expense launches and their items).
-- EQUIPAMENTO.TIPO_RODADO is the wheel-type code '00'..'05'. The plate lookups of the route
-- imports compare normalised plates; the expression indexes below match their forms exactly.

CREATE SEQUENCE zepra_fro.sq_lancamento_despesa;
CREATE SEQUENCE zepra_fro.sq_item_lancamento_despesa;

CREATE TABLE zepra_fro.modelo (
  codigo_modelo integer PRIMARY KEY,
  descricao varchar(60) NOT NULL
);

CREATE TABLE zepra_fro.denominacao (
  codigo_denominacao integer PRIMARY KEY,
  descricao varchar(60) NOT NULL
);

CREATE TABLE zepra_fro.proprietario (
  codigo_proprietario integer PRIMARY KEY,
  descricao varchar(100) NOT NULL,
  cnpj_cpf varchar(20),
  id_entidade integer,
  id_integracao_ravex varchar(50)
);

CREATE TABLE zepra_fro.tipo_frota (
  codigo_tipo integer PRIMARY KEY,
  descricao varchar(60) NOT NULL,
  capacidade_m3 numeric,
  capacidade_kg numeric,
  id_integracao_ravex varchar(50)
);

CREATE TABLE zepra_fro.equipamento (
  codigo_equipamento integer PRIMARY KEY,
  numero_placa varchar(10),
  uf_placa varchar(2),
  ativo_inativo varchar(1) NOT NULL DEFAULT 'A',
  codigo_modelo integer,
  codigo_denominacao integer,
  codigo_proprietario integer,
  codigo_tipo integer,
  id_bem integer,
  frota varchar(20),
  tipo_rodado varchar(2),
  tara_kg numeric,
  capacidade_carga numeric,
  capacidade_m3 numeric,
  id_integracao_ravex varchar(50),
  id_integracao_trafegus bigint
);
CREATE INDEX equipamento_placa_ix ON zepra_fro.equipamento (numero_placa);
-- Pathfind and Ravex: REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ')
CREATE INDEX equipamento_placa_espaco_ix
  ON zepra_fro.equipamento (replace(btrim(numero_placa), '-', ' '));
-- Visilog: REPLACE(REPLACE(E.NUMERO_PLACA,'-', ''), ' ', '')
CREATE INDEX equipamento_placa_compacta_ix
  ON zepra_fro.equipamento (replace(replace(numero_placa, '-', ''), ' ', ''));
-- Roadnet: REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','')
CREATE INDEX equipamento_placa_compacta_trim_ix
  ON zepra_fro.equipamento (replace(replace(btrim(numero_placa), '-', ''), ' ', ''));

CREATE TABLE zepra_fro.tipo_despesa (
  sequencial_tipo_despesa integer PRIMARY KEY,
  descricao varchar(60) NOT NULL,
  id_grupo_despesa integer,
  necessita_aprovacao smallint NOT NULL DEFAULT 0
);

-- One expense launch per trip (manifest). Trip dates are days.
CREATE TABLE zepra_fro.lancamento_despesa (
  sequencial_controle integer PRIMARY KEY DEFAULT nextval('zepra_fro.sq_lancamento_despesa'),
  codigo_equipamento integer,
  codigo_proprietario integer,
  data_viagem date,
  data_final_viagem date,
  quantidade_entrega integer,
  km_inicial numeric(12,3),
  km_final numeric(12,3),
  sequencial_romaneio integer,
  id_categoria_viagem integer
);
ALTER SEQUENCE zepra_fro.sq_lancamento_despesa
  OWNED BY zepra_fro.lancamento_despesa.sequencial_controle;
CREATE INDEX lancamento_despesa_romaneio_ix ON zepra_fro.lancamento_despesa (sequencial_romaneio);

-- One item per launch and expense type.
CREATE TABLE zepra_fro.item_lancamento_despesa (
  sequencial_item_lancamento integer PRIMARY KEY
    DEFAULT nextval('zepra_fro.sq_item_lancamento_despesa'),
  sequencial_controle integer NOT NULL,
  sequencial_tipo_despesa integer NOT NULL,
  data_ocorrencia date,
  valor_despesa numeric,
  id_grupo_despesa integer,
  origem varchar(1),
  codigo_fornecedor integer,
  situacao_aprovacao varchar(1),
  data_criacao timestamp(0),
  usuario_criacao varchar(63),
  CONSTRAINT item_lancamento_despesa_tipo_uk UNIQUE (sequencial_controle, sequencial_tipo_despesa)
);
ALTER SEQUENCE zepra_fro.sq_item_lancamento_despesa
  OWNED BY zepra_fro.item_lancamento_despesa.sequencial_item_lancamento;
