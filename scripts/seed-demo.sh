#!/usr/bin/env bash
# Creates the demo docbase from data/demo/*.dql when it does not exist yet. It is built in a
# scratch folder and moved in place only once every script has run, so a failed seeding never
# leaves a half-made demo behind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dql="$root/build/bin/tolvane-dql"
target_dir="${TOLVANE_DOCBASES:-${XDG_DATA_HOME:-$HOME/.local/share}/tolvane/docbases}"
[ -f "$target_dir/demo.docbase" ] && exit 0

echo "Creating the demo docbase in $target_dir ..."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
TOLVANE_DOCBASES="$scratch" "$dql" --create demo -UROVIDOVUV -Ptolvane >/dev/null
for script in "$root"/data/demo/*.dql; do
  TOLVANE_DOCBASES="$scratch" "$dql" demo -UROVIDOVUV -Ptolvane -R"$script" >/dev/null
done
mkdir -p "$target_dir"
mv "$scratch/demo.docbase" "$target_dir/demo.docbase"
echo "Demo docbase ready: log in as admin, gestion or lecteur with the password tolvane."
