// The marked figure: its point or line, its label with the headline's
// words, and why there is none.
#pragma once

#include <string>
#include <vector>

#include "curves.h"
#include "frame.h"
#include "plot.h"

namespace dorvel_internal::plot {

// The figure, on the accuracy's line where that is drawn (the limit lies on
// the upper curve there), with its label placed clear of the curves.
std::string MarkSvg(const Inputs& in, const Frame& frame, const std::vector<Point>& upper,
                    const std::vector<Point>& mean);

// Why nothing is marked, in a box in the middle of the plot; empty without
// a failure.
std::string FailureNote(const Inputs& in, const Frame& frame);

}  // namespace dorvel_internal::plot
