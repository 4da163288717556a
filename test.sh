#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
tolvane_install_packages
tolvane_build
cd "$TOLVANE_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${TOLVANE_JOBS:-2}"
