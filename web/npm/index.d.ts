// dorvel: the timing deviation that a rhythm-game accuracy corresponds to.

/** A solve's outcome: x (1/x is the deviation in ms) when status is 0, else null. */
export interface Solution {
  status: number;
  x: number | null;
}

/** The model's value at x: accuracy when status is 0, else null. */
export interface ModelAccuracy {
  status: number;
  accuracy: number | null;
}

/** A play's accuracy and circles from its counts, when status is 0 (else null). */
export interface CountsAccuracy {
  status: number;
  accuracy: number | null;
  circles: number | null;
}

/** The deviation (ms) the counts point to and its 99% range, when status is 0 (else null). */
export interface Estimate {
  status: number;
  deviation: number | null;
  low: number | null;
  high: number | null;
}

/** The deviation (ms) at which the model equals the target, when status is 0 (else null). */
export interface Bound {
  status: number;
  deviation: number | null;
}

/** The estimate, the core estimate from the 300/100 split and the fit check. */
export interface EstimateFit extends Estimate {
  /** The timing of the bulk of the hits (hits within the 100 window), with its 99% range. */
  core: number | null;
  coreLow: number | null;
  coreHigh: number | null;
  /** 0, or why there is no core estimate (its figures are then NaN). */
  coreStatus: number | null;
  /** Degrees of freedom of the fit check: 1 for hits only, 2 with misses, 0 where none. */
  fitDf: number | null;
  fitStatistic: number | null;
  /** The fit check's p-value: small where normal errors do not explain the split. */
  fitP: number | null;
}

/** The 99% upper limit of the deviation (ms), when status is 0 (else null). */
export interface Limit {
  status: number;
  deviation: number | null;
}

/** The pooled estimate; plays and circles whatever the status. */
export interface PooledEstimate {
  status: number;
  deviation: number | null;
  low: number | null;
  high: number | null;
  core: number | null;
  coreLow: number | null;
  coreHigh: number | null;
  coreStatus: number | null;
  plays: number;
  circles: number;
}

/**
 * Plays taken to share one deviation. Plays with the same windows add their counts
 * exactly: the answer does not depend on the order of the plays nor on how pools were
 * merged. free() gives its memory back at once; the garbage collector does so later.
 */
export class Pool {
  constructor(options?: {countMisses?: boolean});
  /** Adds a play: 0, or the status of a play that could not be taken. */
  add(n300: number, n100: number, n50: number, nmiss: number, w300: number, w100: number,
      w50: number): number;
  /** Takes a play out again: 0, or 32 where the pool holds no such play. */
  remove(n300: number, n100: number, n50: number, nmiss: number, w300: number, w100: number,
         w50: number): number;
  /** Adds every play of another pool: 0, or 12 where they count misses differently. */
  merge(other: Pool): number;
  /** The pool's state as bytes, the same on every platform. */
  save(): Uint8Array;
  /** A pool from saved bytes; pool is null (status 33) where they are not a pool's state. */
  static load(bytes: Uint8Array): {status: number; pool: Pool | null};
  estimate(): PooledEstimate;
  free(): void;
}

export interface Dorvel {
  solve: typeof solve;
  solveMany: typeof solveMany;
  accuracy: typeof accuracy;
  countsAccuracy: typeof countsAccuracy;
  estimate: typeof estimate;
  estimateFit: typeof estimateFit;
  bound: typeof bound;
  limit: typeof limit;
  Pool: typeof Pool;
  statusText: typeof statusText;
  version: typeof version;
}

/** Resolves once the WebAssembly module is loaded; every other function throws before. */
export const ready: Promise<Dorvel>;

/**
 * The x at which the model's 99% upper limit of the average score over this many
 * circles, with these 300, 100 and 50 windows (ms), meets the target accuracy (a
 * fraction). Throws a TypeError for a missing or non-numeric argument.
 */
export function solve(accuracy: number, circles: number, w300: number, w100: number,
                      w50: number): Solution;

type Column = ArrayLike<number | null | undefined>;

/**
 * Solves row by row over five columns of equal length (arrays or typed arrays of
 * numbers): x is NaN where a row failed, status 0 where it succeeded. A hole, undefined
 * or null in an array is a missing value: that row answers status 23. A column that is
 * not one of numbers is a TypeError, columns of different lengths a RangeError.
 */
export function solveMany(accuracy: Column, circles: Column, w300: Column, w100: Column,
                          w50: Column): {x: Float64Array; status: Int32Array};

/** The model at x: the accuracy that a deviation of 1/x ms corresponds to. */
export function accuracy(x: number, circles: number, w300: number, w100: number,
                         w50: number): ModelAccuracy;

/** The accuracy and the number of circles of a play from its judgement counts. */
export function countsAccuracy(n300: number, n100: number, n50: number,
                               nmiss: number): CountsAccuracy;

/**
 * The deviation (ms) that the judgement counts point to by maximum likelihood, and the
 * ends of its 99% range. By default only the hits count; countMisses counts the misses.
 */
export function estimate(n300: number, n100: number, n50: number, nmiss: number, w300: number,
                         w100: number, w50: number, options?: {countMisses?: boolean}): Estimate;

/**
 * The estimate with its core estimate (how the 300s and 100s alone split: the timing of
 * the bulk of the hits) and the fit check (whether normal errors explain the split).
 */
export function estimateFit(n300: number, n100: number, n50: number, nmiss: number, w300: number,
                            w100: number, w50: number, options?: {countMisses?: boolean}):
    EstimateFit;

/**
 * The 99% upper limit of the deviation (ms) that an accuracy over a whole number of
 * circles allows: a score of at least the accuracy comes in 1 play of 100 at it. Over
 * Infinity circles, the deviation whose average score is the accuracy.
 */
export function limit(accuracy: number, circles: number, w300: number, w100: number,
                      w50: number): Limit;

/** The deviation (ms) at which the model equals the target exactly. */
export function bound(accuracy: number, circles: number, w300: number, w100: number,
                      w50: number): Bound;

/**
 * What a status means, in the console program's words; "unknown status" for anything
 * but a whole number that a function returns (NaN, 24.9, 2 ** 32 + 21 included).
 */
export function statusText(status: number): string;

/** The library's version, "MAJOR.MINOR.PATCH". */
export function version(): string;
