#!/usr/bin/env bash
# The curve's pictures are well-formed XML: with and without a target, with
# the point near either edge, high and low, beyond --to, for a failed solve,
# a target of 0, and for a model with no number at all.
#   svg_wellformed.sh DORVEL_CLI SCRATCH_DIR
# Exits 77 (reported as skipped) when xmllint is missing.
set -euo pipefail
program=$1
dir=$2
if ! command -v xmllint >/dev/null; then
  echo "SKIPPED: xmllint is not installed (package libxml2-utils)"
  exit 77
fi
check() {
  local name=$1
  shift
  local status=0
  "$program" curve "$@" --svg "$dir/$name.svg" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "FAIL: $name: exit status $status"
    exit 1
  fi
  xmllint --noout "$dir/$name.svg"
  grep -q '<polyline' "$dir/$name.svg" || [ "$name" = no_number ] || {
    echo "FAIL: $name: no curve"
    exit 1
  }
  echo "ok: $name"
}
check plain 1000 30 80 130
check target 1000 30 80 130 --accuracy 95%
check near_left 300 16 40 70 --accuracy 99.5%
check near_right 1000 30 80 130 --accuracy 0.5 --to 60
check unreachable 1000 10 20 30 --accuracy 1.5
check no_number 0 30 80 130 --accuracy 0.95
check low_target 1000 30 80 130 --accuracy 0.01
check mid_target 1000 30 80 130 --accuracy 0.3
check high_target 1000 30 80 130 --accuracy 0.9999
check few_circles 10 30 80 130 --accuracy 0.95
check beyond_axis 1000 30 80 130 --accuracy 0.5 --to 60
check percent_slip 1000 30 80 130 --accuracy 95
check zero_target 1000 30 80 130 --accuracy 0
check huge_circles 1e300 30 80 130 --accuracy 0.95
