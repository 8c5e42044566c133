#!/usr/bin/env bash
# Runs one SQL test file in a database cloned from the template, then drops it.
# The file fails the test by raising (ASSERT or RAISE EXCEPTION in a DO block).
set -euo pipefail
source "$(dirname "$0")/env.sh"
f="$1"
db="sqltest_$(basename "$f" .sql)_$$"
psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE \"$db\" TEMPLATE \"$ZEPRA_TEMPLATE_DB\""
trap 'psql -X -q -d postgres -c "DROP DATABASE IF EXISTS \"$db\" WITH (FORCE)" >/dev/null 2>&1' EXIT
psql -X -q -v ON_ERROR_STOP=1 -d "$db" -f "$f"
echo "ok $f"
