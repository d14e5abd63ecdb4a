#include "baseline.h"

#include <cmath>
#include <cstring>

#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "module_state.h"

namespace bench {
namespace {

// 2^(7 - 53): the relative bound of a 7-bit tolerance.
constexpr double kFactor = 0x1p-46;
constexpr double kMinSquaredStep = 0x1p-52;
// The solver's bound on secant steps that make no progress.
constexpr int64_t kMaxSecantSteps = 100000;

// Three-way comparison under the 7-bit tolerance, written out for that one
// tolerance: -1 below, 0 equal, 1 above.
inline int Compare7(double x, double y) {
  if (x == y) return 0;
  if (x == 0.0) return y < 0.0 ? 1 : -1;
  const bool x_negative = x < 0.0;
  if (y == 0.0 || x_negative != (y < 0.0)) return x_negative ? -1 : 1;
  int sign;
  double diff;
  double ref;
  if (x > y) {
    sign = 1;
    diff = x - y;
    ref = x_negative ? -y : x;
  } else {
    sign = -1;
    diff = y - x;
    ref = y < 0.0 ? -x : y;
  }
  if (diff == ref) return sign;
  if (ref >= 1.0) return ref * kFactor > diff ? 0 : sign;
  return ref > diff / kFactor ? 0 : sign;
}

inline bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Positions 0..2 of the residuals in ascending order, equal ones in list
// order: the merge sort of three (the last two first, then the first into
// them), so that NaNs land where the runtime's sort puts them.
inline void RankThree(const double* r, int* order) {
  int p0 = 0, p1 = 1, p2 = 2;
  if (r[p2] < r[p1]) {
    const int t = p1;
    p1 = p2;
    p2 = t;
  }
  if (r[p1] < r[p0]) {
    if (r[p2] < r[p0]) {
      order[0] = p1;
      order[1] = p2;
      order[2] = p0;
    } else {
      order[0] = p1;
      order[1] = p0;
      order[2] = p2;
    }
    return;
  }
  order[0] = p0;
  order[1] = p1;
  order[2] = p2;
}

}  // namespace

int32_t BaselineSolve(const SolveInputs& in, double* answer, SolveTrace* trace) {
  const double target = in.target;
  auto model = [&](double x) {
    double y;
    dorvel_internal::solver::AccuracyModel(nullptr, x, in.circles, in.w300, in.w100, in.w50, &y);
    return y;
  };

  double x0 = 0.5;
  double x2 = 10.0;
  double y0 = model(x0);
  while (Compare7(y0, target) == 1) {
    const double halved = x0 / 2.0;
    if (halved == x0) return kStatusHalvingNoEnd;
    x0 = halved;
    y0 = model(x0);
    if (trace != nullptr) ++trace->halvings;
  }

  const double offset = -(1.0 / 1000000.0);
  const double shifted = offset + x0;
  const double x1_start = shifted > 0.0 ? shifted : 0.0;  // max(0, shifted); NaN gives 0
  double x1 = x1_start;
  double y1 = model(x1);
  if (std::isnan(y0) || std::isnan(y1)) return kStatusNoNumber;

  double step = x1 - x0;
  for (int64_t steps = 0; Compare7(step * step, kMinSquaredStep) != -1; ++steps) {
    if (steps == kMaxSecantSteps) return kStatusSecantNoProgress;
    const double before[4] = {x0, x1, y0, y1};

    x2 = (((target - y0) * step) * (1.0 / (y1 - y0))) + x0;
    const double y2 = model(x2);

    const double residuals[3] = {(y2 - target) * (y2 - target), (y1 - target) * (y1 - target),
                                 (y0 - target) * (y0 - target)};
    int order[3];
    RankThree(residuals, order);
    const double points[3] = {x2, x1, x0};
    const double values[3] = {y2, y1, y0};
    x1 = points[order[0]];
    x0 = points[order[1]];
    x2 = points[order[2]];
    y1 = values[order[0]];
    y0 = values[order[1]];

    step = x1 - x0;
    if (trace != nullptr) ++trace->secant_steps;
    if (SameBits(x0, before[0]) && SameBits(x1, before[1]) && SameBits(y0, before[2]) &&
        SameBits(y1, before[3]) && Compare7(step * step, kMinSquaredStep) != -1) {
      return kStatusSecantNoProgress;
    }
  }
  if (!std::isfinite(x0) || !std::isfinite(x1)) return kStatusNoNumber;
  *answer = x2;
  return kStatusSuccess;
}

}  // namespace bench
