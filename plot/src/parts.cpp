#include "parts.h"

#include <cmath>

#include "svg_text.h"

namespace dorvel_internal::plot {

bool TargetDrawn(const Inputs& in) {
  return std::isfinite(in.target) && in.target > 0 && in.target <= 1;
}

bool Marked(const Inputs& in) {
  return in.mark != Mark::kNone && std::isfinite(in.deviation) && in.deviation >= 0;
}

bool RangeDrawn(const Inputs& in) {
  return (in.mark == Mark::kEstimate || in.mark == Mark::kAtMost) && std::isfinite(in.low) &&
         in.high > in.low;
}

std::string Percent(double fraction) {
  return Short(fraction * 100) + "%";
}

}  // namespace dorvel_internal::plot
