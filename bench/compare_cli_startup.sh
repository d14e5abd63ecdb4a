#!/usr/bin/env bash
# dorvel-cli's `solve` as a whole process against the floor program
# (bench/floor.c, a minimal static C program), fresh processes on one CPU:
# hyperfine -N rounds that alternate which program goes first, and the
# median of the rounds' ratios. The floor runs with standard input closed
# (its prompts, then two lines), so both only start, print and end.
#
# Usage: bench/compare_cli_startup.sh DORVEL_CLI FLOOR [RUNS]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 DORVEL_CLI FLOOR [RUNS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "$1")
floor=$(realpath "$2")
runs=${3:-2000}
goal=1.3
rounds=10

if ! command -v hyperfine >/dev/null 2>&1; then
  echo "hyperfine is not installed: skipping dorvel-cli solve / floor"
  exit 0
fi
pin=()
cpu=$(($(nproc) - 1))
if command -v taskset >/dev/null 2>&1 && taskset -c "$cpu" true 2>/dev/null; then
  pin=(taskset -c "$cpu")
fi

echo "dorvel-cli solve / floor, whole processes ($(nproc) cores; goal: at most $goal)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
solve="$cli solve 0.95 1000 30 80 130"
for ((i = 0; i < rounds; i++)); do
  commands=(-n program "$solve" -n floor "$floor")
  if ((i % 2)); then commands=(-n floor "$floor" -n program "$solve"); fi
  if ! "${pin[@]}" hyperfine -N -i --style none --warmup 20 --runs $((runs / rounds)) \
    --export-json "$dir/round$i.json" "${commands[@]}" >/dev/null 2>"$dir/log"; then
    cat "$dir/log" >&2
    exit 1
  fi
done
python3 "$here/ratios.py" rounds --goal "$goal" "$dir"/round*.json
