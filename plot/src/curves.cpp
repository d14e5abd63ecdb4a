#include "curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dorvel/dorvel.h"

namespace dorvel_internal::plot {
namespace {

// Accuracies evenly spaced over the score axis; then, up to kBudget more,
// each halfway along the stretch that bends the most on the drawing: its
// length in px times the turn at its ends, while that is above kBend. A
// straight stretch (the curve's flat tail) takes none, however long: a
// limit far from 100% costs up to 100 times one near it (10 ms against
// 0.1 ms over 1,000 circles), and the tail is where those lie.
constexpr int kSteps = 32;
constexpr int kBudget = 64;
constexpr double kBend = 0.4;  // px times radians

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

  double X(const Point& p) const { return frame.Px(std::min(p.deviation, frame.x.high)); }
  double Y(const Point& p) const { return frame.Py(p.accuracy); }
};

bool Drawn(const Point& p) {
  return !std::isnan(p.deviation);
}

// How much the stretch from curve[i] to curve[i + 1] bends the drawing.
double Bend(const Sampler& s, const std::vector<Point>& curve, std::size_t i) {
  const Point &a = curve[i], &b = curve[i + 1];
  if (!Drawn(a) || !Drawn(b)) return 0;
  const double length = std::hypot(s.X(b) - s.X(a), s.Y(b) - s.Y(a));
  if (length <= 1) return 0;
  const double heading = std::atan2(s.Y(b) - s.Y(a), s.X(b) - s.X(a));
  auto turn = [&](const Point& p, const Point& q) {
    if (!Drawn(p) || !Drawn(q)) return 0.0;
    const double other = std::atan2(s.Y(q) - s.Y(p), s.X(q) - s.X(p));
    return std::fabs(std::remainder(heading - other, 2 * std::numbers::pi));
  };
  const double before = i > 0 ? turn(curve[i - 1], a) : 0;
  const double after = i + 2 < curve.size() ? turn(b, curve[i + 2]) : 0;
  // A jump between the samples (over few circles the score is a lattice:
  // the curve a staircase) is a bend too.
  const double jump = i == 0 || i + 2 >= curve.size() ? std::numbers::pi / 2 : 0;
  return length * std::max({before, after, jump});
}

}  // namespace

std::vector<Point> ScoreCurve(double circles, double w300, double w100, double w50,
                              const Frame& frame) {
  const Sampler sampler{circles, w300, w100, w50, frame};
  std::vector<Point> curve;
  const double bottom = frame.y.low / 100, top = frame.y.high / 100;
  for (int i = 0; i <= kSteps; ++i) {
    const double accuracy = top - (top - bottom) * i / kSteps;
    if (accuracy > 0) curve.push_back(sampler.At(accuracy));
    // Past the axis's end the rest is cut off: one point beyond is enough.
    if (!curve.empty() && curve.back().deviation > frame.x.high) break;
  }
  // On an axis down to 0%, the curve reaches the axis's end only near 0:
  // the accuracy halved until it does.
  for (double accuracy = (top - bottom) / kSteps / 2;
       bottom == 0 && accuracy > 1e-9 && !curve.empty() && curve.back().deviation <= frame.x.high;
       accuracy /= 2) {
    curve.push_back(sampler.At(accuracy));
  }
  for (int added = 0; added < kBudget && curve.size() >= 2; ++added) {
    std::size_t worst = 0;
    double worst_bend = 0;
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
      const double bend = Bend(sampler, curve, i);
      if (bend > worst_bend) {
        worst = i;
        worst_bend = bend;
      }
    }
    if (worst_bend <= kBend) break;
    const Point middle = sampler.At((curve[worst].accuracy + curve[worst + 1].accuracy) / 2);
    curve.insert(curve.begin() + static_cast<std::ptrdiff_t>(worst) + 1, middle);
  }
  // A score of 100% holds below the limit of 100%: the curve runs flat
  // there from deviation 0.
  if (!curve.empty() && Drawn(curve.front())) curve.insert(curve.begin(), {0, top});
  return curve;
}

}  // namespace dorvel_internal::plot
