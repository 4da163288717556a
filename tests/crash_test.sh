#!/usr/bin/env bash
# The crash test: a workload of creations, copies, grants, moves, deletes and transactions is
# killed with SIGKILL at a random moment, again and again, and the docbase is checked after
# each kill. Fails if any check finds anything.
#
#   tests/crash_test.sh [kills] [bin dir]     (3 kills by default; the closing run uses 100)
set -euo pipefail
kills="${1:-3}"
bin="${2:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}"
export TOLVANE_DOCBASES="$(mktemp -d)"
trap 'rm -rf "$TOLVANE_DOCBASES"; rm -f /tmp/crash-content-*' EXIT

"$bin/tolvane-dql" --create crash -Uowner -Powner >/dev/null
"$bin/tolvane-dql" crash -Uowner -Powner >/dev/null <<'DQL'
CREATE dm_acl OBJECT SET object_name = 'ACL_W', SET owner_name = 'owner', APPEND r_accessor_name = 'dm_world', APPEND r_accessor_permit = 3
go
CREATE dm_cabinet OBJECT SET object_name = 'W', SET acl_name = 'ACL_W', SET acl_domain = 'owner'
go
DQL

inconsistent=0
for ((kill = 1; kill <= kills; kill++)); do
  "$bin/docbase_crash_workload" crash owner owner &
  workload=$!
  # Between 0.2 s (still logging in, often) and 1.5 s of work.
  sleep "$((RANDOM % 14 / 10)).$((RANDOM % 10))$((RANDOM % 10))"
  sleep 0.2
  if ! kill -0 "$workload" 2>/dev/null; then
    wait "$workload" || true
    echo "the workload stopped by itself before kill $kill"
    exit 1
  fi
  kill -KILL "$workload"
  wait "$workload" 2>/dev/null || true
  if ! "$bin/tolvane-check" crash >"$TOLVANE_DOCBASES/check.txt" 2>&1; then
    inconsistent=$((inconsistent + 1))
    echo "after kill $kill:"
    cat "$TOLVANE_DOCBASES/check.txt"
  fi
done
objects="$(printf 'select count(*) from dm_sysobject\ngo\n' | "$bin/tolvane-dql" crash -Uowner -Powner | sed -n 3p)"
echo "crash test: $kills kills, $inconsistent inconsistent docbases, $objects objects at the end"
[ "$inconsistent" -eq 0 ]
