#!/usr/bin/env bash
# Installs the build tree into a fresh prefix as a user would (make install
# PREFIX=...), puts its bin/ first on PATH and runs the transcripts of the
# README, docs/ and the man pages there (tests/docs/run_examples.py); imports the Python package with nothing
# but that prefix's user base set; and, where the Windows build is there,
# installs it too and checks that its Python package points at the folder
# that holds dorvel.dll.
#   run_install_test.sh SOURCE_DIR BUILD_DIR PYTHON [WINDOWS_BUILD_DIR]
set -euo pipefail
source=$1 build=$2 python=$3 windows=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*"
  exit 1
}

PYTHON=$python cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
# The interpreter does not look in a fresh prefix: the install says how
# it will.
tr -s ' \n' ' ' <"$work/install.log" |
  grep -q "does not look in $prefix/.*PYTHONUSERBASE=$prefix" ||
  { cat "$work/install.log"; fail "the install did not say where the Python package is found"; }
for file in bin/dorvel bin/dorvel-cli share/man/man1/dorvel.1 share/man/man1/dorvel-cli.1 \
  share/doc/dorvel/LICENSE; do
  [ -f "$prefix/$file" ] || fail "the install has no $file"
done

echo "--- the transcripts of the README, the docs and the man pages, from the install's bin/"
PATH=$prefix/bin:$PATH "$python" "$source/tests/docs/run_examples.py" --kind shell \
  "$source/README.md" "$source"/docs/*.md "$prefix"/share/man/man1/dorvel*.1 ||
  fail "a transcript of the README, the docs or a man page printed otherwise"

echo "--- import dorvel with PYTHONUSERBASE=$prefix"
env -u PYTHONPATH -u DORVEL_LIBRARY -u PYTHONHOME HOME="$work" PYTHONUSERBASE="$prefix" \
  PYTHONDONTWRITEBYTECODE=1 "$python" -c '
import sys, dorvel
assert dorvel.library_path().startswith(sys.argv[1]), dorvel.library_path()
print(dorvel.solve(0.95, 1000, 30, 80, 130))' "$prefix" | tee "$work/python.out"
[ "$(cat "$work/python.out")" = "0.05583960591663185" ] || fail "python answered otherwise"

if [ -n "$windows" ] && [ -f "$windows/lib/dorvel.dll" ]; then
  echo "--- the Windows install"
  winprefix=$work/windows
  PYTHON=$python cmake --install "$windows" --prefix "$winprefix" >"$work/install-windows.log" ||
    { cat "$work/install-windows.log"; fail "cmake --install of the Windows build failed"; }
  for file in bin/dorvel.exe bin/dorvel-cli.exe bin/dorvel.dll lib/libdorvel.dll.a \
    include/dorvel/dorvel.h; do
    [ -f "$winprefix/$file" ] || fail "the Windows install has no $file"
  done
  location=$(find "$winprefix" -path '*/site-packages/dorvel/_location.py')
  [ -n "$location" ] || fail "the Windows install has no Python package"
  "$python" - "$location" <<'PY' || fail "the Windows package does not point at dorvel.dll"
import pathlib, runpy, sys
note = pathlib.Path(sys.argv[1])
folder = note.parent / runpy.run_path(str(note))["LIBRARY_DIR"]
assert (folder / "dorvel.dll").is_file(), folder
PY
fi
echo "OK"
