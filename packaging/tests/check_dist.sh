#!/usr/bin/env bash
# The release archives of the built trees (packaging/make_dist.sh), as a user
# gets them: written twice, the second time under another umask, they must
# be the same bytes; SHA256SUMS must check; each archive, unpacked into an
# empty folder, must run: the Linux programs and Python package, the Windows
# program under wine (where wine and the tests' wine prefix are there), the
# page's module in Node, and the npm package installed into a fresh project.
#   check_dist.sh SOURCE BUILD WINDOWS_BUILD WEB_SITE NPM_PACKAGE [WINE]
set -euo pipefail
source=$1 build=$2 windows=$3 site=$4 npm_package=$5 wine=${6:-}
skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}
[ -f "$windows/lib/dorvel.dll" ] || skip "no Windows build in $windows (make windows)"
[ -f "$site/dorvel_page.js" ] && [ -f "$npm_package/package.json" ] ||
  skip "no page or npm package (make web)"
for tool in zip unzip npm node /usr/bin/python3; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
/usr/bin/python3 -c 'import setuptools, wheel, pip' 2>/dev/null ||
  skip "/usr/bin/python3 lacks pip, setuptools or wheel, which build the wheel"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000 npm_config_cache=$work/npm-cache
make_dist=$source/packaging/make_dist.sh

echo "--- twice, the same bytes"
"$make_dist" "$work/one" "$source" "$build" "$windows" "$site" "$npm_package" >/dev/null
# The second time as from a build under umask 077: the page and the npm
# package with the modes such a build leaves (0600, the linker's 0700).
strict_modes() {  # strict_modes FROM TO
  cp -R "$1" "$2"
  find "$2" -type f -exec chmod 0600 {} +
  find "$2" -name '*.wasm' -exec chmod 0700 {} +
}
strict_modes "$site" "$work/strict-site"
strict_modes "$npm_package" "$work/strict-npm"
(umask 077 && "$make_dist" "$work/two" "$source" "$build" "$windows" "$work/strict-site" \
  "$work/strict-npm" >/dev/null)
for file in "$work"/one/*; do
  cmp "$file" "$work/two/$(basename "$file")" || fail "$(basename "$file") differs between runs"
done
(cd "$work/one" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
version=$(sed -n 's/^#define DORVEL_VERSION_STRING "\([0-9.]*\)"$/\1/p' \
  "$source/lib/include/dorvel/dorvel.h")
answer=$'a:0.055840\ns:17.908436'

echo "--- the Linux archive"
mkdir "$work/linux" && tar -C "$work/linux" -xzf "$work/one/dorvel-$version-linux-x86_64.tar.gz"
linux=$work/linux/dorvel-$version-linux-x86_64
[ "$("$linux/bin/dorvel-cli" solve 0.95 1000 30 80 130)" = "$answer" ] || fail "dorvel-cli answered otherwise"
[ "$(printf '0.95 1000 30 80 130' | "$linux/bin/dorvel" | tail -2)" = "$answer" ] ||
  fail "dorvel answered otherwise"
for file in LICENSE README.md docs/meaning.md docs/web.png include/dorvel/dorvel.h lib/libdorvel.a lib/pkgconfig/dorvel.pc \
  lib/cmake/dorvel/dorvelConfig.cmake share/man/man1/dorvel.1 share/man/man1/dorvel-cli.1 \
  "python/dorvel-$version-py3-none-linux_x86_64.whl"; do
  [ -f "$linux/$file" ] || fail "the Linux archive has no $file"
done
env -u PYTHONPATH -u DORVEL_LIBRARY HOME="$work" PYTHONUSERBASE="$linux" /usr/bin/python3 -c '
import sys, dorvel
assert dorvel.library_path().startswith(sys.argv[1]), dorvel.library_path()
assert dorvel.solve(0.95, 1000, 30, 80, 130) == 0.05583960591663185' "$linux" ||
  fail "the Python package of the Linux archive does not answer from its library"

echo "--- the Windows archive"
mkdir "$work/windows" && unzip -q "$work/one/dorvel-$version-windows-x86_64.zip" -d "$work/windows"
win=$work/windows/dorvel-$version-windows-x86_64
for file in LICENSE bin/dorvel.exe bin/dorvel-cli.exe bin/dorvel.dll lib/libdorvel.dll.a \
  include/dorvel/dorvel.h; do
  [ -f "$win/$file" ] || fail "the Windows archive has no $file"
done
if [ -n "$wine" ] && [ -d "${WINEPREFIX:-/nonexistent}" ]; then
  [ "$(WINEDEBUG=-all "$wine" "$win/bin/dorvel-cli.exe" solve 0.95 1000 30 80 130 | tr -d '\r')" = \
    "$answer" ] || fail "dorvel-cli.exe answered otherwise under wine"
else
  echo "(dorvel-cli.exe not run: no wine or no wine prefix)"
fi

echo "--- the page's archive"
mkdir "$work/web" && unzip -q "$work/one/dorvel-$version-web.zip" -d "$work/web"
web=$work/web/dorvel-$version-web
for file in index.html LICENSE $(grep -o '\(src\|href\)="[a-z_.]*"' "$web/index.html" | cut -d'"' -f2); do
  [ -f "$web/$file" ] || fail "the page's archive has no $file"
done
# The page loads no module and fetches nothing (it runs opened from disk):
# its module is a plain script with the WebAssembly inside.
node -e '
const vm = require("node:vm"), fs = require("node:fs");
vm.runInThisContext(fs.readFileSync(process.argv[1] + "/dorvel_page.js", "utf8"));
createDorvelModule().then((m) => {
  if (m._dorvel_wasm_solve(0.95, 1000, 30, 80, 130) !== 0 ||
      m._dorvel_wasm_result(0) !== 0.05583960591663185) process.exit(1);
});
' "$web" || fail "the page's module does not answer"
if ls "$web" | grep -qv '^\(index.html\|app.js\|style.css\|functions_page.js\|dorvel_page.js\|LICENSE\)$'; then
  fail "the page's archive holds other files: $(ls "$web" | tr '\n' ' ')"
fi

echo "--- the npm archive, in a fresh project"
mkdir "$work/project" && cd "$work/project"
echo '{"name": "consumer", "private": true, "type": "module"}' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$work/one/dorvel-$version-npm.tgz" \
  >/dev/null || fail "npm install of the archive failed"
node --input-type=module -e '
import * as dorvel from "dorvel";
await dorvel.ready;
if (dorvel.solve(0.95, 1000, 30, 80, 130).x !== 0.05583960591663185) process.exit(1);
' || fail "the npm archive does not answer"
echo "OK"
