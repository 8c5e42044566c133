#!/usr/bin/env bash
# Benchmarks (figures, not tests). Builds the generated database once (1,000,000 orders of
# 5 items; a few minutes), then times the order-list searches beside psql.
#   scripts/bench.sh [N_PEDIDOS] [ITENS]
#   scripts/bench.sh plataformas     # the platform benchmarks only (a copy of the demo)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/pg.sh start
source scripts/env.sh

# The Ravex routing path and Envia against the fake Ravex, each at once, at 2 ms per round trip
# and at 25 ms per round trip over https (a relay in front of the fake adds the delay to every
# exchange, handshakes included; the run makes its own certificate and only its clients trust
# it): a copy of the demo (the runs add their orders and vehicles inside a transaction they
# roll back).
plataformas() {
  [ -x build/bench/bench_ravex ] || return 0
  if ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = 'zepra_bench_ravex'" | grep -q 1; then
    bash scripts/db.sh demo zepra_bench_ravex
  fi
  build/bench/bench_ravex --db zepra_bench_ravex
  # Envia of a manifest of 200 orders and 200 invoices of 10 items on Ravex
  if [ -x build/bench/bench_viagem_ravex ]; then build/bench/bench_viagem_ravex --db zepra_bench_ravex; fi
  # the log rows and terminal bytes of one Ravex answer, 70 KB to 15 MB
  if [ -x build/bench/bench_log_ravex ]; then build/bench/bench_log_ravex --db zepra_bench_ravex; fi
}
if [ "${1:-}" = plataformas ]; then
  plataformas
  exit 0
fi

n="${1:-1000000}"; m="${2:-5}"
db="zepra_bench_${n}_${m}"
if ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$db'" | grep -q 1; then
  echo "Gerando $db ($n pedidos de $m itens)..." >&2
  time bash scripts/db.sh bench "$db" "$n" "$m"
fi
build/bench/bench_localizar --db "$db"
# the same searches in the Qt window's own process (offscreen), memory after each
build/bench/bench_janela --db "$db"
if [ -x build/bench/bench_gerar ]; then build/bench/bench_gerar --db "$db"; fi
if [ -x build/bench/bench_retorno ]; then build/bench/bench_retorno --db "$db"; fi
# the load of a return of 200 manifests and 10,000 orders, and an order's history
if [ -x build/bench/bench_romaneios ]; then build/bench/bench_romaneios --db "$db"; fi
# peak memory of importar-retorno on hostile files: a copy of the demo, where they store nothing
if [ -x build/bench/bench_retorno_memoria ]; then
  if ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = 'zepra_bench_memoria'" | grep -q 1; then
    bash scripts/db.sh demo zepra_bench_memoria
  fi
  build/bench/bench_retorno_memoria --db zepra_bench_memoria
fi
# the Visilog import: a copy of the demo with 10,000 orders of company 2
if [ -x build/bench/bench_visilog ]; then
  if ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = 'zepra_bench_visilog'" | grep -q 1; then
    bash scripts/db.sh demo zepra_bench_visilog
  fi
  build/bench/bench_visilog --db zepra_bench_visilog
fi
plataformas
