#!/usr/bin/env bash
# Builds the libFuzzer targets of the parsers of outside input (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a while, starting from the
# seeds. Not part of the tests; a crash, leak or sanitizer report exits non-zero and leaves the
# input that caused it in build-fuzz/falhas/.
#   scripts/fuzz.sh [SEGUNDOS] [ALVO...]     (default: 60 seconds per target, every target)
# EXECUCOES=N stops each target after N inputs instead (SEGUNDOS still bounds it); TAMANHO_MAXIMO
# bounds the inputs the fuzzer makes (bytes, default 1 MB). PROCESSOS=N runs each target as one
# run of libFuzzer's fork mode with N worker processes (a long run on several cores). Each run's
# executions and seconds are added to build-fuzz/resumo.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos="${1:-60}"
shift || true

bash scripts/deps.sh fuzz
command -v clang++ >/dev/null || { echo "fuzz: clang++ não encontrado depois da instalação" >&2; exit 2; }
QT_FLAGS="$(pkg-config --cflags Qt6Core) -fPIC"
QT_LIBS="$(pkg-config --libs Qt6Core)"
CXX_FLAGS="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -Isrc"

# target -> "sources|extra libraries|seed folders or files"
declare -A ALVOS=(
  [fuzz_rotas_visilog]="src/returns/visilog/rotas_visilog.cpp||db/demo/retornos/visilog_rotas_empresa2.json"
  [fuzz_texto_terminal]="src/common/texto_terminal.cpp||tests/fuzz/sementes/texto_terminal"
  [fuzz_respostas_monitoramento]="src/monitoring/campos_json.cpp src/monitoring/formatos.cpp src/monitoring/segredos.cpp src/monitoring/textos_resposta.cpp src/monitoring/corpos_trafegus.cpp||tests/fuzz/sementes/monitoramento"
  [fuzz_retorno_pathfind]="src/returns/leitura_texto.cpp src/returns/leitor_pathfind.cpp src/returns/leitor_roadnet.cpp src/returns/planos.cpp||db/demo/retornos/retorno_pathfind_empresa3.txt db/demo/retornos/retorno_pathfind_inconsistente.txt tests/returns/fixtures/pathfind_posicoes.txt tests/returns/fixtures/pathfind_monitoramento_posicoes.txt"
  [fuzz_utf8_lista]="src/returns/leitura_texto.cpp||db/demo/retornos/visilog_rotas_empresa2.json"
  [fuzz_retorno_roadnet]="src/returns/leitura_texto.cpp src/returns/leitor_pathfind.cpp src/returns/leitor_roadnet.cpp src/returns/planos.cpp||db/demo/retornos/retorno_roadnet_empresa5.txt tests/returns/fixtures/roadnet_posicoes.txt"
  [fuzz_resposta_cadastro]="src/registry/resposta_cadastro.cpp src/registry/tags_xml.cpp src/common/http/http_client.cpp|-lpugixml -lcurl|tests/fuzz/sementes/resposta_cadastro"
  [fuzz_parametros_nomeados]="src/common/db/named_params.cpp||tests/fuzz/sementes/parametros_nomeados"
  [fuzz_formato_exibicao]="src/common/grid/display_format.cpp src/common/db/value.cpp src/common/db/error.cpp||tests/fuzz/sementes/formato_exibicao"
  [fuzz_textos_grade]="src/common/forms/localizador_grade.cpp||tests/fuzz/sementes/textos_grade"
  [fuzz_polyline]="src/romaneios/polyline.cpp||tests/fuzz/sementes/polyline"
  [fuzz_resposta_visilog]="src/returns/visilog/rotas_visilog.cpp src/returns/visilog/soap_visilog.cpp src/returns/visilog/configuracao_visilog.cpp src/common/forms/configuracao_instalacao.cpp|-lpugixml|tests/fuzz/sementes/resposta_visilog"
)

escolhidos=("$@")
[ ${#escolhidos[@]} -eq 0 ] && mapfile -t escolhidos < <(printf '%s\n' "${!ALVOS[@]}" | sort)
limite=()
[ -n "${EXECUCOES:-}" ] && limite=(-runs="$EXECUCOES")
processos=()
[ -n "${PROCESSOS:-}" ] && processos=(-fork="$PROCESSOS")
mkdir -p build-fuzz/falhas
falhou=0
for alvo in "${escolhidos[@]}"; do
  [ -n "${ALVOS[$alvo]:-}" ] || { echo "fuzz: alvo desconhecido: $alvo" >&2; exit 2; }
  IFS='|' read -r fontes libs sementes <<<"${ALVOS[$alvo]}"
  echo "== $alvo: compilando" >&2
  # shellcheck disable=SC2086
  clang++ $CXX_FLAGS $QT_FLAGS "tests/fuzz/$alvo.cpp" $fontes $libs $QT_LIBS -o "build-fuzz/$alvo"
  corpus="build-fuzz/corpus/$alvo"
  mkdir -p "$corpus"
  for s in $sementes; do
    if [ -d "$s" ]; then cp -n "$s"/* "$corpus"/ 2>/dev/null || true; else cp -n "$s" "$corpus"/ 2>/dev/null || true; fi
  done
  echo "== $alvo: até $segundos s${EXECUCOES:+ ou $EXECUCOES execuções}" >&2
  if ! "build-fuzz/$alvo" -max_total_time="$segundos" "${limite[@]}" "${processos[@]}" -max_len="${TAMANHO_MAXIMO:-1048576}" -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="build-fuzz/falhas/$alvo-" "$corpus" 2> "build-fuzz/$alvo.log"; then
    # the sanitizer's or the target's report, for a log that is all one sees (CI)
    grep -v -E '^#[0-9]+|^(INFO|MS):' "build-fuzz/$alvo.log" | tail -n 40 >&2 || true
    echo "fuzz: $alvo falhou; veja build-fuzz/$alvo.log e build-fuzz/falhas/" >&2
    echo "$(date -u +%FT%TZ) $alvo FALHOU" >> build-fuzz/resumo.txt
    falhou=1
  else
    if [ -n "${PROCESSOS:-}" ]; then
      # fork mode: the last status line counts the runs of every worker
      execucoes="$(grep -oE '^#[0-9]+: cov:' "build-fuzz/$alvo.log" | tail -n 1 | tr -dc '0-9')"
      tempo="$(grep -oE '^INFO: exiting: 0 time: [0-9]+s' "build-fuzz/$alvo.log" | tail -n 1 | grep -oE '[0-9]+s$' | tr -dc '0-9')"
      feito="Done ${execucoes:-0} runs in ${tempo:-?} second(s) with $PROCESSOS processes"
    else
      feito="$(grep -E '^Done [0-9]+ runs' "build-fuzz/$alvo.log" | tail -n 1)"
    fi
    echo "$alvo: $feito" >&2
    echo "$(date -u +%FT%TZ) $alvo $feito (entradas até ${TAMANHO_MAXIMO:-1048576} bytes)" >> build-fuzz/resumo.txt
  fi
done
exit $falhou
