-- Demo data 7: integration settings of the trip-monitoring and routing platforms
-- ("Console de Integração": ZEPRA_MAT.INTEGRACAO_API and INTEGRACAO_RECURSO).
--
-- Every external peer of the demo is a fake server of the project on 127.0.0.1:
--   18081  Pathfind (trip monitoring)           API 1 below
--   18082  Trafegus (trip monitoring)           API 2 below
--   18083  Ravex (routing and monitoring)       API 3 below
--   18084  NF-e manager service (SEFAZ query)   ZEPRA_NFE.PARAMETROS, 01_empresas.sql
--   18085  Visilog routes web service (SOAP)    installation setting, not in the database
-- Credentials are demo values ('demo'); no token is stored, so the first call logs in.

INSERT INTO zepra_mat.integracao_api (id_integracao_api, nome, dominio, usuario, senha, token,
    url) VALUES
  (1, 'PATHFIND - MONITORAMENTO', 'DEMO', 'demo', 'demo', NULL, 'http://127.0.0.1:18081'),
  (2, 'TRAFEGUS - MONITORAMENTO', NULL, 'demo', 'demo', NULL, 'http://127.0.0.1:18082'),
  (3, 'RAVEX - ROTEIRIZAÇÃO E MONITORAMENTO', NULL, 'demo', 'demo', NULL, 'http://127.0.0.1:18083');

-- Resource paths are appended to the API's url. Placeholders (":idRoute", ":id_viagem", ...)
-- are replaced by the caller; the lookups ending in "/" get their key appended; obterRotas
-- ends with the query separator because the date range is appended to it.
INSERT INTO zepra_mat.integracao_recurso (id_integracao_recurso, id_integracao_api,
    nome_recurso, stored_procedure, ponteiro_integracao, frequencia) VALUES
  (101, 1, 'Authenticate', '/api/v1/auth/login', NULL, 120),
  (102, 1, 'confirmarCarregamento', '/api/v1/routes/loading', NULL, 0),
  (103, 1, 'consultarliberacaoViagem', '/api/v1/routes/:idRoute/release', NULL, 0),
  (104, 1, 'liberarViagem', '/api/v1/routes/:idRoute/release', NULL, 0),
  (105, 1, 'consultaliberacaoViagem', '/api/v1/routes/:idRoute/release/status', NULL, 0),
  (106, 1, 'reverterliberacaoViagem', '/api/v1/routes/:idRoute/release/revert', NULL, 0),

  -- Trafegus has no login call: this row only carries the API's credentials for the checks
  -- every operation makes before its calls (basic authentication on every request)
  (200, 2, 'Authenticate', '/ws_rest/public/api', NULL, 0),
  (201, 2, 'BuscarVeiculo', '/ws_rest/public/api/veiculo/', NULL, 0),
  (202, 2, 'EnviarVeiculo', '/ws_rest/public/api/veiculo', NULL, 0),
  (203, 2, 'BuscarMotorista', '/ws_rest/public/api/motorista/', NULL, 0),
  (204, 2, 'EnviarMotorista', '/ws_rest/public/api/motorista', NULL, 0),
  (205, 2, 'BuscarAjudante', '/ws_rest/public/api/ajudante/', NULL, 0),
  (206, 2, 'EnviarAjudante', '/ws_rest/public/api/ajudante', NULL, 0),
  (207, 2, 'BuscarTransportador', '/ws_rest/public/api/transportador/', NULL, 0),
  (208, 2, 'EnviarTransportador', '/ws_rest/public/api/transportador', NULL, 0),
  (209, 2, 'InserirViagem', '/ws_rest/public/api/viagem', NULL, 0),
  (210, 2, 'AtualizarViagem', '/ws_rest/public/api/viagem/:id_viagem/status', NULL, 0),
  (211, 2, 'cancelarViagem', '/ws_rest/public/api/viagem/:id_viagem/status', NULL, 0),

  (301, 3, 'Authenticate', '/token', NULL, 120),
  (302, 3, 'enviarGrupoReferencia', '/api/v1/grupos-referencia', NULL, 0),
  (303, 3, 'enviarPontoReferencia', '/api/v1/pontos-referencia', NULL, 0),
  (304, 3, 'enviarProdutos', '/api/v1/produtos', NULL, 0),
  (305, 3, 'enviarPedido', '/api/v1/pedidos', NULL, 0),
  (306, 3, 'enviarItensPedido', '/api/v1/pedidos/:id_pedido/itens', NULL, 0),
  (307, 3, 'enviarTipoVeiculo', '/api/v1/tipos-veiculo', NULL, 0),
  (308, 3, 'localizarTransportadora', '/api/v1/transportadoras/documento/', NULL, 0),
  (309, 3, 'enviarVeiculo', '/api/v1/veiculos', NULL, 0),
  (310, 3, 'obterRotas', '/api/v1/rotas?',
   to_char(CURRENT_DATE - 1, 'DD/MM/YYYY') || ' 00:00:00', 60),
  (311, 3, 'obterItensRota', '/api/v1/rotas/:id_rota/itens', NULL, 0),
  (312, 3, 'cancelarRota', '/api/v1/roteiros/:roteiro_integracao_ravex/cancelar', NULL, 0),
  (313, 3, 'cancelarPedido', '/api/v1/roteiros/:roteiro_integracao_ravex/pedidos/cancelar',
   NULL, 0),
  (314, 3, 'localizarViagemFaturadaIdentificador', '/api/v1/viagens-faturadas/identificador/',
   NULL, 0),
  (315, 3, 'enviarViagemFaturada', '/api/v1/viagens-faturadas', NULL, 0),
  (316, 3, 'cancelarViagemFaturada',
   '/api/v1/viagens-faturadas/:id_viagem_monitoramento/cancelar', NULL, 0),
  (317, 3, 'localizarEntrega',
   '/api/v1/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_integracao_ravex_pedido',
   NULL, 0),
  (318, 3, 'enviarEntregas', '/api/v1/viagens-faturadas/:id_viagem_monitoramento/entregas',
   NULL, 0),
  (319, 3, 'enviarNotasFiscais',
   '/api/v1/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais',
   NULL, 0),
  (320, 3, 'enviarItensNotasFiscais',
   '/api/v1/viagens-faturadas/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas-fiscais/:id_integracao_monitoramento_nota/itens',
   NULL, 0);
