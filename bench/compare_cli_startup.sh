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
source "$here/one_cpu.sh"

echo "dorvel-cli solve / floor, whole processes ($(nproc) cores; goal: at most $goal)"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
solve="$cli solve 0.95 1000 30 80 130"
hyperfine_rounds "$dir" "$rounds" 20 "$runs" "$solve" "$floor"
python3 "$here/ratios.py" rounds --goal "$goal" "$dir"/round*.json
