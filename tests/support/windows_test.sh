#!/usr/bin/env bash
# Runs the Windows program's tests under wine.
#   windows_test.sh prefix        creates the wine prefix, when it is not there yet
#   windows_test.sh e2e RUNNER    runs the end-to-end cases against dorvel.exe
#   windows_test.sh run           runs DORVEL_EXE itself, a self-checking program
# From the environment: DORVEL_WINE (the wine64 loader), DORVEL_EXE,
# WINEPREFIX and WINEDEBUG. Exits 77 (reported as skipped) when wine or the
# program is missing.
set -euo pipefail

if [ ! -x "${DORVEL_WINE:-}" ]; then
  echo "SKIPPED: wine64 is not installed (package wine64)"
  exit 77
fi
if [ ! -f "${DORVEL_EXE:-}" ]; then
  echo "SKIPPED: ${DORVEL_EXE:-dorvel.exe} is not built (make windows; needs g++-mingw-w64-x86-64)"
  exit 77
fi

case $1 in
  prefix)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # No Mono or Gecko installer prompts: the program needs neither.
      WINEDLLOVERRIDES="mscoree,mshtml=" "$DORVEL_WINE" wineboot --init </dev/null
      # The registry files are written when the wine server ends.
      server=$(dirname "$DORVEL_WINE")/wineserver
      if [ -x "$server" ]; then "$server" -w; fi
    fi
    [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wine made no prefix in $WINEPREFIX"; exit 1; }
    # One server for the whole run, kept for a minute after its last client:
    # a server that ends between two quick runs can drop the next one's
    # connection ("recvmsg: Connection reset by peer") under load. A server
    # already running for the prefix makes this one exit at once, non-zero.
    server=$(dirname "$DORVEL_WINE")/wineserver
    if [ -x "$server" ]; then "$server" -p60 </dev/null >/dev/null 2>&1 || true; fi
    echo "wine prefix ready: $WINEPREFIX"
    ;;
  e2e)
    # The terminal cases stay with the Linux program: a Windows console on a
    # Linux pseudo-terminal is wine's own emulation, not the program's.
    exec "$2" --gtest_filter='-Terminal.*' --fold-crlf -- "$DORVEL_WINE" "$DORVEL_EXE"
    ;;
  run)
    exec "$DORVEL_WINE" "$DORVEL_EXE"
    ;;
  *)
    echo "usage: $0 prefix | e2e RUNNER | run" >&2
    exit 2
    ;;
esac
