// The page's figures, each as a ratio or against its limit:
// - a solve in the page's WebAssembly (100,000 typical solves through
//   window.dorvel.solve, in headless Chromium) over the native
//   BM_SolveTypical, run in alternation, nine rounds (ROUNDS), medians;
// - the bytes one load of the page transfers, against 400 KB (the module
//   carries its WebAssembly inside, as base64, so that the page also runs
//   opened from disk);
// - from a changed input to the new answer and plot, laid out, against one
//   frame (16 ms): median and slowest of 200 edits.
// Usage: node web/bench/bench_page.mjs BUILD_DIR (make bench-web pins it to
// one CPU).
import {spawnSync} from 'node:child_process';

import {launchBrowser, loadPuppeteer, openPage, serveSite} from '../tests/browser.mjs';

const build = process.argv[2] || 'build';
const nativeBench = `${build}/bench/dorvel_bench`;
const SOLVES = 100000;
const ROUNDS = Number(process.env.ROUNDS || 9);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function nativeSolveNs() {
  const run = spawnSync(
      nativeBench,
      [
        '--benchmark_filter=^BM_SolveTypical$', '--benchmark_format=json',
        '--benchmark_min_time=0.5'
      ],
      {encoding: 'utf8'});
  if (run.status !== 0) throw new Error(`${nativeBench}: ${run.stderr}`);
  const [result] = JSON.parse(run.stdout).benchmarks;
  return result.real_time * {ns: 1, us: 1e3, ms: 1e6}[result.time_unit];
}

async function pageSolveNs(page) {
  return page.evaluate((count) => {
    const solve = window.dorvel.solve;
    let sum = 0;
    const start = performance.now();
    for (let i = 0; i < count; ++i) sum += solve(0.95, 1000, 30, 80, 130).x;
    const elapsed = performance.now() - start;
    if (!(sum > 0)) throw new Error('no answer');
    return (elapsed * 1e6) / count;
  }, SOLVES);
}

// Each edit changes the target a little, as typing a digit does: from
// 90% in steps of 0.1%, or from EDIT_FROM in steps of EDIT_STEP
// (EDIT_FROM=0.01 EDIT_STEP=0.0001: a 1% target, where the limit is slowest).
const EDIT_FROM = Number(process.env.EDIT_FROM || 0.9);
const EDIT_STEP = Number(process.env.EDIT_STEP || 0.001);
async function updateMs(page) {
  return page.evaluate((from, step) => {
    const input = document.getElementById('accuracy');
    const times = [];
    for (let i = 0; i < 200; ++i) {
      input.value = (from + (i % 90) * step).toFixed(4);
      const start = performance.now();
      input.dispatchEvent(new Event('input', {bubbles: true}));
      document.getElementById('plot').getBoundingClientRect();  // style and layout
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    return {median: times[100], slowest: times[199]};
  }, EDIT_FROM, EDIT_STEP);
}

const puppeteer = await loadPuppeteer();
const site = await serveSite();
const browser = await launchBrowser(puppeteer);
try {
  const {page} = await openPage(browser, site.url);
  const bytes = site.served.bytes;
  await pageSolveNs(page);  // warm-up: the engine's optimising tier
  const native = [];
  const wasm = [];
  for (let round = 0; round < ROUNDS; ++round) {
    native.push(nativeSolveNs());
    wasm.push(await pageSolveNs(page));
  }
  const update = await updateMs(page);
  const n = median(native);
  const w = median(wasm);
  console.log(`native BM_SolveTypical: ${n.toFixed(1)} ns (median of ${ROUNDS})`);
  console.log(`page solve: ${w.toFixed(1)} ns (median of ${ROUNDS} x ${SOLVES} solves)`);
  console.log(
      `page solve / native solve: ${(w / n).toFixed(2)} (goal at most 1.5); ` +
      `per round: ${native.map((v, i) => (wasm[i] / v).toFixed(2)).join(' ')}`);
  console.log(`page transfer: ${bytes} bytes, ${(bytes / 1024).toFixed(1)} KB (goal under 400 KB)`);
  console.log(
      `input to answer and plot: median ${update.median.toFixed(2)} ms, ` +
      `slowest ${update.slowest.toFixed(2)} ms of 200 (goal under 16 ms)`);
} finally {
  await browser.close();
  await site.close();
}
