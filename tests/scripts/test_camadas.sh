#!/usr/bin/env bash
# scripts/camadas.sh on small trees: each include above its own floor, into fakes/, out of
# fakes/ or between peers off the list is named with its file and line and fails the check;
# what keeps to the floors passes.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# arvore NOME "caminho:include" ...: a tree of empty headers and one file per pair
arvore() {
  local dir="$tmp/$1"
  shift
  mkdir -p "$dir"
  for par in "$@"; do
    local arq="${par%%:*}" inc="${par#*:}"
    mkdir -p "$dir/$(dirname "$arq")"
    [ -n "$inc" ] && printf '#include "%s"\n' "$inc" >>"$dir/$arq" || touch "$dir/$arq"
  done
  echo "$dir"
}

falhou=0
base=("common/db/conexao.h:" "common/util.h:db/conexao.h" "returns/importador.h:common/util.h"
      "routing/janela.h:returns/importador.h" "cli/main.cpp:routing/janela.h" "host/modulo.h:"
      "monitoring/rotas.cpp:returns/importador.h" "fakes/fake.cpp:common/util.h"
      "routing/remittance/registros.h:" "routing/geracao.cpp:remittance/registros.h")
# nome | acrescimo | esperado na saida ("" = passa)
casos=(
  "descendo||"
  "subindo_returns|returns/despacho.cpp:routing/janela.h|src/returns/despacho.cpp:1: #include \"routing/janela.h\": routing/ está acima de returns/"
  "subindo_common|common/grade.cpp:routing/remittance/registros.h|src/common/grade.cpp:1: #include \"routing/remittance/registros.h\": routing/remittance/ está acima de common/"
  "subindo_ao_lado|routing/remittance/texto.cpp:../janela.h|src/routing/remittance/texto.cpp:1: #include \"../janela.h\": routing/ está acima de routing/remittance/"
  "subindo_host|routing/registro.cpp:host/modulo.h|src/routing/registro.cpp:1: #include \"host/modulo.h\": host/ está acima de routing/"
  "pares_fora_da_lista|registry/sefaz.cpp:returns/importador.h|src/registry/sefaz.cpp:1: #include \"returns/importador.h\": returns/ e registry/ são do mesmo andar"
  "fakes_para_cima|fakes/ravex.cpp:monitoring/rotas.h|src/fakes/ravex.cpp:1: #include \"monitoring/rotas.h\": fakes inclui só common/"
  "para_fakes|cli/demo.cpp:fakes/fake.h|src/cli/demo.cpp:1: #include \"fakes/fake.h\": fakes/ é dos testes e da demonstração"
)
for caso in "${casos[@]}"; do
  IFS='|' read -r nome extra esperado <<<"$caso"
  pares=("${base[@]}" "monitoring/rotas.h:" "fakes/fake.h:")
  [ -n "$extra" ] && pares+=("$extra")
  dir="$(arvore "$nome" "${pares[@]}")"
  rc=0
  saida="$(bash "$ROOT/scripts/camadas.sh" "$dir" 2>&1)" || rc=$?
  if [ -z "$esperado" ]; then
    [ "$rc" = 0 ] || { echo "$nome: recusou uma árvore em ordem (rc $rc): $saida"; falhou=1; }
  else
    [ "$rc" = 1 ] || { echo "$nome: saída $rc, esperada 1: $saida"; falhou=1; }
    grep -qF "$esperado" <<<"$saida" || { echo "$nome: sem a linha '$esperado' em: $saida"; falhou=1; }
  fi
done
[ "$falhou" = 0 ] && echo "ok camadas"
exit "$falhou"
