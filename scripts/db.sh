#!/usr/bin/env bash
# Databases of the private cluster.
#   db.sh create NAME        empty ERP schema (db/schema/*.sql in name order)
#   db.sh template           (re)build the template database the tests clone
#   db.sh demo [NAME]        schema plus the demo data set (default: $PGDATABASE)
#   db.sh pastas [NAME]      creates the export folders the companies' parameters name
#   db.sh bench NAME N M     schema plus N generated orders of M items each
set -euo pipefail
source "$(dirname "$0")/env.sh"
PSQL=(psql -X -q -v ON_ERROR_STOP=1 --no-psqlrc)

drop_create() {
  "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS \"$1\" WITH (FORCE)" \
    -c "CREATE DATABASE \"$1\" TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'"
}

load_schema() {
  local f
  for f in "$ROOT"/db/schema/*.sql; do
    [ -e "$f" ] || continue
    "${PSQL[@]}" -d "$1" -1 -f "$f" >/dev/null
  done
}

# "&Gerar" writes into each company's CAMINHO_GRAVACAO_ARQUIVO_EXP: on a fresh machine the
# demo's folders must exist (only absolute paths; nothing is removed)
make_folders() {
  local pasta
  while IFS= read -r pasta; do
    case "$pasta" in
      /*) mkdir -p -- "$pasta" ;;
      ?*) echo "db.sh: pasta de exportação ignorada (não é absoluta): $pasta" >&2 ;;
    esac
  done < <("${PSQL[@]}" -d "$1" -At -c \
    "SELECT DISTINCT caminho_gravacao_arquivo_exp FROM zepra_ven.parametros
      WHERE caminho_gravacao_arquivo_exp IS NOT NULL ORDER BY 1")
}

case "${1:-}" in
  create) drop_create "$2"; load_schema "$2" ;;
  template)
    "${PSQL[@]}" -d postgres -c "ALTER DATABASE \"$ZEPRA_TEMPLATE_DB\" IS_TEMPLATE false" 2>/dev/null || true
    drop_create "$ZEPRA_TEMPLATE_DB"; load_schema "$ZEPRA_TEMPLATE_DB"
    "${PSQL[@]}" -d postgres -c "ALTER DATABASE \"$ZEPRA_TEMPLATE_DB\" IS_TEMPLATE true" ;;
  demo)
    name="${2:-$PGDATABASE}"
    drop_create "$name"; load_schema "$name"
    for f in "$ROOT"/db/demo/*.sql; do
      [ -e "$f" ] || continue
      "${PSQL[@]}" -d "$name" -1 -f "$f" >/dev/null
    done
    make_folders "$name" ;;
  pastas) make_folders "${2:-$PGDATABASE}" ;;
  bench)
    name="$2"; n="$3"; m="${4:-5}"
    drop_create "$name"; load_schema "$name"
    "${PSQL[@]}" -d "$name" -f "$ROOT/db/bench/gerador.sql" >/dev/null
    # gerar analyses what it creates; VACUUM sets the visibility map (index-only scans)
    "${PSQL[@]}" -d "$name" -c "SELECT zepra_bench.gerar($n, $m)" -c "VACUUM" ;;
  *) sed -n '2,8p' "$0" >&2; exit 2 ;;
esac
