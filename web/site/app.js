// The calculator: reads the fields through the module (the reader of
// number texts that dorvel-cli shares) and says what they mean. From an
// accuracy: the limit of the deviation (99% confidence), the deviation that
// averages it, and in the details the classic formula's figure (the console
// program's answer, six decimals). From judgement counts: the estimate with
// its 99% range, the fit check with the core estimate, and the limit from
// the accuracy alone. From several plays: each play's estimate and the
// pooled one. The plot is the picture that `dorvel-cli curve --svg` draws,
// from the same library in the module. The values are kept in the address
// bar. The library's calls are the npm module's functions (functions.js,
// here as DorvelFunctions); window.dorvel is the page's interface for
// scripts: ready, solve, limit, statusText and parse.
'use strict';

(() => {
  const ACCURACY_FIELDS = [
    {id: 'accuracy', name: 'the target accuracy', percent: true, initial: '0.95'},
    {id: 'circles', name: 'the number of circles', percent: false, initial: '1000'},
  ];
  const COUNT_FIELDS = [
    {id: 'n300', name: 'the number of 300s', percent: false, initial: '950'},
    {id: 'n100', name: 'the number of 100s', percent: false, initial: '40'},
    {id: 'n50', name: 'the number of 50s', percent: false, initial: '5'},
    {id: 'nmiss', name: 'the number of misses', percent: false, initial: '5'},
  ];
  const WINDOW_FIELDS = [
    {id: 'w300', name: 'the 300 window', percent: false, initial: '30'},
    {id: 'w100', name: 'the 100 window', percent: false, initial: '80'},
    {id: 'w50', name: 'the 50 window', percent: false, initial: '130'},
  ];
  const FIELDS = [...ACCURACY_FIELDS, ...COUNT_FIELDS, ...WINDOW_FIELDS];
  const PLAYS_INITIAL = '950 40 5 5\n900 80 15 5\n970 25 3 2';
  // What the module's field reader returns.
  const FIELD_NUMBER = 0;
  const FIELD_EMPTY = 1;
  const FIELD_TOO_LONG = 3;
  const FIELD_COMMA = 4;
  // Statuses with a hint for the player beside the status text: what to
  // change, where the text alone does not say it.
  const HINTS = {
    22: 'Try a lower target or wider windows.',
  };
  // The plot's marks (plot/src/plot.h's Mark).
  const MARK = {none: 0, limit: 1, estimate: 2, atMost: 3};
  // The fit check's level: below it, normal errors do not explain the split.
  const FIT_LEVEL = 0.01;
  const DASH = '\u2014';
  const TITLES = {
    accuracy: 'Timing deviation, at most',
    counts: 'Timing deviation, estimated',
    plays: 'Timing deviation over these plays',
  };

  // The module's instance, for the page's field reader, formatting and
  // plot, and the npm module's functions over it.
  let module = null;
  let dorvel = null;

  function requireModule() {
    if (module === null)
      throw new Error('dorvel: the module is not loaded yet; await dorvel.ready');
    return module;
  }

  const api = {
    ready: null,
    // The library's dorvel_solve: {status, x}, x the exact double when the
    // status is 0 and null otherwise.
    solve(accuracy, circles, w300, w100, w50) {
      requireModule();
      return dorvel.solve(
          Number(accuracy), Number(circles), Number(w300), Number(w100), Number(w50));
    },
    // The library's dorvel_limit: {status, deviation}.
    limit(accuracy, circles, w300, w100, w50) {
      requireModule();
      return dorvel.limit(
          Number(accuracy), Number(circles), Number(w300), Number(w100), Number(w50));
    },
    statusText(status) {
      requireModule();
      return dorvel.statusText(Number(status));
    },
    // A text read as the fields read it (as strtod reads a number, blanks
    // around it allowed, and with percent a trailing "%"): the number, or
    // null when the text is not one number.
    parse(text, percent = false) {
      requireModule();
      const {status, value} = readField(String(text), percent);
      return status === FIELD_NUMBER ? value : null;
    },
  };
  window.dorvel = api;

  // A field's text as the console program reads a number: {status, value,
  // hint}. The module reads it by its length, so that a NUL in it is not
  // taken for its end.
  function readField(text, allowPercent) {
    const m = module;
    const capacity = m._dorvel_text_capacity();
    const length = m.lengthBytesUTF8(text);
    if (length >= capacity) return {status: FIELD_TOO_LONG, value: NaN, hint: ''};
    m.stringToUTF8(text, m._dorvel_text_buffer(), capacity);
    const status = m._dorvel_parse_field(length, allowPercent ? 1 : 0);
    return {
      status,
      value: status === FIELD_NUMBER ? m._dorvel_parsed_value() : NaN,
      hint: status === FIELD_COMMA ? m.UTF8ToString(m._dorvel_parsed_hint()) : '',
    };
  }

  function capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); }

  // A hint of the module as a sentence of the page.
  function sentence(text) { return `${capital(text)}.`; }

  function fixed(value, decimals) {
    return module.UTF8ToString(module._dorvel_fixed(value, decimals));
  }

  function fixed6(value) { return fixed(value, 6); }

  function percentText(fraction) { return `${Number((fraction * 100).toPrecision(6))}%`; }

  const countFormat = new Intl.NumberFormat('en-US', {maximumSignificantDigits: 6});
  const SUPERSCRIPTS = {
    '-': '\u207b',
    0: '\u2070',
    1: '\u00b9',
    2: '\u00b2',
    3: '\u00b3',
    4: '\u2074',
    5: '\u2075',
    6: '\u2076',
    7: '\u2077',
    8: '\u2078',
    9: '\u2079'
  };

  // Up to a billion with its thousands separated; beyond, as a power of ten
  // (1e300 as "1 × 10³⁰⁰"), where the digits would fill lines.
  function countText(count) {
    if (!(Math.abs(count) >= 1e9)) return countFormat.format(count);
    const [mantissa, exponent] = count.toExponential(5).split('e');
    const power = [...exponent.replace('+', '')].map((c) => SUPERSCRIPTS[c]).join('');
    return `${Number(mantissa)} \u00d7 10${power}`;
  }

  function circlesText(circles) {
    if (circles === Infinity) return 'unlimited circles';
    return `${countText(circles)} ${circles === 1 ? 'circle' : 'circles'}`;
  }

  const elements = {};
  let plotWidth = 640;

  // Puts an answer, or a dash and a message, on the page. tone 'problem'
  // marks the message as what stops the answer; 'note' as a remark.
  function show({
    title,
    headline = DASH,
    x = DASH,
    deviation = DASH,
    message = '',
    tone = 'note',
    summary = '',
    estimate = '',
    counted = '',
    average = '',
    fit = '',
    core = '',
    plays = null,
  }) {
    elements.title.textContent = title;
    elements.headline.textContent = headline;
    elements.unit.hidden = headline === DASH || headline === 'any';
    elements.x.textContent = x;
    elements.deviation.textContent = deviation;
    elements.message.textContent = message;
    elements.message.classList.toggle('is-problem', tone === 'problem');
    for (const [id, text] of Object.entries({summary, estimate, counted, average, fit, core})) {
      elements[id].textContent = text;
    }
    showPlays(plays);
  }

  // Each play's line of the several plays' table, or none.
  function showPlays(rows) {
    elements.playsTable.hidden = rows === null;
    const body = elements.playsTable.tBodies[0];
    body.replaceChildren();
    for (const row of rows ?? []) {
      const tr = document.createElement('tr');
      for (const text of row) {
        const td = document.createElement('td');
        td.textContent = text;
        tr.append(td);
      }
      body.append(tr);
    }
  }

  // The fields' values and the first problem ('' when there is none).
  function readFields(fields) {
    const values = [];
    let problem = '';
    for (const field of fields) {
      const input = elements[field.id];
      const {status, value, hint} = readField(input.value, field.percent);
      const bad = status !== FIELD_NUMBER;
      input.setAttribute('aria-invalid', bad ? 'true' : 'false');
      if (bad && problem === '') problem = fieldProblem(capital(field.name), status, hint);
      values.push(value);
    }
    return {values, problem};
  }

  function fieldProblem(name, status, hint) {
    if (status === FIELD_EMPTY) return `Enter ${name.charAt(0).toLowerCase()}${name.slice(1)}.`;
    if (status === FIELD_TOO_LONG) return `${name} is too long to be read.`;
    if (status === FIELD_COMMA) return `${name} is not a number: ${hint}.`;
    return `${name} is not a number.`;
  }

  // A target above 1 is passed on as typed, as the console program does;
  // the likely slip is a percentage without its sign, which the hint that
  // every front end gives shows.
  function aboveOneText(accuracy) {
    if (!(accuracy > 1)) return '';
    if (elements.accuracy.value.includes('%')) return 'An accuracy goes up to 100%.';
    return sentence(module.UTF8ToString(module._dorvel_target_hint(accuracy)));
  }

  // A failed status as the page words it: "No answer: status 22, <its text>."
  function failure(lead, status) { return `${lead}: status ${status}, ${api.statusText(status)}.`; }

  // The deviation at which a player averages the accuracy: the limit with
  // unlimited circles, '' when there is none.
  function averageText(accuracy, windows) {
    const {status, deviation} = dorvel.limit(accuracy, Infinity, ...windows);
    if (status !== 0 || !Number.isFinite(deviation) || !(deviation > 0)) return '';
    return `A player with a deviation of ${fixed(deviation, 2)} ms averages ` +
        `${percentText(accuracy)}.`;
  }

  // The classic formula's figure for the details: the console program's
  // answer (x and s = 1/x, six decimals), or the failed status.
  function classic(accuracy, circles, windows) {
    const {status, x} = api.solve(accuracy, circles, ...windows);
    if (status !== 0) return {status, shown: {}};
    return {status, x, shown: {x: fixed6(x), deviation: fixed6(1 / x)}};
  }

  // What an accuracy over circles says: the limit, the averaging deviation
  // and the classic figure: the fields of show() and the plot's mark.
  function limitAnswer(accuracy, circles, windows) {
    if (accuracy <= 0) {
      return {shown: {headline: 'any', message: 'An accuracy of 0 or below is met at every ' +
          'deviation: it sets no upper limit.'}, mark: null};
    }
    const old = classic(accuracy, circles, windows);
    const {status, deviation} = dorvel.limit(accuracy, circles, ...windows);
    const notes = [];
    if (old.status !== 0) notes.push(failure('The classic formula gives no figure', old.status));
    if (status !== 0) {
      const text = [failure('No answer', status), HINTS[status], ...notes].filter(Boolean);
      return {shown: {...old.shown, message: text.join(' '), tone: 'problem'}, mark: null};
    }
    return {
      shown: {
        ...old.shown,
        headline: fixed(deviation, 2),
        message: notes.join(' '),
        summary: `With ${percentText(accuracy)} over ${circlesText(circles)}, the deviation is ` +
            `at most ${fixed(deviation, 2)} ms, with 99% confidence.`,
        average: averageText(accuracy, windows),
      },
      mark: {mark: MARK.limit, deviation, classicX: old.status === 0 ? old.x : NaN},
    };
  }

  function answerAccuracy([accuracy, circles], windows) {
    const {shown, mark} = limitAnswer(accuracy, circles, windows);
    const hint = aboveOneText(accuracy);
    if (hint) shown.message = [shown.message, hint].filter(Boolean).join(' ');
    return {shown: {title: TITLES.accuracy, ...shown}, plot: {accuracy, circles, windows, mark}};
  }

  // The estimate's range as words: its low end may be 0 (all 300s), its
  // high end unbounded.
  function rangeText(low, high) {
    if (high === Infinity) return `99% range from ${fixed(low, 2)} ms up, with no upper end`;
    if (low === 0) return `99% range up to ${fixed(high, 2)} ms`;
    return `99% range ${fixed(low, 2)} to ${fixed(high, 2)} ms`;
  }

  // The fit check as a finding: where normal errors do not explain the
  // split, what that means for the figure (a few hits far off widen it),
  // with the core estimate; else that the split does not speak against
  // them (which is not proof that they hold).
  function fitText(fit) {
    if (!(fit.fitDf > 0) || fit.coreStatus !== 0 || !Number.isFinite(fit.deviation)) return '';
    if (fit.fitP < FIT_LEVEL && fit.core === 0) {
      // No 100s: the split says only how small the bulk's deviation is.
      return `A few hits far off: the bulk of the hits is timed at most ${
          fixed(fit.coreHigh, 1)} ms; those few widen the overall figure to ${
          fixed(fit.deviation, 1)}.`;
    }
    if (fit.fitP < FIT_LEVEL && fit.core < fit.deviation) {
      return `A few hits far off: the bulk of the hits is timed at ${fixed(fit.core, 1)} ms; ` +
          `those few widen the overall figure to ${fixed(fit.deviation, 1)}.`;
    }
    if (fit.fitP < FIT_LEVEL) {
      return 'Normal hit errors do not explain how these hits split (fit check ' +
          `p = ${Number(fit.fitP.toPrecision(2))}).`;
    }
    return 'Nothing in how these hits split speaks against normal hit errors (fit check ' +
        `p = ${Number(fit.fitP.toPrecision(2))}).`;
  }

  function coreText(fit) {
    if (fit.coreStatus !== 0 || !Number.isFinite(fit.core)) return '';
    return `The bulk of the hits, from how the 300s and 100s split: ${fixed(fit.core, 2)} ms, ` +
        `${rangeText(fit.coreLow, fit.coreHigh)}.`;
  }

  function answerCounts(counts, windows) {
    const title = TITLES.counts;
    const {status: countedStatus, accuracy, circles} = dorvel.countsAccuracy(...counts);
    if (countedStatus !== 0) {
      return {
        shown: {title, message: failure('No answer', countedStatus), tone: 'problem'},
        plot: null
      };
    }
    const countMisses = elements.countMisses.checked;
    const fit = dorvel.estimateFit(...counts, ...windows, {countMisses});
    const limit = limitAnswer(accuracy, circles, windows);
    const shown = {
      ...limit.shown,
      title,
      headline: DASH,
      counted: `These counts make ${percentText(accuracy)} over ${circlesText(circles)}.`,
      summary: limit.mark ? `From that accuracy alone, the deviation is at most ` +
              `${fixed(limit.mark.deviation, 2)} ms, with 99% confidence.` :
                            '',
    };
    let mark = null;
    if (fit.status !== 0) {
      shown.message = [failure('No estimate', fit.status), shown.message].filter(Boolean).join(' ');
    } else if (fit.deviation === Infinity) {
      // Counts spread wider than any normal error explains.
      shown.estimate = `No finite deviation explains these counts best; ${
          rangeText(fit.low, fit.high)}.`;
    } else if (fit.low === 0 && fit.deviation === 0) {
      // Every hit a 300: the estimate is 0, and what the counts say is the
      // top of the range.
      shown.title = 'Timing deviation, at most';
      shown.headline = fixed(fit.high, 2);
      shown.estimate = `Every hit a 300: the deviation is at most ${fixed(fit.high, 2)} ms, ` +
          'with 99% confidence (the top of the 99% range).';
      mark = {mark: MARK.atMost, deviation: fit.high, low: fit.low, high: fit.high};
    } else {
      shown.headline = fixed(fit.deviation, 2);
      shown.estimate = `The likeliest deviation for these counts; ${rangeText(fit.low, fit.high)}.`;
      shown.fit = fitText(fit);
      shown.core = coreText(fit);
      mark = {mark: MARK.estimate, deviation: fit.deviation, low: fit.low, high: fit.high};
    }
    return {shown, plot: {accuracy, circles, windows, mark}};
  }

  // The plays' text: one play a line, its four counts and optionally its
  // three windows (else the windows' fields), separated by blanks, commas,
  // semicolons or slashes; blank lines and lines from "#" are skipped.
  // {plays: [{line, values}], problem}.
  function readPlays(text, windows) {
    const plays = [];
    const lines = text.split('\n');
    for (const [i, line] of lines.entries()) {
      const body = line.replace(/#.*/, '').trim();
      if (body === '') continue;
      const where = `Line ${i + 1}`;
      const tokens = body.split(/[\s,;/]+/);
      if (tokens.length !== 4 && tokens.length !== 7) {
        return {
          plays,
          problem: `${where} has ${tokens.length} numbers: a play is its four counts, ` +
              'optionally followed by its three windows.'
        };
      }
      const values = [];
      for (const token of tokens) {
        const {status, value, hint} = readField(token, false);
        if (status !== FIELD_NUMBER) {
          return {plays, problem: fieldProblem(`${where}: "${token}"`, status, hint)};
        }
        values.push(value);
      }
      if (values.length === 4 && windows === null) {
        return {plays, problem: `${where} has no windows: give them on the line or in the fields.`};
      }
      plays.push({line: i + 1, values: values.length === 7 ? values : [...values, ...windows]});
    }
    if (plays.length === 0) return {plays, problem: 'Enter a play a line: its four counts.'};
    return {plays, problem: ''};
  }

  function answerPlays(text, windows) {
    const title = TITLES.plays;
    const {plays, problem} = readPlays(text, windows);
    if (problem) return {shown: {title, message: problem, tone: 'problem'}, plot: null};
    const countMisses = elements.countMisses.checked;
    const pool = new dorvel.Pool({countMisses});
    try {
      const rows = plays.map(({line, values}) => {
        pool.add(...values);
        const one = dorvel.estimate(...values, {countMisses});
        const figure = one.status !== 0 ? `status ${one.status}, ${api.statusText(one.status)}` :
            one.deviation === Infinity ? `no finite figure; ${rangeText(one.low, one.high)}` :
            // A full combo's figure is the top of its range, as the counts mode says.
            one.deviation === 0 ? `at most ${fixed(one.high, 2)} ms, every hit a 300` :
                                  `${fixed(one.deviation, 2)} ms, ${rangeText(one.low, one.high)}`;
        return [String(line), values.slice(0, 4).join('/'), values.slice(4).join('/'), figure];
      });
      const pooled = pool.estimate();
      const shown = {title, plays: rows, headline: DASH};
      const over = `${countText(pooled.plays)} ${pooled.plays === 1 ? 'play' : 'plays'}, ` +
          `${circlesText(pooled.circles)}`;
      if (pooled.status !== 0) {
        shown.message = failure('No pooled estimate', pooled.status);
        shown.tone = 'problem';
      } else if (pooled.deviation === 0) {
        shown.headline = fixed(pooled.high, 2);
        shown.title = 'Timing deviation over these plays, at most';
        shown.estimate = `Pooled over ${over}: every hit a 300; ${rangeText(0, pooled.high)}.`;
      } else {
        if (Number.isFinite(pooled.deviation)) shown.headline = fixed(pooled.deviation, 2);
        shown.estimate = `The likeliest deviation shared by ${over}; ${
            rangeText(pooled.low, pooled.high)}.`;
        if (pooled.coreStatus === 0 && Number.isFinite(pooled.core)) {
          shown.core = `The bulk of the hits, from how the 300s and 100s split: ${
              fixed(pooled.core, 2)} ms, ${rangeText(pooled.coreLow, pooled.coreHigh)}.`;
        }
      }
      return {shown, plot: null};
    } finally {
      pool.free();
    }
  }

  function drawPlot(plot) {
    const m = module;
    const counts = elements.modeCounts.checked;
    let svg;
    if (plot === null) {
      const note = counts ? 'The plot waits for the counts and windows.' :
                            'The plot waits for five numbers.';
      svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${plotWidth} 120">` +
          `<text class="plot-note" x="${plotWidth / 2}" y="60" text-anchor="middle">${note}</text></svg>`;
    } else {
      const {accuracy, circles, windows, mark} = plot;
      svg = m.UTF8ToString(m._dorvel_wasm_plot(
          mark?.mark ?? MARK.none, circles, ...windows, accuracy, mark?.deviation ?? NaN,
          mark?.low ?? NaN, mark?.high ?? NaN, mark?.classicX ?? NaN, 0, plotWidth));
    }
    // The module's own text, which escapes every word it writes.
    elements.plotFrame.innerHTML = svg;
    const picture = elements.plotFrame.firstElementChild;
    picture.id = 'plot';
    picture.setAttribute('role', 'img');
    picture.setAttribute('aria-labelledby', 'plot-caption');
    picture.setAttribute('aria-describedby', 'summary');
    if (plot !== null) elements.plotCircles.textContent = circlesText(plot.circles);
  }

  function currentMode() {
    if (elements.modeCounts.checked) return 'counts';
    if (elements.modePlays.checked) return 'plays';
    return 'accuracy';
  }

  function modeFields(mode) {
    if (mode === 'counts') return [...COUNT_FIELDS, ...WINDOW_FIELDS];
    if (mode === 'plays') return WINDOW_FIELDS;
    return [...ACCURACY_FIELDS, ...WINDOW_FIELDS];
  }

  function update() {
    const mode = currentMode();
    const {values, problem} = readFields(modeFields(mode));
    scheduleAddress();
    if (mode === 'plays') {
      // Windows on every line make the fields' windows unneeded.
      const windows = problem === '' ? values : null;
      const answer = answerPlays(elements.plays.value, windows);
      show(answer.shown);
      return;
    }
    if (problem !== '') {
      show({title: TITLES[mode], message: problem, tone: 'problem'});
      drawPlot(null);
      return;
    }
    const windows = values.slice(-3);
    const answer = mode === 'counts' ? answerCounts(values.slice(0, 4), windows) :
                                       answerAccuracy(values.slice(0, 2), windows);
    show(answer.shown);
    drawPlot(answer.plot);
  }

  // Shows the fields of the chosen mode.
  function showMode() {
    const mode = currentMode();
    elements.accuracyFields.hidden = mode !== 'accuracy';
    elements.countsFields.hidden = mode !== 'counts';
    elements.playsFields.hidden = mode !== 'plays';
    elements.missesOption.hidden = mode === 'accuracy';
    elements.plotCard.hidden = mode === 'plays';
    // Plays have no one accuracy, so no classic figure; with counts the
    // limit is the secondary line.
    elements.classicDetails.hidden = mode === 'plays';
    elements.classicLimit.textContent = mode === 'counts' ?
        'The limit from that accuracy, above, holds in at least 99%.' :
        'The figure above is the limit, which holds in at least 99%.';
  }

  // The address bar holds the mode and its fields' texts as typed, so that
  // a link or a reload opens on them. It is written once typing pauses:
  // writing it takes the browser longer than the whole answer and plot.
  const ADDRESS_DELAY_MS = 250;
  let addressTimer = 0;

  function scheduleAddress() {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(saveToAddress, ADDRESS_DELAY_MS);
  }

  function saveToAddress() {
    clearTimeout(addressTimer);
    const mode = currentMode();
    const query = new URLSearchParams();
    if (mode !== 'accuracy') query.set('mode', mode);
    for (const field of modeFields(mode)) query.set(field.id, elements[field.id].value);
    if (mode === 'plays') query.set('plays', elements.plays.value);
    if (mode !== 'accuracy' && elements.countMisses.checked) query.set('misses', '1');
    const address = `${location.pathname}?${query}`;
    // A page opened from disk may not rewrite its address in every browser.
    try {
      history.replaceState(null, '', address);
    } catch {
      // The link below still carries the values.
    }
    elements.share.href = address;
  }

  function loadFromAddress() {
    const query = new URLSearchParams(location.search);
    for (const field of FIELDS) {
      elements[field.id].value = query.has(field.id) ? query.get(field.id) : field.initial;
    }
    elements.plays.value = query.has('plays') ? query.get('plays') : PLAYS_INITIAL;
    const mode = query.get('mode');
    elements.modeCounts.checked = mode === 'counts';
    elements.modePlays.checked = mode === 'plays';
    elements.modeAccuracy.checked = mode !== 'counts' && mode !== 'plays';
    elements.countMisses.checked = query.get('misses') === '1';
    showMode();
  }

  function start() {
    for (const field of FIELDS) elements[field.id] = document.getElementById(field.id);
    const ids = [
      'headline', 'x', 'deviation', 'message', 'summary', 'estimate', 'counted', 'average', 'fit',
      'core', 'share', 'plays'
    ];
    for (const id of ids) elements[id] = document.getElementById(id);
    Object.assign(elements, {
      title: document.getElementById('answer-title'),
      unit: document.getElementById('headline-unit'),
      modeAccuracy: document.getElementById('mode-accuracy'),
      modeCounts: document.getElementById('mode-counts'),
      modePlays: document.getElementById('mode-plays'),
      accuracyFields: document.getElementById('accuracy-fields'),
      countsFields: document.getElementById('counts-fields'),
      playsFields: document.getElementById('plays-fields'),
      missesOption: document.getElementById('misses-option'),
      countMisses: document.getElementById('count-misses'),
      plotCard: document.querySelector('.plot-card'),
      classicDetails: document.getElementById('classic-details'),
      classicLimit: document.getElementById('classic-limit'),
      plotFrame: document.getElementById('plot-frame'),
      plotCircles: document.getElementById('plot-circles'),
      playsTable: document.getElementById('plays-table'),
    });
    loadFromAddress();
    document.getElementById('inputs').addEventListener('submit', (event) => event.preventDefault());

    // The module with its WebAssembly inside and the npm module's functions,
    // both plain scripts, so that the page also runs opened from disk.
    const functions = window.DorvelFunctions;
    api.ready = Promise.resolve().then(() => window.createDorvelModule()).then((loaded) => {
      functions.attach(loaded);
      module = loaded;
      dorvel = functions.api;
      for (const field of FIELDS) elements[field.id].addEventListener('input', update);
      elements.plays.addEventListener('input', update);
      for (const input of
               [elements.modeAccuracy, elements.modeCounts, elements.modePlays,
                elements.countMisses]) {
        input.addEventListener('change', () => {
          showMode();
          update();
        });
      }
      window.addEventListener('pagehide', saveToAddress);
      // The plot is laid out in its own pixels: a new width draws it anew.
      plotWidth = Math.round(elements.plotFrame.getBoundingClientRect().width) || plotWidth;
      new ResizeObserver(([entry]) => {
        const width = Math.round(entry.contentRect.width);
        if (width > 0 && width !== plotWidth) {
          plotWidth = width;
          update();
        }
      }).observe(elements.plotFrame);
      update();
      return api;
    });
    api.ready.catch((error) => {
      show({title: TITLES[currentMode()], message: `The solver could not be loaded: ${error}`, tone: 'problem'});
    });
  }

  start();
})();
