select ':nao'::text, E'it\'s :nao', "col:nao", x[1:2], a::int -- :nao
/* :nao */ from t where y = :SIM and z = $q$ :nao $q$ and w = $$:nao$$ and v in (select unnest(CAST(:LISTA AS text[])))