-- The numbers of one list of the current connection, as the remittance statements join them to
-- the orders ("IN (SELECT ... FROM zepra.clausula_in_numeros(1) ...)" is
-- "IN (SELECT NUMERO FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = 1)").
--
-- Read through the view, a list looks like one row to the planner: the scratch table's
-- statistics describe whatever it held when it was last analysed, and the connection's rows
-- are a fraction of it it cannot know. A statement over the ticked orders then looks up every
-- item's product by its index, once per item. A set-returning function declares a size
-- instead (ROWS): 1,000 numbers, a list of a busy day, which leads the planner to hash the
-- small tables (products, representatives) once and to reach orders and items through their
-- indexes, a plan as good for 10 ticked orders as for 100,000. PL/pgSQL, so it is not inlined
-- (an inlined function would give the view's estimate again); STABLE, so it reads the list
-- with the calling statement's snapshot.
CREATE FUNCTION zepra.clausula_in_numeros(p_chave integer) RETURNS SETOF bigint
  LANGUAGE plpgsql STABLE ROWS 1000
AS $$
BEGIN
  RETURN QUERY SELECT c.numero FROM zepra.clausula_in c WHERE c.chave = p_chave;
END
$$;
