#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest. The data-layer tests
# run on SQLite and on a PostgreSQL server: the one the PG* variables name, else a throwaway
# server that Debian's pg_virtualenv creates for the run and drops afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
export QT_QPA_PLATFORM=offscreen
tests=(ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600)
if env | grep -qE '^PG(HOST|HOSTADDR|PORT|DATABASE|USER|SERVICE)='; then
  "${tests[@]}"
else
  pg_virtualenv -t -o fsync=off -o max_connections=300 "${tests[@]}"
fi
