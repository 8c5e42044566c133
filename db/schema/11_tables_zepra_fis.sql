-- Schema ZEPRA_FIS: companies, fixed assets and transport documents (CT-e).
-- The accounting inconsistency tables are per connection, see 50_session.sql.

CREATE TABLE zepra_fis.empresa (
  codigo_empresa integer PRIMARY KEY,
  razao_social varchar(100) NOT NULL,
  nome_fantasia varchar(60),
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
  telefone varchar(20)
);
CREATE INDEX empresa_cgc_ix ON zepra_fis.empresa (cgc);

CREATE TABLE zepra_fis.bem (
  id_bem integer PRIMARY KEY,
  codigo_empresa integer,
  descricao varchar(100),
  numero_patrimonio varchar(20)
);

-- Transport documents of a trip and the orders / outgoing invoices they cover.
CREATE TABLE zepra_fis.cte_viagem (
  id_cte integer PRIMARY KEY,
  codigo_empresa integer NOT NULL,
  sequencial_romaneio integer,
  numero_documento integer NOT NULL,
  serie varchar(3),
  data_emissao timestamp(0),
  valor_prestacao_servico_total numeric NOT NULL DEFAULT 0,
  situacao varchar(1) NOT NULL DEFAULT 'A',
  chave_acesso varchar(44)
);
CREATE INDEX cte_viagem_romaneio_ix ON zepra_fis.cte_viagem (sequencial_romaneio);

CREATE TABLE zepra_fis.cte_viagem_pedido (
  id_cte_viagem_pedido integer PRIMARY KEY,
  id_cte integer NOT NULL,
  sequencial_pedido bigint,
  sequencial_nota_saida integer
);
CREATE INDEX cte_viagem_pedido_cte_ix ON zepra_fis.cte_viagem_pedido (id_cte);
CREATE INDEX cte_viagem_pedido_pedido_ix ON zepra_fis.cte_viagem_pedido (sequencial_pedido);
CREATE INDEX cte_viagem_pedido_nota_ix ON zepra_fis.cte_viagem_pedido (sequencial_nota_saida);
