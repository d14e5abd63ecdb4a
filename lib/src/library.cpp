// The library's entry points. Every solve runs on the calling thread's own
// context (thread_context.h), so threads never share a context, and the
// tolerant comparison keeps its memo per thread.
#include "dorvel/dorvel.h"
#include "dorvel/solver.h"
#include "float_state.h"
#include "module_state.h"
#include "search.h"
#include "solve_one.h"
#include "thread_context.h"
#include "windows.h"

using dorvel_internal::library::CallContext;
using dorvel_internal::library::ConsoleFloatState;
using dorvel_internal::library::SolveOne;

namespace dorvel_internal::library {

int32_t SolveOne(RuntimeContext context, double accuracy, double circles, double w300, double w100,
                 double w50, double* x) {
  if (const int32_t status = CheckWindowsOrder(w300, w100, w50); status != DORVEL_OK) {
    return status;
  }
  double answer;
  bool secant_ran;
  const int32_t status = dorvel_internal::solver::Search(context, accuracy, circles, w300, w100,
                                                         w50, &answer, &secant_ran);
  if (status != DORVEL_OK) return status;
  if (!secant_ran) return DORVEL_STATUS_EVERY_DEVIATION;
  *x = answer;
  return DORVEL_OK;
}

}  // namespace dorvel_internal::library

extern "C" {

DORVEL_API int32_t dorvel_solve(double accuracy, double circles, double w300, double w100,
                                double w50, double* x) {
  if (x == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  const CallContext context;
  if (context.status() != DORVEL_OK) return context.status();
  const ConsoleFloatState float_state;
  return SolveOne(context.get(), accuracy, circles, w300, w100, w50, x);
}

DORVEL_API size_t dorvel_solve_array(size_t n, const double* accuracy, const double* circles,
                                     const double* w300, const double* w100, const double* w50,
                                     double* x, int32_t* status) {
  if (n == 0) return 0;
  if (accuracy == nullptr || circles == nullptr || w300 == nullptr || w100 == nullptr ||
      w50 == nullptr || x == nullptr || status == nullptr) {
    return n;
  }
  const CallContext context;
  if (context.status() != DORVEL_OK) {
    for (size_t i = 0; i < n; ++i) status[i] = context.status();
    return n;
  }
  const ConsoleFloatState float_state;
  size_t failed = 0;
  for (size_t i = 0; i < n; ++i) {
    status[i] = SolveOne(context.get(), accuracy[i], circles[i], w300[i], w100[i], w50[i], &x[i]);
    if (status[i] != DORVEL_OK) ++failed;
  }
  return failed;
}

DORVEL_API int32_t dorvel_accuracy(double x, double circles, double w300, double w100, double w50,
                                   double* accuracy) {
  if (accuracy == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  if (const int32_t status = dorvel_internal::library::CheckWindowsOrder(w300, w100, w50);
      status != DORVEL_OK) {
    return status;
  }
  const CallContext context;
  if (context.status() != DORVEL_OK) return context.status();
  const ConsoleFloatState float_state;
  return dorvel_internal::solver::AccuracyModel(context.get(), x, circles, w300, w100, w50,
                                                accuracy);
}

DORVEL_API const char* dorvel_version(void) {
  return DORVEL_VERSION_STRING;
}

}  // extern "C"
