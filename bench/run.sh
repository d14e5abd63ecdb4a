#!/usr/bin/env bash
# Runs every benchmark of a build tree, as `make bench` does: dorvel_bench
# with its solve / baseline summary, then the start-up comparisons (the
# console program's, and dorvel-cli solve's).
# Usage: bench/run.sh BUILD_DIR
# Exits with 1 when the typical solve misses its goal (solve / baseline at
# most 1.4), after the start-up comparison has run all the same.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$build/bench/dorvel_bench" ]; then
  echo "run.sh: $build/bench/dorvel_bench is not built (Google Benchmark missing?)" >&2
  exit 1
fi

# One CPU for every run.
source "$here/one_cpu.sh"

# Every benchmark runs nine times and the report shows the median of each:
# on a shared machine a single run of the solve against its baseline can
# move by several hundredths.
"${pin[@]}" "$build/bench/dorvel_bench" --benchmark_out="$build/bench/results.json" \
  --benchmark_out_format=json --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
echo
goal=0
python3 "$here/ratios.py" solve "$build/bench/results.json" || goal=$?
python3 "$here/ratios.py" library "$build/bench/results.json"
# The Python binding's per-call and per-row costs, with each interpreter
# found (Debian's has numpy from its package).
# The same interpreter found twice runs once.
seen=" "
for python in python3 /usr/bin/python3; do
  real=$(readlink -f "$(command -v "$python")" 2>/dev/null) || continue
  if [ -n "$real" ] && [[ $seen != *" $real "* ]]; then
    seen+="$real "
    "${pin[@]}" "$python" "$here/python_bench.py" "$build/lib/libdorvel.so.1" || true
  fi
done
"$here/compare_startup.sh" "$build/dorvel" "$build/bench/dorvel_floor" \
  "$build/bench/dorvel_startup_timer"
if [ -x "$build/dorvel-cli" ]; then
  "$here/compare_cli_startup.sh" "$build/dorvel-cli" "$build/bench/dorvel_floor"
fi
if [ "$goal" -ne 0 ]; then
  echo "run.sh: the typical solve MISSED its goal (see solve / baseline above)" >&2
fi
exit "$goal"
