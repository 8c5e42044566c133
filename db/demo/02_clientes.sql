-- Demo data 2: clients and what they reference (entities with telephones, registration and
-- client types, sales regions, representatives), their delivery places, their Visilog
-- integration state and one cached taxpayer registry answer. Clients are shared by all
-- companies; codes 1001..1015 are described in db/demo/README.md.

INSERT INTO zepra_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
  (1, 'VAREJO', 'Varejo'),
  (2, 'ATACADO', 'Atacado'),
  (3, 'EXPORT', 'Exportação'),
  (4, 'FOOD', 'Food service');

-- Types with an id are already on Ravex (reference groups); the others are sent on demand.
INSERT INTO zepra_fin.tipo_cliente (sequencial_tipo_cliente, descricao, id_integracao_ravex) VALUES
  (1, 'SUPERMERCADO', 'GR-1'),
  (2, 'PADARIA', NULL),
  (3, 'RESTAURANTE / BAR', 'GR-3'),
  (4, 'AÇOUGUE', NULL),
  (5, 'CONSUMIDOR FINAL', NULL),
  (6, 'EXPORTAÇÃO', NULL),
  (7, 'MERCEARIA', NULL),
  (8, 'HOTELARIA', NULL),
  (9, 'ATACADO / DISTRIBUIDOR', 'GR-9');

INSERT INTO zepra_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES
  (1, 'GRANDE SÃO PAULO'),
  (2, 'SUL'),
  (3, 'SUDESTE'),
  (4, 'NORDESTE'),
  (5, 'CENTRO-OESTE'),
  (6, 'EXTERIOR');

INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
  (201, 'CARLOS EDUARDO MENDONÇA', '501.630.141-75', 'F'),
  (202, 'REPRESENTAÇÕES OLIVEIRA; FILHOS LTDA', '09.111.222/0001-56', 'J'),
  (203, 'MÁRCIA REGINA LOPES', '502.630.241-64', 'F');

-- Representative 2's corporate name holds a ";" (it adds a field to a Roadnet order line).
INSERT INTO zepra_fin.representante (codigo_representante, razao_social, nome_fantasia,
    id_entidade) VALUES
  (1, 'CARLOS EDUARDO MENDONÇA', 'CARLOS', 201),
  (2, 'REPRESENTAÇÕES OLIVEIRA; FILHOS LTDA', 'OLIVEIRA REPRESENTAÇÕES', 202),
  (3, 'MÁRCIA REGINA LOPES', 'MÁRCIA', 203);

-- Client entities: id_entidade = codigo_cliente - 900 (101..115).
INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
  (101, 'SUPERMERCADO SÃO JOÃO LTDA', '40.110.133/0001-35', 'J'),
  (102, 'PADARIA PÃO & CIA LTDA', '40.210.233/0001-33', 'J'),
  (103, 'JOSÉ ANTÔNIO DA CONCEIÇÃO', '111.456.789-20', 'F'),
  (104, 'AÇOUGUE IRMÃOS GONÇALVES LTDA ME', '40.410.433/0001-30', 'J'),
  (105, 'DISTRIBUIDORA ÑANDÚ IMPORTACIÓN S.A.', NULL, 'J'),
  (106, 'MERCEARIA ESTADO INDEFINIDO LTDA', '40.610.633/0001-36', 'J'),
  (107, 'RESTAURANTE SABOR CASEIRO LTDA', '40.710.733/0001-34', 'J'),
  (108, 'HOTEL PRAIA AZUL S.A.', '40.810.833/0001-32', 'J'),
  (109, 'ZÉLIA MARIA DOS SANTOS', '222.456.789-82', 'F'),
  (110, 'EMPÓRIO ÔMEGA COMÉRCIO DE ALIMENTOS LTDA', '41.011.033/0001-14', 'J'),
  (111, 'CENTRAL DE DISTRIBUIÇÃO LITORAL LTDA', '41.111.133/0001-12', 'J'),
  (112, 'ZEPRA ALIMENTOS S.A. - FILIAL RECIFE', '82.345.678/0005-02', 'J'),
  (113, 'BAR DO TIÃO LTDA', '41.311.333/0001-19', 'J'),
  (114, 'ATACADÃO BOA COMPRA LTDA', '41.411.433/0001-17', 'J'),
  (115, 'MERCADO VILA NOVA LTDA', '41.511.533/0001-15', 'J');

-- Telephones: the routine picks the main one, else commercial, mobile, residential, fax.
INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, ddd, numero, principal) VALUES
  (101, 'F', '11', '3456-7891', 0),
  (101, 'C', '11', '3456-7890', 1),
  (102, 'M', '31', '98765-4321', 0),
  (103, 'R', '41', '3333-1020', 0),
  (104, 'C', '51', '3221-4455', 0),
  (104, 'M', '51', '99123-4567', 1),
  (105, 'C', NULL, '541143219876', 0),
  (107, 'C', '48', '3224-8899', 1),
  (108, 'C', '21', '2543-1000', 1),
  (109, 'M', '71', '98800-1122', 0),
  (110, 'C', '62', '3241-7788', 1),
  (111, 'C', '81', '3476-2200', 1),
  (112, 'C', '81', '3455-6600', 1),
  (113, 'C', '19', '3231-0909', 0),
  (114, 'C', '34', '3236-4400', 1),
  (115, 'F', '31', '3351-2211', 0);

-- Notable clients (README): 1004 street of exactly 60 characters with number 123; 1005 abroad
-- ('EX'); 1006 without state; 1007 without street number; 1003 and 1009 natural persons;
-- 1012 carries company 5's CNPJ (origin coordinates of its trips); 1013 inactive.
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc,
    inscricao_estadual, endereco, numero, complemento, bairro, cidade, uf, cep,
    codigo_municipio_ibge, latitude, longitude, e_mail, contato, situacao, id_entidade,
    sequencial_regiao_venda, sequencial_tipo_cliente, id_tipo_cadastro, id_integracao_ravex) VALUES
  (1001, 'SUPERMERCADO SÃO JOÃO LTDA', 'SÃO JOÃO SUPERMERCADOS', 'J', '40.110.133/0001-35',
   '110.042.490.114', 'Rua Voluntários da Pátria', '1500', NULL, 'Santana', 'SÃO PAULO', 'SP',
   '02011-000', 3550308, '-23.5015', '-46.6253', 'compras@saojoao.com.br', 'Roberto Lima',
   'A', 101, 1, 1, 1, 'PR-1001'),
  (1002, 'PADARIA PÃO & CIA LTDA', 'PÃO & CIA', 'J', '40.210.233/0001-33',
   '062.307.904.0081', 'Avenida Afonso Pena', '3200', 'Loja 2', 'Funcionários',
   'BELO HORIZONTE', 'MG', '30130-009', 3106200, '-19.9378', '-43.9267',
   'contato@paoecia.com.br', 'Fernanda', 'A', 102, 3, 2, 1, NULL),
  (1003, 'JOSÉ ANTÔNIO DA CONCEIÇÃO', 'ARMAZÉM DO ZÉ', 'F', '111.456.789-20', NULL,
   'Rua XV de Novembro', '87', 'Fundos', 'Centro', 'CURITIBA', 'PR', '80020-310', 4106902,
   '-25.4296', '-49.2713', NULL, 'José', 'A', 103, 2, 5, 1, NULL),
  (1004, 'AÇOUGUE IRMÃOS GONÇALVES LTDA ME', 'AÇOUGUE GONÇALVES', 'J', '40.410.433/0001-30',
   '096/3345671', 'Avenida Presidente Juscelino Kubitschek de Oliveira, Bloco B', '123', NULL,
   'Cristo Redentor', 'PORTO ALEGRE', 'RS', '91350-001', 4314902, '-30.0050', '-51.1590',
   'acougue.goncalves@email.com', 'Paulo Gonçalves', 'A', 104, 2, 4, 1, NULL),
  (1005, 'DISTRIBUIDORA ÑANDÚ IMPORTACIÓN S.A.', 'ÑANDÚ', 'J', NULL, NULL,
   'Avenida Corrientes', '1234', 'Piso 3', 'San Nicolás', 'BUENOS AIRES', 'EX', 'C1043AAZ',
   NULL, '-34.6037', '-58.3816', 'ventas@nandu.com.ar', 'Martín', 'A', 105, 6, 6, 3, NULL),
  (1006, 'MERCEARIA ESTADO INDEFINIDO LTDA', 'MERCEARIA INDEFINIDA', 'J', '40.610.633/0001-36',
   NULL, 'Rua Sem Saída', '10', NULL, 'Vila Esquecida', NULL, NULL, NULL, NULL, NULL, NULL,
   NULL, NULL, 'A', 106, NULL, 7, 1, NULL),
  (1007, 'RESTAURANTE SABOR CASEIRO LTDA', 'SABOR CASEIRO', 'J', '40.710.733/0001-34',
   '255.876.123', 'Rodovia Admar Gonzaga', NULL, 'Km 3', 'Itacorubi', 'FLORIANÓPOLIS', 'SC',
   '88034-000', 4205407, '-27.5876', '-48.5044', 'sabor@caseiro.com.br', 'Dona Neide', 'A',
   107, 2, 3, 4, NULL),
  (1008, 'HOTEL PRAIA AZUL S.A.', 'HOTEL PRAIA AZUL', 'J', '40.810.833/0001-32',
   '86.345.912', 'Avenida Atlântica', '2964', NULL, 'Copacabana', 'RIO DE JANEIRO', 'RJ',
   '22070-002', 3304557, '-22.9711', '-43.1822', 'compras@praiaazul.com.br', 'Sr. Almeida',
   'A', 108, 3, 8, 4, 'PR-1008'),
  (1009, 'ZÉLIA MARIA DOS SANTOS', 'CANTINA DONA ZÉLIA', 'F', '222.456.789-82', NULL,
   'Rua Ênio Silveira', '45', NULL, 'Rio Vermelho', 'SALVADOR', 'BA', '41940-380', 2927408,
   '-13.0112', '-38.4903', NULL, 'Zélia', 'A', 109, 4, 3, 4, 'PR-1009'),
  (1010, 'EMPÓRIO ÔMEGA COMÉRCIO DE ALIMENTOS LTDA', 'EMPÓRIO ÔMEGA', 'J',
   '41.011.033/0001-14', '10.456.789-3', 'Rua Úrsula Paulino', '77', NULL, 'Setor Bueno',
   'GOIÂNIA', 'GO', '74210-020', 5208707, '-16.7050', '-49.2648', 'omega@emporio.com.br',
   'Úrsula', 'A', 110, 5, 7, 1, NULL),
  (1011, 'CENTRAL DE DISTRIBUIÇÃO LITORAL LTDA', 'CD LITORAL', 'J', '41.111.133/0001-12',
   '0412345-67', 'Rodovia BR-101 Sul', '8000', 'Galpão 12', 'Prazeres',
   'JABOATÃO DOS GUARARAPES', 'PE', '54335-000', 2607901, '-8.1620', '-34.9310',
   'logistica@cdlitoral.com.br', 'Renata', 'A', 111, 4, 9, 2, 'PR-1011'),
  (1012, 'ZEPRA ALIMENTOS S.A. - FILIAL RECIFE', 'ZEPRA RECIFE', 'J', '82.345.678/0005-02',
   '0321456-78', 'Avenida Recife', '5050', NULL, 'Areias', 'RECIFE', 'PE', '50870-000',
   2611606, '-8.0930', '-34.9320', NULL, NULL, 'A', 112, 4, 9, 2, NULL),
  (1013, 'BAR DO TIÃO LTDA', 'BAR DO TIÃO', 'J', '41.311.333/0001-19', '244.555.666.777',
   'Rua Barão de Jaguara', '990', NULL, 'Centro', 'CAMPINAS', 'SP', '13015-001', 3509502,
   '-22.9056', '-47.0608', NULL, 'Sebastião', 'I', 113, 1, 3, 4, NULL),
  (1014, 'ATACADÃO BOA COMPRA LTDA', 'BOA COMPRA', 'J', '41.411.433/0001-17',
   '702.998.877.0011', 'Avenida Rondon Pacheco', '3500', NULL, 'Tibery', 'UBERLÂNDIA', 'MG',
   '38405-142', 3170206, '-18.9186', '-48.2772', 'pedidos@boacompra.com.br', 'Marcos', 'A',
   114, 3, 9, 2, 'PR-1014'),
  (1015, 'MERCADO VILA NOVA LTDA', 'MERCADO VILA NOVA', 'J', '41.511.533/0001-15',
   '186.223.344.0055', 'Rua João César de Oliveira', '1450', NULL, 'Eldorado', 'CONTAGEM',
   'MG', '32310-000', 3118601, NULL, NULL, 'vilanova@mercado.com.br', 'Cláudio', 'A', 115,
   3, 7, 1, NULL);

-- Delivery places: client 1001 has two (two client rows when both are in one remittance),
-- 1008 delivers in another town, 1014 has one its orders do not use, 1015's has no state.
INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao,
    endereco, numero, complemento, bairro, cidade, uf, cep, codigo_municipio_ibge, latitude,
    longitude) VALUES
  (5001, 1001, 'CD ZONA LESTE', 'Avenida Aricanduva', '5555', 'Doca 2', 'Vila Matilde',
   'SÃO PAULO', 'SP', '03527-900', 3550308, '-23.5560', '-46.5150'),
  (5002, 1001, 'LOJA CAMPINAS', 'Avenida Francisco Glicério', '1000', NULL, 'Centro',
   'CAMPINAS', 'SP', '13012-100', 3509502, '-22.9050', '-47.0590'),
  (5003, 1008, 'RESTAURANTE DO HOTEL - NITERÓI', 'Estrada Leopoldo Fróes', '773', NULL,
   'São Francisco', 'NITERÓI', 'RJ', '24360-005', 3303302, '-22.9170', '-43.0950'),
  (5004, 1014, 'DEPÓSITO CONTAGEM', 'Rua Tiradentes', NULL, NULL, 'Industrial', 'CONTAGEM',
   'MG', '32230-030', 3118601, '-19.9317', '-44.0536'),
  (5005, 1015, 'PONTO DE APOIO SEM UF', 'Rodovia Fernão Dias', '500', 'Km 500', 'Zona Rural',
   'BETIM', NULL, '32600-000', NULL, NULL, NULL);

-- Visilog: 1001 already sent ('E', not in the next client workbook), 1008 changed since
-- ('P', sent again as "A"); every other client is new to Visilog ("I").
INSERT INTO zepra_ven.cliente_integracao (id_cliente_integracao, codigo_cliente,
    situacao_integracao, nome_arquivo) VALUES
  (1, 1001, 'E', 'CLI01012025_080000.xls'),
  (2, 1008, 'P', 'CLI01012025_080000.xls');

-- A registry answer for client 1001 cached today: its SEFAZ check needs no service call.
INSERT INTO zepra.cache_cadastro (cnpj, uf, xml) VALUES
  ('40.110.133/0001-35', 'SP',
   '<retConsCad versao="2.00" xmlns="http://www.portalfiscal.inf.br/nfe"><infCons>'
   || '<verAplic>SP_NFE_PL009_V4</verAplic><cStat>111</cStat>'
   || '<xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF>'
   || '<CNPJ>40110133000135</CNPJ><dhCons>' || to_char(localtimestamp(0), 'YYYY-MM-DD"T"HH24:MI:SS')
   || '-03:00</dhCons><cUF>35</cUF><infCad><IE>110042490114</IE><CNPJ>40110133000135</CNPJ>'
   || '<UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe>'
   || '<xNome>SUPERMERCADO S&#195;O JO&#195;O LTDA</xNome><xFant>S&#195;O JO&#195;O SUPERMERCADOS</xFant>'
   || '<xRegApur>NORMAL - REGIME PERI&#211;DICO DE APURA&#199;&#195;O</xRegApur>'
   || '<CNAE>4711302</CNAE><dIniAtiv>1998-03-02</dIniAtiv><ender>'
   || '<xLgr>RUA VOLUNTARIOS DA PATRIA</xLgr><nro>1500</nro><xBairro>SANTANA</xBairro>'
   || '<cMun>3550308</cMun><xMun>SAO PAULO</xMun><CEP>02011000</CEP></ender></infCad>'
   || '</infCons></retConsCad>');
