#!/usr/bin/env bash
# The engine's folders form one stack: a file includes only from its own folder or from below.
# The order, from the bottom, is the one platform/docbase/CMakeLists.txt lists.
set -euo pipefail
engine="$(cd "$(dirname "$0")/.." && pwd)/platform/docbase"
layers=(storage schema objects security rules install check dql session)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && echo "$i" && return; done; echo -1; }
wrong=0
for folder in "${layers[@]}"; do
  own="$(rank "$folder")"
  for file in "$engine/$folder"/*.h "$engine/$folder"/*.cpp; do
    [ -e "$file" ] || continue
    while read -r included; do
      other="${included%%/*}"
      theirs="$(rank "$other")"
      [ "$theirs" -lt 0 ] && continue  # the client interface (dfc/) and the standard library
      if [ "$theirs" -gt "$own" ]; then
        echo "${file#"$engine"/} includes $included, which lies above it"
        wrong=$((wrong + 1))
      fi
    done < <(sed -n 's/^#include "\([a-z]*\/[A-Za-z]*\.h\)".*/\1/p' "$file")
  done
done
for folder in "$engine"/*/; do
  name="$(basename "$folder")"
  [ "$name" = tests ] || [ "$(rank "$name")" -ge 0 ] || { echo "folder $name is in no layer"; wrong=$((wrong + 1)); }
done
[ "$wrong" -eq 0 ] && echo "every include of the engine runs downward"
[ "$wrong" -eq 0 ]
