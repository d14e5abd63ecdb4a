// The curve picture's coordinates and the small writers its parts share:
// the layout, the axes' ranges, numbers and text as the SVG writes them.
#pragma once

#include <string>
#include <vector>

#include "svg_plot.h"

namespace cli::svg {

constexpr double kWidth = 800, kHeight = 540;
// Above the plot: the title, the inputs, the legend and a note.
constexpr double kLeft = 78, kRight = 28, kTop = 112, kBottom = 62;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr const char* kUpperColour = "#2563eb";
constexpr const char* kMeanColour = "#64748b";
constexpr const char* kTargetColour = "#dc2626";

// Tick positions: a step of 1, 2 or 5 times a power of ten that gives
// about `wanted` ticks over [low, high].
struct Axis {
  double low, high, step;
};

Axis NiceAxis(double low, double high, int wanted);
// The decimals that a tick label of this step needs.
int DecimalsOf(double step);
std::string Fixed(double value, int decimals);
// A number in the picture's coordinates.
std::string At(double value);
// A number as a label: up to six significant digits, no trailing zeros.
std::string Short(double value);
// Text for the picture: the five characters XML reserves, escaped.
std::string Escaped(const std::string& text);
std::string Text(double x, double y, const std::string& attributes, const std::string& text);
std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes);

// The target drawn: a score above 0 and at most 100%.
bool TargetDrawn(const PlotInputs& plot);

// The axes' ranges and the mapping from values to the picture's pixels.
struct Frame {
  Axis x, y;
  double Px(double deviation) const { return kLeft + deviation / x.high * kPlotWidth; }
  double Py(double accuracy) const {
    return kTop + (y.high - accuracy * 100) / (y.high - y.low) * kPlotHeight;
  }
};

Frame MakeFrame(const PlotInputs& plot);

}  // namespace cli::svg
