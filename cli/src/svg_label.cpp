#include "svg_label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace cli::svg {
namespace {

struct Pixel {
  double x, y;
};

struct Box {
  double x, y, width, height;
  // Whether p lies within the box grown by margin on every side.
  bool Near(Pixel p, double margin) const {
    return p.x > x - margin && p.x < x + width + margin && p.y > y - margin &&
           p.y < y + height + margin;
  }
};

// What the label must stay clear of: each curve's points in pixels, every
// stretch between two of them sampled at most 2 px apart, and with
// with_target the target's line sampled the same way.
std::vector<Pixel> Obstacles(const PlotInputs& plot, const Frame& frame, bool with_target) {
  std::vector<Pixel> pixels;
  auto add_stretch = [&](Pixel a, Pixel b) {
    const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 2));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      pixels.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  };
  for (const auto* curve : {&plot.points, &plot.mean}) {
    std::optional<Pixel> previous;
    for (const CurvePoint& p : *curve) {
      if (!std::isfinite(p.accuracy)) {
        previous.reset();
        continue;
      }
      // Above 100% the curve is cut off at the plot's top edge.
      const Pixel here{frame.Px(p.deviation), std::max(kTop, frame.Py(p.accuracy))};
      if (previous) add_stretch(*previous, here);
      previous = here;
    }
  }
  if (with_target) {
    const double target_y = frame.Py(*plot.target);
    add_stretch({kLeft, target_y}, {kLeft + kPlotWidth, target_y});
  }
  return pixels;
}

bool Clear(const Box& box, Pixel point, const std::vector<Pixel>& obstacles) {
  if (box.x < kLeft + 4 || box.y < kTop + 4 || box.x + box.width > kLeft + kPlotWidth - 4 ||
      box.y + box.height > kTop + kPlotHeight - 4 || box.Near(point, 10)) {
    return false;
  }
  return std::none_of(obstacles.begin(), obstacles.end(), [&](Pixel p) { return box.Near(p, 6); });
}

double Distance(const Box& box, Pixel point) {
  const double dx = std::clamp(point.x, box.x, box.x + box.width) - point.x;
  const double dy = std::clamp(point.y, box.y, box.y + box.height) - point.y;
  return std::hypot(dx, dy);
}

// The clear place nearest to the point on an 8 px grid over the plot, if
// there is one.
std::optional<Box> PlaceBox(double width, double height, Pixel point,
                            const std::vector<Pixel>& obstacles) {
  std::optional<Box> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (double y = kTop + 4; y + height <= kTop + kPlotHeight - 4; y += 8) {
    for (double x = kLeft + 4; x + width <= kLeft + kPlotWidth - 4; x += 8) {
      const Box box{x, y, width, height};
      const double distance = Distance(box, point);
      if (distance < best_distance && Clear(box, point, obstacles)) {
        best = box;
        best_distance = distance;
      }
    }
  }
  return best;
}

std::string LabelBox(const Box& box, const std::string& title, const std::string& detail) {
  return "<rect id=\"label\" x=\"" + At(box.x) + "\" y=\"" + At(box.y) + "\" width=\"" +
         At(box.width) + "\" height=\"" + At(box.height) +
         "\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.92\" stroke=\"#cbd2d9\"/>\n" +
         Text(box.x + 8, box.y + 18, "font-size=\"14\" font-weight=\"bold\" fill=\"#1f2933\"",
              title) +
         Text(box.x + 8, box.y + 35, "font-size=\"12\" fill=\"#52606d\"", detail);
}

}  // namespace

std::string SolutionLabel(const PlotInputs& plot, const Frame& frame) {
  const Pixel point{frame.Px(*plot.solved), frame.Py(*plot.target)};
  std::string svg = Line(
      point.x, point.y, point.x, kTop + kPlotHeight,
      "stroke=\"" + std::string(kTargetColour) + "\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
  svg += "<circle id=\"solution\" cx=\"" + At(point.x) + "\" cy=\"" + At(point.y) +
         "\" r=\"5.5\" fill=\"" + kTargetColour + "\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
  const std::string title = "at most " + Fixed(*plot.solved, 2) + " ms for " +
                            Short(*plot.target * 100) + "%, 99% confidence";
  const std::string detail =
      "x = " + Fixed(*plot.solved_x, 6) + ", 1/x = " + Fixed(1.0 / *plot.solved_x, 6) + " ms";
  const double width = std::max(title.size() * 8.8, detail.size() * 6.9) + 16;
  // Clear of the target's line too where there is room; else across it;
  // else in the picture's top right corner, above the plot.
  std::optional<Box> placed = PlaceBox(width, 44, point, Obstacles(plot, frame, true));
  if (!placed) placed = PlaceBox(width, 44, point, Obstacles(plot, frame, false));
  const Box box = placed.value_or(Box{kWidth - width - 8, 8, width, 44});
  if (Distance(box, point) > 30) {
    const Pixel nearest{std::clamp(point.x, box.x, box.x + box.width),
                        std::clamp(point.y, box.y, box.y + box.height)};
    svg += Line(point.x, point.y, nearest.x, nearest.y, "stroke=\"#9aa5b1\" stroke-width=\"1\"");
  }
  return svg + LabelBox(box, title, detail);
}

}  // namespace cli::svg
