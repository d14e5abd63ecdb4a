// The page's plot: the picture that dorvel-cli's `curve --svg` draws
// (plot/), at the page's width and without the stand-alone file's title,
// so that both say the same words and mark the same figure.
#include <cmath>
#include <cstdint>
#include <string>

#include "plot.h"

#define PLOT_API extern "C" __attribute__((used, visibility("default")))

namespace {
std::string picture;
}  // namespace

// mark is dorvel_internal::plot::Mark's value; failure a status that left nothing to
// mark (0: none). The SVG text stays valid until the next call.
PLOT_API const char* dorvel_wasm_plot(int32_t mark, double circles, double w300, double w100,
                                      double w50, double target, double deviation, double low,
                                      double high, double classic_x, int32_t failure,
                                      double width) {
  dorvel_internal::plot::Inputs in;
  in.circles = circles;
  in.w300 = w300;
  in.w100 = w100;
  in.w50 = w50;
  in.target = target;
  in.mark = mark >= 0 && mark <= static_cast<int32_t>(dorvel_internal::plot::Mark::kAtMost)
                ? static_cast<dorvel_internal::plot::Mark>(mark)
                : dorvel_internal::plot::Mark::kNone;
  in.deviation = deviation;
  in.low = low;
  in.high = high;
  in.classic_x = classic_x;
  if (failure != 0) in.failure = dorvel_internal::plot::StatusWords(failure);
  picture = dorvel_internal::plot::Picture(in, {.width = width, .standalone = false});
  return picture.c_str();
}
