// The crossing of the model with the target, from the solve's answer: the
// answer is the search's last third point, which lies near the crossing
// but not on it. Doubling or halving x from there brackets the crossing,
// and bisection narrows the bracket to two neighbouring doubles.
#include <cmath>

#include "dorvel/dorvel.h"
#include "float_state.h"
#include "module_state.h"
#include "solve_one.h"
#include "thread_context.h"

namespace dorvel_internal::library {
namespace {

// More steps than there are binary exponents between the smallest
// positive double and infinity.
constexpr int kMaxBracketSteps = 2200;

struct Target {
  RuntimeContext context;
  double accuracy, circles, w300, w100, w50;
};

// The model less the target at x (the model's status is always 0); NaN
// where the model gives no number.
double Excess(const Target& target, double x) {
  double value;
  dorvel_internal::solver::AccuracyModel(target.context, x, target.circles, target.w300,
                                         target.w100, target.w50, &value);
  return value - target.accuracy;
}

// Where the solve's answer is no positive finite x (its search can end at
// x = 0 for a tiny target), the bracket starts from a deviation as wide as
// the 50 window instead, so that the bound fails only where the solve does.
double BracketStart(double x, double w50) {
  if (x > 0 && x < INFINITY) return x;
  const double start = 1 / w50;
  return start > 0 && start < INFINITY ? start : 1.0;
}

// Widens [below, above] from x until the model is below the target at
// `below` and at or above it at `above`. The model is 0 at x = 0 and just
// above 1 for large x, so only a target of 0 or less, or one above what the
// windows allow, leaves it unbracketed.
int32_t Bracket(const Target& target, double x, double* below, double* above) {
  const double start = Excess(target, x);
  if (std::isnan(start)) return DORVEL_STATUS_NO_NUMBER;
  const bool met = start >= 0;
  double moving = x;
  for (int step = 0; step < kMaxBracketSteps; ++step) {
    (met ? *above : *below) = moving;
    moving = met ? moving / 2 : moving * 2;
    const double excess = Excess(target, moving);
    if (std::isnan(excess)) return DORVEL_STATUS_NO_NUMBER;
    if ((excess >= 0) != met) {
      (met ? *below : *above) = moving;
      return DORVEL_OK;
    }
    if (met && moving == 0) break;
  }
  if (met) return DORVEL_STATUS_EVERY_DEVIATION;
  return DORVEL_STATUS_SECANT_NO_PROGRESS;
}

double Crossing(const Target& target, double below, double above) {
  for (;;) {
    const double middle = below + (above - below) / 2;
    if (middle == below || middle == above) break;
    const double excess = Excess(target, middle);
    (excess >= 0 ? above : below) = middle;
  }
  return std::fabs(Excess(target, below)) < std::fabs(Excess(target, above)) ? below : above;
}

}  // namespace
}  // namespace dorvel_internal::library

extern "C" DORVEL_API int32_t dorvel_bound(double accuracy, double circles, double w300,
                                           double w100, double w50, double* deviation) {
  using namespace dorvel_internal::library;
  if (deviation == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  const CallContext call;
  if (call.status() != DORVEL_OK) return call.status();
  const RuntimeContext context = call.get();
  const ConsoleFloatState float_state;
  double x;
  if (const int32_t status = SolveOne(context, accuracy, circles, w300, w100, w50, &x);
      status != DORVEL_OK) {
    return status;
  }
  const Target target{context, accuracy, circles, w300, w100, w50};
  double below, above;
  if (const int32_t status = Bracket(target, BracketStart(x, w50), &below, &above);
      status != DORVEL_OK) {
    return status;
  }
  *deviation = 1 / Crossing(target, below, above);
  return DORVEL_OK;
}
