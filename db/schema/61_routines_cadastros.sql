-- Server routines on master data: an entity's telephone (ZEPRA_VEN.PKG_ENTIDADE), a vehicle's
-- description (ZEPRA_FRO.DESCRICAO_EQUIPAMENTO) and the vehicle view ZEPRA_FRO.V_EQUIPAMENTO.
-- Naming rule of the routines: see 60_routines_zepra.sql.

-- A telephone of the entity as "(ddd) number": its main telephone, else the first commercial,
-- mobile, residential and fax number in that order; NULL when it has none. The second
-- argument exists for the callers' signature (TELEFONE_ENTIDADE(id, NULL)) and is not used.
CREATE FUNCTION zepra_ven_pkg_entidade.telefone_entidade(p_id_entidade numeric,
                                                         p_parametro text DEFAULT NULL)
  RETURNS text
  LANGUAGE sql STABLE
AS $$
  SELECT CASE WHEN nullif(btrim(t.ddd), '') IS NOT NULL THEN '(' || btrim(t.ddd) || ') ' ELSE '' END
         || btrim(t.numero)
    FROM zepra_ven.entidade_telefone t
   WHERE t.id_entidade = p_id_entidade::bigint  -- an integer key: keeps the index usable
   ORDER BY t.principal DESC,
            CASE t.tipo WHEN 'C' THEN 1 WHEN 'M' THEN 2 WHEN 'R' THEN 3 ELSE 4 END,
            t.id_entidade_telefone
   LIMIT 1
$$;

-- A vehicle as the fleet shows it: plate, denomination and model joined by " - ", each only
-- when present; NULL for an unknown code.
CREATE FUNCTION zepra_fro.descricao_equipamento(p_codigo_equipamento numeric) RETURNS text
  LANGUAGE sql STABLE
AS $$
  SELECT nullif(concat_ws(' - ', nullif(btrim(e.numero_placa), ''), d.descricao, m.descricao), '')
    FROM zepra_fro.equipamento e
    LEFT JOIN zepra_fro.denominacao d ON d.codigo_denominacao = e.codigo_denominacao
    LEFT JOIN zepra_fro.modelo m ON m.codigo_modelo = e.codigo_modelo
   WHERE e.codigo_equipamento = p_codigo_equipamento::bigint
$$;

-- Vehicles with their description (as zepra_fro.descricao_equipamento gives it), model and
-- denomination texts.
CREATE VIEW zepra_fro.v_equipamento AS
  SELECT e.codigo_equipamento,
         e.numero_placa,
         e.uf_placa,
         e.ativo_inativo,
         e.codigo_modelo,
         e.codigo_denominacao,
         e.codigo_proprietario,
         e.codigo_tipo,
         e.id_bem,
         e.frota,
         e.tipo_rodado,
         e.tara_kg,
         e.capacidade_carga,
         e.capacidade_m3,
         e.id_integracao_ravex,
         e.id_integracao_trafegus,
         nullif(concat_ws(' - ', nullif(btrim(e.numero_placa), ''), d.descricao, m.descricao), '')
           AS descricao,
         m.descricao AS modelo,
         d.descricao AS denominacao
    FROM zepra_fro.equipamento e
    LEFT JOIN zepra_fro.denominacao d ON d.codigo_denominacao = e.codigo_denominacao
    LEFT JOIN zepra_fro.modelo m ON m.codigo_modelo = e.codigo_modelo;
