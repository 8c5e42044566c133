#!/usr/bin/env bash
# Command 1: installs what is missing, builds, starts the private database with the demo data
# and opens the routing window from the stand-in host.
#   scripts/run.sh [--novo] [--empresa N]
#     --novo      rebuilds the demo database from scratch (otherwise an existing one is kept)
#     --empresa   company the session starts in (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
novo=0
empresa=1
while [ $# -gt 0 ]; do
  case "$1" in
    --novo) novo=1 ;;
    --empresa) empresa="$2"; shift ;;
    *) echo "uso: $0 [--novo] [--empresa N]" >&2; exit 2 ;;
  esac
  shift
done
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/pg.sh start
source scripts/env.sh
if [ "$novo" = 1 ] || ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$PGDATABASE'" | grep -q 1; then
  bash scripts/db.sh demo "$PGDATABASE"
fi
# a kept demo's export folders may have gone with /tmp
bash scripts/db.sh pastas "$PGDATABASE"
# the demo's installation settings (the Visilog service's address and account), kept when edited
[ -f build/zepra.ini ] || cp db/demo/zepra.ini build/zepra.ini
# the demo's fake platform servers (NF-e manager service, Visilog, Pathfind, Trafegus, Ravex)
if [ -x build/zepra_fakes ]; then
  build/zepra_fakes --demo >var/fakes.log 2>&1 &
  fakes=$!
  trap 'kill $fakes 2>/dev/null || true' EXIT
fi
echo "Banco de demonstração: $PGDATABASE (socket $PGHOST, porta $PGPORT)."
echo "Linha de comando:  source scripts/env.sh && build/roteirizacao --empresa $empresa sessao"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "Sem tela gráfica (DISPLAY): a janela não pode ser aberta aqui." >&2
  exit 0
fi
build/zepra_host --db "dbname=$PGDATABASE" --empresa "$empresa"
