// The plot of accuracy against timing deviation, drawn as SVG: the 99%
// upper-limit curve, the average-score curve, the target line and the
// solution's point. Plot.draw(svg, view, width) replaces the svg's content.
'use strict';

const Plot = (() => {
  const NS = 'http://www.w3.org/2000/svg';

  function element(name, attributes, text) {
    const node = document.createElementNS(NS, name);
    for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
    if (text !== undefined) node.textContent = text;
    return node;
  }

  // A round step that gives about `count` intervals over span.
  function niceStep(span, count) {
    const raw = span / count;
    const power = Math.pow(10, Math.floor(Math.log10(raw)));
    // 1, 2 or 5 times a power of ten: a tick label then needs no more
    // decimals than the power has.
    for (const factor of [1, 2, 5, 10]) {
      if (factor * power >= raw) return factor * power;
    }
    return 10 * power;
  }

  // The right end of the deviation axis: the smallest of 1, 1.5, 2, 2.5, 3,
  // 4, 5, 6 or 8 times a power of ten that is not below v. Each is a whole
  // number of the steps that niceStep picks for it.
  function niceCeiling(v) {
    const power = Math.pow(10, Math.floor(Math.log10(v)));
    for (const factor of [1, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10]) {
      if (factor * power >= v) return factor * power;
    }
    return 10 * power;
  }

  // Trims a tick value's float noise (0.30000000000000004) for its label.
  // Steps far from 1 (windows of 1e-9 ms, say) take exponents.
  function tickLabel(value, step) {
    const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    if (value === 0) return '0';
    if (decimals > 6 || step >= 1e6) return Number(value.toPrecision(3)).toExponential();
    return value.toFixed(decimals);
  }

  function pathOf(points, toX, toY) {
    let d = '';
    let pen = 'M';
    for (const [s, a] of points) {
      if (!Number.isFinite(a)) {
        pen = 'M';
        continue;
      }
      d += `${pen}${toX(s).toFixed(2)},${toY(a).toFixed(2)}`;
      pen = 'L';
    }
    return d;
  }

  // view: {sMax, upper: [[s, a]...], mean: [[s, a]...], target (a number
  // or null), solution: {deviation, label} or null, note}.
  //
  // The drawing is laid out in the svg's own pixels, width wide, so that
  // its text keeps its size on a phone instead of shrinking with a fixed
  // drawing. The caller measures the width when it changes: measuring here
  // would lay out the page once more on every edit.
  function draw(svg, view, width) {
    svg.replaceChildren();
    const height = Math.round(Math.min(380, Math.max(260, width * 0.56)));
    // Room above the top grid line for the solution's label (12 px above its
    // point) when the target is at or near 100%.
    const AREA = {left: 56, right: width - 16, top: 30, bottom: height - 46};
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const finite = [...view.upper, ...view.mean].map((p) => p[1]).filter(Number.isFinite);
    const drawTarget = view.target !== null && Number.isFinite(view.target) && view.target > 0;
    if (finite.length === 0) {
      svg.append(element(
          'text', {x: width / 2, y: height / 2, class: 'plot-note', 'text-anchor': 'middle'},
          view.note || 'No curve for these values.'));
      svg.dataset.drawn = 'none';
      return;
    }

    let low = Math.min(...finite);
    let high = Math.max(1, ...finite);
    if (drawTarget && view.target <= 1.5) {
      low = Math.min(low, view.target);
      high = Math.max(high, view.target);
    }
    const yStep = niceStep(Math.max(high - low, 0.01), 5);
    const yMin = Math.max(0, Math.floor(low / yStep) * yStep);
    // The upper limit lies a hair above 100% where every hit is a 300: that
    // is clipped rather than given a grid line of its own.
    const yMax = Math.max(yStep, Math.ceil(high / yStep - 0.1) * yStep);
    const sMax = view.sMax;
    const toX = (s) => AREA.left + (s / sMax) * (AREA.right - AREA.left);
    const toY = (a) => AREA.bottom - ((a - yMin) / (yMax - yMin)) * (AREA.bottom - AREA.top);

    const grid = element('g', {class: 'plot-grid'});
    const labels = element('g', {class: 'plot-ticks'});
    const xStep = niceStep(sMax, width < 480 ? 5 : 6);
    for (let i = 0; i * xStep <= sMax * (1 + 1e-9); ++i) {
      const s = i * xStep;
      grid.append(element('line', {x1: toX(s), x2: toX(s), y1: AREA.top, y2: AREA.bottom}));
      labels.append(element(
          'text', {x: toX(s), y: AREA.bottom + 18, 'text-anchor': 'middle'}, tickLabel(s, xStep)));
    }
    for (let i = 0; yMin + i * yStep <= yMax + yStep * 1e-9; ++i) {
      const a = yMin + i * yStep;
      grid.append(element('line', {x1: AREA.left, x2: AREA.right, y1: toY(a), y2: toY(a)}));
      labels.append(element(
          'text', {x: AREA.left - 8, y: toY(a) + 4, 'text-anchor': 'end'},
          `${tickLabel(a * 100, yStep * 100)}%`));
    }
    svg.append(grid, labels);
    svg.append(element(
        'text', {
          x: (AREA.left + AREA.right) / 2,
          y: height - 8,
          'text-anchor': 'middle',
          class: 'plot-axis-title'
        },
        'timing deviation (ms)'));
    svg.append(element(
        'text', {
          x: 14,
          y: (AREA.top + AREA.bottom) / 2,
          'text-anchor': 'middle',
          class: 'plot-axis-title',
          transform: `rotate(-90 14 ${(AREA.top + AREA.bottom) / 2})`
        },
        'accuracy'));

    const clip = element('clipPath', {id: 'plot-area'});
    clip.append(element('rect', {
      x: AREA.left,
      y: AREA.top,
      width: AREA.right - AREA.left,
      height: AREA.bottom - AREA.top
    }));
    svg.append(clip);
    const curves = element('g', {'clip-path': 'url(#plot-area)'});
    curves.append(
        element('path', {id: 'plot-mean', class: 'plot-mean', d: pathOf(view.mean, toX, toY)}));
    curves.append(
        element('path', {id: 'plot-upper', class: 'plot-upper', d: pathOf(view.upper, toX, toY)}));
    if (drawTarget && view.target >= yMin && view.target <= yMax) {
      const y = toY(view.target);
      curves.append(element(
          'line',
          {id: 'plot-target', class: 'plot-target', x1: AREA.left, x2: AREA.right, y1: y, y2: y}));
    }
    svg.append(curves);

    if (view.solution && drawTarget) {
      const cx = toX(view.solution.deviation);
      const cy = toY(view.target);
      const point = element('g', {id: 'plot-solution', class: 'plot-solution'});
      point.append(element('line', {class: 'plot-drop', x1: cx, x2: cx, y1: cy, y2: AREA.bottom}));
      point.append(element('circle', {
        id: 'plot-marker',
        cx,
        cy,
        r: 6,
        'data-deviation': view.solution.deviation,
        'data-accuracy': view.target
      }));
      // Above and right of the point the curve is below the target, so the
      // label stays clear of it; near the right edge it goes to the left.
      const right = cx < AREA.right - 110;
      point.append(element(
          'text', {
            id: 'plot-label',
            x: cx + (right ? 10 : -10),
            y: cy - 12,
            'text-anchor': right ? 'start' : 'end',
            class: 'plot-label'
          },
          view.solution.label));
      svg.append(point);
    }
    svg.dataset.drawn = view.solution ? 'solution' : 'curves';
  }

  return {draw, niceCeiling};
})();
