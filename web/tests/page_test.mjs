// The calculator page in headless Chromium: its answers against the console
// program's, digit for digit, and the page as a player uses it.
//
// Environment (set by ctest): DORVEL_WEB_SITE the built site, DORVEL_PROGRAM
// the console program, DORVEL_REFERENCE web_reference. Exits with 77 when
// Chromium, puppeteer-core or the site is missing.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
  launchBrowser, loadPuppeteer, openPage, screenshotDir, serveSite, siteDir, skip
} from './browser.mjs';

const program = process.env.DORVEL_PROGRAM;
const reference = process.env.DORVEL_REFERENCE;
if (!program || !reference) skip('DORVEL_PROGRAM and DORVEL_REFERENCE are not set (run by ctest)');
const puppeteer = await loadPuppeteer();

const FIELD_IDS = ['accuracy', 'circles', 'w300', 'w100', 'w50'];
const DASH = '\u2014';

let site;
let browser;
before(async () => {
  site = await serveSite();
  browser = await launchBrowser(puppeteer);
});
after(async () => {
  await browser?.close();
  await site?.close();
});

// The console program's answer to five typed numbers: {x, deviation} as it
// prints them, and the status and its text when the solve failed.
function consoleAnswer(texts) {
  const run = spawnSync(program, [], {input: `${texts.join(' ')}\n`, encoding: 'utf8'});
  const printed = /\na:(\S+)\ns:(\S+)$/.exec(run.stdout);
  assert.ok(printed, `no answer from ${program} for ${texts}: ${run.stdout} ${run.stderr}`);
  const failed = /the solve failed: status (\d+) \((.*)\)/.exec(run.stderr);
  return {
    x: printed[1],
    deviation: printed[2],
    status: failed ? Number(failed[1]) : 0,
    text: failed ? failed[2] : ''
  };
}

// The library's exact x for each row of five numbers: a BigInt of its bits,
// or null where the status is not 0.
function referenceBits(rows) {
  const run = spawnSync(
      reference, ['solve'],
      {input: rows.map((r) => `${r.join(' ')}\n`).join(''), encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim().split('\n').map((line) => {
    const [status, bits] = line.split(' ');
    return {status: Number(status), bits: bits === '-' ? null : BigInt(`0x${bits}`)};
  });
}

function bitsOf(value) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, value);
  return view.getBigUint64(0);
}

// Realistic plays from a fixed seed: windows from an overall difficulty,
// accuracies from 80% to 100% (a quarter typed as percentages), counts of
// 50 to 5000 circles.
function randomPlays(count) {
  let seed = 0x2545f491;
  const next = () => {
    seed ^= seed << 13;
    seed ^= seed >>> 17;
    seed ^= seed << 5;
    return (seed >>> 0) / 2 ** 32;
  };
  const plays = [];
  for (let i = 0; i < count; ++i) {
    const od = Math.round(next() * 100) / 10;
    const windows = [80 - 6 * od, 140 - 8 * od, 200 - 10 * od].map((w) => (w - 0.5).toFixed(1));
    const fraction = (0.8 + next() * 0.2).toFixed(4);
    const typed = next() < 0.25 ? `${(Number(fraction) * 100).toFixed(2)}%` : fraction;
    const circles = String(50 + Math.floor(next() * 4951));
    plays.push({typed: [typed, circles, ...windows], console: [fraction, circles, ...windows]});
  }
  return plays;
}

// Types nothing: sets the five fields' texts and fires the event that a
// keystroke fires, then reads what the page shows.
async function showOnPage(page, rows) {
  return page.evaluate(
      (rows, ids) => rows.map((texts) => {
        ids.forEach((id, i) => {
          document.getElementById(id).value = texts[i] ?? '';
        });
        document.getElementById('w50').dispatchEvent(new Event('input', {bubbles: true}));
        const text = (id) => document.getElementById(id).textContent;
        return {
          headline: text('headline'),
          x: text('x'),
          deviation: text('deviation'),
          message: text('message')
        };
      }),
      rows, FIELD_IDS);
}

test('the e2e table and random plays give the console program\'s digits and statuses', async () => {
  const {page, errors} = await openPage(browser, site.url);
  const run = spawnSync(reference, ['cases'], {encoding: 'utf8'});
  const cases = JSON.parse(run.stdout);
  assert.ok(cases.length >= 10);

  // The e2e cases: each one's five numbers in the five fields.
  const typed = cases.map((c) => c.input.split(/\s+/).filter((t) => t !== ''));
  const shown = await showOnPage(page, typed);
  const libraryStatus = await page.evaluate(
      (rows) => rows.map((texts) => window.dorvel.solve(...texts.map((t) => window.dorvel.parse(t)))
                                        .status),
      typed);
  for (const [i, c] of cases.entries()) {
    const got = shown[i];
    const printed = /\na:(\S+)\ns:(\S+)$/.exec(c.out);
    const failed = /status (\d+)/.exec(c.errPiece);
    const where = `${c.name}: ${JSON.stringify(got)}`;
    if (!printed) {
      // The dialogue stopped at a value it could not read: the page names
      // a field instead of answering.
      assert.match(got.message, /is not a number|^Enter /, where);
      assert.equal(got.x, DASH, where);
    } else if (Number(typed[i][0]) <= 0) {
      assert.match(got.message, /met at every deviation/, where);
      assert.equal(got.headline, 'any', where);
    } else if (libraryStatus[i] === 29) {
      // Windows the console program takes with its warning: every other
      // front end refuses them.
      assert.ok(got.message.includes('status 29, '), where);
      assert.equal(got.x, DASH, where);
    } else if (failed) {
      // The classic formula's failure, said beside the limit's answer or
      // its own failure.
      const status = Number(failed[1]);
      const text = await page.evaluate((s) => window.dorvel.statusText(s), status);
      assert.ok(got.message.includes(`status ${status}, ${text}.`), where);
      assert.equal(got.x, DASH, where);
    } else {
      assert.deepEqual([got.x, got.deviation], [printed[1], printed[2]], where);
    }
  }
  // Where the program prints its fixed 10 (a target of 0, a circle count
  // near 0), the API has no number: status 24. Below 0: 21.
  assert.deepEqual(
      await page.evaluate(() => window.dorvel.solve(0, 1000, 30, 80, 130)), {status: 24, x: null});
  assert.deepEqual(
      await page.evaluate(() => window.dorvel.solve(0.95, 1e-300, 30, 80, 130)),
      {status: 24, x: null});
  assert.equal(
      (await page.evaluate(() => window.dorvel.solve(-0.5, 1000, 30, 80, 130))).status, 21);

  // Random plays: the page's strings against the console program's, and
  // the page's exact doubles against the native library's.
  const plays = randomPlays(300);
  const pageShown = await showOnPage(page, plays.map((p) => p.typed));
  const pageSolved = await page.evaluate(
      (rows) => rows.map((r) => window.dorvel.solve(...r.map(Number))),
      plays.map((p) => p.console));
  const nativeBits = referenceBits(plays.map((p) => p.console));
  let failures = 0;
  let differing = 0;
  for (const [i, play] of plays.entries()) {
    const expected = consoleAnswer(play.console);
    const got = pageShown[i];
    const where = `${play.typed.join(' ')}: ${JSON.stringify(got)} ${JSON.stringify(expected)}`;
    assert.equal(pageSolved[i].status, expected.status, where);
    assert.equal(nativeBits[i].status, expected.status, where);
    if (expected.status === 0) {
      assert.deepEqual([got.x, got.deviation], [expected.x, expected.deviation], where);
      if (bitsOf(pageSolved[i].x) !== nativeBits[i].bits) ++differing;
    } else {
      ++failures;
      assert.ok(got.message.includes(`status ${expected.status}, ${expected.text}.`), where);
      assert.equal(got.x, DASH, where);
    }
  }
  console.log(
      `# ${plays.length} random plays: ${failures} failed solves (the same in both), ` +
      `${differing} of ${plays.length - failures} exact doubles differ from the ` +
      'native ones in their last bits');
  assert.deepEqual(errors, []);
});

test('fields read numbers as strtod does, and a percentage moves the decimal point', async () => {
  const {page, errors} = await openPage(browser, site.url);
  // 80.02 / 100 rounds twice and misses 0.8002 by one unit in the last place.
  const cases = [
    ['0.95', false, 0.95],
    [' \t95e-2\n', false, 0.95],
    ['-0x1p-1', false, -0.5],
    ['INFINITY', false, Infinity],
    ['nan', false, NaN],
    ['80.02%', true, 0.8002],
    ['8.002e1 %', true, 0.8002],
    ['0x1.8p6%', true, 0.96],
    ['inf%', true, Infinity],
    ['95%', false, null],
    ['%', true, null],
    ['95%%', true, null],
    ['0.95,', false, null],
    ['1e', false, null],
    ['0x', false, null],
    ['- 1', false, null],
    ['', false, null],
    ['1'.repeat(2000), false, null],
  ];
  // As text: infinities and NaN do not come back from the page as numbers.
  const got = await page.evaluate(
      (cases) => cases.map(([text, percent]) => {
        const value = window.dorvel.parse(text, percent);
        return value === null ? null : String(value);
      }),
      cases);
  for (const [i, [text, percent, expected]] of cases.entries()) {
    assert.equal(
        got[i], expected === null ? null : String(expected), `${text.slice(0, 20)} (${percent})`);
  }
  assert.notEqual(80.02 / 100, 0.8002);
  assert.deepEqual(errors, []);
});

// Presses keys in the focused field: select all, then type the text.
async function retype(page, text) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.type(text);
}

async function focusedId(page) { return page.evaluate(() => document.activeElement?.id); }

// The plot's marker: where it is, how far the upper-limit curve passes from
// it, and the target line's height, all in the svg's coordinates.
async function marker(page) {
  return page.evaluate(() => {
    const circle = document.getElementById('plot-marker');
    if (!circle) return null;
    const cx = Number(circle.getAttribute('cx'));
    const cy = Number(circle.getAttribute('cy'));
    const points = [...document.querySelectorAll('#plot polyline.plot-upper')].flatMap(
        (line) => line.getAttribute('points').split(' ').map((p) => p.split(',').map(Number)));
    // The distance from the marker to the nearest stretch of the curve.
    let nearest = Infinity;
    for (let i = 1; i < points.length; ++i) {
      const [[x0, y0], [x1, y1]] = [points[i - 1], points[i]];
      const length = (x1 - x0) ** 2 + (y1 - y0) ** 2;
      const t = length === 0 ? 0 :
          Math.max(0, Math.min(1, ((cx - x0) * (x1 - x0) + (cy - y0) * (y1 - y0)) / length));
      nearest = Math.min(nearest, Math.hypot(x0 + t * (x1 - x0) - cx, y0 + t * (y1 - y0) - cy));
    }
    return {
      cx,
      cy,
      offCurve: nearest,
      targetY: Number(document.getElementById('plot-target').getAttribute('y1')),
      deviation: Number(circle.dataset.deviation),
      label: [...document.querySelectorAll('#plot-label text')].map((t) => t.textContent).join(' '),
    };
  });
}

// What web_reference computes natively for each row of five numbers: the
// limit and the averaging deviation as the page shows them (two decimals).
function referenceLimits(rows) {
  const run = spawnSync(
      reference, ['limit'],
      {input: rows.map((r) => `${r.join(' ')}\n`).join(''), encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim().split('\n').map((line) => {
    const [status, limit, averaging] = line.split(' ');
    return {status: Number(status), limit, averaging};
  });
}

test('a player types with the keyboard, sees the answer and the marked point', async () => {
  const {page, errors} = await openPage(browser, site.url);
  // What a screen reader announces for each field.
  const textboxes = [];
  const walk = (node) => {
    if (node.role === 'textbox') textboxes.push(node.name);
    (node.children || []).forEach(walk);
  };
  walk(await page.accessibility.snapshot());
  assert.deepEqual(textboxes, [
    'Target accuracy', 'Number of circles', '300 window, ms', '100 window, ms', '50 window, ms'
  ]);

  const typed = ['97.5%', '500', '25.5', '70', '115'];
  // From the top of the page, Tab reaches the mode's switch, then the
  // fields in order.
  await page.keyboard.press('Tab');
  assert.equal(await focusedId(page), 'mode-accuracy');
  for (const [i, text] of typed.entries()) {
    await page.keyboard.press('Tab');
    assert.equal(await focusedId(page), FIELD_IDS[i]);
    await retype(page, text);
  }
  const expected = consoleAnswer(['0.975', ...typed.slice(1)]);
  const shown = await page.evaluate(() => ({
                                      x: document.getElementById('x').textContent,
                                      deviation: document.getElementById('deviation').textContent,
                                    }));
  assert.deepEqual(shown, {x: expected.x, deviation: expected.deviation});

  const point = await marker(page);
  // The point is the limit, the main figure, on the limit's curve where it
  // meets the target's line.
  const [native] = referenceLimits([[0.975, 500, 25.5, 70, 115]]);
  const headline = await page.evaluate(() => document.getElementById('headline').textContent);
  assert.equal(headline, native.limit);
  assert.equal(point.deviation.toFixed(2), native.limit);
  assert.equal(point.label, `at most ${headline} ms for 97.5%, 99% confidence`);
  assert.ok(Math.abs(point.cy - point.targetY) < 0.11, JSON.stringify(point));
  assert.ok(point.offCurve < 1.5, JSON.stringify(point));

  // The address bar follows the fields once typing pauses, and a reload
  // opens on them.
  await page.waitForFunction(
      (w50) => new URLSearchParams(location.search).get('w50') === w50, {}, typed[4]);
  const query = new URL(page.url()).searchParams;
  assert.deepEqual(FIELD_IDS.map((id) => query.get(id)), typed);
  await page.reload({waitUntil: 'load'});
  await page.evaluate(() => window.dorvel.ready);
  assert.equal(await page.$eval('#deviation', (e) => e.textContent), expected.deviation);
  assert.deepEqual(errors, []);
});

test('a bad input names its field, and the answer comes back when it is fixed', async () => {
  const {page, errors} = await openPage(browser, site.url);
  const cases = [
    ['w100', 'abc', 'The 100 window is not a number.'],
    ['circles', '', 'Enter the number of circles.'],
    ['accuracy', '95%%', 'The target accuracy is not a number.'],
    ['w50', '130 ms', 'The 50 window is not a number.'],
    ['accuracy', '0,95', 'The target accuracy is not a number: decimals take a point (0.95).'],
    ['accuracy', '95,5',
     'The target accuracy is not a number: decimals take a point, and an accuracy is a ' +
         'fraction: 0.955 (or 95.5%).'],
  ];
  for (const [id, text, message] of cases) {
    await page.focus(`#${id}`);
    const before = await page.$eval(`#${id}`, (e) => e.value);
    await retype(page, text);
    if (text === '') await page.keyboard.press('Backspace');
    const shown = await page.evaluate(
        (id) => ({
          message: document.getElementById('message').textContent,
          x: document.getElementById('x').textContent,
          invalid: document.getElementById(id).getAttribute('aria-invalid'),
          marker: document.getElementById('plot-marker') !== null,
        }),
        id);
    assert.deepEqual(shown, {message, x: DASH, invalid: 'true', marker: false}, `${id} "${text}"`);
    await retype(page, before);
    assert.equal(await page.$eval('#deviation', (e) => e.textContent), '17.908436');
  }
  assert.deepEqual(errors, []);
});

test('fields read the shared table of number texts as dorvel-cli reads it', async () => {
  const {page, errors} = await openPage(browser, site.url);
  const run = spawnSync(reference, ['numbers'], {encoding: 'utf8'});
  const cases = JSON.parse(run.stdout);
  assert.ok(cases.length >= 20);
  // The bits as text, as the reference writes them: infinities and NaN do
  // not come back from the page as numbers.
  const got = await page.evaluate(
      (cases) => cases.map(({text, percent}) => {
        const value = window.dorvel.parse(text, percent);
        if (value === null || Number.isNaN(value)) return value === null ? null : 'nan';
        const view = new DataView(new ArrayBuffer(8));
        view.setFloat64(0, value);
        return view.getBigUint64(0).toString(16).padStart(16, '0');
      }),
      cases);
  for (const [i, {text, percent, bits}] of cases.entries()) {
    assert.equal(got[i], bits, `${JSON.stringify(text)} (${percent})`);
  }
  assert.deepEqual(errors, []);
});

test('a NUL in a link makes its field unreadable; a target above 1 gets the shared hint',
     async () => {
       const rest = '&circles=1000&w300=30&w100=80&w50=130';
       const {page, errors} = await openPage(browser, `${site.url}?accuracy=0.95%00junk${rest}`);
       assert.equal(await page.$eval('#message', (e) => e.textContent),
                    'The target accuracy is not a number.');
       assert.equal(await page.$eval('#x', (e) => e.textContent), DASH);
       await page.focus('#accuracy');
       await retype(page, '95');
       assert.match(await page.$eval('#message', (e) => e.textContent),
                    /The target accuracy is a fraction between 0 and 1: 95% is 0\.95\.$/);
       assert.deepEqual(errors, []);
     });

test('a link with a query string opens on its values', async () => {
  const query = '?accuracy=0x1.f5c28f5c28f5cp-1&circles=2000&w300=20&w100=60&w50=100';
  const {page, errors} = await openPage(browser, `${site.url}${query}`);
  const values =
      await page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), FIELD_IDS);
  assert.deepEqual(values, ['0x1.f5c28f5c28f5cp-1', '2000', '20', '60', '100']);
  const expected = consoleAnswer(values);
  assert.equal(expected.status, 0);
  assert.equal(await page.$eval('#x', (e) => e.textContent), expected.x);
  assert.equal(await page.$eval('#deviation', (e) => e.textContent), expected.deviation);
  assert.deepEqual(errors, []);
});

// The module carries its WebAssembly inside, as base64 (a third more than
// the wasm file), so that the page runs opened from disk too.
test('the page loads only its own files, under 400 KB, and is shot at two widths', async () => {
  const before = site.served.bytes;
  const {page, errors} = await openPage(browser, site.url);
  const bytes = site.served.bytes - before;
  console.log(`# the page transferred ${bytes} bytes`);
  assert.ok(bytes < 400 * 1024, `${bytes} bytes`);
  await page.screenshot({path: join(screenshotDir(), 'desktop.png'), fullPage: true});
  await page.setViewport(
      {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
  await page.reload({waitUntil: 'load'});
  await page.evaluate(() => window.dorvel.ready);
  // Nothing wider than the phone's screen.
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  await page.screenshot({path: join(screenshotDir(), 'phone.png'), fullPage: true});
  assert.deepEqual(errors, []);
});

// What the answer card says, and where its last line ends against the
// card's own bottom edge.
async function answerCard(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const card = document.querySelector('.answer').getBoundingClientRect();
    const share = document.getElementById('share').getBoundingClientRect();
    return {
      tagline: document.querySelector('.tagline').textContent,
      headline: text('headline'),
      summary: text('summary'),
      average: text('average'),
      message: text('message'),
      deviation: text('deviation'),
      gapBelow: card.bottom - share.bottom,
    };
  });
}

test('the answer says what the number is: the limit, the averaging deviation, the classic figure',
     async () => {
       const {page, errors} = await openPage(browser, site.url);
       const card = await answerCard(page);
       const [native] = referenceLimits([[0.95, 1000, 30, 80, 130]]);
       assert.doesNotMatch(card.tagline, /must|reach/);
       assert.deepEqual({...card, tagline: undefined, gapBelow: undefined}, {
         tagline: undefined,
         headline: native.limit,
         summary: `With 95% over 1,000 circles, the deviation is at most ${native.limit} ms, ` +
             'with 99% confidence.',
         average: `A player with a deviation of ${native.averaging} ms averages 95%.`,
         message: '',
         deviation: '17.908436',
         gapBelow: undefined,
       });
       // The card ends below its link (its padding, no empty stretch).
       assert.ok(card.gapBelow < 30, `${card.gapBelow} px below the link`);

       // Circles beyond a billion as a power of ten, not all their digits.
       const cases = [
         ['?accuracy=0.95&circles=2e9&w300=30&w100=80&w50=130', /over 2 × 10⁹ circles, /],
         ['?accuracy=0.95&circles=123456789&w300=30&w100=80&w50=130', /over 123,457,000 circles, /],
         // The status text says what is wrong; the page's hint adds only what
         // it does not say.
         [
           '?accuracy=1.5&circles=1000&w300=10&w100=20&w50=30',
           /^No answer: status \d+, .+\. The target accuracy is a fraction between 0 and 1: 1\.5% is 0\.015\.$/
         ],
       ];
       for (const [query, expected] of cases) {
         await page.goto(`${site.url}${query}`, {waitUntil: 'load'});
         await page.evaluate(() => window.dorvel.ready);
         const shown = await answerCard(page);
         assert.match(shown.summary || shown.message, expected, query);
         assert.ok(shown.summary.length < 120, shown.summary);
       }

       // The main figure is the limit; the console's answer, the classic
       // formula's, stays in the details.
       await page.goto(`${site.url}?accuracy=0.01&circles=1000&w300=30&w100=80&w50=130`);
       await page.evaluate(() => window.dorvel.ready);
       const far = await answerCard(page);
       const [farNative] = referenceLimits([[0.01, 1000, 30, 80, 130]]);
       assert.deepEqual([far.headline, far.deviation], [farNative.limit, '8192.000000']);
       assert.match(far.summary, new RegExp(`is at most ${farNative.limit} ms, `));
       assert.deepEqual(errors, []);
     });

// Every text of the plot inside the drawing, the deviation labels apart
// from each other, the score axis's top label, and where the curves start
// and how high they reach against the plot's top left corner.
async function plotLayout(page) {
  return page.evaluate(() => {
    const svg = document.getElementById('plot');
    const [, , width, height] = svg.getAttribute('viewBox').split(' ').map(Number);
    // On screen, turned titles included, in the drawing's own units.
    const frame = svg.getBoundingClientRect();
    const unit = frame.width / width;
    const boxes = [...svg.querySelectorAll('text')].map((t) => {
      const b = t.getBoundingClientRect();
      return {
        text: t.textContent,
        left: (b.left - frame.left) / unit,
        right: (b.right - frame.left) / unit,
        top: (b.top - frame.top) / unit,
        bottom: (b.bottom - frame.top) / unit
      };
    });
    const outside = boxes.filter(
        (b) => b.left < 0 || b.top < 0 || b.right > width + 0.5 || b.bottom > height + 0.5);
    const deviations = boxes.filter((b) => /^[\d.e+-]+$/.test(b.text));
    const overlapping = deviations.filter(
        (b, i) => i > 0 && deviations[i - 1].top === b.top && deviations[i - 1].right > b.left);
    const scores = boxes.filter((b) => b.text.endsWith('%') && !b.text.includes(' '));
    const area = document.getElementById('plot-area-rect');
    const points = [...svg.querySelectorAll('polyline')].flatMap(
        (line) => line.getAttribute('points').split(' ').map((p) => p.split(',').map(Number)));
    const first = svg.querySelector('polyline.plot-upper').getAttribute('points').split(' ')[0];
    return {
      outside: outside.map((b) => b.text),
      overlapping: overlapping.map((b) => b.text),
      topScore: scores.sort((a, b) => a.top - b.top)[0]?.text,
      marker: document.getElementById('plot-marker') !== null,
      curves: {
        start: first.split(',').map(Number),
        corner: [Number(area.getAttribute('x')), Number(area.getAttribute('y'))],
        highest: Math.min(...points.map(([, y]) => y)),
      },
    };
  });
}

test('the plot stays within 0-100% from deviation 0, and its labels fit', async () => {
  const {page, errors} = await openPage(browser, site.url);
  const cases = [
    ['0.01', '1000'], ['0.3', '1000'], ['0.95', '1000'], ['0.9999', '1000'], ['0.95', '10'],
    ['0.95', '2e9']
  ];
  for (const width of [1200, 390]) {
    await page.setViewport({width, height: 900});
    for (const [target, circles] of cases) {
      await page.goto(`${site.url}?accuracy=${target}&circles=${circles}&w300=30&w100=80&w50=130`);
      await page.evaluate(() => window.dorvel.ready);
      const where = `${target} over ${circles} at ${width} px`;
      const got = await plotLayout(page);
      assert.deepEqual(got.outside, [], where);
      assert.deepEqual(got.overlapping, [], where);
      assert.equal(got.topScore, '100%', where);
      assert.ok(got.marker, where);
      // The curves start at deviation 0 and never pass the top of the axis.
      assert.deepEqual(got.curves.start, got.curves.corner, where);
      assert.ok(got.curves.highest >= got.curves.corner[1] - 0.01, where);
    }
  }
  // At 0% the legend names no accuracy's line, and none is drawn.
  await page.goto(`${site.url}?accuracy=0&circles=1000&w300=30&w100=80&w50=130`);
  await page.evaluate(() => window.dorvel.ready);
  assert.deepEqual(
      await page.evaluate(
          () => [document.getElementById('plot-target'),
                 document.getElementById('plot-legend').textContent.includes('the accuracy')]),
      [null, false]);
  assert.deepEqual(errors, []);
});

const COUNT_IDS = ['n300', 'n100', 'n50', 'nmiss', 'w300', 'w100', 'w50'];

// What web_reference computes natively for each row of counts and windows,
// one object per row (a field its status leaves empty is '-').
function referenceCounts(rows) {
  const run = spawnSync(
      reference, ['counts'],
      {input: rows.map((r) => `${r.join(' ')}\n`).join(''), encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const names = [
    'counted', 'accuracy', 'circles', 'estimated', 'estimate', 'low', 'high', 'solved', 'deviation',
    'x', 'averaging', 'limit', 'coreStatus', 'core', 'fitP', 'core1', 'estimate1'
  ];
  return run.stdout.trim().split('\n').map((line) => {
    const fields = line.split(' ');
    return Object.fromEntries(names.map((name, i) => [name, fields[i]]));
  });
}

// The page's percentage of a fraction, as the test expects to read it.
function percent(fraction) { return `${Number((fraction * 100).toPrecision(6))}%`; }

test('a player types a result screen\'s counts with the keyboard', async () => {
  const {page, errors} = await openPage(browser, site.url);
  // From the switch, Tab goes through the four counts, the box and the
  // three windows in order; Space ticks the box.
  await page.keyboard.press('Tab');
  await page.keyboard.press('ArrowRight');
  assert.equal(await focusedId(page), 'mode-counts');
  const typed = ['950', '40', '5', '5', '30', '80', '130'];
  for (const [i, id] of ['n300', 'n100', 'n50', 'nmiss', 'count-misses', 'w300', 'w100', 'w50']
           .entries()) {
    await page.keyboard.press('Tab');
    assert.equal(await focusedId(page), id);
    if (id !== 'count-misses') await retype(page, typed[i < 4 ? i : i - 1]);
  }
  const card = () => page.evaluate(
      () => ['headline', 'estimate', 'counted'].map(
          (id) => document.getElementById(id).textContent));
  assert.deepEqual(await card(), [
    '16.50', 'The likeliest deviation for these counts; 99% range 15.34 to 17.75 ms.',
    'These counts make 96.4167% over 1,000 circles.'
  ]);
  await page.focus('#count-misses');
  await page.keyboard.press('Space');
  assert.deepEqual(
      (await card()).slice(0, 2),
      ['19.88', 'The likeliest deviation for these counts; 99% range 18.62 to 21.25 ms.']);
  assert.deepEqual(errors, []);
});

test('judgement counts: their accuracy, the estimate with its range, the bound', async () => {
  const {page, errors} = await openPage(browser, site.url);
  // The switch from the keyboard: an arrow key moves between its two sides.
  await page.focus('#mode-accuracy');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.$eval('#counts-fields', (e) => e.hidden), false);
  assert.equal(await page.$eval('#accuracy-fields', (e) => e.hidden), true);

  // [n300, n100, n50, nmiss, w300, w100, w50, count misses]
  const rows = [
    ['950', '40', '5', '5', '30', '80', '130', 0],
    ['950', '40', '5', '5', '30', '80', '130', 1],
    ['300', '20', '0', '1', '20.5', '60.5', '100.5', 0],
    ['954', '46', '0', '0', '30', '80', '130', 0],  // as normal errors of 15 ms split them
    ['950', '0', '5', '0', '30', '80', '130', 0],   // no 100s: a core of 0, at most its high end
    ['0', '40', '5', '0', '30', '80', '130', 0],    // no 300s: no core below the whole figure
    ['1000', '0', '0', '0', '30', '80', '130', 0],  // all 300s
    ['0', '0', '0', '10', '30', '80', '130', 0],    // no hits
    ['0', '0', '0', '10', '30', '80', '130', 1],
    ['950', '40', '5', '5', '80', '30', '130', 0],  // windows out of order
    ['-1', '40', '5', '5', '30', '80', '130', 0],
    ['1.5', '40', '5', '5', '30', '80', '130', 0],
    ['0', '0', '0', '0', '30', '80', '130', 0],
  ];
  const expected = referenceCounts(rows);
  const shown = await page.evaluate(
      (rows, ids) => rows.map((row) => {
        ids.forEach((id, i) => {
          document.getElementById(id).value = row[i];
        });
        document.getElementById('count-misses').checked = row[7] === 1;
        document.getElementById('w50').dispatchEvent(new Event('input', {bubbles: true}));
        const text = (id) => document.getElementById(id).textContent;
        return Object.fromEntries([
          'answer-title', 'headline', 'estimate', 'fit', 'core', 'counted', 'summary', 'average',
          'message', 'deviation', 'x'
        ].map((id) => [id, text(id)]));
      }),
      rows, COUNT_IDS);
  const statusText = (s) => page.evaluate((s) => window.dorvel.statusText(s), Number(s));
  for (const [i, want] of expected.entries()) {
    const got = shown[i];
    const where = `${rows[i].join(' ')}: ${JSON.stringify(got)} ${JSON.stringify(want)}`;
    // A full combo's figure is the top of its range: "at most", never 0.00.
    const fullCombo = want.estimated === '0' && want.estimate === '0.00';
    assert.equal(
        got['answer-title'], fullCombo ? 'Timing deviation, at most' : 'Timing deviation, estimated',
        where);
    if (want.counted !== '0') {
      assert.ok(
          got.message.includes(`status ${want.counted}, ${await statusText(want.counted)}.`),
          where);
      assert.deepEqual([got.headline, got.deviation, got.counted], [DASH, DASH, ''], where);
      continue;
    }
    assert.ok(
        got.counted.startsWith(`These counts make ${percent(Number(want.accuracy))} over `), where);
    if (fullCombo) {
      assert.equal(got.headline, want.high, where);
      assert.ok(got.estimate.includes(`at most ${want.high} ms, with 99% confidence`), where);
    } else if (want.estimated === '0') {
      assert.equal(got.headline, want.estimate === 'inf' ? DASH : want.estimate, where);
      const range = want.high === 'inf' ? `from ${want.low} ms up, with no upper end` :
          want.low === '0.00' ? `up to ${want.high} ms` :
                                `${want.low} to ${want.high} ms`;
      assert.ok(got.estimate.endsWith(`99% range ${range}.`), where);
    } else {
      assert.equal(got.headline, DASH, where);
      assert.ok(
          got.message.includes(
              `No estimate: status ${want.estimated}, ${await statusText(want.estimated)}.`),
          where);
    }
    if (want.solved === '0') assert.deepEqual([got.deviation, got.x], [want.deviation, want.x], where);
    if (want.limit !== '-' && want.limit !== 'inf') {
      assert.equal(
          got.summary,
          `From that accuracy alone, the deviation is at most ${want.limit} ms, with 99% confidence.`,
          where);
    }
    if (want.averaging !== '-') assert.ok(got.average.includes(` ${want.averaging} ms `), where);
    // The fit check as a finding: where normal errors do not explain the
    // split, the core estimate times the bulk of the hits.
    if (!fullCombo && want.fitP !== '-' && want.coreStatus === '0' && want.estimate !== 'inf') {
      const coreHigh = /up to (\d+\.\d+) ms/.exec(got.core);
      if (Number(want.fitP) < 0.01 && want.core === '0.00') {
        assert.ok(coreHigh, where);
        assert.equal(
            got.fit,
            `A few hits far off: the bulk of the hits is timed at most ${
                Number(coreHigh[1]).toFixed(1)} ms; those few widen the overall figure to ${
                want.estimate1}.`,
            where);
      } else if (Number(want.fitP) < 0.01 && !(Number(want.core) < Number(want.estimate))) {
        assert.match(got.fit, /^Normal hit errors do not explain how these hits split/, where);
      } else if (Number(want.fitP) < 0.01) {
        assert.match(
            got.fit,
            new RegExp(`^A few hits far off: the bulk of the hits is timed at ${
                want.core1} ms; those few widen the overall figure to ${want.estimate1}\\.$`),
            where);
      } else {
        assert.match(got.fit, /^Nothing in how these hits split speaks against normal hit errors/, where);
      }
      if (want.core !== 'inf') assert.ok(got.core.includes(`: ${want.core} ms, 99% range `), where);
    }
  }

  // The address bar keeps the mode, and a reload opens on it.
  await page.focus('#n100');
  await retype(page, '41');
  await page.waitForFunction(() => new URLSearchParams(location.search).get('n100') === '41');
  const query = new URL(page.url()).searchParams;
  assert.equal(query.get('mode'), 'counts');
  assert.equal(query.has('accuracy'), false);
  await page.reload({waitUntil: 'load'});
  await page.evaluate(() => window.dorvel.ready);
  assert.deepEqual(
      await page.evaluate(
          (ids) =>
              [document.getElementById('mode-counts').checked,
               ...ids.map((id) => document.getElementById(id).value)],
          COUNT_IDS),
      [true, ...rows[rows.length - 1].slice(0, 7).map((v, i) => (i === 1 ? '41' : v))]);
  assert.deepEqual(errors, []);
});

test('the page opened from disk answers, loading nothing but its own files', async () => {
  const query = '?accuracy=0.95&circles=1000&w300=30&w100=80&w50=130';
  const {page, errors} = await openPage(browser, `file://${join(siteDir, 'index.html')}${query}`);
  const [native] = referenceLimits([[0.95, 1000, 30, 80, 130]]);
  assert.equal(await page.$eval('#headline', (e) => e.textContent), native.limit);
  assert.equal(await page.$eval('#deviation', (e) => e.textContent), '17.908436');
  assert.ok(await page.evaluate(() => document.getElementById('plot-marker') !== null));
  assert.deepEqual(errors, []);
});

// The words of a picture: its label's and its legend's texts.
function pictureWords(svg) {
  const words = (id) => {
    const start = svg.indexOf(`id="${id}"`);
    const end = svg.indexOf('</g>', start);
    return [...svg.slice(start, end).matchAll(/<text[^>]*>([^<]*)<\/text>/g)]
        .map((m) => m[1])
        .join(' ');
  };
  return {label: words('plot-label'), legend: words('plot-legend')};
}

test('the page\'s plot says what dorvel-cli curve --svg says, and marks the same figure',
     async () => {
       const cli = process.env.DORVEL_CLI;
       if (!cli) return;
       const dir = mkdtempSync(join(tmpdir(), 'dorvel-page-svg-'));
       const {page, errors} = await openPage(browser, site.url);
       try {
         for (const [target, circles] of [['0.95', '1000'], ['0.5', '37'], ['0.01', '1000']]) {
           const file = join(dir, 'curve.svg');
           const run = spawnSync(
               cli, ['curve', circles, '30', '80', '130', '--accuracy', target, '--svg', file],
               {encoding: 'utf8'});
           assert.equal(run.status, 0, run.stderr);
           const picture = readFileSync(file, 'utf8');
           await page.goto(
               `${site.url}?accuracy=${target}&circles=${circles}&w300=30&w100=80&w50=130`);
           await page.evaluate(() => window.dorvel.ready);
           const shown = await page.evaluate(() => document.getElementById('plot').outerHTML);
           const where = `${target} over ${circles}`;
           assert.deepEqual(pictureWords(shown), pictureWords(picture), where);
           const marked = (svg) => /data-deviation="([^"]+)"/.exec(svg)?.[1];
           assert.equal(marked(shown), marked(picture), where);
         }
       } finally {
         rmSync(dir, {recursive: true, force: true});
       }
       assert.deepEqual(errors, []);
     });

test('several plays: each play\'s estimate and the pooled one, as the library pools them',
     async () => {
       const {page, errors} = await openPage(browser, `${site.url}?mode=plays`);
       const typeIn = (text, misses = false) => page.evaluate((text, misses) => {
         document.getElementById('plays').value = text;
         document.getElementById('count-misses').checked = misses;
         document.getElementById('plays').dispatchEvent(new Event('input', {bubbles: true}));
         const rows = [...document.querySelectorAll('#plays-table tbody tr')].map(
             (tr) => [...tr.cells].map((td) => td.textContent));
         return {
           headline: document.getElementById('headline').textContent,
           estimate: document.getElementById('estimate').textContent,
           message: document.getElementById('message').textContent,
           rows,
         };
       }, text, misses);
       const pooled = (misses, plays) => {
         const run = spawnSync(
             reference, ['pool'], {input: `${misses} ${plays.flat().join(' ')}\n`, encoding: 'utf8'});
         assert.equal(run.status, 0, run.stderr);
         const [status, deviation, low, high] = run.stdout.trim().split(' ');
         return {status, deviation, low, high};
       };
       // Windows from the fields, or on the line; blank lines and comments skipped.
       const text = '950 40 5 5\n\n# a harder map\n900/80/15/5 25 70 115\n970,25,3,2';
       const plays = [[950, 40, 5, 5, 30, 80, 130], [900, 80, 15, 5, 25, 70, 115],
                      [970, 25, 3, 2, 30, 80, 130]];
       for (const misses of [false, true]) {
         const shown = await typeIn(text, misses);
         const want = pooled(misses ? 1 : 0, plays);
         assert.equal(want.status, '0');
         assert.equal(shown.headline, want.deviation, JSON.stringify(shown));
         assert.ok(shown.estimate.startsWith('The likeliest deviation shared by 3 plays, 3,000 circles; ' +
                                             `99% range ${want.low} to ${want.high} ms.`),
                   shown.estimate);
         assert.deepEqual(shown.rows.map((r) => r.slice(0, 3)), [
           ['1', '950/40/5/5', '30/80/130'], ['4', '900/80/15/5', '25/70/115'],
           ['5', '970/25/3/2', '30/80/130']
         ]);
       }
       // A full combo among the plays is "at most" its range's top, never 0.00.
       const combo = await typeIn('1000 0 0 0\n950 40 5 5');
       assert.match(combo.rows[0][3], /^at most \d+\.\d\d ms, every hit a 300$/, combo.rows[0][3]);
       assert.match(combo.rows[1][3], /^16\.50 ms, 99% range /, combo.rows[1][3]);
       // A line that is not a play names itself; a play the library refuses
       // makes the pooled estimate say its status.
       assert.equal((await typeIn('950 40 5 5\n950 40 5')).message,
                    'Line 2 has 3 numbers: a play is its four counts, optionally followed by its ' +
                        'three windows.');
       assert.equal((await typeIn('950 40 5 5\n950 x 5 5')).message, 'Line 2: "x" is not a number.');
       const refused = await typeIn('950 40 5 5\n950 40 5 5 80 30 130');
       assert.match(refused.message, /^No pooled estimate: status \d+, /);
       assert.equal(refused.rows.length, 2);
       assert.deepEqual(errors, []);
     });
