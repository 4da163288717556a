#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once with docbases in files, once with
# docbases on a throwaway PostgreSQL server.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
tolvane_install_packages
tolvane_build
cd "$TOLVANE_ROOT/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${TOLVANE_JOBS:-2}"
echo "== the same suite on PostgreSQL =="
# Window tests log in many times in one process, and each session is a connection to the server.
pg_virtualenv -t -o fsync=off -o max_connections=400 "$TOLVANE_ROOT/scripts/test-on-postgres.sh"
