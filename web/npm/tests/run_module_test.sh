#!/usr/bin/env bash
# The npm package from a fresh Node project, offline: `npm pack` of the built
# package must hold what it needs and nothing else; the tarball installs into
# an empty project, where module_test.mjs runs under `node --test`; without
# its wasm, the package must say so.
#   run_module_test.sh NPM_DIR DORVEL_CLI WEB_REFERENCE
set -euo pipefail
package=$(realpath "$1") cli=$(realpath "$2") reference=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*"
  exit 1
}
command -v node >/dev/null || skip "no node"
command -v npm >/dev/null || skip "no npm"
[ -f "$package/dorvel_core.wasm" ] || skip "no npm package in $package (make web, with emscripten)"
[ -x "$cli" ] || skip "no dorvel-cli at $cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export npm_config_cache=$work/npm-cache npm_config_update_notifier=false

echo "--- npm pack --dry-run: the files"
(cd "$package" && npm pack --dry-run --json --loglevel=error) >"$work/pack.json"
node -e '
const [{files}] = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
const got = files.map((f) => f.path).sort().join(" ");
const want = "LICENSE dorvel_core.js dorvel_core.wasm functions.js index.d.ts index.js package.json";
if (got !== want) { console.error(`the package holds ${got}, not ${want}`); process.exit(1); }
' "$work/pack.json" || fail "the package holds other files"

echo "--- a fresh project"
(cd "$package" && npm pack --pack-destination "$work" --loglevel=error >/dev/null)
mkdir "$work/project"
cd "$work/project"
echo '{"name": "consumer", "private": true, "type": "module"}' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$work"/dorvel-*.tgz >/dev/null ||
  fail "npm install of the packed tarball failed"
cp "$here/module_test.mjs" .
DORVEL_CLI=$cli DORVEL_REFERENCE=$reference node --test module_test.mjs

echo "--- without its wasm: a clear error from the first call, not a crash"
rm node_modules/dorvel/dorvel_core.wasm
node --input-type=module -e '
import * as dorvel from "dorvel";
await dorvel.ready.catch(() => {});
try {
  dorvel.solve(0.95, 1000, 30, 80, 130);
} catch (error) {
  if (/could not be loaded: .*dorvel_core\.wasm/.test(error.message)) process.exit(0);
  console.error(error.message);
}
process.exit(1);
' || fail "a package without its wasm does not say so"
echo "OK"
