// dorvel for JavaScript: the solve of the dorvel console program, the
// limit, the estimate with its fit check and the pool, compiled to
// WebAssembly, for browsers, bundlers and Node. Every function but ready
// throws until the module is loaded: await ready first.
//
//   import * as dorvel from 'dorvel';
//   await dorvel.ready;
//   dorvel.solve(0.95, 1000, 30, 80, 130);   // {status: 0, x: 0.05583960591663185}
import createDorvelModule from './dorvel_core.js';
import {api, attach, loadFailed} from './functions.js';

const WASM_FILE = new URL('./dorvel_core.wasm', import.meta.url);

function inNode() {
  return typeof process === 'object' && typeof process.versions?.node === 'string';
}

// Node's fetch reads no file: URL, so there the bytes are read from disk;
// browsers and bundlers fetch the file beside this one.
async function loaderOptions() {
  if (!inNode()) return {locateFile: () => WASM_FILE.href};
  const {readFile} = await import(/* webpackIgnore: true */ 'node:fs/promises');
  return {wasmBinary: await readFile(WASM_FILE)};
}

export {
  solve, solveMany, accuracy, countsAccuracy, estimate, estimateFit, bound, limit, Pool, statusText,
  version,
} from './functions.js';

// Resolves to the functions above once the module is loaded.
export const ready = loaderOptions()
                         .then(createDorvelModule)
                         .then(
                             (instance) => {
                               attach(instance);
                               return api;
                             },
                             (error) => {
                               loadFailed(error);
                               throw error;
                             });
// A program that never awaits ready learns of a failed load from its first
// call, not from an unhandled rejection that ends its process.
ready.catch(() => {});
