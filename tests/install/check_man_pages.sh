#!/usr/bin/env sh
# Each manual page formats without a single groff warning.
#   check_man_pages.sh GROFF PAGE...
groff=$1
shift
status=0
for page in "$@"; do
  warnings=$("$groff" -ww -man -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL: $page: $warnings"
    status=1
  fi
done
[ $status -eq 0 ] && echo OK
exit $status
