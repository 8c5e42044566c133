-- Benchmark data generator: zepra_bench.gerar(n_pedidos, itens_por_pedido) fills an empty ERP
-- schema with n_pedidos orders of itens_por_pedido items each and everything they need
-- (companies with parameters, clients with entities, towns and delivery places, products,
-- vehicles), set-based: one INSERT ... SELECT per table, no per-row loop.
-- Everything derives from the row numbers, so two runs with the same arguments give the same
-- data. What is generated and how to pick periods: db/bench/README.md.
-- Usage: scripts/db.sh bench NAME N M (schema, this file, gerar(N, M), VACUUM).

CREATE SCHEMA IF NOT EXISTS zepra_bench;

-- Product p (1 .. 1000): every fourth one is sold by the kilogram, the others are boxes of
-- 5 to 20 kg; prices per kg from 4.90 to 54.90.
CREATE OR REPLACE FUNCTION zepra_bench.produto_kg(p integer) RETURNS boolean
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN p % 4 = 0;

CREATE OR REPLACE FUNCTION zepra_bench.produto_peso(p integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN CASE WHEN p % 4 = 0 THEN 1 ELSE 5 + p % 16 END;

CREATE OR REPLACE FUNCTION zepra_bench.produto_preco(p integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN 4.90 + p % 51;

-- Item k of order i: its product and quantity (boxes, or kilograms for a kg product).
CREATE OR REPLACE FUNCTION zepra_bench.item_produto(i bigint, k integer) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN 1 + ((i * 31 + k * 977) % 1000)::integer;

CREATE OR REPLACE FUNCTION zepra_bench.item_quantidade(i bigint, k integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN CASE WHEN zepra_bench.produto_kg(zepra_bench.item_produto(i, k))
              THEN 2.5 + (i + k) % 40
              ELSE 1 + (i + 3 * k) % 20 END;

-- Status class of order i (0 .. 99), independent of its company, day and client:
--   0-79 pending, 80-91 sent, 92-94 blocked at SEFAZ, 95 cancelled after sending,
--   96 cancelled, 97 open (status 'A'), 98 not closed, 99 invoiced and sent (items shipped).
CREATE OR REPLACE FUNCTION zepra_bench.classe(i bigint) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  RETURN ((i / 10) % 100)::integer;

CREATE OR REPLACE FUNCTION zepra_bench.gerar(n_pedidos integer, itens_por_pedido integer)
  RETURNS text
  LANGUAGE plpgsql
AS $$
DECLARE
  v_clientes integer := greatest(n_pedidos / 20, 10);
  v_produtos constant integer := 1000;
  v_veiculos constant integer := 200;
  v_seq record;
  v_maximo bigint;
BEGIN
  IF n_pedidos IS NULL OR n_pedidos < 1 OR itens_por_pedido IS NULL OR itens_por_pedido < 1 THEN
    RAISE EXCEPTION 'zepra_bench.gerar: n_pedidos and itens_por_pedido must be at least 1';
  END IF;
  IF EXISTS (SELECT 1 FROM zepra_fis.empresa) OR EXISTS (SELECT 1 FROM zepra_ven.pedido) THEN
    RAISE EXCEPTION 'zepra_bench.gerar expects an empty ERP schema';
  END IF;

  -- Every key is built so that the references hold; checking them row by row would double
  -- the time of the bulk insert, so a superuser skips the foreign key triggers for this
  -- transaction only (tests check the references afterwards).
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    PERFORM set_config('session_replication_role', 'replica', true);
  END IF;

  -- States, towns --------------------------------------------------------------------------
  INSERT INTO zepra_mat.estado (uf, nome, codigo_ibge) VALUES
    ('SP', 'São Paulo', 35), ('MG', 'Minas Gerais', 31), ('PR', 'Paraná', 41),
    ('SC', 'Santa Catarina', 42), ('RS', 'Rio Grande do Sul', 43), ('RJ', 'Rio de Janeiro', 33),
    ('GO', 'Goiás', 52), ('BA', 'Bahia', 29), ('PE', 'Pernambuco', 26), ('MT', 'Mato Grosso', 51),
    ('EX', 'Exterior', NULL);

  INSERT INTO zepra_fin.cidade (codigo_cidade, descricao, uf, codigo_municipio_ibge)
  SELECT t, 'MUNICÍPIO ' || lpad(t::text, 3, '0'), u.uf, u.codigo_ibge * 100000 + t
    FROM generate_series(1, 200) t
    JOIN (SELECT uf, codigo_ibge, row_number() OVER (ORDER BY uf) - 1 AS n
            FROM zepra_mat.estado WHERE uf <> 'EX') u ON u.n = t % 10;

  -- Companies: 1 Pathfind, 2 Roadnet ----------------------------------------------------------
  INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa) VALUES
    (1, 'ZEPRA BENCH ALIMENTOS S.A.', '11.222.333/0001-81', 'J'),
    (2, 'ZEPRA BENCH ALIMENTOS S.A. - FILIAL', '11.222.333/0002-62', 'J');
  INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, endereco,
      numero, bairro, cidade, uf, cep, codigo_municipio_ibge) VALUES
    (1, 'ZEPRA BENCH ALIMENTOS S.A.', 'BENCH PATHFIND', '11.222.333/0001-81',
     'Rodovia SC-283, Km 12', 'S/N', 'Distrito Industrial', 'MUNICÍPIO 003', 'SC', '89809-000', 4200003),
    (2, 'ZEPRA BENCH ALIMENTOS S.A. - FILIAL', 'BENCH ROADNET', '11.222.333/0002-62',
     'Avenida Recife', '5050', 'Areias', 'MUNICÍPIO 008', 'PE', '50870-000', 2600008);
  INSERT INTO zepra.usuario_empresa (usuario, codigo_empresa)
  SELECT u, e FROM unnest(ARRAY['postgres', 'zepra_user']) u CROSS JOIN generate_series(1, 2) e;
  INSERT INTO zepra_mat.fornecedor (codigo_fornecedor, id_entidade) VALUES (1, 1), (2, 2);

  INSERT INTO zepra_ven.parametros (codigo_empresa, layout_exportacao_dados,
      roteirizar_pedidos_filtro, roteirizar_pedidos, caminho_gravacao_arquivo_exp, frete_padrao,
      atualizar_coordenadas_cliente, utiliza_monitoramento_viagem, layout_integracao) VALUES
    (1, 3, 'T', 'L', '/tmp/zepra-bench/1/exportacao', '1', 0, 0, 'P'),
    (2, 5, 'T', 'L', '/tmp/zepra-bench/2/exportacao', '0', 0, 0, 'T');

  INSERT INTO zepra_ven.categoria_pedido (sequencial_categoria_pedido, descricao,
      consulta_sit_cliente_sefaz) VALUES
    (1, 'VENDA NORMAL', 1), (2, 'BONIFICAÇÃO', 0);

  -- Clients and what they reference -----------------------------------------------------------
  INSERT INTO zepra_fin.tipo_cadastro (id_tipo_cadastro, codigo, descricao) VALUES
    (1, 'VAREJO', 'Varejo'), (2, 'ATACADO', 'Atacado'), (3, 'FOOD', 'Food service');
  INSERT INTO zepra_fin.tipo_cliente (sequencial_tipo_cliente, descricao)
  SELECT t, 'TIPO DE CLIENTE ' || t FROM generate_series(1, 10) t;
  INSERT INTO zepra_fin.regiao_venda (sequencial_regiao_venda, nome)
  SELECT r, 'REGIÃO DE VENDA ' || r FROM generate_series(1, 10) r;

  INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa)
  SELECT 100 + r, 'REPRESENTANTE ' || r, NULL, 'F' FROM generate_series(1, 50) r;
  INSERT INTO zepra_fin.representante (codigo_representante, razao_social, nome_fantasia,
      id_entidade)
  SELECT r, 'REPRESENTAÇÕES ' || r || ' LTDA', 'REPRESENTANTE ' || r, 100 + r
    FROM generate_series(1, 50) r;

  -- Client c: entity 1000 + c; every tenth a natural person; one in 997 abroad; towns by c.
  INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa)
  SELECT 1000 + c, 'CLIENTE ' || c || ' COMÉRCIO DE ALIMENTOS LTDA',
         CASE WHEN c % 10 = 0
              THEN to_char(c, 'FM000"."000"."000') || '-00'
              ELSE to_char(c, 'FM00"."000"."000') || '/0001-00' END,
         CASE WHEN c % 10 = 0 THEN 'F' ELSE 'J' END
    FROM generate_series(1, v_clientes) c;

  INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, ddd, numero, principal)
  SELECT 1000 + c, 'C', lpad((11 + c % 89)::text, 2, '0'),
         (3000 + c % 7000)::text || '-' || lpad((c % 10000)::text, 4, '0'), 1
    FROM generate_series(1, v_clientes) c;

  INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc,
      inscricao_estadual, endereco, numero, bairro, cidade, uf, cep, codigo_municipio_ibge,
      latitude, longitude, e_mail, contato, situacao, id_entidade, sequencial_regiao_venda,
      sequencial_tipo_cliente, id_tipo_cadastro)
  SELECT c, en.nome, 'CLIENTE ' || c, en.tipo_pessoa, en.cpf_cnpj,
         CASE WHEN en.tipo_pessoa = 'J' THEN lpad(c::text, 9, '0') END,
         'Rua das Indústrias de Alimentação Número ' || (c % 500), (1 + c % 2000)::text,
         'Bairro ' || (c % 50), ci.descricao,
         CASE WHEN c % 997 = 0 THEN 'EX' ELSE ci.uf END,
         lpad((10000 + c % 89999)::text, 5, '0') || '-' || lpad((c % 1000)::text, 3, '0'),
         ci.codigo_municipio_ibge,
         to_char(-10 - (c % 2000) / 100.0, 'FM990.0000'), to_char(-40 - (c % 1500) / 100.0, 'FM990.0000'),
         'cliente' || c || '@exemplo.com.br', 'Contato ' || c,
         CASE WHEN c % 50 = 0 THEN 'I' ELSE 'A' END, 1000 + c, 1 + c % 10, 1 + c % 10,
         1 + c % 3
    FROM generate_series(1, v_clientes) c
    JOIN zepra_ven.entidade en ON en.id_entidade = 1000 + c
    JOIN zepra_fin.cidade ci ON ci.codigo_cidade = 1 + c % 200;

  -- Every fifth client has a delivery place (its code), used by half of its orders.
  INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao,
      endereco, numero, bairro, cidade, uf, cep, codigo_municipio_ibge, latitude, longitude)
  SELECT c, c, 'DEPÓSITO ' || c, 'Avenida do Depósito ' || c, (c % 900)::text, 'Distrito ' || (c % 20),
         ci.descricao, ci.uf, '01000-' || lpad((c % 1000)::text, 3, '0'), ci.codigo_municipio_ibge,
         '-23.5', '-46.6'
    FROM generate_series(5, v_clientes, 5) c
    JOIN zepra_fin.cidade ci ON ci.codigo_cidade = 1 + (c + 7) % 200;

  -- Products -----------------------------------------------------------------------------------
  INSERT INTO zepra_mat.familia (codigo_familia, descricao)
  SELECT f, 'FAMÍLIA ' || f FROM generate_series(1, 10) f;
  INSERT INTO zepra_mat.grupo (codigo_familia, codigo_grupo, descricao, ativo)
  SELECT f, g, 'GRUPO ' || g || ' DA FAMÍLIA ' || f, CASE WHEN g = 5 THEN 0 ELSE 1 END
    FROM generate_series(1, 10) f CROSS JOIN generate_series(1, 5) g;
  INSERT INTO zepra_mat.material (codigo_material, descricao, codigo_familia, codigo_grupo)
  SELECT p, 'MATERIAL ' || p, 1 + (p - 1) % 10, 1 + ((p - 1) / 10) % 5
    FROM generate_series(1, v_produtos) p;
  INSERT INTO zepra_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,
      sequencial_linha, quantidade_caixa, peso_bruto, peso_liquido, codigo_unidade_medida,
      codigo_unidade_peso, unidade_medida_indea, tipo_classificacao, preco_venda, situacao)
  SELECT p, lpad(p::text, 6, '0'),
         CASE WHEN zepra_bench.produto_kg(p) THEN 'PRODUTO ' || p || ' RESFRIADO KG'
              ELSE 'PRODUTO ' || p || ' CONGELADO CX ' || zepra_bench.produto_peso(p) || 'KG' END,
         p, 1 + p % 20, 1, round(zepra_bench.produto_peso(p) * 1.04, 4), zepra_bench.produto_peso(p),
         CASE WHEN zepra_bench.produto_kg(p) THEN 'KG' ELSE 'CX' END, 'KG',
         CASE WHEN zepra_bench.produto_kg(p) THEN 'KG' ELSE 'CX' END,
         CASE WHEN p % 5 = 0 THEN 'CCO' END, zepra_bench.produto_preco(p), 0
    FROM generate_series(1, v_produtos) p;

  -- Fleet --------------------------------------------------------------------------------------
  INSERT INTO zepra_fro.modelo (codigo_modelo, descricao)
  SELECT m, 'MODELO ' || m FROM generate_series(1, 10) m;
  INSERT INTO zepra_fro.denominacao (codigo_denominacao, descricao)
  SELECT d, 'DENOMINAÇÃO ' || d FROM generate_series(1, 5) d;
  INSERT INTO zepra_fro.tipo_frota (codigo_tipo, descricao, capacidade_m3, capacidade_kg)
  SELECT t, 'TIPO DE FROTA ' || t, 10 * t, 3000 * t FROM generate_series(1, 5) t;
  INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa)
  SELECT 200 + o, 'TRANSPORTADORA ' || o || ' LTDA', to_char(o, 'FM00"."000"."000') || '/0009-00', 'J'
    FROM generate_series(1, 20) o;
  INSERT INTO zepra_fro.proprietario (codigo_proprietario, descricao, cnpj_cpf, id_entidade)
  SELECT o, 'TRANSPORTADORA ' || o || ' LTDA', to_char(o, 'FM00"."000"."000') || '/0009-00', 200 + o
    FROM generate_series(1, 20) o;
  INSERT INTO zepra_ven.transportadora (sequencial_transportadora, id_entidade, razao_social)
  SELECT o, 200 + o, 'TRANSPORTADORA ' || o || ' LTDA' FROM generate_series(1, 20) o;
  INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, ativo_inativo,
      codigo_modelo, codigo_denominacao, codigo_proprietario, codigo_tipo, frota, tipo_rodado,
      tara_kg, capacidade_carga, capacidade_m3)
  SELECT e, 'BEN' || lpad(e::text, 4, '0'), 'SC', CASE WHEN e % 20 = 0 THEN 'I' ELSE 'A' END,
         1 + e % 10, 1 + e % 5, 1 + e % 20, 1 + e % 5, e::text, lpad((e % 6)::text, 2, '0'),
         2000 + 50 * (e % 100), 3000 * (1 + e % 5), 10 * (1 + e % 5)
    FROM generate_series(1, v_veiculos) e;
  INSERT INTO zepra_ven.entidade (id_entidade, nome, cpf_cnpj, tipo_pessoa)
  SELECT 300 + f, 'MOTORISTA ' || f, to_char(f, 'FM000"."000"."000') || '-00', 'F'
    FROM generate_series(1, 10) f;
  INSERT INTO zepra_rh.funcionario (codigo_funcionario, id_entidade, nome)
  SELECT f, 300 + f, 'MOTORISTA ' || f FROM generate_series(1, 10) f;

  -- Items repeat with a period of 1000 orders: the product of item k of order i depends on
  -- (i * 31) % 1000 and its quantity on i % 40, so the items (and the order value) of the
  -- 1000 residues are computed once and joined by i % 1000.
  CREATE TEMP TABLE zepra_bench_ciclo ON COMMIT DROP AS
  SELECT r, k, produto, quantidade, zepra_bench.produto_preco(produto) AS preco,
         zepra_bench.produto_peso(produto) AS peso,
         CASE WHEN zepra_bench.produto_kg(produto) THEN 'P' ELSE 'U' END AS tipo_unidade
    FROM generate_series(0, 999) r
   CROSS JOIN generate_series(1, itens_por_pedido) k
   CROSS JOIN LATERAL (SELECT zepra_bench.item_produto(r, k) AS produto,
                              zepra_bench.item_quantidade(r, k) AS quantidade) t;
  CREATE TEMP TABLE zepra_bench_valor ON COMMIT DROP AS
  SELECT r, sum(round(quantidade * peso * preco, 2)) AS valor
    FROM zepra_bench_ciclo GROUP BY r;
  ANALYZE zepra_bench_ciclo;
  ANALYZE zepra_bench_valor;

  -- Orders: delivery on today - (i % 365), issue two days and invoicing one day earlier;
  -- company 2 gets one order in ten of every day ((i / 365 + i % 365) % 10 = 0), company 1
  -- the others; client and status class spread independently of the day.
  INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
      sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, situacao,
      situacao_sintegra, fechado, data_emissao, data_entrega, data_faturamento, hora_inicial,
      hora_final, valor, observacao)
  SELECT i, i, CASE WHEN (i / 365 + i % 365) % 10 = 0 THEN 2 ELSE 1 END, o.cliente,
         CASE WHEN o.cliente % 5 = 0 AND i % 2 = 0 THEN o.cliente END,
         1 + (i % 50)::integer, CASE WHEN i % 3 = 0 THEN 2 ELSE 1 END,
         CASE WHEN o.classe IN (95, 96) THEN 'C' WHEN o.classe = 97 THEN 'A'
              WHEN o.classe = 99 THEN 'F' ELSE 'L' END,
         CASE WHEN o.classe BETWEEN 92 AND 94 THEN 'B' END,
         CASE WHEN o.classe = 98 THEN 0 ELSE 1 END,
         o.entrega - 2, o.entrega, o.entrega - 1,
         CASE WHEN i % 4 = 0 THEN 480 END, CASE WHEN i % 4 = 0 THEN 510 END,
         v.valor,
         CASE WHEN i % 7 = 0 THEN 'PEDIDO DE TESTE ' || i END
    FROM generate_series(1, n_pedidos::bigint) i
    JOIN zepra_bench_valor v ON v.r = i % 1000
   CROSS JOIN LATERAL (SELECT 1 + ((i * 7919) % v_clientes)::integer AS cliente,
                              zepra_bench.classe(i) AS classe,
                              CURRENT_DATE - (i % 365)::integer AS entrega) o;

  -- Items: order i's item k is number (i - 1) * M + k. Items of invoiced orders are shipped;
  -- one order in a thousand has every item labelled.
  INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
      quantidade, quantidade_expedido, quantidade_peso, peso_medio_estoque, valor_unitario,
      expedido, modo_embarque, tipo_unidade_medida, rotulo)
  SELECT (i - 1) * itens_por_pedido + c.k, i, c.produto, c.quantidade,
         CASE WHEN x.expedido = 1 THEN c.quantidade END,
         CASE WHEN x.expedido = 1 THEN c.quantidade * c.peso END,
         NULL, c.preco, x.expedido, NULL, c.tipo_unidade,
         CASE WHEN i % 1000 = 999 THEN ((i - 1) * itens_por_pedido + c.k) % 2000000000 END
    FROM generate_series(1, n_pedidos::bigint) i
    JOIN zepra_bench_ciclo c ON c.r = i % 1000
   CROSS JOIN LATERAL (SELECT CASE WHEN zepra_bench.classe(i) = 99 THEN 1 ELSE 0 END AS expedido) x;

  -- Integration rows of the sent orders (classes 80-91, 95, 99).
  INSERT INTO zepra_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,
      situacao_pedido, situacao_integracao, nome_arquivo)
  SELECT i, i, 'L', 'E',
         CASE WHEN (i / 365 + i % 365) % 10 = 0
              THEN '/tmp/zepra-bench/2/exportacao/Pedido-' || to_char(CURRENT_DATE - (i % 365)::integer - 2, 'DD-MM-YYYY') || '.txt'
              ELSE '/tmp/zepra-bench/1/exportacao/REMESSA_PEDIDO-' || to_char(CURRENT_DATE - (i % 365)::integer - 2, 'DD-MM-YYYY') || '.txt' END
    FROM generate_series(1, n_pedidos::bigint) i
   WHERE zepra_bench.classe(i) BETWEEN 80 AND 91 OR zepra_bench.classe(i) IN (95, 99);

  -- Sequences continue after the generated keys.
  FOR v_seq IN
    SELECT s.oid::regclass AS sequencia, a.attrelid::regclass AS tabela, a.attname AS coluna
      FROM pg_class s
      JOIN pg_namespace n ON n.oid = s.relnamespace
      JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid
                      AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i')
      JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid
     WHERE s.relkind = 'S'
       AND n.nspname IN ('zepra', 'zepra_ven', 'zepra_fin', 'zepra_fis', 'zepra_fro',
                         'zepra_mat', 'zepra_nfe', 'zepra_rh')
  LOOP
    EXECUTE format('SELECT max(%I) FROM %s', v_seq.coluna, v_seq.tabela) INTO v_maximo;
    IF v_maximo IS NOT NULL THEN
      PERFORM setval(v_seq.sequencia, v_maximo, true);
    END IF;
  END LOOP;

  -- Statistics of what was created, so that the planner sees the real sizes at once (also
  -- inside the transaction that called this, before autovacuum could look).
  ANALYZE zepra_mat.estado, zepra_fin.cidade, zepra_ven.entidade, zepra_fis.empresa,
    zepra.usuario_empresa, zepra_mat.fornecedor, zepra_ven.parametros,
    zepra_ven.categoria_pedido, zepra_fin.tipo_cadastro, zepra_fin.tipo_cliente,
    zepra_fin.regiao_venda, zepra_fin.representante, zepra_ven.entidade_telefone,
    zepra_fin.cliente, zepra_fin.local_entrega, zepra_mat.familia, zepra_mat.grupo,
    zepra_mat.material, zepra_ven.produto, zepra_fro.modelo, zepra_fro.denominacao,
    zepra_fro.tipo_frota, zepra_fro.proprietario, zepra_ven.transportadora,
    zepra_fro.equipamento, zepra_rh.funcionario, zepra_ven.pedido, zepra_ven.item_pedido,
    zepra_ven.pedido_integracao;

  RETURN format('%s pedidos, %s itens, %s clientes, %s produtos, %s veículos',
                n_pedidos, n_pedidos::bigint * itens_por_pedido, v_clientes, v_produtos, v_veiculos);
END
$$;
