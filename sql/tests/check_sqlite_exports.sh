#!/usr/bin/env bash
# The SQLite extension's symbol table: its entry point and nothing of the
# library inside it, which could otherwise bind to (or clash with) a
# libdorvel the host has loaded; on Windows also the DLLs it needs.
#   check_sqlite_exports.sh linux FILE NM
#   check_sqlite_exports.sh windows FILE OBJDUMP
# Exits 77 (skipped) when the file or the tool is missing.
set -euo pipefail
kind=$1 file=$2 tool=${3:-}
if [ ! -f "$file" ] || [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
  echo "skipped: no $file, or no ${tool:-tool} to read it"
  exit 77
fi
want=sqlite3_dorvelsqlite_init
if [ "$kind" = linux ]; then
  exports=$("$tool" -D --defined-only "$file" | awk '$2 ~ /^[TDBVWiu]$/ {print $3}' | sed 's/@.*//')
else
  dump=$("$tool" -p "$file")
  exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/\]/ {print $NF}' |
    grep -v 'Table$' || true)
  imports=$(awk '/DLL Name:/ {print $3}' <<<"$dump" | sort | tr '\n' ' ')
  case $imports in
    "KERNEL32.dll msvcrt.dll " | "KERNEL32.dll " ) ;;
    *) echo "$file needs DLLs beyond Windows' own: $imports"; exit 1 ;;
  esac
fi
if [ "$exports" != "$want" ]; then
  echo "$file exports:"
  echo "$exports"
  echo "(only $want expected)"
  exit 1
fi
echo "$file exports $want alone"
