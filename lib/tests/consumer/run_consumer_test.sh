#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and builds a program of another
# project against it, as its users would: through find_package (the shared
# library and the archive) and through pkg-config. Each program's output
# must be the expected one; the installed Python package must find the
# installed library by itself.
#   run_consumer_test.sh BUILD_DIR EXPECTED_OUTPUT [PYTHON]
set -euo pipefail
build=$1 expected=$2 python=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*"
  exit 1
}
check() {  # check NAME PROGRAM
  echo "--- $1"
  "$2" >"$work/$1.out" || fail "$1 exited with $?"
  diff -u "$expected" "$work/$1.out" || fail "$1 printed other answers"
}

PYTHON=$python cmake --install "$build" --prefix "$prefix" >/dev/null

cmake -S "$here" -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/configure.log" || { cat "$work/configure.log"; fail "find_package(dorvel 1) failed"; }
cmake --build "$work/cmake" >"$work/build.log" || { cat "$work/build.log"; fail "build failed"; }
check find_package_shared "$work/cmake/consumer"
check find_package_static "$work/cmake/consumer_static"
ldd "$work/cmake/consumer_static" | grep -q libdorvel && fail "consumer_static loads libdorvel"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
command -v pkg-config >/dev/null || fail "pkg-config is not installed"
version=$(sed -n 's/^dorvel //p' "$expected")
pkg-config --exact-version="$version" dorvel ||
  fail "pkg-config finds no dorvel of the expected version"
read -r -a flags <<<"$(pkg-config --cflags --libs dorvel)"
cc -std=c99 -Wall -Wextra -Werror "$here/consumer.c" "${flags[@]}" \
  -Wl,-rpath,"$(pkg-config --variable=libdir dorvel)" -o "$work/consumer_pc"
check pkg_config "$work/consumer_pc"

if [ -n "$python" ]; then
  echo "--- python"
  site=$prefix/$("$python" "$here/../../../cmake/python_install_dir.py" "$prefix")
  PYTHONPATH=$site "$python" -c '
import sys, dorvel
assert dorvel.library_path().startswith(sys.argv[1]), dorvel.library_path()
print(dorvel.version(), dorvel.solve(0.95, 1000, 30, 80, 130))' "$prefix" | tee "$work/python.out"
  [ "$(cat "$work/python.out")" = "$version 0.05583960591663185" ] ||
    fail "python answered otherwise"
fi
echo "OK"
