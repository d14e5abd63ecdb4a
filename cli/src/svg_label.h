// The solved point's label in the curve picture: a box near the point that
// covers neither the point nor a curve, with a leader line when it had to
// move away.
#pragma once

#include <string>

#include "svg_frame.h"

namespace cli::svg {

// The point, its drop line and its label, for a plot whose target is drawn
// and whose solve gave a deviation within the axis.
std::string SolutionLabel(const PlotInputs& plot, const Frame& frame);

}  // namespace cli::svg
