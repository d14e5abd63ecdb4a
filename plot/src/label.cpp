#include "label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "svg_text.h"

namespace dorvel_internal::plot {
namespace {

void AddStretch(Pixel a, Pixel b, std::vector<Pixel>& pixels) {
  const int steps = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 2));
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    pixels.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
}

bool Inside(const Box& box, const Frame& frame) {
  return box.x >= frame.left + 4 && box.y >= frame.top + 4 &&
         box.x + box.width <= frame.Right() - 4 && box.y + box.height <= frame.Bottom() - 4;
}

std::size_t Count(const Box& box, const std::vector<Pixel>& pixels) {
  return static_cast<std::size_t>(
      std::count_if(pixels.begin(), pixels.end(), [&](Pixel p) { return box.Near(p, 6); }));
}

// What the box covers, as one order: the point above all, then the
// curves' pixels, then the lines'.
double Covered(const Box& box, Pixel point, const std::vector<Pixel>& curves,
               const std::vector<Pixel>& lines) {
  return (box.Near(point, 10) ? 1e12 : 0) + 1e6 * Count(box, curves) + Count(box, lines);
}

double Distance(const Box& box, Pixel point) {
  const double dx = std::clamp(point.x, box.x, box.x + box.width) - point.x;
  const double dy = std::clamp(point.y, box.y, box.y + box.height) - point.y;
  return std::hypot(dx, dy);
}

}  // namespace

std::vector<Pixel> Obstacles(const std::vector<const std::vector<Point>*>& curves,
                             const std::vector<std::pair<Pixel, Pixel>>& lines,
                             const Frame& frame) {
  std::vector<Pixel> pixels;
  for (const std::vector<Point>* curve : curves) {
    std::optional<Pixel> previous;
    for (const Point& p : *curve) {
      if (!std::isfinite(p.accuracy)) {
        previous.reset();
        continue;
      }
      // Past the axis's end the curve is cut off at the plot's right edge.
      const Pixel here{std::min(frame.Right(), frame.Px(p.deviation)), frame.Py(p.accuracy)};
      if (previous) AddStretch(*previous, here, pixels);
      previous = here;
    }
  }
  for (const auto& [a, b] : lines) AddStretch(a, b, pixels);
  return pixels;
}

Box PlaceLabel(double width, double height, Pixel point, const std::vector<Pixel>& curves,
               const std::vector<Pixel>& lines, const Frame& frame) {
  Box best{frame.Right() - width - 4, frame.top + 4, width, height};
  double best_covered = std::numeric_limits<double>::infinity();
  double best_distance = std::numeric_limits<double>::infinity();
  for (double y = frame.top + 4; y + height <= frame.Bottom() - 4; y += 8) {
    for (double x = frame.left + 4; x + width <= frame.Right() - 4; x += 8) {
      const Box box{x, y, width, height};
      if (!Inside(box, frame)) continue;
      const double distance = Distance(box, point);
      if (best_covered == 0 && distance >= best_distance) continue;
      const double covered = Covered(box, point, curves, lines);
      if (covered < best_covered || (covered == best_covered && distance < best_distance)) {
        best = box;
        best_covered = covered;
        best_distance = distance;
      }
    }
  }
  return best;
}

LabelLines LayOutLabel(const std::string& title, const std::string& detail, double width) {
  // Bold text is about a twelfth wider than the picture's estimate.
  constexpr double kBold = 1.08;
  LabelLines lines{WrappedText(title, (width - 16) / kBold, 14),
                   WrappedText(detail, width - 16, 12), 0, 0};
  double widest = 0;
  for (const std::string& line : lines.title)
    widest = std::max(widest, TextWidth(line, 14) * kBold);
  for (const std::string& line : lines.detail) widest = std::max(widest, TextWidth(line, 12));
  lines.width = widest + 16;
  lines.height = 10 + 18.0 * lines.title.size() + 16.0 * lines.detail.size();
  return lines;
}

std::string LabelSvg(const Box& box, Pixel point, const LabelLines& lines) {
  std::string svg;
  if (Distance(box, point) > 30) {
    const Pixel nearest{std::clamp(point.x, box.x, box.x + box.width),
                        std::clamp(point.y, box.y, box.y + box.height)};
    svg += Line(point.x, point.y, nearest.x, nearest.y,
                "class=\"plot-leader\" stroke=\"#9aa5b1\" stroke-width=\"1\"");
  }
  svg += "<rect id=\"plot-label-box\" class=\"plot-label-box\" x=\"" + At(box.x) + "\" y=\"" +
         At(box.y) + "\" width=\"" + At(box.width) + "\" height=\"" + At(box.height) +
         "\" rx=\"4\" fill=\"#ffffff\" fill-opacity=\"0.92\" stroke=\"#cbd2d9\"/>\n";
  double y = box.y + 18;
  svg +=
      "<g id=\"plot-label\" class=\"plot-label\" font-size=\"14\" font-weight=\"bold\" "
      "fill=\"#1f2933\">\n";
  for (const std::string& line : lines.title) {
    svg += Text(box.x + 8, y, "", Escaped(line));
    y += 18;
  }
  svg += "</g>\n<g class=\"plot-detail\" font-size=\"12\" fill=\"#52606d\">\n";
  for (const std::string& line : lines.detail) {
    svg += Text(box.x + 8, y - 1, "", Escaped(line));
    y += 16;
  }
  return svg + "</g>\n";
}

}  // namespace dorvel_internal::plot
