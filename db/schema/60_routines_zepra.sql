-- Server routines of schema ZEPRA and of the packages ZEPRA.PKG_ZEPRA and ZEPRA.PKG_ERRO:
-- session formats, current company, company permission, digits-only text and the translation
-- of raw database messages into user messages (with its catalogue of patterns).
--
-- Naming rule for the Oracle routines, applied in every routines file:
--   * routine R of package P in schema S is the function s_p.r(...) in the PostgreSQL schema
--     s_p (ZEPRA.PKG_ZEPRA.Get_Empresa -> zepra_pkg_zepra.get_empresa(),
--     ZEPRA_VEN.PKG_ROMANEIO.ajusta_sequencia_pedidos -> zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(numeric));
--   * a standalone routine keeps its schema (ZEPRA.SO_NUMERO -> zepra.so_numero(text));
--   * an Oracle procedure, called in a BEGIN ... END block, is a function returning void, so
--     callers write SELECT s_p.r(...); parameter names are kept, so named notation
--     (p_id_retorno_roteirizador => ...) works;
--   * numeric arguments are declared numeric, so integer and untyped (text) binds resolve.

-- Text reduced to its digits; NULL when none is left (as Oracle's empty string).
CREATE FUNCTION zepra.so_numero(p_texto text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '');

CREATE FUNCTION zepra.so_numero(p_numero numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN zepra.so_numero(p_numero::text);

-- the client lookup by tax number compares digits on both sides
CREATE INDEX cliente_cgc_digitos_ix ON zepra_fin.cliente (zepra.so_numero(cgc));

-- Session text formats: dates typed as dd/mm/yyyy (and dd/mm/yyyy hh:mi:ss) are read day
-- first; dates are written in ISO form, which every client parses. Numbers are always read
-- with a decimal point (PostgreSQL has no session decimal comma for input).
CREATE FUNCTION zepra.set_nls_parameters() RETURNS void
  LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
END
$$;

-- Current company of the connection (ZEPRA.PKG_ZEPRA.SET_EMPRESA / Get_Empresa).
-- NULL clears it; get_empresa gives NULL until a company is set.
CREATE FUNCTION zepra_pkg_zepra.set_empresa(p_codigo_empresa numeric) RETURNS void
  LANGUAGE plpgsql
AS $$
BEGIN
  PERFORM set_config('zepra.empresa', coalesce(trunc(p_codigo_empresa)::integer::text, ''), false);
END
$$;

CREATE FUNCTION zepra_pkg_zepra.get_empresa() RETURNS integer
  LANGUAGE sql STABLE
  RETURN nullif(current_setting('zepra.empresa', true), '')::integer;

-- 1 when the connected user (session_user, which SET ROLE does not change) may work in the
-- company, else 0. Superusers may work in every company; other users need a row in
-- zepra.usuario_empresa for themselves or for a role they are a member of. The company must
-- exist.
CREATE FUNCTION zepra.permissao_empresa(p_codigo_empresa numeric) RETURNS integer
  LANGUAGE sql STABLE
AS $$
  SELECT CASE
           WHEN NOT EXISTS (SELECT 1 FROM zepra_fis.empresa e
                             WHERE e.codigo_empresa = p_codigo_empresa) THEN 0
           WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_roles r
                         WHERE r.rolname = session_user AND r.rolsuper) THEN 1
           WHEN EXISTS (SELECT 1
                          FROM zepra.usuario_empresa u
                          JOIN pg_catalog.pg_roles r ON r.rolname = u.usuario
                         WHERE u.codigo_empresa = p_codigo_empresa
                           AND pg_catalog.pg_has_role(session_user, r.oid, 'MEMBER')) THEN 1
           ELSE 0
         END
$$;

-- A raw message made readable: the severity prefixes (ERROR:, FATAL:, DETAIL: and their
-- Portuguese forms, with the SQLSTATE of verbose messages) and Oracle ORA-nnnnn: codes are
-- removed; the lines that only locate the error (CONTEXT:, HINT:, LINE n:, QUERY:, the caret
-- line) and everything after them are dropped.
CREATE FUNCTION zepra_pkg_erro.texto_legivel(p_mensagem text) RETURNS text
  LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  v_linha text;
  v_resto text;
  v_linhas text[] := '{}';
BEGIN
  IF p_mensagem IS NULL OR btrim(p_mensagem) = '' THEN
    RETURN 'Erro não identificado.';
  END IF;
  FOREACH v_linha IN ARRAY regexp_split_to_array(p_mensagem, E'\r?\n') LOOP
    EXIT WHEN v_linha ~* '^\s*(CONTEXT|CONTEXTO|HINT|DICA|QUERY|CONSULTA|STATEMENT|COMANDO|LINE\s+\d+|LINHA\s+\d+)\s*:';
    CONTINUE WHEN v_linha ~ '^\s*\^\s*$';
    LOOP
      v_resto := regexp_replace(v_linha,
        '^\s*(ERROR|ERRO|FATAL|PANIC|PÂNICO|DETAIL|DETALHE)\s*:\s*', '', 'i');
      IF v_resto <> v_linha THEN
        v_linha := v_resto;
        IF v_linha ~ '^[0-9A-Z]{5}:\s' AND substr(v_linha, 1, 5) ~ '[0-9]' THEN
          v_linha := regexp_replace(v_linha, '^[0-9A-Z]{5}:\s+', '');
        END IF;
        CONTINUE;
      END IF;
      v_resto := regexp_replace(v_linha, '^\s*ORA-\d{5}\s*:\s*', '', 'i');
      EXIT WHEN v_resto = v_linha;
      v_linha := v_resto;
    END LOOP;
    v_linha := btrim(v_linha);
    CONTINUE WHEN v_linha = '';
    v_linhas := v_linhas || v_linha;
  END LOOP;
  IF cardinality(v_linhas) = 0 THEN
    RETURN btrim(p_mensagem);
  END IF;
  RETURN array_to_string(v_linhas, E'\n');
END
$$;

-- User message for a raw error message (ZEPRA.PKG_ERRO.MENSAGEM_ERRO): the first pattern of
-- zepra.mensagem_erro (by ordem) that matches gives the text, {n} replaced by the n-th capture
-- group of a REGEX pattern; without a match, the raw text made readable.
CREATE FUNCTION zepra_pkg_erro.mensagem_erro(p_mensagem text) RETURNS text
  LANGUAGE plpgsql STABLE
AS $$
DECLARE
  v_texto text := coalesce(p_mensagem, '');
  v_padrao record;
  v_grupos text[];
  v_resultado text;
BEGIN
  FOR v_padrao IN
    SELECT tipo_padrao, padrao, mensagem
      FROM zepra.mensagem_erro
     WHERE ativo = 1
     ORDER BY ordem, id_mensagem_erro
  LOOP
    IF v_padrao.tipo_padrao = 'LIKE' THEN
      IF v_texto ILIKE v_padrao.padrao THEN
        RETURN v_padrao.mensagem;
      END IF;
    ELSE
      v_grupos := regexp_match(v_texto, v_padrao.padrao, 'i');
      IF v_grupos IS NOT NULL THEN
        v_resultado := v_padrao.mensagem;
        FOR i IN 1 .. coalesce(cardinality(v_grupos), 0) LOOP
          v_resultado := replace(v_resultado, '{' || i || '}', coalesce(v_grupos[i], ''));
        END LOOP;
        RETURN v_resultado;
      END IF;
    END IF;
  END LOOP;
  RETURN zepra_pkg_erro.texto_legivel(p_mensagem);
END
$$;

-- The catalogue. Specific constraints first (ordem < 100), then the general kinds of errors.
-- Patterns match the server's English texts (lc_messages of the cluster) anywhere in the raw
-- message, whatever the client put around them.
INSERT INTO zepra.mensagem_erro (ordem, tipo_padrao, padrao, mensagem) VALUES
  (10, 'REGEX', 'violates unique constraint "pedido_integracao_pedido_uk"',
   'O pedido já possui registro de integração.'),
  (11, 'REGEX', 'violates unique constraint "cliente_integracao_cliente_uk"',
   'O cliente já possui registro de integração.'),
  (12, 'REGEX', 'violates unique constraint "item_lancamento_despesa_tipo_uk"',
   'Esta despesa já foi lançada para a viagem do romaneio.'),
  (13, 'REGEX', 'update or delete on table "romaneio" violates foreign key constraint "pedido_romaneio_fk"',
   'O romaneio possui pedidos vinculados e não pode ser excluído.'),
  (14, 'REGEX', 'insert or update on table "pedido" violates foreign key constraint "pedido_romaneio_fk"',
   'O romaneio informado não existe.'),
  (100, 'REGEX', 'duplicate key value violates unique constraint "([^"]+)"',
   'Registro duplicado: já existe um registro com estes dados (restrição {1}).'),
  (110, 'REGEX', 'update or delete on table "([^"]+)" violates foreign key constraint "([^"]+)" on table "([^"]+)"',
   'O registro não pode ser excluído ou alterado porque existem registros dependentes (tabela {3}).'),
  (120, 'REGEX', 'insert or update on table "([^"]+)" violates foreign key constraint "([^"]+)"',
   'Registro relacionado não encontrado: o valor informado não existe no cadastro (tabela {1}, restrição {2}).'),
  (130, 'REGEX', 'null value in column "([^"]+)" of relation "([^"]+)" violates not-null constraint',
   'O campo {1} é de preenchimento obrigatório (tabela {2}).'),
  (140, 'REGEX', 'new row for relation "([^"]+)" violates check constraint "([^"]+)"',
   'Valor inválido para a tabela {1} (regra {2}).'),
  (150, 'REGEX', 'value too long for type character(?: varying)?\((\d+)\)',
   'Texto muito longo: o campo aceita no máximo {1} caracteres.'),
  (160, 'REGEX', 'numeric field overflow',
   'Valor numérico muito grande para o campo.'),
  (170, 'REGEX', '(integer|smallint|bigint) out of range',
   'Valor numérico fora do limite permitido para o campo.'),
  (180, 'REGEX', 'invalid input syntax for type (numeric|integer|bigint|smallint|double precision|real): "([^"]*)"',
   'Número inválido: "{2}".'),
  (190, 'REGEX', '(invalid input syntax for type (date|timestamp)[^:]*|date/time field value out of range|date out of range): "([^"]*)"',
   'Data inválida: "{3}".'),
  (191, 'REGEX', 'invalid value "([^"]*)" for "([^"]*)"',
   'Valor inválido: "{1}" não corresponde ao formato "{2}".'),
  (200, 'REGEX', 'division by zero',
   'Divisão por zero: verifique os pesos e as quantidades do cadastro.'),
  (210, 'REGEX', 'deadlock detected',
   'Conflito de acesso simultâneo entre usuários (deadlock). Por favor repita a operação.'),
  (220, 'REGEX', 'could not obtain lock|lock timeout|canceling statement due to lock timeout',
   'O registro está em uso por outro usuário. Tente novamente em instantes.'),
  (230, 'REGEX', 'could not serialize access',
   'Os dados foram alterados por outro usuário durante a operação. Por favor repita a operação.'),
  (240, 'REGEX', 'canceling statement due to statement timeout',
   'A operação excedeu o tempo limite e foi cancelada.'),
  (250, 'REGEX', 'permission denied for (?:table|relation|view|sequence|schema|function) ([^\s]+)',
   'Usuário sem permissão de acesso a {1}.'),
  (251, 'REGEX', 'permission denied',
   'Usuário sem permissão para esta operação.'),
  (260, 'REGEX', 'server closed the connection unexpectedly|no connection to the server|terminating connection|connection to server .* failed|could not connect to server',
   'A conexão com o banco de dados foi perdida. Feche a tela e entre novamente no sistema.'),
  (270, 'REGEX', 'relation "([^"]+)" does not exist',
   'Tabela {1} não encontrada no banco de dados.'),
  (271, 'REGEX', 'function ([^\s(]+)\(.*\) does not exist',
   'Rotina {1} não encontrada no banco de dados.');
