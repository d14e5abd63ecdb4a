// The plot of the average score against timing deviation, drawn as SVG: the
// 99% upper limit of the average score over the given circles, the average
// score itself, the target line, the solution's point and, from judgement
// counts, the estimate's range. Plot.draw(svg, view, width) replaces the
// svg's content.
'use strict';

const Plot = (() => {
  const NS = 'http://www.w3.org/2000/svg';
  // About the width of one character of the tick labels (13 px, tabular
  // digits), a little over, so that a label's room is never too short.
  const CHAR_WIDTH = 7.8;
  // The upper limit passes 100% by a hair where every hit is a 300; the
  // note speaks of it only from a tenth of a percent, the grid's last digit.
  const ABOVE_LIMIT = 1.0005;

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

  function ticks(low, high, step) {
    const values = [];
    for (let i = 0; low + i * step <= high + step * 1e-9; ++i) values.push(low + i * step);
    return values;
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

  // The score axis: from a round value at or below the lowest figure up to
  // 100%, never beyond: a score cannot pass 100%, and where the upper limit
  // does, the curve is cut at the top and a note says where.
  function scoreAxis(view, finite) {
    let low = Math.min(0.99, ...finite);
    if (view.drawTarget) low = Math.min(low, view.target);
    const step = niceStep(Math.max(1 - low, 0.01), 5);
    const min = Math.max(0, Math.floor(low / step + 1e-9) * step);
    return {
      min,
      max: 1,
      step,
      labels: ticks(min, 1, step).map((a) => [a, `${tickLabel(a * 100, step * 100)}%`])
    };
  }

  // The deviation axis from 0 to sMax, with as many steps as its labels
  // have room for at this width.
  function deviationAxis(sMax, plotWidth) {
    for (let count = plotWidth < 420 ? 5 : 6;; --count) {
      const step = niceStep(sMax, count);
      const labels = ticks(0, sMax, step).map((s) => [s, tickLabel(s, step)]);
      const widest = Math.max(...labels.map(([, text]) => text.length)) * CHAR_WIDTH;
      if (count <= 2 || widest + 12 <= (step / sMax) * plotWidth) return {step, labels};
    }
  }

  // The plot area in the svg's pixels: room on the left for the widest
  // score label, on the right for half the last deviation label, and above
  // for the note and the solution's label.
  function layout(view, width, height, score) {
    const scoreChars = Math.max(...score.labels.map(([, text]) => text.length));
    const left = Math.max(56, Math.ceil(scoreChars * CHAR_WIDTH) + 30);
    const lastChars = tickLabel(view.sMax, niceStep(view.sMax, 6)).length + 1;
    const right = width - Math.max(16, Math.ceil((lastChars * CHAR_WIDTH) / 2) + 4);
    const top = view.above ? 44 : 30;
    return {left, right, top, bottom: height - 46};
  }

  // Where the upper limit is above 100%, as "6–32 ms" (or "6 ms and
  // beyond" when it stays above to the axis's end); '' when it is not.
  function aboveText(upper) {
    const over = upper.filter(([, a]) => a > ABOVE_LIMIT).map(([s]) => s);
    if (over.length === 0) return '';
    const [first, last] = [over[0], over[over.length - 1]].map((s) => Number(s.toPrecision(2)));
    if (over[over.length - 1] === upper[upper.length - 1][0]) return `${first} ms and beyond`;
    return first === last ? `about ${first} ms` : `${first}\u2013${last} ms`;
  }

  function drawAxes(svg, area, score, deviation, scale, height) {
    const grid = element('g', {class: 'plot-grid'});
    const labels = element('g', {class: 'plot-ticks'});
    for (const [s, text] of deviation.labels) {
      const x = scale.x(s);
      grid.append(element('line', {x1: x, x2: x, y1: area.top, y2: area.bottom}));
      labels.append(element('text', {x, y: area.bottom + 18, 'text-anchor': 'middle'}, text));
    }
    for (const [a, text] of score.labels) {
      const y = scale.y(a);
      grid.append(element('line', {x1: area.left, x2: area.right, y1: y, y2: y}));
      labels.append(element('text', {x: area.left - 8, y: y + 4, 'text-anchor': 'end'}, text));
    }
    svg.append(grid, labels);
    const middle = (area.top + area.bottom) / 2;
    svg.append(
        element(
            'text', {
              x: (area.left + area.right) / 2,
              y: height - 8,
              'text-anchor': 'middle',
              class: 'plot-axis-title'
            },
            'timing deviation (ms)'),
        element(
            'text', {
              x: 14,
              y: middle,
              'text-anchor': 'middle',
              class: 'plot-axis-title',
              transform: `rotate(-90 14 ${middle})`
            },
            'average score'));
  }

  function drawCurves(svg, view, area, score, scale) {
    const clip = element('clipPath', {id: 'plot-area'});
    clip.append(element('rect', {
      x: area.left,
      y: area.top,
      width: area.right - area.left,
      height: area.bottom - area.top
    }));
    svg.append(clip);
    const curves = element('g', {'clip-path': 'url(#plot-area)'});
    if (view.range) {
      const x1 = scale.x(Math.max(0, view.range.low));
      const x2 = scale.x(Math.min(view.sMax, view.range.high));
      curves.append(element('rect', {
        id: 'plot-range',
        class: 'plot-range',
        x: x1,
        y: area.top,
        width: Math.max(1, x2 - x1),
        height: area.bottom - area.top
      }));
    }
    curves.append(
        element(
            'path', {id: 'plot-mean', class: 'plot-mean', d: pathOf(view.mean, scale.x, scale.y)}),
        element(
            'path',
            {id: 'plot-upper', class: 'plot-upper', d: pathOf(view.upper, scale.x, scale.y)}));
    if (view.drawTarget && view.target >= score.min) {
      const y = scale.y(view.target);
      curves.append(element(
          'line',
          {id: 'plot-target', class: 'plot-target', x1: area.left, x2: area.right, y1: y, y2: y}));
    }
    svg.append(curves);
  }

  function drawSolution(svg, view, area, scale) {
    const cx = scale.x(view.solution.deviation);
    const cy = scale.y(view.target);
    const point = element('g', {id: 'plot-solution', class: 'plot-solution'});
    point.append(element('line', {class: 'plot-drop', x1: cx, x2: cx, y1: cy, y2: area.bottom}));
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
    const right = cx < area.right - 110;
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

  // view: {sMax, upper: [[s, a]...], mean: [[s, a]...], target (a number
  // or null), solution: {deviation, label} or null, range: {low, high} or
  // null, note}.
  //
  // The drawing is laid out in the svg's own pixels, width wide, so that
  // its text keeps its size on a phone instead of shrinking with a fixed
  // drawing. The caller measures the width when it changes: measuring here
  // would lay out the page once more on every edit.
  function draw(svg, view, width) {
    svg.replaceChildren();
    const height = Math.round(Math.min(380, Math.max(260, width * 0.56)));
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const finite = [...view.upper, ...view.mean].map((p) => p[1]).filter(Number.isFinite);
    if (finite.length === 0) {
      svg.append(element(
          'text', {x: width / 2, y: height / 2, class: 'plot-note', 'text-anchor': 'middle'},
          view.note || 'No curve for these values.'));
      svg.dataset.drawn = 'none';
      return;
    }
    view = {
      ...view,
      drawTarget: Number.isFinite(view.target) && view.target > 0 && view.target <= 1,
      above: aboveText(view.upper)
    };
    const score = scoreAxis(view, finite);
    const area = layout(view, width, height, score);
    const deviation = deviationAxis(view.sMax, area.right - area.left);
    const scale = {
      x: (s) => area.left + (s / view.sMax) * (area.right - area.left),
      y: (a) =>
          area.bottom - ((a - score.min) / (score.max - score.min)) * (area.bottom - area.top),
    };
    drawAxes(svg, area, score, deviation, scale, height);
    drawCurves(svg, view, area, score, scale);
    if (view.above) {
      svg.append(element(
          'text', {
            id: 'plot-above',
            class: 'plot-note plot-above',
            x: area.right,
            y: 16,
            'text-anchor': 'end'
          },
          `Upper limit above 100% at ${view.above} (cut off)`));
    }
    if (view.solution && view.drawTarget) drawSolution(svg, view, area, scale);
    svg.dataset.drawn = view.solution ? 'solution' : 'curves';
  }

  return {draw, niceCeiling};
})();
