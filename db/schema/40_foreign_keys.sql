-- Foreign keys between the ERP tables, gathered here so that the table files can be applied in
-- any order. Deliberately absent (the ERP stores values there that have no parent row):
-- PEDIDO.SEQUENCIAL_LOCAL_ENTREGA (0 = none), ROMANEIO.CODIGO_VEICULO (0 = plate not
-- registered), the inconsistency rows, PEDIDO_INTEGRACAO.SEQUENCIAL_PEDIDO, the UF columns and
-- LANCAMENTO_DESPESA.CODIGO_EQUIPAMENTO.

ALTER TABLE zepra.usuario_empresa ADD CONSTRAINT usuario_empresa_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa ON DELETE CASCADE;

ALTER TABLE zepra_fis.cte_viagem_pedido ADD CONSTRAINT cte_viagem_pedido_cte_fk
  FOREIGN KEY (id_cte) REFERENCES zepra_fis.cte_viagem ON DELETE CASCADE;

ALTER TABLE zepra_fin.representante ADD CONSTRAINT representante_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
ALTER TABLE zepra_fin.cliente ADD CONSTRAINT cliente_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
ALTER TABLE zepra_fin.cliente ADD CONSTRAINT cliente_regiao_venda_fk
  FOREIGN KEY (sequencial_regiao_venda) REFERENCES zepra_fin.regiao_venda;
ALTER TABLE zepra_fin.cliente ADD CONSTRAINT cliente_tipo_cliente_fk
  FOREIGN KEY (sequencial_tipo_cliente) REFERENCES zepra_fin.tipo_cliente;
ALTER TABLE zepra_fin.cliente ADD CONSTRAINT cliente_tipo_cadastro_fk
  FOREIGN KEY (id_tipo_cadastro) REFERENCES zepra_fin.tipo_cadastro;
ALTER TABLE zepra_fin.local_entrega ADD CONSTRAINT local_entrega_cliente_fk
  FOREIGN KEY (codigo_cliente) REFERENCES zepra_fin.cliente;
ALTER TABLE zepra_fin.ocorrencia_cliente ADD CONSTRAINT ocorrencia_cliente_cliente_fk
  FOREIGN KEY (codigo_cliente) REFERENCES zepra_fin.cliente;
ALTER TABLE zepra_fin.historico_bloqueio_cliente ADD CONSTRAINT historico_bloqueio_cliente_fk
  FOREIGN KEY (codigo_cliente) REFERENCES zepra_fin.cliente;

ALTER TABLE zepra_mat.grupo ADD CONSTRAINT grupo_familia_fk
  FOREIGN KEY (codigo_familia) REFERENCES zepra_mat.familia;
ALTER TABLE zepra_mat.material ADD CONSTRAINT material_grupo_fk
  FOREIGN KEY (codigo_familia, codigo_grupo) REFERENCES zepra_mat.grupo;
ALTER TABLE zepra_mat.fornecedor ADD CONSTRAINT fornecedor_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
ALTER TABLE zepra_mat.nota_saida ADD CONSTRAINT nota_saida_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_mat.nota_saida ADD CONSTRAINT nota_saida_romaneio_fk
  FOREIGN KEY (sequencial_romaneio) REFERENCES zepra_ven.romaneio;
ALTER TABLE zepra_mat.nota_devolucao ADD CONSTRAINT nota_devolucao_nota_saida_fk
  FOREIGN KEY (sequencial_nota_saida) REFERENCES zepra_mat.nota_saida;
ALTER TABLE zepra_mat.integracao_recurso ADD CONSTRAINT integracao_recurso_api_fk
  FOREIGN KEY (id_integracao_api) REFERENCES zepra_mat.integracao_api;
ALTER TABLE zepra_mat.integracao_log ADD CONSTRAINT integracao_log_recurso_fk
  FOREIGN KEY (id_integracao_recurso) REFERENCES zepra_mat.integracao_recurso;

ALTER TABLE zepra_fro.proprietario ADD CONSTRAINT proprietario_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
ALTER TABLE zepra_fro.equipamento ADD CONSTRAINT equipamento_modelo_fk
  FOREIGN KEY (codigo_modelo) REFERENCES zepra_fro.modelo;
ALTER TABLE zepra_fro.equipamento ADD CONSTRAINT equipamento_denominacao_fk
  FOREIGN KEY (codigo_denominacao) REFERENCES zepra_fro.denominacao;
ALTER TABLE zepra_fro.equipamento ADD CONSTRAINT equipamento_proprietario_fk
  FOREIGN KEY (codigo_proprietario) REFERENCES zepra_fro.proprietario;
ALTER TABLE zepra_fro.equipamento ADD CONSTRAINT equipamento_tipo_frota_fk
  FOREIGN KEY (codigo_tipo) REFERENCES zepra_fro.tipo_frota;
ALTER TABLE zepra_fro.equipamento ADD CONSTRAINT equipamento_bem_fk
  FOREIGN KEY (id_bem) REFERENCES zepra_fis.bem;
ALTER TABLE zepra_fro.lancamento_despesa ADD CONSTRAINT lancamento_despesa_romaneio_fk
  FOREIGN KEY (sequencial_romaneio) REFERENCES zepra_ven.romaneio;
ALTER TABLE zepra_fro.item_lancamento_despesa ADD CONSTRAINT item_lancamento_despesa_lanc_fk
  FOREIGN KEY (sequencial_controle) REFERENCES zepra_fro.lancamento_despesa ON DELETE CASCADE;
ALTER TABLE zepra_fro.item_lancamento_despesa ADD CONSTRAINT item_lancamento_despesa_tipo_fk
  FOREIGN KEY (sequencial_tipo_despesa) REFERENCES zepra_fro.tipo_despesa;

ALTER TABLE zepra_ven.entidade_telefone ADD CONSTRAINT entidade_telefone_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade ON DELETE CASCADE;
ALTER TABLE zepra_ven.transportadora ADD CONSTRAINT transportadora_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
ALTER TABLE zepra_ven.parametros ADD CONSTRAINT parametros_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_ven.produto ADD CONSTRAINT produto_material_fk
  FOREIGN KEY (codigo_material) REFERENCES zepra_mat.material;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_retorno_fk
  FOREIGN KEY (id_retorno_roteirizador) REFERENCES zepra_ven.retorno_roteirizador;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_transportadora_fk
  FOREIGN KEY (sequencial_transportadora) REFERENCES zepra_ven.transportadora;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_motorista_fk
  FOREIGN KEY (codigo_motorista) REFERENCES zepra_rh.funcionario;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_entregador_fk
  FOREIGN KEY (codigo_entregador) REFERENCES zepra_rh.funcionario;
ALTER TABLE zepra_ven.romaneio ADD CONSTRAINT romaneio_entregador2_fk
  FOREIGN KEY (codigo_entregador2) REFERENCES zepra_rh.funcionario;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_cliente_fk
  FOREIGN KEY (codigo_cliente) REFERENCES zepra_fin.cliente;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_cliente_remessa_fk
  FOREIGN KEY (codigo_cliente_remessa) REFERENCES zepra_fin.cliente;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_representante_fk
  FOREIGN KEY (codigo_representante) REFERENCES zepra_fin.representante;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_categoria_fk
  FOREIGN KEY (sequencial_categoria_pedido) REFERENCES zepra_ven.categoria_pedido;
ALTER TABLE zepra_ven.pedido ADD CONSTRAINT pedido_romaneio_fk
  FOREIGN KEY (sequencial_romaneio) REFERENCES zepra_ven.romaneio;
ALTER TABLE zepra_ven.item_pedido ADD CONSTRAINT item_pedido_pedido_fk
  FOREIGN KEY (sequencial_pedido) REFERENCES zepra_ven.pedido ON DELETE CASCADE;
ALTER TABLE zepra_ven.item_pedido ADD CONSTRAINT item_pedido_produto_fk
  FOREIGN KEY (sequencial_produto) REFERENCES zepra_ven.produto;
ALTER TABLE zepra_ven.cliente_integracao ADD CONSTRAINT cliente_integracao_cliente_fk
  FOREIGN KEY (codigo_cliente) REFERENCES zepra_fin.cliente;
ALTER TABLE zepra_ven.retorno_roteirizador ADD CONSTRAINT retorno_roteirizador_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_ven.retorno_roteirizador_pedido ADD CONSTRAINT retorno_pedido_retorno_fk
  FOREIGN KEY (id_retorno_roteirizador) REFERENCES zepra_ven.retorno_roteirizador ON DELETE CASCADE;
ALTER TABLE zepra_ven.retorno_roteirizador_pedido ADD CONSTRAINT retorno_pedido_pedido_fk
  FOREIGN KEY (sequencial_pedido) REFERENCES zepra_ven.pedido;
ALTER TABLE zepra_ven.retorno_roteirizador_inconsis ADD CONSTRAINT retorno_inconsis_retorno_fk
  FOREIGN KEY (id_retorno_roteirizador) REFERENCES zepra_ven.retorno_roteirizador ON DELETE CASCADE;

ALTER TABLE zepra_nfe.parametros ADD CONSTRAINT nfe_parametros_empresa_fk
  FOREIGN KEY (codigo_empresa) REFERENCES zepra_fis.empresa;
ALTER TABLE zepra_nfe.nota_fiscal ADD CONSTRAINT nota_fiscal_nota_saida_fk
  FOREIGN KEY (sequencial_nota_saida) REFERENCES zepra_mat.nota_saida;
ALTER TABLE zepra_nfe.item_nota ADD CONSTRAINT item_nota_nota_fk
  FOREIGN KEY (id_nota_fiscal) REFERENCES zepra_nfe.nota_fiscal ON DELETE CASCADE;
ALTER TABLE zepra_nfe.item_nota ADD CONSTRAINT item_nota_produto_fk
  FOREIGN KEY (sequencial_produto) REFERENCES zepra_ven.produto;

ALTER TABLE zepra_rh.funcionario ADD CONSTRAINT funcionario_entidade_fk
  FOREIGN KEY (id_entidade) REFERENCES zepra_ven.entidade;
