-- Demo data 4: the fleet (models, denominations, owners, fleet types, assets, vehicles),
-- the carriers and the employees who drive and help on the trips.

INSERT INTO zepra_fro.modelo (codigo_modelo, descricao) VALUES
  (1, 'VW 24.280 CONSTELLATION'),
  (2, 'MERCEDES-BENZ ACCELO 1016'),
  (3, 'FIAT FIORINO 1.4'),
  (4, 'VOLVO FH 540');

INSERT INTO zepra_fro.denominacao (codigo_denominacao, descricao) VALUES
  (1, 'CAMINHÃO TRUCK'),
  (2, 'CAMINHÃO TOCO'),
  (3, 'UTILITÁRIO'),
  (4, 'CARRETA'),
  (5, 'CAVALO MECÂNICO');

INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
  (302, 'TRANSPORTES RÁPIDO SUL LTDA', '07.123.456/0001-98', 'J'),
  (303, 'JOÃO BATISTA CARRETEIRO', '503.630.341-53', 'F'),
  (304, 'TRANSLOG NORDESTE LTDA', '12.398.765/0001-00', 'J'),
  (401, 'MARCOS VINÍCIUS PEREIRA', '504.630.441-42', 'F'),
  (402, 'ANTÔNIO CARLOS SOUZA', '505.630.541-31', 'F'),
  (403, 'LUIZ FERNANDO ALVES', '333.456.789-34', 'F'),
  (404, 'RAFAEL DOS SANTOS', '606.707.808-20', 'F');

-- Owners: 1 is the company's own fleet (already a Ravex carrier), 4 has no document (no
-- carrier lookup before its vehicle is sent).
INSERT INTO zepra_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf, id_entidade,
    id_integracao_ravex) VALUES
  (1, 'ZEPRA ALIMENTOS S.A. (FROTA PRÓPRIA)', '82.345.678/0001-70', 1, 'TR-1'),
  (2, 'TRANSPORTES RÁPIDO SUL LTDA', '07.123.456/0001-98', 302, NULL),
  (3, 'JOÃO BATISTA CARRETEIRO', '503.630.341-53', 303, NULL),
  (4, 'LOCADORA DE VEÍCULOS SEM CADASTRO', NULL, NULL, NULL);

INSERT INTO zepra_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg,
    id_integracao_ravex) VALUES
  (1, 'TRUCK REFRIGERADO', 45.000, 14000.000, 'TV-1'),
  (2, 'TOCO REFRIGERADO', 30.000, 8000.000, NULL),
  (3, 'UTILITÁRIO REFRIGERADO', 8.500, 1500.000, NULL),
  (4, 'CARRETA FRIGORÍFICA', 90.000, 27000.000, 'TV-4'),
  (5, 'CAVALO MECÂNICO', 0.000, 0.000, NULL);

INSERT INTO zepra_fis.bem (id_bem, codigo_empresa, descricao, numero_patrimonio) VALUES
  (1, 1, 'CAMINHÃO VW 24.280 PLACA ABC1D23', '000101'),
  (2, 4, 'CAMINHÃO MB ACCELO PLACA STU6V78', '000109');

-- Plates in the three forms the imports meet: Mercosul (ABC1D23), with a hyphen (BRA-2E19,
-- JKL-3456) and with a blank (DEF 5678). Vehicle 7 is inactive. Vehicle 3 carries 1500 kg
-- (the vehicle file writes 150000). TIPO_RODADO: 00 carreta, 01 truck, 02 toco, 03 cavalo,
-- 04 utility (cargo), 05 utility (passenger).
INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo,
    codigo_modelo, codigo_denominacao, codigo_proprietario, codigo_tipo, id_bem, frota,
    tipo_rodado, tara_kg, capacidade_carga, capacidade_m3, id_integracao_ravex,
    id_integracao_trafegus) VALUES
  (1, 'ABC1D23', 'SC', 'A', 1, 1, 1, 1, 1, '101', '01', 7200.000, 14000.00, 45.000, 'VE-1', NULL),
  (2, 'BRA-2E19', 'SC', 'A', 2, 2, 2, 2, NULL, '102', '02', 5200.000, 8000.00, 30.000, NULL, NULL),
  (3, 'DEF 5678', 'PR', 'A', 3, 3, 3, 3, NULL, '103', '04', 1100.000, 1500.00, 8.500, NULL, NULL),
  (4, 'GHI2J34', 'RS', 'A', 4, 4, 2, 4, NULL, '104', '00', 9000.000, 27000.00, 90.000, NULL, NULL),
  (5, 'JKL-3456', 'SP', 'A', 4, 5, 4, 5, NULL, '105', '03', 8800.000, 0.00, 0.000, NULL, NULL),
  (6, 'MNO4P56', 'SC', 'A', 3, 3, 1, 3, NULL, '106', '05', 1300.000, 800.00, 5.250, NULL, NULL),
  (7, 'INA-0001', 'SC', 'I', 1, 1, 1, 1, NULL, '107', '01', 7100.000, 14000.00, 45.000, NULL, NULL),
  (8, 'PQR5S67', 'PE', 'A', 1, 1, 2, 1, NULL, '108', '01', 7300.000, 12500.50, 42.500, NULL, NULL),
  (9, 'STU6V78', 'MG', 'A', 2, 1, 1, 1, 2, '109', '01', 7000.000, 13000.00, 44.000, 'VE-9', NULL);

-- Carriers: 1 and 2 are the owners 2 and 3 (same document), which the Visilog import finds
-- for their vehicles; 3 carries company 5's Trafegus trip.
INSERT INTO zepra_ven.transportadora (sequencial_transportadora, id_entidade, razao_social, ativo) VALUES
  (1, 302, 'TRANSPORTES RÁPIDO SUL LTDA', 1),
  (2, 303, 'JOÃO BATISTA CARRETEIRO', 1),
  (3, 304, 'TRANSLOG NORDESTE LTDA', 1);

-- Drivers and delivery assistants; 4 is inactive and already known to Trafegus.
INSERT INTO zepra_rh.funcionario (codigo_funcionario, id_entidade, nome, ativo,
    id_motorista_trafegus) VALUES
  (1, 401, 'MARCOS VINÍCIUS PEREIRA', 1, NULL),
  (2, 402, 'ANTÔNIO CARLOS SOUZA', 1, NULL),
  (3, 403, 'LUIZ FERNANDO ALVES', 1, NULL),
  (4, 404, 'RAFAEL DOS SANTOS', 0, 5544);
