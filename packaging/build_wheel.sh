#!/usr/bin/env bash
# Builds the Python wheel offline, as a user without internet access would
# (pip with the interpreter's own setuptools and wheel, no build isolation),
# from a copy of the source tree, so that no folder of an earlier build
# (python/build, ...) finds its way into it. Writes the wheel into OUT_DIR.
#   build_wheel.sh SOURCE_DIR OUT_DIR PYTHON
set -euo pipefail
source=$1 out=$2 python=$3
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
tar -C "$source" --exclude='./build*' --exclude='./dist' --exclude='./web/node_modules' \
  --exclude='./python/build' --exclude='*.egg-info' --exclude='./.git' --exclude='__pycache__' \
  -cf - . | tar -C "$copy" -xf -
# The wheel records each file's mode: the same modes whatever the checkout's
# or this shell's umask.
chmod -R u+rwX,go+rX,go-w "$copy"
umask 022
mkdir -p "$out"
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} "$python" -m pip wheel --no-index \
  --no-build-isolation --no-deps --quiet -w "$out" "$copy/python" >"$copy/wheel.log" 2>&1 ||
  { cat "$copy/wheel.log" >&2; exit 1; }
