/*
 * Works out the axes of a plot and builds the small pieces of SVG text it is drawn with. MakeFrame
 * picks the data's limits and lets NiceAxis round them outwards to whole steps; the string helpers
 * format coordinates and labels.
 */
#include "svg_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cli::svg {

// The step is the first of 1, 2, 5 or 10 times a power of ten that reaches the rough one. For 93
// to 100 with 6 wanted, rough is 1.17 and the step 2, so the axis runs from 92 to 100.
Axis NiceAxis(double low, double high, int wanted) {
  // Equal ends would give a step of zero and no logarithm, so they are moved apart first.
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
  // The 1e-9 absorbs rounding noise: 0.3 / 0.1 comes out just under 3, and a bare floor would add
  // a needless step below.
  return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step};
}

// Tries more decimals until the scaled step is whole, at most 6: 0.25 becomes 2.5, then 25, so 2.
int DecimalsOf(double step) {
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  return decimals;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string At(double value) {
  return Fixed(value, 1);
}

std::string Short(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Both strings go in as they are, so a label that may hold markup characters must pass through
// Escaped first.
std::string Text(double x, double y, const std::string& attributes, const std::string& text) {
  return "<text x=\"" + At(x) + "\" y=\"" + At(y) + "\" " + attributes + ">" + text + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
  return "<line x1=\"" + At(x1) + "\" y1=\"" + At(y1) + "\" x2=\"" + At(x2) + "\" y2=\"" + At(y2) +
         "\" " + attributes + "/>\n";
}

bool TargetDrawn(const PlotInputs& plot) {
  return plot.target && std::isfinite(*plot.target) && *plot.target > 0 && *plot.target <= 1;
}

// Deviations from 0 to the curve's last; scores up to 100%, never beyond
// (a score cannot pass it), down to the lowest of the curves and target.
Frame MakeFrame(const PlotInputs& plot) {
  const double x_high = plot.points.empty() ? 1 : plot.points.back().deviation;
  // Starting below 1 keeps some height on the axis when every score is 100%.
  double y_low = 0.99;
  for (const auto* curve : {&plot.points, &plot.mean}) {
    for (const CurvePoint& p : *curve) {
      if (std::isfinite(p.accuracy)) y_low = std::min(y_low, p.accuracy);
    }
  }
  if (TargetDrawn(plot)) y_low = std::min(y_low, *plot.target);
  Axis y = NiceAxis(std::max(0.0, y_low) * 100, 100, 6);
  y.low = std::max(0.0, y.low);
  y.high = 100;
  return {NiceAxis(0, x_high, 8), y};
}

}  // namespace cli::svg
