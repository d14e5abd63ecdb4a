#!/usr/bin/env bash
# Checks that a dorvel binary exports the solver module's three entry points
# and nothing else of its own.
#   check_exports.sh linux PROGRAM NM
#   check_exports.sh windows PROGRAM.EXE OBJDUMP
# Exits 77 (reported as skipped) when the binary or the tool is missing.
set -euo pipefail
kind=$1 binary=$2 tool=$3

if [ ! -f "$binary" ]; then
  echo "SKIPPED: $binary is not built (for dorvel.exe: make windows)"
  exit 77
fi
if ! command -v "$tool" >/dev/null; then
  echo "SKIPPED: $tool is not installed"
  exit 77
fi

fail() {
  echo "FAIL: $*"
  exit 1
}

case $kind in
  linux)
    # Defined dynamic symbols. Those with a version (stdout@GLIBC_2.2.5 and
    # the like) are the C library's, and those of a sanitizer build
    # (__asan_...) its runtime's, copied into the program at load time.
    listing=$("$tool" -D --defined-only "$binary")
    echo "$listing"
    ours=$(awk '$3 !~ /@/ && $3 !~ /^__(asan|lsan|ubsan|tsan|sanitizer)_/ {print $3}' \
      <<<"$listing" | sort)
    expected=$(printf '%s\n' Initialize_dorvel Uninitialize_dorvel dorvel | sort)
    [ "$ours" = "$expected" ] || fail "exported: $(echo $ours), expected: $(echo $expected)"
    ;;
  windows)
    listing=$("$tool" -p "$binary")
    # The names of the export table, as "[Ordinal/Name Pointer] Table"
    # lists them: "[   0] dorvel" (the number counted from the ordinal
    # base) or, in older binutils, "[   0] +base[   1]  0000 dorvel".
    base=$(awk '/^Ordinal Base/ {print $3; exit}' <<<"$listing")
    table=$(awk -v base="$base" '
      /\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
      on && /^[ \t]*\[/ {
        if (match($0, /\+base\[ *[0-9]+\]/)) {
          ordinal = substr($0, RSTART + 6, RLENGTH - 7) + 0
        } else {
          line = $0; gsub(/[][]/, " ", line); split(line, word, " ")
          ordinal = word[1] + base
        }
        print ordinal, $NF; next
      }
      on {on = 0}' <<<"$listing")
    # Entries of the address table: an export by ordinal only would show
    # there and not among the names.
    addresses=$(awk '/Export Address Table/ && NF == 4 {print $4; exit}' <<<"$listing")
    echo "exports (ordinal name), $((16#${addresses:-0})) in the address table:"
    echo "$table"
    expected=$'1 Initialize_dorvel\n2 Uninitialize_dorvel\n3 dorvel'
    [ "$table" = "$expected" ] || fail "the export table is not the expected one"
    [ "$((16#${addresses:-0}))" = 3 ] || fail "the address table has other entries"
    # Imports: only DLLs of Windows itself.
    dlls=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$listing" | sort -u)
    echo "imports:" $dlls
    for dll in $dlls; do
      case $dll in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | user32.dll | advapi32.dll) ;;
        *) fail "imports $dll, which is not part of Windows" ;;
      esac
    done
    ;;
  *)
    fail "unknown kind $kind"
    ;;
esac
echo "OK"
