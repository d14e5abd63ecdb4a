#!/usr/bin/env bash
# Compares the whole program with the floor program (bench/floor.c), fresh
# processes, many runs, all on one CPU:
#
#   1. Answering the five numbers of bench/input.txt: median wall time of
#      each, the two run in strict alternation by startup_timer. This is the
#      figure of the goal. (hyperfine 1.15 has no --input option.)
#   2. hyperfine -N with standard input closed (start-up, prompts and output
#      only): rounds that alternate which program goes first, and the median
#      of the rounds' ratios. One long run per program would let the drift
#      of a busy machine into the ratio.
#   3. Peak memory (maximum resident set) of each, from /usr/bin/time -v.
#
# Usage: bench/compare_startup.sh PROGRAM FLOOR STARTUP_TIMER [RUNS]
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 PROGRAM FLOOR STARTUP_TIMER [RUNS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
floor=$(realpath "$2")
timer=$(realpath "$3")
runs=${4:-1000}
input=$here/input.txt
goal=1.15
rounds=10

source "$here/one_cpu.sh"

echo "program / floor, answering five numbers ($(nproc) cores; goal: at most $goal)"
timing=$("${pin[@]}" "$timer" "$input" "$runs" "$program" "$floor")
awk -v goal="$goal" -v runs="$runs" '
  $1 == "program" || $1 == "floor" {
    printf "  %-8s median %.4f ms  (p10 %.4f, p90 %.4f) over %d runs\n", $1, $2, $3, $4, runs
  }
  $1 == "ratio" { printf "  ratio %.4f   goal %s\n", $2, ($2 <= goal ? "met" : "MISSED") }
' <<<"$timing"

if command -v hyperfine >/dev/null 2>&1; then
  echo "hyperfine -N, standard input closed (start-up and prompts only)"
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  hyperfine_rounds "$dir" "$rounds" 10 "$runs" "$program" "$floor"
  python3 "$here/ratios.py" rounds "$dir"/round*.json
else
  echo "hyperfine is not installed: skipping its view"
fi

# Median of five runs of the maximum resident set, in kB.
peak_kb() {
  for _ in 1 2 3 4 5; do
    /usr/bin/time -v "$1" <"$input" 2>&1 >/dev/null |
      awk -F: '/Maximum resident set size/ {print $2 + 0}'
  done | sort -n | sed -n 3p
}
if [ -x /usr/bin/time ]; then
  program_kb=$(peak_kb "$program")
  floor_kb=$(peak_kb "$floor")
  echo "peak memory (maximum resident set, /usr/bin/time -v)"
  awk -v p="$program_kb" -v f="$floor_kb" \
    'BEGIN { printf "  program %d kB, floor %d kB, ratio %.3f\n", p, f, p / f }'
else
  echo "/usr/bin/time is not installed: skipping peak memory"
fi
