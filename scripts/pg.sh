#!/usr/bin/env bash
# Private PostgreSQL 15 cluster of this checkout: start | stop | status.
# As root the server runs as the postgres user.
set -euo pipefail
source "$(dirname "$0")/env.sh"

as_pg() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

start() {
  mkdir -p "$(dirname "$PGDATA_DIR")" "$PGSOCK_DIR"
  if [ "$(id -u)" = 0 ]; then
    chown postgres:postgres "$(dirname "$PGDATA_DIR")" "$PGSOCK_DIR"
    # the server must be able to reach its data folder through the checkout
    d="$(dirname "$PGDATA_DIR")"
    while [ "$d" != / ]; do chmod o+x "$d" 2>/dev/null || true; d="$(dirname "$d")"; done
  fi
  if [ ! -s "$PGDATA_DIR/PG_VERSION" ]; then
    as_pg "$PG_BIN/initdb" -D "$PGDATA_DIR" -U postgres --auth=trust -E UTF8 \
      --locale=C.UTF-8 >/dev/null
  fi
  if as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" status >/dev/null 2>&1; then
    return 0
  fi
  as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -w -t 60 -l "$(dirname "$PGDATA_DIR")/server.log" \
    -o "-k $PGSOCK_DIR -p $PGPORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c jit=off -c shared_buffers=512MB -c work_mem=64MB -c maintenance_work_mem=512MB" \
    start >/dev/null
}

case "${1:-start}" in
  start) start ;;
  stop) as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" -m fast stop >/dev/null 2>&1 || true ;;
  status) as_pg "$PG_BIN/pg_ctl" -D "$PGDATA_DIR" status ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
