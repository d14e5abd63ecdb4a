#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "svg_frame.h"
#include "svg_label.h"

namespace cli {
namespace {

using namespace svg;  // the layout and its writers

// The upper limit passes 100% by a hair where every hit is a 300; the note
// speaks of it only from a tenth of a percent, the axis's last digit.
constexpr double kAboveLimit = 1.0005;

std::string Header(const PlotInputs& plot) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + At(kWidth) + "\" height=\"" +
         At(kHeight) + "\" viewBox=\"0 0 " + At(kWidth) + " " + At(kHeight) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += Text(kLeft, 32, "font-size=\"20\" font-weight=\"bold\" fill=\"#1f2933\"",
              "The average score against timing deviation");
  svg += Text(kLeft, 54, "font-size=\"13\" fill=\"#52606d\"",
              "hit windows 300: \xC2\xB1" + Short(plot.w300) + " ms, 100: \xC2\xB1" +
                  Short(plot.w100) + " ms, 50: \xC2\xB1" + Short(plot.w50) + " ms");
  return svg;
}

// One entry of the legend: a stretch of the line's style, then its words.
std::string LegendEntry(double x, const std::string& stroke, const std::string& words) {
  return Line(x, 74, x + 26, 74, stroke) +
         Text(x + 32, 78, "font-size=\"12\" fill=\"#1f2933\"", words);
}

std::string Legend(const PlotInputs& plot) {
  const std::string circles = plot.circles == 1 ? "1 circle" : Short(plot.circles) + " circles";
  std::string svg =
      LegendEntry(kLeft, "stroke=\"" + std::string(kUpperColour) + "\" stroke-width=\"2.5\"",
                  "its 99% upper limit over " + circles);
  const double mean_x = kLeft + 60 + (26.0 + circles.size()) * 6.9;
  svg += LegendEntry(
      mean_x,
      "stroke=\"" + std::string(kMeanColour) + "\" stroke-width=\"2\" stroke-dasharray=\"8 5\"",
      "the average score");
  if (TargetDrawn(plot)) {
    svg += LegendEntry(mean_x + 170,
                       "stroke=\"" + std::string(kTargetColour) +
                           "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"",
                       "the target, " + Short(*plot.target * 100) + "%");
  }
  return svg;
}

std::string Grid(const Frame& frame) {
  std::string svg = "<g font-size=\"12\" fill=\"#52606d\">\n";
  const int y_decimals = DecimalsOf(frame.y.step);
  for (double tick = frame.y.low; tick <= frame.y.high + frame.y.step * 1e-6;
       tick += frame.y.step) {
    const double y = frame.Py(tick / 100);
    svg += Line(kLeft, y, kLeft + kPlotWidth, y, "stroke=\"#e4e7eb\"");
    svg += Text(kLeft - 8, y + 4, "text-anchor=\"end\"", Fixed(tick, y_decimals) + "%");
  }
  const int x_decimals = DecimalsOf(frame.x.step);
  for (double tick = 0; tick <= frame.x.high + frame.x.step * 1e-6; tick += frame.x.step) {
    const double x = frame.Px(tick);
    svg += Line(x, kTop, x, kTop + kPlotHeight, "stroke=\"#e4e7eb\"");
    svg += Text(x, kTop + kPlotHeight + 18, "text-anchor=\"middle\"", Fixed(tick, x_decimals));
  }
  svg += "</g>\n";
  svg += "<rect x=\"" + At(kLeft) + "\" y=\"" + At(kTop) + "\" width=\"" + At(kPlotWidth) +
         "\" height=\"" + At(kPlotHeight) + "\" fill=\"none\" stroke=\"#9aa5b1\"/>\n";
  svg += Text(kLeft + kPlotWidth / 2, kHeight - 16,
              "font-size=\"14\" fill=\"#1f2933\" text-anchor=\"middle\"", "timing deviation (ms)");
  svg += "<text transform=\"translate(20 " + At(kTop + kPlotHeight / 2) +
         ") rotate(-90)\" font-size=\"14\" fill=\"#1f2933\" text-anchor=\"middle\">average score "
         "(%)</text>\n";
  return svg;
}

// A curve as polylines, broken where the model gives no number.
std::string Polylines(const std::vector<CurvePoint>& points, const Frame& frame,
                      const std::string& attributes) {
  std::string svg, line;
  auto flush = [&] {
    if (line.find(' ') != std::string::npos) {
      svg += "<polyline " + attributes + " points=\"" + line + "\"/>\n";
    }
    line.clear();
  };
  for (const CurvePoint& p : points) {
    if (!std::isfinite(p.accuracy)) {
      flush();
      continue;
    }
    if (!line.empty()) line += ' ';
    line += At(frame.Px(p.deviation)) + "," + At(frame.Py(p.accuracy));
  }
  flush();
  return svg;
}

// The curves and the target's line, cut off at the plot's edges.
std::string Curves(const PlotInputs& plot, const Frame& frame) {
  std::string svg = "<clipPath id=\"plot\"><rect x=\"" + At(kLeft) + "\" y=\"" + At(kTop - 2) +
                    "\" width=\"" + At(kPlotWidth) + "\" height=\"" + At(kPlotHeight + 2) +
                    "\"/></clipPath>\n";
  svg += "<g clip-path=\"url(#plot)\" fill=\"none\" stroke-linejoin=\"round\">\n";
  svg += Polylines(plot.mean, frame,
                   "class=\"mean\" stroke=\"" + std::string(kMeanColour) +
                       "\" stroke-width=\"2\" stroke-dasharray=\"8 5\"");
  svg += Polylines(
      plot.points, frame,
      "class=\"upper\" stroke=\"" + std::string(kUpperColour) + "\" stroke-width=\"2.5\"");
  if (TargetDrawn(plot)) {
    const double y = frame.Py(*plot.target);
    svg += Line(kLeft, y, kLeft + kPlotWidth, y,
                "stroke=\"" + std::string(kTargetColour) +
                    "\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  }
  return svg + "</g>\n";
}

// Where the upper limit is above 100%, as the page says it: "6.5–32 ms",
// "6.5 ms and beyond" when it stays above to the curve's end, "about 9
// ms" at one point; empty when it is not.
std::string AboveText(const std::vector<CurvePoint>& points) {
  const CurvePoint* first = nullptr;
  const CurvePoint* last = nullptr;
  for (const CurvePoint& p : points) {
    if (!(p.accuracy > kAboveLimit)) continue;
    if (first == nullptr) first = &p;
    last = &p;
  }
  if (first == nullptr) return "";
  // Two significant digits, written without an exponent (1200, not 1.2e+03).
  auto two_digits = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", value);
    return Short(std::strtod(text, nullptr));
  };
  const std::string low = two_digits(first->deviation), high = two_digits(last->deviation);
  if (last == &points.back()) return low + " ms and beyond";
  if (low == high) return "about " + low + " ms";
  return low + "\xE2\x80\x93" + high + " ms";
}

// The line under the legend: where the upper limit leaves 100%, and a
// solved point beyond the deviation axis (--to).
std::string NoteLine(const PlotInputs& plot, const Frame& frame) {
  std::string note;
  const std::string above = AboveText(plot.points);
  if (!above.empty()) note = "Upper limit above 100% at " + above + " (cut off).";
  if (TargetDrawn(plot) && plot.solved && *plot.solved > frame.x.high) {
    if (!note.empty()) note += ' ';
    note += "The target is met at " + Fixed(*plot.solved, 2) + " ms, beyond the axis.";
  }
  if (note.empty()) return "";
  return Text(kLeft, 98, "id=\"note\" font-size=\"12\" fill=\"#52606d\"", note);
}

// Text broken into lines of at most `width` characters, at blanks.
std::vector<std::string> Wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines{""};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
      lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
    start = end + 1;
  }
  return lines;
}

// Why there is no point: a target the solve found no deviation for, in a
// box in the middle of the plot.
std::string FailureNote(const PlotInputs& plot) {
  if (!plot.target || plot.failure.empty()) return "";
  const std::vector<std::string> lines = Wrapped(
      "No solution for a target of " + Short(*plot.target * 100) + "%: " + plot.failure + ".", 72);
  std::size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const double width = longest * 6.9 + 24, height = lines.size() * 17.0 + 14;
  const double x = kLeft + (kPlotWidth - width) / 2, y = kTop + (kPlotHeight - height) / 2;
  std::string svg = "<g id=\"failure\">\n<rect x=\"" + At(x) + "\" y=\"" + At(y) + "\" width=\"" +
                    At(width) + "\" height=\"" + At(height) +
                    "\" rx=\"4\" fill=\"#fef2f2\" stroke=\"" + kTargetColour + "\"/>\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    svg += Text(x + 12, y + 21 + 17.0 * i, "font-size=\"12\" fill=\"#991b1b\"", Escaped(lines[i]));
  }
  return svg + "</g>\n";
}

}  // namespace

double CurveAxisEnd(double deviation) {
  return NiceAxis(0, deviation, 8).high;
}

std::string CurveSvg(const PlotInputs& plot) {
  const Frame frame = MakeFrame(plot);
  std::string svg =
      Header(plot) + Legend(plot) + NoteLine(plot, frame) + Grid(frame) + Curves(plot, frame);
  if (TargetDrawn(plot) && plot.solved && std::isfinite(*plot.solved) && *plot.solved > 0 &&
      *plot.solved <= frame.x.high) {
    svg += SolutionLabel(plot, frame);
  }
  return svg + FailureNote(plot) + "</svg>\n";
}

}  // namespace cli
