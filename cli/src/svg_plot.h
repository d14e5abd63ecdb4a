// The curve as an SVG picture: axes with ticks and units, the curve, and
// the target with its solved point.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct CurvePoint {
  double deviation;  // ms
  double accuracy;   // fraction
};

struct PlotInputs {
  double circles, w300, w100, w50;
  std::vector<CurvePoint> points;
  std::optional<double> target;  // accuracy
  std::optional<double> solved;  // its deviation, when the solve succeeded
  std::optional<double> solved_x;
};

std::string CurveSvg(const PlotInputs& plot);

}  // namespace cli
