// The curve picture: the score against timing deviation, as SVG text. For
// a player of deviation s, the upper curve is the score that 1 play in 100
// reaches over the circles (the limit's curve: where it meets an accuracy
// is that accuracy's limit) and the dashed one the average score; with the
// accuracy's line, the figure the answer gives marked on it, and from
// judgement counts the estimate's 99% range. The same words and the same
// marked figure for dorvel-cli's picture and the page's.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace dorvel_internal::plot {

// What the picture marks: the figure the answer's headline gives.
enum class Mark {
  kNone,
  kLimit,     // the limit of an accuracy: the deviation is at most this
  kEstimate,  // the estimate from judgement counts, with its range
  kAtMost,    // the counts' range has no lower end (a full combo): at most its upper end
};

struct Inputs {
  double circles = NAN, w300 = NAN, w100 = NAN, w50 = NAN;
  double target = NAN;  // the accuracy (a fraction); drawn where above 0 and at most 1
  Mark mark = Mark::kNone;
  double deviation = NAN;        // the marked figure, ms
  double low = NAN, high = NAN;  // the estimate's 99% range (kEstimate, kAtMost)
  double classic_x = NAN;        // the console program's answer, shown beside a limit
  std::string failure;           // why nothing is marked ("status 22, ..."), or empty
  double axis_end = NAN;         // the deviation axis's end; NaN: from the figures
};

struct Layout {
  double width = 800;      // px; the height follows
  bool standalone = true;  // a file of its own: the XML prolog, a title and the windows
};

std::string Picture(const Inputs& inputs, const Layout& layout);

// A failed status as the picture words it: "status 22, <its text>".
std::string StatusWords(int32_t status);

}  // namespace dorvel_internal::plot
