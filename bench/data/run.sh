#!/usr/bin/env bash
# The figures of the SQL functions and of dorvel.frame, as `make bench-data`
# runs them (not part of `make test`): SQLite's query against a trivial
# function and against dorvel_solve_array, PostgreSQL's with parallel
# workers and its pooled estimate, Dask with 1, 2 and 4 worker processes, and
# Dask's pooled estimate of groups with 1 and 3.
# Usage: bench/data/run.sh BUILD_DIR
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3
export PYTHONPATH="$root/python:$here" DORVEL_LIBRARY="$build/lib/libdorvel.so"
export PYTHONWARNINGS=ignore
echo "$(nproc) cores; the machine's other load moves these figures"
status=0

# SQLite and the array on one core, as the query runs.
source "$root/bench/one_cpu.sh"
if [ -f "$build/sql/sqlite/libdorvel_sqlite.so" ]; then
  "${pin[@]}" "$python" "$here/sqlite_bench.py" "$build/sql/sqlite/libdorvel_sqlite.so" \
    "$build/sql/sqlite/libdorvel_trivial.so" || status=1
  echo
  "${pin[@]}" "$python" "$here/sqlite_pool_bench.py" "$build/sql/sqlite/libdorvel_sqlite.so" ||
    status=1
else
  echo "bench-data: no SQLite extension in $build, so no SQLite figures"
fi
echo
"$root/sql/tests/test_postgres.sh" "$(command -v pg_config || echo pg_config)" \
  "$build/sql/postgres/stage" "$python" "$here/postgres_bench.py"
case $? in 0) ;; 77) echo "bench-data: no PostgreSQL figures" ;; *) status=1 ;; esac
echo
# The pooled estimate's aggregates: GROUP BY over 10,000,000 plays and a
# rolling window over 1,000,000 (a few minutes).
"$root/sql/tests/test_postgres.sh" "$(command -v pg_config || echo pg_config)" \
  "$build/sql/postgres/stage" "$python" "$here/postgres_pool_bench.py"
case $? in 0) ;; 77) echo "bench-data: no PostgreSQL pool figures" ;; *) status=1 ;; esac
echo
"$python" "$here/dask_bench.py" || status=1
echo
# The pooled estimate over Dask: 10,000,000 plays of 100,000 players, 3
# worker processes against 1 (a few minutes).
"$python" "$here/dask_pool_bench.py" || status=1
exit $status
