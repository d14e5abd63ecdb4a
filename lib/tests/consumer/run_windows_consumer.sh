#!/usr/bin/env bash
# Installs the Windows build tree into a fresh prefix, builds the consumer
# program with the cross compiler against the import library, and runs it
# under wine beside dorvel.dll: its output (CR LF folded to LF) must be the
# one the Linux builds give. A second program solves on many threads.
#   run_windows_consumer.sh WINDOWS_BUILD_DIR EXPECTED_OUTPUT
# From the environment: DORVEL_WINE, DORVEL_MINGW_CC, DORVEL_MINGW_OBJDUMP,
# WINEPREFIX, WINEDEBUG. Exits 77 (skipped) when something is missing.
set -euo pipefail
build=$1 expected=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}
[ -x "${DORVEL_WINE:-}" ] || skip "wine64 is not installed (package wine64)"
[ -x "${DORVEL_MINGW_CC:-}" ] || skip "the cross compiler is not installed (g++-mingw-w64-x86-64)"
[ -f "$build/lib/dorvel.dll" ] || skip "$build/lib/dorvel.dll is not built (make windows)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -f "$prefix/lib/libdorvel.dll.a" ] || fail "no import library installed"

"$DORVEL_MINGW_CC" -std=c99 -Wall -Wextra -Werror -I"$prefix/include" "$here/consumer.c" \
  -L"$prefix/lib" -ldorvel -o "$work/consumer.exe"
imports=$("$DORVEL_MINGW_OBJDUMP" -p "$work/consumer.exe" | awk '/DLL Name:/ {print tolower($3)}')
echo "consumer.exe imports:" $imports
grep -qx dorvel.dll <<<"$imports" || fail "consumer.exe is not linked against dorvel.dll"
cp "$prefix/bin/dorvel.dll" "$work/"

"$DORVEL_WINE" "$work/consumer.exe" </dev/null | tr -d '\r' >"$work/consumer.out" ||
  fail "consumer.exe exited with $?"
diff -u "$expected" "$work/consumer.out" || fail "the Windows program printed other answers"

# Threads: eight that race into the first calls, then 200 that come and go.
"$DORVEL_MINGW_CC" -std=c99 -Wall -Wextra -Werror -I"$prefix/include" "$here/threads_windows.c" \
  -L"$prefix/lib" -ldorvel -o "$work/threads.exe"
"$DORVEL_WINE" "$work/threads.exe" </dev/null | tr -d '\r' ||
  fail "threads.exe exited with a failure"
echo "OK"
