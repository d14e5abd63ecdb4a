// The batch: every front end's rows go through here, so that which steps
// a row takes, which status wins and which figures are written is decided
// in one place. A row takes its steps in one order (the counts, the solve,
// the bound, the limit, the estimate); its status is the first failed
// step's, and every figure whose own step succeeded is written.
#include <cmath>

#include "dorvel/dorvel.h"
#include "float_state.h"
#include "solve_one.h"
#include "thread_context.h"

namespace dorvel_internal::library {
namespace {

constexpr unsigned kKnownFlags = DORVEL_BATCH_COUNTS | DORVEL_BATCH_BOUND | DORVEL_BATCH_ESTIMATE |
                                 DORVEL_BATCH_COUNT_MISSES | DORVEL_BATCH_LIMIT | DORVEL_BATCH_FIT |
                                 DORVEL_BATCH_NO_SOLVE;

double At(const dorvel_column& column, size_t row) {
  return column.data[static_cast<ptrdiff_t>(row) * column.stride];
}

// Outputs are never broadcast: a stride of 0 (a zeroed record) is taken
// as 1, the contiguous column.
void Put(const dorvel_out_column& column, size_t row, double value) {
  if (column.data == nullptr) return;
  const ptrdiff_t stride = column.stride == 0 ? 1 : column.stride;
  column.data[static_cast<ptrdiff_t>(row) * stride] = value;
}

int32_t* StatusAt(const dorvel_batch& batch, size_t row) {
  const ptrdiff_t stride = batch.status_stride == 0 ? 1 : batch.status_stride;
  return batch.status + static_cast<ptrdiff_t>(row) * stride;
}

bool HasEstimate(unsigned flags) {
  return (flags & (DORVEL_BATCH_ESTIMATE | DORVEL_BATCH_FIT)) != 0;
}

// The inputs that the flags need are all there, and the flags make sense
// together (the estimate and the fit check need counts).
bool WellFormed(const dorvel_batch& batch) {
  const unsigned flags = batch.flags;
  if ((flags & ~kKnownFlags) != 0) return false;
  const bool counts = (flags & DORVEL_BATCH_COUNTS) != 0;
  if (HasEstimate(flags) && !counts) return false;
  if (batch.w300.data == nullptr || batch.w100.data == nullptr || batch.w50.data == nullptr) {
    return false;
  }
  if (counts) {
    return batch.n300.data != nullptr && batch.n100.data != nullptr && batch.n50.data != nullptr &&
           batch.nmiss.data != nullptr;
  }
  return batch.accuracy.data != nullptr && batch.circles.data != nullptr;
}

// Every figure of a row, NaN until its step succeeds.
struct RowFigures {
  double accuracy = NAN, circles = NAN;
  double x = NAN, bound = NAN, limit = NAN;
  double estimate = NAN, low = NAN, high = NAN;
  double core = NAN, core_low = NAN, core_high = NAN, fit_p = NAN;
};

void Fail(int32_t* status, int32_t step_status) {
  if (*status == DORVEL_OK) *status = step_status;
}

void Estimate(unsigned flags, const double counts[4], const double w[3], RowFigures* f,
              int32_t* status) {
  const int misses = (flags & DORVEL_BATCH_COUNT_MISSES) != 0 ? 1 : 0;
  if ((flags & DORVEL_BATCH_FIT) == 0) {
    double deviation, low, high;
    const int32_t s = dorvel_estimate(counts[0], counts[1], counts[2], counts[3], w[0], w[1], w[2],
                                      misses, &deviation, &low, &high);
    if (s != DORVEL_OK) return Fail(status, s);
    f->estimate = deviation, f->low = low, f->high = high;
    return;
  }
  dorvel_estimate_result result;
  const int32_t s = dorvel_estimate_fit(counts[0], counts[1], counts[2], counts[3], w[0], w[1],
                                        w[2], misses, &result);
  if (s != DORVEL_OK) return Fail(status, s);
  f->estimate = result.deviation, f->low = result.low, f->high = result.high;
  f->core = result.core, f->core_low = result.core_low, f->core_high = result.core_high;
  f->fit_p = result.fit_p;
}

// One row's steps; its status.
int32_t RunRow(RuntimeContext context, const dorvel_batch& batch, size_t i, RowFigures* f) {
  const unsigned flags = batch.flags;
  const double w[3] = {At(batch.w300, i), At(batch.w100, i), At(batch.w50, i)};
  int32_t status = DORVEL_OK;
  double counts[4] = {NAN, NAN, NAN, NAN};
  if ((flags & DORVEL_BATCH_COUNTS) != 0) {
    counts[0] = At(batch.n300, i), counts[1] = At(batch.n100, i);
    counts[2] = At(batch.n50, i), counts[3] = At(batch.nmiss, i);
    // Counts that make no accuracy make no row: every later step would
    // only repeat their status.
    status = dorvel_counts_accuracy(counts[0], counts[1], counts[2], counts[3], &f->accuracy,
                                    &f->circles);
    if (status != DORVEL_OK) return status;
  } else {
    f->accuracy = At(batch.accuracy, i), f->circles = At(batch.circles, i);
  }
  int32_t solved = DORVEL_OK;
  if ((flags & DORVEL_BATCH_NO_SOLVE) == 0) {
    solved = SolveOne(context, f->accuracy, f->circles, w[0], w[1], w[2], &f->x);
    Fail(&status, solved);
  }
  // The bound starts from a solve (its own, when the batch's is left out)
  // and fails as the solve does.
  if ((flags & DORVEL_BATCH_BOUND) != 0 && solved == DORVEL_OK) {
    Fail(&status, dorvel_bound(f->accuracy, f->circles, w[0], w[1], w[2], &f->bound));
  }
  if ((flags & DORVEL_BATCH_LIMIT) != 0) {
    Fail(&status, dorvel_limit(f->accuracy, f->circles, w[0], w[1], w[2], &f->limit));
  }
  if (HasEstimate(flags)) Estimate(flags, counts, w, f, &status);
  return status;
}

void WriteRow(const dorvel_batch& batch, size_t i, const RowFigures& f) {
  Put(batch.x, i, f.x);
  Put(batch.deviation, i, 1.0 / f.x);
  const bool counts = (batch.flags & DORVEL_BATCH_COUNTS) != 0;
  Put(batch.counted_accuracy, i, counts ? f.accuracy : NAN);
  Put(batch.counted_circles, i, counts ? f.circles : NAN);
  Put(batch.bound, i, f.bound);
  Put(batch.limit, i, f.limit);
  Put(batch.estimate, i, f.estimate);
  Put(batch.low, i, f.low);
  Put(batch.high, i, f.high);
  Put(batch.core, i, f.core);
  Put(batch.core_low, i, f.core_low);
  Put(batch.core_high, i, f.core_high);
  Put(batch.fit_p, i, f.fit_p);
}

// Every row failed alike (a malformed batch, no context): the status and
// NaN in every figure.
size_t FailEveryRow(const dorvel_batch& batch, int32_t status) {
  const RowFigures none;
  for (size_t i = 0; i < batch.rows; ++i) {
    *StatusAt(batch, i) = status;
    WriteRow(batch, i, none);
  }
  return batch.rows;
}

}  // namespace
}  // namespace dorvel_internal::library

extern "C" DORVEL_API size_t dorvel_batch_run(const dorvel_batch* batch) {
  using namespace dorvel_internal::library;
  if (batch == nullptr) return 0;
  if (batch->status == nullptr || batch->rows == 0) return batch->rows;
  if (!WellFormed(*batch)) return FailEveryRow(*batch, DORVEL_STATUS_BAD_ARGUMENTS);
  const CallContext context;
  if (context.status() != DORVEL_OK) return FailEveryRow(*batch, context.status());
  const ConsoleFloatState float_state;
  size_t failed = 0;
  for (size_t i = 0; i < batch->rows; ++i) {
    RowFigures figures;
    const int32_t status = RunRow(context.get(), *batch, i, &figures);
    *StatusAt(*batch, i) = status;
    WriteRow(*batch, i, figures);
    if (status != DORVEL_OK) ++failed;
  }
  return failed;
}
