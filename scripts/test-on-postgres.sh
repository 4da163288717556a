#!/usr/bin/env bash
# The whole suite again, every docbase made on a PostgreSQL server. Run by test.sh inside
# pg_virtualenv, which starts a throwaway cluster on a free port and sets PGHOST, PGPORT, PGUSER
# and PGPASSWORD for it. The tests' database is made with a French collation, as a service's
# server often is: the docbase must still compare and order byte-wise.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
database="tolvane_tests"
if ! psql -qAtc "SELECT 1 FROM pg_database WHERE datname = '$database'" postgres | grep -q 1; then
  psql -qc "CREATE DATABASE $database TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'fr-CA' LOCALE 'C.UTF-8'" postgres 2>/dev/null ||
    psql -qc "CREATE DATABASE $database TEMPLATE template0" postgres
fi
psql -qAtc "SELECT 'tests run on ' || version() || ', collation ' || coalesce(daticulocale, datcollate) FROM pg_database WHERE datname = '$database'" postgres
export TOLVANE_DOCBASE_SERVER="dbname=$database"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${TOLVANE_JOBS:-2}" "$@"
