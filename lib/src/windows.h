// The library's one check of the windows' order, 0 <= w300 <= w100 <= w50:
// every entry point but the console program refuses windows out of order
// with DORVEL_STATUS_WINDOWS_OUT_OF_ORDER (the console program keeps its
// written answer and its warning).
#pragma once

#include <cstdint>

#include "counts.h"

namespace dorvel_internal::library {

// For the solve, the bound and the model: 0, or the status where the
// windows are out of order. A window that is not a number is left to the
// model, whose status for it is DORVEL_STATUS_NO_NUMBER.
int32_t CheckWindowsOrder(double w300, double w100, double w50);

// For the estimate: the windows finite and in order, the 50 window wider
// than 0, and a band of zero width (w300 = 0, w100 = w300, w50 = w100)
// only where its count is 0.
int32_t CheckPlayWindows(const Counts& counts, double w300, double w100, double w50);

}  // namespace dorvel_internal::library
