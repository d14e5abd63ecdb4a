// What the picture's parts share: their classes and colours, and which of
// the inputs' parts are drawn.
#pragma once

#include <string>

#include "plot.h"

namespace dorvel_internal::plot {

// Each part's class (which the page styles) and its own colours (which a
// stand-alone file shows).
constexpr const char* kUpperStroke = "class=\"plot-upper\" stroke=\"#2563eb\" stroke-width=\"2.5\"";
constexpr const char* kMeanStroke =
    "class=\"plot-mean\" stroke=\"#64748b\" stroke-width=\"2\" stroke-dasharray=\"8 5\"";
constexpr const char* kTargetStroke =
    "class=\"plot-target\" stroke=\"#dc2626\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
constexpr const char* kRangeFill = "class=\"plot-range\" fill=\"#16a34a\" fill-opacity=\"0.14\"";

// The accuracy's line: a score above 0 and at most 100%.
bool TargetDrawn(const Inputs& in);
// A figure to mark.
bool Marked(const Inputs& in);
// The estimate's range, as a band.
bool RangeDrawn(const Inputs& in);
// A fraction as a percentage of up to six digits ("95%").
std::string Percent(double fraction);

}  // namespace dorvel_internal::plot
