// What the JavaScript module (web/npm/index.js) calls beside the page's own
// functions: the model, the judgement counts, the estimate and the bound,
// each with its status, and the library's version. The numbers a call
// gives go to a static array that JavaScript reads afterwards, as the
// solve's x does, so that it needs no allocation in the module's memory.
#include <cstdint>

#include "dorvel/dorvel.h"

#define MODULE_API extern "C" __attribute__((used, visibility("default")))

namespace {
// The numbers of the last call, in the order of the C function's results.
double results[3] = {0.0, 0.0, 0.0};
}  // namespace

MODULE_API double dorvel_module_result(int32_t index) {
  return index >= 0 && index < 3 ? results[index] : 0.0;
}

// Each writes results only when its status is 0.
MODULE_API int32_t dorvel_accuracy_for_module(double x, double circles, double w300, double w100,
                                              double w50) {
  return dorvel_accuracy(x, circles, w300, w100, w50, &results[0]);
}

MODULE_API int32_t dorvel_counts_accuracy_for_module(double n300, double n100, double n50,
                                                     double nmiss) {
  return dorvel_counts_accuracy(n300, n100, n50, nmiss, &results[0], &results[1]);
}

MODULE_API int32_t dorvel_estimate_for_module(double n300, double n100, double n50, double nmiss,
                                              double w300, double w100, double w50,
                                              int32_t count_misses) {
  return dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50, count_misses, &results[0],
                         &results[1], &results[2]);
}

MODULE_API int32_t dorvel_bound_for_module(double accuracy, double circles, double w300,
                                           double w100, double w50) {
  return dorvel_bound(accuracy, circles, w300, w100, w50, &results[0]);
}
