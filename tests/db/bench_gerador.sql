-- The benchmark generator fills an empty schema with consistent data of the promised shape.
\set ON_ERROR_STOP 1
\set QUIET 1
\ir ../../db/bench/gerador.sql

SELECT zepra_bench.gerar(2000, 3) AS resultado \gset

DO $$
DECLARE
  c record;
  v_violacoes bigint;
BEGIN
  -- volumes
  FOR c IN SELECT * FROM (VALUES
      ('orders', (SELECT count(*) FROM zepra_ven.pedido), 2000::bigint),
      ('items', (SELECT count(*) FROM zepra_ven.item_pedido), 6000),
      ('orders without exactly 3 items',
       (SELECT count(*) FROM zepra_ven.pedido pd
         WHERE (SELECT count(*) FROM zepra_ven.item_pedido it
                 WHERE it.sequencial_pedido = pd.sequencial_pedido) <> 3), 0),
      ('clients', (SELECT count(*) FROM zepra_fin.cliente), 100),
      ('distinct clients of the orders', (SELECT count(DISTINCT codigo_cliente) FROM zepra_ven.pedido), 100),
      ('products', (SELECT count(*) FROM zepra_ven.produto), 1000),
      ('vehicles', (SELECT count(*) FROM zepra_fro.equipamento), 200),
      ('companies with a parameter row', (SELECT count(*) FROM zepra_ven.parametros), 2),
      ('orders without a value', (SELECT count(*) FROM zepra_ven.pedido WHERE valor IS NULL), 0),
      ('deliveries outside the last 365 days',
       (SELECT count(*) FROM zepra_ven.pedido
         WHERE data_entrega NOT BETWEEN CURRENT_DATE - 364 AND CURRENT_DATE), 0),
      ('days with a delivery', (SELECT count(DISTINCT data_entrega) FROM zepra_ven.pedido), 365),
      ('integration rows not sent', (SELECT count(*) FROM zepra_ven.pedido_integracao
                                      WHERE situacao_integracao <> 'E'), 0)
    ) t (descricao, obtido, esperado)
  LOOP
    ASSERT c.obtido = c.esperado, format('%s: %s, expected %s', c.descricao, c.obtido, c.esperado);
  END LOOP;

  -- layouts and the split of the orders between the two companies
  ASSERT (SELECT array_agg(layout_exportacao_dados ORDER BY codigo_empresa)
            FROM zepra_ven.parametros) = '{3,5}', 'company 1 Pathfind, company 2 Roadnet expected';
  ASSERT (SELECT count(*) FROM zepra_ven.pedido WHERE codigo_empresa = 2) BETWEEN 180 AND 220,
    'about one order in ten belongs to company 2';

  -- a realistic mix: most orders pending, some sent, some blocked, cancelled, open, not closed
  ASSERT (SELECT count(*) FROM zepra_ven.pedido pd
           WHERE situacao = 'L' AND fechado = 1 AND situacao_sintegra IS NULL
             AND NOT EXISTS (SELECT 1 FROM zepra_ven.pedido_integracao pi
                              WHERE pi.sequencial_pedido = pd.sequencial_pedido)) = 1600,
    'four orders in five should be pending';
  ASSERT (SELECT count(*) FROM zepra_ven.pedido_integracao) = 280,
    'fourteen orders in a hundred should have been sent';
  FOR c IN SELECT * FROM (VALUES ('B'), ('C'), ('A'), ('F'), ('0')) t (marca) LOOP
    ASSERT EXISTS (SELECT 1 FROM zepra_ven.pedido
                    WHERE situacao_sintegra = c.marca OR situacao = c.marca
                       OR (c.marca = '0' AND fechado = 0)),
      format('no order marked %s', c.marca);
  END LOOP;
  ASSERT (SELECT count(DISTINCT sequencial_pedido) FROM zepra_ven.item_pedido
           WHERE rotulo IS NOT NULL) = 2, 'two orders with labelled items expected';

  -- every foreign key of the ERP schemas holds, although the generator skipped their checks
  FOR c IN
    SELECT con.conname, con.conrelid::regclass AS filha, con.confrelid::regclass AS mae,
           (SELECT string_agg(format('f.%I = m.%I', fa.attname, ma.attname), ' AND ')
              FROM unnest(con.conkey, con.confkey) u (fk, pk)
              JOIN pg_attribute fa ON fa.attrelid = con.conrelid AND fa.attnum = u.fk
              JOIN pg_attribute ma ON ma.attrelid = con.confrelid AND ma.attnum = u.pk) AS juncao,
           (SELECT string_agg(format('f.%I IS NOT NULL', fa.attname), ' AND ')
              FROM unnest(con.conkey) u (fk)
              JOIN pg_attribute fa ON fa.attrelid = con.conrelid AND fa.attnum = u.fk) AS preenchida
      FROM pg_constraint con
      JOIN pg_namespace n ON n.oid = con.connamespace
     WHERE con.contype = 'f' AND n.nspname LIKE 'zepra%'
  LOOP
    EXECUTE format('SELECT count(*) FROM %s f WHERE %s AND NOT EXISTS (SELECT 1 FROM %s m WHERE %s)',
                   c.filha, c.preenchida, c.mae, c.juncao)
       INTO v_violacoes;
    ASSERT v_violacoes = 0, format('%s: %s rows without parent', c.conname, v_violacoes);
  END LOOP;
  -- and the references the schema leaves without a key
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.pedido_integracao pi
                      WHERE NOT EXISTS (SELECT 1 FROM zepra_ven.pedido pd
                                         WHERE pd.sequencial_pedido = pi.sequencial_pedido)),
    'integration row of an unknown order';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.pedido pd
                      WHERE pd.sequencial_local_entrega IS NOT NULL
                        AND NOT EXISTS (SELECT 1 FROM zepra_fin.local_entrega l
                                         WHERE l.sequencial_local_entrega = pd.sequencial_local_entrega
                                           AND l.codigo_cliente = pd.codigo_cliente)),
    'order with a delivery place of another client';
  ASSERT (SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_local_entrega IS NOT NULL) > 0,
    'some orders should use a delivery place';

  -- sequences continue after the generated keys; foreign key checks are back on
  ASSERT nextval('zepra_ven.sq_pedido_integracao')
         > (SELECT max(id_pedido_integracao) FROM zepra_ven.pedido_integracao),
    'sq_pedido_integracao would repeat a key';
  ASSERT nextval('zepra_fin.sq_cidade') > (SELECT max(codigo_cidade) FROM zepra_fin.cidade),
    'sq_cidade would repeat a key';
  ASSERT current_setting('session_replication_role') = 'origin',
    'the generator must not leave the foreign key checks off';
END
$$;

-- A second run refuses to add to a filled schema.
DO $$
BEGIN
  BEGIN
    PERFORM zepra_bench.gerar(10, 1);
    RAISE EXCEPTION 'gerar should refuse a schema that already has data';
  EXCEPTION WHEN raise_exception THEN
    ASSERT SQLERRM = 'zepra_bench.gerar expects an empty ERP schema', SQLERRM;
  END;
END
$$;
