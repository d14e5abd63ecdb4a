#include "curves.h"

#include <cmath>

#include "dorvel/dorvel.h"

namespace dorvel_plot {
namespace {

// Accuracies evenly spaced over the score axis, then halved where two
// neighbours are more than kGap px apart, up to kDepth times.
constexpr int kSteps = 48;
constexpr double kGap = 4;
constexpr int kDepth = 6;

struct Sampler {
  double circles, w300, w100, w50;
  const Frame& frame;

  Point At(double accuracy) const {
    double deviation;
    if (dorvel_limit(accuracy, circles, w300, w100, w50, &deviation) != DORVEL_OK ||
        !std::isfinite(deviation)) {
      return {NAN, NAN};
    }
    return {deviation, accuracy};
  }

  // Whether both ends lie past the axis's end: nothing between them shows.
  bool Beyond(const Point& a, const Point& b) const {
    return a.deviation > frame.x.high && b.deviation > frame.x.high;
  }

  double Gap(const Point& a, const Point& b) const {
    return std::hypot(frame.Px(a.deviation) - frame.Px(b.deviation),
                      frame.Py(a.accuracy) - frame.Py(b.accuracy));
  }

  // The points strictly between a and b (accuracies a.accuracy > b.accuracy).
  void Refine(const Point& a, const Point& b, int depth, std::vector<Point>& out) const {
    if (depth == 0 || std::isnan(a.deviation) || std::isnan(b.deviation) || Beyond(a, b) ||
        Gap(a, b) <= kGap) {
      return;
    }
    const Point middle = At((a.accuracy + b.accuracy) / 2);
    if (std::isnan(middle.deviation)) return;
    Refine(a, middle, depth - 1, out);
    out.push_back(middle);
    Refine(middle, b, depth - 1, out);
  }
};

}  // namespace

std::vector<Point> ScoreCurve(double circles, double w300, double w100, double w50,
                              const Frame& frame) {
  const Sampler sampler{circles, w300, w100, w50, frame};
  // A score of 100% holds below the limit of 100%: the curve runs flat
  // there from deviation 0.
  std::vector<Point> coarse;
  const double bottom = frame.y.low / 100, top = frame.y.high / 100;
  for (int i = 0; i <= kSteps; ++i) {
    const double accuracy = top - (top - bottom) * i / kSteps;
    if (accuracy > 0) coarse.push_back(sampler.At(accuracy));
  }
  // On an axis down to 0%, the curve reaches the axis's end only near 0:
  // the accuracy halved until it does.
  for (double accuracy = (top - bottom) / kSteps / 2;
       bottom == 0 && accuracy > 1e-9 && !coarse.empty() && coarse.back().deviation <= frame.x.high;
       accuracy /= 2) {
    coarse.push_back(sampler.At(accuracy));
  }
  std::vector<Point> curve;
  if (!coarse.empty() && !std::isnan(coarse.front().deviation)) curve.push_back({0, top});
  for (std::size_t i = 0; i < coarse.size(); ++i) {
    if (i > 0) sampler.Refine(coarse[i - 1], coarse[i], kDepth, curve);
    curve.push_back(coarse[i]);
    // Past the axis's end the rest is cut off: one point beyond is enough.
    if (coarse[i].deviation > frame.x.high) break;
  }
  return curve;
}

}  // namespace dorvel_plot
