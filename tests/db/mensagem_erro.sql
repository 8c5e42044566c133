-- Translation of raw database messages into user messages (zepra_pkg_erro.mensagem_erro):
-- the catalogue's patterns, their order, placeholders, and the readable fallback.

\o /dev/null
CREATE TABLE teste_caso (nome text PRIMARY KEY, bruta text, esperada text);

-- Errors raised for real, with the text libpq gives the client ("ERROR:  " + message and the
-- DETAIL / CONTEXT lines).
INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO zepra_ven.entidade (id_entidade, nome) VALUES (1, 'Cliente Um');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, id_entidade) VALUES (10, 'Cliente Um', 1);

CREATE FUNCTION teste_erro(p_nome text, p_sql text, p_esperada text) RETURNS void
  LANGUAGE plpgsql AS $$
DECLARE
  v_mensagem text; v_detalhe text; v_contexto text;
BEGIN
  BEGIN
    EXECUTE p_sql;
  EXCEPTION WHEN OTHERS THEN
    GET STACKED DIAGNOSTICS v_mensagem = MESSAGE_TEXT, v_detalhe = PG_EXCEPTION_DETAIL,
                            v_contexto = PG_EXCEPTION_CONTEXT;
    INSERT INTO teste_caso VALUES (p_nome,
      'ERROR:  ' || v_mensagem
        || CASE WHEN v_detalhe <> '' THEN E'\nDETAIL:  ' || v_detalhe ELSE '' END
        || CASE WHEN v_contexto <> '' THEN E'\nCONTEXT:  ' || v_contexto ELSE '' END,
      p_esperada);
    RETURN;
  END;
  RAISE EXCEPTION 'case % raised no error', p_nome;
END
$$;

SELECT teste_erro('unique', $q$INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'x')$q$,
  'Registro duplicado: já existe um registro com estes dados (restrição empresa_pkey).');
SELECT teste_erro('unique specific', $q$INSERT INTO zepra_ven.pedido_integracao (sequencial_pedido, situacao_integracao) VALUES (5, 'E'), (5, 'E')$q$,
  'O pedido já possui registro de integração.');
SELECT teste_erro('fk insert', $q$INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente) VALUES (1, 999)$q$,
  'Registro relacionado não encontrado: o valor informado não existe no cadastro (tabela local_entrega, restrição local_entrega_cliente_fk).');
INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente) VALUES (1, 10);
SELECT teste_erro('fk delete', $q$DELETE FROM zepra_fin.cliente WHERE codigo_cliente = 10$q$,
  'O registro não pode ser excluído ou alterado porque existem registros dependentes (tabela local_entrega).');
SELECT teste_erro('not null', $q$INSERT INTO zepra_fis.empresa (codigo_empresa) VALUES (2)$q$,
  'O campo razao_social é de preenchimento obrigatório (tabela empresa).');
SELECT teste_erro('check', $q$INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, numero) VALUES (1, 'X', '1')$q$,
  'Valor inválido para a tabela entidade_telefone (regra entidade_telefone_tipo_ck).');
SELECT teste_erro('too long', $q$UPDATE zepra_fin.cliente SET uf = 'MTX'$q$,
  'Texto muito longo: o campo aceita no máximo 2 caracteres.');
SELECT teste_erro('overflow', $q$SELECT 1e20::numeric(15,2)$q$,
  'Valor numérico muito grande para o campo.');
SELECT teste_erro('integer range', $q$SELECT 99999999999::integer$q$,
  'Valor numérico fora do limite permitido para o campo.');
SELECT teste_erro('number', $q$SELECT 'dez'::numeric$q$,
  'Número inválido: "dez".');
SELECT teste_erro('date', $q$SELECT '31/02/2026'::date$q$,
  'Data inválida: "31/02/2026".');
SELECT teste_erro('date syntax', $q$SELECT 'ontem'::date$q$,
  'Data inválida: "ontem".');
SELECT teste_erro('division', $q$SELECT 1 / 0$q$,
  'Divisão por zero: verifique os pesos e as quantidades do cadastro.');
SELECT teste_erro('missing table', $q$SELECT * FROM zepra.tabela_que_nao_existe$q$,
  'Tabela zepra.tabela_que_nao_existe não encontrada no banco de dados.');
SELECT teste_erro('own raise', $q$DO $b$ BEGIN RAISE EXCEPTION 'Tipo de dado inválido!'; END $b$$q$,
  'Tipo de dado inválido!');

-- Texts as the client may hand them over, including messages of the connection and of libpq.
INSERT INTO teste_caso VALUES
  ('deadlock', E'ERROR:  deadlock detected\nDETAIL:  Process 1 waits for ShareLock on transaction 2; blocked by process 3.\nHINT:  See server log for query details.',
   'Conflito de acesso simultâneo entre usuários (deadlock). Por favor repita a operação.'),
  ('lock', 'ERROR:  could not obtain lock on row in relation "romaneio"',
   'O registro está em uso por outro usuário. Tente novamente em instantes.'),
  ('permission table', 'ERROR:  permission denied for table clausula_in_conexao',
   'Usuário sem permissão de acesso a clausula_in_conexao.'),
  ('permission other', 'ERROR:  permission denied to set role "zepra_user"',
   'Usuário sem permissão para esta operação.'),
  ('connection lost', E'server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally\n\tbefore or while processing the request.',
   'A conexão com o banco de dados foi perdida. Feche a tela e entre novamente no sistema.'),
  ('statement timeout', 'ERROR:  canceling statement due to statement timeout',
   'A operação excedeu o tempo limite e foi cancelada.'),
  ('fallback prefixes', E'ERROR:  P0001: O pedido não pode ser alterado\nDETAIL:  Pedido 15 já faturado.\nCONTEXT:  PL/pgSQL function x() line 3 at RAISE',
   E'O pedido não pode ser alterado\nPedido 15 já faturado.'),
  ('fallback syntax', E'ERROR:  syntax error at or near "FORM"\nLINE 1: SELECT 1 FORM dual\n                 ^',
   'syntax error at or near "FORM"'),
  ('fallback portuguese', E'ERRO:  valor qualquer\nDETALHE:  mais detalhes',
   E'valor qualquer\nmais detalhes'),
  ('fallback oracle', 'ORA-20001: Romaneio já expedido',
   'Romaneio já expedido'),
  ('fallback plain', 'Extensão de arquivo não suportada!',
   'Extensão de arquivo não suportada!'),
  ('fallback word with colon', 'ERROR:  Falha: arquivo inválido',
   'Falha: arquivo inválido'),
  ('fallback empty', '', 'Erro não identificado.'),
  ('fallback null', NULL, 'Erro não identificado.');

DO $$
DECLARE
  v_caso record;
  v_obtida text;
BEGIN
  FOR v_caso IN SELECT * FROM teste_caso ORDER BY nome LOOP
    v_obtida := zepra_pkg_erro.mensagem_erro(v_caso.bruta);
    ASSERT v_obtida = v_caso.esperada,
      format(E'case "%s"\n raw:      %s\n got:      %s\n expected: %s', v_caso.nome, v_caso.bruta,
             v_obtida, v_caso.esperada);
  END LOOP;
END
$$;

-- The catalogue is data: a new pattern with a lower order wins over the general one, LIKE
-- patterns match the whole text, capture groups fill the placeholders, inactive rows are
-- skipped and a broken regular expression is refused.
INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem, ativo) VALUES
  (1, 'REGEX', 'duplicate key value violates unique constraint "empresa_pkey"',
   'Já existe uma empresa com este código.', 1),
  (2, 'LIKE', '%CTB\_ONLINE%', 'Inconsistências na contabilização.', 1),
  (3, 'REGEX', 'Pedido (\d+) do cliente (\d+)', 'Pedido {1}, cliente {2}; {3} fica vazio.', 1),
  (4, 'REGEX', 'division by zero', 'Nunca usada.', 0);
DO $$
BEGIN
  ASSERT zepra_pkg_erro.mensagem_erro((SELECT bruta FROM teste_caso WHERE nome = 'unique'))
         = 'Já existe uma empresa com este código.', 'specific pattern did not win';
  ASSERT zepra_pkg_erro.mensagem_erro((SELECT bruta FROM teste_caso WHERE nome = 'unique specific'))
         = 'O pedido já possui registro de integração.', 'specific pattern of another constraint lost';
  ASSERT zepra_pkg_erro.mensagem_erro(E'ERROR:  CTB_ONLINE: 3 inconsistências')
         = 'Inconsistências na contabilização.', 'LIKE pattern';
  ASSERT zepra_pkg_erro.mensagem_erro('ERROR:  CTBXONLINE') = 'CTBXONLINE', 'LIKE escape ignored';
  ASSERT zepra_pkg_erro.mensagem_erro('falhou: pedido 15 do cliente 300 bloqueado')
         = 'Pedido 15, cliente 300; {3} fica vazio.', 'placeholders';
  ASSERT zepra_pkg_erro.mensagem_erro((SELECT bruta FROM teste_caso WHERE nome = 'division'))
         = 'Divisão por zero: verifique os pesos e as quantidades do cadastro.', 'inactive pattern used';
  BEGIN
    INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem) VALUES (5, 'REGEX', '(abc', 'x');
    RAISE EXCEPTION 'broken regular expression accepted';
  EXCEPTION WHEN invalid_regular_expression THEN NULL;
  END;
END
$$;
