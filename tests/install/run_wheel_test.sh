#!/usr/bin/env bash
# Builds the Python wheel offline (packaging/build_wheel.sh), installs it into a fresh
# venv and runs the binding's tests there, against the library inside the
# wheel and nothing else.
#   run_wheel_test.sh SOURCE_DIR PYTHON
set -euo pipefail
source=$1 python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}
# Debian's venv module makes no venv without ensurepip, which python3-venv
# brings: without it the venv would fail, not skip.
"$python" -c 'import setuptools, wheel, pip, venv, ensurepip' 2>/dev/null || {
  echo "SKIP: $python lacks pip, setuptools, wheel or venv (with ensurepip)"
  exit 77
}
command -v unzip >/dev/null || {
  echo "SKIP: no unzip"
  exit 77
}

echo "--- pip wheel"
"$source/packaging/build_wheel.sh" "$source" "$work/wheel" "$python" || fail "the wheel did not build"
wheel=$(ls "$work"/wheel/dorvel-*-py3-none-*.whl) || fail "no platform wheel was written"
contents=$(unzip -Z1 "$wheel")
grep -qx 'dorvel/libdorvel.so.1' <<<"$contents" || fail "the wheel holds no library"

echo "--- a fresh venv"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-index --no-deps "$wheel" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "pip install of the wheel failed"; }
cd "$work"
export -n PYTHONPATH DORVEL_LIBRARY
unset PYTHONPATH DORVEL_LIBRARY
"$work/venv/bin/python" -c '
import sys, dorvel
assert dorvel.library_path().startswith(sys.prefix), dorvel.library_path()' ||
  fail "the installed package does not load the wheel's library"
PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" -m unittest discover -s "$source/python/tests" ||
  fail "the binding's tests failed in the venv"
echo "OK"
