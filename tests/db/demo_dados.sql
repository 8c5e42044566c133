-- The demo data set loads on an empty schema and holds what db/demo/README.md promises.
\ir demo_carga.psql

-- Companies, layouts, parameters and permissions.
DO $$
DECLARE
  c record;
  v_par zepra_ven.parametros%ROWTYPE;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1, 1, 'T', 'L', 'X'),
      (2, 2, 'E', 'L', 'T'),
      (3, 3, 'T', 'L', 'P'),
      (4, 4, 'T', 'L', 'X'),
      (5, 5, 'F', 'F', 'T')) t (empresa, layout, filtro, situacao, integracao)
  LOOP
    SELECT * INTO v_par FROM zepra_ven.parametros WHERE codigo_empresa = c.empresa;
    ASSERT FOUND, format('company %s has no parameter row', c.empresa);
    ASSERT v_par.layout_exportacao_dados = c.layout,
      format('company %s: layout %s', c.empresa, v_par.layout_exportacao_dados);
    ASSERT v_par.roteirizar_pedidos_filtro = c.filtro AND v_par.roteirizar_pedidos = c.situacao,
      format('company %s: filter %s status %s', c.empresa, v_par.roteirizar_pedidos_filtro,
             v_par.roteirizar_pedidos);
    ASSERT v_par.layout_integracao = c.integracao,
      format('company %s: monitoring layout %s', c.empresa, v_par.layout_integracao);
    ASSERT v_par.caminho_gravacao_arquivo_exp = '/tmp/zepra-demo/' || c.empresa || '/exportacao',
      format('company %s: export folder %s', c.empresa, v_par.caminho_gravacao_arquivo_exp);
    ASSERT v_par.id_api_carga_pathfind = 1 AND v_par.id_api_carga_trafegus = 2
           AND v_par.id_api_ravex = 3 AND v_par.codigo_pgr_padrao IS NOT NULL
           AND v_par.id_empresa_ravex IS NOT NULL AND v_par.id_embarcador_ravex IS NOT NULL,
      format('company %s: monitoring settings incomplete', c.empresa);
  END LOOP;

  ASSERT EXISTS (SELECT 1 FROM zepra_fis.empresa WHERE codigo_empresa = 6),
    'company 6 is missing';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.parametros WHERE codigo_empresa = 6),
    'company 6 must have no parameter row';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_nfe.parametros WHERE codigo_empresa = 6),
    'company 6 must have no NF-e manager settings';
  ASSERT (SELECT count(*) FROM zepra_nfe.parametros
           WHERE edoc_host = '127.0.0.1' AND edoc_porta = 18084) = 5,
    'companies 1 to 5 need the NF-e manager settings on 127.0.0.1:18084';
  ASSERT (SELECT layout_integracao FROM zepra_ven.parametros WHERE codigo_empresa = 1) = 'X',
    'the trip-monitoring window reads company 1: it must carry the Ravex layout';

  FOR c IN SELECT e.codigo_empresa, u.usuario
             FROM zepra_fis.empresa e CROSS JOIN (VALUES ('postgres'), ('zepra_user')) u (usuario)
  LOOP
    ASSERT EXISTS (SELECT 1 FROM zepra.usuario_empresa ue
                    WHERE ue.usuario = c.usuario AND ue.codigo_empresa = c.codigo_empresa),
      format('%s may not work in company %s', c.usuario, c.codigo_empresa);
    ASSERT zepra.permissao_empresa(c.codigo_empresa) = 1,
      format('permissao_empresa(%s) is not 1', c.codigo_empresa);
  END LOOP;
END
$$;

-- The three order lists of every company in the window's default period (today - 30 ..
-- today, by the company's date filter) hold exactly the profiles the README names.
DO $$
DECLARE
  c record;
  v_pendentes integer[];
  v_inconsistentes integer[];
  v_enviados integer[];
BEGIN
  FOR c IN SELECT * FROM (VALUES
      (1, '{1,2,3,4,5,6,7,8,9,10}'::integer[]),
      (2, '{1,2,3,4,5,6,7,8,9,10,22,27}'),
      (3, '{1,2,3,4,5,6,7,8,9,10}'),
      (4, '{1,2,3,4,5,6,7,8,9,10}'),
      (5, '{1,2,3,4,5,6,7,8,9,10,27}')) t (empresa, pendentes)
  LOOP
    WITH periodo AS (
      SELECT pd.*, par.roteirizar_pedidos,
             (pi.sequencial_pedido IS NOT NULL) AS integrado,
             pi.situacao_pedido AS pi_situacao_pedido, pi.situacao_integracao
        FROM zepra_ven.pedido pd
        JOIN zepra_ven.parametros par ON par.codigo_empresa = pd.codigo_empresa
        LEFT JOIN zepra_ven.pedido_integracao pi ON pi.sequencial_pedido = pd.sequencial_pedido
       WHERE pd.codigo_empresa = c.empresa
         AND CASE par.roteirizar_pedidos_filtro
               WHEN 'F' THEN pd.data_faturamento
               WHEN 'E' THEN pd.data_emissao
               ELSE pd.data_entrega END BETWEEN CURRENT_DATE - 30 AND CURRENT_DATE
         -- listed only while an item has no label; client with its state, category and
         -- representative exist (inner joins of the lists)
         AND EXISTS (SELECT 1 FROM zepra_ven.item_pedido it
                      WHERE it.sequencial_pedido = pd.sequencial_pedido AND it.rotulo IS NULL)
         AND EXISTS (SELECT 1 FROM zepra_fin.cliente cl
                       JOIN zepra_mat.estado et ON et.uf = cl.uf
                      WHERE cl.codigo_cliente = coalesce(pd.codigo_cliente_remessa, pd.codigo_cliente))
         AND EXISTS (SELECT 1 FROM zepra_fin.representante r
                      WHERE r.codigo_representante = pd.codigo_representante)
         AND EXISTS (SELECT 1 FROM zepra_ven.categoria_pedido cp
                      WHERE cp.sequencial_categoria_pedido = pd.sequencial_categoria_pedido)
    ), lista AS (
      SELECT (sequencial_pedido % 10000)::integer AS perfil,
             fechado = 1
               AND ((NOT integrado AND situacao = roteirizar_pedidos)
                    OR (situacao = 'C' AND integrado AND pi_situacao_pedido <> 'C'))
               AND situacao NOT IN ('C', 'R') AS pendente_ou_inconsistente,
             coalesce(situacao_sintegra, 'N') = 'B' AS bloqueado,
             coalesce(situacao_integracao = 'E', false) AS enviado
        FROM periodo
    )
    SELECT coalesce(array_agg(perfil ORDER BY perfil)
                      FILTER (WHERE pendente_ou_inconsistente AND NOT bloqueado), '{}'),
           coalesce(array_agg(perfil ORDER BY perfil)
                      FILTER (WHERE pendente_ou_inconsistente AND bloqueado), '{}'),
           coalesce(array_agg(perfil ORDER BY perfil) FILTER (WHERE enviado), '{}')
      INTO v_pendentes, v_inconsistentes, v_enviados
      FROM lista;

    ASSERT v_pendentes = c.pendentes,
      format('company %s: pending profiles %s, expected %s', c.empresa, v_pendentes, c.pendentes);
    ASSERT v_inconsistentes = '{11,12}',
      format('company %s: inconsistent profiles %s', c.empresa, v_inconsistentes);
    ASSERT v_enviados = '{13,14,15,16,23,24,25,26}',
      format('company %s: sent profiles %s', c.empresa, v_enviados);
  END LOOP;
END
$$;

-- Clients, products and vehicles with the traits the features need.
DO $$
DECLARE
  c record;
  v_ok boolean;
BEGIN
  FOR c IN SELECT * FROM (VALUES
      ('a client abroad (EX) with orders',
       EXISTS (SELECT 1 FROM zepra_fin.cliente cl JOIN zepra_ven.pedido pd USING (codigo_cliente)
                WHERE cl.uf = 'EX')),
      ('a client without state, with orders',
       EXISTS (SELECT 1 FROM zepra_fin.cliente cl JOIN zepra_ven.pedido pd USING (codigo_cliente)
                WHERE cl.uf IS NULL)),
      ('a pending order whose delivery place has no state',
       EXISTS (SELECT 1 FROM zepra_ven.pedido pd
                 JOIN zepra_fin.local_entrega l USING (sequencial_local_entrega)
                WHERE l.uf IS NULL AND pd.situacao_sintegra IS NULL AND pd.fechado = 1)),
      ('a natural person with CPF',
       EXISTS (SELECT 1 FROM zepra_fin.cliente
                WHERE tipo_pessoa = 'F' AND length(zepra.so_numero(cgc)) = 11)),
      ('a legal person with CNPJ',
       EXISTS (SELECT 1 FROM zepra_fin.cliente
                WHERE tipo_pessoa = 'J' AND length(zepra.so_numero(cgc)) = 14)),
      ('a street longer than 50 characters',
       EXISTS (SELECT 1 FROM zepra_fin.cliente WHERE length(endereco) > 50)),
      ('accented names',
       EXISTS (SELECT 1 FROM zepra_fin.cliente WHERE razao_social ~ '[ÇÃÕÑÉÔ]')),
      ('a client with two delivery places',
       EXISTS (SELECT 1 FROM zepra_fin.local_entrega GROUP BY codigo_cliente HAVING count(*) > 1)),
      ('a client without delivery place',
       EXISTS (SELECT 1 FROM zepra_fin.cliente cl WHERE NOT EXISTS (
                 SELECT 1 FROM zepra_fin.local_entrega l WHERE l.codigo_cliente = cl.codigo_cliente))),
      ('an order with a shipment client',
       EXISTS (SELECT 1 FROM zepra_ven.pedido WHERE codigo_cliente_remessa IS NOT NULL)),
      ('a telephone for the client entities',
       zepra_ven_pkg_entidade.telefone_entidade(101, NULL) = '(11) 3456-7890'),
      ('pending orders that need the SEFAZ check, of legal and natural persons',
       (SELECT count(DISTINCT cl.tipo_pessoa)
          FROM zepra_ven.pedido pd
          JOIN zepra_ven.categoria_pedido cp USING (sequencial_categoria_pedido)
          JOIN zepra_fin.cliente cl ON cl.codigo_cliente = pd.codigo_cliente
         WHERE cp.consulta_sit_cliente_sefaz = 1 AND pd.situacao_sintegra IS NULL
           AND NOT EXISTS (SELECT 1 FROM zepra_ven.pedido_integracao pi
                            WHERE pi.sequencial_pedido = pd.sequencial_pedido)) = 2),
      ('a cached registry answer of today',
       EXISTS (SELECT 1 FROM zepra.cache_cadastro
                WHERE data >= localtimestamp - interval '1 day' AND xml LIKE '%<cStat>111</cStat>%')),
      ('KG products and unit products',
       EXISTS (SELECT 1 FROM zepra_ven.produto WHERE codigo_unidade_medida = 'KG')
       AND EXISTS (SELECT 1 FROM zepra_ven.produto WHERE codigo_unidade_medida <> 'KG')),
      ('items sold by weight and by unit, shipped and not, in bulk',
       (SELECT count(DISTINCT (tipo_unidade_medida, expedido)) FROM zepra_ven.item_pedido) = 4
       AND EXISTS (SELECT 1 FROM zepra_ven.item_pedido WHERE modo_embarque = 'B')),
      ('an order partly and one wholly labelled',
       EXISTS (SELECT 1 FROM zepra_ven.item_pedido GROUP BY sequencial_pedido
                HAVING count(rotulo) > 0 AND count(rotulo) < count(*))
       AND EXISTS (SELECT 1 FROM zepra_ven.item_pedido GROUP BY sequencial_pedido
                    HAVING count(rotulo) = count(*))),
      ('active and inactive product groups',
       (SELECT count(DISTINCT ativo) FROM zepra_mat.grupo) = 2),
      ('active and inactive vehicles with plates',
       (SELECT count(DISTINCT ativo_inativo) FROM zepra_fro.equipamento
         WHERE numero_placa IS NOT NULL) = 2),
      ('a carrier for the owner of a vehicle',
       EXISTS (SELECT 1 FROM zepra_fro.equipamento e
                 JOIN zepra_fro.proprietario p ON p.codigo_proprietario = e.codigo_proprietario
                 JOIN zepra_ven.entidade en ON en.cpf_cnpj = p.cnpj_cpf
                 JOIN zepra_ven.transportadora t ON t.id_entidade = en.id_entidade)),
      ('the companies registered as suppliers',
       (SELECT count(*) FROM zepra_mat.fornecedor f
          JOIN zepra_ven.entidade en ON en.id_entidade = f.id_entidade
          JOIN zepra_fis.empresa emp ON emp.cgc = en.cpf_cnpj) = 5)
    ) t (descricao, ok)
  LOOP
    ASSERT c.ok, 'demo data lacks ' || c.descricao;
  END LOOP;
END
$$;

-- Integration settings: every resource the platforms' clients name, under the API of its
-- layout, on the fake servers of 127.0.0.1.
DO $$
DECLARE
  v_faltando text;
BEGIN
  SELECT string_agg(r.api || ' ' || r.nome, ', ')
    INTO v_faltando
    FROM (SELECT 1 AS api, unnest(ARRAY['Authenticate', 'confirmarCarregamento',
                 'consultarliberacaoViagem', 'liberarViagem', 'consultaliberacaoViagem',
                 'reverterliberacaoViagem']) AS nome
          UNION ALL
          SELECT 2, unnest(ARRAY['Authenticate', 'BuscarVeiculo', 'EnviarVeiculo', 'BuscarMotorista',
                 'EnviarMotorista', 'BuscarAjudante', 'EnviarAjudante', 'BuscarTransportador',
                 'EnviarTransportador', 'InserirViagem', 'AtualizarViagem', 'cancelarViagem'])
          UNION ALL
          SELECT 3, unnest(ARRAY['Authenticate', 'enviarGrupoReferencia', 'enviarPontoReferencia',
                 'enviarProdutos', 'enviarPedido', 'enviarItensPedido', 'enviarTipoVeiculo',
                 'localizarTransportadora', 'enviarVeiculo', 'obterRotas', 'obterItensRota',
                 'cancelarRota', 'cancelarPedido', 'localizarViagemFaturadaIdentificador',
                 'enviarViagemFaturada', 'cancelarViagemFaturada', 'localizarEntrega',
                 'enviarEntregas', 'enviarNotasFiscais', 'enviarItensNotasFiscais'])) r
   WHERE NOT EXISTS (
           SELECT 1 FROM zepra_mat.integracao_recurso ir
             JOIN zepra_mat.integracao_api ia USING (id_integracao_api)
            WHERE ia.id_integracao_api = r.api
              AND upper(ir.nome_recurso) = upper(r.nome)
              AND ia.usuario IS NOT NULL AND ia.senha IS NOT NULL);
  ASSERT v_faltando IS NULL, 'integration resources missing: ' || v_faltando;

  ASSERT (SELECT array_agg(url ORDER BY id_integracao_api) FROM zepra_mat.integracao_api)
         = '{http://127.0.0.1:18081,http://127.0.0.1:18082,http://127.0.0.1:18083}',
    'the APIs must point at the fake servers 18081 Pathfind, 18082 Trafegus, 18083 Ravex';
  ASSERT (SELECT stored_procedure LIKE '%?' FROM zepra_mat.integracao_recurso
           WHERE id_integracao_api = 3 AND nome_recurso = 'obterRotas'),
    'obterRotas must end with the query separator';
END
$$;

-- Sequences continue after the demo's keys.
DO $$
BEGIN
  ASSERT nextval('zepra_ven.sq_pedido_integracao')
         > (SELECT max(id_pedido_integracao) FROM zepra_ven.pedido_integracao),
    'sq_pedido_integracao would repeat a key';
  ASSERT nextval('zepra_ven.sq_romaneio')
         > (SELECT greatest(max(ro.sequencial_romaneio), max(i.sequencial_romaneio))
              FROM zepra_ven.romaneio ro, zepra_ven.retorno_roteirizador_inconsis i),
    'sq_romaneio would repeat a manifest number';
  ASSERT nextval('zepra_ven.sq_retorno_roteirizador')
         > (SELECT max(id_retorno_roteirizador) FROM zepra_ven.retorno_roteirizador),
    'sq_retorno_roteirizador would repeat a key';
  ASSERT nextval('zepra_fin.sq_cidade') > (SELECT max(codigo_cidade) FROM zepra_fin.cidade),
    'sq_cidade would repeat a key';
END
$$;

-- Route returns: every return of the default period belongs to a company with a returns page;
-- return 1 can be undone, return 2 cannot.
DO $$
BEGIN
  ASSERT (SELECT count(DISTINCT codigo_empresa) FROM zepra_ven.retorno_roteirizador
           WHERE data_importacao::date BETWEEN CURRENT_DATE - 30 AND CURRENT_DATE) = 4,
    'returns of companies 2 to 5 expected in the default period';
  ASSERT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_inconsis i
                   JOIN zepra_ven.pedido pd ON pd.sequencial_romaneio = i.sequencial_romaneio
                   JOIN zepra_ven.retorno_roteirizador_pedido rp
                     ON rp.sequencial_pedido = pd.sequencial_pedido
                  WHERE rp.id_retorno_roteirizador = 3 AND i.sequencial_pedido > 0),
    'the Visilog return 3 should list inconsistencies of its manifest';

  -- undone, the Visilog return takes every row it stored, the one of its route that left no
  -- manifest (23) too
  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => 3);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador_inconsis
                      WHERE codigo_empresa = 2 AND sequencial_romaneio IN (21, 23)),
    'the inconsistency rows of the Visilog return 3 should have gone with it';

  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => 1);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 1),
    'return 1 should have been undone';
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.pedido WHERE sequencial_romaneio = 31),
    'the orders of return 1 should have left manifest 31';

  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => 2);
  ASSERT (SELECT inconsistencias LIKE '%expedido%' FROM zepra_ven.retorno_roteirizador
           WHERE id_retorno_roteirizador = 2),
    'return 2 must stay, with the reason it cannot be undone';
END
$$;
