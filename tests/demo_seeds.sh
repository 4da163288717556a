#!/usr/bin/env bash
# The demo docbase seeds from data/demo without an error, and holds what newcomers log in to.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export TOLVANE_DOCBASES="$(mktemp -d)"
trap 'rm -rf "$TOLVANE_DOCBASES"' EXIT
"$root/scripts/seed-demo.sh" >/dev/null
query() { printf '%s\ngo\n' "$1" | "$root/build/bin/tolvane-dql" demo -U"$2" -Ptolvane; }
expect() {
  local what="$1" got="$2" want="$3"
  if ! grep -qF -- "$want" <<<"$got"; then
    echo "FAIL: $what: expected '$want' in:"; echo "$got"; exit 1
  fi
}
expect "course projects" "$(query "select count(*) from dossier_projet_cours" admin)" "23"
expect "admin is an administrator" \
  "$(query "select group_name from dm_group where any users_names = 'admin'" admin)" "admingroup"
expect "gestion manages" \
  "$(query "select group_name from dm_group where any users_names = 'gestion'" gestion)" "service de la conception gestion"
expect "lecteur logs in" "$(query "select count(*) from dm_group where any users_names = 'lecteur' and group_name = 'admingroup'" lecteur)" "0"
expect "a state with an apostrophe" \
  "$(query "select distinct etat_a from dossier_projet_cours where etat_a like '%''%'" admin)" "en attente d'approbation"
expect "a template master folder at depth two" \
  "$(query "select object_name from dossier_maitre where folder('/Projet General/Gabarit No. projet général/Livrables')" admin)" \
  "Versions finales"
echo "the demo docbase seeds and answers"
