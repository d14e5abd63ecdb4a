// The curve picture as dorvel-cli and the page draw it: for a table of
// plays at three widths, the marked figure on the limit's curve and its
// label clear of everything drawn, the curves within 0-100% from deviation
// 0, the texts within the picture, and only what is drawn in the legend;
// the words of each mark.
#include "plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "dorvel/dorvel.h"
#include "svg_text.h"

namespace {

using dorvel_internal::plot::Inputs;
using dorvel_internal::plot::Layout;
using dorvel_internal::plot::Mark;
using dorvel_internal::plot::Picture;

// Every text's words, one blank between texts: a label's wrapped lines
// read as one sentence.
std::string Words(const std::string& svg) {
  std::string words;
  for (std::size_t at = svg.find("<text"); at != std::string::npos;
       at = svg.find("<text", at + 1)) {
    const std::size_t begin = svg.find('>', at) + 1;
    words += svg.substr(begin, svg.find("</text>", begin) - begin) + ' ';
  }
  return words;
}

// An attribute's number of the first element that has `id`, NaN if none.
double Attribute(const std::string& svg, const std::string& id, const std::string& name) {
  const std::size_t element = svg.find("id=\"" + id + "\"");
  if (element == std::string::npos) return std::nan("");
  const std::size_t start = svg.rfind('<', element);
  const std::size_t end = svg.find('>', element);
  const std::size_t at = svg.find(" " + name + "=\"", start);
  if (at == std::string::npos || at > end) return std::nan("");
  return std::stod(svg.substr(at + name.size() + 3));
}

using Line = std::vector<std::pair<double, double>>;

// The points of every polyline of a class, in the picture's pixels.
std::vector<Line> Polylines(const std::string& svg, const std::string& css_class) {
  std::vector<Line> lines;
  const std::string tag = "<polyline class=\"" + css_class + "\"";
  for (std::size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
    const std::size_t begin = svg.find("points=\"", at) + 8;
    std::istringstream points(svg.substr(begin, svg.find('"', begin) - begin));
    lines.emplace_back();
    double x, y;
    char comma;
    while (points >> x >> comma >> y) lines.back().emplace_back(x, y);
  }
  return lines;
}

struct TextBox {
  std::string text;
  double left, right, y;
};

// Every <text> with x and y (not the turned axis title), its extent from
// its anchor and the picture's estimate of its width.
std::vector<TextBox> Texts(const std::string& svg) {
  std::vector<TextBox> boxes;
  for (std::size_t at = svg.find("<text x=\""); at != std::string::npos;
       at = svg.find("<text x=\"", at + 1)) {
    const std::size_t close = svg.find('>', at);
    const std::string tag = svg.substr(at, close - at);
    const std::string text = svg.substr(close + 1, svg.find("</text>", close) - close - 1);
    const double x = std::stod(tag.substr(9));
    const double y = std::stod(tag.substr(tag.find(" y=\"") + 4));
    const std::size_t size_at = tag.find("font-size=\"");
    const double size = size_at == std::string::npos ? 12 : std::stod(tag.substr(size_at + 11));
    const double width = dorvel_internal::plot::TextWidth(text, size);
    const bool middle = tag.find("text-anchor=\"middle\"") != std::string::npos;
    const bool end = tag.find("text-anchor=\"end\"") != std::string::npos;
    const double left = middle ? x - width / 2 : end ? x - width : x;
    boxes.push_back({text, left, left + width, y});
  }
  return boxes;
}

double Limit(double accuracy, double circles) {
  double deviation = NAN;
  EXPECT_EQ(dorvel_limit(accuracy, circles, 30, 80, 130, &deviation), DORVEL_OK);
  return deviation;
}

Inputs LimitInputs(double accuracy, double circles) {
  Inputs in;
  in.circles = circles;
  in.w300 = 30;
  in.w100 = 80;
  in.w50 = 130;
  in.target = accuracy;
  in.mark = Mark::kLimit;
  in.deviation = Limit(accuracy, circles);
  double x;
  if (dorvel_solve(accuracy, circles, 30, 80, 130, &x) == DORVEL_OK) in.classic_x = x;
  return in;
}

TEST(Picture, MarksTheLimitOnItsCurveWithTheLabelClear) {
  const std::vector<std::pair<double, double>> plays = {{0.01, 1000},   {0.3, 1000}, {0.95, 1000},
                                                        {0.9999, 1000}, {0.95, 10},  {0.95, 10000}};
  const std::vector<Layout> layouts = {{800, true}, {1200, false}, {390, false}};
  for (const auto& [accuracy, circles] : plays) {
    for (const Layout& layout : layouts) {
      const std::string where = std::to_string(accuracy) + " over " + std::to_string(circles) +
                                " at " + std::to_string(layout.width) + " px";
      const Inputs in = LimitInputs(accuracy, circles);
      const std::string svg = Picture(in, layout);
      const double cx = Attribute(svg, "plot-marker", "cx"),
                   cy = Attribute(svg, "plot-marker", "cy");
      ASSERT_FALSE(std::isnan(cx)) << where;
      EXPECT_NEAR(Attribute(svg, "plot-marker", "data-deviation"), in.deviation,
                  1e-5 * in.deviation)
          << where;
      EXPECT_NEAR(Attribute(svg, "plot-target", "y1"), cy, 0.11) << where;

      // The curves: from deviation 0 at 100%, never above 100%, and the
      // marker on the upper one.
      const std::vector<Line> upper = Polylines(svg, "plot-upper");
      const std::vector<Line> mean = Polylines(svg, "plot-mean");
      ASSERT_EQ(upper.size(), 1u) << where;
      ASSERT_EQ(mean.size(), 1u) << where;
      const double left = Attribute(svg, "plot-area-rect", "x");
      const double top = Attribute(svg, "plot-area-rect", "y");
      for (const Line* line : {&upper[0], &mean[0]}) {
        EXPECT_NEAR(line->front().first, left, 0.01) << where;
        EXPECT_NEAR(line->front().second, top, 0.01) << where;
        for (const auto& [x, y] : *line) ASSERT_GE(y, top - 0.01) << where;
      }
      // The marker on the upper curve: its nearest stretch within 1.5 px
      // (over few circles the curve is a staircase, the marker on a riser).
      double nearest = INFINITY;
      for (std::size_t i = 1; i < upper[0].size(); ++i) {
        const auto [x0, y0] = upper[0][i - 1];
        const auto [x1, y1] = upper[0][i];
        const double length = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
        const double t =
            length == 0
                ? 0
                : std::clamp(((cx - x0) * (x1 - x0) + (cy - y0) * (y1 - y0)) / length, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(x0 + t * (x1 - x0) - cx, y0 + t * (y1 - y0) - cy));
      }
      EXPECT_LT(nearest, 1.5) << where;

      // The label covers neither the marker nor a curve.
      const double bx = Attribute(svg, "plot-label-box", "x"),
                   by = Attribute(svg, "plot-label-box", "y");
      const double right = bx + Attribute(svg, "plot-label-box", "width");
      const double bottom = by + Attribute(svg, "plot-label-box", "height");
      auto covered = [&](double px, double py) {
        return px > bx && px < right && py > by && py < bottom;
      };
      EXPECT_FALSE(covered(cx, cy)) << where;
      for (const Line* line : {&upper[0], &mean[0]}) {
        for (std::size_t i = 1; i < line->size(); ++i) {
          for (double t = 0; t <= 1; t += 0.125) {
            const auto [ax, ay] = (*line)[i - 1];
            const auto [qx, qy] = (*line)[i];
            ASSERT_FALSE(covered(ax + (qx - ax) * t, ay + (qy - ay) * t)) << where;
          }
        }
      }

      // Every text within the picture, and the deviation axis's labels
      // apart from each other.
      const double width = Attribute(svg, "plot-background", "data-width");
      const std::vector<TextBox> texts = Texts(svg);
      for (const TextBox& box : texts) {
        EXPECT_GE(box.left, 0) << where << ": " << box.text;
        EXPECT_LE(box.right, width) << where << ": " << box.text;
      }
      std::vector<const TextBox*> row;
      for (const TextBox& box : texts) {
        if (box.text.find_first_not_of("0123456789.") == std::string::npos) row.push_back(&box);
      }
      for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i]->y == row[i - 1]->y) {
          EXPECT_LT(row[i - 1]->right, row[i]->left) << where;
        }
      }
    }
  }
}

// The legend names only what is drawn: no accuracy's line at 0% (nor
// above 100%), no range without one; the failure is said in the plot.
TEST(Picture, LegendShowsOnlyWhatIsDrawn) {
  struct Case {
    double target;
    bool line;
  };
  for (const Case& c : {Case{0, false}, Case{-0.5, false}, Case{95, false}, Case{0.95, true}}) {
    Inputs in;
    in.circles = 1000;
    in.w300 = 30;
    in.w100 = 80;
    in.w50 = 130;
    in.target = c.target;
    in.failure = c.line ? "" : "status 24, every deviation meets this target";
    const std::string svg = Picture(in, {});
    EXPECT_EQ(svg.find("the accuracy, ") != std::string::npos, c.line) << c.target;
    EXPECT_EQ(svg.find("id=\"plot-target\"") != std::string::npos, c.line) << c.target;
    EXPECT_EQ(svg.find("the counts' 99% range"), std::string::npos) << c.target;
    EXPECT_EQ(svg.find("id=\"plot-marker\""), std::string::npos) << c.target;
    if (!c.line) {
      EXPECT_NE(svg.find("status 24, every deviation"), std::string::npos) << c.target;
    }
  }
}

// Each mark's words: the answer's headline, the same in the file and on
// the page; an estimate's range in the legend and drawn.
TEST(Picture, MarksSayWhatTheHeadlineSays) {
  struct Case {
    Mark mark;
    double deviation, low, high;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {Mark::kEstimate,
       16.5034,
       15.3412,
       17.7521,
       {"estimated 16.50 ms",
        "99% range 15.34\xE2\x80\x93"
        "17.75 ms",
        "the counts' 99% range"}},
      {Mark::kEstimate,
       40.5,
       30.25,
       INFINITY,
       {"estimated 40.50 ms", "99% range from 30.25 ms up"}},
      {Mark::kAtMost,
       11.0512,
       0,
       11.0512,
       {"at most 11.05 ms, 99% confidence", "the top of the counts' 99% range"}},
  };
  for (const Case& c : cases) {
    Inputs in;
    in.circles = 1000;
    in.w300 = 30;
    in.w100 = 80;
    in.w50 = 130;
    in.target = 0.964167;
    in.mark = c.mark;
    in.deviation = c.deviation;
    in.low = c.low;
    in.high = c.high;
    for (const Layout& layout : {Layout{800, true}, Layout{390, false}}) {
      const std::string svg = Picture(in, layout);
      // A narrow plot keeps a limit's or a full combo's title alone.
      const std::size_t said = layout.width < 420 && c.mark == Mark::kAtMost ? 1 : c.says.size();
      for (std::size_t i = 0; i < said; ++i) {
        EXPECT_NE(Words(svg).find(c.says[i]), std::string::npos) << c.says[i];
      }
      EXPECT_FALSE(std::isnan(Attribute(svg, "plot-range", "width")));
      EXPECT_NEAR(Attribute(svg, "plot-marker", "data-deviation"), c.deviation, 1e-4);
    }
  }
  // The limit's: with the console program's answer beside it.
  const std::string svg = Picture(LimitInputs(0.95, 1000), {});
  const std::string figure = dorvel_internal::plot::Fixed(Limit(0.95, 1000), 2);
  EXPECT_NE(Words(svg).find("at most " + figure + " ms for 95%, 99% confidence"),
            std::string::npos);
  EXPECT_NE(Words(svg).find("classic formula: x = 0.055840, 1/x = 17.908436 ms"),
            std::string::npos);
}

// The deviation axis ends on a round tick past the figure (or where asked),
// and a figure past a given end is said in words.
TEST(Picture, DeviationAxisEnds) {
  struct Case {
    double deviation, axis_end, want_end;
    bool beyond;
  };
  for (const Case& c :
       {Case{17.9, NAN, 80, false}, Case{70, NAN, 100, false}, Case{7919.36, NAN, 10000, false},
        Case{17.9, 60, 60, false}, Case{70, 60, 60, true}}) {
    Inputs in;
    in.circles = 1000;
    in.w300 = 30;
    in.w100 = 80;
    in.w50 = 130;
    in.target = 0.5;
    in.mark = Mark::kLimit;
    in.deviation = c.deviation;
    in.axis_end = c.axis_end;
    const std::string svg = Picture(in, {});
    EXPECT_EQ(Attribute(svg, "plot-area-rect", "data-deviation-end"), c.want_end) << c.deviation;
    EXPECT_EQ(svg.find("lies beyond the axis") != std::string::npos, c.beyond) << c.deviation;
    EXPECT_EQ(svg.find("id=\"plot-marker\"") != std::string::npos, !c.beyond) << c.deviation;
  }
}

}  // namespace
