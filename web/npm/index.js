// dorvel for JavaScript: the solve of the dorvel console program, compiled
// to WebAssembly, for browsers, bundlers and Node. Every function but ready
// throws until the module is loaded: await ready first.
//
//   import * as dorvel from 'dorvel';
//   await dorvel.ready;
//   dorvel.solve(0.95, 1000, 30, 80, 130);   // {status: 0, x: 0.05583960591663185}
import createDorvelModule from './dorvel_core.js';

const WASM_FILE = new URL('./dorvel_core.wasm', import.meta.url);

let module = null;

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

function loaded() {
  if (module === null) throw new Error('dorvel: the module is not loaded yet; await dorvel.ready');
  return module;
}

// The arguments as the library takes them: numbers (NaN and the infinities
// included). A missing or non-numeric argument is the caller's mistake, not
// a status of the model.
function numbers(name, names, values) {
  if (values.length !== names.length) {
    throw new TypeError(
        `dorvel.${name} takes ${names.length} numbers (${names.join(', ')}), ` +
        `not ${values.length}`);
  }
  values.forEach((value, i) => {
    if (typeof value !== 'number') {
      throw new TypeError(`dorvel.${name}: ${names[i]} must be a number, not ${typeof value}`);
    }
  });
  return values;
}

const SOLVE_ARGUMENTS = ['accuracy', 'circles', 'w300', 'w100', 'w50'];
const ACCURACY_ARGUMENTS = ['x', 'circles', 'w300', 'w100', 'w50'];

// The library's dorvel_solve: {status, x}, x the exact double when the
// status is 0, else null. 1 / x is the timing deviation in ms.
export function solve(...values) {
  const m = loaded();
  const status = m._dorvel_solve_for_page(...numbers('solve', SOLVE_ARGUMENTS, values));
  return {status, x: status === 0 ? m._dorvel_solved_x() : null};
}

// The model at x (the one-sided 99% upper limit of the average score over
// that many circles): {status, accuracy}, accuracy null unless status is 0.
export function accuracy(...values) {
  const m = loaded();
  const status = m._dorvel_accuracy_for_module(...numbers('accuracy', ACCURACY_ARGUMENTS, values));
  return {status, accuracy: status === 0 ? m._dorvel_model_accuracy() : null};
}

// What a status means, in the console program's words.
export function statusText(status) {
  const [code] = numbers('statusText', ['status'], [status]);
  const m = loaded();
  return m.UTF8ToString(m._dorvel_status_text(code | 0));
}

// The module's library version, "MAJOR.MINOR.PATCH".
export function version() {
  const m = loaded();
  return m.UTF8ToString(m._dorvel_version());
}

const api = Object.freeze({solve, accuracy, statusText, version});

// Resolves to the functions above once the module is loaded.
export const ready = loaderOptions().then(createDorvelModule).then((instance) => {
  module = instance;
  return api;
});
