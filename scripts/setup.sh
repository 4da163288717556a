#!/usr/bin/env bash
# Installs what Tolvane needs to build and test from Debian's packages, then configures and
# builds into build/. Sourced by run.sh and test.sh so a newcomer needs nothing else.
set -euo pipefail

TOLVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

tolvane_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n
  libsqlite3-dev libsodium-dev
  libpq-dev postgresql postgresql-client
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
)

tolvane_install_packages() {
  local missing=()
  for p in "${tolvane_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing from Debian's packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

tolvane_build() {
  local type="${TOLVANE_BUILD_TYPE:-RelWithDebInfo}"
  cmake -S "$TOLVANE_ROOT" -B "$TOLVANE_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
  cmake --build "$TOLVANE_ROOT/build" -j "${TOLVANE_JOBS:-2}"
}
