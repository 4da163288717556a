#!/usr/bin/env bash
# Creates the demo docbase from data/demo/*.dql when it does not exist yet, or when the scripts
# have changed since it was made (a demo from an older version may lack rights the program now
# needs; the old one is kept as demo.docbase.bak). It is built in a scratch folder and moved in
# place only once every script has run, so a failed seeding never leaves a half-made demo behind.
# With TOLVANE_DOCBASE_SERVER set, the demo is made on that PostgreSQL server and what moves in
# place is its entry, demo.pgdocbase.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dql="$root/build/bin/tolvane-dql"
target_dir="${TOLVANE_DOCBASES:-${XDG_DATA_HOME:-$HOME/.local/share}/tolvane/docbases}"
stamp="$(cat "$root"/data/demo/*.dql | sha256sum | cut -d' ' -f1)"
current=""
for kind in docbase pgdocbase; do [ -f "$target_dir/demo.$kind" ] && current="demo.$kind"; done
if [ -n "$current" ]; then
  [ "$(cat "$target_dir/demo.seed" 2>/dev/null)" = "$stamp" ] && exit 0
  echo "The demo scripts have changed: the demo docbase is made again (the old one is kept as $current.bak)."
fi

echo "Creating the demo docbase in $target_dir ..."
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
TOLVANE_DOCBASES="$scratch" "$dql" --create demo -UROVIDOVUV -Ptolvane >/dev/null
for script in "$root"/data/demo/*.dql; do
  TOLVANE_DOCBASES="$scratch" "$dql" demo -UROVIDOVUV -Ptolvane -R"$script" >/dev/null
done
mkdir -p "$target_dir"
if [ -n "$current" ]; then
  rm -f "$target_dir/demo.docbase-wal" "$target_dir/demo.docbase-shm"
  mv -f "$target_dir/$current" "$target_dir/$current.bak"
fi
made="demo.docbase"
[ -f "$scratch/demo.pgdocbase" ] && made="demo.pgdocbase"
mv "$scratch/$made" "$target_dir/$made"
echo "$stamp" > "$target_dir/demo.seed"
echo "Demo docbase ready: log in as admin, gestion or lecteur with the password tolvane."
