-- Small remittance fixture: company 70 (and 71 for the company filter), clients 7001-7006,
-- delivery places 7501-7502, representatives 71-72, products 7101-7105, orders 700001-700011,
-- vehicles 7201-7204. Loaded inside the test's transaction, which rolls it back.
INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES
  (70, 'EMPRESA REMESSA TESTE'), (71, 'OUTRA EMPRESA TESTE');
INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados, roteirizar_pedidos_filtro,
                                  roteirizar_pedidos, caminho_gravacao_arquivo_exp)
VALUES (70, 3, 'F', 'L', '/tmp/remessa-teste'), (71, 3, 'E', 'L', '/tmp/remessa-teste');

INSERT INTO zepra_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES (701, 'VAREJO01', 'VAREJO');

INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, cgc, endereco, numero, bairro, cidade, uf,
                               cep, latitude, longitude, situacao, id_tipo_cadastro) VALUES
  (7001, 'AÇOUGUE SÃO JOÃO & FILHOS LTDA', '12.345.678/0001-90', 'RUA DAS ACÁCIAS', '100', 'CENTRO',
   'FOZ DO IGUAÇU', 'PR', '85851-000', '-25.547812345', '-54.58822', 'A', 701),
  (7002, 'Mercearia Dona Çinha ç Cia', '98.765.432/0001-10', 'RUA SEM USO', '1', 'BAIRRO SEM USO',
   'CIDADE SEM USO', 'MG', '30000-000', '-19.9', '-43.9', 'I', NULL),
  (7003, 'IMPORTADORA DEL SUR S.A.', NULL, 'CALLE FLORIDA', '200', 'CENTRO', 'BUENOS AIRES', 'ex',
   'C1005', NULL, NULL, 'A', 701),
  (7004, 'CLIENTE SEM ESTADO LTDA', '22.222.222/0001-22', 'RUA A', '1', 'CENTRO', 'LUGAR NENHUM', NULL,
   NULL, NULL, NULL, 'A', 701),
  (7005, 'PADARIA RUA LONGA LTDA', '11.111.111/0001-11',
   'AVENIDA DOUTOR JOAQUIM NABUCO DE ARAUJO PINHEIRO MACHADO SUL', '123', 'MOINHOS DE VENTO',
   'PORTO ALEGRE', 'RS', '90570-020', '-30.0277', '-51.2287', 'A', 701),
  (7006, 'ZÉLIA BAR ME', NULL, 'RUA SEM NUMERO', NULL, 'JARDIM ÊXITO Ł', 'SALVADOR', 'BA',
   '40000-000', NULL, NULL, 'A', 701);

INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro,
                                     cidade, uf, cep, latitude, longitude) VALUES
  (7501, 7002, 'AV PAULISTA', '1500', 'BELA VISTA', 'SÃO PAULO', 'SP', '01310-100', '-23.5614', '-46.6559'),
  (7502, 7002, 'RUA XV DE NOVEMBRO', 'S/N', 'CENTRO', 'CAMPINAS', 'sp', '13010-000', NULL, NULL);

INSERT INTO zepra_fin.representante (codigo_representante, razao_social) VALUES
  (71, 'REPRESENTAÇÕES SÃO JOSÉ; LTDA'), (72, 'CARLOS & FILHO');

INSERT INTO zepra_mat.familia (codigo_familia, descricao) VALUES (70, 'BOVINOS'), (71, 'AVES');
INSERT INTO zepra_mat.grupo (codigo_familia, codigo_grupo, descricao) VALUES
  (70, 1, 'RESFRIADOS'), (70, 2, 'EMBUTIDOS'), (71, 1, 'RESFRIADOS');
INSERT INTO zepra_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) VALUES
  (7301, 'CARNE', 70, 1), (7302, 'LINGUICA', 70, 2), (7303, 'FRANGO', 71, 1), (7304, 'INATIVO', 70, 1);

INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,
                               sequencial_linha, quantidade_caixa, peso_bruto, peso_liquido,
                               codigo_unidade_medida, codigo_unidade_peso, tipo_classificacao, situacao) VALUES
  (7101, '1001', 'CARNE BOVINA ACÉM RESFRIADA EM PEÇAS KG', 7301, 10, 1, 1, 1, 'KG', 'KG', 'CCO', 0),
  (7102, '2001', 'LINGUIÇA TOSCANA CX 10KG', 7302, 20, 100, 10.5, 10, 'CX', 'KG', NULL, 0),
  (7103, '3001', 'FRANGO INTEIRO CONGELADO', 7303, 30, 0.5, -0.5, 2.2, 'UN', NULL, 'CCO', 0),
  (7104, '4001', 'PRODUTO INATIVO', 7304, 40, 1, 1, 1, 'KG', 'KG', 'CCO', 1),
  (7105, '5001', 'PRODUTO SEM PESO', 7301, 50, 1, NULL, NULL, 'KG', 'KG', NULL, 0);

INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
                              codigo_cliente_remessa, sequencial_local_entrega, codigo_representante,
                              situacao, fechado, data_emissao, data_entrega, data_faturamento) VALUES
  (700001, 11, 70, 7001, NULL, 0,    71, 'L', 1, '2026-12-10', '2026-12-14', '2026-12-11'),
  (700002, 2,  70, 7002, NULL, 7501, 72, 'L', 1, '2026-11-03', NULL,         '2026-11-04'),
  (700003, 3,  70, 7002, NULL, 7502, 71, 'L', 1, '2026-11-28', '2026-12-01', '2026-11-29'),
  (700004, 4,  70, 7003, NULL, 0,    72, 'L', 1, '2026-11-29', '2026-12-02', '2026-11-30'),
  (700005, 5,  70, 7004, NULL, 0,    NULL, 'L', 1, '2026-11-30', '2026-12-03', '2026-12-01'),
  (700006, 6,  70, 7001, NULL, 0,    72, 'L', 1, '2026-12-01', '2026-12-04', '2026-12-02'),
  (700007, 7,  71, 7001, NULL, 0,    72, 'L', 1, '2026-12-01', '2026-12-04', '2026-12-02'),
  (700008, 8,  70, 7005, NULL, 0,    72, 'L', 1, '2026-12-01', '2026-12-04', '2026-12-02'),
  (700009, 9,  70, 7006, NULL, 0,    72, 'L', 1, '2026-12-01', '2026-12-04', '2026-12-02'),
  (700010, 1,  70, 7006, 7001, 0,    72, 'L', 1, '2026-12-02', '2026-12-05', '2026-12-03'),
  (700011, 12, 70, 7006, NULL, 0,    72, 'L', 1, '2026-12-02', '2026-12-06', '2026-12-03');

-- Items: the comments give rules W / Q / Q' / V / C of each.
INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
                                   quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque,
                                   valor_unitario, expedido, modo_embarque, tipo_unidade_medida) VALUES
  -- W 12.5, Q 12.5, Q' 12.5 (13), V 250, C 12.5
  (7000011, 700001, 7101, 12.5, NULL, NULL, NULL, 20, 0, NULL, 'P'),
  -- shipped in bulk: W 3 x 10 = 30, Q 2 (shipped), Q' 3 (units), V 21 x 5 = 105, C 0
  (7000012, 700001, 7102, 3, 2, 21, 10, 5, 1, 'B', 'U'),
  -- units without KG weight unit: W 4 x 2.2 = 8.8, Q 4, Q' 4, V 4 x 3.333 = 13.332, C 8.8
  (7000013, 700001, 7103, 4, NULL, NULL, NULL, 3.333, 0, NULL, 'U'),
  -- shipped: W 0.5 (weighed), Q 0.3, Q' 0.3 (0), V 5, C 0.5
  (7000021, 700002, 7101, 0.3, NULL, 0.5, NULL, 10, 1, 'A', 'P'),
  -- below its average weight: W 5, Q 1, Q' 1, V 12.5, C 0
  (7000031, 700003, 7102, 5, NULL, NULL, 10, 2.5, 0, NULL, 'P'),
  -- the same product twice: W 1, Q 1, V 1, C 1 each
  (7000032, 700003, 7101, 1, NULL, NULL, NULL, 1, 0, NULL, 'P'),
  (7000033, 700003, 7101, 1, NULL, NULL, NULL, 1, 0, NULL, 'P'),
  -- inactive product: W 1234.5678, Q 1234.5678, Q' 1235, V 1234567.8, C 1234.5678
  (7000041, 700004, 7104, 1234.5678, NULL, NULL, NULL, 1000, 0, NULL, 'P'),
  -- negative: W -12.5, Q 1, Q' 1, V -12.5, C -12.5
  (7000051, 700005, 7103, -12.5, NULL, NULL, NULL, 1, 0, NULL, 'P'),
  (7000061, 700006, 7101, 1, NULL, NULL, NULL, 1, 0, NULL, 'P'),
  (7000071, 700007, 7101, 1, NULL, NULL, NULL, 1, 0, NULL, 'P'),
  -- units without quantity: W null, Q 1, Q' 1, V 0, C 0
  (7000091, 700009, 7102, NULL, NULL, NULL, NULL, 7, 0, NULL, 'U'),
  -- W 2, Q 2, Q' 2, V 6, C 2
  (7000101, 700010, 7101, 2, NULL, NULL, NULL, 3, 0, NULL, 'P');

INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, ativo_inativo, capacidade_carga,
                                   capacidade_m3) VALUES
  (7201, 'DEF 5678', 'A', 1500, 12.5),
  (7202, 'ABC-1234', 'A', 0.5, NULL),
  (7203, 'INA0001', 'I', 1000, 10),
  (7204, 'ZZZ9999', 'A', 1000, 10);
