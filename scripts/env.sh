# Sourced by the other scripts: where the private PostgreSQL cluster lives and how to reach it.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ROOT
PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"
export PG_BIN
export PGDATA_DIR="${PGDATA_DIR:-$ROOT/var/pg/data}"
export PGSOCK_DIR="${PGSOCK_DIR:-$ROOT/var/pg/run}"
# unix socket paths are limited to 107 bytes; fall back to /tmp for deep checkouts
if [ "$(printf '%s' "$PGSOCK_DIR/.s.PGSQL.65432" | wc -c)" -gt 100 ]; then
  PGSOCK_DIR="/tmp/zepra-pg-$(printf '%s' "$ROOT" | md5sum | cut -c1-8)"
fi
export PGHOST="$PGSOCK_DIR"
export PGPORT="${PGPORT:-65432}"
export PGUSER="${PGUSER:-postgres}"
export PGDATABASE="${PGDATABASE:-zepra_demo}"
export ZEPRA_TEMPLATE_DB="${ZEPRA_TEMPLATE_DB:-zepra_template}"
export PATH="$PG_BIN:$PATH"
