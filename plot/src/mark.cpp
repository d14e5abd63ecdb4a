#include "mark.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "label.h"
#include "parts.h"
#include "svg_text.h"

namespace dorvel_internal::plot {
namespace {

// The label's words: the same sentence as the answer's headline.
std::pair<std::string, std::string> LabelWords(const Inputs& in) {
  const std::string figure = Fixed(in.deviation, 2) + " ms";
  switch (in.mark) {
    case Mark::kLimit: {
      std::string title = "at most " + figure;
      if (TargetDrawn(in)) title += " for " + Percent(in.target);
      title += ", 99% confidence";
      const std::string detail = std::isfinite(in.classic_x)
                                     ? "classic formula: x = " + Fixed(in.classic_x, 6) +
                                           ", 1/x = " + Fixed(1 / in.classic_x, 6) + " ms"
                                     : "";
      return {title, detail};
    }
    case Mark::kEstimate: {
      std::string detail = "99% range ";
      if (!std::isfinite(in.high)) {
        detail += "from " + Fixed(in.low, 2) + " ms up";
      } else {
        detail += Fixed(in.low, 2) + "\xE2\x80\x93" + Fixed(in.high, 2) + " ms";
      }
      return {"estimated " + figure, detail};
    }
    case Mark::kAtMost:
      return {"at most " + figure + ", 99% confidence", "the top of the counts' 99% range"};
    case Mark::kNone:
      break;
  }
  return {"", ""};
}

}  // namespace

// The marked figure: on the accuracy's line where it is drawn (the limit
// lies on the upper curve there), with a drop line to the axis; an
// estimate's line runs the plot's height.
std::string MarkSvg(const Inputs& in, const Frame& frame, const std::vector<Point>& upper,
                    const std::vector<Point>& mean) {
  const double x = frame.Px(in.deviation);
  const bool on_line = TargetDrawn(in);
  const Pixel point{x, on_line ? frame.Py(in.target) : frame.top + frame.height / 2};
  const bool full_height = in.mark != Mark::kLimit || !on_line;
  const double y1 = full_height ? frame.top : point.y;
  std::string svg = "<g id=\"plot-mark\" class=\"plot-mark\">\n";
  svg += Line(x, y1, x, frame.Bottom(),
              "class=\"plot-drop\" stroke=\"#dc2626\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
  if (on_line) {
    svg += "<circle id=\"plot-marker\" class=\"plot-marker\" cx=\"" + At(point.x) + "\" cy=\"" +
           At(point.y) + "\" r=\"5.5\" fill=\"#dc2626\" stroke=\"#ffffff\" stroke-width=\"1.5\" " +
           "data-deviation=\"" + Short(in.deviation) + "\"/>\n";
  }
  const auto [title, detail_words] = LabelWords(in);
  // On a narrow plot the title alone: a box of four lines would find no
  // place clear of the curves.
  const std::string detail = frame.width < 420 && in.mark != Mark::kEstimate ? "" : detail_words;
  const LabelLines lines = LayOutLabel(title, detail, std::min(frame.width * 0.75, 420.0));
  std::vector<std::pair<Pixel, Pixel>> lines_drawn = {{{x, y1}, {x, frame.Bottom()}}};
  if (on_line) {
    const double y = frame.Py(in.target);
    lines_drawn.push_back({{frame.left, y}, {frame.Right(), y}});
  }
  const Box box =
      PlaceLabel(lines.width, lines.height, point, Obstacles({&upper, &mean}, {}, frame),
                 Obstacles({}, lines_drawn, frame), frame);
  svg += LabelSvg(box, point, lines);
  return svg + "</g>\n";
}

// Why nothing is marked, in a box in the middle of the plot.
std::string FailureNote(const Inputs& in, const Frame& frame) {
  if (in.failure.empty()) return "";
  std::string text = "No figure";
  if (std::isfinite(in.target)) text += " for an accuracy of " + Percent(in.target);
  text += ": " + in.failure + ".";
  const std::vector<std::string> lines = WrappedText(text, std::min(480.0, frame.width - 40), 12);
  double longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, TextWidth(line, 12));
  const double width = longest + 24, height = lines.size() * 17.0 + 14;
  const double x = frame.left + (frame.width - width) / 2,
               y = frame.top + (frame.height - height) / 2;
  std::string svg = "<g id=\"plot-failure\">\n<rect x=\"" + At(x) + "\" y=\"" + At(y) +
                    "\" width=\"" + At(width) + "\" height=\"" + At(height) +
                    "\" rx=\"4\" fill=\"#fef2f2\" stroke=\"#dc2626\"/>\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    svg += Text(x + 12, y + 21 + 17.0 * i, "font-size=\"12\" fill=\"#991b1b\"", Escaped(lines[i]));
  }
  return svg + "</g>\n";
}

}  // namespace dorvel_internal::plot
