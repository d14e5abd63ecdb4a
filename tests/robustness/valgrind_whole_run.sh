#!/bin/sh
# A whole program run under valgrind's memcheck: five numbers on standard
# input, no invalid access and no definite leak. The context and the
# module's constant tensor live until the process ends by design; they stay
# reachable and are not errors.
# Usage: valgrind_whole_run.sh <valgrind or ""> <dorvel program, dynamically linked>
valgrind=$1
program=$2
if [ -z "$valgrind" ]; then
  echo "SKIP: valgrind is not installed"
  exit 77
fi
# The answer for these numbers is about 0.0558, so the program itself exits
# with 0 and any other status is memcheck's.
output=$(printf '0.95 1000 30 80 130\n' |
  "$valgrind" -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    "$program")
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  echo "FAIL: exit status $status (memcheck errors, or the program failed)" >&2
  exit 1
fi
case $output in
  *"a:0.05"*"s:"*) ;;
  *) echo "FAIL: the run did not print both results" >&2; exit 1 ;;
esac
