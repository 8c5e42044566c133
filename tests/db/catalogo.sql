-- Every table, view, column, sequence and routine that the module's statements use exists with
-- the name they use, and the application role can reach it.
\o /dev/null

CREATE TABLE teste_coluna (tabela text, colunas text);
INSERT INTO teste_coluna VALUES
  ('zepra.clausula_in', 'chave numero data caracter'),
  ('zepra.zepra_session', 'name c_value n_value'),
  ('zepra.cache_cadastro', 'cnpj uf xml data'),
  ('zepra_fis.empresa', 'codigo_empresa razao_social cgc nome_fantasia endereco cep numero bairro cidade uf'),
  ('zepra_fis.inconsistencia_contabilizacao', 'codigo_empresa data chave especie documento descricao_erro'),
  ('zepra_fis.bem', 'id_bem'),
  ('zepra_fis.cte_viagem', 'id_cte numero_documento valor_prestacao_servico_total data_emissao situacao sequencial_romaneio'),
  ('zepra_fis.cte_viagem_pedido', 'id_cte sequencial_pedido sequencial_nota_saida'),
  ('zepra_fin.cliente', 'codigo_cliente razao_social nome_fantazia endereco numero bairro cidade uf cep cgc tipo_pessoa '
     'inscricao_estadual e_mail contato id_integracao_ravex id_entidade sequencial_regiao_venda '
     'sequencial_tipo_cliente id_tipo_cadastro situacao latitude longitude codigo_municipio_ibge'),
  ('zepra_fin.local_entrega', 'sequencial_local_entrega codigo_cliente endereco numero bairro cidade uf cep '
     'latitude longitude codigo_municipio_ibge'),
  ('zepra_fin.regiao_venda', 'sequencial_regiao_venda nome'),
  ('zepra_fin.representante', 'codigo_representante nome_fantasia razao_social'),
  ('zepra_fin.tipo_cadastro', 'id_tipo_cadastro codigo'),
  ('zepra_fin.tipo_cliente', 'sequencial_tipo_cliente descricao id_integracao_ravex'),
  ('zepra_fin.cidade', 'descricao codigo_municipio_ibge uf'),
  ('zepra_fin.ocorrencia_cliente', 'sequencial_ocorrencia_cliente codigo_cliente data tipo_consulta tipo_ocorrencia '
     'historico data_criacao usuario nome_arquivo arquivo'),
  ('zepra_fin.historico_bloqueio_cliente', 'id_historico_bloqueio data motivo tipo codigo_cliente usuario tipo_motivo'),
  ('zepra_mat.estado', 'uf nome'),
  ('zepra_mat.grupo', 'codigo_grupo codigo_familia ativo descricao'),
  ('zepra_mat.familia', 'codigo_familia descricao'),
  ('zepra_mat.material', 'codigo_material codigo_familia codigo_grupo'),
  ('zepra_mat.fornecedor', 'codigo_fornecedor id_entidade'),
  ('zepra_mat.nota_saida', 'sequencial_nota_saida sequencial_romaneio sequencial_pedido peso_bruto peso_liquido '
     'valor_total quantidade_volumes uf_origem uf_destino'),
  ('zepra_mat.nota_devolucao', 'sequencial_nota_saida'),
  ('zepra_mat.integracao_api', 'id_integracao_api nome dominio usuario senha token url'),
  ('zepra_mat.integracao_recurso', 'id_integracao_recurso id_integracao_api nome_recurso stored_procedure '
     'ponteiro_integracao frequencia'),
  ('zepra_mat.integracao_log', 'id_integracao_log id_integracao_recurso timestamp_log identificador chave situacao '
     'json_envio json_retorno mensagem_retorno resolve_integracao'),
  ('zepra_fro.equipamento', 'codigo_equipamento numero_placa uf_placa ativo_inativo codigo_modelo codigo_proprietario '
     'codigo_denominacao id_bem codigo_tipo frota tipo_rodado tara_kg capacidade_carga capacidade_m3 '
     'id_integracao_ravex id_integracao_trafegus'),
  ('zepra_fro.v_equipamento', 'codigo_equipamento numero_placa codigo_proprietario codigo_tipo frota tara_kg '
     'tipo_rodado id_integracao_ravex descricao'),
  ('zepra_fro.modelo', 'codigo_modelo descricao'),
  ('zepra_fro.denominacao', 'codigo_denominacao descricao'),
  ('zepra_fro.proprietario', 'codigo_proprietario descricao cnpj_cpf id_integracao_ravex'),
  ('zepra_fro.tipo_frota', 'codigo_tipo capacidade_m3 capacidade_kg id_integracao_ravex'),
  ('zepra_fro.tipo_despesa', 'sequencial_tipo_despesa id_grupo_despesa necessita_aprovacao'),
  ('zepra_fro.lancamento_despesa', 'sequencial_controle codigo_equipamento codigo_proprietario data_viagem '
     'data_final_viagem quantidade_entrega km_inicial km_final sequencial_romaneio id_categoria_viagem'),
  ('zepra_fro.item_lancamento_despesa', 'sequencial_item_lancamento sequencial_controle sequencial_tipo_despesa '
     'data_ocorrencia valor_despesa id_grupo_despesa origem codigo_fornecedor situacao_aprovacao data_criacao '
     'usuario_criacao'),
  ('zepra_ven.parametros', 'codigo_empresa layout_exportacao_dados roteirizar_pedidos_filtro roteirizar_pedidos '
     'caminho_gravacao_arquivo_exp frete_padrao id_tipo_despesa_pedagio utiliza_monitoramento_viagem '
     'layout_integracao senha_ws_visilog usuario_ws_visilog atualizar_coordenadas_cliente id_categoria_viagem '
     'id_api_carga_pathfind id_api_carga_trafegus codigo_pgr_padrao id_api_ravex id_empresa_ravex id_embarcador_ravex'),
  ('zepra_ven.pedido', 'sequencial_pedido numero_pedido codigo_empresa codigo_cliente codigo_cliente_remessa '
     'sequencial_local_entrega codigo_representante sequencial_categoria_pedido situacao situacao_sintegra fechado '
     'data_emissao data_entrega data_faturamento hora_inicial hora_final valor observacao sequencial_romaneio '
     'ordem_carregamento usuario_inclusao_romaneio data_inclusao_romaneio rota_monitoramento_id '
     'rota_monitoramento_codigo rota_monitoramento_poi id_integracao_ravex id_entrega_monitoramento'),
  ('zepra_ven.item_pedido', 'sequencial_item_pedido sequencial_pedido sequencial_produto quantidade quantidade_expedido '
     'quantidade_peso peso_medio_estoque valor_unitario expedido modo_embarque tipo_unidade_medida rotulo '
     'id_integracao_ravex'),
  ('zepra_ven.produto', 'sequencial_produto codigo_produto descricao codigo_material sequencial_linha quantidade_caixa '
     'peso_bruto peso_liquido codigo_unidade_medida codigo_unidade_peso unidade_medida_indea tipo_classificacao '
     'preco_venda situacao id_integracao_ravex cubagem'),
  ('zepra_ven.categoria_pedido', 'sequencial_categoria_pedido consulta_sit_cliente_sefaz'),
  ('zepra_ven.pedido_integracao', 'id_pedido_integracao sequencial_pedido situacao_pedido situacao_integracao nome_arquivo'),
  ('zepra_ven.cliente_integracao', 'id_cliente_integracao codigo_cliente situacao_integracao nome_arquivo'),
  ('zepra_ven.romaneio', 'sequencial_romaneio codigo_empresa tipo_transporte local_expedicao frete liberado exportacao '
     'expedido valor_frete possui_romaneio_transbordo km_inicial vale sobra em_expedicao impresso_faturamento '
     'impresso_estoque nao_possui_bo nao_possui_cheque pagar_descarga pagar_entrega despesa_adicional_frete '
     'expedicao_palm codigo_modalidade_frete km_final valor_pedagio usuario_visto codigo_veiculo data data_saida '
     'hora_saida polyline_roteirizador sequencial_transportadora placa_veiculo id_integracao_ravex '
     'id_retorno_roteirizador status_monitoramento id_viagem_trafegus id_viagem_monitoramento codigo_motorista '
     'situacao transbordo_carga'),
  ('zepra_ven.retorno_roteirizador', 'id_retorno_roteirizador codigo_empresa data_importacao nome_arquivo situacao '
     'arquivo inconsistencias'),
  ('zepra_ven.retorno_roteirizador_pedido', 'id_retorno_roteirizador_pedido id_retorno_roteirizador codigo_empresa placa '
     'ordem_carregamento sequencial_pedido codigo_rota_visilog'),
  ('zepra_ven.retorno_roteirizador_inconsis', 'id_inconsistencia sequencial_romaneio sequencial_pedido '
     'descricao_inconsistencia codigo_empresa data_importacao placa id_retorno_roteirizador'),
  ('zepra_ven.retorno_roteirizador_desfeito', 'id_retorno_roteirizador codigo_empresa data_importacao nome_arquivo '
     'data_exclusao usuario'),
  ('zepra_ven.pedido_romaneio_desfeito', 'sequencial_pedido sequencial_romaneio ordem_carregamento placa '
     'id_retorno_roteirizador sequencial_romaneio_novo data usuario'),
  ('zepra_ven.entidade', 'id_entidade cpf_cnpj'),
  ('zepra_ven.transportadora', 'sequencial_transportadora id_entidade'),
  ('zepra_nfe.parametros', 'codigo_empresa edoc_host edoc_porta edoc_grupo edoc_usuario edoc_senha'),
  ('zepra_nfe.nota_fiscal', 'id_nota_fiscal numero serie situacao id_integracao_monitoramento sequencial_nota_saida'),
  ('zepra_nfe.item_nota', 'id_item_nota id_nota_fiscal id_integracao_monitoramento'),
  ('zepra_rh.funcionario', 'id_entidade nome id_motorista_trafegus');

CREATE TABLE teste_sequencia (nome text);
INSERT INTO teste_sequencia VALUES
  ('zepra_fin.sq_cidade'), ('zepra_fin.sq_ocorrencia_cliente'), ('zepra_fin.sq_historico_bloqueio_cliente'),
  ('zepra_ven.sq_cliente_integracao'), ('zepra_ven.sq_pedido_integracao'), ('zepra_ven.sq_retorno_roteirizador'),
  ('zepra_ven.sq_retorno_roteirizador_pedido'), ('zepra_ven.sq_retorno_roteirizador_incon'),
  ('zepra_ven.sq_romaneio'), ('zepra_fro.sq_lancamento_despesa'), ('zepra_fro.sq_item_lancamento_despesa'),
  ('zepra_mat.sq_integracao_log');

CREATE TABLE teste_rotina (assinatura text, retorno regtype);
INSERT INTO teste_rotina VALUES
  ('zepra.set_nls_parameters()', 'void'),
  ('zepra_pkg_zepra.set_empresa(numeric)', 'void'),
  ('zepra_pkg_zepra.get_empresa()', 'integer'),
  ('zepra.permissao_empresa(numeric)', 'integer'),
  ('zepra_pkg_erro.mensagem_erro(text)', 'text'),
  ('zepra.so_numero(text)', 'text'),
  ('zepra_ven_pkg_entidade.telefone_entidade(numeric,text)', 'text'),
  ('zepra_fro.descricao_equipamento(numeric)', 'text'),
  ('zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia()', 'void'),
  ('zepra_fis_pkg_inconsistencia_contabil.zera_inconsistencia()', 'void'),
  ('zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(numeric)', 'void'),
  ('zepra_ven_pkg_romaneio.desfazer_roteirizados(numeric)', 'void'),
  ('zepra.limpa_sessoes_encerradas()', 'integer');

DO $$
DECLARE
  v_caso record;
  v_coluna text;
  v_funcao regprocedure;
BEGIN
  FOR v_caso IN SELECT * FROM teste_coluna LOOP
    ASSERT to_regclass(v_caso.tabela) IS NOT NULL, 'missing table ' || v_caso.tabela;
    FOREACH v_coluna IN ARRAY regexp_split_to_array(btrim(v_caso.colunas), '\s+') LOOP
      ASSERT EXISTS (SELECT 1 FROM information_schema.columns c
                      WHERE c.table_schema = split_part(v_caso.tabela, '.', 1)
                        AND c.table_name = split_part(v_caso.tabela, '.', 2)
                        AND c.column_name = v_coluna),
        format('missing column %s.%s', v_caso.tabela, v_coluna);
    END LOOP;
    ASSERT has_table_privilege('zepra_user', v_caso.tabela, 'SELECT'),
      'zepra_user cannot read ' || v_caso.tabela;
  END LOOP;

  FOR v_caso IN SELECT * FROM teste_sequencia LOOP
    ASSERT (SELECT relkind FROM pg_class WHERE oid = to_regclass(v_caso.nome)) = 'S',
      'missing sequence ' || v_caso.nome;
    ASSERT has_sequence_privilege('zepra_user', v_caso.nome, 'USAGE'),
      'zepra_user cannot use ' || v_caso.nome;
  END LOOP;

  FOR v_caso IN SELECT * FROM teste_rotina LOOP
    v_funcao := to_regprocedure(v_caso.assinatura);
    ASSERT v_funcao IS NOT NULL, 'missing routine ' || v_caso.assinatura;
    ASSERT (SELECT prorettype FROM pg_proc WHERE oid = v_funcao) = v_caso.retorno,
      format('%s returns %s', v_caso.assinatura, (SELECT prorettype::regtype FROM pg_proc WHERE oid = v_funcao));
    ASSERT has_function_privilege('zepra_user', v_funcao, 'EXECUTE'),
      'zepra_user cannot run ' || v_caso.assinatura;
  END LOOP;
END
$$;

-- Names written as the ERP writes them (upper case, unquoted) resolve.
SELECT nextval('ZEPRA_VEN.SQ_ROMANEIO');
SELECT ZEPRA_PKG_ZEPRA.Get_Empresa() AS EMPRESA;
SELECT P.CODIGO_EMPRESA, P.LAYOUT_EXPORTACAO_DADOS FROM ZEPRA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = 1;
SELECT zepra_ven_pkg_romaneio.desfazer_roteirizados(p_id_retorno_roteirizador => 0);
