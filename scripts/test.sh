#!/usr/bin/env bash
# Command 2: installs what is missing, builds, starts the private database and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
bash scripts/pg.sh start
source scripts/env.sh
bash scripts/db.sh template
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j3 --timeout 900 "$@"
