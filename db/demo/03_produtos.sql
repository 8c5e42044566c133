-- Demo data 3: product families, groups, materials and products.
-- A group code is unique only within its family: group 1 and group 2 exist in several
-- families, so ticking (family 1, group 1) and (family 3, group 2) in the initial load also
-- takes (1, 2) and (3, 1).

INSERT INTO zepra_mat.familia (codigo_familia, descricao, ativo) VALUES
  (1, 'BOVINOS', 1),
  (2, 'SUÍNOS', 1),
  (3, 'AVES', 1),
  (4, 'INDUSTRIALIZADOS', 1);

-- (4, 2) is inactive: not offered in the product initial load.
INSERT INTO zepra_mat.grupo (codigo_familia, codigo_grupo, descricao, ativo) VALUES
  (1, 1, 'CORTES DIANTEIRO', 1),
  (1, 2, 'CORTES TRASEIRO', 1),
  (2, 1, 'CORTES SUÍNOS', 1),
  (2, 2, 'MIÚDOS SUÍNOS', 1),
  (3, 1, 'FRANGO INTEIRO', 1),
  (3, 2, 'CORTES DE FRANGO', 1),
  (4, 1, 'EMBUTIDOS', 1),
  (4, 2, 'FATIADOS', 0);

INSERT INTO zepra_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo) VALUES
  (1, 'PICANHA BOVINA', 1, 2),
  (2, 'CONTRAFILÉ BOVINO', 1, 2),
  (3, 'ACÉM BOVINO', 1, 1),
  (4, 'LOMBO SUÍNO', 2, 1),
  (5, 'COSTELA SUÍNA', 2, 1),
  (6, 'FRANGO INTEIRO', 3, 1),
  (7, 'COXA E SOBRECOXA', 3, 2),
  (8, 'FILÉ DE PEITO DE FRANGO', 3, 2),
  (9, 'LINGUIÇA TOSCANA', 4, 1),
  (10, 'SALSICHA HOT DOG', 4, 1),
  (11, 'PRESUNTO COZIDO', 4, 2),
  (12, 'FÍGADO SUÍNO', 2, 2);

-- Units: KG products are sold by weight (items of unit type 'P', quantity in kg); boxes,
-- packs, trays and birds are sold by unit (items of unit type 'U'). The price of a unit item
-- is per kg when the product's weight unit is KG (value = quantity x net weight x price),
-- otherwise per unit. TIPO_CLASSIFICACAO 'CCO' counts in the CCO weight.
-- Products 3001 and 3003 have a quantity per box of 100: 100.00 does not fit the 5 positions
-- of the Pathfind product record. 4002's description is longer than 30 characters.
-- 4101 is inactive (situacao 1).
INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,
    sequencial_linha, quantidade_caixa, peso_bruto, peso_liquido, codigo_unidade_medida,
    codigo_unidade_peso, unidade_medida_indea, tipo_classificacao, preco_venda, situacao,
    id_integracao_ravex) VALUES
  (1, '1001', 'PICANHA BOVINA RESFRIADA', 1, 10, 1, 1.0500, 1.0000, 'KG', 'KG', 'KG', 'CCO',
   69.9000, 0, 'PD-1'),
  (2, '1002', 'CONTRAFILÉ BOVINO EM PEÇA', 2, 10, 1, 1.0200, 1.0000, 'KG', 'KG', 'KG', 'CCO',
   49.9000, 0, 'PD-2'),
  (3, '1101', 'ACÉM BOVINO CONGELADO CX 20KG', 3, 11, 1, 20.8000, 20.0000, 'CX', 'KG', 'CX',
   'CCO', 25.5000, 0, NULL),
  (4, '2001', 'LOMBO SUÍNO CONGELADO CX 10KG', 4, 20, 1, 10.5000, 10.0000, 'CX', 'KG', 'CX',
   NULL, 19.9000, 0, 'PD-4'),
  (5, '2002', 'COSTELA SUÍNA TEMPERADA', 5, 20, 1, 1.0300, 1.0000, 'KG', 'KG', 'KG', NULL,
   22.9000, 0, NULL),
  (6, '3001', 'FRANGO INTEIRO CONGELADO', 6, 30, 100, 2.3000, 2.2000, 'UN', 'KG', 'UN', NULL,
   9.9000, 0, NULL),
  (7, '3002', 'COXA E SOBRECOXA CONGELADA CX 18KG', 7, 31, 1, 18.6000, 18.0000, 'CX', 'KG',
   'CX', NULL, 8.5000, 0, NULL),
  (8, '3003', 'FILÉ DE PEITO DE FRANGO IQF BANDEJA 1KG', 8, 31, 100, 1.0500, 1.0000, 'BD',
   NULL, 'BD', NULL, 18.9000, 0, NULL),
  (9, '4001', 'LINGUIÇA TOSCANA CONGELADA PCT 5KG', 9, 40, 4, 5.1000, 5.0000, 'PC', 'KG',
   'PC', NULL, 15.9000, 0, NULL),
  (10, '4002', 'SALSICHA HOT DOG RESFRIADA PACOTE 3KG EMBALAGEM ECONÔMICA', 10, 40, 6, 3.1000,
   3.0000, 'PC', NULL, 'PC', NULL, 21.0000, 0, NULL),
  (11, '4101', 'PRESUNTO COZIDO FATIADO 200G', 11, 41, 20, 0.2200, 0.2000, 'PC', NULL, 'PC',
   NULL, 7.5000, 1, NULL),
  (12, '2101', 'FÍGADO SUÍNO CONGELADO', 12, 21, 1, 1.0200, 1.0000, 'KG', 'KG', 'KG', NULL,
   9.9000, 0, NULL);
