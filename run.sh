#!/usr/bin/env bash
# Installs what is missing, builds, and opens Tolvane on the demo docbase.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
tolvane_install_packages
tolvane_build
if [ ! -x "$TOLVANE_ROOT/build/bin/tolvane" ]; then
  echo "Tolvane's windows are not built yet: this checkout holds the embedded docbase engine only."
  echo "Run ./test.sh to build it and run its tests."
  exit 1
fi
exec "$TOLVANE_ROOT/build/bin/tolvane" "$@"
