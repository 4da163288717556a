#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo docbase on first use and opens Tolvane on it.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
tolvane_install_packages
tolvane_build
"$TOLVANE_ROOT/scripts/seed-demo.sh"
if [ -x "$TOLVANE_ROOT/build/bin/tolvane" ]; then
  exec "$TOLVANE_ROOT/build/bin/tolvane" "$@"
fi
echo "Tolvane's windows are not built yet; opening the DQL shell on the demo docbase as admin instead."
exec "$TOLVANE_ROOT/build/bin/tolvane-idql" demo -Uadmin -Ptolvane
