// The npm package as a Node project uses it (import 'dorvel'), against the
// native dorvel-cli of the same tree: the same statuses, texts and doubles
// for a grid of plays and the failures, the model along a curve, and a
// TypeError for arguments that are not five numbers.
//   DORVEL_CLI=build/dorvel-cli node --test module_test.mjs
import * as dorvel from 'dorvel';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {test} from 'node:test';

// Before the module has loaded, a call says so instead of answering.
const early = (() => {
  try {
    dorvel.solve(0.95, 1000, 30, 80, 130);
    return null;
  } catch (error) {
    return error;
  }
})();

const cli = process.env.DORVEL_CLI;
await dorvel.ready;

function native(args, input) {
  const run = spawnSync(cli, args, {input, encoding: 'utf8'});
  assert.ok(
      run.status === 0 || run.status === 1, `${cli} ${args.join(' ')}: ${run.error ?? run.stderr}`);
  return run.stdout.trimEnd().split('\n').map((line) => line.split('\t'));
}

function plays() {
  const rows = [
    [0, 1000, 30, 80, 130], [-0.5, 1000, 30, 80, 130], [150, 1000, 10, 20, 30],
    [0.95, 1000, 30, 80, NaN], [0.95, 0, 30, 80, 130], [0.95, Infinity, 30, 80, 130]
  ];
  for (const accuracy of [0.5, 0.8, 0.9, 0.95, 0.975, 0.99, 0.999]) {
    for (const circles of [1, 37, 500, 1000, 2500.5, 10000]) {
      for (const [w300, w100, w50] of [[30, 80, 130], [16, 50, 90], [25.5, 70, 115]]) {
        rows.push([accuracy, circles, w300, w100, w50]);
      }
    }
  }
  return rows;
}

test('before ready, a call throws instead of answering', () => {
  assert.ok(early instanceof Error);
  assert.match(early.message, /await dorvel\.ready/);
});

test('solve gives the native program\'s statuses, texts and exact doubles', () => {
  const rows = plays();
  const text = rows.map((r) => r.join('\t')).join('\n') + '\n';
  const answers = native(['table', '--tsv', '--no-header', '--exact'], text);
  assert.equal(answers.length, rows.length);
  rows.forEach((row, i) => {
    const [x, , status, message] = answers[i].slice(5);
    const got = dorvel.solve(...row);
    assert.deepEqual(
        got, {status: Number(status), x: status === '0' ? Number(x) : null},
        `row ${row.join(' ')}`);
    if (got.status !== 0) assert.equal(dorvel.statusText(got.status), message);
  });
});

test('solveMany gives solve\'s answers row by row, also when the memory grows', () => {
  const rows = plays();
  const columns = (repeat) => [0, 1, 2, 3, 4].map(
      (j) => Array.from({length: rows.length * repeat}, (_, i) => rows[i % rows.length][j]));
  const one = dorvel.solveMany(...columns(1));
  rows.forEach((row, i) => {
    const {status, x} = dorvel.solve(...row);
    assert.equal(one.status[i], status, `row ${row}`);
    assert.ok(Object.is(one.x[i], x ?? NaN), `row ${row}: ${one.x[i]}`);
  });
  // 2500 times the rows: 17 MB of columns, more than the module starts with.
  const many = columns(2500);
  many[0] = Float64Array.from(many[0]);
  const big = dorvel.solveMany(...many);
  assert.equal(big.status.length, many[1].length);
  for (let i = 0; i < big.status.length; i += 997) {
    assert.equal(big.status[i], one.status[i % rows.length], `row ${i}`);
    assert.ok(Object.is(big.x[i], one.x[i % rows.length]), `row ${i}`);
  }
  assert.deepEqual(
      dorvel.solveMany([], [], [], [], []), {x: new Float64Array(0), status: new Int32Array(0)});
});

test('accuracy is the native model along a curve', () => {
  const points = native(['curve', '1000', '30', '80', '130', '--points', '25', '--exact'], '')
                     .slice(1)
                     .map((line) => line[0].split(','));
  assert.equal(points.length, 25);
  for (const [deviation, value] of points) {
    assert.deepEqual(
        dorvel.accuracy(1 / Number(deviation), 1000, 30, 80, 130),
        {status: 0, accuracy: Number(value)}, `deviation ${deviation}`);
  }
});

test('the counts, the estimate and the bound agree with the native program', () => {
  const plays = [[950, 40, 5, 5], [1, 0, 0, 0], [300, 120, 30, 50], [0, 0, 0, 7], [10.5, 1, 0, 0]];
  for (const counts of plays) {
    for (const countMisses of [false, true]) {
      const args = [
        'estimate', ...counts.map(String), '30', '80', '130', '--format', 'csv', '--exact',
        ...(countMisses ? ['--count-misses'] : [])
      ];
      const [deviation, low, high, status] = native(args, '')[1][0].split(',');
      const number = (text) => status !== '0' ? null : text === 'inf' ? Infinity : Number(text);
      // The estimate's search runs on the web's erf and log, which differ from
      // glibc's in the last bits: of 2970 sampled plays, 61 estimates differed
      // from the native ones, by at most 3e-14 of the deviation.
      const got = dorvel.estimate(...counts, 30, 80, 130, {countMisses});
      const what = `estimate ${counts} countMisses ${countMisses}`;
      assert.equal(got.status, Number(status), what);
      for (const [name, text] of [['deviation', deviation], ['low', low], ['high', high]]) {
        const want = number(text);
        if (want === null || !Number.isFinite(want) || want === 0) {
          assert.equal(got[name], want, `${what}: ${name}`);
        } else {
          assert.ok(Math.abs(got[name] - want) <= 1e-12 * want, `${what}: ${name} ${got[name]}`);
        }
      }
    }
    const line = native(
                     [
                       'solve', '--counts', ...counts.map(String), '30', '80', '130', '--format',
                       'csv', '--exact'
                     ],
                     '')[1][0]
                     .split(',');
    const {status, accuracy: target, circles} = dorvel.countsAccuracy(...counts);
    if (status !== 0) {
      assert.equal(String(status), line[2], `counts ${counts}`);
      continue;
    }
    const solved = dorvel.solve(target, circles, 30, 80, 130);
    assert.equal(String(solved.status), line[2], `counts ${counts}`);
    if (solved.status === 0) assert.equal(solved.x, Number(line[0]), `counts ${counts}`);
  }
  const {status, deviation} = dorvel.bound(0.95, 1000, 30, 80, 130);
  assert.equal(status, 0);
  const model = dorvel.accuracy(1 / deviation, 1000, 30, 80, 130).accuracy;
  assert.ok(Math.abs(model - 0.95) < 1e-12, `the model at the bound is ${model}`);
  assert.deepEqual(
      dorvel.bound(-0.5, 1000, 30, 80, 130),
      {status: dorvel.solve(-0.5, 1000, 30, 80, 130).status, deviation: null});
});

test('arguments that are not five numbers are a TypeError, NaN is a status', () => {
  const bad = [
    [], [0.95, 1000, 30, 80], [0.95, 1000, 30, 80, 130, 1], ['0.95', 1000, 30, 80, 130],
    [0.95, undefined, 30, 80, 130], [0.95, 1000, null, 80, 130], [0.95, 1000, 30, 80n, 130],
    [0.95, 1000, 30, 80, {valueOf: () => 130}]
  ];
  for (const args of bad) {
    assert.throws(() => dorvel.solve(...args), TypeError, `solve(${args.map(String)})`);
    assert.throws(() => dorvel.accuracy(...args), TypeError, `accuracy(${args.map(String)})`);
  }
  assert.throws(() => dorvel.statusText('21'), TypeError);
  assert.throws(() => dorvel.countsAccuracy(950, 40, 5), TypeError);
  assert.throws(() => dorvel.estimate(950, 40, 5, 5, 30, 80, '130'), TypeError);
  assert.throws(() => dorvel.estimate(950, 40, 5, 5, 30, 80, 130, {countMisses: 1}), TypeError);
  assert.throws(() => dorvel.bound(0.95, 1000, 30, 80), TypeError);
  const column = [0.95];
  for (const args
           of [[column, column, column, column], [0.95, column, column, column, column],
               [['0.95'], column, column, column, column],
               [column, column, column, column, new BigInt64Array(1)]]) {
    assert.throws(() => dorvel.solveMany(...args), TypeError);
  }
  assert.throws(() => dorvel.solveMany(column, column, column, column, [130, 130]), RangeError);
  assert.deepEqual(dorvel.solve(NaN, 1000, 30, 80, 130), {status: 23, x: null});
});

test('statusText is "unknown status" for anything but a whole status', () => {
  const unknown = dorvel.statusText(-1);
  assert.equal(unknown, 'unknown status');
  for (const status of [NaN, Infinity, -Infinity, -(2 ** 32), 2 ** 32, 2 ** 32 + 21, 24.9, -0.5]) {
    assert.equal(dorvel.statusText(status), unknown, String(status));
  }
  assert.equal(dorvel.statusText(24), dorvel.statusText(24.0));
  assert.notEqual(dorvel.statusText(24), unknown);
  assert.notEqual(dorvel.statusText(-0), unknown);
});

test('solveMany takes a hole, undefined and null alike: a missing value, status 23', () => {
  const w = [30, 30, 30, 30];
  // eslint-disable-next-line no-sparse-arrays
  const accuracy = [0.95, , undefined, null];
  const {x, status} = dorvel.solveMany(accuracy, [1000, 1000, 1000, 1000], w, [80, 80, 80, 80],
                                       [130, 130, 130, 130]);
  assert.deepEqual([...status], [0, 23, 23, 23]);
  assert.equal(x[0], dorvel.solve(0.95, 1000, 30, 80, 130).x);
  assert.ok([1, 2, 3].every((i) => Number.isNaN(x[i])));
  assert.throws(() => dorvel.solveMany(['0.95'], [1000], [30], [80], [130]), TypeError);
});

// What the native library answers (web_reference): one line of fields a row.
function reference(command, rows) {
  const run = spawnSync(process.env.DORVEL_REFERENCE, [command],
                        {input: rows.map((r) => `${r.join(' ')}\n`).join(''), encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim().split('\n').map((line) => line.split(' '));
}

const twoDecimals = (value) => (value === null ? '-' : value.toFixed(2));

test('limit and estimateFit give the native library\'s figures', () => {
  const rows = [[0.95, 1000, 30, 80, 130], [0.5, 37, 16, 50, 90], [0.95, 2500.5, 30, 80, 130],
                [0.95, 1000, 80, 30, 130], [1, 100, 30, 80, 130]];
  reference('limit', rows).forEach(([status, figure], i) => {
    const got = dorvel.limit(...rows[i]);
    assert.equal(got.status, Number(status), `limit ${rows[i]}`);
    assert.equal(twoDecimals(got.deviation), figure, `limit ${rows[i]}`);
  });
  const counts = [[950, 40, 5, 5, 30, 80, 130, 0], [900, 80, 15, 5, 30, 80, 130, 1],
                  [500, 0, 0, 0, 30, 80, 130, 0], [0, 0, 0, 10, 30, 80, 130, 0]];
  reference('counts', counts).forEach((fields, i) => {
    const [n300, n100, n50, nmiss, w300, w100, w50, misses] = counts[i];
    const got = dorvel.estimateFit(n300, n100, n50, nmiss, w300, w100, w50,
                                   {countMisses: misses === 1});
    const what = `estimateFit ${counts[i]}`;
    assert.equal(got.status, Number(fields[3]), what);
    assert.deepEqual([got.deviation, got.low, got.high].map(twoDecimals), fields.slice(4, 7), what);
    if (got.status !== 0) return;
    assert.equal(got.coreStatus === 0 ? twoDecimals(got.core) : '-', fields[13], what);
    assert.equal(got.fitDf > 0 ? String(got.fitP) : '-', fields[14] === '-' ? '-' :
                 String(Number(fields[14])), what);
    // The estimate's figures are estimate's, bit for bit.
    const alone = dorvel.estimate(n300, n100, n50, nmiss, w300, w100, w50,
                                  {countMisses: misses === 1});
    assert.deepEqual([got.deviation, got.low, got.high], [alone.deviation, alone.low, alone.high]);
  });
});

test('a Pool pools as the library does, the same bits in any order, and saves its state', () => {
  const plays = [[950, 40, 5, 5, 30, 80, 130], [900, 80, 15, 5, 25, 70, 115],
                 [970, 25, 3, 2, 30, 80, 130], [1000, 0, 0, 0, 30, 80, 130]];
  const [[status, deviation, low, high]] = reference('pool', [[0, ...plays.flat()]]);
  const one = new dorvel.Pool();
  plays.forEach((play) => assert.equal(one.add(...play), 0));
  const pooled = one.estimate();
  assert.deepEqual(
      [pooled.status, ...[pooled.deviation, pooled.low, pooled.high].map(twoDecimals)],
      [Number(status), deviation, low, high]);
  assert.deepEqual([pooled.plays, pooled.circles], [4, 4000]);
  // Two pools in the other order, merged; one saved and loaded again.
  const [a, b] = [new dorvel.Pool(), new dorvel.Pool()];
  [...plays].reverse().forEach((play, i) => (i % 2 ? a : b).add(...play));
  assert.equal(a.merge(b), 0);
  const {status: loaded, pool: copy} = dorvel.Pool.load(a.save());
  assert.equal(loaded, 0);
  for (const other of [a, copy]) assert.deepEqual(other.estimate(), pooled);
  // A play taken out again; one the pool cannot hold (its windows' play is
  // gone); a state that is not one.
  assert.equal(one.remove(...plays[1]), 0);
  assert.equal(one.estimate().plays, 3);
  assert.equal(one.remove(...plays[1]), 32);
  assert.deepEqual(dorvel.Pool.load(new Uint8Array([1, 2, 3])), {status: 33, pool: null});
  assert.equal(new dorvel.Pool({countMisses: true}).merge(one), 12);
  for (const pool of [one, a, b, copy]) pool.free();
  assert.throws(() => one.estimate(), /freed/);
  assert.throws(() => new dorvel.Pool({countMisses: 1}), TypeError);
  assert.throws(() => a.merge({}), TypeError);
});

test('version and ready agree with the package', async () => {
  const packageJson = createRequire(import.meta.url).resolve('dorvel/package.json');
  const {version} = JSON.parse(readFileSync(packageJson, 'utf8'));
  assert.equal(dorvel.version(), version);
  const api = await dorvel.ready;
  assert.equal(api.solve, dorvel.solve);
});
