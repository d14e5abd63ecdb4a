#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace cli {
namespace {

constexpr double kWidth = 800, kHeight = 500;
constexpr double kLeft = 78, kRight = 28, kTop = 78, kBottom = 62;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;

// Tick positions: a step of 1, 2 or 5 times a power of ten that gives
// about `wanted` ticks over [low, high].
struct Axis {
  double low, high, step;
};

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

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A number in the picture's coordinates.
std::string At(double value) {
  return Fixed(value, 1);
}

// A number as a label: up to six significant digits, no trailing zeros.
std::string Short(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace

std::string CurveSvg(const PlotInputs& plot) {
  // The ranges: deviations from 0 to the curve's last, and its accuracies
  // with the target.
  constexpr double x_low = 0;
  double x_high = plot.points.empty() ? 1 : plot.points.back().deviation;
  double y_low = 1, y_high = 0;
  for (const CurvePoint& p : plot.points) {
    if (!std::isfinite(p.accuracy)) continue;
    y_low = std::min(y_low, p.accuracy);
    y_high = std::max(y_high, p.accuracy);
  }
  if (plot.target && std::isfinite(*plot.target)) {
    y_low = std::min(y_low, *plot.target);
    y_high = std::max(y_high, *plot.target);
  }
  if (y_low > y_high) y_low = 0, y_high = 1;
  const Axis x_axis = NiceAxis(x_low, x_high, 8);
  x_high = x_axis.high;
  Axis y_axis = NiceAxis(y_low * 100, y_high * 100, 6);
  // The upper limit may pass 100% by a hair where the curve is flat: the
  // axis still ends at 100%, and the curve is clipped to the plot.
  if (y_high <= 1.01 && y_axis.high > 100) y_axis.high = 100;

  auto px = [&](double deviation) {
    return kLeft + (deviation - x_low) / (x_high - x_low) * kPlotWidth;
  };
  auto py = [&](double accuracy) {
    return kTop + (y_axis.high - accuracy * 100) / (y_axis.high - y_axis.low) * kPlotHeight;
  };

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + At(kWidth) + "\" height=\"" +
         At(kHeight) + "\" viewBox=\"0 0 " + At(kWidth) + " " + At(kHeight) +
         "\" font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  // Title and what the picture shows.
  svg += "<text x=\"" + At(kLeft) +
         "\" y=\"32\" font-size=\"20\" font-weight=\"bold\" "
         "fill=\"#1f2933\">Accuracy against timing deviation</text>\n";
  svg += "<text x=\"" + At(kLeft) + "\" y=\"54\" font-size=\"13\" fill=\"#52606d\">" +
         Short(plot.circles) + " circles, hit windows 300: \xC2\xB1" + Short(plot.w300) +
         " ms, 100: \xC2\xB1" + Short(plot.w100) + " ms, 50: \xC2\xB1" + Short(plot.w50) +
         " ms; 99% upper limit of the average score</text>\n";

  // Grid and ticks.
  const int y_decimals = DecimalsOf(y_axis.step);
  svg += "<g font-size=\"12\" fill=\"#52606d\">\n";
  for (double tick = y_axis.low; tick <= y_axis.high + y_axis.step * 1e-6; tick += y_axis.step) {
    const std::string y = At(py(tick / 100));
    svg += "<line x1=\"" + At(kLeft) + "\" x2=\"" + At(kLeft + kPlotWidth) + "\" y1=\"" + y +
           "\" y2=\"" + y + "\" stroke=\"#e4e7eb\"/>\n";
    svg += "<text x=\"" + At(kLeft - 8) + "\" y=\"" + At(py(tick / 100) + 4) +
           "\" text-anchor=\"end\">" + Fixed(tick, y_decimals) + "%</text>\n";
  }
  const int x_decimals = DecimalsOf(x_axis.step);
  for (double tick = 0; tick <= x_high + x_axis.step * 1e-6; tick += x_axis.step) {
    const std::string x = At(px(tick));
    svg += "<line x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + At(kTop) + "\" y2=\"" +
           At(kTop + kPlotHeight) + "\" stroke=\"#e4e7eb\"/>\n";
    svg += "<text x=\"" + x + "\" y=\"" + At(kTop + kPlotHeight + 18) +
           "\" text-anchor=\"middle\">" + Fixed(tick, x_decimals) + "</text>\n";
  }
  svg += "</g>\n";

  // Axes and their labels.
  svg += "<rect x=\"" + At(kLeft) + "\" y=\"" + At(kTop) + "\" width=\"" + At(kPlotWidth) +
         "\" height=\"" + At(kPlotHeight) + "\" fill=\"none\" stroke=\"#9aa5b1\"/>\n";
  svg += "<text x=\"" + At(kLeft + kPlotWidth / 2) + "\" y=\"" + At(kHeight - 16) +
         "\" font-size=\"14\" fill=\"#1f2933\" text-anchor=\"middle\">timing deviation 1/x "
         "(ms)</text>\n";
  svg += "<text transform=\"translate(20 " + At(kTop + kPlotHeight / 2) +
         ") rotate(-90)\" font-size=\"14\" fill=\"#1f2933\" text-anchor=\"middle\">accuracy "
         "(%)</text>\n";

  // The curve, broken where the model gives no number.
  svg += "<clipPath id=\"plot\"><rect x=\"" + At(kLeft) + "\" y=\"" + At(kTop - 2) + "\" width=\"" +
         At(kPlotWidth) + "\" height=\"" + At(kPlotHeight + 2) + "\"/></clipPath>\n";
  svg +=
      "<g clip-path=\"url(#plot)\" fill=\"none\" stroke=\"#2563eb\" stroke-width=\"2.5\" "
      "stroke-linejoin=\"round\">\n";
  std::string line;
  auto flush = [&] {
    if (line.find(' ') != std::string::npos) svg += "<polyline points=\"" + line + "\"/>\n";
    line.clear();
  };
  for (const CurvePoint& p : plot.points) {
    if (!std::isfinite(p.accuracy)) {
      flush();
      continue;
    }
    if (!line.empty()) line += ' ';
    line += At(px(p.deviation)) + "," + At(py(p.accuracy));
  }
  flush();
  svg += "</g>\n";

  // The target, and where the curve meets it.
  if (plot.target && std::isfinite(*plot.target)) {
    const std::string y = At(py(*plot.target));
    svg += "<line x1=\"" + At(kLeft) + "\" x2=\"" + At(kLeft + kPlotWidth) + "\" y1=\"" + y +
           "\" y2=\"" + y +
           "\" stroke=\"#dc2626\" stroke-width=\"1.5\" "
           "stroke-dasharray=\"6 4\"/>\n";
    svg += "<text x=\"" + At(kLeft + kPlotWidth - 6) + "\" y=\"" + At(py(*plot.target) - 6) +
           "\" font-size=\"12\" fill=\"#dc2626\" text-anchor=\"end\">target " +
           Short(*plot.target * 100) + "%</text>\n";
    if (plot.solved && std::isfinite(*plot.solved) && *plot.solved <= x_high) {
      const double cx = px(*plot.solved), cy = py(*plot.target);
      svg += "<line x1=\"" + At(cx) + "\" x2=\"" + At(cx) + "\" y1=\"" + At(cy) + "\" y2=\"" +
             At(kTop + kPlotHeight) +
             "\" stroke=\"#dc2626\" stroke-width=\"1\" "
             "stroke-dasharray=\"3 3\"/>\n";
      svg += "<circle cx=\"" + At(cx) + "\" cy=\"" + At(cy) +
             "\" r=\"5.5\" fill=\"#dc2626\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
      // The label in a box near the point, where it covers no part of the
      // curve, with a leader line when it had to move away.
      const std::string title =
          Fixed(*plot.solved, 2) + " ms for " + Short(*plot.target * 100) + "%";
      const std::string detail =
          "x = " + Fixed(*plot.solved_x, 6) + ", 1/x = " + Fixed(*plot.solved, 6) + " ms";
      const double box_width = std::max(title.size() * 8.6, detail.size() * 6.9) + 16;
      const double box_height = 44;
      std::vector<std::pair<double, double>> curve;
      for (const CurvePoint& p : plot.points) {
        if (std::isfinite(p.accuracy)) curve.emplace_back(px(p.deviation), py(p.accuracy));
      }
      auto fits = [&](double bx, double by) {
        if (bx < kLeft + 4 || by < kTop + 4 || bx + box_width > kLeft + kPlotWidth - 4 ||
            by + box_height > kTop + kPlotHeight - 4) {
          return false;
        }
        for (std::size_t i = 0; i < curve.size(); ++i) {
          // Each point and the middle of the segment after it, with a margin.
          for (const double t : {0.0, 0.5}) {
            const auto& a = curve[i];
            const auto& b = i + 1 < curve.size() ? curve[i + 1] : curve[i];
            const double x = a.first + (b.first - a.first) * t;
            const double y = a.second + (b.second - a.second) * t;
            if (x > bx - 6 && x < bx + box_width + 6 && y > by - 6 && y < by + box_height + 6) {
              return false;
            }
          }
        }
        return true;
      };
      double bx = cx + 14, by = cy + 14;
      bool placed = false;
      for (const double shift : {14.0, 60.0, 120.0, 200.0, 300.0, 420.0}) {
        for (const double dy : {14.0, -14.0 - box_height, 70.0, 130.0}) {
          for (const bool right : {true, false}) {
            const double x = right ? cx + shift : cx - shift - box_width;
            if (!placed && fits(x, cy + dy)) {
              bx = x;
              by = cy + dy;
              placed = true;
            }
          }
        }
      }
      if (!placed) {
        bx = std::min(std::max(cx + 14, kLeft + 4), kLeft + kPlotWidth - box_width - 4);
        by = std::min(std::max(cy + 14, kTop + 4), kTop + kPlotHeight - box_height - 4);
      }
      const double nearest_x = std::clamp(cx, bx, bx + box_width);
      const double nearest_y = std::clamp(cy, by, by + box_height);
      if (std::hypot(nearest_x - cx, nearest_y - cy) > 30) {
        svg += "<line x1=\"" + At(cx) + "\" y1=\"" + At(cy) + "\" x2=\"" + At(nearest_x) +
               "\" y2=\"" + At(nearest_y) + "\" stroke=\"#9aa5b1\" stroke-width=\"1\"/>\n";
      }
      svg += "<rect x=\"" + At(bx) + "\" y=\"" + At(by) + "\" width=\"" + At(box_width) +
             "\" height=\"" + At(box_height) +
             "\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.92\" stroke=\"#cbd2d9\"/>\n";
      svg += "<text x=\"" + At(bx + 8) + "\" y=\"" + At(by + 18) +
             "\" font-size=\"14\" font-weight=\"bold\" fill=\"#1f2933\">" + title + "</text>\n";
      svg += "<text x=\"" + At(bx + 8) + "\" y=\"" + At(by + 35) +
             "\" font-size=\"12\" fill=\"#52606d\">" + detail + "</text>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace cli
