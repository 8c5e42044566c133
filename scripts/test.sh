#!/usr/bin/env bash
# Command 2: installs what is missing, builds, starts the private database and runs every test.
#   scripts/test.sh [--sanitize] [ctest options...]
# --sanitize builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the same tests there; any sanitizer report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
saneado=0
if [ "${1:-}" = "--sanitize" ]; then
  saneado=1
  shift
fi
bash scripts/deps.sh
# no include above its own floor (docs/arquitetura.md), before anything is built
bash scripts/camadas.sh
if [ $saneado = 1 ]; then
  pasta=build-asan
  if [ ! -f $pasta/build.ninja ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # -O1 keeps the run bearable; no recovery, so the first finding stops the program
    flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
    cmake -S . -B $pasta -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  fi
  cmake --build $pasta -j "$(nproc)"
  supressoes="$PWD/tests/sanitize/lsan.supp"
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:verify_asan_link_order=0"
  # Qt's hashing library pulls in libgomp, whose initialiser keeps a small block for the
  # process's life; when the stand-in host unloads the module without a display, libgomp goes
  # with it and the block shows up as a leak of an unknown module, which no suppression can
  # name. Loaded up front, it is never unloaded.
  gomp="$(ldconfig -p | awk '/libgomp\.so\.1 / && !g {g = $NF} END {print g}')"
  [ -n "$gomp" ] && export LD_PRELOAD="$gomp"
  export LSAN_OPTIONS="suppressions=$supressoes:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  pasta=build
  bash scripts/build.sh
fi
bash scripts/pg.sh start
source scripts/env.sh
bash scripts/db.sh template
export QT_QPA_PLATFORM=offscreen
ctest --test-dir $pasta --output-on-failure -j3 --timeout 900 "$@"
