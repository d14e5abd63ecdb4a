#!/usr/bin/env bash
# Checks that the shared library exports the public API of dorvel/dorvel.h
# and nothing else: none of the runtime, the solver or the C++ library.
#   check_library_exports.sh linux libdorvel.so NM READELF
#   check_library_exports.sh windows dorvel.dll OBJDUMP
# Exits 77 (reported as skipped) when the library or a tool is missing.
set -euo pipefail
kind=$1 library=$2
api=(dorvel_solve dorvel_solve_array dorvel_accuracy dorvel_status_text dorvel_version)
api_1_1=(dorvel_counts_accuracy dorvel_estimate dorvel_bound)
api_1_2=(dorvel_limit dorvel_estimate_fit dorvel_read_number dorvel_batch_run dorvel_pool_new
  dorvel_pool_free dorvel_pool_add dorvel_pool_remove dorvel_pool_merge dorvel_pool_save
  dorvel_pool_load dorvel_pool_estimate dorvel_pool_add_columns)

if [ ! -f "$library" ]; then
  echo "SKIPPED: $library is not built (for dorvel.dll: make windows)"
  exit 77
fi
for tool in "${@:3}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed"
    exit 77
  fi
done

fail() {
  echo "FAIL: $*"
  exit 1
}

case $kind in
  linux)
    nm=$3 readelf=$4
    listing=$("$nm" -D --defined-only "$library")
    echo "$listing"
    # Every defined dynamic symbol but the version node itself.
    ours=$(awk '$2 != "A" {print $3}' <<<"$listing" | sort)
    expected=$( (printf '%s@@DORVEL_1\n' "${api[@]}"
      printf '%s@@DORVEL_1.1\n' "${api_1_1[@]}"
      printf '%s@@DORVEL_1.2\n' "${api_1_2[@]}") | sort)
    [ "$ours" = "$expected" ] || fail "exported: $(echo $ours), expected: $(echo $expected)"
    soname=$("$readelf" -d "$library" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    echo "SONAME: $soname"
    [ "$soname" = libdorvel.so.1 ] || fail "the SONAME is '$soname', not libdorvel.so.1"
    ;;
  windows)
    objdump=$3
    listing=$("$objdump" -p "$library")
    # "[   0] dorvel_solve" in the [Ordinal/Name Pointer] Table (older
    # binutils: "[   0] +base[   1]  0000 dorvel_solve"), in name order.
    names=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
      on && /^[ \t]*\[/ {print $NF; next}
      on {on = 0}' <<<"$listing")
    addresses=$(awk '/Export Address Table/ && NF == 4 {print $4; exit}' <<<"$listing")
    echo "exports, $((16#${addresses:-0})) in the address table:" $names
    [ "$(sort <<<"$names")" = "$(printf '%s\n' "${api[@]}" "${api_1_1[@]}" "${api_1_2[@]}" | sort)" ] ||
      fail "the export table is not the public API"
    [ "$((16#${addresses:-0}))" = $((${#api[@]} + ${#api_1_1[@]} + ${#api_1_2[@]})) ] || fail "the address table has other entries"
    dlls=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$listing" | sort -u)
    echo "imports:" $dlls
    for dll in $dlls; do
      case $dll in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
        *) fail "imports $dll, which is not part of Windows" ;;
      esac
    done
    ;;
  *)
    fail "unknown kind $kind"
    ;;
esac
echo "OK"
