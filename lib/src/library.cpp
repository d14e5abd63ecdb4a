// The library's entry points: each thread solves on a runtime context of
// its own, and the module is initialised once for the process.
#include <mutex>

#include "dorvel/dorvel.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "module_state.h"

namespace {

std::once_flag module_once;
int32_t module_status = DORVEL_STATUS_NOT_INITIALIZED;

// The calling thread's context, made on its first solve.
// TODO(library): free it when the thread ends; fail with 5 instead of
// ending the process when memory runs out.
RuntimeContext ThreadContext() {
  thread_local RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  return context;
}

int32_t Ready(RuntimeContext* context) {
  *context = ThreadContext();
  std::call_once(module_once, [&] { module_status = Initialize_dorvel(*context); });
  return module_status;
}

}  // namespace

extern "C" {

DORVEL_API int32_t dorvel_solve(double accuracy, double circles, double w300, double w100,
                                double w50, double* x) {
  RuntimeContext context;
  if (const int32_t status = Ready(&context); status != DORVEL_OK) return status;
  return dorvel(context, accuracy, circles, w300, w100, w50, x);
}

DORVEL_API size_t dorvel_solve_array(size_t n, const double* accuracy, const double* circles,
                                     const double* w300, const double* w100, const double* w50,
                                     double* x, int32_t* status) {
  size_t failed = 0;
  for (size_t i = 0; i < n; ++i) {
    status[i] = dorvel_solve(accuracy[i], circles[i], w300[i], w100[i], w50[i], &x[i]);
    if (status[i] != DORVEL_OK) ++failed;
  }
  return failed;
}

DORVEL_API int32_t dorvel_accuracy(double x, double circles, double w300, double w100, double w50,
                                   double* accuracy) {
  RuntimeContext context;
  if (const int32_t status = Ready(&context); status != DORVEL_OK) return status;
  return dorvel_internal::solver::AccuracyModel(context, x, circles, w300, w100, w50, accuracy);
}

DORVEL_API const char* dorvel_version(void) {
  return DORVEL_VERSION_STRING;
}

}  // extern "C"
