#!/usr/bin/env bash
# Every CTest name must read as words: no raw parameter bytes ("GetParam() = 24-byte object
# <…>") and no bare index where a case name belongs ("…/3").
set -euo pipefail
build="${1:-build}"
ruins=$(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' |
        grep -E 'GetParam\(\)|TypeParam|byte object|/[0-9]+$' || true)
if [ -n "$ruins" ]; then
  echo "nomes de teste ilegíveis (dê um nome a cada caso):" >&2
  echo "$ruins" >&2
  exit 1
fi
echo "todos os nomes de teste legíveis"
