# Sourced by the benchmark scripts (run.sh, data/run.sh and the start-up
# comparisons): the one CPU they run on, and the comparisons' hyperfine rounds.

# Moving between CPUs is the largest noise on a shared machine: the last CPU,
# where taskset can pin to it.
pin=()
cpu=$(($(nproc) - 1))
if command -v taskset >/dev/null 2>&1 && taskset -c "$cpu" true 2>/dev/null; then
  pin=(taskset -c "$cpu")
fi

# hyperfine_rounds DIR ROUNDS WARMUP RUNS PROGRAM FLOOR: hyperfine -N rounds
# of the commands "program" and "floor", alternating which goes first, each
# exported to DIR/roundI.json for `ratios.py rounds`. One long run per
# program would let the drift of a busy machine into the ratio. -i: with
# standard input closed a program may stop with a status of its own.
hyperfine_rounds() {
  local dir=$1 rounds=$2 warmup=$3 runs=$4 program=$5 floor=$6 i
  for ((i = 0; i < rounds; i++)); do
    local commands=(-n program "$program" -n floor "$floor")
    if ((i % 2)); then commands=(-n floor "$floor" -n program "$program"); fi
    if ! "${pin[@]}" hyperfine -N -i --style none --warmup "$warmup" --runs $((runs / rounds)) \
      --export-json "$dir/round$i.json" "${commands[@]}" >/dev/null 2>"$dir/log"; then
      cat "$dir/log" >&2
      exit 1
    fi
  done
}
