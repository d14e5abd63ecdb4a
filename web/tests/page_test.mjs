// The calculator page in headless Chromium: its answers against the console
// program's, digit for digit, and the page as a player uses it.
//
// Environment (set by ctest): DORVEL_WEB_SITE the built site, DORVEL_PROGRAM
// the console program, DORVEL_REFERENCE web_reference. Exits with 77 when
// Chromium, puppeteer-core or the site is missing.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {
  launchBrowser, loadPuppeteer, openPage, screenshotDir, serveSite, skip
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
    } else if (failed) {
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

// The plot's marker: where it is, and where the upper-limit curve and the
// target line cross its column, all in the svg's coordinates.
async function marker(page) {
  return page.evaluate(() => {
    const circle = document.getElementById('plot-marker');
    if (!circle) return null;
    const cx = Number(circle.getAttribute('cx'));
    const points = document.getElementById('plot-upper')
                       .getAttribute('d')
                       .split(/[ML]/)
                       .filter(Boolean)
                       .map((p) => p.split(',').map(Number));
    const k = points.findIndex(([x]) => x >= cx);
    const [[x0, y0], [x1, y1]] = [points[k - 1], points[k]];
    return {
      cx,
      cy: Number(circle.getAttribute('cy')),
      curveY: y0 + ((y1 - y0) * (cx - x0)) / (x1 - x0),
      targetY: Number(document.getElementById('plot-target').getAttribute('y1')),
      deviation: Number(circle.dataset.deviation),
      label: document.getElementById('plot-label').textContent,
    };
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
  // The point is the crossing of the upper limit with the target, the
  // main figure, a little off the solve's last point.
  const {x} = await page.evaluate(() => window.dorvel.solve(0.975, 500, 25.5, 70, 115));
  const headline = await page.evaluate(() => document.getElementById('headline').textContent);
  assert.ok(Math.abs(point.deviation * x - 1) < 1e-4, `${point.deviation} against ${1 / x}`);
  assert.equal(point.label, `${headline} ms`);
  assert.ok(Math.abs(point.cy - point.targetY) < 0.01, JSON.stringify(point));
  assert.ok(Math.abs(point.curveY - point.cy) < 1.5, JSON.stringify(point));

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

test('the page loads only its own files, under 300 KB, and is shot at two widths', async () => {
  const before = site.served.bytes;
  const {page, errors} = await openPage(browser, site.url);
  const bytes = site.served.bytes - before;
  console.log(`# the page transferred ${bytes} bytes`);
  assert.ok(bytes < 300 * 1024, `${bytes} bytes`);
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

test('the answer says what the number is: an upper limit, and the averaging deviation', async () => {
  const {page, errors} = await openPage(browser, site.url);
  const card = await answerCard(page);
  assert.doesNotMatch(card.tagline, /must|reach/);
  assert.deepEqual({...card, tagline: undefined, gapBelow: undefined}, {
    tagline: undefined,
    headline: '17.91',
    summary: 'With 95% over 1,000 circles, the player\'s deviation is at most 17.91 ms, ' +
        'with 99% confidence.',
    average: 'A player with a deviation of 16.66 ms averages 95%.',
    message: '',
    deviation: '17.908436',
    gapBelow: undefined,
  });
  // The card ends below its link (its padding, no empty stretch).
  assert.ok(card.gapBelow < 30, `${card.gapBelow} px below the link`);

  // Circles beyond a billion as a power of ten, not 301 digits.
  const cases = [
    ['?accuracy=0.95&circles=1e300&w300=30&w100=80&w50=130', /over 1 × 10³⁰⁰ circles, /],
    ['?accuracy=0.95&circles=123456789&w300=30&w100=80&w50=130', /over 123,457,000 circles, /],
    // The status text says what is wrong; the page's hint adds only what it
    // does not say.
    [
      '?accuracy=1.5&circles=1000&w300=10&w100=20&w50=30',
      /^No answer: status 22, the search found no timing deviation that reaches the target: it lies above what these windows allow\. The target accuracy is a fraction between 0 and 1: 1\.5% is 0\.015\.$/
    ],
  ];
  for (const [query, expected] of cases) {
    await page.goto(`${site.url}${query}`, {waitUntil: 'load'});
    await page.evaluate(() => window.dorvel.ready);
    const shown = await answerCard(page);
    assert.match(shown.summary || shown.message, expected, query);
    assert.ok(shown.summary.length < 120, shown.summary);
  }

  // The main figure is where the upper limit meets the target; the
  // console's answer, the search's last point, stays in the details.
  await page.goto(`${site.url}?accuracy=0.01&circles=1000&w300=30&w100=80&w50=130`);
  await page.evaluate(() => window.dorvel.ready);
  const far = await answerCard(page);
  assert.deepEqual([far.headline, far.deviation], ['7919.36', '8192.000000']);
  assert.match(far.summary, /is at most 7919\.36 ms, /);
  assert.deepEqual(errors, []);
});

// Every text of the plot inside the drawing, the deviation labels apart
// from each other, the score axis's top label and the note above 100%.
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
    return {
      outside: outside.map((b) => b.text),
      overlapping: overlapping.map((b) => b.text),
      topScore: scores[scores.length - 1]?.text,
      above: document.getElementById('plot-above')?.textContent ?? null,
      marker: document.getElementById('plot-marker') !== null,
    };
  });
}

test(
    'the plot stays within 0-100%, says where the limit leaves it, and its labels fit',
    async () => {
      const {page, errors} = await openPage(browser, site.url);
      // [target, circles, note above 100%, or undefined where the curve's
      // points may pass over the limit's hair above 100%]
      const cases = [
        ['0.01', '1000', undefined],
        ['0.3', '1000', undefined],
        ['0.95', '1000', /^Upper limit above 100% at [\d.]+–[\d.]+ ms \(cut off\)$/],
        ['0.9999', '1000', undefined],
        ['0.95', '10', /^Upper limit above 100% at 6–32 ms \(cut off\)$/],
        ['0.95', '1e300', null],
      ];
      for (const width of [1200, 390]) {
        await page.setViewport({width, height: 900});
        for (const [target, circles, above] of cases) {
          await page.goto(
              `${site.url}?accuracy=${target}&circles=${circles}&w300=30&w100=80&w50=130`);
          await page.evaluate(() => window.dorvel.ready);
          const where = `${target} over ${circles} at ${width} px`;
          const got = await plotLayout(page);
          assert.deepEqual(got.outside, [], where);
          assert.deepEqual(got.overlapping, [], where);
          assert.equal(got.topScore, '100%', where);
          assert.ok(got.marker, where);
          if (above === null) {
            assert.equal(got.above, null, where);
          } else if (above !== undefined) {
            assert.match(got.above ?? '', above, where);
          }
        }
      }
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
    'x', 'averaging'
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
          'headline', 'estimate', 'counted', 'summary', 'average', 'message', 'deviation', 'x'
        ].map((id) => [id, text(id)]));
      }),
      rows, COUNT_IDS);
  const statusText = (s) => page.evaluate((s) => window.dorvel.statusText(s), Number(s));
  for (const [i, want] of expected.entries()) {
    const got = shown[i];
    const where = `${rows[i].join(' ')}: ${JSON.stringify(got)} ${JSON.stringify(want)}`;
    if (want.counted !== '0') {
      assert.ok(
          got.message.includes(`status ${want.counted}, ${await statusText(want.counted)}.`),
          where);
      assert.deepEqual([got.headline, got.deviation, got.counted], [DASH, DASH, ''], where);
      continue;
    }
    assert.ok(
        got.counted.startsWith(`These counts make ${percent(Number(want.accuracy))} over `), where);
    if (want.estimated === '0') {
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
    if (want.solved === '0') {
      assert.deepEqual([got.deviation, got.x], [want.deviation, want.x], where);
      assert.match(got.summary, /the player's deviation is at most [\d.]+ ms, with 99% confidence/);
    }
    if (want.averaging !== '-') assert.ok(got.average.includes(` ${want.averaging} ms `), where);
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
