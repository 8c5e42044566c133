-- Routines on master data: zepra.so_numero, zepra_ven_pkg_entidade.telefone_entidade,
-- zepra_fro.descricao_equipamento and the view zepra_fro.v_equipamento; the session formats
-- of zepra.set_nls_parameters.
\o /dev/null

-- so_numero
CREATE TABLE teste_so_numero (entrada text, esperado text);
INSERT INTO teste_so_numero VALUES
  ('12.345.678/0001-90', '12345678000190'),
  ('78.050-000', '78050000'),
  ('(65) 3321-1234', '6533211234'),
  ('sem dígitos', NULL),
  ('', NULL),
  (NULL, NULL),
  ('0001', '0001'),
  ('½ ²3', '3');
DO $$
DECLARE
  v_caso record;
BEGIN
  FOR v_caso IN SELECT * FROM teste_so_numero LOOP
    ASSERT zepra.so_numero(v_caso.entrada) IS NOT DISTINCT FROM v_caso.esperado,
      format('so_numero(%L) = %L, expected %L', v_caso.entrada, zepra.so_numero(v_caso.entrada),
             v_caso.esperado);
  END LOOP;
  ASSERT zepra.so_numero(1234.50) = '123450', 'so_numero of a number';
  ASSERT zepra.so_numero('78050-000'::varchar(10)) = '78050000', 'so_numero of a varchar';
END
$$;

-- telefone_entidade: the main telephone first, then commercial, mobile, residential, fax
INSERT INTO zepra_ven.entidade (id_entidade, nome) VALUES
  (1, 'Só fax'), (2, 'Vários'), (3, 'Principal residencial'), (4, 'Sem telefone'), (5, 'Sem DDD');
INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, ddd, numero, principal) VALUES
  (1, 'F', '65', '3321-0000', 0),
  (2, 'R', '65', '3000-1111', 0),
  (2, 'M', '65', '99999-2222', 0),
  (2, 'C', '65', '3321-3333', 0),
  (2, 'C', '65', '3321-4444', 0),
  (3, 'C', '11', '4000-5555', 0),
  (3, 'R', '11', '4000-6666', 1),
  (5, 'C', ' ', ' 3321-7777 ', 0);
CREATE TABLE teste_telefone (id_entidade integer, esperado text);
INSERT INTO teste_telefone VALUES
  (1, '(65) 3321-0000'), (2, '(65) 3321-3333'), (3, '(11) 4000-6666'), (4, NULL),
  (5, '3321-7777'), (99, NULL);
DO $$
DECLARE
  v_caso record;
  v_obtido text;
BEGIN
  FOR v_caso IN SELECT * FROM teste_telefone LOOP
    v_obtido := zepra_ven_pkg_entidade.telefone_entidade(v_caso.id_entidade, NULL);
    ASSERT v_obtido IS NOT DISTINCT FROM v_caso.esperado,
      format('telefone_entidade(%s) = %L, expected %L', v_caso.id_entidade, v_obtido, v_caso.esperado);
  END LOOP;
  -- as the order lists use it: the client's entity, digits only, first 20
  INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, id_entidade) VALUES (10, 'Cliente', 2);
  ASSERT (SELECT substr(zepra.so_numero(zepra_ven_pkg_entidade.telefone_entidade(c.id_entidade, NULL)), 1, 20)
            FROM zepra_fin.cliente c WHERE c.codigo_cliente = 10) = '6533213333', 'client telephone digits';
END
$$;

-- descricao_equipamento and v_equipamento
INSERT INTO zepra_fro.modelo (codigo_modelo, descricao) VALUES (1, 'VW 24.280');
INSERT INTO zepra_fro.denominacao (codigo_denominacao, descricao) VALUES (1, 'CAMINHÃO BAÚ');
INSERT INTO zepra_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'Frota Própria');
INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, codigo_modelo, codigo_denominacao, codigo_proprietario) VALUES
  (1, 'ABC-1234', 1, 1, 1),
  (2, ' QWE1A23 ', NULL, 1, NULL),
  (3, 'XYZ9999', 1, NULL, NULL),
  (4, NULL, 1, NULL, NULL),
  (5, NULL, NULL, NULL, NULL);
CREATE TABLE teste_veiculo (codigo integer, esperado text);
INSERT INTO teste_veiculo VALUES
  (1, 'ABC-1234 - CAMINHÃO BAÚ - VW 24.280'),
  (2, 'QWE1A23 - CAMINHÃO BAÚ'),
  (3, 'XYZ9999 - VW 24.280'),
  (4, 'VW 24.280'),
  (5, NULL),
  (99, NULL);
DO $$
DECLARE
  v_caso record;
  v_obtido text;
BEGIN
  FOR v_caso IN SELECT * FROM teste_veiculo LOOP
    v_obtido := zepra_fro.descricao_equipamento(v_caso.codigo);
    ASSERT v_obtido IS NOT DISTINCT FROM v_caso.esperado,
      format('descricao_equipamento(%s) = %L, expected %L', v_caso.codigo, v_obtido, v_caso.esperado);
    ASSERT (SELECT v.descricao FROM zepra_fro.v_equipamento v WHERE v.codigo_equipamento = v_caso.codigo)
           IS NOT DISTINCT FROM v_caso.esperado,
      format('v_equipamento.descricao of %s', v_caso.codigo);
  END LOOP;
  ASSERT (SELECT modelo || ' / ' || denominacao || ' / ' || codigo_proprietario
            FROM zepra_fro.v_equipamento WHERE codigo_equipamento = 1) = 'VW 24.280 / CAMINHÃO BAÚ / 1',
    'v_equipamento columns';
  ASSERT (SELECT count(*) FROM zepra_fro.v_equipamento) = 5, 'v_equipamento rows';
END
$$;

-- The plate forms of the route imports find the vehicle (the indexes follow these forms).
DO $$
BEGIN
  ASSERT (SELECT codigo_equipamento FROM zepra_fro.equipamento e
           WHERE REPLACE(TRIM(E.NUMERO_PLACA),'-', ' ') = REPLACE(TRIM('ABC-1234'),'-', ' ')) = 1,
    'Pathfind plate form';
  ASSERT (SELECT codigo_equipamento FROM zepra_fro.equipamento e
           WHERE REPLACE( REPLACE(E.NUMERO_PLACA,'-', ''), ' ', '') = REPLACE( REPLACE('ABC 1234','-', ''), ' ' , '')) = 1,
    'Visilog plate form';
  ASSERT (SELECT codigo_equipamento FROM zepra_fro.equipamento e
           WHERE REPLACE(REPLACE(TRIM(E.NUMERO_PLACA),'-', ''),' ','') = REPLACE(REPLACE(TRIM('QWE-1A23'),'-', ''),' ','')) = 2,
    'Roadnet plate form';
END
$$;

-- Session formats: dd/mm/yyyy text binds become dates and date-times.
DO $$
BEGIN
  PERFORM zepra.set_nls_parameters();
  ASSERT '13/12/2026'::date = DATE '2026-12-13', 'dd/mm/yyyy date';
  ASSERT '01/02/2026 23:15:07'::timestamp = TIMESTAMP '2026-02-01 23:15:07', 'dd/mm/yyyy hh:mi:ss';
  ASSERT '2026-02-01'::date = DATE '2026-02-01', 'ISO dates still read';
  ASSERT current_setting('datestyle') = 'ISO, DMY', 'datestyle';
  ASSERT (DATE '2026-12-13')::text = '2026-12-13', 'dates written in ISO form';
END
$$;
