// One solve on a ready context, as dorvel_solve gives it: the module's
// search, with its one answer that is no measurement, the 10.0 of a search
// that made no secant step, given as DORVEL_STATUS_EVERY_DEVIATION instead,
// and windows out of order refused (windows.h).
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_internal::library {

int32_t SolveOne(RuntimeContext context, double accuracy, double circles, double w300, double w100,
                 double w50, double* x);

}  // namespace dorvel_internal::library
