#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo docbase on first use and opens Tolvane on it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
tolvane_install_packages
tolvane_build
"$TOLVANE_ROOT/scripts/seed-demo.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tolvane is a desktop program and no display is open here."
  echo "Run it from a desktop session, or in a virtual display:  xvfb-run -a ./run.sh"
  exit 1
fi
exec "$TOLVANE_ROOT/build/bin/tolvane" "$@"
