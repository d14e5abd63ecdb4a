// The picture's axes and where the plot lies in its pixels.
#pragma once

namespace dorvel_internal::plot {

// Tick positions: a step of 1, 2 or 5 times a power of ten that gives
// about `wanted` ticks over [low, high], the ends on whole steps.
struct Axis {
  double low, high, step;
};

Axis NiceAxis(double low, double high, int wanted);
// The decimals that a tick label of this step needs.
int DecimalsOf(double step);

// The axes (deviations in ms, scores in percent) and the plot's rectangle.
struct Frame {
  Axis x, y;
  double left, top, width, height;
  double Px(double deviation) const { return left + deviation / x.high * width; }
  double Py(double accuracy) const {
    return top + (y.high - accuracy * 100) / (y.high - y.low) * height;
  }
  double Right() const { return left + width; }
  double Bottom() const { return top + height; }
};

// The deviation axis from 0 to `end`, with as many ticks as their labels
// have room for over `pixels`.
Axis DeviationAxis(double end, double pixels);
// The score axis: up to 100%, never beyond (a score cannot pass it), down
// to a round value at or below `lowest` (a fraction).
Axis ScoreAxis(double lowest);

}  // namespace dorvel_internal::plot
