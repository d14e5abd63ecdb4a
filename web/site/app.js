// The calculator: reads the five fields through the module (the reader of
// number texts that dorvel-cli shares), solves,
// shows x and the deviation with the console program's six decimals, draws
// the plot and keeps the values in the address bar. window.dorvel is the
// module's interface for scripts: ready, solve, statusText and parse.
'use strict';

(() => {
  const FIELDS = [
    {id: 'accuracy', name: 'the target accuracy', percent: true, initial: '0.95'},
    {id: 'circles', name: 'the number of circles', percent: false, initial: '1000'},
    {id: 'w300', name: 'the 300 window', percent: false, initial: '30'},
    {id: 'w100', name: 'the 100 window', percent: false, initial: '80'},
    {id: 'w50', name: 'the 50 window', percent: false, initial: '130'},
  ];
  // What the module's field reader returns.
  const FIELD_NUMBER = 0;
  const FIELD_EMPTY = 1;
  const FIELD_TOO_LONG = 3;
  const FIELD_COMMA = 4;
  // Statuses with a hint for the player beside the status text.
  const HINTS = {
    22: 'The target may be beyond what these windows allow.',
    23: 'Check that every value is a number and that there is at least one circle.',
  };
  const CURVE_POINTS = 160;
  const DASH = '\u2014';

  let module = null;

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
      const m = requireModule();
      const status = m._dorvel_solve_for_page(
          Number(accuracy), Number(circles), Number(w300), Number(w100), Number(w50));
      return {status, x: status === 0 ? m._dorvel_solved_x() : null};
    },
    statusText(status) {
      const m = requireModule();
      return m.UTF8ToString(m._dorvel_status_text(status | 0));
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

  function fixed6(value) { return module.UTF8ToString(module._dorvel_fixed6(value)); }

  function curve(circles, w300, w100, w50, sMax) {
    const points = [];
    for (let i = 1; i <= CURVE_POINTS; ++i) {
      const s = (sMax * i) / CURVE_POINTS;
      points.push([s, module._dorvel_accuracy_or_nan(1 / s, circles, w300, w100, w50)]);
    }
    return points;
  }

  const elements = {};
  let plotWidth = 640;

  // Puts an answer, or a dash and a message, on the page. tone 'problem'
  // marks the message as what stops the answer; 'note' as a remark.
  function show({
    x = DASH,
    deviation = DASH,
    unit = false,
    message = '',
    tone = 'note',
    summary = '',
    average = ''
  }) {
    elements.x.textContent = x;
    elements.deviation.textContent = deviation;
    elements.unit.hidden = !unit;
    elements.message.textContent = message;
    elements.message.classList.toggle('is-problem', tone === 'problem');
    elements.summary.textContent = summary;
    elements.average.textContent = average;
  }

  function percentText(fraction) { return `${Number((fraction * 100).toPrecision(6))}%`; }

  const countFormat = new Intl.NumberFormat('en-US', {maximumSignificantDigits: 6});

  function circlesText(circles) {
    if (circles === Infinity) return 'unlimited circles';
    return `${countFormat.format(circles)} ${circles === 1 ? 'circle' : 'circles'}`;
  }

  function update() {
    const values = [];
    let problem = '';
    for (const field of FIELDS) {
      const input = elements[field.id];
      const {status, value, hint} = readField(input.value, field.percent);
      const bad = status !== FIELD_NUMBER;
      input.setAttribute('aria-invalid', bad ? 'true' : 'false');
      if (bad && problem === '') {
        problem = status === FIELD_EMPTY ? `Enter ${field.name}.` :
            status === FIELD_TOO_LONG ? `${capital(field.name)} is too long to be read.` :
            status === FIELD_COMMA    ? `${capital(field.name)} is not a number: ${hint}.` :
                                        `${capital(field.name)} is not a number.`;
      }
      values.push(value);
    }
    scheduleAddress();
    if (problem !== '') {
      show({message: problem, tone: 'problem'});
      Plot.draw(
          elements.plot, {
            sMax: 1,
            upper: [],
            mean: [],
            target: null,
            solution: null,
            note: 'The plot waits for five numbers.'
          },
          plotWidth);
      return;
    }

    const [accuracy, circles, w300, w100, w50] = values;
    // A target above 1 is passed on as typed, as the console program does;
    // the likely slip is a percentage without its sign, which the hint that
    // every front end gives shows.
    const asPercentage = elements.accuracy.value.includes('%');
    let aboveOne = '';
    if (accuracy > 1) {
      aboveOne = asPercentage ? 'An accuracy goes up to 100%.' :
                                sentence(module.UTF8ToString(module._dorvel_target_hint(accuracy)));
    }
    let solution = null;
    if (accuracy <= 0) {
      show({
        deviation: 'any',
        message: 'A target of 0 or below is met at every deviation: there is nothing to solve.'
      });
    } else {
      const {status, x} = api.solve(accuracy, circles, w300, w100, w50);
      if (status === 0) {
        const deviation = 1 / x;
        const average = module._dorvel_accuracy_or_nan(x, Infinity, w300, w100, w50);
        show({
          x: fixed6(x),
          deviation: fixed6(deviation),
          unit: true,
          message: aboveOne,
          summary: `${percentText(accuracy)} over ${circlesText(circles)} takes a deviation of ` +
              `at most ${fixed6(deviation)} ms, with 99% confidence.`,
          average: Number.isFinite(average) ?
              `At that deviation a player averages ${(average * 100).toFixed(1)}%.` :
              '',
        });
        if (Number.isFinite(deviation) && deviation > 0) {
          solution = {deviation, label: `${Number(deviation.toFixed(2))} ms`};
        }
      } else {
        const hint = aboveOne || HINTS[status] || '';
        show({
          message: `No answer: status ${status}, ${api.statusText(status)}. ${hint}`.trim(),
          tone: 'problem'
        });
      }
    }

    const reach =
        [solution ? 2 * solution.deviation : NaN, w50, 50].find((v) => Number.isFinite(v) && v > 0);
    const sMax = Plot.niceCeiling(reach);
    Plot.draw(
        elements.plot, {
          sMax,
          upper: curve(circles, w300, w100, w50, sMax),
          mean: curve(Infinity, w300, w100, w50, sMax),
          target: Number.isFinite(accuracy) ? accuracy : null,
          solution,
          note: 'The model gives no curve for these values.',
        },
        plotWidth);
  }

  function capital(text) { return text.charAt(0).toUpperCase() + text.slice(1); }

  // The address bar holds the five texts as typed, so that a link or a
  // reload opens on them. It is written once typing pauses: writing it
  // takes the browser longer than the whole answer and plot.
  const ADDRESS_DELAY_MS = 250;
  let addressTimer = 0;

  function scheduleAddress() {
    clearTimeout(addressTimer);
    addressTimer = setTimeout(saveToAddress, ADDRESS_DELAY_MS);
  }

  function saveToAddress() {
    clearTimeout(addressTimer);
    const query = new URLSearchParams();
    for (const field of FIELDS) query.set(field.id, elements[field.id].value);
    const address = `${location.pathname}?${query}`;
    history.replaceState(null, '', address);
    elements.share.href = address;
  }

  function loadFromAddress() {
    const query = new URLSearchParams(location.search);
    for (const field of FIELDS) {
      elements[field.id].value = query.has(field.id) ? query.get(field.id) : field.initial;
    }
  }

  function start() {
    for (const field of FIELDS) elements[field.id] = document.getElementById(field.id);
    for (const id of ['x', 'deviation', 'message', 'summary', 'average', 'share', 'plot']) {
      elements[id] = document.getElementById(id);
    }
    elements.unit = document.getElementById('deviation-unit');
    loadFromAddress();
    document.getElementById('inputs').addEventListener('submit', (event) => event.preventDefault());

    // The npm package's own module (its loader, beside the wasm it loads).
    api.ready = import('./dorvel_core.js').then((loader) => loader.default()).then((loaded) => {
      module = loaded;
      for (const field of FIELDS) elements[field.id].addEventListener('input', update);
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
    });
    api.ready.catch((error) => {
      show({message: `The solver could not be loaded: ${error}`, tone: 'problem'});
    });
  }

  start();
})();
