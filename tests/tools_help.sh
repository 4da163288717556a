#!/usr/bin/env bash
# Every tool answers --help on standard output with status 0, and refuses an unknown option
# with status 2 without touching any docbase.
set -euo pipefail
bin="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}"
export TOLVANE_DOCBASES="$(mktemp -d)"
trap 'rm -rf "$TOLVANE_DOCBASES"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in tolvane-dql tolvane-check tolvane-admin tolvane-scalegen; do
  out="$("$bin/$tool" --help)" || fail "$tool --help exits with $?"
  grep -qi "usage" <<<"$out" || fail "$tool --help says no usage: $out"
  status=0
  "$bin/$tool" --no-such-option demo >/dev/null 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "$tool --no-such-option exits with $status"
  [ -z "$(ls -A "$TOLVANE_DOCBASES")" ] || fail "$tool left files: $(ls -A "$TOLVANE_DOCBASES")"
done
echo "every tool answers --help and refuses an unknown option"
