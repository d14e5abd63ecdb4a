#include "frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "svg_text.h"

namespace dorvel_internal::plot {

Axis NiceAxis(double low, double high, int wanted) {
  if (!(high > low)) {
    const double pad = std::max(std::fabs(low) * 0.05, 1e-3);
    low -= pad;
    high += pad;
  }
  const double rough = (high - low) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step};
}

int DecimalsOf(double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  return decimals;
}

Axis DeviationAxis(double end, double pixels) {
  for (int wanted = 8;; --wanted) {
    const Axis axis = NiceAxis(0, end, wanted);
    const std::string widest = Fixed(axis.high, DecimalsOf(axis.step));
    const double room = axis.step / axis.high * pixels;
    if (wanted <= 2 || TextWidth(widest, 12) + 12 <= room) return axis;
  }
}

Axis ScoreAxis(double lowest) {
  Axis y = NiceAxis(std::clamp(lowest, 0.0, 0.99) * 100, 100, 6);
  y.low = std::max(0.0, y.low);
  y.high = 100;
  return y;
}

}  // namespace dorvel_internal::plot
