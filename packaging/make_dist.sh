#!/usr/bin/env bash
# Writes the release archives of built trees into OUT_DIR, the same bytes
# for the same sources and SOURCE_DATE_EPOCH: every file stamped with that
# time, the archives' entries in name order, owned by 0, modes normalised,
# gzip without its own name and time, zip without extra attributes.
#   make_dist.sh OUT_DIR SOURCE_DIR BUILD WINDOWS_BUILD WEB_SITE NPM_PACKAGE
#
#   dorvel-V-linux-x86_64.tar.gz    the install of BUILD (programs, libraries,
#                                   header, CMake and pkg-config files, man
#                                   pages, Python package) and the wheel
#   dorvel-V-windows-x86_64.zip     the install of WINDOWS_BUILD (the .exe
#                                   files, dorvel.dll, its import library,
#                                   header, ...)
#   dorvel-V-web.zip                the page, for any static host
#   dorvel-V-npm.tgz                the npm package (npm pack)
#   SHA256SUMS
# PYTHON (default /usr/bin/python3) lays out the Python package and builds
# the wheel.
set -euo pipefail
out=$1 source=$2 build=$3 windows=$4 site=$5 npm_package=$6
python=${PYTHON:-/usr/bin/python3}
: "${SOURCE_DATE_EPOCH:?set SOURCE_DATE_EPOCH (make dist takes the time of the last commit)}"
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

fail() {
  echo "make_dist: $*" >&2
  exit 1
}
[ -f "$build/CMakeCache.txt" ] || fail "no build tree in $build (make build)"
[ -f "$windows/lib/dorvel.dll" ] || fail "no Windows build in $windows (make windows)"
[ -f "$site/dorvel_page.js" ] || fail "no page in $site (make web)"
[ -f "$npm_package/package.json" ] || fail "no npm package in $npm_package (make web)"

version=$(sed -n 's/^#define DORVEL_VERSION_STRING "\([0-9.]*\)"$/\1/p' \
  "$source/lib/include/dorvel/dorvel.h")
[ -n "$version" ] || fail "no version in lib/include/dorvel/dorvel.h"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

# Each file and folder stamped with the epoch, readable by all, writable by the owner.
normalise() {
  chmod -R u+rwX,go+rX,go-w "$1"
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
tar_gz() {  # tar_gz FOLDER ARCHIVE
  normalise "$stage/$1"
  tar -C "$stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --format=gnu -cf - "$1" | gzip -n -9 >"$2"
}
zip_folder() {  # zip_folder FOLDER ARCHIVE
  normalise "$stage/$1"
  rm -f "$2"
  (cd "$stage" && find "$1" \( -type f -o -type l \) | sort | zip -X -q -9 -y "$2" -@)
}
# The install of a tree, its programs and libraries stripped of their symbol
# tables (the exported symbols stay).
install_tree() {  # install_tree BUILD FOLDER
  PYTHON=$python cmake --install "$1" --prefix "$stage/$2" --strip >"$stage/install.log" ||
    { cat "$stage/install.log" >&2; fail "cmake --install $1 failed"; }
  find "$stage/$2" -name __pycache__ -prune -exec rm -rf {} +
  cp "$source/LICENSE" "$source/README.md" "$stage/$2/"
  # The pages that the README links to, with their pictures.
  mkdir -p "$stage/$2/docs"
  cp "$source"/docs/*.md "$source"/docs/*.svg "$source"/docs/*.png "$stage/$2/docs/"
}

linux=dorvel-$version-linux-x86_64
install_tree "$build" "$linux"
"$source/packaging/build_wheel.sh" "$source" "$stage/$linux/python" "$python" ||
  fail "the wheel did not build"
tar_gz "$linux" "$(realpath "$out")/$linux.tar.gz"

windows_name=dorvel-$version-windows-x86_64
install_tree "$windows" "$windows_name"
zip_folder "$windows_name" "$(realpath "$out")/$windows_name.zip"

# The page as `make web` wrote it, without what its tests leave there.
web=dorvel-$version-web
mkdir "$stage/$web"
find "$site" -maxdepth 1 -type f ! -name '*.png' -exec cp {} "$stage/$web/" \;
cp "$source/LICENSE" "$stage/$web/"
zip_folder "$web" "$(realpath "$out")/$web.zip"

# npm pack gives fixed times and name order but keeps the files' modes
# (0600 and 0700 from a build under umask 077): a copy with the modes of a
# package that holds no program, 0644, packed from there.
mkdir "$stage/npm"
cp -R "$npm_package/." "$stage/npm/"
find "$stage/npm" -type d -exec chmod 0755 {} +
find "$stage/npm" -type f -exec chmod 0644 {} +
(cd "$stage/npm" && npm pack --pack-destination "$stage" --loglevel=error >/dev/null) ||
  fail "npm pack failed"
mv "$stage/dorvel-$version.tgz" "$out/dorvel-$version-npm.tgz"

(cd "$out" && sha256sum "$linux.tar.gz" "$windows_name.zip" "$web.zip" "dorvel-$version-npm.tgz" \
  >SHA256SUMS)
ls -l "$out"
