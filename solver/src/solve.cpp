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
  // any secant step ran in *stepped. Each phase returns false on a failure,
  // whose status it leaves in status_ (Ok and Fail).
  int32_t Run(double* answer, bool* stepped) {
    int64_t steps = 0;
    if (!Start() || !Halve() || !SecondPoint() || !SecantSteps(&steps)) return status_;
    *answer = x2_;
    *stepped = steps > 0;
    return kStatusSuccess;
  }

 private:
  // Cell 1 starts as a copy of the constant order {1, 2, 3}, and the first
  // point is the first trial.
  bool Start() {
    void* copy_args[2] = {&module.initial_order, &cells_[1]};
    if (!Ok(copy_tensor_(context_, 1, copy_args, &cells_[1]))) return false;
    x0_ = c_.first_trial;
    x2_ = c_.no_secant_result;
    return Ok(Model(x0_, &y0_));
  }

  // Halving phase. Halving is exact down to the subnormals, so x0 reaches
  // 0.0 after at most 1075 halvings; there the model no longer changes,
  // and a target it still exceeds is never met.
  bool Halve() {
    while (Holds(kStrictlyDescending, y0_, target_)) {
      const double halved = x0_ / static_cast<double>(c_.two);
      if (halved == x0_) return Fail(kStatusHalvingNoEnd);
      x0_ = halved;
      if (!Ok(Model(x0_, &y0_))) return false;
    }
    return true;
  }

  // Second point: max(0, x0 - 10^-6), with 10^6 from the integer power.
  bool SecondPoint() {
    int64_t power = 0;
    const KernelStrides strides = {1, 1, 1};
    if (module.integer_power(&power, &c_.ten, &c_.six, 1, &strides, kKernelDetectOverflow) != 0) {
      return Fail(kStatusPositionOutOfRange);
    }
    const double offset = -(1.0 / static_cast<double>(power));
    double shifted = offset + x0_;
    x1_ = 0.0;
    void* max_args[5] = {const_cast<int64_t*>(&c_.two), const_cast<int64_t*>(&c_.zero),
                         const_cast<int64_t*>(&c_.three), &shifted, &x1_};
    if (!Ok(module.max_real(context_, 4, max_args, &x1_)) || !Ok(Model(x1_, &y1_))) return false;
    // A NaN here (a NaN input, a circle count of 0 or below) would only be
    // ranked somewhere, and whichever point came out third would look like
    // an answer.
    if (std::isnan(y0_) || std::isnan(y1_)) return Fail(kStatusNoNumber);
    return true;
  }

  // Secant phase, until the two best points are close enough; *steps
  // counts the steps taken.
  bool SecantSteps(int64_t* steps) {
    double step = x1_ - x0_;
    for (; Holds(kDescending, step * step, c_.min_squared_step); ++*steps) {
      if (*steps == kMaxSecantSteps) return Fail(kStatusSecantNoProgress);
      const double before[4] = {x0_, x1_, y0_, y1_};
      if (!SecantStep(step)) return false;
      step = x1_ - x0_;
      if (SameBits(x0_, before[0]) && SameBits(x1_, before[1]) && SameBits(y0_, before[2]) &&
          SameBits(y1_, before[3]) && Holds(kDescending, step * step, c_.min_squared_step)) {
        return Fail(kStatusSecantNoProgress);
      }
    }
    // The two best points are numbers when the steps converged; infinite or
    // NaN ones (a NaN target, or a target far out of reach of a flat model)
    // mean the steps ran away, and the third point is no answer.
    if (!std::isfinite(x0_) || !std::isfinite(x1_)) return Fail(kStatusNoNumber);
    return true;
  }

  // One secant step: the new point from the two best, then all three
  // ranked by squared residual, newest first.
  bool SecantStep(double step) {
    x2_ = (((target_ - y0_) * step) * (1.0 / (y1_ - y0_))) + x0_;
    double y2;
    if (!Ok(Model(x2_, &y2))) return false;

    double* residuals;
    if (!Ok(RealList(0, &residuals))) return false;
    residuals[0] = (y2 - target_) * (y2 - target_);
    residuals[1] = (y1_ - target_) * (y1_ - target_);
    residuals[2] = (y0_ - target_) * (y0_ - target_);
    if (!Ok(ordering_(context_, 1, order_args_, &cells_[2])) ||
        !Ok(copy_tensor_(context_, 1, keep_args_, &cells_[1]))) {
      return false;
    }

    // Points in ranked order: best, second, third.
    double* points;
    if (!Ok(RealList(2, &points))) return false;
    points[0] = x2_;
    points[1] = x1_;
    points[2] = x0_;
    const double* ranked;
    if (!Ok(Rank(0, 2, &ranked))) return false;
    x1_ = ranked[0];
    x0_ = ranked[1];
    x2_ = ranked[2];

    // Their values, in the same ranked order; the third is recomputed by
    // the next step.
    double* values;
    if (!Ok(RealList(0, &values))) return false;
    values[0] = y2;
    values[1] = y1_;
    values[2] = y0_;
    if (!Ok(Rank(2, 0, &ranked))) return false;
    y1_ = ranked[0];
    y0_ = ranked[1];
    return true;
  }

  // The one status idiom of the phases: a runtime call's status kept, and
  // true when it succeeded; a failure of the search's own.
  bool Ok(int32_t status) {
    status_ = status;
    return status == kStatusSuccess;
  }
  bool Fail(int32_t status) {
    status_ = status;
    return false;
  }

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
  // The three points and the values of the two best; x2 is the answer.
  double x0_ = 0.0, x1_ = 0.0, x2_ = 0.0;
  double y0_ = 0.0, y1_ = 0.0;
  int32_t status_ = kStatusSuccess;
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
