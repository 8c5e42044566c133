#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
#   scripts/deps.sh [fuzz]     (fuzz: also clang and its libFuzzer runtime, for scripts/fuzz.sh)
set -euo pipefail
PKGS=(
  g++ cmake ninja-build pkg-config
  postgresql-15 postgresql-client-15 libpq-dev
  qt6-base-dev libqt6printsupport6 qt6-svg-dev libqt6svg6
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libpugixml-dev libxlsxwriter-dev libgsf-1-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-xlrd python3-openpyxl
  poppler-utils
  fonts-dejavu-core
  qt6-translations-l10n
)
[ "${1:-}" = fuzz ] && PKGS+=(clang libclang-rt-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Instalando pacotes: ${missing[*]}" >&2
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# the postgresql package must not start a cluster of its own on the default port
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
