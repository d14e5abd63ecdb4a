// The deviation solver: finds the trial value x at which the accuracy model
// meets the target accuracy.
//
// A halving phase starts at x = 0.5 and halves x while the model exceeds
// the target. A secant phase then runs over three points, re-ranked after
// every step by squared residual with the runtime's Ordering, until the
// squared distance between the two best points falls below 2^-52. The
// answer is the third ranked point (10.0 when no secant step runs).
//
// Every arithmetic step is one rounded double operation in the written
// order: divisions stay divisions and nothing is regrouped.
#include <cmath>
#include <cstring>

#include "dorvel/solver.h"
#include "module_state.h"
#include "search.h"

namespace dorvel_internal::solver {
namespace {

// Relation codes of CompareReals used by the two loop tests.
constexpr int32_t kDescending = 6;          // x1 >= x2
constexpr int32_t kStrictlyDescending = 7;  // x1 > x2

// A ranking that leaves both best points and their values as they were
// repeats itself forever; no other state enters a secant step. Longer
// cycles are cut off by this bound, far beyond any converging solve.
constexpr int64_t kMaxSecantSteps = 100000;

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class Solve {
 public:
  // The runtime functions and the argument arrays of the secant steps are
  // fetched and built here, once per solve: every step passes the same
  // cells of the same set.
  Solve(RuntimeContext context, double target, double circles, double w300, double w100, double w50,
        MTensorCell* cells)
      : context_(context),
        c_(module.solver),
        target_(target),
        circles_(circles),
        w300_(w300),
        w100_(w100),
        w50_(w50),
        cells_(cells),
        compare_reals_(module.services->CompareReals),
        allocate_tensor_(module.services->AllocateTensor),
        extract_parts_(module.services->ExtractParts),
        ordering_(module.ordering),
        copy_tensor_(module.copy_tensor),
        order_args_{&cells[0], &cells[2]},
        keep_args_{&cells[2], &cells[1]},
        rank_selectors_{&cells[1]} {}

  // Runs the search; on success leaves the answer in *answer, and whether
  // any secant step ran in *stepped.
  int32_t Run(double* answer, bool* stepped) {
    // Cell 1 starts as a copy of the constant order {1, 2, 3}.
    void* copy_args[2] = {&module.initial_order, &cells_[1]};
    int32_t status = copy_tensor_(context_, 1, copy_args, &cells_[1]);
    if (status != kStatusSuccess) return status;

    double x0 = c_.first_trial;
    double x2 = c_.no_secant_result;
    double y0;
    if ((status = Model(x0, &y0)) != kStatusSuccess) return status;

    // Halving phase. Halving is exact down to the subnormals, so x0 reaches
    // 0.0 after at most 1075 halvings; there the model no longer changes,
    // and a target it still exceeds is never met.
    while (Holds(kStrictlyDescending, y0, target_)) {
      const double halved = x0 / static_cast<double>(c_.two);
      if (halved == x0) return kStatusHalvingNoEnd;
      x0 = halved;
      if ((status = Model(x0, &y0)) != kStatusSuccess) return status;
    }

    // Second point: max(0, x0 - 10^-6), with 10^6 from the integer power.
    int64_t power = 0;
    const KernelStrides strides = {1, 1, 1};
    if (module.integer_power(&power, &c_.ten, &c_.six, 1, &strides, kKernelDetectOverflow) != 0) {
      return kStatusPositionOutOfRange;
    }
    const double offset = -(1.0 / static_cast<double>(power));
    double shifted = offset + x0;
    double x1 = 0.0;
    void* max_args[5] = {const_cast<int64_t*>(&c_.two), const_cast<int64_t*>(&c_.zero),
                         const_cast<int64_t*>(&c_.three), &shifted, &x1};
    if ((status = module.max_real(context_, 4, max_args, &x1)) != kStatusSuccess) return status;
    double y1;
    if ((status = Model(x1, &y1)) != kStatusSuccess) return status;
    // A NaN here (a NaN input, a circle count of 0 or below) would only be
    // ranked somewhere, and whichever point came out third would look like
    // an answer.
    if (std::isnan(y0) || std::isnan(y1)) return kStatusNoNumber;

    double step = x1 - x0;
    int64_t steps = 0;
    for (; Holds(kDescending, step * step, c_.min_squared_step); ++steps) {
      if (steps == kMaxSecantSteps) return kStatusSecantNoProgress;
      const double before[4] = {x0, x1, y0, y1};

      x2 = (((target_ - y0) * step) * (1.0 / (y1 - y0))) + x0;
      double y2;
      if ((status = Model(x2, &y2)) != kStatusSuccess) return status;

      // Rank the points, newest first, by squared residual.
      double* residuals;
      if ((status = RealList(0, &residuals)) != kStatusSuccess) return status;
      residuals[0] = (y2 - target_) * (y2 - target_);
      residuals[1] = (y1 - target_) * (y1 - target_);
      residuals[2] = (y0 - target_) * (y0 - target_);
      if ((status = ordering_(context_, 1, order_args_, &cells_[2])) != kStatusSuccess) {
        return status;
      }
      if ((status = copy_tensor_(context_, 1, keep_args_, &cells_[1])) != kStatusSuccess) {
        return status;
      }

      // Points in ranked order: best, second, third.
      double* points;
      if ((status = RealList(2, &points)) != kStatusSuccess) return status;
      points[0] = x2;
      points[1] = x1;
      points[2] = x0;
      const double* ranked;
      if ((status = Rank(0, 2, &ranked)) != kStatusSuccess) return status;
      x1 = ranked[0];
      x0 = ranked[1];
      x2 = ranked[2];

      // Their values, in the same ranked order; the third is recomputed
      // by the next step.
      double* values;
      if ((status = RealList(0, &values)) != kStatusSuccess) return status;
      values[0] = y2;
      values[1] = y1;
      values[2] = y0;
      if ((status = Rank(2, 0, &ranked)) != kStatusSuccess) return status;
      y1 = ranked[0];
      y0 = ranked[1];

      step = x1 - x0;
      if (SameBits(x0, before[0]) && SameBits(x1, before[1]) && SameBits(y0, before[2]) &&
          SameBits(y1, before[3]) && Holds(kDescending, step * step, c_.min_squared_step)) {
        return kStatusSecantNoProgress;
      }
    }
    // The two best points are numbers when the steps converged; infinite or
    // NaN ones (a NaN target, or a target far out of reach of a flat model)
    // mean the steps ran away, and the third point is no answer.
    if (!std::isfinite(x0) || !std::isfinite(x1)) return kStatusNoNumber;
    *answer = x2;
    *stepped = steps > 0;
    return kStatusSuccess;
  }

 private:
  int32_t Model(double x, double* y) {
    return AccuracyModel(context_, x, circles_, w300_, w100_, w50_, y);
  }

  // The relation between two values under the solver's tolerance.
  bool Holds(int32_t relation, double first, double second) {
    const double values[2] = {first, second};
    return compare_reals_(relation, c_.tolerance_bits, 2, values) != 0;
  }

  // Gives cell `index` a real list of three elements to fill.
  int32_t RealList(int index, double** elements) {
    int64_t extents[1] = {3};
    const int32_t status = allocate_tensor_(&cells_[index], kTypeReal, 1, extents);
    if (status == kStatusSuccess) *elements = static_cast<double*>(cells_[index]->data);
    return status;
  }

  // Puts the list of cell `from` into cell `into` in the order of cell 1.
  int32_t Rank(int into, int from, const double** elements) {
    const int32_t status =
        extract_parts_(&cells_[into], cells_[from], 1, kRankKinds, rank_selectors_);
    if (status == kStatusSuccess) *elements = static_cast<const double*>(cells_[into]->data);
    return status;
  }

  // ExtractParts selects on the one level by a list of positions.
  static constexpr int32_t kRankKinds[1] = {1};

  RuntimeContext context_;
  const SolverConstants& c_;
  const double target_, circles_, w300_, w100_, w50_;
  MTensorCell* cells_;
  decltype(CompiledServices::CompareReals) compare_reals_;
  decltype(CompiledServices::AllocateTensor) allocate_tensor_;
  decltype(CompiledServices::ExtractParts) extract_parts_;
  NamedFunction ordering_;
  NamedFunction copy_tensor_;
  void* order_args_[2];      // Ordering (cell 0) -> cell 2
  void* keep_args_[2];       // CopyTensor (cell 2) -> cell 1
  void* rank_selectors_[1];  // the positions of cell 1
};

}  // namespace
}  // namespace dorvel_internal::solver

namespace dorvel_internal::solver {

int32_t Search(RuntimeContext context, double target_accuracy, double circles, double window300,
               double window100, double window50, double* result, bool* secant_ran) {
  if (!ModuleReady(module)) return kStatusNotInitialized;
  const CompiledServices* services = module.services;
  WorkingTensors* set = services->GetWorkingTensors(context, 3);
  Solve solve(context, target_accuracy, circles, window300, window100, window50, set->slots);
  double answer = 0.0;
  bool stepped = false;
  const int32_t status = solve.Run(&answer, &stepped);
  services->ReleaseWorkingTensors(set);
  services->ReleaseTemporaries(context, 1);
  if (status == kStatusSuccess) {
    *result = answer;
    *secant_ran = stepped;
  }
  return status;
}

}  // namespace dorvel_internal::solver

extern "C" DORVEL_EXPORT int32_t dorvel(RuntimeContext context, double target_accuracy,
                                        double circles, double window300, double window100,
                                        double window50, double* result) {
  bool secant_ran;
  return dorvel_internal::solver::Search(context, target_accuracy, circles, window300, window100,
                                         window50, result, &secant_ran);
}
