-- The undo journals: undoing a return keeps the return record and, for each order, the
-- manifest it left (plate, loading order, the return); an order moved between manifests keeps
-- where it went; an order put on a manifest for the first time writes nothing. The
-- application role reads the journals and cannot change them.
\o /dev/null

INSERT INTO zepra_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Empresa Um');
INSERT INTO zepra_ven.entidade (id_entidade, nome) VALUES (1, 'Cliente Um');
INSERT INTO zepra_fin.cliente (codigo_cliente, razao_social, id_entidade) VALUES (10, 'Cliente Um', 1);
INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa) VALUES (7, 'ABC1D23');
INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo)
VALUES (1, 1, TIMESTAMP '2026-12-01 08:00:00', 'retorno.txt');
INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, codigo_veiculo)
VALUES (100, 1, TIMESTAMP '2026-12-01 08:00:00', 7), (200, 1, TIMESTAMP '2026-12-01 08:00:00', NULL);
INSERT INTO zepra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, situacao, fechado, data_emissao)
VALUES (1001, 1, 10, 'A', 1, DATE '2026-12-01'), (1002, 1, 10, 'A', 1, DATE '2026-12-01'),
       (1003, 1, 10, 'A', 1, DATE '2026-12-01');
UPDATE zepra_ven.pedido SET sequencial_romaneio = 100, ordem_carregamento = sequencial_pedido - 1000
 WHERE sequencial_pedido IN (1001, 1002);
UPDATE zepra_ven.pedido SET sequencial_romaneio = 200, ordem_carregamento = 1 WHERE sequencial_pedido = 1003;
INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, codigo_empresa, placa,
    ordem_carregamento, sequencial_pedido)
VALUES (1, 1, 'ABC1D23', 1, 1001), (1, 1, 'ABC1D23', 2, 1002);

DO $$
BEGIN
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.pedido_romaneio_desfeito),
    'putting orders on a manifest is not leaving one';

  -- order 1003 moved by hand from manifest 200 to 100
  UPDATE zepra_ven.pedido SET sequencial_romaneio = 100 WHERE sequencial_pedido = 1003;
  ASSERT (SELECT row(sequencial_romaneio, sequencial_romaneio_novo, placa, id_retorno_roteirizador)::text
            FROM zepra_ven.pedido_romaneio_desfeito WHERE sequencial_pedido = 1003) = '(200,100,,)',
    'a move keeps the manifest left and the one entered';
  UPDATE zepra_ven.pedido SET sequencial_romaneio = 200 WHERE sequencial_pedido = 1003;

  PERFORM zepra_ven_pkg_romaneio.desfazer_roteirizados(1);
  ASSERT NOT EXISTS (SELECT 1 FROM zepra_ven.retorno_roteirizador WHERE id_retorno_roteirizador = 1),
    'return 1 should have been undone';
  ASSERT (SELECT row(codigo_empresa, data_importacao, nome_arquivo, usuario)::text
            FROM zepra_ven.retorno_roteirizador_desfeito WHERE id_retorno_roteirizador = 1)
         = row(1, TIMESTAMP '2026-12-01 08:00:00', 'retorno.txt', current_user)::text,
    'the undone return record is kept';
  ASSERT (SELECT string_agg(row(sequencial_pedido, sequencial_romaneio, ordem_carregamento, placa,
                                id_retorno_roteirizador, sequencial_romaneio_novo)::text, ' '
                            ORDER BY sequencial_pedido)
            FROM zepra_ven.pedido_romaneio_desfeito WHERE id_retorno_roteirizador = 1)
         = '(1001,100,1,ABC1D23,1,) (1002,100,2,ABC1D23,1,)',
    'each order of the undone return keeps the manifest it left';
  ASSERT (SELECT bool_and(data <= clock_timestamp()::timestamp AND data > localtimestamp - interval '1 minute')
            FROM zepra_ven.pedido_romaneio_desfeito),
    'stamped with the server clock';

  ASSERT has_table_privilege('zepra_user', 'zepra_ven.pedido_romaneio_desfeito', 'SELECT')
         AND has_table_privilege('zepra_user', 'zepra_ven.pedido_romaneio_desfeito', 'INSERT')
         AND NOT has_table_privilege('zepra_user', 'zepra_ven.pedido_romaneio_desfeito', 'UPDATE')
         AND NOT has_table_privilege('zepra_user', 'zepra_ven.retorno_roteirizador_desfeito', 'DELETE'),
    'zepra_user reads and fills the journals, never rewrites them';
END
$$;
