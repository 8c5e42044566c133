#!/usr/bin/env bash
# The remittance files of two builds compared byte for byte on the benchmark database: each
# build regenerates the sent orders of the last 30 days ("gerar --enviados --todos") of both
# generated companies (1 Pathfind, 2 Roadnet) on its own copy of the database, into its own
# folders; every file must be the same in both. For a change that must not alter the files.
#   scripts/equivalencia_remessa.sh ANTES [DEPOIS] [N_PEDIDOS]
# ANTES, DEPOIS: a roteirizacao program, or a git revision, built into var/equivalencia/
# (DEPOIS by default build/roteirizacao). N_PEDIDOS: orders of zepra_bench_N_5 (default 20000;
# built once, as scripts/bench.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
antes="$1"
depois="${2:-build/roteirizacao}"
n="${3:-20000}"
raiz="$PWD"
pasta="$raiz/var/equivalencia"
mkdir -p "$pasta"

# The program of a side: as given, or the revision's, built once.
programa() {
  if [ -x "$1" ] && [ -f "$1" ]; then
    realpath "$1"
    return
  fi
  local rev
  rev="$(git rev-parse --verify --quiet "$1^{commit}")" || { echo "nem programa nem revisão: $1" >&2; exit 2; }
  local fonte="$pasta/fonte-$rev" destino="$pasta/build-$rev"
  [ -d "$fonte" ] || git worktree add --detach "$fonte" "$rev" >&2
  if [ ! -x "$destino/roteirizacao" ]; then
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$fonte" -B "$destino" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    cmake --build "$destino" -j "$(nproc)" --target roteirizacao >&2
  fi
  echo "$destino/roteirizacao"
}

prog_antes="$(programa "$antes")"
prog_depois="$(programa "$depois")"

bash scripts/pg.sh start >/dev/null
source scripts/env.sh
base="zepra_bench_${n}_5"
if ! psql -X -qtA -d postgres -c "SELECT 1 FROM pg_database WHERE datname = '$base'" | grep -q 1; then
  echo "Gerando $base ($n pedidos de 5 itens)..." >&2
  bash scripts/db.sh bench "$base" "$n" 5 >/dev/null
fi

tmp="$(mktemp -d)"
bancos=()
limpa() {
  for b in "${bancos[@]}"; do psql -X -q -d postgres -c "DROP DATABASE IF EXISTS \"$b\" WITH (FORCE)" >/dev/null 2>&1 || true; done
  rm -rf "$tmp"
}
trap limpa EXIT

hoje="$(psql -X -qtA -d "$base" -c "SELECT to_char(CURRENT_DATE, 'DD/MM/YYYY')")"
de="$(psql -X -qtA -d "$base" -c "SELECT to_char(CURRENT_DATE - 30, 'DD/MM/YYYY')")"
for lado in antes depois; do
  prog="$prog_antes"
  [ "$lado" = depois ] && prog="$prog_depois"
  banco="equivalencia_${lado}_$$"
  bancos+=("$banco")
  psql -X -q -v ON_ERROR_STOP=1 -d postgres -c "CREATE DATABASE \"$banco\" TEMPLATE \"$base\"" >/dev/null
  for empresa in 1 2; do
    mkdir -p "$tmp/$lado/$empresa"
    psql -X -q -v ON_ERROR_STOP=1 -d "$banco" \
      -c "UPDATE zepra_ven.parametros SET caminho_gravacao_arquivo_exp = '$tmp/$lado/$empresa/' WHERE codigo_empresa = $empresa" >/dev/null
    rc=0
    PGDATABASE="$banco" "$prog" --empresa "$empresa" --de "$de" --ate "$hoje" --sim gerar --enviados --todos \
      >"$tmp/$lado-$empresa.saida" 2>&1 || rc=$?
    echo "$lado, empresa $empresa: saída $rc, $(find "$tmp/$lado/$empresa" -type f | wc -l) arquivo(s)"
  done
done

diferencas=0
arquivos=0
while IFS= read -r -d '' f; do
  rel="${f#"$tmp/antes/"}"
  arquivos=$((arquivos + 1))
  if ! cmp -s "$f" "$tmp/depois/$rel"; then
    echo "difere: $rel" >&2
    diferencas=$((diferencas + 1))
  fi
done < <(find "$tmp/antes" -type f -print0 | sort -z)
while IFS= read -r -d '' f; do
  rel="${f#"$tmp/depois/"}"
  [ -e "$tmp/antes/$rel" ] || { echo "só depois: $rel" >&2; diferencas=$((diferencas + 1)); }
done < <(find "$tmp/depois" -type f -print0 | sort -z)
# what gerar printed, each side's folder named alike
for empresa in 1 2; do
  cmp -s <(sed "s|$tmp/antes|PASTA|g" "$tmp/antes-$empresa.saida") <(sed "s|$tmp/depois|PASTA|g" "$tmp/depois-$empresa.saida") ||
    { echo "a saída do gerar da empresa $empresa difere" >&2; diferencas=$((diferencas + 1)); }
done

if [ "$arquivos" = 0 ]; then
  echo "nenhum arquivo gerado: nada foi comparado" >&2
  exit 1
fi
if [ "$diferencas" -gt 0 ]; then
  echo "remessas diferentes: $diferencas diferença(s) em $arquivos arquivo(s)" >&2
  exit 1
fi
echo "remessas idênticas: $arquivos arquivo(s), byte a byte"
