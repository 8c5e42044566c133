-- Demo data 1: states, towns, the six companies, who may work in them, their routing and
-- trip-monitoring parameters, their NF-e manager settings, the companies registered as
-- suppliers (toll expenses) and the fleet expense types.
-- Company -> routing layout: 1 Roteirizador, 2 Visilog, 3 Pathfind, 4 Ravex 2.0, 5 Roadnet,
-- 6 without a parameter row. See db/demo/README.md.

INSERT INTO zepra_mat.estado (uf, nome, codigo_ibge) VALUES
  ('AC', 'Acre', 12), ('AL', 'Alagoas', 27), ('AP', 'Amapá', 16), ('AM', 'Amazonas', 13),
  ('BA', 'Bahia', 29), ('CE', 'Ceará', 23), ('DF', 'Distrito Federal', 53),
  ('ES', 'Espírito Santo', 32), ('GO', 'Goiás', 52), ('MA', 'Maranhão', 21),
  ('MT', 'Mato Grosso', 51), ('MS', 'Mato Grosso do Sul', 50), ('MG', 'Minas Gerais', 31),
  ('PA', 'Pará', 15), ('PB', 'Paraíba', 25), ('PR', 'Paraná', 41), ('PE', 'Pernambuco', 26),
  ('PI', 'Piauí', 22), ('RJ', 'Rio de Janeiro', 33), ('RN', 'Rio Grande do Norte', 24),
  ('RS', 'Rio Grande do Sul', 43), ('RO', 'Rondônia', 11), ('RR', 'Roraima', 14),
  ('SC', 'Santa Catarina', 42), ('SP', 'São Paulo', 35), ('SE', 'Sergipe', 28),
  ('TO', 'Tocantins', 17),
  ('EX', 'Exterior', NULL);

INSERT INTO zepra_fin.cidade (codigo_cidade, descricao, uf, codigo_municipio_ibge) VALUES
  (1, 'CHAPECÓ', 'SC', 4204202),
  (2, 'CONCÓRDIA', 'SC', 4204301),
  (3, 'CAMPINAS', 'SP', 3509502),
  (4, 'UBERLÂNDIA', 'MG', 3170206),
  (5, 'RECIFE', 'PE', 2611606),
  (6, 'CUIABÁ', 'MT', 5103403),
  (7, 'SÃO PAULO', 'SP', 3550308),
  (8, 'BELO HORIZONTE', 'MG', 3106200),
  (9, 'CURITIBA', 'PR', 4106902),
  (10, 'PORTO ALEGRE', 'RS', 4314902),
  (11, 'FLORIANÓPOLIS', 'SC', 4205407),
  (12, 'RIO DE JANEIRO', 'RJ', 3304557),
  (13, 'NITERÓI', 'RJ', 3303302),
  (14, 'SALVADOR', 'BA', 2927408),
  (15, 'GOIÂNIA', 'GO', 5208707),
  (16, 'JABOATÃO DOS GUARARAPES', 'PE', 2607901),
  (17, 'CONTAGEM', 'MG', 3118601),
  (18, 'JOINVILLE', 'SC', 4209102);

-- Each company is also an entity (the supplier lookup of the toll posting matches the
-- entity's document with the company's CGC as typed).
INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
  (1, 'ZEPRA ALIMENTOS S.A.', '82.345.678/0001-70', 'J'),
  (2, 'ZEPRA ALIMENTOS S.A. - FILIAL CONCÓRDIA', '82.345.678/0002-51', 'J'),
  (3, 'ZEPRA ALIMENTOS S.A. - FILIAL CAMPINAS', '82.345.678/0003-32', 'J'),
  (4, 'ZEPRA ALIMENTOS S.A. - FILIAL UBERLÂNDIA', '82.345.678/0004-13', 'J'),
  (5, 'ZEPRA ALIMENTOS S.A. - FILIAL RECIFE', '82.345.678/0005-02', 'J'),
  (6, 'ZEPRA ALIMENTOS S.A. - FILIAL CUIABÁ', '82.345.678/0006-85', 'J');

INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc,
    inscricao_estadual, endereco, numero, complemento, bairro, cidade, uf, cep,
    codigo_municipio_ibge, telefone) VALUES
  (1, 'ZEPRA ALIMENTOS S.A.', 'ZEPRA CHAPECÓ', '82.345.678/0001-70', '254.123.401',
   'Rodovia SC-283, Km 12', 'S/N', 'Distrito Industrial', 'Engenho Braun', 'CHAPECÓ', 'SC',
   '89809-000', 4204202, '(49) 3321-4000'),
  (2, 'ZEPRA ALIMENTOS S.A. - FILIAL CONCÓRDIA', 'ZEPRA CONCÓRDIA', '82.345.678/0002-51',
   '254.123.402', 'Rua Marechal Deodoro', '1200', NULL, 'Centro', 'CONCÓRDIA', 'SC',
   '89700-000', 4204301, '(49) 3442-1000'),
  (3, 'ZEPRA ALIMENTOS S.A. - FILIAL CAMPINAS', 'ZEPRA CAMPINAS', '82.345.678/0003-32',
   '244.876.530.113', 'Rodovia Anhanguera, Km 98', '9800', 'Galpão 4', 'Jardim Nova Europa',
   'CAMPINAS', 'SP', '13065-900', 3509502, '(19) 3772-5500'),
  (4, 'ZEPRA ALIMENTOS S.A. - FILIAL UBERLÂNDIA', 'ZEPRA UBERLÂNDIA', '82.345.678/0004-13',
   '702.334.556.0077', 'Avenida José Andraus Gassani', '4500', NULL, 'Distrito Industrial',
   'UBERLÂNDIA', 'MG', '38402-322', 3170206, '(34) 3213-8800'),
  (5, 'ZEPRA ALIMENTOS S.A. - FILIAL RECIFE', 'ZEPRA RECIFE', '82.345.678/0005-02',
   '0321456-78', 'Avenida Recife', '5050', NULL, 'Areias', 'RECIFE', 'PE', '50870-000',
   2611606, '(81) 3455-6600'),
  (6, 'ZEPRA ALIMENTOS S.A. - FILIAL CUIABÁ', 'ZEPRA CUIABÁ', '82.345.678/0006-85',
   '13.456.789-0', 'Avenida Fernando Corrêa da Costa', '2300', NULL, 'Coxipó', 'CUIABÁ', 'MT',
   '78060-900', 5103403, '(65) 3611-7700');

-- Every company for the superuser that loads and runs the demo and for the application role
-- (its members inherit the rows).
INSERT INTO zepra.usuario_empresa (usuario, codigo_empresa)
SELECT u.usuario, e.codigo_empresa
  FROM (VALUES ('postgres'), ('zepra_user')) u (usuario)
 CROSS JOIN zepra_fis.empresa e;

-- The companies registered as suppliers (toll expense items name them).
INSERT INTO zepra_mat.fornecedor (codigo_fornecedor, id_entidade, situacao) VALUES
  (1, 1, 'A'), (2, 2, 'A'), (3, 3, 'A'), (4, 4, 'A'), (5, 5, 'A');

INSERT INTO zepra_fro.tipo_despesa (sequencial_tipo_despesa, descricao, id_grupo_despesa,
    necessita_aprovacao) VALUES
  (1, 'PEDÁGIO', 3, 0),
  (2, 'PEDÁGIO (COM APROVAÇÃO)', 3, 1),
  (3, 'COMBUSTÍVEL', 1, 0),
  (4, 'DIÁRIA DE MOTORISTA', 2, 1);

-- Routing and trip-monitoring parameters. The trip-monitoring window always reads company 1's
-- row, so company 1 carries the Ravex ("X") settings that company 4's hand-offs need.
-- API ids: 1 Pathfind, 2 Trafegus, 3 Ravex (07_integracao.sql).
INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados,
    roteirizar_pedidos_filtro, roteirizar_pedidos, caminho_gravacao_arquivo_exp, frete_padrao,
    id_tipo_despesa_pedagio, id_categoria_viagem, atualizar_coordenadas_cliente,
    utiliza_monitoramento_viagem, layout_integracao, usuario_ws_visilog, senha_ws_visilog,
    id_api_carga_pathfind, id_api_carga_trafegus, codigo_pgr_padrao, id_api_ravex,
    id_empresa_ravex, id_embarcador_ravex) VALUES
  (1, 1, 'T', 'L', '/tmp/zepra-demo/1/exportacao', '0', 1, 1, 0,
   1, 'X', NULL, NULL, 1, 2, '1001', 3, '101', '9001'),
  (2, 2, 'E', 'L', '/tmp/zepra-demo/2/exportacao', '1', 1, 1, 0,
   1, 'T', 'demo', 'demo', 1, 2, '1002', 3, '102', '9001'),
  (3, 3, 'T', 'L', '/tmp/zepra-demo/3/exportacao', '1', 1, 1, 1,
   0, 'P', NULL, NULL, 1, 2, '1003', 3, '103', '9001'),
  (4, 4, 'T', 'L', '/tmp/zepra-demo/4/exportacao', '0', 1, 1, 0,
   1, 'X', NULL, NULL, 1, 2, '1004', 3, '104', '9001'),
  (5, 5, 'F', 'F', '/tmp/zepra-demo/5/exportacao', NULL, NULL, NULL, 0,
   1, 'T', NULL, NULL, 1, 2, '1005', 3, '105', '9001');

-- NF-e manager service (taxpayer registry query): the fake service on 127.0.0.1:18084.
-- Company 6 has none ("Parametros NFE não configurado para a empresa").
INSERT INTO zepra_nfe.parametros (codigo_empresa, edoc_host, edoc_porta, edoc_grupo,
    edoc_usuario, edoc_senha)
SELECT codigo_empresa, '127.0.0.1', 18084, 'DEMO', 'demo', 'demo'
  FROM zepra_fis.empresa
 WHERE codigo_empresa BETWEEN 1 AND 5;
