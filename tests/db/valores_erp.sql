-- The ERP's values keep their digits and its codes their width: quantity, weight, price, value
-- and capacity columns are numeric without a scale limit (the ERP's NUMBER keeps what it is
-- given), and the codes the remittance reads hold what the ERP holds.
\o /dev/null

DO $$
DECLARE
  v_limitadas text;
BEGIN
  SELECT string_agg(table_schema || '.' || table_name || '.' || column_name || ' numeric('
                    || numeric_precision || ',' || numeric_scale || ')', ', ' ORDER BY 1)
    INTO v_limitadas
    FROM information_schema.columns
   WHERE table_schema LIKE 'zepra%'
     AND data_type = 'numeric'
     AND numeric_scale IS NOT NULL
     AND column_name ~ '^(quantidade|peso|valor|preco|capacidade|tara|vale$|sobra$|despesa)';
  ASSERT v_limitadas IS NULL, 'columns that lose digits: ' || v_limitadas;
END $$;

CREATE TEMP TABLE largura_minima (tabela text, coluna text, minimo int);
INSERT INTO largura_minima VALUES
  ('zepra_ven.produto', 'codigo_produto', 30),
  ('zepra_nfe.item_nota', 'codigo_produto', 30),
  ('zepra_ven.item_pedido', 'tipo_unidade_medida', 2),
  ('zepra_ven.produto', 'codigo_unidade_medida', 6),
  ('zepra_ven.produto', 'codigo_unidade_peso', 6),
  ('zepra_fin.local_entrega', 'cep', 12),
  ('zepra_fin.cliente', 'cep', 12),
  ('zepra_fis.empresa', 'cep', 12),
  ('zepra_fin.local_entrega', 'numero', 15),
  ('zepra_fin.cliente', 'numero', 15);

DO $$
DECLARE
  v record;
  v_largura int;
BEGIN
  FOR v IN SELECT * FROM largura_minima LOOP
    SELECT c.character_maximum_length INTO v_largura
      FROM information_schema.columns c
     WHERE c.table_schema || '.' || c.table_name = v.tabela AND c.column_name = v.coluna;
    CONTINUE WHEN NOT FOUND AND to_regclass(v.tabela) IS NULL;  -- a table of another build
    ASSERT FOUND, format('%s.%s missing', v.tabela, v.coluna);
    ASSERT v_largura IS NULL OR v_largura >= v.minimo,
      format('%s.%s holds %s characters, the ERP up to %s', v.tabela, v.coluna, v_largura, v.minimo);
  END LOOP;
END $$;

-- values stored as given (parents left out: only the columns are under test)
SET session_replication_role = replica;
INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido,
    codigo_unidade_medida, codigo_unidade_peso)
  VALUES (1, 'PRODUTO-DE-CODIGO-LONGO-0001234', 'Tempero', 0.0001234567, 'CX', 'KG');
INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    quantidade, valor_unitario, tipo_unidade_medida)
  VALUES (1, 1, 1, 1234567.123456, 0.000639, 'CX');
INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, cep)
  VALUES (1, 1, '12.345-678-9');

DO $$
BEGIN
  ASSERT (SELECT valor_unitario FROM zepra_ven.item_pedido) = 0.000639, 'unit price cut';
  ASSERT (SELECT quantidade FROM zepra_ven.item_pedido) = 1234567.123456, 'quantity cut';
  ASSERT (SELECT quantidade * valor_unitario FROM zepra_ven.item_pedido) = 788.888391888384, 'item value';
  ASSERT (SELECT peso_liquido FROM zepra_ven.produto) = 0.0001234567, 'net weight cut';
  ASSERT (SELECT codigo_produto FROM zepra_ven.produto) = 'PRODUTO-DE-CODIGO-LONGO-0001234', 'product code';
  ASSERT (SELECT tipo_unidade_medida FROM zepra_ven.item_pedido) = 'CX', 'unit type';
  ASSERT (SELECT cep FROM zepra_fin.local_entrega) = '12.345-678-9', 'postal code';
END $$;
