// The calculator: reads the fields through the module (the reader of
// number texts that dorvel-cli shares), solves, shows the deviation with two
// decimals and, in the details, x and the deviation with the console
// program's six; from judgement counts also the accuracy they make and the
// estimate with its 99% range. It draws the plot and keeps the values in the
// address bar. The library's calls are the npm module's functions
// (functions.js); window.dorvel is the page's interface for scripts: ready,
// solve, statusText and parse.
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
  const CURVE_POINTS = 160;
  const DASH = '\u2014';

  // The module's instance, for the page's field reader and formatting, and
  // the npm module's functions over it.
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

  // A hint of the module as a sentence of the page.
  function sentence(text) { return `${capital(text)}.`; }

  function fixed(value, decimals) {
    return module.UTF8ToString(module._dorvel_fixed(value, decimals));
  }

  function fixed6(value) { return fixed(value, 6); }

  function curve(circles, w300, w100, w50, sMax) {
    const points = [];
    for (let i = 1; i <= CURVE_POINTS; ++i) {
      const s = (sMax * i) / CURVE_POINTS;
      const {status, accuracy} = dorvel.accuracy(1 / s, circles, w300, w100, w50);
      points.push([s, status === 0 ? accuracy : NaN]);
    }
    return points;
  }

  const elements = {};
  let plotWidth = 640;

  // Puts an answer, or a dash and a message, on the page. tone 'problem'
  // marks the message as what stops the answer; 'note' as a remark.
  function show({
    title = 'Timing deviation, at most',
    headline = DASH,
    x = DASH,
    deviation = DASH,
    message = '',
    tone = 'note',
    summary = '',
    estimate = '',
    counted = '',
    average = ''
  }) {
    elements.title.textContent = title;
    elements.headline.textContent = headline;
    elements.unit.hidden = headline === DASH || headline === 'any';
    elements.x.textContent = x;
    elements.deviation.textContent = deviation;
    elements.message.textContent = message;
    elements.message.classList.toggle('is-problem', tone === 'problem');
    elements.summary.textContent = summary;
    elements.estimate.textContent = estimate;
    elements.counted.textContent = counted;
    elements.average.textContent = average;
  }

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

  // The fields' values and the first problem ('' when there is none).
  function readFields(fields) {
    const values = [];
    let problem = '';
    for (const field of fields) {
      const input = elements[field.id];
      const {status, value, hint} = readField(input.value, field.percent);
      const bad = status !== FIELD_NUMBER;
      input.setAttribute('aria-invalid', bad ? 'true' : 'false');
      if (bad && problem === '') {
        problem = status === FIELD_EMPTY ? `Enter ${field.name}.` :
            status === FIELD_TOO_LONG ? `${capital(field.name)} is too long to be read.` :
            status === FIELD_COMMA ? `${capital(field.name)} is not a number: ${hint}.` :
                                     `${capital(field.name)} is not a number.`;
      }
      values.push(value);
    }
    return {values, problem};
  }

  // A target above 1 is passed on as typed, as the console program does;
  // the likely slip is a percentage without its sign, which the hint that
  // every front end gives shows.
  function aboveOneText(accuracy) {
    if (!(accuracy > 1)) return '';
    if (elements.accuracy.value.includes('%')) return 'An accuracy goes up to 100%.';
    return sentence(module.UTF8ToString(module._dorvel_target_hint(accuracy)));
  }

  // The deviation at which a player averages the accuracy: the model with
  // unlimited circles meeting it, null when it does not.
  function averagingDeviation(accuracy, windows) {
    const {status, deviation} = dorvel.bound(accuracy, Infinity, ...windows);
    return status === 0 ? deviation : null;
  }

  // A failed status as the page words it: "No answer: status 22, <its text>."
  function failure(lead, status) { return `${lead}: status ${status}, ${api.statusText(status)}.`; }

  // What the solve says of an accuracy over circles: the fields of show()
  // and the plot's point, or the failed status's message.
  function bound(accuracy, circles, windows, hint) {
    if (accuracy <= 0) {
      const message = elements.modeCounts.checked ?
          'An accuracy of 0 is met at every deviation: it sets no upper limit.' :
          'A target of 0 or below is met at every deviation: there is nothing to solve.';
      return {shown: {headline: 'any', message}, solution: null};
    }
    const {status, x} = api.solve(accuracy, circles, ...windows);
    if (status !== 0) {
      const text = failure('No answer', status);
      return {
        shown: {message: `${text} ${hint || HINTS[status] || ''}`.trim(), tone: 'problem'},
        solution: null
      };
    }
    const deviation = 1 / x;
    // The largest deviation the result allows is where the upper limit
    // meets the target; the solve's answer, kept in the details, is the
    // search's last point and can lie off it (8192 against 7919.36 ms
    // for 1% over 1,000 circles on 30/80/130).
    const crossing = dorvel.bound(accuracy, circles, ...windows);
    const largest = crossing.status === 0 ? crossing.deviation : deviation;
    const average = averagingDeviation(accuracy, windows);
    const shown = {
      headline: fixed(largest, 2),
      x: fixed6(x),
      deviation: fixed6(deviation),
      message: hint,
      summary: `With ${percentText(accuracy)} over ${circlesText(circles)}, the player's ` +
          `deviation is at most ${fixed(largest, 2)} ms, with 99% confidence.`,
      average: average !== null && Number.isFinite(average) && average > 0 ?
          `A player with a deviation of ${fixed(average, 2)} ms averages ` +
              `${percentText(accuracy)}.` :
          '',
    };
    const drawn = Number.isFinite(largest) && largest > 0;
    return {shown, solution: drawn ? {deviation: largest, label: `${fixed(largest, 2)} ms`} : null};
  }

  function answerAccuracy([accuracy, circles], windows) {
    const {shown, solution} = bound(accuracy, circles, windows, aboveOneText(accuracy));
    return {shown, plot: {accuracy, circles, windows, solution, range: null}};
  }

  // The estimate's range as words: its low end may be 0 (all 300s), its
  // high end unbounded.
  function rangeText(low, high) {
    if (high === Infinity) return `99% range from ${fixed(low, 2)} ms up, with no upper end`;
    if (low === 0) return `99% range up to ${fixed(high, 2)} ms`;
    return `99% range ${fixed(low, 2)} to ${fixed(high, 2)} ms`;
  }

  function answerCounts(counts, windows) {
    const {status: countedStatus, accuracy, circles} = dorvel.countsAccuracy(...counts);
    if (countedStatus !== 0) {
      return {shown: {message: failure('No answer', countedStatus), tone: 'problem'}, plot: null};
    }
    const countMisses = elements.countMisses.checked;
    const {status: estimateStatus, deviation: estimate, low, high} =
        dorvel.estimate(...counts, ...windows, {countMisses});
    const {shown, solution} = bound(accuracy, circles, windows, '');
    shown.title = 'Timing deviation, estimated';
    shown.counted = `These counts make ${percentText(accuracy)} over ${circlesText(circles)}.`;
    if (estimateStatus === 0 && estimate === Infinity) {
      // Counts spread wider than any normal error explains.
      shown.headline = DASH;
      shown.estimate = `No finite deviation explains these counts best; ${rangeText(low, high)}.`;
    } else if (estimateStatus === 0) {
      shown.headline = fixed(estimate, 2);
      shown.estimate = `The likeliest deviation for these counts; ${rangeText(low, high)}.`;
    } else {
      shown.headline = DASH;
      shown.message =
          [failure('No estimate', estimateStatus), shown.message].filter(Boolean).join(' ');
    }
    const range = estimateStatus === 0 ? {low, high} : null;
    return {shown, plot: {accuracy, circles, windows, solution, range}};
  }

  function drawPlot(plot) {
    const counts = elements.modeCounts.checked;
    elements.rangeKey.hidden = !plot?.range;
    if (plot === null) {
      elements.plotCircles.textContent = 'these circles';
      const note = counts ? 'The plot waits for the counts and windows.' :
                            'The plot waits for five numbers.';
      Plot.draw(
          elements.plot, {sMax: 1, upper: [], mean: [], target: null, solution: null, note},
          plotWidth);
      return;
    }
    const {accuracy, circles, windows, solution, range} = plot;
    elements.plotCircles.textContent = circlesText(circles);
    const reaches = [
      solution ? 2 * solution.deviation : NaN,
      range && Number.isFinite(range.high) ? 1.15 * range.high : NaN,
      range && !Number.isFinite(range.high) ? 1.5 * range.low : NaN,
    ].filter((v) => Number.isFinite(v) && v > 0);
    const reach = reaches.length > 0 ? Math.max(...reaches) :
                                       [windows[2], 50].find((v) => Number.isFinite(v) && v > 0);
    const sMax = Plot.niceCeiling(reach);
    Plot.draw(
        elements.plot, {
          sMax,
          upper: curve(circles, ...windows, sMax),
          mean: curve(Infinity, ...windows, sMax),
          target: Number.isFinite(accuracy) ? accuracy : null,
          solution,
          range,
          note: 'The model gives no curve for these values.',
        },
        plotWidth);
  }

  function update() {
    const counts = elements.modeCounts.checked;
    const fields = [...(counts ? COUNT_FIELDS : ACCURACY_FIELDS), ...WINDOW_FIELDS];
    const {values, problem} = readFields(fields);
    scheduleAddress();
    if (problem !== '') {
      show({
        title: counts ? 'Timing deviation, estimated' : undefined,
        message: problem,
        tone: 'problem'
      });
      drawPlot(null);
      return;
    }
    const windows = values.slice(-3);
    const answer = counts ? answerCounts(values.slice(0, 4), windows) :
                            answerAccuracy(values.slice(0, 2), windows);
    show(answer.shown);
    drawPlot(answer.plot);
  }

  // Shows the fields of the chosen mode.
  function showMode() {
    const counts = elements.modeCounts.checked;
    elements.accuracyFields.hidden = counts;
    elements.countsFields.hidden = !counts;
  }

  function capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); }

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
    const counts = elements.modeCounts.checked;
    const query = new URLSearchParams();
    if (counts) query.set('mode', 'counts');
    for (const field of [...(counts ? COUNT_FIELDS : ACCURACY_FIELDS), ...WINDOW_FIELDS]) {
      query.set(field.id, elements[field.id].value);
    }
    if (counts && elements.countMisses.checked) query.set('misses', '1');
    const address = `${location.pathname}?${query}`;
    history.replaceState(null, '', address);
    elements.share.href = address;
  }

  function loadFromAddress() {
    const query = new URLSearchParams(location.search);
    for (const field of FIELDS) {
      elements[field.id].value = query.has(field.id) ? query.get(field.id) : field.initial;
    }
    elements.modeCounts.checked = query.get('mode') === 'counts';
    elements.modeAccuracy.checked = !elements.modeCounts.checked;
    elements.countMisses.checked = query.get('misses') === '1';
    showMode();
  }

  function start() {
    for (const field of FIELDS) elements[field.id] = document.getElementById(field.id);
    const ids = [
      'headline', 'x', 'deviation', 'message', 'summary', 'estimate', 'counted', 'average', 'share',
      'plot'
    ];
    for (const id of ids) elements[id] = document.getElementById(id);
    Object.assign(elements, {
      title: document.getElementById('answer-title'),
      unit: document.getElementById('headline-unit'),
      modeAccuracy: document.getElementById('mode-accuracy'),
      modeCounts: document.getElementById('mode-counts'),
      accuracyFields: document.getElementById('accuracy-fields'),
      countsFields: document.getElementById('counts-fields'),
      countMisses: document.getElementById('count-misses'),
      plotCircles: document.getElementById('plot-circles'),
      rangeKey: document.getElementById('plot-range-key'),
    });
    loadFromAddress();
    document.getElementById('inputs').addEventListener('submit', (event) => event.preventDefault());

    // The npm package's own module (its loader, beside the wasm it loads)
    // and its functions, which the page calls over the same instance.
    const loading = Promise.all([import('./dorvel_core.js'), import('./functions.js')]);
    api.ready = loading.then(([loader, functions]) => loader.default().then((loaded) => {
      functions.attach(loaded);
      module = loaded;
      dorvel = functions;
      for (const field of FIELDS) elements[field.id].addEventListener('input', update);
      for (const input of [elements.modeAccuracy, elements.modeCounts, elements.countMisses]) {
        input.addEventListener('change', () => {
          showMode();
          update();
        });
      }
      window.addEventListener('pagehide', saveToAddress);
      // The plot is laid out in its own pixels: a new width draws it anew.
      plotWidth = Math.round(elements.plot.getBoundingClientRect().width) || plotWidth;
      new ResizeObserver(([entry]) => {
        const width = Math.round(entry.contentRect.width);
        if (width > 0 && width !== plotWidth) {
          plotWidth = width;
          update();
        }
      }).observe(elements.plot);
      update();
      return api;
    }));
    api.ready.catch((error) => {
      show({message: `The solver could not be loaded: ${error}`, tone: 'problem'});
    });
  }

  start();
})();
