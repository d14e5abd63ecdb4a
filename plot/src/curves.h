// The picture's two curves, sampled from the limit: for each accuracy a,
// dorvel_limit(a, circles) is the deviation at which a score of at least a
// comes in 1 play of 100, so the points (limit(a), a) trace the score that
// 1 play in 100 reaches; with unlimited circles they trace the average
// score. The curves are sampled along the score axis and refined where
// they bend on the drawing, so a curve is smooth at every scale and starts
// at deviation 0.
#pragma once

#include <vector>

#include "frame.h"

namespace dorvel_internal::plot {

struct Point {
  double deviation;  // ms
  double accuracy;   // fraction; NaN where the limit gives no number (a break)
};

// The curve over `circles` (+inf: the average score) from the top of the
// score axis down to its bottom, in order of growing deviation.
std::vector<Point> ScoreCurve(double circles, double w300, double w100, double w50,
                              const Frame& frame);

}  // namespace dorvel_internal::plot
