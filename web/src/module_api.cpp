// What the JavaScript module (web/npm/index.js) calls beside the page's own
// functions: the model with its status, and the library's version. The
// value goes through a static, as the solve's x does, so that JavaScript
// needs no allocation in the module's memory for one double.
#include <cstdint>

#include "dorvel/dorvel.h"

#define MODULE_API extern "C" __attribute__((used, visibility("default")))

namespace {
double model_accuracy = 0.0;
}  // namespace

// dorvel_accuracy with its value kept for dorvel_model_accuracy, which is
// written only when the status is 0.
MODULE_API int32_t dorvel_accuracy_for_module(double x, double circles, double w300, double w100,
                                              double w50) {
  return dorvel_accuracy(x, circles, w300, w100, w50, &model_accuracy);
}

MODULE_API double dorvel_model_accuracy(void) {
  return model_accuracy;
}
