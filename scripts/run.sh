#!/usr/bin/env bash
# Command 1: installs what is missing, builds, starts the private database with the demo data.
#   scripts/run.sh          keeps an existing demo database
#   scripts/run.sh --novo   rebuilds it from scratch
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/pg.sh start
source scripts/env.sh
if [ "${1:-}" = "--novo" ] || ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$PGDATABASE'" | grep -q 1; then
  bash scripts/db.sh demo "$PGDATABASE"
fi
cat <<MSG
Banco de demonstração pronto: $PGDATABASE (socket $PGHOST, porta $PGPORT, usuário $PGUSER).
  psql:          source scripts/env.sh && psql
  linha de comando: source scripts/env.sh && build/roteirizacao --empresa 1 sessao
MSG
