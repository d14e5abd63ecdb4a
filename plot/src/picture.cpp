#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curves.h"
#include "dorvel/dorvel.h"
#include "frame.h"
#include "mark.h"
#include "parts.h"
#include "plot.h"
#include "svg_text.h"

namespace dorvel_internal::plot {
namespace {

constexpr double kMargin = 16;      // between the picture's edge and its texts
constexpr double kLineHeight = 20;  // of the legend's and the notes' rows

// The deviation axis's end: given, or a round value past the figures, so
// that the marked one sits in the left part of the plot.
double AxisEnd(const Inputs& in) {
  if (std::isfinite(in.axis_end) && in.axis_end > 0) return in.axis_end;
  double reach = std::isfinite(in.w100) && in.w100 > 0 ? in.w100 : 0;
  if (Marked(in)) reach = std::max(reach, 1.25 * in.deviation);
  if (RangeDrawn(in))
    reach = std::max(reach, std::isfinite(in.high) ? 1.15 * in.high : 1.5 * in.low);
  if (!(reach > 0) || !std::isfinite(reach))
    reach = std::isfinite(in.w50) && in.w50 > 0 ? in.w50 : 50;
  return NiceAxis(0, reach, 8).high;
}

// Below the lowest score drawn: the accuracy's line and the curves at the
// axis's end. The classic formula's average score, a little below the
// exact one, gives the curves' reach there without a search.
double LowestScore(const Inputs& in, double end) {
  double lowest = 0.99;
  if (TargetDrawn(in)) lowest = std::min(lowest, in.target);
  double mean;
  if (dorvel_accuracy(1 / end, INFINITY, in.w300, in.w100, in.w50, &mean) == DORVEL_OK &&
      std::isfinite(mean)) {
    lowest = std::min(lowest, mean - 0.005);
  }
  return lowest;
}

struct LegendEntry {
  std::string style;  // the line's (or, for a range, the swatch's) class and attributes
  std::string words;
  bool swatch;
};

std::vector<LegendEntry> LegendEntries(const Inputs& in) {
  const std::string circles = in.circles == 1 ? "1 circle" : Count(in.circles) + " circles";
  std::vector<LegendEntry> entries = {
      {kUpperStroke, "the score's 99% upper limit over " + circles, false},
      {kMeanStroke, "the average score", false},
  };
  // Only what is drawn: no accuracy's line at 0%, no range without counts.
  if (TargetDrawn(in))
    entries.push_back({kTargetStroke, "the accuracy, " + Percent(in.target), false});
  if (RangeDrawn(in)) entries.push_back({kRangeFill, "the counts' 99% range", true});
  return entries;
}

// The legend in rows from `y`, wrapped at the picture's width; *y ends below it.
std::string Legend(const Inputs& in, double width, double* y) {
  std::string svg =
      "<g id=\"plot-legend\" class=\"plot-legend\" font-size=\"12\" fill=\"#1f2933\">\n";
  double x = kMargin;
  for (const LegendEntry& entry : LegendEntries(in)) {
    // An entry wider than the picture takes lines of its own.
    const std::vector<std::string> lines = WrappedText(entry.words, width - 2 * kMargin - 32, 12);
    double words = 0;
    for (const std::string& line : lines) words = std::max(words, TextWidth(line, 12));
    const double room = 32 + words;
    if (x > kMargin && x + room > width - kMargin) {
      x = kMargin;
      *y += kLineHeight;
    }
    svg += entry.swatch ? "<rect x=\"" + At(x) + "\" y=\"" + At(*y - 6) +
                              "\" width=\"26\" height=\"10\" " + entry.style + "/>\n"
                        : Line(x, *y, x + 26, *y, entry.style);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      svg += Text(x + 32, *y + 4 + 16.0 * i, "", Escaped(lines[i]));
    }
    if (lines.size() > 1) {
      *y += 16.0 * (lines.size() - 1);
      x = width;  // the next entry on a row of its own
    } else {
      x += room + 24;
    }
  }
  *y += kLineHeight;
  return svg + "</g>\n";
}

// A marked figure past the axis's end (a given --to) is said in words.
std::string Note(const Inputs& in, const Axis& x, double width, double* y) {
  if (!Marked(in) || in.deviation <= x.high) return "";
  const std::string note = "The figure, " + Fixed(in.deviation, 2) + " ms, lies beyond the axis.";
  std::string svg;
  for (const std::string& line : WrappedText(note, width - 2 * kMargin, 12)) {
    svg += Text(kMargin, *y + 4, "class=\"plot-note\" font-size=\"12\" fill=\"#52606d\"",
                Escaped(line));
    *y += kLineHeight;
  }
  return svg;
}

std::string Grid(const Frame& frame, double picture_height) {
  std::string svg = "<g class=\"plot-ticks\" font-size=\"12\" fill=\"#52606d\">\n";
  const std::string grid = "class=\"plot-grid\" stroke=\"#e4e7eb\"";
  const int y_decimals = DecimalsOf(frame.y.step);
  for (double tick = frame.y.low; tick <= frame.y.high + frame.y.step * 1e-6;
       tick += frame.y.step) {
    const double y = frame.Py(tick / 100);
    svg += Line(frame.left, y, frame.Right(), y, grid);
    svg += Text(frame.left - 8, y + 4, "text-anchor=\"end\"", Fixed(tick, y_decimals) + "%");
  }
  const int x_decimals = DecimalsOf(frame.x.step);
  for (double tick = 0; tick <= frame.x.high + frame.x.step * 1e-6; tick += frame.x.step) {
    const double x = frame.Px(tick);
    svg += Line(x, frame.top, x, frame.Bottom(), grid);
    svg += Text(x, frame.Bottom() + 18, "text-anchor=\"middle\"", Fixed(tick, x_decimals));
  }
  svg += "</g>\n";
  svg += "<rect id=\"plot-area-rect\" class=\"plot-border\" data-deviation-end=\"" +
         Short(frame.x.high) + "\" x=\"" + At(frame.left) + "\" y=\"" + At(frame.top) +
         "\" width=\"" + At(frame.width) + "\" height=\"" + At(frame.height) +
         "\" fill=\"none\" stroke=\"#9aa5b1\"/>\n";
  const std::string title =
      "class=\"plot-axis-title\" font-size=\"13\" fill=\"#1f2933\" "
      "text-anchor=\"middle\"";
  svg += Text(frame.left + frame.width / 2, picture_height - 16, title, "timing deviation (ms)");
  svg += "<text transform=\"translate(20 " + At(frame.top + frame.height / 2) + ") rotate(-90)\" " +
         title + ">score (%)</text>\n";
  return svg;
}

// A curve as polylines, broken where the limit gives no number.
std::string Polylines(const std::vector<Point>& points, const Frame& frame,
                      const std::string& attributes) {
  std::string svg, line;
  auto flush = [&] {
    if (line.find(' ') != std::string::npos) {
      svg += "<polyline " + attributes + " points=\"" + line + "\"/>\n";
    }
    line.clear();
  };
  for (const Point& p : points) {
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

std::string Curves(const Inputs& in, const Frame& frame, const std::vector<Point>& upper,
                   const std::vector<Point>& mean) {
  std::string svg = "<clipPath id=\"plot-area\"><rect x=\"" + At(frame.left) + "\" y=\"" +
                    At(frame.top - 2) + "\" width=\"" + At(frame.width) + "\" height=\"" +
                    At(frame.height + 2) + "\"/></clipPath>\n";
  svg += "<g clip-path=\"url(#plot-area)\" fill=\"none\" stroke-linejoin=\"round\">\n";
  if (RangeDrawn(in)) {
    const double x1 = frame.Px(std::max(0.0, in.low));
    const double x2 = frame.Px(std::min(frame.x.high, in.high));
    svg += "<rect id=\"plot-range\" x=\"" + At(x1) + "\" y=\"" + At(frame.top) + "\" width=\"" +
           At(std::max(1.0, x2 - x1)) + "\" height=\"" + At(frame.height) + "\" " + kRangeFill +
           "/>\n";
  }
  svg += Polylines(mean, frame, kMeanStroke);
  svg += Polylines(upper, frame, kUpperStroke);
  if (TargetDrawn(in)) {
    const double y = frame.Py(in.target);
    svg +=
        Line(frame.left, y, frame.Right(), y, std::string("id=\"plot-target\" ") + kTargetStroke);
  }
  return svg + "</g>\n";
}

std::string Header(const Inputs& in, double width, double height, bool standalone) {
  std::string svg;
  if (standalone) svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  if (standalone) svg += "width=\"" + At(width) + "\" height=\"" + At(height) + "\" ";
  svg += "viewBox=\"0 0 " + At(width) + " " + At(height) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
  svg += "<rect id=\"plot-background\" class=\"plot-background\" data-width=\"" + At(width) +
         "\" width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  if (!standalone) return svg;
  svg += Text(kMargin, 32, "font-size=\"20\" font-weight=\"bold\" fill=\"#1f2933\"",
              "The score against timing deviation");
  svg += Text(kMargin, 54, "font-size=\"13\" fill=\"#52606d\"",
              "hit windows 300: \xC2\xB1" + Short(in.w300) + " ms, 100: \xC2\xB1" + Short(in.w100) +
                  " ms, 50: \xC2\xB1" + Short(in.w50) + " ms");
  return svg;
}

}  // namespace

std::string StatusWords(int32_t status) {
  return "status " + std::to_string(status) + ", " + dorvel_status_text(status);
}

std::string Picture(const Inputs& in, const Layout& layout) {
  const double width = std::max(300.0, layout.width);
  // The legend and notes first: the plot starts below them.
  double y = layout.standalone ? 80 : 18;
  const std::string legend = Legend(in, width, &y);
  const double end = AxisEnd(in);
  const double left = 78, right = 24;
  const Axis x_axis = DeviationAxis(end, width - left - right);
  const std::string note = Note(in, x_axis, width, &y);
  const double top = y + 4;
  const double plot_height = std::clamp(width * 0.5, 240.0, 366.0);
  const double height = top + plot_height + 62;
  Frame frame{x_axis,     ScoreAxis(LowestScore(in, x_axis.high)), left, top, width - left - right,
              plot_height};

  const std::vector<Point> upper = ScoreCurve(in.circles, in.w300, in.w100, in.w50, frame);
  const std::vector<Point> mean = ScoreCurve(INFINITY, in.w300, in.w100, in.w50, frame);
  std::string svg = Header(in, width, height, layout.standalone) + legend + note +
                    Grid(frame, height) + Curves(in, frame, upper, mean);
  if (Marked(in) && in.deviation <= frame.x.high) svg += MarkSvg(in, frame, upper, mean);
  return svg + FailureNote(in, frame) + "</svg>\n";
}

}  // namespace dorvel_internal::plot
