// dorvel's functions over a loaded instance of the WebAssembly module
// (dorvel_core.js): the npm module's index.js loads one and re-exports them,
// and the page, which loads its own, calls them too. Each throws until
// attach has been given the instance.

let module = null;
let loadError = null;

// The loaded instance: from here on the functions call it.
export function attach(instance) {
  module = instance;
}

// The instance could not be loaded: every function throws with the reason.
export function loadFailed(error) {
  loadError = error;
}

function loaded() {
  if (loadError !== null) throw new Error(`dorvel: the module could not be loaded: ${loadError}`);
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
const COUNTS = ['n300', 'n100', 'n50', 'nmiss'];
const ESTIMATE_ARGUMENTS = [...COUNTS, 'w300', 'w100', 'w50'];

// {status, name: value, ...}: the values the call left in the module's
// results, in order, or null for each when the status is not 0.
function outcome(status, names) {
  const m = loaded();
  const result = {status};
  names.forEach((name, i) => {
    result[name] = status === 0 ? m._dorvel_wasm_result(i) : null;
  });
  return result;
}

// The library's dorvel_solve: {status, x}, x the exact double when the
// status is 0, else null. 1 / x is the timing deviation in ms.
export function solve(...values) {
  const m = loaded();
  const status = m._dorvel_wasm_solve(...numbers('solve', SOLVE_ARGUMENTS, values));
  return {status, x: status === 0 ? m._dorvel_wasm_result(0) : null};
}

// The model at x (the one-sided 99% upper limit of the average score over
// that many circles): {status, accuracy}.
export function accuracy(...values) {
  const status =
      loaded()._dorvel_wasm_accuracy(...numbers('accuracy', ACCURACY_ARGUMENTS, values));
  return outcome(status, ['accuracy']);
}

// A play's accuracy and number of circles from its judgement counts:
// {status, accuracy, circles}.
export function countsAccuracy(...values) {
  const status =
      loaded()._dorvel_wasm_counts_accuracy(...numbers('countsAccuracy', COUNTS, values));
  return outcome(status, ['accuracy', 'circles']);
}

// The options object that may follow the counts and windows, taken off
// the values: its countMisses.
function estimateOptions(name, values) {
  const options = values.length === ESTIMATE_ARGUMENTS.length + 1 ? values.pop() : {};
  if (typeof options !== 'object' || options === null) {
    throw new TypeError(`dorvel.${name}: the options must be an object ({countMisses})`);
  }
  const countMisses = options.countMisses ?? false;
  if (typeof countMisses !== 'boolean') {
    throw new TypeError(`dorvel.${name}: countMisses must be true or false`);
  }
  return countMisses;
}

const FIT_FIELDS = [
  'deviation', 'low', 'high', 'core', 'coreLow', 'coreHigh', 'coreStatus', 'fitDf', 'fitStatistic',
  'fitP'
];
const POOL_FIELDS =
    ['deviation', 'low', 'high', 'core', 'coreLow', 'coreHigh', 'coreStatus', 'plays', 'circles'];

// The deviation (ms) that the judgement counts point to, with the ends of
// its 99% range: {status, deviation, low, high}. By default only the hits
// count; {countMisses: true} counts the misses too.
export function estimate(...values) {
  const countMisses = estimateOptions('estimate', values);
  const status = loaded()._dorvel_wasm_estimate(
      ...numbers('estimate', ESTIMATE_ARGUMENTS, values), countMisses ? 1 : 0);
  return outcome(status, ['deviation', 'low', 'high']);
}

// Everything the counts say: the estimate and its 99% range as estimate
// gives them, the core estimate from how the 300s and 100s alone split
// (the timing of the bulk of the hits) with its own range, and the fit
// check: whether normal errors explain the split (fitP, the p-value of a
// likelihood-ratio test with fitDf degrees of freedom; fitDf 0 and fitP NaN
// where no check is possible). {status, deviation, low, high, core,
// coreLow, coreHigh, coreStatus, fitDf, fitStatistic, fitP}.
export function estimateFit(...values) {
  const countMisses = estimateOptions('estimateFit', values);
  const status = loaded()._dorvel_wasm_estimate_fit(
      ...numbers('estimateFit', ESTIMATE_ARGUMENTS, values), countMisses ? 1 : 0);
  return outcome(status, FIT_FIELDS);
}

// The 99% upper limit of the deviation (ms) that an accuracy over a whole
// number of circles allows: the deviation at which a score of at least the
// accuracy comes in 1 play of 100. Over Infinity circles, the deviation
// whose average score is the accuracy. {status, deviation}.
export function limit(...values) {
  const status = loaded()._dorvel_wasm_limit(...numbers('limit', SOLVE_ARGUMENTS, values));
  return outcome(status, ['deviation']);
}

// The deviation (ms) at which the model equals the target exactly, the
// crossing that solve's answer lies near: {status, deviation}.
export function bound(...values) {
  const status = loaded()._dorvel_wasm_bound(...numbers('bound', SOLVE_ARGUMENTS, values));
  return outcome(status, ['deviation']);
}

// A column of solveMany: an Array of numbers or a typed array of them. A
// hole, undefined and null are one thing, a missing value: the row gets NaN
// there and answers its status (23), as a missing field in a table does.
function column(name, value) {
  if (ArrayBuffer.isView(value) && !(value instanceof DataView)) {
    if (value instanceof BigInt64Array || value instanceof BigUint64Array) {
      throw new TypeError(`dorvel.solveMany: ${name} must hold numbers, not BigInts`);
    }
    return value;
  }
  if (!Array.isArray(value)) {
    throw new TypeError(`dorvel.solveMany: ${name} must be an array of numbers`);
  }
  // A plain loop, not forEach: forEach skips holes.
  const numbers = new Float64Array(value.length);
  for (let i = 0; i < value.length; ++i) {
    const element = value[i];
    if (element === undefined || element === null) {
      numbers[i] = NaN;
    } else if (typeof element === 'number') {
      numbers[i] = element;
    } else {
      throw new TypeError(
          `dorvel.solveMany: ${name}[${i}] must be a number, not ${typeof element}`);
    }
  }
  return numbers;
}

// Solves row by row over five columns of equal length, through the
// library's batch (dorvel_batch_run), which every front end's rows go
// through, and gives {x, status}, a Float64Array (NaN where a row
// failed) and an Int32Array (0 where it succeeded).
export function solveMany(...values) {
  if (values.length !== SOLVE_ARGUMENTS.length) {
    throw new TypeError(
        `dorvel.solveMany takes 5 columns (${SOLVE_ARGUMENTS.join(', ')}), ` +
        `not ${values.length}`);
  }
  const columns = values.map((value, i) => column(SOLVE_ARGUMENTS[i], value));
  const n = columns[0].length;
  if (columns.some((c) => c.length !== n)) {
    throw new RangeError(`dorvel.solveMany: the columns differ in length: ${
        columns.map((c) => c.length).join(', ')}`);
  }
  const m = loaded();
  const block = m._dorvel_wasm_rows(n);
  if (block === 0) throw new RangeError(`dorvel.solveMany: no memory for ${n} rows`);
  // The heap's views are taken after the block is made: making it may grow the memory.
  const first = block / Float64Array.BYTES_PER_ELEMENT;
  columns.forEach((c, j) => m.HEAPF64.set(c, first + j * n));
  m.HEAPF64.fill(NaN, first + 5 * n, first + 6 * n);
  m._dorvel_wasm_batch_solve(n);
  const statusFirst = (block + 6 * n * Float64Array.BYTES_PER_ELEMENT) / 4;
  return {
    x: m.HEAPF64.slice(first + 5 * n, first + 6 * n),
    status: m.HEAP32.slice(statusFirst, statusFirst + n),
  };
}

// What a status means, in the console program's words. Statuses are whole
// numbers of 32 bits: anything else (NaN, 24.9, 2**32 + 21) is no status,
// and gets the library's text for one, not that of the int32 it would wrap
// to.
const NO_STATUS = -(2 ** 31);  // a code that no function returns

export function statusText(status) {
  const [code] = numbers('statusText', ['status'], [status]);
  const whole = Number.isInteger(code) && code >= -(2 ** 31) && code < 2 ** 31;
  const m = loaded();
  return m.UTF8ToString(m._dorvel_status_text(whole ? code : NO_STATUS));
}

// The module's library version, "MAJOR.MINOR.PATCH".
export function version() {
  const m = loaded();
  return m.UTF8ToString(m._dorvel_version());
}

// A loaded pool's address, which the next Pool takes instead of a new one.
let loading = 0;

// The pools not freed when the garbage collector takes their Pool.
const forgotten = new FinalizationRegistry((address) => loaded()._dorvel_wasm_pool_free(address));

// Plays taken to share one deviation: the pooled estimate maximises the sum
// of their likelihoods. Plays with the same windows add their counts
// exactly, so the answer does not depend on the order of the plays nor on
// how pools were merged. Statuses as the library's: add and remove answer
// one, estimate gives it with the figures. free() gives the memory back at
// once (the garbage collector does so too, later).
export class Pool {
  #address;

  // {countMisses} as for estimate.
  constructor(options = {}) {
    const countMisses = options?.countMisses ?? false;
    if (typeof countMisses !== 'boolean') {
      throw new TypeError('dorvel.Pool: countMisses must be true or false');
    }
    const address = loading !== 0 ? loading : loaded()._dorvel_wasm_pool_new(countMisses ? 1 : 0);
    loading = 0;
    if (address === 0) throw new RangeError('dorvel.Pool: no memory for a pool');
    this.#address = address;
    forgotten.register(this, address, this);
  }

  #live(name) {
    if (this.#address === 0) throw new Error(`dorvel.Pool.${name}: the pool has been freed`);
    return this.#address;
  }

  // Adds a play (its counts and windows): 0, or the status of a play that
  // could not be taken.
  add(...values) {
    const address = this.#live('add');
    return loaded()._dorvel_wasm_pool_add(address, ...numbers('Pool.add', ESTIMATE_ARGUMENTS, values));
  }

  // Takes a play out again: 0, or 32 where the pool holds no such play.
  remove(...values) {
    const address = this.#live('remove');
    return loaded()._dorvel_wasm_pool_remove(
        address, ...numbers('Pool.remove', ESTIMATE_ARGUMENTS, values));
  }

  // Adds every play of another pool to this one: 0, or 12 where they count
  // misses differently.
  merge(other) {
    if (!(other instanceof Pool)) throw new TypeError('dorvel.Pool.merge: takes a Pool');
    return loaded()._dorvel_wasm_pool_merge(this.#live('merge'), other.#live('merge'));
  }

  // The pool's state as bytes, the same on every platform.
  save() {
    const m = loaded();
    const at = m._dorvel_wasm_pool_save(this.#live('save'));
    const size = m._dorvel_wasm_result(0);
    if (at === 0) throw new RangeError(`dorvel.Pool.save: status ${m._dorvel_wasm_result(1)}`);
    return m.HEAPU8.slice(at, at + size);
  }

  // A pool from saved bytes: {status, pool}, pool null where the bytes are
  // not a pool's state (status 33).
  static load(bytes) {
    if (!(bytes instanceof Uint8Array)) throw new TypeError('dorvel.Pool.load: takes a Uint8Array');
    const m = loaded();
    m.HEAPU8.set(bytes, m._dorvel_wasm_pool_bytes(bytes.length));
    const address = m._dorvel_wasm_pool_load(bytes.length);
    if (address === 0) return {status: m._dorvel_wasm_result(0), pool: null};
    loading = address;
    return {status: 0, pool: new Pool()};
  }

  // The pooled estimate: {status, deviation, low, high, core, coreLow,
  // coreHigh, coreStatus, plays, circles}; plays and circles whatever the
  // status, the rest null where it is not 0.
  estimate() {
    const m = loaded();
    const status = m._dorvel_wasm_pool_estimate(this.#live('estimate'));
    const result = outcome(status, POOL_FIELDS);
    result.plays = m._dorvel_wasm_result(7);
    result.circles = m._dorvel_wasm_result(8);
    return result;
  }

  free() {
    if (this.#address === 0) return;
    forgotten.unregister(this);
    loaded()._dorvel_wasm_pool_free(this.#address);
    this.#address = 0;
  }
}

export const api = Object.freeze({
  solve, solveMany, accuracy, countsAccuracy, estimate, estimateFit, bound, limit, Pool, statusText,
  version
});
