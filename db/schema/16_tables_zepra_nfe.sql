-- Schema ZEPRA_NFE: settings of the company's NF-e manager service and the electronic
-- invoices (NF-e) with their items. SITUACAO 'A' = authorised.

CREATE TABLE zepra_nfe.parametros (
  codigo_empresa integer PRIMARY KEY,
  edoc_host varchar(255),
  edoc_porta integer,
  edoc_grupo varchar(60),
  edoc_usuario varchar(100),
  edoc_senha varchar(255)
);

CREATE TABLE zepra_nfe.nota_fiscal (
  id_nota_fiscal integer PRIMARY KEY,
  sequencial_nota_saida integer NOT NULL,
  numero integer NOT NULL,
  serie varchar(3),
  data_emissao timestamp(0),
  chave_acesso varchar(44),
  valor_total numeric,
  situacao varchar(1) NOT NULL DEFAULT 'A',
  id_integracao_monitoramento bigint
);
CREATE INDEX nota_fiscal_nota_saida_ix ON zepra_nfe.nota_fiscal (sequencial_nota_saida);

CREATE TABLE zepra_nfe.item_nota (
  id_item_nota integer PRIMARY KEY,
  id_nota_fiscal integer NOT NULL,
  sequencial_produto integer,
  codigo_produto varchar(60),
  descricao varchar(100),
  unidade varchar(10),
  quantidade numeric,
  valor_unitario numeric,
  id_integracao_monitoramento bigint
);
CREATE INDEX item_nota_nota_ix ON zepra_nfe.item_nota (id_nota_fiscal);
