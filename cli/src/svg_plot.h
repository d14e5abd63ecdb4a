// The curve as an SVG picture: the average score against timing deviation,
// with its 99% upper limit over the given circles, axes with ticks and
// units, and the target with its solved point or, when the solve failed,
// what went wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct CurvePoint {
  double deviation;  // ms
  double accuracy;   // fraction; NaN where the model gives no number
};

struct PlotInputs {
  double circles, w300, w100, w50;
  std::vector<CurvePoint> points;  // the 99% upper limit over the circles
  std::vector<CurvePoint> mean;    // the average score (unlimited circles)
  std::optional<double> target;    // accuracy
  std::optional<double> solved;    // where the upper limit meets it, when the solve succeeded
  std::optional<double> solved_x;  // the solve's answer
  std::string failure;             // why the solve failed ("status 22: ..."), else empty
};

std::string CurveSvg(const PlotInputs& plot);

// The end of the picture's deviation axis for a curve that reaches this
// deviation: the next round tick at or above it.
double CurveAxisEnd(double deviation);

}  // namespace cli
