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

export interface Dorvel {
  solve: typeof solve;
  solveMany: typeof solveMany;
  accuracy: typeof accuracy;
  countsAccuracy: typeof countsAccuracy;
  estimate: typeof estimate;
  bound: typeof bound;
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
