#!/usr/bin/env bash
# db.sh pastas (run by db.sh demo and scripts/run.sh): every absolute export folder of the
# companies' parameters exists afterwards, a relative one is refused with a message, nothing
# outside them is touched.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
source "$ROOT/scripts/env.sh"
db="pastas_teste_$$"
tmp="$(mktemp -d)"
trap 'psql -X -q -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null 2>&1; rm -rf "$tmp"' EXIT
psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE \"$db\" TEMPLATE \"$ZEPRA_TEMPLATE_DB\""
psql -X -q -v ON_ERROR_STOP=1 -d "$db" -1 -f "$ROOT/db/demo/01_empresas.sql" >/dev/null
psql -X -q -v ON_ERROR_STOP=1 -d "$db" -c "
  UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = '$tmp/' || codigo_empresa || '/exportação com espaço'
   WHERE codigo_empresa <> 2;
  UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = 'relativa/2' WHERE codigo_empresa = 2;"
falhou=0
saida="$(cd "$tmp" && bash "$ROOT/scripts/db.sh" pastas "$db" 2>&1)" || { echo "db.sh pastas falhou: $saida"; exit 1; }
for e in 1 3 4 5; do
  [ -d "$tmp/$e/exportação com espaço" ] || { echo "pasta da empresa $e não criada"; falhou=1; }
done
[ ! -e "$tmp/relativa" ] || { echo "pasta relativa criada"; falhou=1; }
grep -qF "(não é absoluta): relativa/2" <<<"$saida" || { echo "sem aviso da pasta relativa: $saida"; falhou=1; }
# again: the folders exist, nothing fails
(cd "$tmp" && bash "$ROOT/scripts/db.sh" pastas "$db" >/dev/null 2>&1) || { echo "segunda execução falhou"; falhou=1; }
[ "$falhou" = 0 ] && echo "ok pastas de exportação"
exit "$falhou"
