#!/usr/bin/env bash
# The floors of src/ (docs/arquitetura.md): a file includes its own folder, a floor below its
# own, or a peer of the short list below; never a floor above. Names every include that does
# not keep to it and exits 1.
#   scripts/camadas.sh [src folder]
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
src="${src%/}"
[ -d "$src" ] || { echo "camadas: pasta $src não existe" >&2; exit 2; }

# The folder a path under src/ belongs to, as the floors see it (into $PASTA; no subshell,
# the tree has a few thousand includes).
pasta() {
  case "$1" in
    common/*) PASTA=common ;;
    fakes/*) PASTA=fakes ;;
    routing/remittance/*) PASTA=routing/remittance ;;
    routing/*) PASTA=routing ;;
    registry/* | returns/* | monitoring/* | romaneios/* | cli/* | host/*) PASTA="${1%%/*}" ;;
    *) PASTA="" ;;
  esac
}

# The floor of a folder, bottom 0 (into $ANDAR).
andar() {
  case "$1" in
    common) ANDAR=0 ;;
    registry | returns | monitoring | romaneios | routing/remittance) ANDAR=1 ;;
    routing) ANDAR=2 ;;
    cli | host) ANDAR=3 ;;
  esac
}

# Peers of one floor that one may include: the Ravex route import builds on the returns'
# importer core.
par_permitido() {
  case "$1>$2" in
    "monitoring>returns") return 0 ;;
    *) return 1 ;;
  esac
}

falhas=0
while IFS= read -r -d '' arquivo; do
  rel="${arquivo#"$src"/}"
  pasta "$rel"
  origem="$PASTA"
  [ -n "$origem" ] || continue
  dir="${arquivo%/*}"
  reldir="${rel%/*}"
  n=0
  while IFS= read -r linha; do
    n=$((n + 1))
    [[ "$linha" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    nome="${BASH_REMATCH[1]}"
    # a quoted include is looked up beside the file first, then under src/
    if [ -f "$dir/$nome" ]; then
      alvo="$reldir/$nome"
      # "../x.h" climbs out of the file's folder
      while [[ "$alvo" =~ ^(.*/)?[^/.][^/]*/\.\./(.*)$ ]]; do alvo="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"; done
    elif [ -f "$src/$nome" ]; then
      alvo="$nome"
    else
      continue  # generated (moc, ui) or outside src/
    fi
    pasta "$alvo"
    destino="$PASTA"
    [ -n "$destino" ] && [ "$destino" != "$origem" ] || continue
    motivo=""
    if [ "$origem" = fakes ]; then
      [ "$destino" = common ] || motivo="fakes inclui só common/"
    elif [ "$destino" = fakes ]; then
      motivo="fakes/ é dos testes e da demonstração"
    else
      andar "$origem"
      a=$ANDAR
      andar "$destino"
      b=$ANDAR
      if [ "$b" -gt "$a" ]; then
        motivo="$destino/ está acima de $origem/"
      elif [ "$b" -eq "$a" ] && ! par_permitido "$origem" "$destino"; then
        motivo="$destino/ e $origem/ são do mesmo andar"
      fi
    fi
    if [ -n "$motivo" ]; then
      echo "src/$rel:$n: #include \"$nome\": $motivo" >&2
      falhas=$((falhas + 1))
    fi
  done <"$arquivo"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$falhas" -gt 0 ]; then
  echo "camadas: $falhas include(s) fora dos andares (docs/arquitetura.md)" >&2
  exit 1
fi
echo "camadas: nenhum include acima do próprio andar"
