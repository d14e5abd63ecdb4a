// The marked figure's label: a box near its point that covers neither the
// point nor a curve, with a leader line where it had to move away.
#pragma once

#include <string>
#include <vector>

#include "curves.h"
#include "frame.h"

namespace dorvel_internal::plot {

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

// What the label must stay clear of, in pixels: the curves (every stretch
// sampled at most 2 px apart) and any further lines given as pairs of ends.
std::vector<Pixel> Obstacles(const std::vector<const std::vector<Point>*>& curves,
                             const std::vector<std::pair<Pixel, Pixel>>& lines, const Frame& frame);

// The place on an 8 px grid over the plot that covers the fewest
// obstacles, and of those the nearest to the point: it never hides the
// point, covers a curve only where no place is clear of them, and the
// straight lines (the accuracy's, the drop line) only where it must.
Box PlaceLabel(double width, double height, Pixel point, const std::vector<Pixel>& curves,
               const std::vector<Pixel>& lines, const Frame& frame);

// The label's lines: the title's (bold, 14 px) and the detail's (12 px),
// each wrapped to fit `width`.
struct LabelLines {
  std::vector<std::string> title, detail;
  double width, height;  // of the box around them
};
LabelLines LayOutLabel(const std::string& title, const std::string& detail, double width);

// The box with its lines and, when it lies away from the point, a leader
// line to it.
std::string LabelSvg(const Box& box, Pixel point, const LabelLines& lines);

}  // namespace dorvel_internal::plot
